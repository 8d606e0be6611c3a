/*
 * Decodes UTF-8 one code point at a time, and cuts text by stepping through it with that same
 * decoder.
 */
#include "platform/text/Utf8.h"

#include <cstdint>

namespace cr {

char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto c = uint8_t(s[i++]);
    if (c < 0x80) return c;
    int more = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    // The mask drops the lead byte's length bits: E2 82 AC has more = 2, mask 0x0F, and gives 0x2,
    // 0x82, then 0x20AC.
    char32_t cp = c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (uint8_t(s[i++]) & 0x3F);
    }
    return cp;
}

std::string cutText(std::string_view text, size_t maxCodePoints) {
    size_t i = 0, kept = 0, count = 0;
    while (i < text.size()) {
        // Leaves room for the ellipsis: with a maximum of 3, "abcd" has kept = 2 and becomes
        // "ab…".
        if (++count == maxCodePoints) kept = i;
        if (count > maxCodePoints) return std::string(text.substr(0, kept)) + "…";
        nextCodePoint(text, i);
    }
    return std::string(text);
}

} // namespace cr
