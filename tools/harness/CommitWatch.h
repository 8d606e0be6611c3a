#pragma once
// Sees every transaction the game's settings connection commits, without a line in the store:
// an SQLite auto extension hooks each connection as it opens (the harness's own readers
// excepted) and learns of each commit once it is in the log, the moment a kill can no longer
// undo it.
#include <functional>

namespace cr {

class CommitWatch {
public:
    // Called after each commit with its number, counted from 1 over the whole process.
    static void install(std::function<void(long commit)> observer);
    // Ends the process with SIGKILL right after commit `commit`, as kill -9 would.
    static void killAfter(long commit);
};

} // namespace cr
