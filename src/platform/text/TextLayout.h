#pragma once
// Styled text laid out in lines over a font's measures: which font draws each character, where
// lines may break (Unicode line breaking, by libunibreak) and must break ('\n'), where each
// piece stands, and the largest size at which a text fits a box. Drawing and measuring go
// through FontMetrics, so a layout is the same numbers whoever draws it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/text/Markup.h"

namespace cr {

// The label's own font, or the game's, which draws what the label's font lacks.
enum class FontFace { Label, Game };

// The fonts of one label, measured in pixels at a size in pixels.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // False when the label draws in the game's font: then every piece is the game's.
    virtual bool hasLabelFont() const = 0;
    virtual bool provides(FontFace face, char32_t cp) = 0;
    virtual int width(FontFace face, int px, std::string_view utf8) = 0; // the advance
    virtual int ascent(FontFace face, int px) = 0;
    virtual int height(FontFace face, int px) = 0;
};

// Text of one font, size and colour on one line.
struct LaidPiece {
    std::string text;
    FontFace face = FontFace::Game;
    int px = 0;
    Color color;
    int x = 0;     // from the left of the laid-out text
    int width = 0; // advance
    int inked = 0; // without the spaces at its end
};

struct LaidLine {
    std::vector<LaidPiece> pieces;
    int y = 0;      // top, from the top of the laid-out text
    int width = 0;  // up to the last piece's ink
    int ascent = 0; // the baseline, below y
    int height = 0;
};

struct TextLayout {
    std::vector<LaidLine> lines;
    int width = 0; // the widest line
    int height = 0;
};

// Spans sized relative to `px` (a span of size 1 is px pixels high). With `wrap` above 0, a
// line breaks at the last opportunity before it would grow wider than wrap; a word wider than
// wrap on its own breaks between characters. `align` 0, 1, 2 puts lines left, centred, right
// within the widest.
TextLayout layOutText(const std::vector<TextSpan>& spans, int px, int wrap, int align, FontMetrics& metrics);

// The size in pixels at which the spans fit w × h: px itself, or smaller in steps of px/25 down
// to 40 % of px, one layout a try. `wrap` as for layOutText.
int fittedTextSize(const std::vector<TextSpan>& spans, int px, int wrap, int w, int h, FontMetrics& metrics);

} // namespace cr
