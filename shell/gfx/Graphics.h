#pragma once
// The display device. For now a thin stand-in over the platform's display: a primary surface, a
// back buffer with its z-buffer and 3-D device on the game window, colour fills, text with the
// device font and the present, so the window shows the frame loop running. Images, the device
// table and lost-surface handling come with the graphics device's own work.

#include "platform/d3ddevice.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"

enum GraphicsFlags : BYTE {
    GF_WINDOWED = 1,
    GF_FULLSCREEN = 2,
    GF_3DDEVICE = 8,
    GF_ZBUFFER = 16,
};

class CGraphics {
public:
    CGraphics(int nWidth, int nHeight, int nBitsPerPixel, BYTE byFlags);
    ~CGraphics();
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;

    int CreateDirectDraw();
    int CreateSurfaces();
    void SetFont(const char* pszFace, int nHeight, int nWidth, int nStyle = 0);
    void UpdateWindowRect();
    // Fills the whole back buffer (a null rectangle) with an RGB colour.
    void FillRect(const RECT* pRect, COLORREF crColor);
    SIZE PrintText(int nX, int nY, COLORREF crText, COLORREF crBack, const char* pszFormat, ...)
        __attribute__((format(printf, 6, 7)));
    void Present();

    BYTE m_byFlags;
    WORD m_wBitsPerPixel;
    WORD m_wWidth;
    WORD m_wHeight;
    RECT m_rcWindow;
    HWND m_hWnd;

    IDirectDraw7* m_pDirectDraw;
    IDirectDrawSurface7* m_pPrimary;
    IDirectDrawSurface7* m_pBackBuffer;
    HFONT m_hFont;
    IDirect3D7* m_pD3D;
    IDirect3DDevice7* m_pDevice;
    IDirectDrawSurface7* m_pZBuffer;
};

extern CGraphics* g_pGraphics;
