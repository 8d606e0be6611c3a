#pragma once
#include <string>

namespace cr {

// Why a command must not write `file`, or an empty string. A file that is there must be a
// regular file of its own: a write replaces it, and replacing a symbolic link, a device, a
// pipe or a folder would do something other than writing a file (as root, a device node would
// be gone). A link is refused rather than followed, so what is written is always the file named.
std::string refusedTarget(const std::string& file);

} // namespace cr
