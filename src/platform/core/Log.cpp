#include "platform/core/Log.h"

#include <cstdio>

namespace cr {
namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> lines;
    return lines;
}
bool& echo() {
    static bool on = true;
    return on;
}
} // namespace

void Log::line(std::string text) {
    if (echo()) std::fprintf(stderr, "%s\n", text.c_str());
    store().push_back(std::move(text));
}

const std::vector<std::string>& Log::lines() { return store(); }

bool Log::contains(std::string_view fragment) {
    for (const auto& l : store())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void Log::clear() { store().clear(); }
void Log::setEcho(bool on) { echo() = on; }

} // namespace cr
