#pragma once
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

class Engine;

// A box hit shape covering the object's rectangle, grown or shrunk by `inset`.
class HitBox : public Component {
public:
    static constexpr const char* typeName = "HitBox";
    static void describe(Describe<HitBox>& d);

    Vec2 inset{0, 0}; // subtracted from each side
    // The box for the object's rectangle in the world and its world scale.
    RectF boxOf(const RectF& objectRect, Vec2 worldScale) const;

    void onEnable() override;
    void onDisable() override;
};

struct RayHit {
    HitBox* box = nullptr;
    float distance = 0;
    explicit operator bool() const { return box != nullptr; }
};

// The first box of that engine along the ray from `origin` in `direction`; a box that
// contains the origin is hit at distance 0. Only enabled boxes on active objects count; ties
// go to the box that became active first.
RayHit raycast(Engine& engine, Vec2 origin, Vec2 direction, float maxDistance = std::numeric_limits<float>::infinity());

} // namespace cr
