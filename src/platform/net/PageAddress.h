#pragma once
#include <optional>
#include <string>

namespace cr {

// The absolute address of `path` relative to the page the game runs in, on the page's own
// server; none outside a browser page (the desktop, or the web build under node).
std::optional<std::string> pageAddress(const std::string& path);

} // namespace cr
