#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "bench/bench_worldscene.h"

#include <chrono>

// One world frame of the world scene (every object's update, the render-list pass and the draw)
// on the sample map with 500 server objects (250 players and 250 monsters walking), read against
// an empty frame (clearing and presenting) of the same device (counter "x_empty"), in one run.

namespace {

void BM_WorldScene_FrameWith500Objects(benchmark::State& state)
{
    CWorldSceneRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display or sample map");
        return;
    }
    rig.Populate();
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.Frame();
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_empty"] = dSeconds / double(state.iterations()) / SecondsPerRun([] {
        ClearBenchFrame();
        g_pGraphics->Present();
    }, 20);
}
BENCHMARK(BM_WorldScene_FrameWith500Objects)->Unit(benchmark::kMillisecond);

}  // namespace
