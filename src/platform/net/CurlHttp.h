#pragma once
// The libcurl backend of the engine's fetches. One worker thread runs every transfer through
// curl's multi interface; finished transfers wait in a queue until the frame loop takes them.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpBackend.h"

namespace cr {

class CurlHttp final : public HttpBackend {
public:
    CurlHttp();
    ~CurlHttp() override; // abandons whatever is still running
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    // "caseroll/<version>", sent with every request.
    static std::string userAgent();

    // http or https only, also after at most 3 redirects; TLS verified. A picture is decoded
    // on the worker, so a large one holds up no frame either.
    void start(FetchTicket ticket, const std::string& url, const FetchLimits& limits, bool picture) override;
    void cancel(FetchTicket ticket) override;
    void takeFinished(FinishedFetches& out) override;

    struct Curl; // libcurl's functions, loaded with the first fetch

private:
    struct Request;

    void work();
    void wake();

    // Shared with the worker, under `lock`.
    std::mutex lock;
    std::vector<Request> submitted;
    std::vector<FetchTicket> cancelled;
    FinishedFetches finished;
    bool stopping = false;
    std::string broken; // why transfers cannot start; every fetch then fails with it

    const Curl* curl = nullptr; // set by the worker once it has loaded libcurl
    void* multi = nullptr;      // CURLM*, made by the worker

    std::thread worker;
};

} // namespace cr
