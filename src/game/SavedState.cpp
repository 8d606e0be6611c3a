#include "game/SavedState.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace cr {

std::string fillItemId(int32_t caseIndex, int32_t level, int32_t weapon) {
    return std::to_string(caseIndex) + "-" + std::to_string(level) + "-" + std::to_string(weapon);
}

std::vector<std::string> splitItemId(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dash = text.find('-', start);
        if (dash == std::string::npos) dash = text.size();
        if (dash > start) pieces.push_back(text.substr(start, dash - start));
        start = dash + 1;
    }
    return pieces;
}

int32_t parsePiece(const std::string& piece) {
    int32_t v = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    return ec == std::errc() && end == piece.data() + piece.size() ? v : 0;
}

std::optional<ItemId> parseItemId(const std::string& text) {
    auto p = splitItemId(text);
    if (p.size() < 3) return std::nullopt;
    return ItemId{parsePiece(p[0]), parsePiece(p[1]), parsePiece(p[2])};
}

std::string moneyText(float amount) {
    char buf[64];
    // The program never changes the C locale, so the separator is always a point.
    std::snprintf(buf, sizeof buf, "%.2f $", static_cast<double>(amount));
    // A small negative left by float arithmetic (1.0 + 5.0 - four key prices) rounds to zero
    // and would read "-0.00 $".
    if (std::string_view(buf) == "-0.00 $") return "0.00 $";
    return buf;
}

} // namespace cr
