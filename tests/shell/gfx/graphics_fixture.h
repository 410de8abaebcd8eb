/*
 * Brings up a window, a CGraphics device and its surfaces for one test, and takes them down again.
 * Open must succeed before a surface is made or the back buffer is touched, because those helpers
 * use m_pGraphics without checking it. Tests then paint source surfaces, draw and read raw 16-bit
 * pixels back. Close also clears g_pMouse and g_pGraphics, so the next test starts without them.
 */
#pragma once
// A real graphics device on a hidden 1024 x 768 game window (windowed), as g_pGraphics, in the
// display format of the test; the fixture's working directory is a fresh temporary folder.

#include "platform/ddraw.h"
#include "platform/window.h"
#include "shell/config/config.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "tests/support/surfacepixels.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline LRESULT GraphicsTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class GraphicsFixture {
public:
    // The device; false (with a failure recorded) when it could not be made.
    bool Open(EPixelFormat fmt, BYTE byFlags = GF_WINDOWED)
    {
        WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, GraphicsTestProc, "QuelmarGfxTest", nullptr};
        RegisterClassEx(&wc);
        m_hWnd = CreateWindowEx(0, "QuelmarGfxTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
        if (!m_hWnd) return false;
        m_pGraphics = new CGraphics(1024, 768, 16, byFlags);
        m_pGraphics->m_hWnd = m_hWnd;
        EXPECT_EQ(m_pGraphics->CreateDirectDraw(), 1);
        // EXPECT_EQ only records a failure and goes on, so the pointer is tested before use. The
        // format is set ahead of CreateSurfaces so that the surfaces are made in it.
        if (!m_pGraphics->m_pDirectDraw) return false;
        m_pGraphics->m_pDirectDraw->SetDisplayFormat(fmt);
        EXPECT_EQ(m_pGraphics->CreateSurfaces(), 1);
        m_pGraphics->UpdateWindowRect();
        g_pGraphics = m_pGraphics;
        return m_pGraphics->m_pBackBuffer != nullptr;
    }

    // May run twice, from TearDown and again from the destructor, so each handle and pointer is
    // nulled once it is gone. The last loop drains messages that the next test would otherwise
    // inherit.
    void Close()
    {
        delete g_pMouse;
        g_pMouse = nullptr;
        delete m_pGraphics;
        m_pGraphics = nullptr;
        g_pGraphics = nullptr;
        if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    ~GraphicsFixture() { Close(); }

    // A system-memory surface painted with f(x, y).
    template <class F> IDirectDrawSurface7* MakeSurface(int w, int h, F f)
    {
        IDirectDrawSurface7* s = m_pGraphics->CreateSurface(w, h, 1);
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        m_owned.emplace_back(s);
        Paint(s, f);
        return s;
    }

    template <class F> static void Paint(IDirectDrawSurface7* s, F f) { PaintSurface(s, f); }

    static std::vector<WORD> Pixels(IDirectDrawSurface7* s) { return SurfacePixels(s); }

    IDirectDrawSurface7* Back() const { return m_pGraphics->GetBackBuffer(); }

    void ClearBack(WORD pixel)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = pixel;
        Back()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }

    struct SurfaceRelease {
        void operator()(IDirectDrawSurface7* s) const { s->Release(); }
    };

    HWND m_hWnd = nullptr;
    CGraphics* m_pGraphics = nullptr;
    // Holds one reference for each surface. Close leaves the list alone, so they are released when
    // the fixture itself is destroyed.
    std::vector<std::unique_ptr<IDirectDrawSurface7, SurfaceRelease>> m_owned;
};
