#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "platform/render/NullPainter.h"
#include "platform/ui/Chart.h"

namespace cr {
namespace {

std::vector<Quad> quadsOf(const Component& chart, const RectF& rect) {
    NullPainter painter;
    chart.draw(painter, rect);
    std::vector<Quad> quads;
    for (const DrawItem& item : painter.items) quads.push_back(std::get<Quad>(item));
    return quads;
}

// Bars stand on the bottom edge at value / top of the height, the greatest value or mark
// reaching the top; a mark's line is centred on its own height.
TEST(BarChart, BarsAndMarksShareOneScale) {
    BarChart chart;
    chart.values = {0.5f, 0, 0.25f};
    chart.marks = {0.4f, 0.2f, 0.1f};
    chart.colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}};
    chart.markThickness = 4;
    chart.gap = 0.5f;
    const RectF rect{100, 50, 300, 200};
    const std::vector<Quad> quads = quadsOf(chart, rect);
    // No bar for the value 0; a mark for each slot.
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(quads[0].rect, (RectF{125, 50, 50, 200}));
    EXPECT_EQ(quads[0].color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(quads[1].rect.y + quads[1].rect.h / 2, 50 + 200 * 0.8f);
    EXPECT_FLOAT_EQ(quads[2].rect.y + quads[2].rect.h / 2, 50 + 200 * 0.4f);
    EXPECT_EQ(quads[3].rect, (RectF{325, 50, 50, 100}));
    EXPECT_EQ(quads[3].color, (Color{0, 1, 0, 1})) << "the last colour goes on";
    for (size_t i : {1u, 2u, 4u}) EXPECT_FLOAT_EQ(quads[i].rect.h, 4);
    EXPECT_TRUE(quadsOf(BarChart{}, rect).empty());
}

// However many values, the line is at most one quad per column, the columns tile the width,
// and each covers the line wherever it passes through the column.
TEST(LineChart, ColumnsCoverTheLineWithinTheirBudget) {
    LineChart chart;
    chart.thickness = 6;
    for (int i = 0; i < 5000; ++i)
        chart.values.push_back(std::sin(static_cast<float>(i) / 300) * 40 + static_cast<float>(i % 7));
    const RectF rect{0, 100, 600, 300};
    const std::vector<Quad> quads = quadsOf(chart, rect);
    ASSERT_EQ(quads.size(), 300u);
    EXPECT_FLOAT_EQ(quads.front().rect.x, 0);
    EXPECT_FLOAT_EQ(quads.back().rect.xMax(), 600);
    const auto [lo, hi] = std::minmax_element(chart.values.begin(), chart.values.end());
    for (size_t i = 0; i < chart.values.size(); ++i) {
        const float x = 600.f * static_cast<float>(i) / static_cast<float>(chart.values.size() - 1);
        const float y = 100 + 3 + 294 * (chart.values[i] - *lo) / (*hi - *lo);
        const size_t column = std::min<size_t>(static_cast<size_t>(x / 2), quads.size() - 1);
        const RectF& r = quads[column].rect;
        ASSERT_TRUE(y >= r.y + 2.99f && y <= r.yMax() - 2.99f) << "value " << i << " at " << y << " outside its column";
    }
    // The widest range a float holds draws from the bottom edge to the top one.
    chart.values = {-FLT_MAX, FLT_MAX};
    const std::vector<Quad> widest = quadsOf(chart, rect);
    ASSERT_FALSE(widest.empty());
    for (const Quad& q : widest) ASSERT_TRUE(q.rect.y >= 100 && q.rect.yMax() <= 400) << q.rect.y << " " << q.rect.h;
    EXPECT_FLOAT_EQ(widest.front().rect.y, 100);
    EXPECT_FLOAT_EQ(widest.back().rect.yMax(), 400);
    // One value, or equal ones: a level line through the middle.
    chart.values = {7, 7};
    for (const Quad& q : quadsOf(chart, rect)) EXPECT_FLOAT_EQ(q.rect.y + q.rect.h / 2, 250);
}

// A chart drawn again draws what a fresh one would: the quads it keeps between draws follow
// every change of its values (in place too), its rectangle and its look.
TEST(LineChart, DrawnAgainAfterAChangeAsAFreshChartDraws) {
    LineChart chart;
    for (int i = 0; i < 20000; ++i) chart.values.push_back(static_cast<float>((i * 7919) % 1000) - 300);
    RectF rect{10, 20, 400, 200};
    const auto fresh = [&] {
        LineChart other;
        other.values = chart.values;
        other.color = chart.color;
        other.thickness = chart.thickness;
        return quadsOf(other, rect);
    };
    const std::vector<Quad> first = quadsOf(chart, rect);
    EXPECT_EQ(quadsOf(chart, rect), first);
    const std::vector<std::function<void()>> changes{
        [&] { chart.values[12345] = 5000; },
        [&] { chart.values.push_back(-900); },
        [&] { chart.values.resize(3); },
        [&] { rect.w = 250; },
        [&] { rect.y = 60; },
        [&] { chart.thickness = 3; },
        [&] {
            chart.color = Color{1, 0, 0, 1};
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const std::vector<Quad> drawn = quadsOf(chart, rect);
        EXPECT_EQ(drawn, fresh()) << "change " << i;
        EXPECT_NE(drawn, first) << "change " << i;
    }
}

} // namespace
} // namespace cr
