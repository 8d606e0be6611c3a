#pragma once
// Small charts drawn as quads: bars with a mark each, and a line.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/Painter.h"

namespace cr {

// One bar per value, side by side in equal slots from left to right, rising from the bottom
// of the rectangle to value / top of its height; `marks` puts a line across slot i at
// marks[i]. The scale's top is the greatest value or mark, so the tallest reaches the top.
// Bar i takes colors[i] (the last colour for the rest).
class BarChart : public Component {
public:
    static constexpr const char* typeName = "BarChart";
    static void describe(Describe<BarChart>& d);

    std::vector<float> values;
    std::vector<float> marks;
    std::vector<Color> colors;
    Color markColor;
    float markThickness = 6;
    float gap = 0.35f; // of each slot, left free between bars
    float cornerRadius = 8;

    void draw(Painter& p, const RectF& rect) const override;
};

// A line through `values`, spread evenly from the left edge to the right one and scaled from
// the least of them at the bottom to the greatest at the top (a level line in the middle when
// they are all equal). Drawn in columns a third of `thickness` wide, each covering the line's
// rise and fall within it, so any number of values costs at most one quad per column.
class LineChart : public Component {
public:
    static constexpr const char* typeName = "LineChart";
    static void describe(Describe<LineChart>& d);

    std::vector<float> values;
    Color color;
    float thickness = 6;

    void draw(Painter& p, const RectF& rect) const override;

private:
    // Makes the quads for `rect` from the values.
    void walk(const RectF& rect) const;

    // The quads of the last draw and what they were made from: a long line is walked again
    // only when its values, the rectangle or the look change.
    mutable std::vector<Quad> quads;
    mutable std::vector<float> drawnValues;
    mutable RectF drawnRect;
    mutable Color drawnColor;
    mutable float drawnThickness = 0;
};

} // namespace cr
