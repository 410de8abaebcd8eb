/*
 * Sets up and runs the DirectDraw display: it opens the display object, builds the primary surface
 * and back buffer, and offers clipped copies, fills, darkening and the present on top of them. The
 * window handle must be set first; then CreateDirectDraw comes before CreateSurfaces, which ends
 * by starting the 3-D device when the flags ask for one. Drawing goes to the back buffer and
 * reaches the screen through Present, by a flip in fullscreen or by a copy into the rectangle
 * UpdateWindowRect stored. Most surface operations run through CallAgain, which waits out busy
 * surfaces and restores lost ones. Release takes everything down and can be called repeatedly.
 */
#include "shell/gfx/Graphics.h"

#include "shell/core/log.h"
#include "shell/config/config.h"
#include "shell/gfx/Mouse.h"

#include "platform/sdlwindow.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

CGraphics* g_pGraphics = nullptr;

namespace {

// Bound on "ask again" loops: a surface that stays busy or lost gives up after this many tries.
constexpr int kMaxCallAgain = 64;

// Clears the pointer after dropping the reference, so a second call on the same member does
// nothing. Release() and the destructor rely on this.
template <class T> void ReleasePtr(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Holds a reference to a surface for as long as it lives.
class CHeldSurface {
public:
    // Takes its own reference next to the caller's. A null surface is allowed and makes both ends
    // no-ops.
    explicit CHeldSurface(IDirectDrawSurface7* p) : m_p(p)
    {
        if (m_p) m_p->AddRef();
    }
    ~CHeldSurface()
    {
        if (m_p) m_p->Release();
    }
    // A copy would release the single AddRef twice, so copying is disabled.
    CHeldSurface(const CHeldSurface&) = delete;
    CHeldSurface& operator=(const CHeldSurface&) = delete;

private:
    IDirectDrawSurface7* m_p;
};

}  // namespace

// wKey is a raw pixel in the surface's own format, not a COLORREF. Low and high bound are the same
// value, so just that one pixel value is keyed out.
void SetRawColorKey(IDirectDrawSurface7* pSurface, WORD wKey)
{
    if (!pSurface) return;
    DDCOLORKEY key{wKey, wKey};
    pSurface->SetColorKey(DDCKEY_SRCBLT, &key);
}

// Creates no display object and leaves m_hWnd null; the handle has to be filled in before
// CreateDirectDraw. The green depth of 5 is provisional until CreateSurfaces reads the primary's
// real masks. A successful D3DX start is remembered so that Release() can balance it exactly once.
CGraphics::CGraphics(int nWidth, int nHeight, int nBitsPerPixel, BYTE byFlags)
    : m_byGreenBits(5),
      m_byFlags(byFlags),
      m_wBitsPerPixel(WORD(nBitsPerPixel)),
      m_wWidth(WORD(nWidth)),
      m_wHeight(WORD(nHeight)),
      m_rcWindow{},
      m_dwRedMask(0),
      m_dwGreenMask(0),
      m_dwBlueMask(0),
      m_dwBitCount(0),
      m_ddsd{},
      m_pDirectDraw(nullptr),
      m_pBackBuffer(nullptr),
      m_pPrimary(nullptr),
      m_pClipper(nullptr),
      m_hWnd(nullptr),
      m_bySmallTexture(0),
      m_hFont(nullptr),
      m_pD3D(nullptr),
      m_pDevice(nullptr),
      m_pZBuffer(nullptr)
{
    m_bD3DX = SUCCEEDED(D3DXInitialize());
}

CGraphics::~CGraphics() { Release(); }

// op runs at least once, and busy and lost results draw on the same budget of 64 tries. Any other
// result, success or failure, is returned at once. When the budget runs out the last busy or lost
// code is returned, so FAILED() still holds for the caller.
template <class Op> HRESULT CGraphics::CallAgain(Op op, IDirectDrawSurface7* pSource)
{
    // The restore may release the source (the cursor reloads its picture): the calls keep it
    // alive, and bring it back too when it is the surface that was lost.
    CHeldSurface hold(pSource);
    HRESULT hr = DDERR_WASSTILLDRAWING;
    for (int i = 0; i < kMaxCallAgain; ++i) {
        hr = op();
        if (hr == DDERR_SURFACELOST) {
            RestoreSurfaces();
            // RestoreSurfaces handles the display's own surfaces and the cursor, so a source from
            // elsewhere has to be restored here or each retry would report it lost again.
            if (pSource && pSource->IsLost() == DDERR_SURFACELOST) pSource->Restore();
            continue;
        }
        if (hr != DDERR_WASSTILLDRAWING) return hr;
    }
    return hr;
}

// On a repeated call the existing DirectDraw object is kept, the device table is not rebuilt, and
// just the cooperative level and display mode are applied again. After a failure in that second
// part the object stays in m_pDirectDraw until Release().
int CGraphics::CreateDirectDraw()
{
    if (!m_pDirectDraw) {
        SDL_Window* pWindow = GetSdlWindow(m_hWnd);
        if (!pWindow || FAILED(DirectDrawCreateEx(pWindow, &m_pDirectDraw))) {
            m_pDirectDraw = nullptr;
            return 0;
        }
        // The device table needs the display, which the layer makes on the window.
        if (m_byFlags & GF_3DDEVICE) EnumerateDevices();
    }
    if (m_byFlags & GF_FULLSCREEN) {
        // DirectDraw accepts a mode change only from the exclusive owner, so the cooperative level
        // has to be set before SetDisplayMode.
        if (FAILED(m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE))) return 0;
        return SUCCEEDED(m_pDirectDraw->SetDisplayMode(m_wWidth, m_wHeight, m_wBitsPerPixel, 0, DDSDM_STANDARDVGAMODE));
    }
    return SUCCEEDED(m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_NORMAL));
}

// Builds from the front backwards: primary, pixel format, back buffer, then the device that
// renders into it. A 0 can leave some of these in their members; Release() frees whatever was
// made. m_ddsd is scratch space that each creation step overwrites.
int CGraphics::CreateSurfaces()
{
    if (!m_pDirectDraw) return 0;
    const bool bFull = (m_byFlags & GF_FULLSCREEN) != 0;
    const bool b3D = (m_byFlags & GF_3DDEVICE) != 0;

    m_ddsd = DDSURFACEDESC2{};
    m_ddsd.dwSize = sizeof m_ddsd;
    m_ddsd.dwFlags = DDSD_CAPS;
    m_ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | (b3D ? DDSCAPS_3DDEVICE : 0);
    if (bFull) {
        m_ddsd.dwFlags |= DDSD_BACKBUFFERCOUNT;
        m_ddsd.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        // Fullscreen asks for a flip chain with two back buffers and settles for one if that
        // fails. Windowed mode has no chain to shorten, so its first failure is final.
        m_ddsd.dwBackBufferCount = 2;
    }
    if (FAILED(m_pDirectDraw->CreateSurface(&m_ddsd, &m_pPrimary, nullptr))) {
        m_pPrimary = nullptr;
        if (!bFull) return 0;
        m_ddsd.dwBackBufferCount = 1;
        if (FAILED(m_pDirectDraw->CreateSurface(&m_ddsd, &m_pPrimary, nullptr))) {
            m_pPrimary = nullptr;
            return 0;
        }
    }

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    m_pPrimary->GetSurfaceDesc(&desc);
    m_dwBitCount = desc.ddpfPixelFormat.dwRGBBitCount;
    m_dwRedMask = desc.ddpfPixelFormat.dwRBitMask;
    m_dwGreenMask = desc.ddpfPixelFormat.dwGBitMask;
    m_dwBlueMask = desc.ddpfPixelFormat.dwBBitMask;
    // Tells 5-6-5 from 5-5-5 by the green mask: 0x07E0 is 2016, which gives 6 bits, while 0x03E0
    // is 992, which gives 5. DarkenRect picks its mask from this through Is565().
    m_byGreenBits = m_dwGreenMask >= 1024 ? 6 : 5;

    if (bFull) {
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        // The chain already contains the back buffer. GetAttachedSurface adds a reference to it,
        // which is why Release() drops it separately from the primary.
        if (FAILED(m_pPrimary->GetAttachedSurface(&caps, &m_pBackBuffer))) {
            m_pBackBuffer = nullptr;
            return 0;
        }
    } else {
        // Windowed, the game's screen is its window, not the desktop: a back buffer of the
        // desktop's size would put the viewport and the present's copy out of step with it.
        RECT rcClient{};
        GetClientRect(m_hWnd, &rcClient);
        // The larger of client area and configured size is taken per axis: a 1000x500 client with
        // an 800x600 setting gives 1000x600. Present copies m_wWidth by m_wHeight out of this
        // surface, so it must never be smaller than that.
        const int nScreenW = std::max(int(rcClient.right - rcClient.left), int(m_wWidth));
        const int nScreenH = std::max(int(rcClient.bottom - rcClient.top), int(m_wHeight));
        if (b3D) {
            m_ddsd = DDSURFACEDESC2{};
            m_ddsd.dwSize = sizeof m_ddsd;
            m_ddsd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            m_ddsd.dwWidth = DWORD(nScreenW);
            m_ddsd.dwHeight = DWORD(nScreenH);
            // Direct3D can render only into a surface created with the 3DDEVICE capability, which
            // CreateSurface() does not request. Without 3-D a plain system-memory surface is
            // enough.
            m_ddsd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
            if (FAILED(m_pDirectDraw->CreateSurface(&m_ddsd, &m_pBackBuffer, nullptr))) m_pBackBuffer = nullptr;
        } else {
            m_pBackBuffer = CreateSurface(nScreenW, nScreenH, 1);
        }
        if (!m_pBackBuffer) return 0;
        if (FAILED(m_pDirectDraw->CreateClipper(0, &m_pClipper, nullptr))) {
            m_pClipper = nullptr;
            return 0;
        }
        m_pClipper->SetHWnd(0, m_hWnd);
        m_pPrimary->SetClipper(m_pClipper);
        ReleasePtr(m_pClipper);  // the primary keeps it
    }
    if (!b3D) return 1;
    return CreateDevice();
}

void CGraphics::UpdateWindowRect()
{
    // The layer's primary surface is the window's client area, so client coordinates are already
    // the coordinates the present copies into.
    if (m_byFlags & GF_WINDOWED) GetClientRect(m_hWnd, &m_rcWindow);
}

// The caller owns the returned surface and must release it. Null comes back for a size of zero or
// less, before CreateDirectDraw has succeeded, or when creation fails. The previous contents of
// m_ddsd are lost.
IDirectDrawSurface7* CGraphics::CreateSurface(int nWidth, int nHeight, int bSystemMemory)
{
    if (!m_pDirectDraw || nWidth <= 0 || nHeight <= 0) return nullptr;
    m_ddsd = DDSURFACEDESC2{};
    m_ddsd.dwSize = sizeof m_ddsd;
    m_ddsd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    m_ddsd.dwWidth = DWORD(nWidth);
    m_ddsd.dwHeight = DWORD(nHeight);
    m_ddsd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (bSystemMemory ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
    IDirectDrawSurface7* pSurface = nullptr;
    if (FAILED(m_pDirectDraw->CreateSurface(&m_ddsd, &pSurface, nullptr))) return nullptr;
    return pSurface;
}

// Turns a colour into the pixel value the surface would hold for it. CLR_INVALID instead means
// "whatever the top-left pixel is", which lets a picture supply its own key colour. Returns 0 for
// a null surface or a failed lock, which cannot be told apart from a black pixel.
DWORD CGraphics::MatchColor(IDirectDrawSurface7* pSurface, COLORREF crColor)
{
    if (!pSurface) return 0;
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pSurface->GetPixelFormat(&pf);
    DWORD dwWord = 0;
    if (crColor == CLR_INVALID) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        if (FAILED(CallAgain([&] { return pSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr); })))
            return 0;
        std::memcpy(&dwWord, desc.lpSurface, sizeof(WORD));  // a 16-bit surface: one pixel
        pSurface->Unlock(nullptr);
    } else {
        // The pixel GDI would write for the colour, without touching the surface.
        dwWord = ColorRefToPixel(pSurface->Format(), crColor);
    }
    // Keeps just the bits one pixel has: at 16 bits the mask is 0xFFFF. A 32-bit format skips the
    // mask, because shifting a 32-bit value by 32 is undefined.
    return pf.dwRGBBitCount > 31 ? dwWord : dwWord & ((1u << pf.dwRGBBitCount) - 1);
}

void CGraphics::SetColorKey(IDirectDrawSurface7* pSurface, COLORREF crColor)
{
    if (!pSurface) return;
    // Black needs no format lookup, so 0 goes straight through as pixel 0. CLR_INVALID reaches
    // MatchColor and keys on the surface's first pixel.
    SetRawColorKey(pSurface, crColor == 0 ? 0 : WORD(MatchColor(pSurface, crColor)));
}

namespace {

// Keeps a copy inside its source surface: a source rectangle reaching outside moves the
// destination with it, so what is drawn is exactly the part that exists.
bool ClampToSource(IDirectDrawSurface7* pSource, int& nX, int& nY, RECT& rc)
{
    // With rc.left = -5 and nX = 10 the copy starts at source column 0 and screen column 15. Its
    // right end on screen stays where it was, so a copy already clipped to the screen remains
    // inside it.
    const LONG w = LONG(pSource->Width()), h = LONG(pSource->Height());
    if (rc.left < 0) {
        nX -= rc.left;
        rc.left = 0;
    }
    if (rc.top < 0) {
        nY -= rc.top;
        rc.top = 0;
    }
    rc.right = std::min(rc.right, w);
    rc.bottom = std::min(rc.bottom, h);
    return rc.right > rc.left && rc.bottom > rc.top;
}

}  // namespace

// Clips against the screen first and the source second, on a local copy, so the caller's rectangle
// is untouched. Returns 0 when nothing is left to draw. It has its own retry loop because a lost
// surface ends the copy here instead of repeating it.
int CGraphics::BltFast(int nX, int nY, IDirectDrawSurface7* pSource, RECT* pSrcRect, int bKeyed)
{
    if (!m_pBackBuffer || !pSource || !pSrcRect) return 0;
    RECT rc = *pSrcRect;
    if (nX < 0) {
        // A negative position cuts the hidden part off the source: nX = -20 advances the left edge
        // by 20 and draws from column 0.
        rc.left -= nX;
        nX = 0;
    }
    if (nY < 0) {
        rc.top -= nY;
        nY = 0;
    }
    const int nMaxX = m_wWidth - 1, nMaxY = m_wHeight - 1;
    if (nX > nMaxX || nY > nMaxY) return 0;
    // Limits the width so the exclusive right edge is at most m_wWidth - 1. On an 800-wide screen,
    // nX = 700 with a 200-wide source leaves 799 - 700 = 99 columns.
    if (rc.right - rc.left + nX > nMaxX) rc.right = rc.left - nX + nMaxX;
    if (rc.bottom - rc.top + nY > nMaxY) rc.bottom = rc.top - nY + nMaxY;
    if (rc.right <= rc.left || rc.bottom <= rc.top) return 0;
    if (!ClampToSource(pSource, nX, nY, rc)) return 0;
    const DWORD dwFlags = DDBLTFAST_WAIT | (bKeyed ? DDBLTFAST_SRCCOLORKEY : 0);
    for (int i = 0; i < kMaxCallAgain; ++i) {
        HRESULT hr = m_pBackBuffer->BltFast(DWORD(nX), DWORD(nY), pSource, &rc, dwFlags);
        if (hr == DDERR_WASSTILLDRAWING) continue;
        if (hr == DDERR_SURFACELOST) {
            RestoreSurfaces();  // the copy is dropped; its caller draws it again next frame
            return 0;
        }
        return SUCCEEDED(hr);
    }
    return 0;
}

// Draws directly on the primary, bypassing the back buffer. The position is clipped against the
// source only, not the screen. The source is handed to CallAgain because the restore on a lost
// surface can reload, and so release, the very picture being copied.
int CGraphics::BltFront(int nX, int nY, IDirectDrawSurface7* pSource, RECT* pSrcRect, int bKeyed)
{
    if (!m_pPrimary || !pSource || !pSrcRect) return 0;
    RECT rc = *pSrcRect;
    if (!ClampToSource(pSource, nX, nY, rc)) return 0;
    HRESULT hr;
    if (m_byFlags & GF_FULLSCREEN) {
        const DWORD dwFlags = DDBLTFAST_WAIT | (bKeyed ? DDBLTFAST_SRCCOLORKEY : 0);
        hr = CallAgain([&] { return m_pPrimary->BltFast(DWORD(nX), DWORD(nY), pSource, &rc, dwFlags); }, pSource);
    } else {
        // The windowed primary carries a clipper, and DirectDraw's BltFast does not work with one,
        // so this branch uses Blt with a full destination rectangle of the same size.
        RECT rcDst{nX, nY, nX + (rc.right - rc.left), nY + (rc.bottom - rc.top)};
        const DWORD dwFlags = DDBLT_WAIT | (bKeyed ? DDBLT_KEYSRC : 0);
        hr = CallAgain([&] { return m_pPrimary->Blt(&rcDst, pSource, &rc, dwFlags, nullptr); }, pSource);
    }
    return SUCCEEDED(hr);
}

// The windowed copy is unscaled: both rectangles are m_wWidth by m_wHeight, and only the origin
// comes from m_rcWindow. UpdateWindowRect must therefore have run after the window was last
// changed.
int CGraphics::Present()
{
    if (!m_pPrimary || !m_pBackBuffer) return 0;
    if (m_byFlags & GF_FULLSCREEN) return SUCCEEDED(m_pPrimary->Flip(nullptr, DDFLIP_WAIT));
    RECT rcSrc{0, 0, m_wWidth, m_wHeight};
    RECT rcDst{m_rcWindow.left, m_rcWindow.top, m_rcWindow.left + m_wWidth, m_rcWindow.top + m_wHeight};
    return SUCCEEDED(CallAgain([&] { return m_pPrimary->Blt(&rcDst, m_pBackBuffer, &rcSrc, DDBLT_WAIT, nullptr); }));
}

int CGraphics::GetBackBufferDC(HDC* phDC)
{
    if (!phDC) return 0;
    *phDC = nullptr;
    if (!m_pBackBuffer) return 0;
    HRESULT hr = CallAgain([&] { return m_pBackBuffer->GetDC(phDC); });
    if (FAILED(hr)) *phDC = nullptr;
    return *phDC != nullptr;
}

// Pairs with a successful GetBackBufferDC. The handle is cleared afterwards, so calling it again,
// or after a failed get, does nothing.
void CGraphics::ReleaseBackBufferDC(HDC* phDC)
{
    if (!phDC || !*phDC || !m_pBackBuffer) return;
    CallAgain([&] { return m_pBackBuffer->ReleaseDC(*phDC); });
    *phDC = nullptr;
}

// A null rectangle fills the whole surface. A given one is clamped to the screen size, whatever
// surface is passed, and returns 0 when it ends up empty. The caller's rectangle is not changed.
int CGraphics::FillRect(IDirectDrawSurface7* pSurface, const RECT* pRect, COLORREF crColor)
{
    if (!pSurface) return 0;
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = crColor == 0 ? 0 : MatchColor(pSurface, crColor);
    RECT rc{};
    RECT* pDst = nullptr;
    if (pRect) {
        rc = *pRect;
        if (rc.left < 1) rc.left = 0;
        if (rc.top < 1) rc.top = 0;
        if (rc.right > m_wWidth - 2) rc.right = m_wWidth - 1;
        if (rc.bottom > m_wHeight - 2) rc.bottom = m_wHeight - 1;
        if (rc.right - rc.left < 1 || rc.bottom - rc.top < 1) return 0;
        pDst = &rc;
    }
    return SUCCEEDED(CallAgain([&] { return pSurface->Blt(pDst, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx); }));
}

// Halves the brightness of 16-bit pixels in place, two at a time. The rectangle is not clamped
// here, so it has to lie within the back buffer already.
void CGraphics::DarkenRect(const RECT* pRect)
{
    if (!pRect || !m_pBackBuffer) return;
    RECT rc = *pRect;
    if ((rc.right - rc.left) & 1) rc.right -= 1;  // pixels are halved in pairs
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(CallAgain([&] { return m_pBackBuffer->Lock(&rc, &desc, DDLOCK_WAIT, nullptr); }))) return;
    // After the shift each channel's lowest bit has slid into the top of its neighbour; the mask
    // clears those bits. White 0xFFFF in 5-6-5 becomes 0x7FFF, then 0x7BEF: red 15, green 31, blue
    // 15.
    const uint32_t dwMask = Is565() ? 0x7BEF7BEFu : 0x3DEF3DEFu;
    const int nPairs = (rc.right - rc.left) / 2;
    BYTE* pRow = static_cast<BYTE*>(desc.lpSurface);
    for (LONG y = rc.top; y < rc.bottom; ++y, pRow += desc.lPitch) {
        for (int i = 0; i < nPairs; ++i) {
            uint32_t dw;
            // memcpy is used because a pair can begin at an odd pixel, where the address is not
            // 4-byte aligned.
            std::memcpy(&dw, pRow + i * 4, 4);
            dw = (dw >> 1) & dwMask;
            std::memcpy(pRow + i * 4, &dw, 4);
        }
    }
    m_pBackBuffer->Unlock(&rc);
}

// Clips to a window and returns the position relative to that window's corner. With nLeft 100,
// nRight 199, nX 90 and source columns 0 to 50, w goes from 49 to 39, the source becomes 10 to 49
// and the position 0. Nothing is written back when the result is 0.
int CGraphics::ClipRect(int* pnX, int* pnY, RECT* pSrcRect, int nLeft, int nTop, int nRight, int nBottom)
{
    int nX = *pnX, nY = *pnY;
    int w = pSrcRect->right - pSrcRect->left - 1;
    int h = pSrcRect->bottom - pSrcRect->top - 1;
    if (nX > nRight || nY > nBottom || nX + w < nLeft || nY + h < nTop) return 0;
    int nX2 = nX, nY2 = nY;
    if (nX < nLeft) {
        w -= nLeft - nX;
        nX2 = nLeft;
    }
    if (nX2 + w > nRight) w = nRight - nX2;
    if (nY < nTop) {
        h -= nTop - nY;
        nY2 = nTop;
    }
    if (nY2 + h > nBottom) h = nBottom - nY2;
    if (w <= 0 || h <= 0) return 0;
    pSrcRect->left += nX2 - nX;
    pSrcRect->top += nY2 - nY;
    pSrcRect->right = pSrcRect->left + w;
    pSrcRect->bottom = pSrcRect->top + h;
    *pnX = nX2 - nLeft;
    *pnY = nY2 - nTop;
    return 1;
}

// Edits the rectangle in place even when it returns 0 for an empty result.
int CGraphics::ClampRectToScreen(RECT* pRect) const
{
    if (pRect->left < 0) pRect->left = 0;
    if (pRect->top < 0) pRect->top = 0;
    if (pRect->right >= m_wWidth) pRect->right = m_wWidth - 1;
    if (pRect->bottom >= m_wHeight) pRect->bottom = m_wHeight - 1;
    return pRect->right - pRect->left > 0 && pRect->bottom - pRect->top > 0;
}

// The back buffer comes up twice so that, if it could not be restored before the primary, it gets
// another try afterwards. Restoring brings back memory, not pictures, so the cursor is told to
// reload its image.
void CGraphics::RestoreSurfaces()
{
    for (IDirectDrawSurface7* p : {m_pBackBuffer, m_pPrimary, m_pZBuffer, m_pBackBuffer})
        if (p && p->IsLost() == DDERR_SURFACELOST) p->Restore();
    if (g_pMouse) g_pMouse->ReloadSurface();
}

IDirectDrawSurface7* CGraphics::ShowSplash(const char* pszFile)
{
    IDirectDrawSurface7* pSplash = nullptr;
    int nWidth = 0, nHeight = 0;
    if (!LoadImage(pszFile, &pSplash, &nWidth, &nHeight, 1, 1)) pSplash = nullptr;
    FillRect(m_pBackBuffer, nullptr, 0);
    if (pSplash) {
        RECT rc{0, 0, nWidth, nHeight};
        // A picture larger than the screen gives a negative position, which BltFast crops evenly:
        // 1024 on 800 starts at -112.
        BltFast((m_wWidth - nWidth) / 2, (m_wHeight - nHeight) / 2, pSplash, &rc, 0);
    }
    Present();
    return pSplash;
}

// The display mode is restored while DirectDraw still exists. The device goes before the back
// buffer it renders into, and DirectDraw goes after its surfaces.
void CGraphics::Release()
{
    if ((m_byFlags & GF_FULLSCREEN) && m_pDirectDraw) m_pDirectDraw->RestoreDisplayMode();
    ReleasePtr(m_pZBuffer);
    ReleaseDevice();
    ReleasePtr(m_pBackBuffer);
    ReleasePtr(m_pPrimary);
    ReleasePtr(m_pClipper);
    ReleasePtr(m_pDirectDraw);
    if (m_bD3DX) {
        D3DXUninitialize();
        m_bD3DX = false;
    }
    ReleaseFont();
}
