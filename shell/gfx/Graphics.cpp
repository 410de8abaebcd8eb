#include "shell/gfx/Graphics.h"

#include "platform/sdlwindow.h"
#include "platform/window.h"

#include <cstdarg>
#include <cstdio>

CGraphics* g_pGraphics = nullptr;

namespace {

constexpr COLORREF TRANSPARENT_BACK = 0x010101;  // the background colour that means "none"

template <class T>
void ReleaseInterface(T*& rp)
{
    if (rp) rp->Release();
    rp = nullptr;
}

// An RGB colour as a pixel of the display's 5-6-5 surfaces.
WORD ToPixel565(COLORREF c)
{
    return WORD(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

IDirectDrawSurface7* CreateSurface(IDirectDraw7* pDirectDraw, DWORD dwCaps, int nWidth, int nHeight)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = dwCaps;
    if (nWidth > 0) {
        desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = DWORD(nWidth);
        desc.dwHeight = DWORD(nHeight);
    }
    if (dwCaps & DDSCAPS_ZBUFFER) {
        desc.dwFlags |= DDSD_PIXELFORMAT;
        desc.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
        desc.ddpfPixelFormat.dwZBufferBitDepth = 16;
    }
    IDirectDrawSurface7* pSurface = nullptr;
    return pDirectDraw->CreateSurface(&desc, &pSurface, nullptr) == DD_OK ? pSurface : nullptr;
}

}  // namespace

CGraphics::CGraphics(int nWidth, int nHeight, int nBitsPerPixel, BYTE byFlags)
    : m_byFlags(byFlags),
      m_wBitsPerPixel(WORD(nBitsPerPixel)),
      m_wWidth(WORD(nWidth)),
      m_wHeight(WORD(nHeight)),
      m_rcWindow{},
      m_hWnd(nullptr),
      m_pDirectDraw(nullptr),
      m_pPrimary(nullptr),
      m_pBackBuffer(nullptr),
      m_hFont(nullptr),
      m_pD3D(nullptr),
      m_pDevice(nullptr),
      m_pZBuffer(nullptr)
{
}

CGraphics::~CGraphics()
{
    if (m_hFont) DeleteObject(m_hFont);
    ReleaseInterface(m_pDevice);
    ReleaseInterface(m_pD3D);
    ReleaseInterface(m_pZBuffer);
    ReleaseInterface(m_pBackBuffer);
    ReleaseInterface(m_pPrimary);
    ReleaseInterface(m_pDirectDraw);
}

int CGraphics::CreateDirectDraw()
{
    SDL_Window* pWindow = GetSdlWindow(m_hWnd);
    if (!pWindow) return 0;
    if (!m_pDirectDraw && DirectDrawCreateEx(pWindow, &m_pDirectDraw) != DD_OK) return 0;
    if (!(m_byFlags & GF_FULLSCREEN)) return m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_NORMAL) == DD_OK;
    if (m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK) return 0;
    return m_pDirectDraw->SetDisplayMode(m_wWidth, m_wHeight, m_wBitsPerPixel, 0, 0) == DD_OK;
}

int CGraphics::CreateSurfaces()
{
    if (!m_pDirectDraw) return 0;
    if (!m_pPrimary) m_pPrimary = CreateSurface(m_pDirectDraw, DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE, 0, 0);
    if (!m_pBackBuffer)
        m_pBackBuffer = CreateSurface(m_pDirectDraw, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, m_wWidth, m_wHeight);
    if (!m_pPrimary || !m_pBackBuffer) return 0;
    if (!(m_byFlags & GF_3DDEVICE)) return 1;
    if ((m_byFlags & GF_ZBUFFER) && !m_pZBuffer) {
        m_pZBuffer = CreateSurface(m_pDirectDraw, DDSCAPS_ZBUFFER, m_wWidth, m_wHeight);
        if (!m_pZBuffer || m_pBackBuffer->AddAttachedSurface(m_pZBuffer) != DD_OK) return 0;
    }
    if (!m_pD3D && m_pDirectDraw->QueryDirect3D(&m_pD3D) != DD_OK) return 0;
    if (!m_pDevice && m_pD3D->CreateDevice(IID_IDirect3DHALDevice, m_pBackBuffer, &m_pDevice) != DD_OK) return 0;
    return 1;
}

void CGraphics::SetFont(const char* pszFace, int nHeight, int nWidth, int nStyle)
{
    HFONT hFont = CreateFontA(nHeight, nWidth, 0, 0, FW_BOLD, nStyle == 1, nStyle == 2, nStyle == 3, ANSI_CHARSET, 0, 0,
                              NONANTIALIASED_QUALITY, 0, pszFace);
    if (!hFont) return;
    if (m_hFont) DeleteObject(m_hFont);
    m_hFont = hFont;
}

void CGraphics::UpdateWindowRect()
{
    if (m_byFlags & GF_WINDOWED) GetClientRect(m_hWnd, &m_rcWindow);
}

void CGraphics::FillRect(const RECT* pRect, COLORREF crColor)
{
    if (!m_pBackBuffer) return;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = ToPixel565(crColor);
    RECT rc = pRect ? *pRect : RECT{0, 0, m_wWidth, m_wHeight};
    m_pBackBuffer->Blt(&rc, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

SIZE CGraphics::PrintText(int nX, int nY, COLORREF crText, COLORREF crBack, const char* pszFormat, ...)
{
    SIZE size{0, 0};
    HDC hDC = nullptr;
    if (!m_pBackBuffer || m_pBackBuffer->GetDC(&hDC) != DD_OK) return size;
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (m_hFont) SelectObject(hDC, m_hFont);
    SetTextColor(hDC, crText);
    if (crBack == TRANSPARENT_BACK) {
        SetBkMode(hDC, TRANSPARENT);
    } else {
        SetBkMode(hDC, OPAQUE);
        SetBkColor(hDC, crBack);
    }
    const int nLength = int(std::char_traits<char>::length(szText));
    TextOutA(hDC, nX, nY, szText, nLength);
    GetTextExtentPoint32A(hDC, szText, nLength, &size);
    m_pBackBuffer->ReleaseDC(hDC);
    return size;
}

void CGraphics::Present()
{
    if (m_pPrimary && m_pBackBuffer) m_pPrimary->Blt(nullptr, m_pBackBuffer, nullptr, DDBLT_WAIT, nullptr);
}
