// Best-fit text: the size search of one long wrapped label, drawn offscreen. Each iteration
// draws a text not seen before, so neither the fitted size nor the picture comes from a cache.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchWorld.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/Renderer.h"

namespace cr::bench {
namespace {

void BM_FitLongText(benchmark::State& state) {
    BenchWorld world;
    HeadlessTarget target(540, 960);
    Renderer renderer(target.sdlRenderer());
    const std::string words = "Open a case and keep what it drops 打开箱子获得武器 ";
    std::string text;
    while (text.size() < size_t(state.range(0))) text += words;
    TextRun run;
    run.rect = {40, 400, 1000, 600};
    run.size = 60;
    run.bestFit = true;
    int n = 0;
    for (auto _ : state) {
        run.spans = {{text + std::to_string(n++), 60, Color{}}};
        renderer.begin(world.engine);
        renderer.text(run);
        renderer.end();
    }
}
BENCHMARK(BM_FitLongText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cr::bench
