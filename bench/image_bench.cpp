#include <benchmark/benchmark.h>

#include "shell/gfx/Image.h"
#include "tools/writers/dat_writer.h"

#include <vector>

// Decoding a full-screen 1024 x 768 ".dat" picture (a test card with a transparent disc) into a
// 5-6-5 target; its bytes per second are read against the memcpy baseline.

namespace {

void BM_Image_DecodeDat1024x768(benchmark::State& state)
{
    static const DatImage image = [] {
        const std::vector<uint8_t> bytes = BuildDatImage(MakeTestCard(1024, 768, 0x001F));
        DatImage img;
        ParseDatImage(bytes.data(), bytes.size(), &img);
        return img;
    }();
    std::vector<WORD> target(1024 * 768);
    const PixelTarget t{reinterpret_cast<BYTE*>(target.data()), 2048, 1024, 768};
    PixelRule rule;
    rule.bConvert565 = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeRle(image.runs.data(), image.runs.size(), 1024, 768, t, rule));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(target.size() * 2));
}
BENCHMARK(BM_Image_DecodeDat1024x768);

}  // namespace
