#include "platform/ui/Chart.h"

#include <algorithm>
#include <cmath>

namespace cr {

void BarChart::describe(Describe<BarChart>& d) {
    d.field("values", &BarChart::values);
    d.field("marks", &BarChart::marks);
    d.field("colors", &BarChart::colors);
    d.field("markColor", &BarChart::markColor);
    d.field("markThickness", &BarChart::markThickness);
    d.field("gap", &BarChart::gap);
    d.field("cornerRadius", &BarChart::cornerRadius);
}
CASEROLL_COMPONENT(BarChart);

// With values 2 and 4, one mark at 5 and a height of 100, the scale's top is 5: the bars are 40
// and 80 high and the mark is centred at 100.
void BarChart::draw(Painter& p, const RectF& rect) const {
    // The longer list sets the number of slots, so a slot may have a bar without a mark or the
    // reverse.
    const size_t n = std::max(values.size(), marks.size());
    if (n == 0) return;
    float top = 0;
    for (float v : values) top = std::max(top, v);
    for (float m : marks) top = std::max(top, m);
    // Nothing is positive, so there is no scale to divide by.
    if (!(top > 0)) return;
    const float slot = rect.w / static_cast<float>(n);
    // The clamp leaves each bar at least a tenth of its slot. A slot of 100 with a gap of 0.35
    // gives a bar of 65 with 17.5 free on either side.
    const float width = slot * (1 - std::clamp(gap, 0.f, 0.9f));
    const auto heightOf = [&](float v) { return rect.h * std::clamp(v / top, 0.f, 1.f); };
    for (size_t i = 0; i < n; ++i) {
        const float x = rect.x + slot * static_cast<float>(i) + (slot - width) / 2;
        // Without colours no bars are drawn, but marks still are.
        if (i < values.size() && !colors.empty() && values[i] > 0) {
            const Color c = colors[std::min(i, colors.size() - 1)];
            p.quad({{x, rect.y, width, heightOf(values[i])}, c, {}, std::min(cornerRadius, width / 2)});
        }
        if (i < marks.size()) {
            // The mark reaches past the bar a little, so that it shows over a bar of its height.
            const float reach = (slot - width) / 4;
            const float y = rect.y + heightOf(marks[i]) - markThickness / 2;
            p.quad({{x - reach, y, width + 2 * reach, markThickness}, markColor, {}});
        }
    }
}

void LineChart::describe(Describe<LineChart>& d) {
    d.field("values", &LineChart::values);
    d.field("color", &LineChart::color);
    d.field("thickness", &LineChart::thickness);
}
CASEROLL_COMPONENT(LineChart);

void LineChart::draw(Painter& p, const RectF& rect) const {
    if (values.empty() || !(thickness > 0) || rect.w <= 0) return;
    if (rect != drawnRect || color != drawnColor || thickness != drawnThickness || values != drawnValues) {
        quads.clear();
        walk(rect);
        drawnValues = values;
        drawnRect = rect;
        drawnColor = color;
        drawnThickness = thickness;
    }
    for (const Quad& q : quads) p.quad(q);
}

void LineChart::walk(const RectF& rect) const {
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    // In double: the span of two floats far apart (a balance of either sign) overflows a float.
    const double lo = *least, span = static_cast<double>(*most) - lo;
    const float usable = std::max(0.f, rect.h - thickness);
    const auto yOf = [&](float v) {
        const float share = span > 0 ? static_cast<float>((v - lo) / span) : 0.5f;
        return rect.y + thickness / 2 + usable * share;
    };
    // The line's height at x, from 0 (the first value) to n - 1 (the last).
    const size_t n = values.size();
    const auto heightAt = [&](float at) {
        if (n == 1) return yOf(values[0]);
        const float clamped = std::clamp(at, 0.f, static_cast<float>(n - 1));
        const size_t i = std::min(static_cast<size_t>(clamped), n - 2);
        const float t = clamped - static_cast<float>(i);
        return yOf(values[i]) + (yOf(values[i + 1]) - yOf(values[i])) * t;
    };
    // Columns a third of the line wide keep a steep stretch from showing as steps.
    const size_t columns = std::max<size_t>(1, static_cast<size_t>(rect.w * 3 / thickness));
    const float width = rect.w / static_cast<float>(columns);
    const float perColumn = n > 1 ? static_cast<float>(n - 1) / static_cast<float>(columns) : 0;
    for (size_t c = 0; c < columns; ++c) {
        const float from = perColumn * static_cast<float>(c), to = perColumn * static_cast<float>(c + 1);
        float low = std::min(heightAt(from), heightAt(to)), high = std::max(heightAt(from), heightAt(to));
        // The values that fall inside the column, for a line that turns within it.
        for (size_t i = static_cast<size_t>(std::ceil(from)); n > 1 && i < n && static_cast<float>(i) < to; ++i) {
            low = std::min(low, yOf(values[i]));
            high = std::max(high, yOf(values[i]));
        }
        quads.push_back(
            {{rect.x + width * static_cast<float>(c), low - thickness / 2, width, high - low + thickness}, color, {}});
    }
}

} // namespace cr
