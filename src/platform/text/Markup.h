#pragma once
// Size and colour markup in label text:
//   <size=N>...</size>             N canvas units, a whole number from 1 to 1000
//   <color=NAME>...</color>        one of markupColorNames, any case
//   <color=#rrggbb>...</color>     or #rrggbbaa, hexadecimal, any case
// Tags nest. A closing tag ends the innermost open tag of its kind; open tags inside it that
// were not closed first stay text. An unknown, malformed or unclosed tag is text as written.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace cr {

// Text of one size and colour. A line break is a '\n' in the text.
struct TextSpan {
    std::string text;
    float size = 36;
    Color color;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The spans of `text` in order, neighbours of the same style joined, none empty. Text outside
// any tag has `size` and `color`; a colour tag's alpha is multiplied by `color`'s, so that the
// label fades as a whole.
std::vector<TextSpan> parseMarkup(std::string_view text, float size, Color color);

struct NamedColor {
    std::string_view name;
    Color color;
};
extern const std::array<NamedColor, 16> markupColorNames;

} // namespace cr
