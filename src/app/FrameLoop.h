#pragma once
// The window's loop. The game's frames run at one fixed step everywhere (the window, scenario
// scripts, the odds tool), so the roll, timers and animations see the same frame times and one
// opening's draws stop on the same tile whatever the display's rate.
#include <string>

#include "platform/core/Engine.h"

namespace cr {

inline constexpr float frameStep = 1.f / 60;

class FrameLoop {
public:
    // What the loop shows the game on and takes the player's input from: the window, or a
    // test's stand-in.
    class Screen {
    public:
        virtual ~Screen() = default;
        // Starts the engine's input frame and feeds it the pending events.
        virtual void pumpEvents(Engine& engine) = 0;
        // Returns when an event is pending or after `seconds`, whichever comes first.
        virtual void waitEvents(float seconds) = 0;
        // Draws the frame if its items differ from the one shown (or when forced); whether it drew.
        virtual bool drawIfChanged(Engine& engine, bool force) = 0;
        virtual void present() = 0;
        virtual void savePng(const std::string& file) = 0;
    };
    // Real time: the steady clock, or a test's.
    class Pace {
    public:
        virtual ~Pace() = default;
        virtual double now() = 0; // seconds
        virtual void sleep(double seconds) = 0;
    };

    // A loop that came late (a busy machine) catches up by up to a quarter of a second of
    // steps. More behind than that is a stall (a dragged window, a breakpoint): rather than
    // racing through the steps it missed, the engine gets one frame of all of it.
    static constexpr int maxStepsPerLoop = 15;
    // How long the loop waits while nothing on screen changes: first idleWait, then twice as
    // long each still pass up to idleWaitLongest. Changes that come with time in update() (a
    // countdown, a notice that goes, an advert's pacing) show within that; a delayed call runs
    // when it is due, and the frame after an event is drawn at once. Each wake costs a walk of
    // the pointer and a comparison of the frame, so a screen that stays still wakes seldom.
    static constexpr float idleWait = 0.1f;
    static constexpr float idleWaitLongest = 0.25f;

    FrameLoop(Engine& engine, Screen& screen, Pace& pace) : engine(engine), screen(screen), pace(pace) {}

    // Runs until the game quits, or until `frames` frames have run (0: no limit). With a
    // `screenshot` file, the first frame drawn after a second of game time is saved there.
    // In the browser it does not return: the page calls the passes at its display's rate,
    // and this call's frame and its callers' are unwound without their destructors, so what
    // the loop uses must live on the heap.
    void run(long frames = 0, const std::string& screenshot = "");

private:
    void catchUp(); // adds the real time since the last look at the clock to `behind`
    bool more() const;
    // The frames due, then the draw; whether nothing was drawn.
    bool pass();

    Engine& engine;
    Screen& screen;
    Pace& pace;
    // The state of one run().
    long frames = 0; // 0: no limit
    long ran = 0;
    std::string screenshot; // empty, or taken already
    double last = 0;
    double behind = 0; // real time not yet run as frames
};

} // namespace cr
