#pragma once
#include <cstdio>
#include <string>

namespace cr {

// printf's formatting into a string, for the commands' tables.
std::string format(const char* pattern, auto... values) {
    std::string line(static_cast<size_t>(std::snprintf(nullptr, 0, pattern, values...)), '\0');
    std::snprintf(line.data(), line.size() + 1, pattern, values...);
    return line;
}

} // namespace cr
