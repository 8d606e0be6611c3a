#pragma once
// Serves the PNG and JPEG files of one content folder over HTTP on 127.0.0.1, at a free port,
// from a thread of its own: the pictures of the development host's native advert, so that
// the game fetches them the way it fetches a phone's. Only the files read at the start are
// served, by their bare names, and never one reached through a link (it may lead anywhere);
// nothing else on disk is reachable.
//
// The web build's (WebPictureServer.cpp) serves them the same way from node's network worker;
// in a browser they are the files of the page's own folder adverts/, which the site ships.
//
// It answers up to maxClients connections side by side, one request each ("Connection:
// close"), from one poll loop. Each connection has a second to send its request and five to
// take its answer; then it is let go, so neither a silent nor a slow client holds the others.
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace cr {

class PictureServer {
public:
    // Throws OperationFailed when the folder holds no picture or no port can be had.
    explicit PictureServer(const std::filesystem::path& folder);
    ~PictureServer();
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    // "http://127.0.0.1:PORT/" followed by `name`.
    std::string url(const std::string& name) const { return base + name; }

    static constexpr size_t maxClients = 64;
    static constexpr int requestWaitMs = 1000;
    static constexpr int answerWaitMs = 5000;

private:
    // The pictures of `folder` by name; throws OperationFailed when there is none.
    static std::map<std::string, std::string> picturesIn(const std::filesystem::path& folder);

    struct Client;
    void serve();
    // What to send back for a request's line and headers.
    std::string answerTo(const std::string& head) const;
    // Reads, answers or lets go `client` after poll reported `events`; false once it is closed.
    bool step(Client& client, short events) const;

    std::map<std::string, std::string> files; // name -> bytes
    int listener = -1;
    int wake[2] = {-1, -1}; // written to when the server stops
    int port = 0;           // 0 in a browser
    std::string base;       // where the names follow
    std::thread thread;
};

} // namespace cr
