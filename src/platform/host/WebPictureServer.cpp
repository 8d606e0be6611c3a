/*
 * Hands the pictures to a server on the JavaScript side and keeps the port and base address it
 * gives back.
 */
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/host/PictureServer.h"

// WebHttp.js
extern "C" {
int cr_pictures_serve(int count, const char* const* names, const char* const* data, const int* sizes, char** base);
void cr_pictures_close(int port);
}

namespace cr {

PictureServer::PictureServer(const std::filesystem::path& folder) : files(picturesIn(folder)) {
    std::vector<const char*> names, data;
    std::vector<int> sizes;
    for (const auto& [name, bytes] : files) {
        names.push_back(name.c_str());
        // Points into files, whose entries stay where they are. The size goes along because
        // picture bytes may contain zeros.
        data.push_back(bytes.data());
        sizes.push_back(int(bytes.size()));
    }
    char* answer = nullptr;
    port = cr_pictures_serve(int(files.size()), names.data(), data.data(), sizes.data(), &answer);
    // Takes ownership before the check, so the text is freed on both paths: it is the base address
    // on success and the reason when port is negative.
    std::unique_ptr<char, decltype(&std::free)> own(answer, std::free);
    if (port < 0) throw OperationFailed(std::string("the picture server cannot ") + answer);
    base = answer;
}

PictureServer::~PictureServer() {
    // Port 0 means a browser, where there is no server to close.
    if (port > 0) cr_pictures_close(port);
}

} // namespace cr
