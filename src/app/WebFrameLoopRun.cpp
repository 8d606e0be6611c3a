#include <emscripten.h>

#include "app/FrameLoop.h"

namespace cr {

void FrameLoop::run(long frameLimit, const std::string& shot) {
    // The page's loop, copied to the heap: the frames below are gone once the loop is set.
    auto* loop = new FrameLoop(*this);
    loop->frames = frameLimit;
    loop->screenshot = shot;
    loop->behind = frameStep; // the first frame runs at once
    loop->last = pace.now();
    const auto browserPass = [](void* self) {
        auto& l = *static_cast<FrameLoop*>(self);
        l.catchUp();
        // A display faster than the step calls in between steps. A little early still runs,
        // and the time it took ahead of the clock is made up by the next calls, so that the
        // jitter of a display at the step's own rate does not drop every other frame.
        if (l.behind < frameStep * 0.75) return;
        l.pass();
        if (l.more()) return;
        // The game quit (or ran its frames): the run ends with its status, as on the desktop,
        // and the page says so.
        emscripten_cancel_main_loop();
        emscripten_force_exit(0);
    };
    emscripten_set_main_loop_arg(browserPass, loop, 0, true);
}

} // namespace cr
