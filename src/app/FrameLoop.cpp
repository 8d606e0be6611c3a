#include "app/FrameLoop.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace cr {

void FrameLoop::run(long frames, const std::string& screenshot) {
    double last = pace.now();
    double behind = frameStep; // real time not yet run as frames: the first frame runs at once
    bool idle = false;
    bool shot = screenshot.empty();
    long ran = 0;
    const auto catchUp = [&] {
        const double now = pace.now();
        behind += now - last;
        last = now;
    };
    const auto more = [&] { return !engine.quitRequested() && (!frames || ran < frames); };
    while (more()) {
        if (idle) screen.waitEvents(std::min(idleWait, engine.nextDelayedCallIn()));
        catchUp();
        // Nothing changes between two steps: a loop that comes early waits for the next one.
        if (behind < frameStep) {
            pace.sleep(frameStep - behind);
            catchUp();
        }
        // At least one step, or the events pumped now would be lost to the next pump.
        const int due = std::max(1, static_cast<int>(behind / frameStep + 1e-6));
        screen.pumpEvents(engine);
        // A stall reaches the engine as one long frame: timers count all of it, and the roll
        // steps by a tenth of a second at most (Time::steadyDeltaTime).
        const bool stall = due > maxStepsPerLoop;
        for (int i = 0; i < (stall ? 1 : due) && more(); ++i, ++ran) {
            const double step = stall ? behind : frameStep;
            engine.frame(static_cast<float>(step));
            engine.input().beginFrame(); // an event's edge is seen by one frame
            behind -= step;
        }
        const bool takeShot = !shot && engine.time().unscaledTime >= 1.0;
        idle = !screen.drawIfChanged(engine, takeShot);
        if (idle) continue;
        if (takeShot) {
            screen.savePng(screenshot);
            shot = true;
        }
        screen.present();
    }
}

} // namespace cr
