// Engines are values: two run side by side, in one thread or on two, and neither sees the
// other's tree, settings, random source, log, host, sound or ray-cast boxes.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "game/CasesSort.h"
#include "game/SavedState.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/host/RecordingHost.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/scene/SceneManager.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The shipped case screen in an engine of its own, opening case 0 with a given seed.
struct Opening {
    test::TestWorld world;
    RecordingHost host;
    RecordingAudio sound;
    Engine::Installed hostIn = world.engine.install(host);
    Engine::Installed soundIn = world.engine.install(sound);
    CasesSort* cs = nullptr;

    explicit Opening(uint64_t seed) {
        world.engine.random().seed(seed);
        world.useShippedScenes();
        SceneManager::of(world.engine).loadSceneNow(0);
        world.frames(1);
        world.store.setInt(numberedKey("key", 0), 1);
        cs = world.engine.findComponent<CasesSort>();
        cs->caseOpenButton(0);
    }
    // One frame; false once the drop shows.
    bool step() {
        world.frames(1);
        return !cs->dropedWeaponPanel->activeSelf();
    }
    // What a player could tell apart: the drop, the strip, the counters, what was heard,
    // what reached the host and what was logged.
    std::string outcome() {
        std::string out = cs->checkSprite->object().name + " |";
        for (size_t i = 0; i < cs->rollPanel->childCount(); ++i) out += " " + cs->rollPanel->child(i)->name;
        for (const char* key : {"key0", "achievement0", "achievement4"})
            out += " | " + std::to_string(world.store.getInt(key));
        out += " | sounds " + std::to_string(sound.plays.size()) + " | host";
        for (const auto& c : host.calls()) out += " " + c.method;
        out += " | log " + std::to_string(world.engine.log().lines().size()) + " frames " +
               std::to_string(world.engine.time().frameCount);
        return out;
    }
    // Every box this engine can hit is in its own tree.
    bool boxesAreItsOwn() {
        for (HitBox* box : world.engine.hitBoxes())
            if (&box->object().engine() != &world.engine) return false;
        return !world.engine.hitBoxes().empty();
    }
};

std::string alone(uint64_t seed) {
    Opening o(seed);
    for (int i = 0; i < 60 * 30 && o.step(); ++i) {}
    return o.outcome();
}

TEST(TwoEngines, SideBySideInOneThreadEachPlaysAsIfAlone) {
    const std::string first = alone(11), second = alone(12);
    ASSERT_NE(first, second); // else the test could not tell the engines apart
    Opening a(11), b(12);
    EXPECT_NE(a.cs, b.cs);
    bool aRolls = true, bRolls = true;
    for (int i = 0; i < 60 * 30 && (aRolls || bRolls); ++i) {
        if (aRolls) aRolls = a.step();
        if (bRolls) bRolls = b.step();
    }
    EXPECT_EQ(a.outcome(), first);
    EXPECT_EQ(b.outcome(), second);
    EXPECT_TRUE(a.boxesAreItsOwn());
    EXPECT_TRUE(b.boxesAreItsOwn());
}

TEST(TwoEngines, OnTwoThreadsEachPlaysAsIfAlone) {
    const std::string first = alone(21), second = alone(22);
    ASSERT_NE(first, second);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string onA, onB;
        std::thread ta([&] { onA = alone(21); });
        std::thread tb([&] { onB = alone(22); });
        ta.join();
        tb.join();
        EXPECT_EQ(onA, first);
        EXPECT_EQ(onB, second);
    }
}

} // namespace
} // namespace cr
