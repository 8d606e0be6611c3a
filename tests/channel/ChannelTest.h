#pragma once
// A running engine with a recording channel host, and an ad manager built from an inline
// scene the way a scene load builds it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "channel/ADManager.h"
#include "platform/core/Log.h"
#include "platform/host/RecordingHost.h"
#include "platform/scene/SceneLoader.h"

namespace cr::test {

// Puts the roots of a scene text into the engine and wakes them, one root after another.
inline std::vector<Object*> addScene(Engine& e, const std::string& file, const std::string& json) {
    std::vector<Object*> out;
    for (auto& root : SceneLoader::loadText(e.resources(), file, json)) {
        out.push_back(root.get());
        std::vector<std::unique_ptr<Object>> one;
        one.push_back(std::move(root));
        e.addRoots(std::move(one));
    }
    return out;
}

// The manager's object with the children its first run looks up. `fields` are extra JSON
// members of the component.
inline std::string managerScene(const std::string& fields, const std::string& objectName = "ADManager",
                                bool logoActive = false) {
    return R"({"objects": [{"name": ")" + objectName + R"(", "rect": {"anchor": [0, 0, 1, 1], "size": [0, 0]},
        "components": [{"type": "ADManager")" +
           (fields.empty() ? "" : ", " + fields) + R"(}],
        "children": [{"name": "Canvas_AD", "rect": {"anchor": [0, 0, 1, 1], "size": [0, 0]}, "children": [
            {"name": "Image", "active": )" +
           (logoActive ? "true" : "false") + R"(},
            {"name": "ADTest", "active": false, "children": [
                {"name": "bannerTest", "rect": {"anchor": [0.5, 0, 0.5, 0], "size": [1080, 160]}}]}]}]}]})";
}

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() {
        engine.log().setEcho(false);
        hostIn.emplace(engine.install(host));
    }

    // A manager that has been created and has had its first run, with no time gone by.
    ADManager& manager(int32_t hostAdMode, const std::string& fields = R"("Locale_area": "CN")",
                       const std::string& objectName = "ADManager", bool logoActive = false) {
        host.adMode = hostAdMode;
        Object* root = addScene(engine, "test.json", managerScene(fields, objectName, logoActive)).front();
        engine.frame(0);
        return *root->getComponent<ADManager>();
    }

    void run(float seconds) {
        for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) engine.frame(1.f / 60);
    }

    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (auto& c : host.calls()) out.push_back(c.method);
        return out;
    }

    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (auto& c : host.calls())
            if (c.method == "androidToast") out.push_back(std::get<std::string>(c.args.at(0)));
        return out;
    }

    long logCount(const std::string& line) const {
        long n = 0;
        for (auto& l : engine.log().lines()) n += l == line;
        return n;
    }

    RecordingHost host;
    Engine engine{Resources(CASEROLL_SOURCE_ASSETS)};
    std::optional<Engine::Installed> hostIn;
};

} // namespace cr::test
