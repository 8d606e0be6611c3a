#pragma once
// Background HTTP fetches. One worker thread runs every transfer through curl's multi
// interface; finished transfers wait in a queue until the frame loop calls deliver(), which
// runs each completion on the loop, and only while the component that asked is still alive
// and active. Nothing here ever blocks a frame on the network.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/resources/MemoryPicture.h"

namespace cr {

class Log;

// Enforced while the reply arrives, not after it: a server that sends no Content-Length, or
// never stops, is cut off at the cap or the deadline.
struct FetchLimits {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds transferTimeout{15000}; // the whole transfer, redirects included
    std::size_t maxBytes = 1 << 20;

    static FetchLimits text() { return {}; }
    static FetchLimits picture() {
        FetchLimits l;
        l.maxBytes = 8 << 20;
        return l;
    }
};

struct FetchResult {
    long status = 0;    // the HTTP status of the last reply; 0 when none came
    std::string body;   // the reply's body; empty when the transfer itself failed
    std::string error;  // empty on a 2xx reply; otherwise what went wrong, e.g. "HTTP 404"
    std::optional<MemoryPicture> picture; // fetchPicture: the body decoded; absent on any error
    bool ok() const { return error.empty(); }
};

using FetchTicket = uint64_t;

class HttpClient {
public:
    using Completion = std::function<void(const FetchResult&)>;

    // Failures go to `log`, which must outlive the client (the engine's own).
    explicit HttpClient(Log& log);
    ~HttpClient(); // abandons whatever is still running
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // "caseroll/<version>", sent with every request.
    static std::string userAgent();

    // Starts fetching `url` (http or https only, also after at most 3 redirects; TLS
    // verified). `done` runs on the frame loop in a later deliver(), unless the fetch was
    // abandoned first: cancelled, its owner destroyed or no longer active and enabled, or
    // superseded by a newer fetch of the same owner with the same non-empty `key`.
    // Frame loop only.
    FetchTicket fetch(Component& owner, const std::string& url, const FetchLimits& limits, Completion done,
                      const std::string& key = {});
    // A fetch with the picture limits whose body is decoded as a PNG or JPEG in the
    // background, so a large picture holds up no frame either. A body that is not such a
    // picture completes with an error and no picture.
    FetchTicket fetchPicture(Component& owner, const std::string& url, Completion done, const std::string& key = {});
    void cancel(FetchTicket ticket);

    // On the frame loop: abandons the fetches whose owner went away, then runs the completions
    // of the finished ones. Failures are logged with the URL masked.
    void deliver();

    // The masked URLs of the fetches whose completion has not run yet, oldest first.
    std::vector<std::string> inFlight() const;

    struct Curl; // libcurl's functions, loaded with the first fetch

private:
    struct Request;
    struct Pending {
        Ref<Component> owner;
        std::string key;
        std::string shownUrl; // masked
        Completion done;
    };

    FetchTicket start(Component& owner, const std::string& url, const FetchLimits& limits, bool decode,
                      Completion done, const std::string& key);
    void startWorker();
    void work();
    void wake();
    bool ownerLeft(const Pending& p) const;

    Log& log;

    // Frame loop only.
    std::map<FetchTicket, Pending> pending;
    FetchTicket lastTicket = 0;

    // Shared with the worker, under `lock`.
    std::mutex lock;
    std::vector<Request> submitted;
    std::vector<FetchTicket> cancelled;
    std::vector<std::pair<FetchTicket, FetchResult>> finished;
    bool stopping = false;
    std::string broken; // why transfers cannot start; every fetch then fails with it

    const Curl* curl = nullptr; // set by the worker once it has loaded libcurl
    void* multi = nullptr;      // CURLM*, made by the worker

    std::thread worker;
};

} // namespace cr
