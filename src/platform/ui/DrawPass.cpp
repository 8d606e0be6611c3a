/*
 * Walks the object trees and hands each visible object to the painter, parents before children.
 * drawTree brings the layout up to date, then draws the roots in the order drawOrderRoots gives,
 * all between the painter's begin and end.
 */
#include "platform/ui/DrawPass.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/Painter.h"
#include "platform/ui/Graphics.h"

namespace cr {

std::vector<Object*> drawOrderRoots(Engine& e) {
    std::vector<Object*> roots;
    for (auto& r : e.roots()) roots.push_back(r.get());
    auto order = [](Object* o) {
        auto* c = o->getComponent<Canvas>();
        return c ? c->sortOrder : 0;
    };
    // A root without a Canvas counts as 0. The sort must be stable to keep tree order among
    // equals.
    std::stable_sort(roots.begin(), roots.end(), [&](Object* a, Object* b) { return order(a) < order(b); });
    return roots;
}

namespace {
// Placements are passed down, so each object costs one step instead of a walk to its root.
void drawObject(Object& o, const Object::Placement& parentAt, Painter& p) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!o.activeSelf() || o.destroyRequested()) return;
    Object::Placement at = o.placementIn(parentAt);
    RectF rect = o.rectOf(at);
    bool clips = false;
    for (auto& c : o.components()) {
        if (c->enabled()) c->draw(p, rect);
        clips = clips || c->clipsChildren();
    }
    // Pushed after the object's own components have drawn, so only its children are clipped. Each
    // push is paired with the pop below.
    if (clips) p.pushClip(rect);
    for (auto& k : o.children()) drawObject(*k, at, p);
    if (clips) p.popClip();
}
} // namespace

void drawTree(Engine& e, Painter& p) {
    e.ensureLayout();
    p.begin(e);
    const Object::Placement canvas{e.canvasSize(), {0, 0}, {1, 1}};
    for (Object* root : drawOrderRoots(e)) drawObject(*root, canvas, p);
    p.end();
}

} // namespace cr
