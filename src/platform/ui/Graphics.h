#pragma once
// Pictures and text labels.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/Painter.h"

namespace cr {

// Fills its rectangle with a picture tinted by `color`, or with `color` alone when it has no
// picture (rounded by `cornerRadius`). A filled image shows only the left `fillAmount` of it.
class Image : public Component {
public:
    static constexpr const char* typeName = "Image";
    static void describe(Describe<Image>& d);

    Sprite sprite;
    Color color;
    float cornerRadius = 0;
    bool filled = false;
    float fillAmount = 1;
    bool preserveAspect = false;
    bool raycastTarget = true; // takes the pointer; a change on a live object calls markTreeChanged

    // Set by the button that shows its state on this image: `tint` multiplies `color`, then
    // `lift` moves the result that share of the way to white (above 0) or black (below 0);
    // `swap`, when set, is drawn in place of `sprite`.
    Color tint;
    float lift = 0;
    Sprite swap;

    void draw(Painter& p, const RectF& rect) const override;
    bool takesPointer() const override { return raycastTarget; }
};

// Shows a whole picture stretched over its rectangle, multiplied by `color`; nothing while it
// has none (a picture still on its way leaves no placeholder).
class RawImage : public Component {
public:
    static constexpr const char* typeName = "RawImage";
    static void describe(Describe<RawImage>& d);

    Sprite texture;
    Color color;
    bool raycastTarget = true; // takes the pointer; a change on a live object calls markTreeChanged

    void draw(Painter& p, const RectF& rect) const override;
    bool takesPointer() const override { return raycastTarget; }
};

// A text label: UTF-8 with size and colour markup (platform/text/Markup.h), wrapped to its
// rectangle, or styled runs that code sets for text it did not write. bestFit shrinks the size
// until it fits. `font` is a font file of the content
// ("fonts/x.ttf") or a fontconfig name ("DejaVu Sans"); empty is the game's font, which also
// draws the characters another font lacks.
class Text : public Component {
public:
    static constexpr const char* typeName = "Text";
    static void describe(Describe<Text>& d);

    std::string text;
    int32_t fontSize = 36;
    Color color;
    TextAnchor alignment = TextAnchor::Center;
    bool bold = false;
    bool wrap = true;
    bool bestFit = false;
    std::string font;
    bool markup = true;         // off: tags show as written (text a player typed)
    bool raycastTarget = false; // as Image's

    // Where the input field that edits this label shows its caret: a byte offset into a
    // one-line text, or -1 for none.
    int32_t caret = -1;

    // Shows `styled`, no markup read in it. `text` becomes its plain text and markup goes off,
    // so that a copy of the label, or a reader of `text`, sees it as written. Once `text` is
    // set to anything else, that shows instead.
    void setRuns(std::vector<StyledRun> styled);

    void draw(Painter& p, const RectF& rect) const override;
    bool takesPointer() const override { return raycastTarget; }

private:
    std::vector<StyledRun> runs;
    bool runsShown() const;
};

// Marks a root whose subtree is drawn as one layer; higher orders are drawn later (on top).
class Canvas : public Component {
public:
    static constexpr const char* typeName = "Canvas";
    static void describe(Describe<Canvas>& d);

    int32_t sortOrder = 0;
};

} // namespace cr
