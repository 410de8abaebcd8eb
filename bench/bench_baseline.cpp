#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Baseline every other benchmark is read against: copying a 1 MiB buffer.
static void BM_Baseline_Memcpy(benchmark::State& state)
{
    std::vector<unsigned char> src(1 << 20, 0x5A), dst(1 << 20);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Baseline_Memcpy);
