#include "harness/CommitWatch.h"

#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

#include "harness/Ledger.h"

namespace cr {
namespace {

std::function<void(long, long)> observer;
long counted = 0;
long written = 0;
long killAt = 0;
long killAtWrite = 0;

void killNow() {
    kill(getpid(), SIGKILL);
    pause();
}

void afterWrite(void*, int, const char*, const char*, sqlite3_int64) {
    if (++written == killAtWrite) killNow();
}

// The hook takes the place of SQLite's own automatic checkpoint, so it does that work too.
int afterCommit(void*, sqlite3* db, const char* name, int pages) {
    ++counted;
    if (killAt == counted) killNow();
    if (observer) observer(counted, written);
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
    if (SettingsFile::openingOwn) return SQLITE_OK;
    sqlite3_commit_hook(db, beforeCommit, db);
    sqlite3_update_hook(db, afterWrite, nullptr);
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

void CommitWatch::install(std::function<void(long, long)> fn) {
    registerOnce();
    observer = std::move(fn);
}

void CommitWatch::killAfter(long commit) {
    registerOnce();
    killAt = commit;
}

void CommitWatch::killAfterWrite(long write) {
    registerOnce();
    killAtWrite = write;
}

} // namespace cr
