#pragma once
// One game per data folder. Two processes on one settings file would each write their own
// mirror over the other's; the one that comes second is refused instead.
//
// The lock is an exclusive flock on <folder>/caseroll.lock, which holds the holder's process
// id for the refusal. The kernel drops the lock when its holder ends in any way, so the lock
// of a killed game is simply taken over.
#include <filesystem>

namespace cr {

class DataFolderLock {
public:
    // Creates the folder when it is missing. Throws std::runtime_error naming the process that
    // holds the folder, or why the lock file cannot be used.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static constexpr const char* fileName = "caseroll.lock";

private:
    int fd = -1;
};

} // namespace cr
