// The draw pass of the case screen into the recording painter, and the markup parse each label
// runs in it.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "platform/render/NullPainter.h"
#include "platform/text/Markup.h"
#include "platform/ui/DrawPass.h"

namespace cr::bench {
namespace {

void BM_DrawCaseScreen(benchmark::State& state) {
    BenchWorld world;
    world.openScene(0);
    world.frames(2);
    NullPainter painter;
    for (auto _ : state) {
        drawTree(world.engine, painter);
        benchmark::DoNotOptimize(painter.items.data());
    }
    state.counters["items"] = double(painter.items.size());
}
BENCHMARK(BM_DrawCaseScreen);

void BM_ParseMarkup(benchmark::State& state) {
    const char* texts[] = {"Open case",
                           "You lose <color=#ffcc00><size=48>7.50 $</size></color> and <color=red>3 keys</color>."};
    const char* text = texts[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(parseMarkup(text, 36, Color{}));
}
BENCHMARK(BM_ParseMarkup)->Arg(0)->Arg(1);

} // namespace
} // namespace cr::bench
