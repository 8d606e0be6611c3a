#pragma once
// Size and colour markup in label text:
//   <size=N>...</size>             N canvas units, a whole number from 1 to 1000
//   <color=NAME>...</color>        one of markupColorNames, any case
//   <color=#rrggbb>...</color>     or #rrggbbaa, hexadecimal, any case
// Tags nest. A closing tag ends the innermost open tag of its kind; open tags inside it that
// were not closed first stay text. An unknown, malformed or unclosed tag is text as written.
#include <array>
#include <optional>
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

// Text shown as it stands, with no markup read in it: for text the game did not write. A run
// without a size or colour of its own takes the label's.
struct StyledRun {
    std::string text;
    std::optional<float> size = std::nullopt;
    std::optional<Color> color = std::nullopt;
};

// The spans of `runs`, styled as parseMarkup styles tags: a run's colour has its alpha
// multiplied by `color`'s. Neighbours of one style are joined, empty runs dropped.
std::vector<TextSpan> styledSpans(const std::vector<StyledRun>& runs, float size, Color color);

struct NamedColor {
    std::string_view name;
    Color color;
};
extern const std::array<NamedColor, 16> markupColorNames;
// The colour of that name in markupColorNames, any case.
std::optional<Color> colorByName(std::string_view name);

} // namespace cr
