#include <benchmark/benchmark.h>

#include "platform/cp949.h"
#include "platform/window.h"
#include "shell/gfx/Graphics.h"

#include <cstdlib>
#include <string>

// The graphics device's text: PrintText of 100 Korean strings onto the back buffer with the
// device font, read against the memcpy baseline and against the same count of Latin strings.

namespace {

LRESULT BenchWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// The device of start-up on a hidden 1024 x 768 window, with start-up's bold 12-pixel font.
class CGraphicsRig {
public:
    CGraphicsRig()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, BenchWindowProc, "QuelmarGraphicsBench", nullptr};
        RegisterClassEx(&wc);
        m_hWnd = CreateWindowEx(0, "QuelmarGraphicsBench", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        if (!m_hWnd) return;
        m_pGraphics = new CGraphics(1024, 768, 16, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER);
        m_pGraphics->m_hWnd = m_hWnd;
        if (!m_pGraphics->CreateDirectDraw() || !m_pGraphics->CreateSurfaces()) return;
        m_pGraphics->SetFont(Cp949("굴림").c_str(), -12, 0, 0);
        m_bOk = m_pGraphics->m_hFont != nullptr;
    }
    ~CGraphicsRig()
    {
        delete m_pGraphics;
        if (m_hWnd) DestroyWindow(m_hWnd);
    }
    bool Ok() const { return m_bOk; }

    void Print(int nCount, const std::string& text)
    {
        IDirectDrawSurface7* pBack = m_pGraphics->GetBackBuffer();
        for (int i = 0; i < nCount; ++i)
            benchmark::DoNotOptimize(m_pGraphics->PrintText(pBack, (i * 97) % 900, (i * 29) % 740, RGB(255, 255, 255),
                                                            PRINTTEXT_TRANSPARENT, "%s %d", text.c_str(), i));
    }

private:
    HWND m_hWnd = nullptr;
    CGraphics* m_pGraphics = nullptr;
    bool m_bOk = false;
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
