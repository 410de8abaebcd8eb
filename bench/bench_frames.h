#pragma once
// The frame loop of the drawing benchmarks.

#include <benchmark/benchmark.h>

// Clears, draws frame(rig, n) and presents once an iteration, on a fresh rig; a rig with a static
// Finish() waits for the drawing after each present, so wall time counts it.
template <class Rig, class Frame> void RunRigFrames(benchmark::State& state, Frame frame)
{
    Rig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        rig.Clear();
        frame(rig, n++);
        rig.Present();
        if constexpr (requires { Rig::Finish(); }) Rig::Finish();
    }
}
