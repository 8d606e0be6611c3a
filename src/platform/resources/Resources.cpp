/*
 * Checks for and reads content below the root folder, resolving the path anew on each call so that
 * a changed root takes effect at once.
 */
#include "platform/resources/Resources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cr {
namespace fs = std::filesystem;

bool Resources::exists(const std::string& relative) const {
    // Keeps a failed lookup from throwing; it counts as no file.
    std::error_code ec;
    return fs::is_regular_file(resolve(relative), ec);
}

bool Resources::hasFolder(const std::string& relative) const {
    std::error_code ec;
    return fs::is_directory(resolve(relative), ec);
}

std::string Resources::readText(const std::string& relative) const {
    std::ifstream in(resolve(relative), std::ios::binary);
    if (!in) throw std::runtime_error(resolve(relative).string() + ": cannot open");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace cr
