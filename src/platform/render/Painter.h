#pragma once
// What components draw with: a frame is a list of draw items sent to a painter, in canvas
// units (y up, origin at the canvas's lower left). Backends turn them into pixels; a
// component never sees which one.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/resources/Asset.h"
#include "platform/text/Markup.h"

namespace cr {

class Engine;

enum class TextAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
constexpr std::array<std::string_view, 9> textAnchorNames{"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                                          "Right",   "BottomLeft", "Bottom",   "BottomRight"};
inline std::span<const std::string_view> enumNames(TextAnchor) { return textAnchorNames; }

// A rectangle filled with a picture multiplied by `color`, or with `color` alone when there is
// no picture (then with rounded corners). Only the left `fill` of it shows.
struct Quad {
    RectF rect;
    Color color;
    Sprite picture;
    float cornerRadius = 0;
    float fill = 1;
    bool preserveAspect = false; // the picture keeps its aspect, centred in the rectangle
    friend bool operator==(const Quad&, const Quad&) = default;
};

// UTF-8 text in a rectangle, as spans of one size and colour each. `size` and `color` are the
// label's own (the caret's colour), in canvas units; wrap breaks lines at the rectangle's width (and at '\n'), bestFit
// shrinks every span in proportion until the text fits the rectangle. `font` is a font file
// of the content or a fontconfig name, empty for the game's font; characters it lacks are
// drawn in the game's font.
struct TextRun {
    RectF rect;
    std::vector<TextSpan> spans;
    float size = 36;
    Color color;
    TextAnchor alignment = TextAnchor::Center;
    bool bold = false;
    bool wrap = true;
    bool bestFit = false;
    // A caret after this many bytes of a one-line text, or -1 for none. A run with a caret
    // is drawn also when the text is empty, and keeps the caret inside its rectangle.
    int32_t caret = -1;
    std::string font;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    // A new frame of that engine's tree, over its canvas, cleared. Pictures are the engine's.
    virtual void begin(Engine& engine) = 0;
    virtual void quad(const Quad& q) = 0;
    virtual void text(const TextRun& t) = 0;
    // Until the matching popClip, nothing shows outside `r` (nor outside the clips around it).
    virtual void pushClip(const RectF& r) = 0;
    virtual void popClip() = 0;
    // The frame is complete.
    virtual void end() = 0;
};

} // namespace cr
