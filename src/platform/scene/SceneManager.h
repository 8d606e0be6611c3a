#pragma once
// Scene loads of one engine: the build list (build index -> scene file) and the load a frame
// asks for, carried out after that frame's destroys and settings commit.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace cr {

// Build index -> scene file below assets/, read from assets/scenes/build.json.
struct BuildList {
    std::vector<std::string> scenes;
    static BuildList load(const Resources& content, const std::string& file); // throws SceneError
};

class SceneManager {
public:
    // Made by the engine on first use (Engine::shared); it then ends the engine's frames.
    explicit SceneManager(Engine& engine);
    static SceneManager& of(Engine& e) { return e.shared<SceneManager>(); }

    void setBuildList(BuildList list) { build = std::move(list); }
    const BuildList& buildList() const { return build; }
    void loadScene(int buildIndex); // at the end of the frame
    void loadSceneNow(int buildIndex);
    // A scene that is not in the build list (a test's), loaded now as a load does; the
    // active build index reads -1 then.
    void loadSceneFileNow(const std::string& file);
    int activeBuildIndex() const { return activeIndex; }

private:
    void replaceScene(const std::string& file, int buildIndex);
    const std::string& sceneAt(int buildIndex) const;

    Engine& engine;
    BuildList build;
    SceneCopies copies;
    int activeIndex = -1;
    int pendingLoad = -1;
};

} // namespace cr
