/*
 * Builds a fresh window, display and pair of surfaces for each test and offers helpers to make,
 * fill and read surfaces. SetUp works from the window to the DirectDraw object to the surfaces,
 * because each step needs the one before. A derived fixture picks another pixel layout by
 * overriding DisplayFormat. What MakeSurface returns stays in m_owned until TearDown releases it,
 * so a test must not release it as well.
 */
#pragma once
// A hidden GL window with a display, its primary and a back buffer, for the picture tests.

#include "platform/ddraw.h"
#include "tests/support/surfacepixels.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

class GfxTest : public ::testing::Test {
public:
    static constexpr int kW = 128, kH = 96;

protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pWindow = SDL_CreateWindow("gfx test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        ASSERT_EQ(DirectDrawCreateEx(m_pWindow, &m_pDirectDraw), DD_OK);
        // Neither descriptor below names a pixel format, so the display's format is set before the
        // surfaces are made.
        m_pDirectDraw->SetDisplayFormat(DisplayFormat());
        ASSERT_EQ(m_pDirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
        ASSERT_EQ(m_pDirectDraw->CreateSurface(&d, &m_pPrimary, nullptr), DD_OK);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = kW;
        d.dwHeight = kH;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        ASSERT_EQ(m_pDirectDraw->CreateSurface(&d, &m_pBack, nullptr), DD_OK);
    }

    void TearDown() override
    {
        // gtest runs TearDown even after SetUp stopped at a failed assertion, and a test may
        // release a member early and null it, so the pointers are tested first.
        for (IDirectDrawSurface7* s : m_owned)
            s->Release();
        if (m_pBack)
            m_pBack->Release();
        if (m_pPrimary)
            m_pPrimary->Release();
        if (m_pDirectDraw)
            m_pDirectDraw->Release();
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // SetUp calls this, not a constructor, so an override in a derived fixture takes effect.
    virtual EPixelFormat DisplayFormat() const { return EPixelFormat::R5G6B5; }

    // A memory surface (owned by the fixture) of the display format or the given one.
    IDirectDrawSurface7* MakeSurface(int w, int h, const EPixelFormat* fmt = nullptr, DWORD caps = DDSCAPS_OFFSCREENPLAIN)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = DWORD(w);
        d.dwHeight = DWORD(h);
        d.ddsCaps.dwCaps = caps | DDSCAPS_SYSTEMMEMORY;
        if (fmt) {
            d.dwFlags |= DDSD_PIXELFORMAT;
            d.ddpfPixelFormat = PixelFormatOf(*fmt);
        }
        IDirectDrawSurface7* s = nullptr;
        // EXPECT, because ASSERT cannot be used in a function that returns a value; on failure the
        // caller gets null.
        EXPECT_EQ(m_pDirectDraw->CreateSurface(&d, &s, nullptr), DD_OK);
        if (s)
            m_owned.push_back(s);
        return s;
    }

    // Writes every pixel of a surface through Lock: f(x, y) gives the 16-bit value.
    template <class F> static void Paint(IDirectDrawSurface7* s, F f) { PaintSurface(s, f); }

    // All pixels of a surface through Lock.
    static std::vector<WORD> Pixels(IDirectDrawSurface7* s) { return SurfacePixels(s); }

    static WORD At(IDirectDrawSurface7* s, int x, int y)
    {
        // Copies the whole surface on each call, so loops should call Pixels once instead. Rows
        // are packed: on a surface 128 wide, (3, 2) is index 2 * 128 + 3 = 259.
        std::vector<WORD> p = Pixels(s);
        return p.empty() ? WORD(0xDEAD) : p[size_t(y) * s->Width() + x];
    }

    void ClearBack(WORD pixel = 0)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = pixel;
        ASSERT_EQ(m_pBack->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }

    // 8-bit channels of a 16-bit pixel of the display format.
    static void Channels(EPixelFormat f, WORD p, int* r, int* g, int* b)
    {
        // Red is the lowest byte: 0x00408020 gives r 0x20, g 0x80 and b 0x40.
        uint32_t v = PixelToRgba8(f, p);
        *r = int(v & 0xFF);
        *g = int((v >> 8) & 0xFF);
        *b = int((v >> 16) & 0xFF);
    }

    SDL_Window* m_pWindow = nullptr;
    IDirectDraw7* m_pDirectDraw = nullptr;
    IDirectDrawSurface7* m_pPrimary = nullptr;
    IDirectDrawSurface7* m_pBack = nullptr;
    std::vector<IDirectDrawSurface7*> m_owned;
};
