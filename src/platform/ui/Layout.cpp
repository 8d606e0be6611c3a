#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cr {

void Layout::describe(Describe<Layout>& d) {
    d.field("kind", &Layout::kind);
    d.field("paddingLeft", &Layout::paddingLeft);
    d.field("paddingRight", &Layout::paddingRight);
    d.field("paddingTop", &Layout::paddingTop);
    d.field("paddingBottom", &Layout::paddingBottom);
    d.field("spacing", &Layout::spacing);
    d.field("cellSize", &Layout::cellSize);
    d.field("columns", &Layout::columns);
    d.field("stretch", &Layout::stretch);
    d.field("center", &Layout::center);
    d.field("fitContent", &Layout::fitContent);
}
CASEROLL_COMPONENT(Layout);

namespace {
void activeChildren(const Object& o, std::vector<Object*>& out) {
    out.clear();
    for (auto& k : o.children())
        if (k->activeSelf() && !k->destroyRequested()) out.push_back(k.get());
}

int gridColumns(const Layout& l, float contentWidth, size_t count) {
    int cols =
        l.columns > 0
            ? l.columns
            : std::max(1, static_cast<int>(std::floor((contentWidth + l.spacing.x) / (l.cellSize.x + l.spacing.x))));
    return std::max(1, std::min(cols, static_cast<int>(std::max<size_t>(count, 1))));
}

// Places a child by its top-left corner, measured from the parent's top-left corner.
void placeTopLeft(Object& child, float left, float top, Vec2 size) {
    RectTransform& r = child.rect;
    r.anchorMin = r.anchorMax = {0, 1};
    r.sizeDelta = size;
    r.position = {left + r.pivot.x * size.x, -(top + (1 - r.pivot.y) * size.y)};
}
// A vertical or horizontal layout: the axis it runs along, the one across, and the padding
// at both ends of the line.
struct Line {
    float Vec2::*along;
    float Vec2::*across;
    float padding;
};

Line lineOf(const Layout& l) {
    if (l.kind == LayoutKind::Vertical) return {&Vec2::y, &Vec2::x, l.paddingTop + l.paddingBottom};
    return {&Vec2::x, &Vec2::y, l.paddingLeft + l.paddingRight};
}
} // namespace

void Layout::fit() {
    if (!fitContent || kind == LayoutKind::Stack) return;
    std::vector<Object*> kids;
    activeChildren(object(), kids);
    Vec2 s = object().size();
    Vec2 before = s;
    float n = static_cast<float>(kids.size());
    if (kind != LayoutKind::Grid) {
        Line line = lineOf(*this);
        float length = line.padding + std::max(0.f, n - 1) * spacing.*line.along;
        for (Object* k : kids) length += k->size().*line.along;
        s.*line.along = length;
    } else {
        int cols = gridColumns(*this, s.x - paddingLeft - paddingRight, kids.size());
        float rows = std::ceil(n / static_cast<float>(cols));
        s.y = paddingTop + paddingBottom + rows * cellSize.y + std::max(0.f, rows - 1) * spacing.y;
    }
    // Setting the size marks the layout dirty; an unchanged size must not, or it would
    // run again every frame.
    if (s.x != before.x || s.y != before.y) object().setSize(s);
}

void Layout::arrange() {
    std::vector<Object*> kids;
    activeChildren(object(), kids);
    Vec2 s = object().size();
    float innerW = s.x - paddingLeft - paddingRight, innerH = s.y - paddingTop - paddingBottom;
    switch (kind) {
    case LayoutKind::Vertical:
    case LayoutKind::Horizontal: {
        // One after another along the line, from its leading padding; across it, stretched
        // or centred in the inner width (down) or height (across).
        Line line = lineOf(*this);
        Vec2 inner{innerW, innerH}, lead{paddingLeft, paddingTop};
        float cursor = lead.*line.along;
        for (Object* k : kids) {
            Vec2 ks = k->size();
            if (stretch) ks.*line.across = inner.*line.across;
            Vec2 at;
            at.*line.along = cursor;
            at.*line.across = lead.*line.across + (center ? (inner.*line.across - ks.*line.across) * 0.5f : 0);
            placeTopLeft(*k, at.x, at.y, ks);
            cursor += ks.*line.along + spacing.*line.along;
        }
        break;
    }
    case LayoutKind::Grid: {
        int cols = gridColumns(*this, innerW, kids.size());
        float blockW = static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
        float x0 = paddingLeft + (center ? (innerW - blockW) * 0.5f : 0);
        for (size_t i = 0; i < kids.size(); ++i) {
            int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
            placeTopLeft(*kids[i], x0 + static_cast<float>(col) * (cellSize.x + spacing.x),
                         paddingTop + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
        }
        break;
    }
    case LayoutKind::Stack:
        for (Object* k : kids) placeTopLeft(*k, paddingLeft, paddingTop, {innerW, innerH});
        break;
    }
}

namespace {
// Layout is final, so comparing the type record is the whole test; a cast per component
// would cost more than the rest of the walk over a large grid.
void collectLayouts(const Object& o, const TypeInfo& layout, std::vector<Layout*>& out) {
    if (!o.activeSelf()) return;
    for (auto& c : o.components())
        if (&c->type() == &layout && c->enabled()) out.push_back(static_cast<Layout*>(c.get()));
    for (auto& k : o.children()) collectLayouts(*k, layout, out);
}
} // namespace

void layoutTree(Engine& e) {
    std::vector<Layout*> order;
    for (auto& r : e.roots()) collectLayouts(*r, typeInfoOf<Layout>(), order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->fit();
    for (Layout* l : order) l->arrange();
}

} // namespace cr
