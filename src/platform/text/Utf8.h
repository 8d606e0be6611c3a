#pragma once
// Reading UTF-8 by code point, and cutting text that came from outside to a length.
#include <cstddef>
#include <string>
#include <string_view>

namespace cr {

// The code point at s[i], moving i past it; a broken sequence reads as U+FFFD, one byte at a time.
char32_t nextCodePoint(std::string_view s, size_t& i);

// `text` when it has at most `maxCodePoints` code points; otherwise its first maxCodePoints − 1
// followed by "…", so that the cut shows. Never splits a code point.
std::string cutText(std::string_view text, size_t maxCodePoints);

// How much of a text from outside (the host, the network) a log line carries.
constexpr size_t loggedTextLength = 200;

} // namespace cr
