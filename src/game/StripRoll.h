#pragma once
#include <string>

#include "platform/core/Engine.h"
#include "platform/physics2d/Physics2D.h"

namespace cr {

// One roll step of a strip with its own speed and deceleration: it slows, finds the tile
// straight up from `marker` within `reach` (into `under`) and ticks once per tile passed. The
// tile it rests on once stopped; null while it moves or creeps out of a gap.
Object* stepRoll(Engine& e, float& rollSpeed, float rollPower, const Object* marker, float reach, Ref<HitBox>& under,
                 bool& soundCheck, std::string& indexCheck);

// A strip rolled beside the case screen's own (open five, battles): its roll's state.
struct StripRoll {
    float speed = 0;
    float power = 0;
    bool soundCheck = false;
    std::string indexCheck;
    Ref<HitBox> under;
    std::string drop; // the tile it rests on, once stopped
    // One roll step of `strip` under `marker`, then its slide: false once it rests.
    bool step(Engine& e, Object& strip, const Object* marker, float reach);
};

} // namespace cr
