/*
 * Answers HTTP requests on a loopback port from one background thread. The constructor reads the
 * pictures, opens the socket and only then starts serve(), which polls the stop pipe, the listener
 * and the clients, and passes each client's events to step(). There a client first sends its
 * request, then takes what answerTo() made of it, then drains. The thread only reads files,
 * listener and wake, which stay unchanged from its start until the destructor has joined it, so
 * they need no lock.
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
#include <sstream>

#include "platform/core/Engine.h"

namespace cr {

namespace {

constexpr size_t requestLimit = 8192; // the request line and headers
constexpr int drainMs = 100;          // after the answer, for the client's last bytes

using Steady = std::chrono::steady_clock;

std::string response(const std::string& status, const std::string& type, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

PictureServer::PictureServer(const std::filesystem::path& folder) : files(picturesIn(folder)) {
    auto fail = [this](const std::string& what) {
        // The reason is put together first, since close() may overwrite errno. The descriptors are
        // closed here because a destructor does not run when its constructor throws; one still at
        // -1 was not opened.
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
    base = "http://127.0.0.1:" + std::to_string(port) + "/";
    thread = std::thread([this] { serve(); });
}

// The byte in the pipe makes poll return and serve() leave its loop. The descriptors are closed
// after the join, since the thread may be polling them until then.
PictureServer::~PictureServer() {
    char stop = 1;
    while (::write(wake[1], &stop, 1) < 0 && errno == EINTR) {}
    thread.join();
    for (int fd : {listener, wake[0], wake[1]}) ::close(fd);
}

// One connection's progress. An empty answer means the request is still being read; response()
// returns at least a status line, so a finished answer is not empty even when its body is.
struct PictureServer::Client {
    int fd = -1;
    std::string request;
    std::string answer; // set once the request is complete
    size_t sent = 0;
    bool draining = false; // the answer is out; waiting for the client to close
    Steady::time_point deadline;
};

void PictureServer::serve() {
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    for (;;) {
        // Slot 0 is the stop pipe, slot 1 the listener, and client i has slot i + 2. With
        // maxClients open the listener asks for no events: a connection waiting there would
        // otherwise make poll return at once, over and over.
        fds.assign({{wake[0], POLLIN, 0}, {listener, short(clients.size() < maxClients ? POLLIN : 0), 0}});
        Steady::time_point soonest = Steady::time_point::max();
        for (const Client& c : clients) {
            fds.push_back({c.fd, short(!c.answer.empty() && !c.draining ? POLLOUT : POLLIN), 0});
            soonest = std::min(soonest, c.deadline);
        }
        int timeout = -1;
        // The cast drops fractions of a millisecond, so one is added: with 0.4 ms left poll waits
        // 1 ms, not 0, and does not spin until the deadline. Without clients, -1 waits with no
        // limit.
        if (!clients.empty())
            timeout = int(std::max<long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Steady::now()).count() + 1));
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents) break; // stopping
        size_t kept = 0;
        // Moves the clients that stay over the gaps, in order: when the second of three is closed,
        // the third goes to index 1 and kept ends at 2.
        for (size_t i = 0; i < clients.size(); ++i)
            if (step(clients[i], fds[i + 2].revents) && kept++ != i) clients[kept - 1] = std::move(clients[i]);
        clients.resize(kept);
        // Comes after the clients' steps, because a new client has no slot in fds until the next
        // round.
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0)
                clients.push_back({fd, {}, {}, 0, false, Steady::now() + std::chrono::milliseconds(requestWaitMs)});
        }
    }
    for (const Client& c : clients) ::close(c.fd);
}

bool PictureServer::step(Client& c, short events) const {
    auto close = [&] {
        ::close(c.fd);
        return false;
    };
    if (Steady::now() >= c.deadline) return close();
    if (c.draining) {
        // Let the client read the answer before the socket goes: closing on request bytes not
        // yet read would reset the connection and could lose it.
        char rest[1024];
        const ssize_t n = events ? ::recv(c.fd, rest, sizeof rest, 0) : 1;
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) ? close() : true;
    }
    if (c.answer.empty()) {
        if (!(events & (POLLIN | POLLHUP | POLLERR))) return true;
        char chunk[1024];
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (n <= 0) return close();
        c.request.append(chunk, size_t(n));
        if (c.request.size() > requestLimit)
            c.answer = response("431 Request Header Fields Too Large", "text/plain", "");
        else if (c.request.find("\r\n\r\n") != std::string::npos)
            c.answer = answerTo(c.request);
        else
            return true;
        c.deadline = Steady::now() + std::chrono::milliseconds(answerWaitMs);
    }
    if (events & (POLLHUP | POLLERR)) return close();
    // The socket may take only part of the answer; sent remembers how far it got, and the next
    // POLLOUT goes on from there.
    const ssize_t n = ::send(c.fd, c.answer.data() + c.sent, c.answer.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return close();
    if (n > 0) c.sent += size_t(n);
    if (c.sent == c.answer.size()) {
        ::shutdown(c.fd, SHUT_WR);
        c.draining = true;
        // Draining can shorten the deadline but not extend it: an answer finished 4950 ms into its
        // 5000 leaves 50 ms, not 100.
        c.deadline = std::min(c.deadline, Steady::now() + std::chrono::milliseconds(drainMs));
    }
    return true;
}

std::string PictureServer::answerTo(const std::string& head) const {
    // "GET /name HTTP/1.1": the name is looked up as sent, so "..", "%2F" or a folder never match.
    std::istringstream line(head.substr(0, head.find("\r\n")));
    std::string method, target, version;
    line >> method >> target >> version;
    if (!version.starts_with("HTTP/1.") || !target.starts_with("/"))
        return response("400 Bad Request", "text/plain", "");
    if (method != "GET") return response("405 Method Not Allowed", "text/plain", "");
    // Drops the leading slash and any query: in "/a.png?x=1" the "?" is at 6, so 5 characters from
    // index 1 give "a.png". Without a "?", npos - 1 is still large enough to take the whole rest.
    auto file = files.find(target.substr(1, target.find('?') - 1));
    if (file == files.end()) return response("404 Not Found", "text/plain", "");
    return response("200 OK", file->first.ends_with(".png") ? "image/png" : "image/jpeg", file->second);
}

} // namespace cr
