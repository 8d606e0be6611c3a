#pragma once
#include <string>

#include "platform/core/Math.h"

namespace cr {

// What the player did, as the frame sees it. Positions are in canvas units.
struct Input {
    Vec2 pointer;
    bool pointerDown = false; // pressed this frame
    bool pointerHeld = false;
    bool pointerUp = false;   // released this frame
    float wheel = 0;          // scroll steps this frame, positive away from the player
    bool backDown = false;    // the back key went down this frame (repeats do not count)
    std::string typed;        // text typed this frame

    // Clears the one-frame edges; held state and position carry over.
    void beginFrame() {
        pointerDown = pointerUp = backDown = false;
        wheel = 0;
        typed.clear();
    }
};

} // namespace cr
