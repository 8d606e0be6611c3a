#include "platform/physics2d/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace cr {

void HitBox::describe(Describe<HitBox>& d) { d.field("inset", &HitBox::inset); }
CASEROLL_COMPONENT(HitBox);

void HitBox::onEnable() { engine().hitBoxes().push_back(this); }

void HitBox::onDisable() {
    auto& b = engine().hitBoxes();
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
}

RectF HitBox::boxOf(const RectF& r, Vec2 s) const {
    return {r.x + inset.x * s.x, r.y + inset.y * s.y, r.w - 2 * inset.x * s.x, r.h - 2 * inset.y * s.y};
}

namespace {
// Slab test: the entry distance of the ray into the box, or a negative value for a miss.
float entry(const RectF& b, Vec2 o, Vec2 d, float maxDistance) {
    float tMin = 0, tMax = maxDistance;
    const float lo[2] = {b.x, b.y}, hi[2] = {b.xMax(), b.yMax()}, org[2] = {o.x, o.y}, dir[2] = {d.x, d.y};
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(dir[a]) < 1e-12f) {
            if (org[a] < lo[a] || org[a] > hi[a]) return -1;
            continue;
        }
        float t1 = (lo[a] - org[a]) / dir[a], t2 = (hi[a] - org[a]) / dir[a];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return -1;
    }
    return tMin;
}
} // namespace

RayHit raycast(Engine& engine, Vec2 origin, Vec2 direction, float maxDistance) {
    float len = std::hypot(direction.x, direction.y);
    if (len == 0) return {};
    Vec2 d = direction * (1 / len);
    engine.ensureLayout();
    RayHit best;
    // Boxes usually come as siblings (the tiles of a strip): place their parent once.
    const Object* parent = nullptr;
    Object::Placement parentAt{};
    for (HitBox* box : engine.hitBoxes()) {
        Object& o = box->object();
        if (o.destroyRequested()) continue;
        if (o.parent() && o.parent() != parent) {
            parent = o.parent();
            parentAt = parent->placement();
        }
        // A vertical ray misses every box beside it: most boxes end after this one axis.
        if (d.x == 0 && o.parent()) {
            Object::Span x = o.spanIn(parentAt, 0);
            float inset = box->inset.x * x.scale;
            if (origin.x < std::min(x.min, x.max) + inset || origin.x > std::max(x.min, x.max) - inset) continue;
        }
        Object::Placement at = o.parent() ? o.placementIn(parentAt) : o.placement();
        float t = entry(box->boxOf(o.rectOf(at), at.scale), origin, d, maxDistance);
        if (t >= 0 && (!best || t < best.distance)) best = {box, t};
    }
    return best;
}

} // namespace cr
