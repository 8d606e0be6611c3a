#pragma once
// An HTTP server on 127.0.0.1 for network tests, on a port of its own, in a thread of its
// own. Tests add their routes to `http` and then start() it; nothing reaches the internet.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace cr::test {

class LoopbackServer {
public:
    httplib::Server http;

    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        release();
        http.stop();
        if (thread.joinable()) thread.join();
    }

    void start() {
        port = http.bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("the loopback server cannot bind a port");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // For a handler that plays a stalled server: it holds its reply until the test ends.
    void stall() {
        std::unique_lock hold(lock);
        releasedOrLong.wait_for(hold, std::chrono::seconds(30), [this] { return released; });
    }
    void release() {
        {
            std::lock_guard hold(lock);
            released = true;
        }
        releasedOrLong.notify_all();
    }

private:
    int port = 0;
    std::thread thread;
    std::mutex lock;
    std::condition_variable releasedOrLong;
    bool released = false;
};

// A port on which nothing listens: bound once to learn a free one, then closed.
inline int closedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), n) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("cannot find a free loopback port");
    ::close(s);
    return ntohs(a.sin_port);
}

} // namespace cr::test
