#include "platform/storage/SqliteSettingsStore.h"

#include "platform/core/Log.h"
#include "platform/storage/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace cr {
namespace {

// The operating system's files, counting the syncs of the database file made on the thread
// that installed them, and every sync made on any other thread: the disk's waits, by who waits.
// A fold of the log into the file always syncs the file; SQLite's own sync of the log's header,
// when a writer starts the log over after a complete fold, is not one.
struct SyncCounter {
    struct File {
        sqlite3_file base;
        sqlite3_file* real; // right after this struct, in the same block
        bool database;      // the main database file, not its log
    };

    static inline sqlite3_vfs* os = nullptr;
    static inline std::thread::id owner;
    static inline std::atomic<int> ownSyncs{0};
    static inline std::atomic<int> otherSyncs{0};

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int sync(sqlite3_file* f, int flags) {
        if (std::this_thread::get_id() != owner) {
            ++otherSyncs;
        } else if (reinterpret_cast<File*>(f)->database) {
            ++ownSyncs;
        }
        return real(f)->pMethods->xSync(real(f), flags);
    }

    static const sqlite3_io_methods* methods() {
        static const sqlite3_io_methods m{
            3,
            [](sqlite3_file* f) {
                const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
                f->pMethods = nullptr;
                return rc;
            },
            [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); },
            [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                return real(f)->pMethods->xWrite(real(f), b, n, o);
            },
            [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            &sync,
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            },
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
            [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
                return real(f)->pMethods->xFetch(real(f), o, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); },
        };
        return &m;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        const int rc = os->xOpen(os, name, file->real, flags, outFlags);
        if (file->real->pMethods) file->base.pMethods = methods();
        return rc;
    }

    sqlite3_vfs vfs{};
    SyncCounter() {
        os = sqlite3_vfs_find(nullptr);
        owner = std::this_thread::get_id();
        vfs = *os;
        vfs.zName = "sync-counter";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + os->szOsFile;
        vfs.xOpen = &open;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~SyncCounter() { sqlite3_vfs_unregister(&vfs); }
};

// Commits that grow the log past the point where it is folded into the file never wait for
// the disk: the fold, and its syncs, happen on another thread, and the file then holds them.
TEST(SettingsCheckpoint, FoldsTheLogOffTheCommittingThread) {
    SyncCounter counter;
    test::TempDir dir;
    const auto file = dir.path / "settings.sqlite3";
    Log log;
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    const int ownBefore = SyncCounter::ownSyncs; // making the file may sync
    // Some 1,500 pages of log: each value spills over five pages.
    for (int frame = 0; frame < 300; ++frame) {
        store->setString("blob" + std::to_string(frame), std::string(20000, static_cast<char>('a' + frame % 26)));
        store->commit();
    }
    // Half of it in the file: the first fold went through.
    const auto folded = [&] { return std::filesystem::file_size(file) > 300u * 20000u / 2; };
    for (int wait = 0; wait < 400 && !folded(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(folded()) << "the log was never folded into the file";
    EXPECT_EQ(SyncCounter::ownSyncs - ownBefore, 0) << "a commit folded the log into the file";
    EXPECT_GT(SyncCounter::otherSyncs, 0);
    store.reset();
    Log quiet;
    auto again = SqliteSettingsStore::open(file, quiet, StoreMode::Play);
    EXPECT_EQ(again->getString("blob299"), std::string(20000, static_cast<char>('a' + 299 % 26)));
    EXPECT_TRUE(quiet.lines().empty()) << "the last run looks unclean: " << quiet.lines().front();
}

} // namespace
} // namespace cr
