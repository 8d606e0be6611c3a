#include "platform/resources/Resources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cr {
namespace fs = std::filesystem;

namespace {
fs::path& rootPath() {
    static fs::path p = "assets";
    return p;
}
} // namespace

void Resources::setRoot(fs::path root) { rootPath() = std::move(root); }
const fs::path& Resources::root() { return rootPath(); }
fs::path Resources::resolve(const std::string& relative) { return rootPath() / relative; }

bool Resources::exists(const std::string& relative) {
    std::error_code ec;
    return fs::is_regular_file(resolve(relative), ec);
}

std::string Resources::readText(const std::string& relative) {
    std::ifstream in(resolve(relative), std::ios::binary);
    if (!in) throw std::runtime_error(resolve(relative).string() + ": cannot open");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace cr
