// Reloading the inventory screen over a large stored inventory: the scene load, the grid's
// start-up (500 slot copies, one SetItem per entry) and the first run of every item view.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "game/SavedState.h"
#include "platform/ui/Button.h"

namespace cr::bench {
namespace {

constexpr int32_t entryCount = 10000;
// The frame that loads, the one in which the grid starts up and shows the inventory, and the
// one in which the item views start.
constexpr int framesAfterLoad = 2;

// Scene 1 over 10,000 stored entries, loaded once so that every timed reload replaces a full
// grid, as selling does.
struct InventoryReload {
    BenchWorld world;
    size_t shownViews = 0; // views that find a slot

    // `ids(catalogue)` gives the entries' weapons, spread round-robin over the entries.
    template <class Ids>
    explicit InventoryReload(Ids ids) {
        world.openScene(1);
        std::vector<std::string> weapons = ids(world.cases());
        world.storeEntries(weapons, entryCount);
        shownViews = weapons.size() <= 500 ? entryCount : 500;
        run();
    }
    void run() { world.openScene(1, framesAfterLoad); }

    // 500 slots, every shown entry has a view in a slot, and every view has run its start
    // (it made itself pressable).
    bool ready() {
        Inventory& inv = world.inventory();
        if (inv.slots.size() != 500 || inv.idInventory.size() != static_cast<size_t>(entryCount)) return false;
        size_t views = 0;
        for (auto& s : inv.slots)
            for (auto& v : s->children()) {
                if (!v->getComponent<Button>()) return false;
                ++views;
            }
        return views == shownViews;
    }
};

template <class Ids>
void timeReload(benchmark::State& state, Ids ids) {
    InventoryReload r(ids);
    if (!r.ready()) {
        state.SkipWithError("the grid is not ready after the reload frames");
        return;
    }
    for (auto _ : state) r.run();
    if (!r.ready()) state.SkipWithError("the grid is not ready after the reload frames");
    state.counters["views"] = static_cast<double>(r.shownViews);
}

void BM_InventoryReload(benchmark::State& state) {
    timeReload(state, [](const CasesSort& cs) { return catalogueIds(cs); });
}
BENCHMARK(BM_InventoryReload)->Unit(benchmark::kMillisecond);

void BM_InventoryReloadAllDistinct(benchmark::State& state) {
    timeReload(state, [](const CasesSort&) {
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
