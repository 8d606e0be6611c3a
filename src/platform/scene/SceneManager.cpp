/*
 * Maps build indexes to scene files and swaps the engine's running scene. A deferred request only
 * stores its index; the function installed as the engine's sceneSystem later takes it through the
 * same replacement as an immediate load. The build list starts empty, so until one is set every
 * load by index throws.
 */
#include "platform/scene/SceneManager.h"

#include <stdexcept>

#include "platform/reflect/TypeInfo.h"
#include "platform/scene/SceneLoader.h"

namespace cr {

BuildList BuildList::load(const Resources& content, const std::string& file) {
    ReadContext ctx;
    ctx.file = file;
    Json j;
    try {
        j = Json::parse(content.readText(file), nullptr, true, true);
    } catch (const std::exception& e) {
        ctx.fail("", e.what());
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        ctx.fail("", "expected {\"scenes\": [\"scenes/main.json\", ...]}");
    BuildList out;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& s = j["scenes"][i];
        std::string path = "/scenes/" + std::to_string(i);
        if (!s.is_string()) ctx.fail(path, "expected a scene file below assets/");
        if (!content.exists(s.get<std::string>())) ctx.fail(path, "no such scene file: " + s.get<std::string>());
        out.scenes.push_back(s.get<std::string>());
    }
    return out;
}

SceneManager::SceneManager(Engine& e) : engine(e) {
    e.sceneSystem = [this] {
        if (pendingLoad < 0) return;
        int index = pendingLoad;
        // Cleared before the load, so one that throws is not tried again on the next run, and a
        // request made during the load is kept.
        pendingLoad = -1;
        loadSceneNow(index);
    };
}

const std::string& SceneManager::sceneAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(build.scenes.size()))
        throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    return build.scenes[static_cast<size_t>(buildIndex)];
}

void SceneManager::loadScene(int buildIndex) {
    // Called for its range check: a bad index throws at the caller, leaving an earlier request
    // pending. A good one replaces it.
    sceneAt(buildIndex);
    pendingLoad = buildIndex;
}

void SceneManager::loadSceneNow(int buildIndex) { replaceScene(sceneAt(buildIndex), buildIndex); }

void SceneManager::loadSceneFileNow(const std::string& file) { replaceScene(file, -1); }

void SceneManager::replaceScene(const std::string& file, int buildIndex) {
    // Read before anything goes, so a bad file leaves the running scene as it was.
    auto loaded = copies.load(engine.resources(), file);
    // Set before the swap, so code run by it reads the new index.
    activeIndex = buildIndex;
    engine.replaceRoots(std::move(loaded));
}

} // namespace cr
