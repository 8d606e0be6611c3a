#pragma once
// An HTTP backend that answers as the test says: a URL replies, fails or stalls on demand,
// and every request and cancellation is kept to look at. Nothing leaves the process.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpBackend.h"
#include "platform/net/Url.h"

namespace cr::test {

class ScriptedHttp final : public HttpBackend {
public:
    struct Request {
        FetchTicket ticket;
        std::string url;
        FetchLimits limits;
        bool picture;
    };

    // From now on `url` gets this reply (a status outside 2xx arrives as an error, as from
    // a server), and so do its requests that are waiting.
    void reply(const std::string& url, long status, std::string body) {
        answer(url, FetchResult::reply(status, std::move(body)));
    }
    // From now on `url` fails as a transfer that got no reply does.
    void fail(const std::string& url, std::string why) { answer(url, FetchResult::failure(std::move(why))); }
    // From now on `url` gets no answer until the test gives one; every URL starts so.
    void stall(const std::string& url) { answers.erase(url); }

    const std::vector<Request>& requests() const { return asked; }
    const std::vector<FetchTicket>& cancellations() const { return dropped; }
    // The URLs of the requests neither answered nor cancelled, oldest first.
    std::vector<std::string> waiting() const {
        std::vector<std::string> out;
        for (const Request& r : open) out.push_back(r.url);
        return out;
    }

    void start(FetchTicket ticket, const std::string& url, const FetchLimits& limits, bool picture) override {
        asked.push_back({ticket, url, limits, picture});
        open.push_back(asked.back());
        settle();
    }
    void cancel(FetchTicket ticket) override {
        dropped.push_back(ticket);
        std::erase_if(open, [ticket](const Request& r) { return r.ticket == ticket; });
    }
    void takeFinished(FinishedFetches& out) override {
        for (auto& f : done) out.push_back(std::move(f));
        done.clear();
    }

private:
    void answer(const std::string& url, FetchResult r) {
        answers[url] = std::move(r);
        settle();
    }
    void settle() {
        std::erase_if(open, [this](const Request& r) {
            auto a = answers.find(r.url);
            if (a == answers.end()) return false;
            FetchResult result = a->second;
            if (r.picture) result.decodePicture(maskedUrl(r.url));
            done.emplace_back(r.ticket, std::move(result));
            return true;
        });
    }

    std::map<std::string, FetchResult> answers;
    std::vector<Request> asked;
    std::vector<Request> open;
    std::vector<FetchTicket> dropped;
    FinishedFetches done;
};

} // namespace cr::test
