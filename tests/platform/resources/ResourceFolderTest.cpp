/*
 * Writes small files into a temporary assets folder and checks how ResourceFolder::pictures lists
 * them. Both tests create files with the fixture's file() and read them back through listed(),
 * which turns each picture into a "name = path" string so that a whole listing can be compared at
 * once.
 */
#include "platform/resources/ResourceFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/storage/TempDir.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

struct ResourceFolderTest : ::testing::Test {
    test::TempDir assets;

    void file(const std::string& relative) {
        fs::path p = assets.path / relative;
        // An ofstream creates no folders, so without this step a file in a new folder would
        // silently not be written.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    std::vector<std::string> listed(const std::string& folder) {
        std::vector<std::string> out;
        for (const FolderPicture& p : ResourceFolder::pictures(Resources(assets.path), folder))
            out.push_back(p.name + " = " + p.sprite.path());
        return out;
    }
};

TEST_F(ResourceFolderTest, PicturesDirectlyInTheFolderInByteOrderOfTheirNames) {
    for (const char* f : {"chinese/UI 2.0/b.png", "chinese/UI 2.0/Icon 2.PNG", "chinese/UI 2.0/Icon 10.svg",
                          "chinese/UI 2.0/a.jpeg", "chinese/UI 2.0/A b.webp", "chinese/UI 2.0/notes.txt",
                          "chinese/UI 2.0/nested/inner.png", "chinese/UI 2.0.png", "chinese/other.png"})
        file(f);
    // Byte order puts capitals first ('A' 65, 'I' 73, 'a' 97) and "Icon 10" before "Icon 2", as
    // '1' is less than '2'.
    const std::vector<std::string> expected = {
        "A b = chinese/UI 2.0/A b.webp",      "Icon 10 = chinese/UI 2.0/Icon 10.svg",
        "Icon 2 = chinese/UI 2.0/Icon 2.PNG", "a = chinese/UI 2.0/a.jpeg",
        "b = chinese/UI 2.0/b.png",
    };
    EXPECT_EQ(listed("chinese/UI 2.0"), expected);
    // A trailing slash must not double the slash in the paths.
    EXPECT_EQ(listed("chinese/UI 2.0/"), expected);
    EXPECT_EQ(listed("chinese/UI 2.0/nested"), std::vector<std::string>{"inner = chinese/UI 2.0/nested/inner.png"});
}

TEST_F(ResourceFolderTest, AMissingFolderOrTwoPicturesOfOneNameAreErrors) {
    file("ui/Icon.png");
    file("ui/Icon.svg");
    file("empty/readme.txt");
    // A folder that exists but holds no pictures gives an empty list, not an error.
    EXPECT_EQ(listed("empty"), std::vector<std::string>{});
    auto error = [&](const std::string& folder) {
        try {
            listed(folder);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(error("ui").find("two pictures are named \"Icon\": Icon.png and Icon.svg"), std::string::npos)
        << error("ui");
    EXPECT_NE(error("no such/folder").find("no such/folder: no such folder of pictures"), std::string::npos)
        << error("no such/folder");
}

} // namespace
} // namespace cr
