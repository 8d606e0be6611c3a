#pragma once
// An engine's log: plain lines, kept in memory so that tests and scenario scripts can look for
// a line after the fact, and written to stderr by their level.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cr {

class Log {
public:
    // Thread-safe, for a service that reports from a thread of its own.
    // What the game does, step by step: on stderr only when verbose.
    void line(std::string text) { write(std::move(text), true); }
    // Something failed or is missing, or the start line: on stderr unless echo is off.
    void warn(std::string text) { write(std::move(text), false); }
    // Every line since the log was made or last cleared. Read where no other thread writes.
    const std::vector<std::string>& lines() const { return kept; }
    bool contains(std::string_view fragment) const;
    void clear() { kept.clear(); }
    // Lines still reach lines(); echo off keeps every line off stderr.
    void setEcho(bool on) { echo = on; }
    void setVerbose(bool on);
    bool verbose() const;

private:
    void write(std::string text, bool detail);

    mutable std::mutex writing;
    std::vector<std::string> kept;
    bool echo = true;
    bool details = false; // detail lines on stderr too
};

} // namespace cr
