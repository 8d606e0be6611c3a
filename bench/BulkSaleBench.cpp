// Selling many weapons at once, in a settings file with their journal rows: each entry sold as
// the sell panel sells it (the sold marker, the balance, the journal row's fate), then the
// frame's one commit (wall clock: the disk is what it waits for).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/Inventory.h"
#include "game/Journal.h"
#include "game/SavedState.h"
#include "platform/core/Log.h"
#include "platform/storage/SqliteSettingsStore.h"

namespace cr::bench {
namespace {
namespace fs = std::filesystem;

JournalRow keptRow(int32_t n) {
    return {"2026-12-23 21:55:30", 0, fillItemId(0, 1, n % 5), 1, 0.75f, 1.5f, n, JournalFate::Kept};
}

// N entries, all kept, each with its journal row; every round sells all N and puts them back
// (untimed) for the next.
void BM_SellMany(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("caseroll-bench-sellmany-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Log log;
    log.setEcho(false);
    const auto count = static_cast<int32_t>(state.range(0));
    {
        auto store = SqliteSettingsStore::open(dir / "settings.sqlite3", log, StoreMode::Play);
        for (int32_t n = 0; n < count; ++n) JournalTable::of(*store).add(keptRow(n));
        const auto keepAll = [&] {
            for (int32_t n = 0; n < count; ++n) {
                store->setString(numberedKey("InvId", n), fillItemId(0, 1, n % 5));
                JournalTable::of(*store).set(static_cast<size_t>(n), keptRow(n));
            }
            store->setInt("inv_count", count);
            store->commit();
        };
        keepAll();
        for (auto _ : state) {
            for (int32_t n = 0; n < count; ++n) Inventory::sellEntry(*store, n, 0.75f);
            store->commit();
            state.PauseTiming();
            keepAll();
            state.ResumeTiming();
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SellMany)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace cr::bench
