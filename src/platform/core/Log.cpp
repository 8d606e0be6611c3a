/*
 * Appends and searches log lines under one mutex, so neither runs during the other.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace cr {

void Log::line(std::string text) {
    std::lock_guard hold(writing);
    // Printed first, since the move below gives text away.
    if (echo) std::fprintf(stderr, "%s\n", text.c_str());
    kept.push_back(std::move(text));
}

bool Log::contains(std::string_view fragment) const {
    std::lock_guard hold(writing);
    for (const auto& l : kept)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace cr
