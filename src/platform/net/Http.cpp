#include "platform/net/Http.h"

#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

FetchResult FetchResult::reply(long status, std::string body) {
    FetchResult r;
    r.status = status;
    r.body = std::move(body);
    // A complete reply is no success by itself: a 404 or a 500 arrives just as well.
    if (status < 200 || status > 299) r.error = "HTTP " + std::to_string(status);
    return r;
}

FetchResult FetchResult::failure(std::string why, long status) {
    FetchResult r;
    r.status = status;
    r.error = std::move(why);
    return r;
}

void FetchResult::decodePicture(const std::string& shownUrl) {
    if (!ok()) return;
    try {
        picture = MemoryPicture::decode(body, shownUrl);
    } catch (const OperationFailed& e) {
        error = e.what();
    }
}

Http::Http(Log& l) : log(l) {}

HttpBackend* Http::use(HttpBackend* b) {
    if (b != backend) {
        for (auto& [ticket, p] : pending)
            if (backend) backend->cancel(ticket);
        pending.clear();
        unsent.clear();
    }
    return std::exchange(backend, b);
}

FetchTicket Http::fetch(Component& owner, const std::string& url, const FetchLimits& limits, Completion done,
                        const std::string& key) {
    return start(owner, url, limits, false, std::move(done), key);
}

FetchTicket Http::fetchPicture(Component& owner, const std::string& url, Completion done, const std::string& key) {
    return start(owner, url, FetchLimits::picture(), true, std::move(done), key);
}

FetchTicket Http::start(Component& owner, const std::string& url, const FetchLimits& limits, bool picture,
                        Completion done, const std::string& key) {
    if (!key.empty()) {
        Ref<Component> self(&owner);
        for (auto it = pending.begin(); it != pending.end();) {
            auto old = it++;
            if (old->second.key == key && old->second.owner.handleId() == self.handleId()) cancel(old->first);
        }
    }
    FetchTicket ticket = ++lastTicket;
    pending.emplace(ticket, Pending{Ref<Component>(&owner), key, maskedUrl(url), std::move(done)});
    if (backend) backend->start(ticket, url, limits, picture);
    else
        unsent.emplace_back(ticket, FetchResult::failure("no HTTP backend is installed"));
    return ticket;
}

void Http::cancel(FetchTicket ticket) {
    if (pending.erase(ticket) && backend) backend->cancel(ticket);
}

bool Http::ownerLeft(const Pending& p) const {
    Component* c = p.owner.get();
    return !c || c->object().destroyRequested() || !c->isActiveAndEnabled();
}

void Http::deliver() {
    for (auto it = pending.begin(); it != pending.end();) {
        auto p = it++;
        if (ownerLeft(p->second)) cancel(p->first);
    }
    FinishedFetches batch;
    batch.swap(unsent);
    if (backend) backend->takeFinished(batch);
    for (auto& [ticket, result] : batch) {
        auto it = pending.find(ticket);
        if (it == pending.end()) continue; // abandoned meanwhile
        // Out of the table before it runs: a completion may fetch again, or switch off the
        // owner of a later one in this batch.
        Pending p = std::move(it->second);
        pending.erase(it);
        if (!result.ok()) log.warn("fetch " + p.shownUrl + ": " + result.error);
        if (ownerLeft(p)) continue;
        Component& c = *p.owner;
        try {
            p.done(result);
        } catch (const OperationFailed& e) {
            log.warn(c.type().name + " fetch completion failed: " + e.what());
        }
    }
}

std::vector<std::string> Http::inFlight() const {
    std::vector<std::string> out;
    for (const auto& [ticket, p] : pending) out.push_back(p.shownUrl);
    return out;
}

} // namespace cr
