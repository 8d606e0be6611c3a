#pragma once
// Serves the PNG and JPEG files of one content folder over HTTP on 127.0.0.1, at a free port,
// from a thread of its own: the pictures of the development host's native advert, so that
// the game fetches them the way it fetches a phone's. Only the files read at the start are
// served, by their bare names; nothing else on disk is reachable.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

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
    std::map<std::string, std::string> files; // name -> bytes
    std::unique_ptr<httplib::Server> http;
    int port = 0;
    std::thread thread;
};

} // namespace cr
