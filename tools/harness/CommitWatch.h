#pragma once
// Sees every row the game's settings connection writes and every transaction it commits,
// without a line in the store: an SQLite auto extension hooks each connection as it opens (the
// harness's own readers excepted), learns of each row written inside a transaction, and of
// each commit once it is in the log, the moment a kill can no longer undo it.
#include <functional>

namespace cr {

class CommitWatch {
public:
    // Called after each commit with its number and the number of rows written so far, both
    // counted from 1 over the whole process.
    static void install(std::function<void(long commit, long writes)> observer);
    // Ends the process with SIGKILL right after commit `commit`, as kill -9 would.
    static void killAfter(long commit);
    // The same right after row write `write`, in the middle of its transaction.
    static void killAfterWrite(long write);
};

} // namespace cr
