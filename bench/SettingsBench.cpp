// Writes to the settings file with a full inventory stored: what one action costs on disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/SavedState.h"
#include "platform/core/Log.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/SqliteSettingsStore.h"

namespace cr::bench {
namespace {
namespace fs = std::filesystem;

// A settings file in a fresh folder under the temporary directory, removed afterwards.
struct StoreOnDisk {
    fs::path dir = fs::temp_directory_path() / ("caseroll-bench-" + std::to_string(::getpid()));
    Log log;
    std::unique_ptr<SqliteSettingsStore> store;

    explicit StoreOnDisk(int32_t entries) {
        fs::remove_all(dir);
        store = SqliteSettingsStore::open(dir / "settings.sqlite3", log, StoreMode::Play);
        store->setInt("inv_count", entries);
        for (int32_t n = 0; n < entries; ++n)
            store->setString(numberedKey("InvId", n), fillItemId(n % 8, n % 5, n % 7));
        store->commit();
    }
    ~StoreOnDisk() {
        store.reset();
        fs::remove_all(dir);
    }
};

// A frame with one write that changes a value, as buying a key does, with 10,000 keys
// present: the write and the frame's commit.
void BM_SettingsWrite(benchmark::State& state) {
    StoreOnDisk disk(10000);
    int32_t keys = 0;
    for (auto _ : state) {
        disk.store->setInt("key0", ++keys);
        disk.store->commit();
    }
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A frame of N writes committed once at its end, as the first start (its 16 first values) or
// a kept drop (the entry, the count, the counters) makes; "per write" is the time over N.
// Timed by the clock on the wall: the disk is what it waits for.
void BM_SettingsFrame(benchmark::State& state) {
    StoreOnDisk disk(10000);
    const auto writes = static_cast<int32_t>(state.range(0));
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (int32_t k = 0; k < writes; ++k) disk.store->setInt(numberedKey("counter", k), round);
        disk.store->commit();
    }
    state.counters["per write"] = benchmark::Counter(static_cast<double>(state.iterations()) * writes,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SettingsFrame)->Arg(5)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 10,000 entries and a few other keys.
void storeEntries(SettingsStore& store) {
    store.setInt("inv_count", 10000);
    store.setFloat("Balance", 12.5f);
    for (int32_t n = 0; n < 10000; ++n) store.setString(numberedKey("InvId", n), fillItemId(n % 8, n % 5, n % 7));
}

// The stored entries listed in order, with 10,000 stored.
void BM_InventoryEntries(benchmark::State& state) {
    MemorySettingsStore store;
    storeEntries(store);
    for (auto _ : state) benchmark::DoNotOptimize(inventoryEntries(store));
}
BENCHMARK(BM_InventoryEntries)->Unit(benchmark::kMicrosecond);

// The highest of them only: what keeping a drop looks up to number the next entry.
void BM_HighestInventoryEntry(benchmark::State& state) {
    MemorySettingsStore store;
    storeEntries(store);
    for (auto _ : state) benchmark::DoNotOptimize(highestInventoryEntry(store));
}
BENCHMARK(BM_HighestInventoryEntry)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cr::bench
