#include <algorithm>

#include "app/FrameLoop.h"

namespace cr {

void FrameLoop::run(long frameLimit, const std::string& shot) {
    frames = frameLimit;
    screenshot = shot;
    ran = 0;
    behind = frameStep; // the first frame runs at once
    last = pace.now();
    bool idle = false;
    float wait = idleWait;
    while (more()) {
        if (idle) {
            screen.waitEvents(std::min(wait, engine.nextDelayedCallIn()));
            wait = std::min(wait * 2, idleWaitLongest);
        } else {
            wait = idleWait;
        }
        catchUp();
        // Nothing changes between two steps: a loop that comes early waits for the next one.
        if (behind < frameStep) {
            pace.sleep(frameStep - behind);
            catchUp();
        }
        idle = pass();
    }
}

} // namespace cr
