/*
 * Keeps log lines in memory and echoes them to stderr, with one mutex held across both so that
 * concurrent writers give the same order in each.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace cr {

void Log::write(std::string text, bool detail) {
    std::lock_guard hold(writing);
    if (echo && (details || !detail)) std::fprintf(stderr, "%s\n", text.c_str());
    // Moved last, because the print above still reads text.
    kept.push_back(std::move(text));
}

void Log::setVerbose(bool on) {
    std::lock_guard hold(writing);
    details = on;
}

bool Log::verbose() const {
    std::lock_guard hold(writing);
    return details;
}

bool Log::contains(std::string_view fragment) const {
    std::lock_guard hold(writing);
    for (const auto& l : kept)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace cr
