#include <benchmark/benchmark.h>

#include "bench/bench_display.h"

#include <string>

// The graphics device's text: PrintText of 100 Korean strings onto the back buffer with the
// device font, read against the memcpy baseline and against the same count of Latin strings.

namespace {

// The device of start-up on a hidden 1024 x 768 window, with start-up's bold 12-pixel font.
class CGraphicsRig {
public:
    bool Ok() const { return m_display.Ok(); }

    void Print(int nCount, const std::string& text)
    {
        CGraphics* pGraphics = m_display.Graphics();
        IDirectDrawSurface7* pBack = pGraphics->GetBackBuffer();
        for (int i = 0; i < nCount; ++i)
            benchmark::DoNotOptimize(pGraphics->PrintText(pBack, (i * 97) % 900, (i * 29) % 740, RGB(255, 255, 255),
                                                          PRINTTEXT_TRANSPARENT, "%s %d", text.c_str(), i));
    }

private:
    CBenchDisplay m_display{"QuelmarGraphicsBench"};
};

void PrintStrings(benchmark::State& state, const std::string& text)
{
    CGraphicsRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) rig.Print(100, text);
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}

void BM_Graphics_PrintText100Korean(benchmark::State& state)
{
    PrintStrings(state, Cp949("캐릭터정보 받는중.. 레벨"));
}
BENCHMARK(BM_Graphics_PrintText100Korean)->Unit(benchmark::kMillisecond);

void BM_Graphics_PrintText100Latin(benchmark::State& state)
{
    PrintStrings(state, "Character data arriving.. Level");
}
BENCHMARK(BM_Graphics_PrintText100Latin)->Unit(benchmark::kMillisecond);

}  // namespace
