/*
 * Decides from the kind of thing a path names whether it may be written: a missing path or a
 * regular file gives an empty string, and other kinds give a message naming what stands there.
 */
#include "app/TargetFile.h"

#include <filesystem>

namespace cr {
namespace fs = std::filesystem;

std::string refusedTarget(const std::string& file) {
    std::error_code error;
    // symlink_status describes the link itself; status would follow it and report its target.
    const fs::file_status status = fs::symlink_status(file, error);
    if (status.type() == fs::file_type::not_found || fs::is_regular_file(status)) return "";
    const char* what = nullptr;
    switch (status.type()) {
    case fs::file_type::symlink: what = "a symbolic link"; break;
    case fs::file_type::directory: what = "a folder"; break;
    case fs::file_type::character:
    case fs::file_type::block: what = "a device"; break;
    case fs::file_type::fifo: what = "a pipe"; break;
    case fs::file_type::socket: what = "a socket"; break;
    default: break; // none: it could not be looked at
    }
    if (!what) return "cannot write " + file + ": " + error.message();
    return "will not write " + file + ": it is " + what + ", not a regular file";
}

} // namespace cr
