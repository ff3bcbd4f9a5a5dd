// CPU time of one preview tick for every effect, single colour and multicolour. The window ticks every
// 50 ms; a tick of any effect should stay within 0.2 ms for the 104 keys.

#include <benchmark/benchmark.h>

#include "lighting/preview_engine.h"

namespace {

using namespace quorvel;

void PreviewTick(benchmark::State& state) {
    const PreviewSettings settings{static_cast<int>(state.range(0)), 255, state.range(1) != 0,
                                   ColourFromRgb(40, 160, 220)};
    PreviewRandom random(WallClockSeconds);
    PreviewEngine engine(random);
    bool started = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.Tick(settings, started));
        benchmark::DoNotOptimize(engine.Frame().data());
    }
    state.counters["keys"] = static_cast<double>(PREVIEW_KEY_COUNT);
}

BENCHMARK(PreviewTick)
    ->ArgNames({"mode", "multicolour"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 20, 1), {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
