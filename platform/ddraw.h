#pragma once
// 16-bit surfaces in the DirectDraw 7 vocabulary over OpenGL. The primary (front) surface and the
// back buffer are GL framebuffers; every other surface is a CPU pixel array whose GL texture is
// uploaded when it is first drawn after a change. Copies onto a framebuffer are textured quads in
// the frame's draw order; copies between CPU surfaces are CPU copies. Every copy clips to both
// surfaces. A surface outlives the device safely: after the display is released it is CPU only.

#include "platform/d3dtypes.h"
#include "platform/gdi.h"
#include "platform/pixelformat.h"
#include "platform/refcount.h"

#include <memory>
#include <vector>

struct SDL_Window;
class CGfxContext;
class IDirect3D7;

// Results
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = HRESULT(0x80004005);
constexpr HRESULT DDERR_INVALIDPARAMS = HRESULT(0x80070057);
constexpr HRESULT DDERR_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT DDERR_INVALIDRECT = HRESULT(0x88760096);
constexpr HRESULT DDERR_NOCOLORKEY = HRESULT(0x887600D7);
constexpr HRESULT DDERR_NOTLOCKED = HRESULT(0x88760248);
constexpr HRESULT DDERR_SURFACEBUSY = HRESULT(0x887601AE);
constexpr HRESULT DDERR_SURFACELOST = HRESULT(0x887601C2);
constexpr HRESULT DDERR_WASSTILLDRAWING = HRESULT(0x8876021C);
constexpr HRESULT DDERR_NOTFOUND = HRESULT(0x887600FF);
constexpr HRESULT DDERR_CANTCREATEDC = HRESULT(0x8876024D);
constexpr HRESULT DDERR_NODC = HRESULT(0x8876024A);

// Cooperative levels
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
constexpr DWORD DDSDM_STANDARDVGAMODE = 0x00000001;
constexpr DWORD DDEDM_STANDARDVGAMODES = 0x00000002;

// Surface description fields
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
constexpr DWORD DDSD_TEXTURESTAGE = 0x00100000;

// Surface capabilities
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
constexpr DWORD DDSCAPS_MIPMAP = 0x00400000;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x00000010;

// Pixel format flags
constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
constexpr DWORD DDPF_FOURCC = 0x00000004;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;
constexpr DWORD DDPF_ZBUFFER = 0x00000400;
constexpr DWORD DDPF_LUMINANCE = 0x00020000;
constexpr DWORD DDPF_BUMPLUMINANCE = 0x00040000;
constexpr DWORD DDPF_BUMPDUDV = 0x00080000;

// Lock, Blt, BltFast, Flip, colour keys
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x00010000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDFLIP_WAIT = 0x00000001;
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwZBufferBitDepth;
    };
    DWORD dwRBitMask, dwGBitMask, dwBBitMask, dwRGBAlphaBitMask;
};

struct DDSCAPS2 {
    DWORD dwCaps, dwCaps2, dwCaps3, dwCaps4;
};

struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;  // bytes per row of a lock
    DWORD dwBackBufferCount;
    DWORD dwMipMapCount;
    DWORD dwTextureStage;
    void* lpSurface;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
};

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;
    DDCOLORKEY ddckSrcColorkey;
};

struct DDGAMMARAMP {
    WORD red[256], green[256], blue[256];
};

class IDirectDrawSurface7;

// One line of text as GDI lays it out: glyph coverage placed in surface pixels and solid bars
// (underline, strike-out), all clipped to box, drawn in one colour. Overlapping glyphs take the
// larger coverage.
struct TextGlyph {
    uint64_t key;          // the face and size, and the code point: one key, one coverage
    int x, y, w, h;        // where the coverage's top-left lands
    const BYTE* coverage;  // w x h, 0..255
};
struct TextRun {
    RECT box;
    std::vector<TextGlyph> glyphs;
    std::vector<RECT> bars;
};

// The 16-bit RGB pixel format description of fmt.
DDPIXELFORMAT PixelFormatOf(EPixelFormat fmt);

// The gamma ramp of the primary surface, applied on the way to the screen.
class IDirectDrawGammaControl : public CRefCounted<IDirectDrawGammaControl> {
public:
    HRESULT GetGammaRamp(DWORD flags, DDGAMMARAMP* ramp);
    HRESULT SetGammaRamp(DWORD flags, const DDGAMMARAMP* ramp);

private:
    friend class IDirectDrawSurface7;
    explicit IDirectDrawGammaControl(std::shared_ptr<CGfxContext> ctx) : m_pCtx(std::move(ctx)) {}
    std::weak_ptr<CGfxContext> m_pCtx;
};

class IDirectDrawClipper : public CRefCounted<IDirectDrawClipper> {
public:
    HRESULT SetHWnd(DWORD flags, HWND hwnd);
};

enum class ESurfaceKind : uint8_t { Memory, Framebuffer, ZBuffer };

class IDirectDrawSurface7 : public CRefCounted<IDirectDrawSurface7> {
public:
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event);
    HRESULT Unlock(RECT* rect);
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* src, RECT* srcRect, DWORD flags);
    HRESULT Blt(RECT* dstRect, IDirectDrawSurface7* src, RECT* srcRect, DWORD flags, DDBLTFX* fx);
    HRESULT Flip(IDirectDrawSurface7* target, DWORD flags);
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT GetDC(HDC* dc);
    HRESULT ReleaseDC(HDC dc);
    HRESULT IsLost();
    HRESULT Restore();
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
    HRESULT GetPixelFormat(DDPIXELFORMAT* pf);
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out);
    HRESULT AddAttachedSurface(IDirectDrawSurface7* surface);
    HRESULT SetClipper(IDirectDrawClipper* clipper);
    // Stands for QueryInterface(IID_IDirectDrawGammaControl): only the primary surface has one.
    HRESULT QueryGammaControl(IDirectDrawGammaControl** out);

    // Marks the surface lost, as a display-mode change would; Restore brings it back.
    void ForceLost() { m_bLost = true; }

    // Layer internals (the device, GDI and tests use them).
    DWORD Width() const { return m_dwWidth; }
    DWORD Height() const { return m_dwHeight; }
    EPixelFormat Format() const { return m_eFormat; }
    ESurfaceKind Kind() const { return m_eKind; }
    bool IsPrimary() const { return m_bPrimary; }
    bool HasColorKey() const { return m_bHasKey; }
    WORD ColorKey() const { return m_wKey; }
    bool HasZBuffer() const { return m_pZBuffer != nullptr; }
    // Binds this CPU surface's texture (uploading the changed rectangle first) to a GL texture
    // unit; the key mask goes to keyUnit when the surface has a colour key. sampled: the pixels
    // the draw reads (null: any). False when there is no display.
    bool BindTexture(int unit, int keyUnit, bool* hasKeyMask, const RECT* sampled = nullptr);
    // Makes this framebuffer surface the GL draw target; false when it is not one or is gone.
    // overwritesColor: what follows writes every pixel's colour (a whole clear), so colour the
    // surface still owes from a present need not be copied in first.
    bool BindAsTarget(bool overwritesColor = false);
    // Pixel services for device contexts: COLORREF colours, rectangles clipped to the surface.
    void FillRgb(const RECT& r, COLORREF c);
    void InvertRgb(const RECT& r);
    // coverage: w x h bytes, 0 = untouched, 255 = the colour.
    void DrawCoverage(int x, int y, int w, int h, const BYTE* coverage, COLORREF c);
    void DrawTextRun(const TextRun& run, COLORREF c);
    COLORREF ReadRgb(int x, int y);
    // Whole-surface read of a framebuffer or memory surface as RGBA8 (rows top first).
    bool ReadRgba(std::vector<uint32_t>& out);
    void DropGl();  // the display is going away: forget GL objects without GL calls

private:
    friend class IDirectDraw7;
    friend class CGfxContext;
    friend class CRefCounted<IDirectDrawSurface7>;
    IDirectDrawSurface7() = default;
    ~IDirectDrawSurface7();
    HRESULT CopyFrom(const RECT& dst, IDirectDrawSurface7* src, const RECT& srcRect, bool keyed, WORD key);
    HRESULT Fill(const RECT& dst, WORD pixel);
    bool ReadFramebuffer(const RECT& r, std::vector<WORD>& out);
    void WriteFramebuffer(const RECT& r, const WORD* pixels);
    HRESULT PresentFrom(IDirectDrawSurface7* back, const RECT& dst, const RECT& src);
    bool HandOverColor(IDirectDrawSurface7* back);
    void Settle(bool overwritesColor);
    void MarkChanged(const RECT& r);
    void PullGpu();
    bool Upload();
    bool CopyFramebufferOnGpu(const RECT& dst, IDirectDrawSurface7* src, const RECT& srcAt);
    std::shared_ptr<CGfxContext> Context() const { return m_pCtx.lock(); }
    RECT Bounds() const { return RECT{0, 0, LONG(m_dwWidth), LONG(m_dwHeight)}; }
    void ShowIfPrimary(CGfxContext* ctx);
    class TargetScope;

    ESurfaceKind m_eKind = ESurfaceKind::Memory;
    EPixelFormat m_eFormat = EPixelFormat::R5G6B5;
    DWORD m_dwWidth = 0, m_dwHeight = 0;
    DDSCAPS2 m_caps{};
    bool m_bPrimary = false;
    bool m_bLost = false;
    bool m_bHasKey = false;
    WORD m_wKey = 0;
    std::vector<WORD> m_pixels;  // memory surfaces; the lock copy of a framebuffer
    int m_nLocks = 0;
    RECT m_lockRect{};
    DWORD m_dwLockFlags = 0;
    HDC m_hDC = nullptr;
    std::weak_ptr<CGfxContext> m_pCtx;
    IDirectDrawSurface7* m_pBackBuffer = nullptr;  // the flipping chain's back buffer (primary only)
    IDirectDrawSurface7* m_pZBuffer = nullptr;
    // GL objects (0 when none or the display is gone)
    unsigned m_glTex = 0, m_glKeyTex = 0, m_glFbo = 0, m_glDepth = 0;
    // Memory surfaces: the pixels changed since their upload, the key mask's pixels to build
    // again (and the key it was built for), and where the texture holds pixels copied into it on
    // the GPU that the CPU array has not got yet. Empty rectangles: nothing.
    RECT m_rcDirty{}, m_rcKeyDirty{}, m_rcGpuNewer{};
    WORD m_wMaskKey = 0;
    // Framebuffers: a present handed the back buffer's colour texture to the primary. Until the
    // back buffer is used again its colour is the primary's (m_pColorFrom), copied back only
    // when something other than a whole clear comes first.
    IDirectDrawSurface7* m_pColorFrom = nullptr;
    IDirectDrawSurface7* m_pColorTo = nullptr;
};

typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

// Points slot at s (which may be null), holding a reference to it in place of the one it held.
void HoldSurface(IDirectDrawSurface7*& slot, IDirectDrawSurface7* s);

struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
};

typedef HRESULT (*LPDDENUMMODESCALLBACK2)(DDSURFACEDESC2* desc, void* context);
typedef BOOL (*LPDDENUMCALLBACKEXA)(GUID* guid, char* description, char* name, void* context, void* monitor);

// The display: one window, its GL context, the surfaces made on it.
class IDirectDraw7 : public CRefCounted<IDirectDraw7> {
public:
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD flags);
    HRESULT RestoreDisplayMode();
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void* outer);
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, void* outer);
    HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, void* context, LPDDENUMMODESCALLBACK2 cb);
    HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation);
    // Stands for QueryInterface(IID_IDirect3D7).
    HRESULT QueryDirect3D(IDirect3D7** out);
    // Marks every surface lost (a test stands in for a mode switch).
    void LoseAllSurfaces();
    // Tests: surfaces made while this is on start lost (a mode switch under way), and the number
    // of surfaces alive on this display.
    void LoseNewSurfaces(bool on);
    size_t SurfaceCount() const;

    // Layer settings: the 16-bit format of the primary and of surfaces without a pixel format
    // (R5G6B5 by default), and the 10 ms lower bound between presents (on by default).
    void SetDisplayFormat(EPixelFormat fmt) { m_eDisplayFormat = fmt; }
    EPixelFormat DisplayFormat() const { return m_eDisplayFormat; }
    std::shared_ptr<CGfxContext> Context() const { return m_pCtx; }

private:
    friend HRESULT DirectDrawCreateEx(SDL_Window*, IDirectDraw7**);
    friend class CRefCounted<IDirectDraw7>;
    IDirectDraw7() = default;
    ~IDirectDraw7();
    std::shared_ptr<CGfxContext> m_pCtx;
    EPixelFormat m_eDisplayFormat = EPixelFormat::R5G6B5;
    bool m_bFullScreen = false;
};

typedef IDirectDraw7* LPDIRECTDRAW7;

// Makes the display on an SDL window created with SDL_WINDOW_OPENGL (its GL context is made here
// and is current on the calling thread afterwards).
HRESULT DirectDrawCreateEx(SDL_Window* window, IDirectDraw7** out);
// The same on the game's top-level window.
HRESULT DirectDrawCreateEx(HWND hwnd, IDirectDraw7** out);
// Lets a test stand in for a display that refuses every mode switch (SetDisplayMode fails).
void SetRefuseDisplayModes(bool refuse);
// One driver: the GL display.
HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA cb, void* context, DWORD flags);

// Presents: the 10 ms lower bound between two presents (a benchmark switches it off) and the
// wait of the last present in milliseconds (0 when none was needed).
void SetPresentBound(bool on);
DWORD GetLastPresentWait();
// The last presented frame as 8-bit RGB rows, top first; false when nothing was presented.
bool ReadPresentedFrame(IDirectDraw7* dd, std::vector<BYTE>& rgb, int* width, int* height);

// Loading-screen drawing from a second thread. The main thread calls BeginThreadedDrawing: its
// GL context passes to whichever thread draws next, and the main thread continues on a second
// context that shares textures (texture uploads work there; drawing to a framebuffer does not).
// The drawing thread calls ReleaseThreadContext when done; EndThreadedDrawing (main thread)
// waits for that and takes the context back.
void BeginThreadedDrawing(IDirectDraw7* dd);
void ReleaseThreadContext(IDirectDraw7* dd);
void EndThreadedDrawing(IDirectDraw7* dd);
