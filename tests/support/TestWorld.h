#pragma once
// A running engine for tests: the shipped content folder, an in-memory settings store, the
// layout and pointer systems, and clean process-wide state.
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerSystem.h"

namespace cr::test {

struct TestWorld {
    MemorySettingsStore store;
    Engine engine;
    PointerSystem pointer{engine};

    TestWorld() {
        Registry::resetStatics();
        Log::setEcho(false);
        Log::clear();
        Resources::setRoot(CASEROLL_SOURCE_ASSETS);
        setSettings(&store);
        engine.pointerSystem = [this] { pointer.step(); };
        engine.layoutSystem = [this] { layoutTree(engine); };
    }
    ~TestWorld() { setSettings(nullptr); }

    // Adds the roots of an inline scene to the tree and wakes them, as a scene load does.
    void add(const std::string& json) { engine.addRoots(SceneLoader::loadText("inline.json", json)); }
    void useShippedScenes() { engine.setBuildList(BuildList::load("scenes/build.json")); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame(1.f / 60);
            engine.input().beginFrame();
        }
    }
};

} // namespace cr::test
