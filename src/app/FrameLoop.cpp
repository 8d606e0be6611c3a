#include "app/FrameLoop.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace cr {

void FrameLoop::catchUp() {
    const double now = pace.now();
    behind += now - last;
    last = now;
}

bool FrameLoop::more() const { return !engine.quitRequested() && (!frames || ran < frames); }

bool FrameLoop::pass() {
    // At least one step, or the events pumped now would be lost to the next pump.
    const int due = std::max(1, static_cast<int>(behind / frameStep + 1e-6));
    screen.pumpEvents(engine);
    // A stall reaches the engine as one long frame: timers count all of it, and the roll
    // steps by a tenth of a second at most (Time::steadyDeltaTime).
    const bool stall = due > maxStepsPerLoop;
    for (int i = 0; i < (stall ? 1 : due) && more(); ++i, ++ran) {
        const double step = stall ? behind : frameStep;
        engine.input().sameEvents = i > 0;
        engine.frame(static_cast<float>(step));
        engine.input().beginFrame(); // an event's edge is seen by one frame
        behind -= step;
    }
    engine.input().sameEvents = false;
    const bool takeShot = !screenshot.empty() && engine.time().unscaledTime >= 1.0;
    if (!screen.drawIfChanged(engine, takeShot)) return true;
    if (takeShot) {
        screen.savePng(screenshot);
        screenshot.clear();
    }
    screen.present();
    return false;
}

} // namespace cr
