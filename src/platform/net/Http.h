#pragma once
// Background HTTP fetches of one engine. Whatever backend is installed moves the bytes; here
// each fetch keeps the component that asked, and deliver() runs each completion on the frame
// loop, and only while that component is still alive and active. Nothing here ever blocks a
// frame on the network.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/net/HttpBackend.h"

namespace cr {

class Log;

class Http {
public:
    using Completion = std::function<void(const FetchResult&)>;

    // Failures go to `log`, which must outlive this (the engine's own).
    explicit Http(Log& log);
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Fetches go through `backend` from now on (none: every fetch fails, saying so); those
    // still running in the one before are abandoned. Returns the one before.
    HttpBackend* use(HttpBackend* backend);

    // Starts fetching `url`. `done` runs on the frame loop in a later deliver(), unless the
    // fetch was abandoned first: cancelled, its owner destroyed or no longer active and
    // enabled, or superseded by a newer fetch of the same owner with the same non-empty `key`.
    // Frame loop only.
    FetchTicket fetch(Component& owner, const std::string& url, const FetchLimits& limits, Completion done,
                      const std::string& key = {});
    // A fetch with the picture limits whose body arrives decoded as a PNG or JPEG. A body that
    // is not such a picture completes with an error and no picture.
    FetchTicket fetchPicture(Component& owner, const std::string& url, Completion done, const std::string& key = {});
    void cancel(FetchTicket ticket);

    // On the frame loop: abandons the fetches whose owner went away, then runs the completions
    // of the finished ones. Failures are logged with the URL masked.
    void deliver();

    // The masked URLs of the fetches whose completion has not run yet, oldest first.
    std::vector<std::string> inFlight() const;

private:
    struct Pending {
        Ref<Component> owner;
        std::string key;
        std::string shownUrl; // masked
        Completion done;
    };

    FetchTicket start(Component& owner, const std::string& url, const FetchLimits& limits, bool picture,
                      Completion done, const std::string& key);
    bool ownerLeft(const Pending& p) const;

    Log& log;
    HttpBackend* backend = nullptr;
    std::map<FetchTicket, Pending> pending;
    FetchTicket lastTicket = 0;
    FinishedFetches unsent; // fetches asked for while no backend was installed
};

} // namespace cr
