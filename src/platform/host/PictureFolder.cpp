#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/host/PictureServer.h"

namespace cr {

std::map<std::string, std::string> PictureServer::picturesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code err;
    for (const auto& entry : std::filesystem::directory_iterator(folder, err)) {
        const std::string ext = entry.path().extension().string();
        // A link may lead out of the folder: only files that are themselves in it are served.
        if (!entry.is_regular_file() || entry.is_symlink() || (ext != ".png" && ext != ".jpg")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    if (files.empty()) throw OperationFailed("no PNG or JPEG picture to serve in " + folder.string());
    return files;
}

} // namespace cr
