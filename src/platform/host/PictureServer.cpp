/*
 * Serves the pictures of one folder over HTTP on the loopback interface. The constructor reads
 * them into memory, binds a port the system picks and starts the thread that runs serve, so
 * answering a request does not touch the disk. That thread handles one connection at a time:
 * answer reads the request head and sends a single response, then the connection closes. The
 * pictures and the port are set before the thread starts and only read after that, so they need no
 * lock. The destructor stops the thread through the wake pipe.
 */
#include "platform/host/PictureServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"

namespace cr {

namespace {

constexpr size_t requestLimit = 8192; // the request line and headers
constexpr int clientWaitMs = 1000;    // for the request, and for each part of the answer to go out

// send may take only part of the bytes, so the loop goes on from what has gone out. Without
// MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE, which by
// default ends the process.
void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the client left, or read nothing for as long as the send timeout
        sent += size_t(n);
    }
}

std::string response(const std::string& status, const std::string& type, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

PictureServer::PictureServer(const std::filesystem::path& folder) {
    // With an error code, a folder that cannot be opened gives an empty walk, not a
    // filesystem_error, and so ends in the OperationFailed below.
    std::error_code err;
    for (const auto& entry : std::filesystem::directory_iterator(folder, err)) {
        const std::string ext = entry.path().extension().string();
        // A link may lead out of the folder: only files that are themselves in it are served.
        if (!entry.is_regular_file() || entry.is_symlink() || (ext != ".png" && ext != ".jpg")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    if (files.empty()) throw OperationFailed("no PNG or JPEG picture to serve in " + folder.string());

    auto fail = [this](const std::string& what) {
        // The text is made before the closes, since close may change errno.
        const std::string reason = what + ": " + std::strerror(errno);
        for (int fd : {listener, wake[0], wake[1]})
            if (fd >= 0) ::close(fd);
        throw OperationFailed("the picture server cannot " + reason);
    };
    if (::pipe2(wake, O_CLOEXEC) != 0) fail("make its stop signal");
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) fail("open a socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0; // any free port
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("bind a loopback port");
    if (::listen(listener, 16) != 0) fail("listen");
    if (::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) fail("read its port");
    port = ntohs(addr.sin_port);
    // Started last: serve needs the listener and the pipe, and an exception after this would
    // destroy a running thread, which ends the process.
    thread = std::thread([this] { serve(); });
}

PictureServer::~PictureServer() {
    // The byte is not read by anyone, so the pipe stays readable and each later poll sees it too.
    // The descriptors are closed only after the join, because the thread polls them until it ends.
    char stop = 1;
    while (::write(wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread.join();
    for (int fd : {listener, wake[0], wake[1]}) ::close(fd);
}

std::string PictureServer::url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
}

// True when fd has something to report and no stop was asked for; ms of -1 waits without end. A
// closed or failed connection also counts, and the recv that follows tells which it is.
bool PictureServer::readable(int fd, int ms) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
    int n;
    do n = ::poll(fds, 2, ms);
    while (n < 0 && errno == EINTR);
    return n > 0 && !(fds[1].revents & POLLIN) && fds[0].revents != 0;
}

void PictureServer::serve() {
    while (readable(listener, -1)) {
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        timeval wait{clientWaitMs / 1000, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        answer(connection);
        // Let the client read the answer before the socket goes: closing on request
        // bytes not yet read would reset the connection and could lose it.
        ::shutdown(connection, SHUT_WR);
        char rest[1024];
        while (readable(connection, 100) && ::recv(connection, rest, sizeof rest, 0) > 0) {
        }
        ::close(connection);
    }
}

void PictureServer::answer(int connection) {
    std::string head;
    // The limit covers the whole head, not each read: if the first chunks took 400 ms, 600 are
    // left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(clientWaitMs);
    while (head.find("\r\n\r\n") == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readable(connection, int(left.count()))) return; // silent client, or stopping
        char chunk[1024];
        ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        head.append(chunk, size_t(n));
        if (head.size() > requestLimit)
            return sendAll(connection, response("431 Request Header Fields Too Large", "text/plain", ""));
    }

    // "GET /name HTTP/1.1": the name is looked up as sent, so "..", "%2F" or a folder never match.
    std::istringstream line(head.substr(0, head.find("\r\n")));
    std::string method, target, version;
    line >> method >> target >> version;
    if (!version.starts_with("HTTP/1.") || !target.starts_with("/"))
        return sendAll(connection, response("400 Bad Request", "text/plain", ""));
    if (method != "GET") return sendAll(connection, response("405 Method Not Allowed", "text/plain", ""));
    // For "/logo.png?v=2" find gives 9, so substr(1, 8) is "logo.png". Without a query, npos - 1
    // still lies far past the end and substr takes the rest.
    auto file = files.find(target.substr(1, target.find('?') - 1));
    if (file == files.end()) return sendAll(connection, response("404 Not Found", "text/plain", ""));
    sendAll(connection, response("200 OK", file->first.ends_with(".png") ? "image/png" : "image/jpeg", file->second));
}

} // namespace cr
