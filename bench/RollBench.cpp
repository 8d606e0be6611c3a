// One frame of a running roll: the case screen mid-roll over a filled strip of 50 tiles.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"

namespace cr::bench {
namespace {

// A case opened and rolled for one second; every iteration puts the strip and its speed
// back where they were, so each one times the same mid-roll frame.
struct MidRoll {
    BenchWorld world;
    CasesSort* cs = nullptr;
    Object* strip = nullptr;
    Roll* roll = nullptr;
    Vec2 stripAt;
    float speed = 0;

    MidRoll() {
        world.engine.random().seed(42);
        world.openScene(0);
        cs = &world.cases();
        cs->caseOpenButton(0);
        world.frames(60);
        strip = cs->rollPanel.get();
        roll = strip->getComponent<Roll>();
        stripAt = strip->rect.position;
        speed = CasesSort::shared(world.engine).rollSpeed;
    }
    void rewind() {
        strip->rect.position = stripAt;
        CasesSort::shared(world.engine).rollSpeed = speed;
    }
    bool stillRolling() {
        return cs->caseOpen && strip->childCount() == 50 && CasesSort::shared(world.engine).rollSpeed != 0 &&
               !cs->dropedWeaponPanel->activeSelf();
    }
};

void BM_RollStep(benchmark::State& state) {
    MidRoll r;
    for (auto _ : state) {
        r.rewind();
        r.cs->update();
        r.roll->update();
    }
    if (!r.stillRolling()) state.SkipWithError("the roll stopped: the timed step is not a mid-roll one");
}
BENCHMARK(BM_RollStep);

// Argument 1 times a frame of the fast roll, three roll steps long.
void BM_RollFrame(benchmark::State& state) {
    MidRoll r;
    r.world.engine.settings().setInt(CasesSort::fastRollKey, static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        r.rewind();
        r.world.frames(1);
    }
    if (!r.stillRolling()) state.SkipWithError("the roll stopped: the timed frame is not a mid-roll one");
}
BENCHMARK(BM_RollFrame)->Arg(0)->Arg(1);

} // namespace
} // namespace cr::bench
