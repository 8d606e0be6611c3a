/*
 * Claims a data folder for one process with a non-blocking flock. The process id is written only
 * once the lock is held, so a refused process can read who holds it. The descriptor stays open as
 * long as the object lives, since closing it releases the lock.
 */
#include "platform/storage/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cr {
namespace fs = std::filesystem;

namespace {

std::string holderOf(int fd) {
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    std::string pid(text, got > 0 ? static_cast<size_t>(got) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos ? "a process not yet known"
                                                                                   : "process " + pid;
}

} // namespace

DataFolderLock::DataFolderLock(const fs::path& folder) {
    const fs::path file = folder / fileName;
    std::error_code error;
    if (!folder.empty()) fs::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot lock the data folder " + folder.string() + ": " + error.message());
    // No O_TRUNC: the lock is not held yet, and emptying the file would erase the running holder's
    // id. O_CLOEXEC keeps an exec'd program from inheriting the descriptor and the lock with it.
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw std::runtime_error("cannot lock the data folder: " + file.string() + ": " + std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before holderOf and close can change errno.
        const int why = errno;
        const std::string holder = why == EWOULDBLOCK ? holderOf(fd) : "";
        ::close(fd);
        if (why != EWOULDBLOCK)
            throw std::runtime_error("cannot lock the data folder: " + file.string() + ": " + std::strerror(why));
        throw std::runtime_error("another game is running on the data folder " + folder.string() + " (" + holder +
                                 "); close it first");
    }
    // Over the id a killed holder left. Should this fail, a refused game only names no process.
    const std::string pid = std::to_string(getpid()) + "\n";
    // Emptied first: "812" written over "43127" would otherwise leave "812", a newline and "7",
    // which holderOf rejects as not all digits.
    [[maybe_unused]] const bool named =
        ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
}

// The file stays: removed, a third process could lock a new file while a second one holds the
// old.
DataFolderLock::~DataFolderLock() { ::close(fd); }

} // namespace cr
