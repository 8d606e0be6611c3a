/*
 * Runs HTTP transfers on one worker thread, started by the first fetch, that drives a libcurl
 * multi handle. start() and cancel() leave their orders in lists under lock and wake the worker;
 * work() takes the lists over, runs the transfers and puts each result into finished, where it
 * waits for takeFinished(). No caller's code runs on the worker. If libcurl cannot be started, the
 * reason stays in broken and fetches fail with it.
 */
#include "platform/net/CurlHttp.h"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "platform/core/RuntimeLibrary.h"
#include "platform/net/Url.h"

namespace cr {

struct CurlHttp::Request {
    FetchTicket ticket;
    std::string url;
    FetchLimits limits;
    bool picture;
};

// libcurl is loaded with the first fetch, not with the program: it brings some twenty-five
// libraries (TLS, Kerberos, LDAP, ...) whose loading and memory every run would pay for, and
// most runs fetch nothing.
struct CurlHttp::Curl {
    // decltype takes the types from curl's header without referring to the functions, so these
    // members create no link to the library. A function added here also needs its lib.find line in
    // loadCurl(), which fills the pointer.
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_cleanup) multi_cleanup;
};

namespace {

// Loaded once and kept for the process; throws when the library or one of its functions is
// missing.
const CurlHttp::Curl& loadCurl() try {
    return loadedOnce<CurlHttp::Curl>("libcurl", "libcurl.so.4", [](RuntimeLibrary& lib, CurlHttp::Curl& c) {
        lib.find(c.global_init, "curl_global_init");
        lib.find(c.easy_init, "curl_easy_init");
        lib.find(c.easy_setopt, "curl_easy_setopt");
        lib.find(c.easy_getinfo, "curl_easy_getinfo");
        lib.find(c.easy_strerror, "curl_easy_strerror");
        lib.find(c.easy_cleanup, "curl_easy_cleanup");
        lib.find(c.multi_init, "curl_multi_init");
        lib.find(c.multi_setopt, "curl_multi_setopt");
        lib.find(c.multi_add_handle, "curl_multi_add_handle");
        lib.find(c.multi_remove_handle, "curl_multi_remove_handle");
        lib.find(c.multi_perform, "curl_multi_perform");
        lib.find(c.multi_info_read, "curl_multi_info_read");
        lib.find(c.multi_poll, "curl_multi_poll");
        lib.find(c.multi_wakeup, "curl_multi_wakeup");
        lib.find(c.multi_cleanup, "curl_multi_cleanup");
    });
} catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string("cannot start HTTP transfers: ") + e.what());
}

// Worker side of one transfer; lives from curl_multi_add_handle to its removal.
struct Transfer {
    // Curl is given the addresses of this object and of errorText, so a Transfer must not move
    // while its handle is in use; work() keeps each one in a unique_ptr for that.
    FetchTicket ticket = 0;
    std::size_t maxBytes = 0;
    bool decode = false;
    std::string shownUrl; // names a picture that does not decode
    const CurlHttp::Curl* curl = nullptr;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl->easy_cleanup(easy);
    }
};

const char* const webOnly = "http,https";

// A reply without Content-Length passes CURLOPT_MAXFILESIZE, so the cap is checked here too.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A body of exactly maxBytes passes: with a limit of 1000 and 900 bytes held, a chunk of 100
    // is taken and one of 101 aborts the transfer.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0; // anything but n aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// Turns a finished transfer into its result and moves the body out, so it can be called once per
// transfer. The size limit is checked first, because an abort by onBody reaches curl as a mere
// write error. An HTTP error status such as 404 still counts as a reply. Pictures are decoded
// here, on the worker, which spares the thread that collects them.
FetchResult resultOf(Transfer& t, CURLcode code) {
    long status = 0;
    t.curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    FetchResult r;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        r = FetchResult::failure("the reply is larger than " + std::to_string(t.maxBytes) + " bytes", status);
    else if (code != CURLE_OK)
        r = FetchResult::failure(*t.errorText ? t.errorText : t.curl->easy_strerror(code), status);
    else
        r = FetchResult::reply(status, std::move(t.body));
    if (t.decode) r.decodePicture(t.shownUrl);
    return r;
}

} // namespace

CurlHttp::CurlHttp() = default;

std::unique_ptr<HttpBackend> platformHttp() { return std::make_unique<CurlHttp>(); }

CurlHttp::~CurlHttp() {
    // Without a fetch there was no worker, so there is nothing to stop or clean up.
    if (!worker.joinable()) return;
    {
        std::lock_guard hold(lock);
        stopping = true;
    }
    // wake() takes the lock itself, so it is called after the block above has released it.
    wake();
    worker.join();
    // Needs no lock once the worker has ended, and comes after work() has removed its remaining
    // transfers from the handle.
    if (multi) curl->multi_cleanup(multi);
}

std::string CurlHttp::userAgent() { return std::string("caseroll/") + CASEROLL_VERSION; }

// Ends the worker's multi_poll early; a wakeup sent just before the poll makes that poll return at
// once, so none is lost. While multi is still null there is nothing to wake: the worker looks at
// the lists before its first poll.
void CurlHttp::wake() {
    std::lock_guard hold(lock);
    if (multi) curl->multi_wakeup(multi);
}

void CurlHttp::start(FetchTicket ticket, const std::string& url, const FetchLimits& limits, bool picture) {
    // A worker that gave up stays joinable, so no second one is started; later fetches then fail
    // below through broken. worker is not guarded by lock, so calls to start() must not overlap.
    if (!worker.joinable()) worker = std::thread([this] { work(); });
    {
        std::lock_guard hold(lock);
        if (broken.empty()) submitted.push_back({ticket, url, limits, picture});
        else
            finished.emplace_back(ticket, FetchResult::failure(broken));
    }
    wake();
}

void CurlHttp::cancel(FetchTicket ticket) {
    {
        std::lock_guard hold(lock);
        cancelled.push_back(ticket);
    }
    wake();
}

// Appends to out without clearing it, in the order the fetches ended.
void CurlHttp::takeFinished(FinishedFetches& out) {
    std::lock_guard hold(lock);
    for (auto& f : finished) out.push_back(std::move(f));
    finished.clear();
}

void CurlHttp::work() {
    // libcurl is loaded and started here, so that the first fetch costs the loop nothing.
    try {
        const Curl& c = loadCurl();
        static std::once_flag global;
        // curl_global_init is for the whole process, while each CurlHttp has its own multi handle.
        std::call_once(global, [&] { c.global_init(CURL_GLOBAL_DEFAULT); });
        void* m = c.multi_init();
        if (!m) throw std::runtime_error("cannot start HTTP transfers: curl_multi_init failed");
        // A screen that asks for many pictures at once opens no more connections to one server
        // than a browser would; the rest wait their turn inside curl.
        c.multi_setopt(m, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        std::lock_guard hold(lock);
        curl = &c;
        multi = m;
    } catch (const std::runtime_error& e) {
        // Every fetch, asked for already or later, fails with the reason.
        std::lock_guard hold(lock);
        // Set under the same lock that empties submitted, so a request is either failed here or
        // meets broken in start(); none is left waiting.
        broken = e.what();
        for (const Request& r : submitted) finished.emplace_back(r.ticket, FetchResult::failure(broken));
        submitted.clear();
        return;
    }
    std::map<FetchTicket, std::unique_ptr<Transfer>> running;
    // Curl has to let go of the easy handle before erase destroys the Transfer, whose destructor
    // cleans it up. An unknown ticket is ignored, as when a cancel comes after the transfer has
    // ended; a result already in finished stays there.
    auto stop = [&](FetchTicket ticket) {
        auto it = running.find(ticket);
        if (it == running.end()) return;
        curl->multi_remove_handle(multi, it->second->easy);
        running.erase(it);
    };
    for (;;) {
        std::vector<Request> fresh;
        std::vector<FetchTicket> dropped;
        {
            std::lock_guard hold(lock);
            if (stopping) break;
            // Swapping keeps the lock short: start() and cancel() do not wait while transfers are
            // set up or run.
            fresh.swap(submitted);
            dropped.swap(cancelled);
        }
        for (Request& r : fresh) {
            auto t = std::make_unique<Transfer>();
            t->ticket = r.ticket;
            t->maxBytes = r.limits.maxBytes;
            t->decode = r.picture;
            t->shownUrl = maskedUrl(r.url);
            t->curl = curl;
            t->easy = curl->easy_init();
            CURL* e = t->easy;
            curl->easy_setopt(e, CURLOPT_URL, r.url.c_str());
            curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, webOnly);
            curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, webOnly);
            curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl->easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
            curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.limits.connectTimeout.count()));
            curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.limits.transferTimeout.count()));
            // Refuses a reply up front when its announced length is over the limit; onBody covers
            // those that announce none.
            curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.limits.maxBytes));
            curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            // The temporary string may go right after the call, because curl copies its string
            // options. The error buffer below is not copied and has to outlive the transfer.
            curl->easy_setopt(e, CURLOPT_USERAGENT, userAgent().c_str());
            curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L); // no SIGALRM in a threaded program
            curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
            curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
            curl->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
            curl->easy_setopt(e, CURLOPT_PRIVATE, t.get());
            curl->multi_add_handle(multi, e);
            running.emplace(r.ticket, std::move(t));
        }
        // Comes after the new requests were added, so a fetch started and cancelled within one
        // round is found in running and stopped.
        for (FetchTicket ticket : dropped) stop(ticket);

        int active = 0;
        curl->multi_perform(multi, &active);
        int queued = 0;
        while (CURLMsg* m = curl->multi_info_read(multi, &queued)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl->easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            // The result is read before stop(), since removing the handle invalidates m and
            // destroys t.
            FetchResult r = resultOf(*t, m->data.result);
            {
                std::lock_guard hold(lock);
                finished.emplace_back(t->ticket, std::move(r));
            }
            stop(t->ticket);
        }
        // Sleeps until a socket is ready, wake() is called or a second has passed. Unlike
        // curl_multi_wait it also sleeps when no transfer is running, so an idle worker does not
        // spin.
        curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers cut short by the stop leave no result. They are taken out of multi here, before
    // running is destroyed and the destructor cleans multi up.
    for (auto& [ticket, t] : running) curl->multi_remove_handle(multi, t->easy);
}

} // namespace cr
