// The luck journal's costs: a kept drop's frame with its journal row, in a file that already
// holds many rows; and the figures the profile's journal computes when it shows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/Journal.h"
#include "game/SavedState.h"
#include "platform/core/Log.h"
#include "platform/storage/SqliteSettingsStore.h"

namespace cr::bench {
namespace {
namespace fs = std::filesystem;

JournalRow keptRow(int32_t n) {
    return {"2026-12-23 21:55:30", n % 8, fillItemId(n % 8, n % 5, n % 7), n % 5, 0.25f * static_cast<float>(n % 40),
            1.5f, n, JournalFate::Kept};
}

// A kept drop with N rows in the journal: the inventory entry, the count and the row's change,
// committed as the frame's one transaction (wall clock: the disk is what it waits for).
void BM_KeepWithJournal(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("caseroll-bench-journal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Log log;
    {
        auto store = SqliteSettingsStore::open(dir / "settings.sqlite3", log, StoreMode::Play);
        const auto rows = static_cast<int32_t>(state.range(0));
        for (int32_t n = 0; n < rows; ++n) JournalTable::of(*store).add(keptRow(n));
        store->commit();
        int32_t n = rows;
        for (auto _ : state) {
            const size_t row = JournalTable::of(*store).add(keptRow(n));
            store->commit(); // the opening's frame
            store->setString(numberedKey("InvId", n), fillItemId(0, 1, 2));
            store->setInt("inv_count", n + 1);
            JournalTable::of(*store).set(row, keptRow(n));
            store->commit(); // the keep's frame
            ++n;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_KeepWithJournal)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The figures over N rows, as the journal panel computes them each time it shows.
void BM_JournalFigures(benchmark::State& state) {
    Journal rows;
    for (int32_t n = 0; n < state.range(0); ++n) rows.push_back(keptRow(n));
    for (auto _ : state) benchmark::DoNotOptimize(journalFigures(rows, 3.5f));
}
BENCHMARK(BM_JournalFigures)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cr::bench
