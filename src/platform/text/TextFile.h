#pragma once
#include <filesystem>
#include <string_view>

namespace cr {

// Plain UTF-8 text files, written as bytes: no byte-order mark, "\n" line ends. Failures throw
// std::runtime_error naming the path and the system's reason.
namespace TextFile {

// Appends `line` and a line end, creating the file when there is none.
void appendLine(const std::filesystem::path& path, std::string_view line);
// Removes the file if there is one.
void remove(const std::filesystem::path& path);

} // namespace TextFile
} // namespace cr
