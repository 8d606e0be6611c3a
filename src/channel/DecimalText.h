#pragma once
#include <charconv>
#include <string>

namespace cr {

// The shortest decimal that reads back as the same float: 0.8f gives "0.8".
inline std::string decimalText(float v) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

} // namespace cr
