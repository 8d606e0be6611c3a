#pragma once
// Plain boxes for the drawing tests: objects placed by their lower-left corner, painted flat.
#include "platform/core/Engine.h"
#include "platform/ui/Graphics.h"

namespace cr::test {

// An object over `r`, measured from the lower left of its parent (or of the canvas).
inline Object* box(Engine& engine, const char* name, RectF r, Object* parent = nullptr) {
    Object* o = engine.createObject(name, parent);
    o->rect.anchorMin = o->rect.anchorMax = o->rect.pivot = {0, 0};
    o->rect.position = {r.x, r.y};
    o->rect.sizeDelta = {r.w, r.h};
    return o;
}

inline Image* paint(Object* o, Color c) {
    auto* i = o->addComponent<Image>();
    i->color = c;
    return i;
}

} // namespace cr::test
