#pragma once
// How fetches travel: libcurl on the desktop, a scripted double in tests. A backend only moves
// bytes; the engine's Http keeps who asked and runs the completions on the frame loop.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources/MemoryPicture.h"

namespace cr {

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
    long status = 0;                      // the HTTP status of the last reply; 0 when none came
    std::string body;                     // the reply's body; empty when the transfer itself failed
    std::string error;                    // empty on a 2xx reply; otherwise what went wrong, e.g. "HTTP 404"
    std::optional<MemoryPicture> picture; // fetchPicture: the body decoded; absent on any error
    bool ok() const { return error.empty(); }

    // A complete reply: any status outside 2xx is an error, though the body is kept.
    static FetchResult reply(long status, std::string body);
    // No reply, or none that counts.
    static FetchResult failure(std::string why, long status = 0);
    // Decodes the body of a good reply as a PNG or JPEG; one that is not such a picture
    // becomes an error naming `shownUrl`.
    void decodePicture(const std::string& shownUrl);
};

using FetchTicket = uint64_t;
using FinishedFetches = std::vector<std::pair<FetchTicket, FetchResult>>;

class HttpBackend {
public:
    virtual ~HttpBackend() = default;
    // Starts fetching `url` within `limits` (frame loop). For a picture the body is decoded
    // before it comes back, off the frame loop where the backend has another thread.
    virtual void start(FetchTicket ticket, const std::string& url, const FetchLimits& limits, bool picture) = 0;
    // The result of `ticket` is no longer wanted; its transfer may end early (frame loop).
    virtual void cancel(FetchTicket ticket) = 0;
    // Appends the fetches that finished since the last call (frame loop).
    virtual void takeFinished(FinishedFetches& out) = 0;
};

// The fetches of the platform the game is built for: libcurl's on the desktop, the page's on
// the web.
std::unique_ptr<HttpBackend> platformHttp();

} // namespace cr
