#pragma once
// The graphics device of start-up on a hidden 1024 x 768 window of the offscreen driver, as
// g_pGraphics, with start-up's bold 12-pixel Korean face, for the benchmarks that draw.

#include "platform/cp949.h"
#include "platform/window.h"
#include "shell/gfx/Graphics.h"

#include <cstdlib>

class CBenchDisplay {
public:
    explicit CBenchDisplay(const char* pszClass)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, Proc, pszClass, nullptr};
        RegisterClassEx(&wc);
        m_hWnd = CreateWindowEx(0, pszClass, "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        if (!m_hWnd) return;
        g_pGraphics = new CGraphics(1024, 768, 16, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER);
        g_pGraphics->m_hWnd = m_hWnd;
        if (!g_pGraphics->CreateDirectDraw() || !g_pGraphics->CreateSurfaces()) return;
        g_pGraphics->SetFont(Cp949("굴림").c_str(), -12, 0, 0);
        m_bOk = g_pGraphics->m_hFont != nullptr && g_pGraphics->GetDevice() != nullptr;
    }
    ~CBenchDisplay()
    {
        delete g_pGraphics;
        g_pGraphics = nullptr;
        if (m_hWnd) DestroyWindow(m_hWnd);
    }
    CBenchDisplay(const CBenchDisplay&) = delete;
    CBenchDisplay& operator=(const CBenchDisplay&) = delete;

    bool Ok() const { return m_bOk; }
    CGraphics* Graphics() const { return g_pGraphics; }

private:
    static LRESULT Proc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
    HWND m_hWnd = nullptr;
    bool m_bOk = false;
};

// One frame that only clears the back buffer and the depth buffer: the drawing benchmarks' baseline.
inline void ClearBenchFrame()
{
    IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
    pDevice->BeginScene();
    pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x204060, 1.0f, 0);
    pDevice->EndScene();
}
