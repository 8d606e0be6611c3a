// The window's loop runs the game at the scripts' step whatever the display's rate: the same
// openings end on the same tiles, with the strip at the same place and the same sounds, as
// under a scenario script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/FrameLoop.h"
#include "app/Scenario.h"
#include "game/CasesSort.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/host/RecordingHost.h"
#include "platform/render/NullPainter.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/DrawPass.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

const char* const openButton = "@CasesSort.caseContent/**/0";

// A display that refreshes `rate` times a second: a present waits for the next refresh. Its
// clock moves only when the loop waits, sleeps or presents, and once by `stall` seconds at
// the first present after `stallAt`. The player clicks the first case's open button once the
// game has run a frame: pressed at one pump, released at the next.
struct FakeDisplay final : FrameLoop::Screen, FrameLoop::Pace {
    FakeDisplay(Scenario& script, double rate, double stallAt, double stall)
        : script(script), rate(rate), stallAt(stallAt), stall(stall) {}

    double now() override { return clock; }
    void sleep(double seconds) override { clock += seconds; }
    void waitEvents(float seconds) override {
        clock += seconds;
        longestWait = std::max(longestWait, seconds);
    }
    void pumpEvents(Engine& engine) override {
        Input& in = engine.input();
        in.beginFrame();
        const long frame = engine.time().frameCount;
        if (std::exchange(presented, false)) stepsAfterPresent.push_back(frame - pumps.back());
        pumps.push_back(frame);
        if (frame >= 1 && clicks == 0) {
            engine.ensureLayout();
            in.pointer = script.resolve(openButton)->worldRect().center();
            in.pointerDown = in.pointerHeld = true;
            ++clicks;
        } else if (clicks == 1) {
            in.pointerHeld = false;
            in.pointerUp = true;
            ++clicks;
        }
    }
    bool drawIfChanged(Engine& engine, bool force) override {
        longestFrame = std::max(longestFrame, engine.time().unscaledDeltaTime);
        drawTree(engine, frame);
        if (!force && frame.sameFrame(shown)) return false;
        std::swap(frame, shown);
        return true;
    }
    void present() override {
        ++presents;
        presented = true;
        clock = (std::floor(clock * rate + 1e-9) + 1) / rate;
        if (stall > 0 && clock >= stallAt) clock += std::exchange(stall, 0);
    }
    void savePng(const std::string&) override {}

    Scenario& script;
    double rate, stallAt, stall;
    double clock = 0;
    int clicks = 0;
    int presents = 0;
    float longestWait = 0;
    float longestFrame = 0; // the last frame before a draw
    bool presented = false;
    std::vector<long> pumps;             // the frame count at each pump
    std::vector<long> stepsAfterPresent; // frames run from a pump to the pump after its present
    NullPainter frame, shown;
};

// The shipped case screen with a seed; the player opens case 0 and waits.
struct Game {
    test::TestWorld world;
    RecordingHost host;
    RecordingAudio sound;
    Engine::Installed hostIn = world.engine.install(host);
    Engine::Installed soundIn = world.engine.install(sound);
    Scenario script{world.engine};

    explicit Game(uint64_t seed) {
        world.engine.random().seed(seed);
        world.useShippedScenes();
        SceneManager::of(world.engine).loadSceneNow(0);
        world.store.setInt("key0", 1);
    }
    // What a player could tell apart once the roll has ended: the drop, where the strip
    // rests, what was heard, what reached the host, the counters.
    std::string outcome() {
        CasesSort& cs = *world.engine.findComponent<CasesSort>();
        char strip[32];
        std::snprintf(strip, sizeof strip, "%.9g", cs.rollPanel->rect.position.x);
        std::string out = (cs.dropedWeaponPanel->activeSelf() ? "drop " + cs.checkSprite->object().name : "no drop") +
                          " | strip at " + strip + " | sounds";
        for (const auto& play : sound.plays) out += " " + play.clip;
        out += " | host";
        for (const auto& call : host.calls()) out += " " + call.method;
        for (const char* key : {"key0", "CasesAll", "achievement0"})
            out += " | " + std::to_string(world.store.getInt(key));
        return out;
    }
};

// Twelve seconds of game time: the slowest roll stops within ten.
constexpr long runFrames = 60 * 12;

std::string underScript(uint64_t seed) {
    Game game(seed);
    game.script.frames(1);
    EXPECT_EQ(game.script.run(std::string("click ") + openButton), "");
    game.script.frames(runFrames);
    return game.outcome();
}

TEST(FrameLoop, AnyDisplayRateGivesTheScriptsDrops) {
    std::vector<std::string> seen;
    for (uint64_t seed : {3u, 11u, 12u}) {
        const std::string want = underScript(seed);
        ASSERT_EQ(want.rfind("drop ", 0), 0u) << want;
        seen.push_back(want);
        for (double rate : {30.0, 60.0, 144.0, 50.0, 20.0}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(rate) + " presents a second");
            Game game(seed);
            FakeDisplay display(game.script, rate, 0, 0);
            FrameLoop(game.world.engine, display, display).run(runFrames);
            EXPECT_EQ(game.outcome(), want);
            EXPECT_EQ(game.world.engine.time().frameCount, runFrames);
            EXPECT_EQ(display.clicks, 2);
            EXPECT_FLOAT_EQ(display.longestFrame, frameStep);
            // One draw a loop, and no more loops than the display refreshes.
            EXPECT_LE(display.presents, static_cast<int>(std::ceil(display.clock * std::min(rate, 60.0))) + 1);
            // While it draws, the frames a refresh asks for.
            const long most = *std::max_element(display.stepsAfterPresent.begin(), display.stepsAfterPresent.end());
            EXPECT_EQ(most, static_cast<long>(std::ceil(60 / rate)));
            EXPECT_NEAR(game.world.engine.time().unscaledTime, display.clock, FrameLoop::idleWaitLongest + 0.01);
        }
    }
    EXPECT_NE(seen[0], seen[1]); // else the comparison could not tell one opening from another
    EXPECT_NE(seen[1], seen[2]);
}

// A stall reaches the engine as one long frame, as it always did: timers count all of it, the
// roll clamps its own step and still ends on a tile; a late loop short of a stall catches up
// in steps.
TEST(FrameLoop, AStallIsOneFrameOfAllOfItAndALateLoopCatchesUpInSteps) {
    struct Row {
        double stall;
        float longestFrame;
        long mostSteps; // in one loop
    };
    const Row rows[] = {{2.0, 2.0f + frameStep, 1}, {0.2, frameStep, 12}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.stall) + " s late");
        Game game(11);
        FakeDisplay display(game.script, 60, 3, r.stall);
        FrameLoop(game.world.engine, display, display).run(runFrames);
        EXPECT_NEAR(display.longestFrame, r.longestFrame, 0.02);
        EXPECT_EQ(*std::max_element(display.stepsAfterPresent.begin(), display.stepsAfterPresent.end()), r.mostSteps);
        EXPECT_NEAR(game.world.engine.time().unscaledTime, display.clock, FrameLoop::idleWaitLongest + 0.01);
        EXPECT_EQ(game.world.engine.time().frameCount, runFrames);
        EXPECT_EQ(game.outcome().rfind("drop ", 0), 0u) << game.outcome();
        EXPECT_EQ(game.world.store.getInt("CasesAll"), 1);
    }
}

// With the roll over and nothing moving, the loop waits instead of drawing: at most the idle
// wait at a time, longer as it stays still, and not one present in the last seconds.
TEST(FrameLoop, AtRestItWaitsAndDrawsNothing) {
    Game game(11);
    FakeDisplay display(game.script, 60, 0, 0);
    FrameLoop loop(game.world.engine, display, display);
    loop.run(runFrames);
    const int presents = display.presents;
    const size_t pumps = display.pumps.size();
    const double before = display.clock;
    loop.run(60 * 3);
    EXPECT_EQ(display.presents, presents);
    EXPECT_GT(display.longestWait, 0.f);
    EXPECT_GT(display.longestWait, FrameLoop::idleWait) << "a still screen's waits grow";
    EXPECT_LE(display.longestWait, FrameLoop::idleWaitLongest);
    EXPECT_NEAR(display.clock - before, 3.0, 0.1);
    // A loop for each idle wait, not one for each frame, and most of them the longest.
    EXPECT_LE(display.pumps.size() - pumps, static_cast<size_t>(3 / FrameLoop::idleWaitLongest) + 3);
}

} // namespace
} // namespace cr
