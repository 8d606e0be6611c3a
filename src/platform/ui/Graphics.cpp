/*
 * Turns images, text and canvases into described components, and the visible ones into painter
 * calls. The draw methods combine the serialized fields with passing state, such as a button's
 * tint, lift and swap or an edit caret, without changing either. Text picks its spans from one of
 * three sources: styled runs, markup or the plain string.
 */
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cmath>

namespace cr {

void Image::describe(Describe<Image>& d) {
    d.field("sprite", &Image::sprite);
    d.field("color", &Image::color);
    d.field("cornerRadius", &Image::cornerRadius);
    d.field("filled", &Image::filled);
    d.field("fillAmount", &Image::fillAmount);
    d.field("preserveAspect", &Image::preserveAspect);
    d.field("raycastTarget", &Image::raycastTarget);
}
CASEROLL_COMPONENT(Image);

void Image::draw(Painter& p, const RectF& rect) const {
    Color c = color * tint;
    if (lift != 0) {
        float target = lift > 0 ? 1.f : 0.f, share = std::fabs(lift);
        // Moves each channel by a share of its distance to white or black, leaving alpha alone:
        // 0.5 becomes 0.58 with a lift of 0.16, and 0.35 with -0.3.
        for (float* v : {&c.r, &c.g, &c.b}) *v += (target - *v) * share;
    }
    float shown = filled ? std::clamp(fillAmount, 0.f, 1.f) : 1.f;
    if (c.a <= 0 || shown <= 0) return;
    p.quad({rect, c, swap ? swap : sprite, cornerRadius, shown, preserveAspect});
}

void RawImage::describe(Describe<RawImage>& d) {
    d.field("texture", &RawImage::texture);
    d.field("color", &RawImage::color);
    d.field("raycastTarget", &RawImage::raycastTarget);
}
CASEROLL_COMPONENT(RawImage);

void RawImage::draw(Painter& p, const RectF& rect) const {
    if (color.a <= 0 || !texture) return;
    p.quad({rect, color, texture});
}

void Text::describe(Describe<Text>& d) {
    d.field("text", &Text::text);
    d.field("fontSize", &Text::fontSize);
    d.field("color", &Text::color);
    d.field("alignment", &Text::alignment);
    d.field("bold", &Text::bold);
    d.field("wrap", &Text::wrap);
    d.field("bestFit", &Text::bestFit);
    d.field("font", &Text::font);
    d.field("markup", &Text::markup);
    d.field("raycastTarget", &Text::raycastTarget);
}
CASEROLL_COMPONENT(Text);

void Text::setRuns(std::vector<StyledRun> styled) {
    // text is kept as the runs joined together, which is what runsShown compares against later.
    text.clear();
    for (const StyledRun& run : styled) text += run.text;
    runs = std::move(styled);
    markup = false;
}

// Only while `text` is still what the runs say: whoever sets the text afterwards decides.
bool Text::runsShown() const {
    size_t at = 0;
    for (const StyledRun& run : runs) {
        // compare throws if at lies past the end, but each run matched so far lies within text, so
        // at cannot exceed its size.
        if (text.compare(at, run.text.size(), run.text) != 0) return false;
        at += run.text.size();
    }
    // The length test catches text added at the end: runs "ab" and "c" match the start of "abcd",
    // but at is 3, not 4.
    return !runs.empty() && at == text.size();
}

void Text::draw(Painter& p, const RectF& rect) const {
    // An empty text with a caret of 0 or more still goes to the painter, so that an empty field
    // being edited can show its caret.
    if ((text.empty() && caret < 0) || color.a <= 0) return;
    // Text being edited shows as written, so that the caret's offset counts in it.
    std::vector<TextSpan> spans;
    if (caret < 0 && runsShown()) spans = styledSpans(runs, float(fontSize), color);
    else if (markup && caret < 0)
        spans = parseMarkup(text, float(fontSize), color);
    else if (!text.empty())
        spans.push_back({text, float(fontSize), color});
    // Markup can leave no spans even when text is not empty.
    if (spans.empty() && caret < 0) return;
    p.text({rect, std::move(spans), float(fontSize), color, alignment, bold, wrap, bestFit, caret, font});
}

void Canvas::describe(Describe<Canvas>& d) { d.field("sortOrder", &Canvas::sortOrder); }
CASEROLL_COMPONENT(Canvas);

} // namespace cr
