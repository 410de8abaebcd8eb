#include "platform/cp949.h"
#include "platform/d3ddevice.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Vertex {  // position, normal, one texture coordinate set
    float x, y, z, nx, ny, nz, u, v;
};

// A 1024 x 768 display with a lit, blending device, a 64 x 64 texture and a Korean font.
class CFrameRig {
public:
    CFrameRig()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_pWindow = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_pWindow || DirectDrawCreateEx(m_pWindow, &m_pDD) != DD_OK)
            return;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
        m_pDD->CreateSurface(&d, &m_pPrimary, nullptr);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = 1024;
        d.dwHeight = 768;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        m_pDD->CreateSurface(&d, &m_pBack, nullptr);
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
        m_pDD->CreateSurface(&d, &m_pZ, nullptr);
        m_pBack->AddAttachedSurface(m_pZ);
        m_pDD->QueryDirect3D(&m_pD3D);
        m_pD3D->CreateDevice(IID_IDirect3DHALDevice, m_pBack, &m_pDev);
        DWORD w = 64, h = 64;
        D3DX_SURFACEFORMAT fmt = D3DX_SF_A1R5G5B5;
        D3DXCreateTexture(m_pDev, nullptr, &w, &h, &fmt, nullptr, &m_pTex, nullptr);
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        m_pTex->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x)
                reinterpret_cast<WORD*>(static_cast<BYTE*>(l.lpSurface) + y * l.lPitch)[x] =
                    WORD(0x8000 | ((x ^ y) & 8 ? 0x7C00 : 0x03FF));
        m_pTex->Unlock(nullptr);
        D3DMATRIX p{};
        p._11 = 2.0f / 1024;
        p._22 = 2.0f / 768;
        p._33 = 1.0f / 1000;
        p._44 = 1.0f;
        m_pDev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_POINT;
        light.dcvDiffuse = {1, 1, 1, 0};
        light.dvPosition = {0, 0, -300};
        light.dvRange = 3000;
        light.dvAttenuation0 = 0.5f;
        light.dvAttenuation1 = 0.001f;
        m_pDev->SetLight(0, &light);
        m_pDev->LightEnable(0, TRUE);
        D3DMATERIAL7 mat{};
        mat.dcvDiffuse = {1, 1, 1, 1};
        mat.dcvAmbient = {1, 1, 1, 1};
        m_pDev->SetMaterial(&mat);
        m_pDev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00404040);
        m_hFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGUL_CHARSET, 3, 2, NONANTIALIASED_QUALITY, 50,
                              Cp949("굴림").c_str());
        m_text = Cp949("아이템 상점 HP 1234/5678");
        SetPresentBound(false);
        m_bOk = m_pDev && m_pTex && m_hFont;
    }

    ~CFrameRig()
    {
        SetPresentBound(true);
        DeleteObject(m_hFont);
        for (IDirectDrawSurface7* s : {m_pTex, m_pZ, m_pBack, m_pPrimary})
            if (s)
                s->Release();
        if (m_pDev)
            m_pDev->Release();
        if (m_pD3D)
            m_pD3D->Release();
        if (m_pDD)
            m_pDD->Release();
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
    }

    bool Ok() const { return m_bOk; }

    void Clear() { m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0); }
    void Present() { m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr); }

    void DrawQuads(int count)
    {
        static const WORD kIdx[6] = {0, 1, 2, 0, 2, 3};
        const Vertex quad[4] = {{-12, 12, 0, 0, 0, -1, 0, 0}, {12, 12, 0, 0, 0, -1, 1, 0},
                                {12, -12, 0, 0, 0, -1, 1, 1}, {-12, -12, 0, 0, 0, -1, 0, 1}};
        m_pDev->SetTexture(0, m_pTex);
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xBE000000u);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        for (int i = 0; i < count; ++i) {
            D3DMATRIX w{};
            w._11 = w._22 = w._33 = w._44 = 1.0f;
            w._41 = float((i * 37) % 1000 - 500);
            w._42 = float((i * 53) % 740 - 370);
            w._43 = float(i % 100);
            m_pDev->SetTransform(D3DTRANSFORMSTATE_WORLD, &w);
            m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, quad, 4, kIdx, 6, 0);
        }
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    }

    void DrawTexts(int count)
    {
        HDC dc = nullptr;
        if (m_pBack->GetDC(&dc) != DD_OK)
            return;
        SelectObject(dc, m_hFont);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        for (int i = 0; i < count; ++i) {
            RECT r{(i * 97) % 900, (i * 41) % 740, (i * 97) % 900 + 200, (i * 41) % 740 + 16};
            DrawTextA(dc, m_text.c_str(), int(m_text.size()), &r, DT_SINGLELINE | DT_LEFT);
        }
        m_pBack->ReleaseDC(dc);
    }

private:
    SDL_Window* m_pWindow = nullptr;
    IDirectDraw7* m_pDD = nullptr;
    IDirectDrawSurface7 *m_pPrimary = nullptr, *m_pBack = nullptr, *m_pZ = nullptr, *m_pTex = nullptr;
    IDirect3D7* m_pD3D = nullptr;
    IDirect3DDevice7* m_pDev = nullptr;
    HFONT m_hFont = nullptr;
    std::string m_text;
    bool m_bOk = false;
};

// Clears, draws frame(rig) and presents once an iteration, on a fresh rig.
template <class Frame> void RunFrames(benchmark::State& state, Frame frame)
{
    CFrameRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        rig.Clear();
        frame(rig);
        rig.Present();
    }
}

}  // namespace

// One game-like frame: 2,000 textured, lit, blended quads and 200 text strings, presented.
static void BM_Gfx_Frame2000Quads200Texts(benchmark::State& state)
{
    RunFrames(state, [](CFrameRig& rig) {
        rig.DrawQuads(2000);
        rig.DrawTexts(200);
    });
}
BENCHMARK(BM_Gfx_Frame2000Quads200Texts)->Unit(benchmark::kMillisecond);

// The frame's baseline: clear and present only.
static void BM_Gfx_EmptyFrameBaseline(benchmark::State& state)
{
    RunFrames(state, [](CFrameRig&) {});
}
BENCHMARK(BM_Gfx_EmptyFrameBaseline)->Unit(benchmark::kMillisecond);
