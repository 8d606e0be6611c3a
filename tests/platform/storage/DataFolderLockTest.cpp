#include "platform/storage/DataFolderLock.h"

#include "platform/storage/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace cr {
namespace {

// The second holder is refused with the first one's process id, and takes the folder once the
// first has let it go. (Two processes, and a killed holder, are shown by cli/one-game.sh.)
TEST(DataFolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::TempDir dir;
    const auto folder = dir.path / "data";
    std::optional<DataFolderLock> first;
    first.emplace(folder);
    try {
        DataFolderLock second(folder);
        ADD_FAILURE() << "two holders of one folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "another game is running on the data folder " + folder.string() +
                                             " (process " + std::to_string(getpid()) + "); close it first");
    }
    first.reset();
    EXPECT_NO_THROW(DataFolderLock again(folder));
}

} // namespace
} // namespace cr
