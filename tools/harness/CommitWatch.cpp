#include "harness/CommitWatch.h"

#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

#include "harness/Ledger.h"

namespace cr {
namespace {

std::function<void(long)> observer;
long counted = 0;
long killAt = 0;

// The hook takes the place of SQLite's own automatic checkpoint, so it does that work too.
int afterCommit(void*, sqlite3* db, const char* name, int pages) {
    ++counted;
    if (killAt == counted) {
        kill(getpid(), SIGKILL);
        pause();
    }
    if (observer) observer(counted);
    if (pages >= 1000) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// Opening a connection sets SQLite's automatic checkpoint after the extensions have run, which
// would replace a log hook set here; the first commit sets it instead, before it completes.
int beforeCommit(void* db) {
    sqlite3_wal_hook(static_cast<sqlite3*>(db), afterCommit, nullptr);
    return 0;
}

int onOpen(sqlite3* db, char**, const sqlite3_api_routines*) {
    if (!SettingsFile::openingOwn) sqlite3_commit_hook(db, beforeCommit, db);
    return SQLITE_OK;
}

void registerOnce() {
    static const bool done = [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(onOpen));
        return true;
    }();
    (void)done;
}

} // namespace

void CommitWatch::install(std::function<void(long)> fn) {
    registerOnce();
    observer = std::move(fn);
}

void CommitWatch::killAfter(long commit) {
    registerOnce();
    killAt = commit;
}

} // namespace cr
