#include <cstdlib>
#include <map>
#include <memory>

#include "platform/net/HttpBackend.h"
#include "platform/net/Url.h"

// WebHttp.js
extern "C" {
void cr_http_start(double ticket, const char* url, int connectMs, int transferMs, int maxBytes, const char* userAgent);
void cr_http_cancel(double ticket);
int cr_http_next(double* ticket, int* status, char** body, int* bodySize, char** error);
}

namespace cr {

namespace {

// The page's fetches: the browser's own, or node's on a worker thread. Either way the bytes
// arrive while the game's code is not running, and wait in the page's queue until the frame
// loop takes them. Pictures are decoded here, on the frame loop: the page has no other thread.
class WebHttp final : public HttpBackend {
public:
    void start(FetchTicket ticket, const std::string& url, const FetchLimits& limits, bool picture) override {
        running[ticket] = {maskedUrl(url), picture};
        cr_http_start(double(ticket), url.c_str(), int(limits.connectTimeout.count()),
                      int(limits.transferTimeout.count()), int(limits.maxBytes),
                      (std::string("caseroll/") + CASEROLL_VERSION).c_str());
    }
    void cancel(FetchTicket ticket) override {
        if (running.erase(ticket)) cr_http_cancel(double(ticket));
    }
    void takeFinished(FinishedFetches& out) override {
        double ticket = 0;
        int status = 0, size = 0;
        char *body = nullptr, *error = nullptr;
        while (cr_http_next(&ticket, &status, &body, &size, &error)) {
            std::unique_ptr<char, decltype(&std::free)> ownBody(body, std::free), ownError(error, std::free);
            auto it = running.find(FetchTicket(ticket));
            if (it == running.end()) continue; // cancelled meanwhile
            FetchResult r = *error ? FetchResult::failure(error, status)
                                   : FetchResult::reply(status, std::string(body, size_t(size)));
            if (it->second.picture) r.decodePicture(it->second.shownUrl);
            out.emplace_back(it->first, std::move(r));
            running.erase(it);
        }
    }

private:
    struct Running {
        std::string shownUrl; // names a picture that does not decode
        bool picture;
    };
    std::map<FetchTicket, Running> running;
};

} // namespace

std::unique_ptr<HttpBackend> platformHttp() { return std::make_unique<WebHttp>(); }

} // namespace cr
