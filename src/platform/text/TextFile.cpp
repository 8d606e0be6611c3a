/*
 * Appends lines to files and removes files, turning system failures into exceptions through fail.
 */
#include "platform/text/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace cr::TextFile {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::runtime_error(std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

void appendLine(const std::filesystem::path& path, std::string_view line) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) fail("open", path, errno);
    bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
    // Saved at once, since fclose may change errno. The file is closed even after a failed write,
    // and the first error is the one reported.
    int error = errno;
    // A full disk may only show when the buffer is flushed.
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) fail("write to", path, error);
}

void remove(const std::filesystem::path& path) {
    // A missing file is not an error for this overload, so only real failures throw.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) fail("remove", path, ec.value());
}

} // namespace cr::TextFile
