// The 2-D side of the drawing layer, read as ratios in one process: the empty frame (clear and
// present) against a bare clear and swap of the window, and frames with 300 short labels, the
// cursor's save-under and copy, and a small change to a large texture, against the empty frame.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "bench/bench_display.h"
#include "bench/bench_frames.h"
#include "platform/sdlwindow.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The device of start-up, a Korean font, a 640 x 480 keyed cursor sheet and a 512 x 512 texture.
class C2DRig {
public:
    C2DRig() : m_display("QuelmarBench2D")
    {
        if (!m_display.Ok())
            return;
        CGraphics* g = m_display.Graphics();
        m_pWindow = GetSdlWindow(g->m_hWnd);
        m_pCursor = MakeSurface(640, 480, [](int x, int y) { return WORD((x / 40 + y / 40) & 1 ? 0xFFFF : (x + y) % 7 ? 0x7BEF : 0); });
        SetRawColorKey(m_pCursor, 0);
        m_pSheet = MakeSurface(512, 512, [](int x, int y) { return WORD(x * 64 + y); });
        m_hFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGUL_CHARSET, 3, 2, NONANTIALIASED_QUALITY, 50,
                              Cp949("굴림").c_str());
        for (const char* t : {"홍길동", "Guard 12", "상인 아저씨", "Lv 37 Knight", "물약 x5", "Orc"})
            m_labels.push_back(Cp949(t));
        SetPresentBound(false);
        m_bOk = m_pWindow && m_pCursor && m_pSheet && m_hFont;
    }

    ~C2DRig()
    {
        SetPresentBound(true);
        DeleteObject(m_hFont);
        for (IDirectDrawSurface7* p : {m_pSheet, m_pCursor})
            if (p)
                p->Release();
    }
    C2DRig(const C2DRig&) = delete;
    C2DRig& operator=(const C2DRig&) = delete;

    bool Ok() const { return m_bOk; }

    void Clear() { Graphics()->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0); }
    void Present() { Graphics()->Present(); }

    // The window's own clear and swap, without the layer.
    void BareClearSwap()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(m_pWindow);
        Finish();
    }
    // Every frame is waited for, so what the renderer's threads do is in the time.
    static void Finish() { glFinish(); }

    // Short labels in two colours, each drawn as the game's overhead names are: one DrawText on
    // the back buffer's device context.
    void DrawLabels(int count)
    {
        IDirectDrawSurface7* pBack = Graphics()->GetBackBuffer();
        HDC dc = nullptr;
        if (pBack->GetDC(&dc) != DD_OK)
            return;
        SelectObject(dc, m_hFont);
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < count; ++i) {
            SetTextColor(dc, i % 3 ? RGB(255, 255, 255) : RGB(255, 220, 120));
            const std::string& t = m_labels[size_t(i) % m_labels.size()];
            RECT r{(i * 97) % 940, (i * 41) % 750, (i * 97) % 940 + 84, (i * 41) % 750 + 16};
            DrawTextA(dc, t.c_str(), int(t.size()), &r, DT_SINGLELINE | DT_CENTER);
        }
        pBack->ReleaseDC(dc);
    }

    // The cursor as the frame loop draws it: the background under it saved into the sheet, then
    // one keyed 40 x 40 frame of the sheet copied onto the back buffer.
    void DrawCursor(int frame)
    {
        IDirectDrawSurface7* pBack = Graphics()->GetBackBuffer();
        const int x = 200 + (frame * 13) % 600, y = 150 + (frame * 7) % 400;
        RECT save{x, y, x + 40, y + 40};
        m_pCursor->BltFast(599, 0, pBack, &save, DDBLTFAST_WAIT);
        RECT cell{40 * (frame % 10), 40, 40 * (frame % 10) + 40, 80};
        Graphics()->BltFast(x, y, m_pCursor, &cell, 1);
    }

    // A 16 x 16 corner of the large texture changes, then the texture is drawn.
    void TouchAndDrawSheet(int frame)
    {
        RECT r{0, 0, 16, 16};
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        if (m_pSheet->Lock(&r, &l, DDLOCK_WAIT, nullptr) != DD_OK)
            return;
        for (int yy = 0; yy < 16; ++yy)
            reinterpret_cast<WORD*>(static_cast<BYTE*>(l.lpSurface) + yy * l.lPitch)[yy] = WORD(frame);
        m_pSheet->Unlock(&r);
        RECT all{0, 0, 512, 512};
        Graphics()->BltFast(100, 100, m_pSheet, &all, 0);
    }

private:
    CGraphics* Graphics() const { return m_display.Graphics(); }

    template <class F> IDirectDrawSurface7* MakeSurface(int w, int h, F f)
    {
        IDirectDrawSurface7* p = Graphics()->CreateSurface(w, h, 1);
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        if (p && p->Lock(nullptr, &l, DDLOCK_WAIT, nullptr) == DD_OK) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    reinterpret_cast<WORD*>(static_cast<BYTE*>(l.lpSurface) + y * l.lPitch)[x] = f(x, y);
            p->Unlock(nullptr);
        }
        return p;
    }

    CBenchDisplay m_display;
    SDL_Window* m_pWindow = nullptr;
    IDirectDrawSurface7 *m_pCursor = nullptr, *m_pSheet = nullptr;
    HFONT m_hFont = nullptr;
    std::vector<std::string> m_labels;
    bool m_bOk = false;
};

template <class Frame> void RunFrames(benchmark::State& state, Frame frame)
{
    RunRigFrames<C2DRig>(state, frame);
}

}  // namespace

// The baseline of the empty frame: the window cleared and swapped, nothing of the layer.
static void BM_Gfx2D_BareClearSwapBaseline(benchmark::State& state)
{
    C2DRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        rig.BareClearSwap();
}
BENCHMARK(BM_Gfx2D_BareClearSwapBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The empty frame: the back buffer cleared and presented (the baseline of the frames below).
static void BM_Gfx2D_EmptyFrame(benchmark::State& state)
{
    RunFrames(state, [](C2DRig&, int) {});
}
BENCHMARK(BM_Gfx2D_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Gfx2D_Frame300Labels(benchmark::State& state)
{
    RunFrames(state, [](C2DRig& rig, int) { rig.DrawLabels(300); });
}
BENCHMARK(BM_Gfx2D_Frame300Labels)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Gfx2D_FrameCursor(benchmark::State& state)
{
    RunFrames(state, [](C2DRig& rig, int n) { rig.DrawCursor(n); });
}
BENCHMARK(BM_Gfx2D_FrameCursor)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Gfx2D_FrameSmallChangeToALargeTexture(benchmark::State& state)
{
    RunFrames(state, [](C2DRig& rig, int n) { rig.TouchAndDrawSheet(n); });
}
BENCHMARK(BM_Gfx2D_FrameSmallChangeToALargeTexture)->Unit(benchmark::kMillisecond)->UseRealTime();
