// The luck journal's costs: a kept drop's frame with its journal row, in a file that already
// holds many rows; the figures the profile's journal computes when it shows, over rows in
// memory and from a file just opened, and a count of every row in a file; a collection read off
// the rows; and opening a file with many rows, with and without the whole-file check.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/Collection.h"
#include "game/Journal.h"
#include "game/SavedState.h"
#include "platform/core/Log.h"
#include "platform/storage/SqliteSettingsStore.h"

namespace cr::bench {
namespace {
namespace fs = std::filesystem;

JournalRow keptRow(int32_t n) {
    return {"2026-12-23 21:55:30",
            n % 8,
            fillItemId(n % 8, n % 5, n % 7),
            n % 5,
            0.25f * static_cast<float>(n % 40),
            1.5f,
            n,
            JournalFate::Kept};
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

// The figures of a file of N rows just opened, as the journal panel's first show asks for
// them (0), and counted again from every row, as `caseroll journal` checks them (1).
void BM_JournalFiguresFromFile(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("caseroll-bench-figures-" + std::to_string(::getpid()));
    const fs::path file = dir / "settings.sqlite3";
    fs::remove_all(dir);
    Log log;
    log.setEcho(false);
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        for (int32_t n = 0; n < state.range(0); ++n) JournalTable::of(*store).add(keptRow(n));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        const JournalTable& journal = JournalTable::of(*store);
        state.ResumeTiming();
        benchmark::DoNotOptimize(state.range(1) ? journal.recount(3.5f) : journal.figures(3.5f));
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_JournalFiguresFromFile)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(5) // each reopens the file, outside the timing
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A case's collection read off a save from before collections, as the first keep from the case
// reads it: from a file of N journal rows, one in ten a drop kept in its inventory entry.
void BM_CollectionOffTheSave(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("caseroll-bench-collection-" + std::to_string(::getpid()));
    const fs::path file = dir / "settings.sqlite3";
    fs::remove_all(dir);
    Log log;
    log.setEcho(false);
    CasesSort::Case c;
    for (auto* list :
         {&c.caseWeaponBlue, &c.caseWeaponPurple, &c.caseWeaponPink, &c.caseWeaponRed, &c.caseWeaponYellow})
        list->resize(7);
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        for (int32_t n = 0; n < state.range(0); ++n) {
            JournalRow row = keptRow(n);
            if (n % 10 == 0) {
                store->setString(numberedKey("InvId", n), row.item);
                store->setInt("inv_count", n + 1);
            } else {
                row.entry = -1;
                row.fate = JournalFate::Left;
            }
            JournalTable::of(*store).add(row);
        }
    }
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    for (auto _ : state) benchmark::DoNotOptimize(Collection::of(*store, c, 0).count());
    store.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_CollectionOffTheSave)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Opening the settings file as the game starts: N inventory entries and N journal rows read;
// after a clean exit (0) without the whole-file check, after an unclean one (1) with it.
void BM_OpenSettings(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("caseroll-bench-open-" + std::to_string(::getpid()));
    const fs::path file = dir / "settings.sqlite3";
    fs::remove_all(dir);
    Log log;
    log.setEcho(false);
    const auto n = static_cast<int32_t>(state.range(0));
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        for (int32_t i = 0; i < n; ++i) {
            store->setString(numberedKey("InvId", i), fillItemId(i % 8, i % 5, i % 7));
            JournalTable::of(*store).add(keptRow(i));
        }
        store->setInt("inv_count", n);
    }
    for (auto _ : state) {
        if (state.range(1)) {
            state.PauseTiming();
            std::ofstream(file.string() + "-wal"); // what a killed run leaves
            state.ResumeTiming();
        }
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        benchmark::DoNotOptimize(JournalTable::of(*store).rows().size());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenSettings)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace cr::bench
