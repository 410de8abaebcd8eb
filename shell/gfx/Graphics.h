#pragma once
// The one display device: a primary surface with a back buffer, the 3-D device that renders into
// the back buffer, and the 2-D services every screen uses on top of them (clipped copies, text,
// fills, darkening, alpha blending, present, lost-surface recovery). Image and texture loaders of
// the ".dat" format are members too (Image.cpp).

#include "platform/d3ddevice.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum GraphicsFlags : BYTE {
    GF_WINDOWED = 1,
    GF_FULLSCREEN = 2,
    GF_3DDEVICE = 8,
    GF_ZBUFFER = 16,
};

constexpr int DEVICE_INFO_MAX = 7;
constexpr int DEVICE_MODE_MAX = 11;

struct DisplayModeInfo {
    DWORD dwWidth, dwHeight, dwBits;
};

// One 3-D device of a driver, as the device table keeps it.
struct DeviceInfo {
    char szDescription[40];
    GUID* pDeviceGUID;
    GUID* pDriverGUID;  // null for the primary display driver
    GUID driverGUID;
    GUID deviceGUID;
    D3DDEVICEDESC7 ddDesc;
    DisplayModeInfo aModes[DEVICE_MODE_MAX];
    BYTE byModeCount;
    BYTE byHardware;
};

// The chosen record for -1 (an empty record when none was retained); null for another index at
// or above the record count.
const DeviceInfo* GetDeviceInfo(int nIndex);

// The background colour of PrintText that stands for a transparent background.
constexpr COLORREF PRINTTEXT_TRANSPARENT = 0x010101;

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

    IDirectDrawSurface7* CreateSurface(int nWidth, int nHeight, int bSystemMemory);
    DWORD MatchColor(IDirectDrawSurface7* pSurface, COLORREF crColor);
    void SetColorKey(IDirectDrawSurface7* pSurface, COLORREF crColor);

    int BltFast(int nX, int nY, IDirectDrawSurface7* pSource, RECT* pSrcRect, int bKeyed);
    int BltFront(int nX, int nY, IDirectDrawSurface7* pSource, RECT* pSrcRect, int bKeyed);
    int Present();
    // 1 with a device context of the back buffer in *phDC; 0 (and null) when there is none.
    int GetBackBufferDC(HDC* phDC);
    void ReleaseBackBufferDC(HDC* phDC);
    SIZE PrintText(IDirectDrawSurface7* pSurface, int nX, int nY, COLORREF crText, COLORREF crBack,
                   const char* pszFormat, ...) __attribute__((format(printf, 7, 8)));
    int FillRect(IDirectDrawSurface7* pSurface, const RECT* pRect, COLORREF crColor);
    void DarkenRect(const RECT* pRect);
    static int ClipRect(int* pnX, int* pnY, RECT* pSrcRect, int nLeft, int nTop, int nRight, int nBottom);
    int ClampRectToScreen(RECT* pRect) const;
    void BeginAlphaBlend(DWORD dwSrcBlend, DWORD dwDestBlend, DWORD dwFactor);
    void EndAlphaBlend();
    void RestartScene();
    void RestoreSurfaces();
    void Release();

    // Image and texture loaders (Image.cpp). Run data and raw pixels come with their word count:
    // nothing is read past it. 0 means nothing was made.
    // LoadImage's surface is in and out: with the create flag, once the file is read, the surface
    // the caller held is released and replaced by the new one (null when none could be made and
    // filled); without it the caller's surface is written.
    // The texture loaders' texture is out only: it is set to the texture made, or to null. What it
    // held before is neither read nor released, so a caller that reloads releases its own first.
    int LoadImage(const char* pszFile, IDirectDrawSurface7** ppSurface, int* pnWidth, int* pnHeight, int bCreate,
                  int bSystemMemory);
    int LoadTexture(const char* pszFile, IDirectDrawSurface7** ppTexture, int* pnWidth, int* pnHeight);
    int CreateTextureFromPixels(const WORD* pPixels, size_t nWords, int nWidth, int nHeight,
                                IDirectDrawSurface7** ppTexture, int bRunLength, int bKey);
    int CreateTextureFromRle(const WORD* pRuns, size_t nWords, int nWidth, int nHeight, IDirectDrawSurface7** ppTexture,
                             WORD* pwKey);
    int LoadKeyedTexture(const char* pszFile, IDirectDrawSurface7** ppTexture);
    int LoadBmpTexture(const char* pszFile, IDirectDrawSurface7** ppTexture);

    // Start-up's splash: the picture loaded into a new system-memory surface, the back buffer
    // cleared, the picture copied centred without key and presented. The surface is the caller's
    // (null when the picture could not be loaded; the black screen is presented all the same).
    IDirectDrawSurface7* ShowSplash(const char* pszFile);

    IDirectDrawSurface7* GetBackBuffer() const { return m_pBackBuffer; }
    IDirectDrawSurface7* GetPrimary() const { return m_pPrimary; }
    IDirectDraw7* GetDirectDraw() const { return m_pDirectDraw; }
    IDirect3DDevice7* GetDevice() const { return m_pDevice; }
    bool Is565() const { return m_byGreenBits == 6; }
    // The device's projection and view matrices; 0 without a device.
    int GetViewProjection(D3DMATRIX* pProj, D3DMATRIX* pView) const;

    BYTE m_byGreenBits;
    BYTE m_byFlags;
    WORD m_wBitsPerPixel;
    WORD m_wWidth;
    WORD m_wHeight;
    RECT m_rcWindow;
    DWORD m_dwRedMask;
    DWORD m_dwGreenMask;
    DWORD m_dwBlueMask;
    DWORD m_dwBitCount;
    DDSURFACEDESC2 m_ddsd;
    IDirectDraw7* m_pDirectDraw;
    IDirectDrawSurface7* m_pBackBuffer;
    IDirectDrawSurface7* m_pPrimary;
    IDirectDrawClipper* m_pClipper;
    HWND m_hWnd;
    BYTE m_bySmallTexture;
    HFONT m_hFont;
    IDirect3D7* m_pD3D;
    IDirect3DDevice7* m_pDevice;
    IDirectDrawSurface7* m_pZBuffer;

private:
    bool m_bD3DX = false;
    // Repeats op while it reports a busy surface, and after a restore while it reports a lost
    // one; bounded, so a surface that never comes back cannot hang the frame. pSource, the
    // surface op copies from, stays alive across the restore and is restored with the rest.
    template <class Op> HRESULT CallAgain(Op op, IDirectDrawSurface7* pSource = nullptr);
    // The 3-D device and the text font (GraphicsDevice.cpp).
    void EnumerateDevices();
    int CreateDevice();
    int CreateZBuffer();
    void ReleaseDevice();
    void ReleaseFont();
    // A texture of the loaders: the small-texture path's 16-bit surface (managed or in system
    // memory; *pb565 tells its format) or the A1R5G5B5 texture helper's (its size may grow).
    IDirectDrawSurface7* NewTexture(DWORD* pdwWidth, DWORD* pdwHeight, bool bManaged, bool* pb565);
};

extern CGraphics* g_pGraphics;

// The device's start state: the camera's first projection and view, the lights the device can
// do, stage and render states, the item database's default material and the configured gamma.
void InitDirect3DState();

// The source colour key set directly to a pixel value.
void SetRawColorKey(IDirectDrawSurface7* pSurface, WORD wKey);
