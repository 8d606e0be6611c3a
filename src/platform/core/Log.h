#pragma once
// The platform log: plain lines, written to stderr and kept in memory so that tests and
// scenario scripts can look for a line after the fact.
#include <string>
#include <string_view>
#include <vector>

namespace cr {

class Log {
public:
    static void line(std::string text);
    // Every line since start-up or the last clear().
    static const std::vector<std::string>& lines();
    static bool contains(std::string_view fragment);
    static void clear();
    // Lines still reach lines(); echo only controls stderr.
    static void setEcho(bool echo);
};

inline void logLine(std::string text) { Log::line(std::move(text)); }

} // namespace cr
