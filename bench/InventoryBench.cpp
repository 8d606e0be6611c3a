// Reloading a screen over a large stored inventory: the scene load, the grid's start-up (500
// slot copies, one SetItem per entry) and, on the inventory screen, the first run of every
// item view.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "game/SavedState.h"
#include "platform/ui/Button.h"

namespace cr::bench {
namespace {

// The frame that loads, the one in which the grid starts up and shows the inventory, and the
// one in which the item views start.
constexpr int framesAfterLoad = 2;

// A scene over `entryCount` stored entries, loaded once so that every timed reload replaces
// a full grid, as selling (scene 1) or keeping, leaving and buying (scene 0) do.
struct InventoryReload {
    BenchWorld world;
    int scene;
    int32_t entryCount;
    size_t shownEntries = 0; // entries whose weapon finds a slot

    // `ids(catalogue)` gives the entries' weapons, spread round-robin over the entries.
    template <class Ids>
    InventoryReload(int scene, int32_t entryCount, Ids ids) : scene(scene), entryCount(entryCount) {
        world.openScene(scene);
        std::vector<std::string> weapons = ids(world.cases());
        world.storeEntries(weapons, entryCount);
        shownEntries = weapons.size() <= 500 ? static_cast<size_t>(entryCount) : 500;
        run();
    }
    void run() { world.openScene(scene, framesAfterLoad); }

    // 500 slots, every shown entry stands in a slot, and on the inventory screen every view
    // has run its start (it made itself pressable).
    bool ready() {
        Inventory& inv = world.inventory();
        if (inv.slots.size() != 500 || inv.idInventory.size() != static_cast<size_t>(entryCount)) return false;
        size_t entries = 0;
        for (auto& s : inv.slots)
            for (auto& v : s->children()) {
                if (scene == 1 && !v->getComponent<Button>()) return false;
                entries += v->getComponent<Item>()->stackedEntries.size() + 1;
            }
        return entries == shownEntries;
    }
};

template <class Ids>
void timeReload(benchmark::State& state, int scene, int32_t entryCount, Ids ids) {
    InventoryReload r(scene, entryCount, ids);
    if (!r.ready()) {
        state.SkipWithError("the grid is not ready after the reload frames");
        return;
    }
    for (auto _ : state) r.run();
    if (!r.ready()) state.SkipWithError("the grid is not ready after the reload frames");
    state.counters["entries"] = static_cast<double>(r.shownEntries);
}

std::vector<std::string> wholeCatalogue(const CasesSort& cs) { return catalogueIds(cs); }

void BM_InventoryReload(benchmark::State& state) { timeReload(state, 1, 10000, wholeCatalogue); }
BENCHMARK(BM_InventoryReload)->Unit(benchmark::kMillisecond);

void BM_InventoryReload50k(benchmark::State& state) { timeReload(state, 1, 50000, wholeCatalogue); }
BENCHMARK(BM_InventoryReload50k)->Unit(benchmark::kMillisecond);

void BM_InventoryReload500k(benchmark::State& state) { timeReload(state, 1, 500000, wholeCatalogue); }
BENCHMARK(BM_InventoryReload500k)->Unit(benchmark::kMillisecond);

// The case screen holds the same grid, out of sight: its views never start.
void BM_CaseScreenReload(benchmark::State& state) { timeReload(state, 0, 10000, wholeCatalogue); }
BENCHMARK(BM_CaseScreenReload)->Unit(benchmark::kMillisecond);

void BM_InventoryReloadAllDistinct(benchmark::State& state) {
    constexpr int32_t entryCount = 10000;
    timeReload(state, 1, entryCount, [](const CasesSort&) {
        // Weapon indexes past the catalogue: every entry is a weapon of its own, shown without
        // a picture; only the first 500 find a slot.
        std::vector<std::string> ids;
        for (int32_t n = 0; n < entryCount; ++n) ids.push_back(fillItemId(n % 8, n % 5, 100 + n));
        return ids;
    });
}
BENCHMARK(BM_InventoryReloadAllDistinct)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cr::bench
