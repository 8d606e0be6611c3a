#pragma once
// An HTTP or HTTPS server on 127.0.0.1 for network tests, on a port of its own, in a thread of its
// own. Tests add their routes to `http` and then start() it; nothing reaches the internet.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace cr::test {

// A certificate for 127.0.0.1 signed by its own key, which no client trusts.
struct SelfSignedCertificate {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();

    SelfSignedCertificate() {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        if (!key || !X509_sign(cert, key, EVP_sha256())) throw std::runtime_error("cannot make a test certificate");
    }
    ~SelfSignedCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;
};

class LoopbackServer {
public:
    LoopbackServer() : server(std::make_unique<httplib::Server>()) {}
    // Over TLS with that certificate.
    explicit LoopbackServer(const SelfSignedCertificate& c)
        : server(std::make_unique<httplib::SSLServer>(c.cert, c.key)), scheme("https") {}
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        release();
        http.stop();
        if (thread.joinable()) thread.join();
    }

private:
    std::unique_ptr<httplib::Server> server; // before `http`, which refers to it
    std::string scheme = "http";

public:
    httplib::Server& http = *server;

    void start() {
        port = http.bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("the loopback server cannot bind a port");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string url(const std::string& path) const { return scheme + "://127.0.0.1:" + std::to_string(port) + path; }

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
