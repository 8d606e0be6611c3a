#pragma once
// Serves the PNG and JPEG files of one content folder over HTTP on 127.0.0.1, at a free port,
// from a thread of its own: the pictures of the development host's native advert, so that
// the game fetches them the way it fetches a phone's. Only the files read at the start are
// served, by their bare names, and never one reached through a link (it may lead anywhere);
// nothing else on disk is reachable.
//
// It answers one connection at a time, one request each ("Connection: close"); a client that
// sends nothing is let go after a second, so it cannot hold the others up for long.
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace cr {

class PictureServer {
public:
    // Throws OperationFailed when the folder holds no picture or no port can be had.
    explicit PictureServer(const std::filesystem::path& folder);
    ~PictureServer();
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    // "http://127.0.0.1:PORT/" followed by `name`.
    std::string url(const std::string& name) const;

private:
    void serve();
    void answer(int connection);
    // Waits until `fd` can be read, the server stops or `ms` pass; true for the first.
    bool readable(int fd, int ms) const;

    std::map<std::string, std::string> files; // name -> bytes
    int listener = -1;
    int wake[2] = {-1, -1}; // written to when the server stops
    int port = 0;
    std::thread thread;
};

} // namespace cr
