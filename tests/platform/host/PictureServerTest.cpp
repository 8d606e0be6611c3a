#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/host/PictureServer.h"
#include "platform/storage/TempDir.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

// The unnamed stream closes at the end of the statement, so the file is complete before a server
// looks at the folder.
void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The server answers with the pictures of its own folder and nothing else: no other file
// type, no name that climbs out of the folder, no link that leads out of it.
TEST(PictureServer, ServesOnlyThePicturesOfItsOwnFolder) {
    test::TempDir root;
    const fs::path folder = root.path / "adverts";
    fs::create_directory(folder);
    write(folder / "logo.png", "logo bytes");
    write(folder / "notes.txt", "not a picture");
    // Lies one level above the served folder and is a .png, so the file type cannot be the reason
    // for refusing it.
    write(root.path / "secret.png", "outside the folder");
    fs::create_symlink(root.path / "secret.png", folder / "link.png");

    PictureServer server(folder);
    const std::string base = server.url("");
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:"));
    // The reported address ends with a slash, which is cut off because the client takes just
    // scheme, host and port.
    httplib::Client client(base.substr(0, base.size() - 1));

    const auto logo = client.Get("/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->status, 200);
    EXPECT_EQ(logo->body, "logo bytes");
    EXPECT_EQ(logo->get_header_value("Content-Type"), "image/png");

    // In turn: a wrong type, a link leading out, the parent folder written plainly and in two
    // percent-encoded ways, the served folder's own name, and the bare folder. They get the same
    // 404, so an answer does not tell whether a file exists.
    for (const char* path : {"/notes.txt", "/link.png", "/../secret.png", "/..%2Fsecret.png", "/%2e%2e/secret.png",
                             "/adverts/logo.png", "/"}) {
        const auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_NE(res->body, "outside the folder") << path;
    }
}

// A client that connects and says nothing, or sends something that is no picture request, is
// answered or let go, and the next one is served.
TEST(PictureServer, AnswersOddRequestsAndOutlastsASilentClient) {
    test::TempDir root;
    write(root.path / "logo.png", "logo bytes");
    PictureServer server(root.path);
    const std::string base = server.url("");
    // The text after the last colon is the port and a slash, such as "5000/", and stoi stops at
    // the slash.
    const int port = std::stoi(base.substr(base.rfind(':') + 1));

    // The caller owns the returned socket and has to close it.
    auto connectTo = [port] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    };
    // The status line of the answer to `request`.
    auto exchange = [&](const std::string& request) {
        // Each request gets a connection of its own, because the reading loop below ends when the
        // server closes its side.
        int fd = connectTo();
        ::send(fd, request.data(), request.size(), 0);
        std::string reply;
        char chunk[4096];
        for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, size_t(n));
        ::close(fd);
        // Without a line end the search gives npos and the whole reply is returned, so a
        // connection closed without an answer compares as an empty string.
        return reply.substr(0, reply.find("\r\n"));
    };

    // Stays open and silent through the cases below, so they are answered while this client is
    // still waiting.
    const int silent = connectTo();
    // The second case shows that a query does not change which file is meant. The 400 cases lack
    // the leading slash or the form of a request line, and the last one is refused for the length
    // of its header.
    const struct {
        std::string request;
        const char* status;
    } cases[] = {
        {"GET /logo.png HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /logo.png?size=2 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
        {"POST /logo.png HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"GET logo.png HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"hello\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /logo.png HTTP/1.1\r\nX: " + std::string(8500, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto& c : cases) EXPECT_EQ(exchange(c.request), c.status) << c.request;
    ::close(silent);
}

// Connections are served side by side: a request is answered while clients that connected
// before it and sent nothing, or sent a request and read nothing, are still being waited for.
TEST(PictureServer, ServesARequestWhileEarlierClientsHangOn) {
    test::TempDir root;
    write(root.path / "big.png", std::string(8 << 20, 'p')); // more than the socket buffers take
    write(root.path / "logo.png", "logo bytes");
    PictureServer server(root.path);
    const std::string base = server.url("");
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    auto connectTo = [port] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    };
    std::vector<int> waiting;
    for (int i = 0; i < 8; ++i) waiting.push_back(connectTo());
    const std::string bigRequest = "GET /big.png HTTP/1.1\r\n\r\n";
    for (int i = 0; i < 2; ++i) {
        waiting.push_back(connectTo());
        ::send(waiting.back(), bigRequest.data(), bigRequest.size(), 0);
    }

    httplib::Client client(base.substr(0, base.size() - 1));
    const auto logo = client.Get("/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->body, "logo bytes");
    // None of them has been let go yet: one at a time, the answer would have come after them.
    for (int fd : waiting) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        EXPECT_TRUE(n == 1 || (n < 0 && errno == EAGAIN)) << "a waiting client was closed before the answer";
        ::close(fd);
    }
}

TEST(PictureServer, RefusesAFolderWithoutPictures) {
    test::TempDir root;
    // The folder is not empty, so it is the lack of pictures that counts, not the lack of files.
    write(root.path / "notes.txt", "not a picture");
    EXPECT_THROW(PictureServer{root.path}, OperationFailed);
    EXPECT_THROW(PictureServer{root.path / "missing"}, OperationFailed);
}

} // namespace
} // namespace cr
