#include "platform/net/PageAddress.h"

namespace cr {

std::optional<std::string> pageAddress(const std::string&) { return std::nullopt; }

} // namespace cr
