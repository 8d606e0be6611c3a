#include <cstdlib>
#include <memory>

#include "platform/net/PageAddress.h"

// WebHttp.js
extern "C" char* cr_page_address(const char* path);

namespace cr {

std::optional<std::string> pageAddress(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> address(cr_page_address(path.c_str()), std::free);
    if (!address) return std::nullopt;
    return std::string(address.get());
}

} // namespace cr
