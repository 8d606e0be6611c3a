#pragma once
// A running engine for tests: the shipped content folder, an in-memory settings store, the
// layout and pointer systems. Each world is its own engine, so nothing carries over.
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerSystem.h"

namespace cr::test {

struct TestWorld {
    MemorySettingsStore store;
    Engine engine{Resources(CASEROLL_SOURCE_ASSETS)};
    Engine::Installed storeIn = engine.install(store);
    PointerSystem pointer{engine};

    TestWorld() {
        engine.log().setEcho(false);
        engine.pointerSystem = [this] { pointer.step(); };
        engine.layoutSystem = [this] { layoutTree(engine); };
    }

    Log& log() { return engine.log(); }
    // Adds the roots of an inline scene to the tree and wakes them, as a scene load does.
    void add(const std::string& json) {
        engine.addRoots(SceneLoader::loadText(engine.resources(), "inline.json", json));
    }
    void useShippedScenes() {
        SceneManager::of(engine).setBuildList(BuildList::load(engine.resources(), "scenes/build.json"));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame(1.f / 60);
            engine.input().beginFrame();
        }
    }
};

} // namespace cr::test
