#include <memory>

#include "platform/net/HttpBackend.h"

namespace cr {

namespace {

// The page's fetches: not built into the web version yet, so every fetch fails, on the next
// frame as a refused request would, with that said.
class WebHttp final : public HttpBackend {
public:
    void start(FetchTicket ticket, const std::string&, const FetchLimits&, bool) override {
        finished.emplace_back(ticket, FetchResult::failure("the web version makes no network requests yet"));
    }
    void cancel(FetchTicket ticket) override {
        std::erase_if(finished, [&](const auto& f) { return f.first == ticket; });
    }
    void takeFinished(FinishedFetches& out) override {
        for (auto& f : finished) out.push_back(std::move(f));
        finished.clear();
    }

private:
    FinishedFetches finished;
};

} // namespace

std::unique_ptr<HttpBackend> platformHttp() { return std::make_unique<WebHttp>(); }

} // namespace cr
