#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/host/PictureServer.h"
#include "platform/storage/TempDir.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The server answers with the pictures of its own folder and nothing else: no other file
// type, no name that climbs out of the folder, no link that leads out of it.
TEST(PictureServer, ServesOnlyThePicturesOfItsOwnFolder) {
    test::TempDir root;
    const fs::path folder = root.path / "adverts";
    fs::create_directory(folder);
    write(folder / "logo.png", "logo bytes");
    write(folder / "notes.txt", "not a picture");
    write(root.path / "secret.png", "outside the folder");
    fs::create_symlink(root.path / "secret.png", folder / "link.png");

    PictureServer server(folder);
    const std::string base = server.url("");
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:"));
    httplib::Client client(base.substr(0, base.size() - 1));

    const auto logo = client.Get("/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->status, 200);
    EXPECT_EQ(logo->body, "logo bytes");
    EXPECT_EQ(logo->get_header_value("Content-Type"), "image/png");

    for (const char* path : {"/notes.txt", "/link.png", "/../secret.png", "/..%2Fsecret.png", "/%2e%2e/secret.png",
                             "/adverts/logo.png", "/"}) {
        const auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_NE(res->body, "outside the folder") << path;
    }
}

TEST(PictureServer, RefusesAFolderWithoutPictures) {
    test::TempDir root;
    write(root.path / "notes.txt", "not a picture");
    EXPECT_THROW(PictureServer{root.path}, OperationFailed);
    EXPECT_THROW(PictureServer{root.path / "missing"}, OperationFailed);
}

} // namespace
} // namespace cr
