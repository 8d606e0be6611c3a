#pragma once
// An engine's log: plain lines, written to stderr and kept in memory so that tests and
// scenario scripts can look for a line after the fact.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cr {

class Log {
public:
    // Thread-safe, for a service that reports from a thread of its own.
    void line(std::string text);
    // Every line since the log was made or last cleared. Read where no other thread writes.
    const std::vector<std::string>& lines() const { return kept; }
    bool contains(std::string_view fragment) const;
    void clear() { kept.clear(); }
    // Lines still reach lines(); echo only controls stderr.
    void setEcho(bool on) { echo = on; }

private:
    mutable std::mutex writing;
    std::vector<std::string> kept;
    bool echo = true;
};

} // namespace cr
