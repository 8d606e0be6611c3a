#include "platform/host/PictureServer.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"

namespace cr {

PictureServer::PictureServer(const std::filesystem::path& folder) : http(std::make_unique<httplib::Server>()) {
    std::error_code err;
    for (const auto& entry : std::filesystem::directory_iterator(folder, err)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".png" && ext != ".jpg")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    if (files.empty()) throw OperationFailed("no PNG or JPEG picture to serve in " + folder.string());

    // One request a connection: nothing keeps the server waiting when it stops.
    http->set_keep_alive_max_count(1);
    http->Get(R"(/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        auto file = files.find(req.matches[1].str());
        if (file == files.end()) {
            res.status = 404;
            return;
        }
        res.set_content(file->second, file->first.ends_with(".png") ? "image/png" : "image/jpeg");
    });
    port = http->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw OperationFailed("the picture server cannot bind a loopback port");
    thread = std::thread([this] { http->listen_after_bind(); });
    while (!http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PictureServer::~PictureServer() {
    http->stop();
    if (thread.joinable()) thread.join();
}

std::string PictureServer::url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
}

} // namespace cr
