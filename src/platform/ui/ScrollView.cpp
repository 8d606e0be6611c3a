#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cr {

void ScrollView::describe(Describe<ScrollView>& d) {
    d.field("content", &ScrollView::content);
    d.field("vertical", &ScrollView::vertical);
    d.field("horizontal", &ScrollView::horizontal);
    d.field("wheelStep", &ScrollView::wheelStep);
}
CASEROLL_COMPONENT(ScrollView);

void ScrollView::dragBy(Vec2 delta) {
    if (!content) return;
    Vec2 d{horizontal ? delta.x : 0, vertical ? delta.y : 0};
    content->rect.position = content->rect.position + d;
    lastDelta = d;
    dragging = true;
    clampContent();
}

void ScrollView::endDrag() {
    dragging = false;
    float dt = std::max(engine().time().unscaledDeltaTime, 1.f / 240);
    velocity = lastDelta * (1.f / dt);
    lastDelta = {};
}

void ScrollView::scrollWheel(float steps) {
    if (!content) return;
    // The wheel moves the view down the list: the content goes up.
    if (vertical) content->rect.position.y += steps * -wheelStep;
    else if (horizontal)
        content->rect.position.x += steps * wheelStep;
    velocity = {};
    clampContent();
}

void ScrollView::update() {
    if (!content) return;
    float dt = engine().time().unscaledDeltaTime;
    if (!dragging && std::fabs(velocity.x) + std::fabs(velocity.y) > 1) {
        content->rect.position = content->rect.position + velocity * dt;
        velocity = velocity * std::exp(-5.f * dt);
    } else if (!dragging) {
        velocity = {};
    }
    // Also when the content shrank (a filter hid part of it).
    clampContent();
}

// Keeps the content's edges from leaving the viewport's: the top edge stays at or above the
// viewport's top, the bottom at or below its bottom (and likewise left and right).
void ScrollView::clampContent() {
    RectF view = object().worldRect();
    RectF c = content->worldRect();
    Vec2 shift{0, 0};
    if (vertical) {
        if (c.h <= view.h || c.yMax() < view.yMax()) shift.y = view.yMax() - c.yMax();
        else if (c.y > view.y)
            shift.y = view.y - c.y;
    }
    if (horizontal) {
        if (c.w <= view.w || c.x > view.x) shift.x = view.x - c.x;
        else if (c.xMax() < view.xMax())
            shift.x = view.xMax() - c.xMax();
    }
    if (shift.x != 0 || shift.y != 0) {
        Vec2 s = content->parent() ? content->parent()->worldScale() : Vec2{1, 1};
        content->rect.position = content->rect.position + shift / s;
        if (shift.y != 0) velocity.y = 0;
        if (shift.x != 0) velocity.x = 0;
    }
}

} // namespace cr
