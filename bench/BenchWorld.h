#pragma once
// The shipped game running in-process for benchmarks: the engine with the layout and pointer
// systems, an in-memory settings store, no renderer.
#include <string>
#include <vector>

#include "game/CasesSort.h"
#include "game/Inventory.h"
#include "game/SavedState.h"
#include "platform/scene/SceneManager.h"
#include "support/TestWorld.h"

namespace cr::bench {

struct BenchWorld : test::TestWorld {
    BenchWorld() { useShippedScenes(); }

    // Loads a scene of the build list and runs the frames after the load (the screens' start-up).
    void openScene(int index, int framesAfter = 1) {
        SceneManager::of(engine).loadScene(index);
        frames(1 + framesAfter);
    }

    // Stores `count` inventory entries; entry n holds ids[n % ids.size()].
    void storeEntries(const std::vector<std::string>& ids, int32_t count) {
        store.setInt("inv_count", count);
        for (int32_t n = 0; n < count; ++n)
            store.setString(numberedKey("InvId", n), ids[static_cast<size_t>(n) % ids.size()]);
    }

    CasesSort& cases() { return *engine.findComponent<CasesSort>(); }
    Inventory& inventory() { return *engine.findComponent<Inventory>(); }
};

// Every weapon of the shipped catalogue, case by case and level by level.
std::vector<std::string> catalogueIds(const CasesSort& cs);

} // namespace cr::bench
