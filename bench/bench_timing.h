#pragma once
// Seconds per call of a baseline frame, measured in the benchmark's own process after one warm
// call; the benchmarks divide their own per-iteration time by it.

#include <chrono>

template <class Frame> double SecondsPerRun(Frame frame, int nRuns)
{
    frame();  // warm
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < nRuns; ++i) frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / nRuns;
}
