/*
 * Carries out the DirectDraw surface and display calls with OpenGL. A memory surface keeps its
 * 16-bit pixels in m_pixels and mirrors them in a texture on demand, while a framebuffer surface
 * keeps its colour in a texture attached to its own framebuffer object. Blt, BltFast and Flip end
 * in CopyFrom, Fill or PresentFrom, which choose between a CPU loop, a GPU quad and a blit. Dirty
 * rectangles record which side holds the newer pixels, so code that touches m_pixels calls PullGpu
 * first and MarkChanged after writing. A presented back buffer may lend its colour to the primary,
 * so drawing into a framebuffer goes through Settle first.
 */
#include "platform/ddraw.h"

#include "platform/gfxcontext.h"
#include "platform/sdlwindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Device contexts live in gdi.cpp.
HDC GdiCreateSurfaceDC(IDirectDrawSurface7* surface);
void GdiDestroySurfaceDC(HDC dc);

namespace {

// Longest side CreateSurface accepts for memory and framebuffer surfaces; Z-buffer surfaces return
// before this test.
constexpr DWORD kMaxSurfaceSide = 8192;

// dst pixel (x, y) copies source pixel (ox + (x + 0.5) sx, oy + (y + 0.5) sy), rounded down.
struct CopyMap {
    // Already clipped to both surfaces; right and bottom are exclusive.
    RECT dst;
    // Source pixels per destination pixel, and the source position of destination coordinate 0.
    // Copying source columns 0..40 to 10..20 gives sx = 4 and ox = 0 - 10 * 4 = -40, so pixel 10
    // reads -40 + 10.5 * 4 = 2.
    double sx, sy, ox, oy;
    RECT srcBound;  // the source pixels the copy may read
};

// Builds the mapping for a copy and returns false when nothing is left to copy. The scale and
// origin come from the rectangles as given, before clipping, so cutting off an edge does not shift
// or stretch the part that remains.
bool MakeCopyMap(const RECT& dst, const RECT& src, DWORD dstW, DWORD dstH, DWORD srcW, DWORD srcH, CopyMap* m)
{
    // Also keeps the divisions below from meeting a zero width or height.
    if (dst.right <= dst.left || dst.bottom <= dst.top || src.right <= src.left || src.bottom <= src.top)
        return false;
    m->sx = double(src.right - src.left) / double(dst.right - dst.left);
    m->sy = double(src.bottom - src.top) / double(dst.bottom - dst.top);
    m->ox = src.left - dst.left * m->sx;
    m->oy = src.top - dst.top * m->sy;
    m->srcBound = src;
    RECT srcSurf{0, 0, LONG(srcW), LONG(srcH)};
    if (!IntersectRect(m->srcBound, srcSurf))
        return false;
    // The destination pixels whose source lies inside the clipped source rectangle.
    RECT d = dst;
    // Solves ox + (x + 0.5) * sx >= bound for the first x whose centre lies inside. Source -4..4
    // onto 0..4 has sx = 2, ox = -4 and a clipped left of 0: (0 + 4) / 2 - 0.5 = 1.5, rounded up
    // to 2. Pixel 1 would have read -1, pixel 2 reads 1.
    d.left = std::max(d.left, LONG(std::ceil((m->srcBound.left - m->ox) / m->sx - 0.5)));
    // The same formula on the exclusive edge yields the first pixel past the end, which is what an
    // exclusive right needs.
    d.right = std::min(d.right, LONG(std::ceil((m->srcBound.right - m->ox) / m->sx - 0.5)));
    d.top = std::max(d.top, LONG(std::ceil((m->srcBound.top - m->oy) / m->sy - 0.5)));
    d.bottom = std::min(d.bottom, LONG(std::ceil((m->srcBound.bottom - m->oy) / m->sy - 0.5)));
    RECT dstSurf{0, 0, LONG(dstW), LONG(dstH)};
    // IntersectRect narrows its first argument in place and reports whether anything is left, so d
    // is ready to store afterwards.
    if (!IntersectRect(d, dstSurf))
        return false;
    m->dst = d;
    return true;
}

// Source column for destination column x. At a 2:1 shrink from origin 0, x = 0 reads floor(0.5 *
// 2) = 1.
LONG SrcX(const CopyMap& m, LONG x)
{
    LONG s = LONG(std::floor(m.ox + (x + 0.5) * m.sx));
    // Floating-point rounding at an edge could step one pixel outside the bound, and the callers
    // index pixel memory with the result.
    return std::clamp(s, m.srcBound.left, m.srcBound.right - 1);
}

LONG SrcY(const CopyMap& m, LONG y)
{
    LONG s = LONG(std::floor(m.oy + (y + 0.5) * m.sy));
    return std::clamp(s, m.srcBound.top, m.srcBound.bottom - 1);
}

// The output words hold red in the low byte and alpha in the top one, the byte order GL_RGBA with
// GL_UNSIGNED_BYTE expects on a little-endian machine.
void ToRgba(const WORD* src, size_t n, EPixelFormat fmt, uint32_t* out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = PixelToRgba8(fmt, src[i]);
}

// Leaves the new texture bound, with no storage yet. The filter has to be set because GL's default
// minification filter needs mipmaps, and a texture with level 0 alone would be incomplete.
GLuint NewTexture()
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

// Binds tex to the active unit and fills it with w x h pixels: RGBA8 words, or with `alpha` one
// byte a pixel (rows packed, so the unpack alignment is 1 for them).
void UploadTexture(GLuint tex, int w, int h, bool alpha, const void* pixels)
{
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alpha ? 1 : 4);
    // Null pixels allocate the storage with undefined contents, so such callers must fill or clear
    // it before it is sampled.
    glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_ALPHA8 : GL_RGBA8, w, h, 0, alpha ? GL_ALPHA : GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Overlaps(const RECT& a, const RECT& b)
{
    // Works on a copy because IntersectRect writes to its first argument.
    RECT t = a;
    return IntersectRect(t, b);
}

// into grows to hold r as well.
void Unite(RECT& into, const RECT& r)
{
    // An empty rectangle stands for "nothing pending", so it neither grows the other one nor pulls
    // it towards the origin.
    if (IsEmptyRect(r))
        return;
    if (IsEmptyRect(into)) {
        into = r;
        return;
    }
    // The result is the bounding box, which can take in pixels that neither rectangle had: columns
    // 0..2 and 8..10 become 0..10.
    into = RECT{std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
                std::max(into.bottom, r.bottom)};
}

// Rectangle r of a surface's 16-bit pixels (pitch words a row) into the bound texture: as RGBA8
// colour, or with keyMask as its key mask (255 where the pixel is key, one byte a pixel).
void UploadRect(const std::vector<WORD>& px, DWORD pitch, EPixelFormat fmt, const RECT& r, const WORD* keyMask)
{
    // r must be non-empty and inside the surface, since rows are addressed directly from its
    // corner.
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (keyMask) {
        std::vector<BYTE> mask(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const WORD* row = &px[size_t(r.top + y) * pitch + size_t(r.left)];
            for (int x = 0; x < w; ++x)
                mask[size_t(y) * size_t(w) + size_t(x)] = row[x] == *keyMask ? 255 : 0;
        }
        // Mask rows are packed bytes. With the usual alignment of 4, GL would take a 3-byte row to
        // be 4 bytes long and skew the rows after it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, mask.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return;
    }
    std::vector<uint32_t> rgba(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        ToRgba(&px[size_t(r.top + y) * pitch + size_t(r.left)], size_t(w), fmt, &rgba[size_t(y) * size_t(w)]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

}  // namespace

// The surface's context, current on the main thread, with the surface bound as the draw target;
// false when the surface is not a framebuffer or the display is gone.
class IDirectDrawSurface7::TargetScope {
public:
    // overwritesColor goes on to Settle. Pass true only when the whole surface is about to be
    // replaced, because the colour it showed before is then not copied over.
    explicit TargetScope(IDirectDrawSurface7* s, bool overwritesColor = false)
        : m_pCtx(s->Context()), m_scope(m_pCtx.get(), true)
    {
        // The scope is tested first: without a current context the GL calls inside BindAsTarget
        // have nothing to act on.
        m_bOk = m_scope && s->BindAsTarget(overwritesColor);
    }
    explicit operator bool() const { return m_bOk; }
    CGfxContext* operator->() const { return m_pCtx.get(); }
    CGfxContext* get() const { return m_pCtx.get(); }

private:
    // Declared before m_scope so that the context exists when the scope takes its raw pointer and
    // outlives the scope on destruction.
    std::shared_ptr<CGfxContext> m_pCtx;
    CGfxContext::Scope m_scope;
    bool m_bOk = false;
};

// Shows drawing made straight on the primary. The last argument is false here, while PresentFrom
// passes true for a presented frame.
void IDirectDrawSurface7::ShowIfPrimary(CGfxContext* ctx)
{
    if (m_bPrimary)
        ctx->ShowFront(m_glFbo, m_glTex, int(m_dwWidth), int(m_dwHeight), false);
}

DDPIXELFORMAT PixelFormatOf(EPixelFormat fmt)
{
    PixelMasks m = MasksOf(fmt);
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB | (m.a ? DDPF_ALPHAPIXELS : 0);
    pf.dwRGBBitCount = 16;
    pf.dwRBitMask = m.r;
    pf.dwGBitMask = m.g;
    pf.dwBBitMask = m.b;
    pf.dwRGBAlphaBitMask = m.a;
    return pf;
}

void HoldSurface(IDirectDrawSurface7*& slot, IDirectDrawSurface7* s)
{
    // The new reference is taken before the old one is dropped, so storing the surface already in
    // the slot cannot bring its count to zero. A null s empties the slot.
    if (s)
        s->AddRef();
    if (slot)
        slot->Release();
    slot = s;
}

// ---- gamma control and clipper ----

HRESULT IDirectDrawGammaControl::GetGammaRamp(DWORD, DDGAMMARAMP* ramp)
{
    // The control holds the context weakly, so it does not keep the display alive; once the
    // display is gone these calls return DDERR_INVALIDPARAMS.
    auto ctx = m_pCtx.lock();
    if (!ctx || !ramp)
        return DDERR_INVALIDPARAMS;
    *ramp = ctx->Gamma();
    return DD_OK;
}

HRESULT IDirectDrawGammaControl::SetGammaRamp(DWORD, const DDGAMMARAMP* ramp)
{
    auto ctx = m_pCtx.lock();
    if (!ctx || !ramp)
        return DDERR_INVALIDPARAMS;
    ctx->SetGamma(*ramp);
    return DD_OK;
}

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND) { return DD_OK; }

// ---- surfaces ----

IDirectDrawSurface7::~IDirectDrawSurface7()
{
    if (m_hDC)
        GdiDestroySurfaceDC(m_hDC);
    // This surface was showing another one's colour. It is going away, so nothing is copied; both
    // ends of the link are cleared because the pointers hold no reference.
    if (m_pColorFrom) {
        m_pColorFrom->m_pColorTo = nullptr;
        m_pColorFrom = nullptr;
    }
    if (m_pColorTo) {
        // The back buffer still shows this surface's colour: it takes its own copy now.
        auto ctx = Context();
        CGfxContext::Scope scope(ctx.get(), true);
        if (scope) {
            // Settle copies the colour and clears both ends of the link, including this surface's
            // m_pColorTo.
            m_pColorTo->Settle(false);
        } else {
            // Without a context no copy can be made, but the link still has to go or the other
            // surface would keep a pointer to a destroyed one.
            m_pColorTo->m_pColorFrom = nullptr;
            m_pColorTo = nullptr;
        }
    }
    // The GL names are handed to the context for later deletion, because no context need be
    // current at this point.
    if (auto ctx = Context()) {
        ctx->DeferDelete(m_glTex);
        ctx->DeferDelete(m_glKeyTex);
        ctx->DeferDeleteFramebuffer(m_glFbo, m_glDepth);
        ctx->Unregister(this);
    }
    // Drops the references taken when the back buffer was created and when the Z-buffer was
    // attached through HoldSurface.
    if (m_pBackBuffer)
        m_pBackBuffer->Release();
    if (m_pZBuffer)
        m_pZBuffer->Release();
}

// Forgets the GL objects without deleting them and lets go of the context. The CPU pixels become
// the one remaining copy, so everything is marked for upload and nothing is left to fetch from the
// GPU.
void IDirectDrawSurface7::DropGl()
{
    m_glTex = m_glKeyTex = m_glFbo = m_glDepth = 0;
    m_rcDirty = m_rcKeyDirty = Bounds();
    m_rcGpuNewer = RECT{};
    m_pColorFrom = m_pColorTo = nullptr;
    m_pCtx.reset();
}

HRESULT IDirectDrawSurface7::IsLost() { return m_bLost ? DDERR_SURFACELOST : DD_OK; }

HRESULT IDirectDrawSurface7::Restore()
{
    // Clears the flag and nothing else: the pixels are not touched, so a restored surface still
    // has its former contents.
    m_bLost = false;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetPixelFormat(DDPIXELFORMAT* pf)
{
    if (!pf)
        return DDERR_INVALIDPARAMS;
    *pf = DDPIXELFORMAT{};
    pf->dwSize = sizeof *pf;
    // Reports 16 bits whatever depth storage a framebuffer really has; CreateSurface gives
    // framebuffers a 24-bit depth buffer of their own.
    if (m_eKind == ESurfaceKind::ZBuffer) {
        pf->dwFlags = DDPF_ZBUFFER;
        pf->dwZBufferBitDepth = 16;
        return DD_OK;
    }
    *pf = PixelFormatOf(m_eFormat);
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = DDSURFACEDESC2{};
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = m_dwWidth;
    desc->dwHeight = m_dwHeight;
    // The pitch is in bytes at two bytes a pixel, so a surface 640 wide reports 1280. Rows in
    // m_pixels have no padding.
    desc->lPitch = LONG(m_dwWidth * 2);
    desc->ddsCaps = m_caps;
    if (m_bHasKey) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        // A key is a single pixel value, so the low and high ends of the range are equal.
        desc->ddckCKSrcBlt = {m_wKey, m_wKey};
    }
    return GetPixelFormat(&desc->ddpfPixelFormat);
}

HRESULT IDirectDrawSurface7::SetColorKey(DWORD flags, DDCOLORKEY* key)
{
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    // A null key switches keying off. Just the low value of the range is kept.
    m_bHasKey = key != nullptr;
    m_wKey = key ? WORD(key->dwColorSpaceLowValue) : 0;  // the mask follows at the next keyed use
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetColorKey(DWORD, DDCOLORKEY* key)
{
    if (!m_bHasKey)
        return DDERR_NOCOLORKEY;
    if (key)
        *key = {m_wKey, m_wKey};
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out)
{
    if (!caps || !out)
        return DDERR_INVALIDPARAMS;
    IDirectDrawSurface7* s = nullptr;
    // When the caller asks for both kinds, the back buffer is preferred.
    if ((caps->dwCaps & DDSCAPS_BACKBUFFER) && m_pBackBuffer)
        s = m_pBackBuffer;
    else if ((caps->dwCaps & DDSCAPS_ZBUFFER) && m_pZBuffer)
        s = m_pZBuffer;
    if (!s)
        return DDERR_NOTFOUND;
    // The caller receives a reference of its own and must release it.
    s->AddRef();
    *out = s;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::AddAttachedSurface(IDirectDrawSurface7* surface)
{
    // Only a Z-buffer may be attached, and only to a framebuffer; HoldSurface then takes a
    // reference and releases a Z-buffer attached earlier.
    if (!surface || surface->m_eKind != ESurfaceKind::ZBuffer || m_eKind != ESurfaceKind::Framebuffer)
        return DDERR_INVALIDPARAMS;
    HoldSurface(m_pZBuffer, surface);
    return DD_OK;
}

// The clipper is accepted but not stored; copies are clipped to the surface bounds in MakeCopyMap.
HRESULT IDirectDrawSurface7::SetClipper(IDirectDrawClipper*) { return DD_OK; }

HRESULT IDirectDrawSurface7::QueryGammaControl(IDirectDrawGammaControl** out)
{
    auto ctx = Context();
    if (!out || !m_bPrimary || !ctx)
        return DDERR_INVALIDPARAMS;
    *out = new IDirectDrawGammaControl(ctx);
    return DD_OK;
}

// Reads rectangle r, which must lie inside the surface, into packed 16-bit rows: row y of the
// result starts at y times the width of r, not of the surface. Surface row 0 is GL row 0, so
// nothing is flipped.
bool IDirectDrawSurface7::ReadFramebuffer(const RECT& r, std::vector<WORD>& out)
{
    auto ctx = Context();
    CGfxContext::Scope scope(ctx.get(), true);
    // After HandOverColor the pixels of a back buffer sit in the primary's framebuffer, and its
    // own texture holds older colour.
    const IDirectDrawSurface7* holder = m_pColorFrom ? m_pColorFrom : this;  // where the colour is now
    if (!scope || !holder->m_glFbo)
        return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> rgba(size_t(w) * size_t(h));
    glBindFramebuffer(GL_FRAMEBUFFER, holder->m_glFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(r.left, r.top, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    out.resize(rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i)
        out[i] = Rgba8ToPixel(m_eFormat, rgba[i]);
    return true;
}

// Writes r from pixels, which points at the top-left pixel of r inside a buffer with m_dwWidth
// words a row. This differs from ReadFramebuffer, whose rows are packed to the width of r.
void IDirectDrawSurface7::WriteFramebuffer(const RECT& r, const WORD* pixels)
{
    auto ctx = Context();
    CGfxContext::Scope scope(ctx.get(), true);
    if (!scope || !m_glTex)
        return;
    // The write may cover just a part, so this surface first takes back its own colour, and a
    // surface showing this one's colour gets its copy before it changes.
    Settle(false);
    int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> rgba(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        ToRgba(pixels + size_t(y) * m_dwWidth, size_t(w), m_eFormat, &rgba[size_t(y) * w]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_glTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ShowIfPrimary(ctx.get());
}

// Gives the caller a pointer into m_pixels. A memory surface is locked in place; a framebuffer is
// read back into m_pixels, which then serves as a staging buffer until Unlock.
HRESULT IDirectDrawSurface7::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void*)
{
    if (m_bLost)
        return DDERR_SURFACELOST;
    if (!desc || m_eKind == ESurfaceKind::ZBuffer)
        return DDERR_INVALIDPARAMS;
    // One lock at a time, and not together with a device context, so m_nLocks stays 0 or 1 and one
    // saved rectangle is enough.
    if (m_nLocks || m_hDC)
        return DDERR_SURFACEBUSY;
    RECT r = Bounds();
    if (rect) {
        RECT want = *rect;
        if (want.left < 0 || want.top < 0 || want.right > r.right || want.bottom > r.bottom ||
            want.right <= want.left || want.bottom <= want.top)
            return DDERR_INVALIDRECT;
        r = want;
    }
    // The caller will use m_pixels directly, so pixels that so far exist only in the texture must
    // be fetched first. Does nothing for a framebuffer.
    PullGpu();
    if (m_eKind == ESurfaceKind::Framebuffer) {
        std::vector<WORD> rows;
        if (!ReadFramebuffer(r, rows))
            return DDERR_GENERIC;
        // Sized for the whole surface so that the pointer and pitch work as for a memory surface,
        // but just the locked rectangle is refreshed.
        m_pixels.resize(size_t(m_dwWidth) * m_dwHeight);
        int w = r.right - r.left;
        for (LONG y = r.top; y < r.bottom; ++y)
            std::memcpy(&m_pixels[size_t(y) * m_dwWidth + r.left], &rows[size_t(y - r.top) * w], size_t(w) * 2);
    }
    // GetSurfaceDesc overwrites the whole structure, so the caller's size field is set aside and
    // put back.
    DWORD size = desc->dwSize;
    GetSurfaceDesc(desc);
    desc->dwSize = size;
    desc->dwFlags |= DDSD_LPSURFACE;
    // Points at the first pixel of the rectangle while the pitch stays that of the full surface.
    // At width 640, left 10 and top 2 give element 2 * 640 + 10 = 1290.
    desc->lpSurface = &m_pixels[size_t(r.top) * m_dwWidth + r.left];
    // Unlock ignores its own argument and relies on the rectangle and flags saved here.
    m_lockRect = r;
    m_dwLockFlags = flags;
    ++m_nLocks;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::Unlock(RECT*)
{
    if (!m_nLocks)
        return DDERR_NOTLOCKED;
    --m_nLocks;
    if (m_eKind == ESurfaceKind::Framebuffer) {
        // A read-only lock skips the write, and with it the upload and any copying by Settle.
        if (!(m_dwLockFlags & DDLOCK_READONLY))
            WriteFramebuffer(m_lockRect, &m_pixels[size_t(m_lockRect.top) * m_dwWidth + m_lockRect.left]);
        return DD_OK;
    }
    if (!(m_dwLockFlags & DDLOCK_READONLY)) {
        MarkChanged(m_lockRect);
        // On the loading thread's partner context, upload now so the first frame finds it ready.
        auto ctx = Context();
        if (ctx && ctx->OnHelper() && (m_caps.dwCaps & DDSCAPS_TEXTURE)) {
            // Called for its upload alone: the unit numbers match those CopyFrom uses, and the
            // mask result is not needed.
            bool mask;
            BindTexture(0, 2, &mask);
        }
    }
    return DD_OK;
}

void IDirectDrawSurface7::MarkChanged(const RECT& rect)
{
    RECT r = rect;
    if (!IntersectRect(r, Bounds()))
        return;
    // Two rectangles are kept because the colour texture and the key mask are brought up to date
    // at different times; the mask waits until a key is used.
    Unite(m_rcDirty, r);
    Unite(m_rcKeyDirty, r);
}

// Brings pixels that CopyFramebufferOnGpu left in the texture back into m_pixels. It must run
// before the CPU reads or writes them; if it ran after a write, the fetch would put older pixels
// over the new ones.
void IDirectDrawSurface7::PullGpu()
{
    if (m_eKind != ESurfaceKind::Memory || IsEmptyRect(m_rcGpuNewer))
        return;
    const RECT r = m_rcGpuNewer;
    m_rcGpuNewer = RECT{};
    auto ctx = Context();
    CGfxContext::Scope scope(ctx.get(), false);
    if (!scope || !m_glTex)
        return;
    // glGetTexImage returns the whole level, so the buffer covers the full surface even when r is
    // small.
    std::vector<uint32_t> rgba(size_t(m_dwWidth) * m_dwHeight);
    GLint bound = 0;
    // The binding is put back afterwards because the caller may be in the middle of setting up its
    // own textures.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, m_glTex);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            const size_t i = size_t(y) * m_dwWidth + size_t(x);
            m_pixels[i] = Rgba8ToPixel(m_eFormat, rgba[i]);
        }
    Unite(m_rcKeyDirty, r);  // the texture has these pixels; the mask has not
}

// Creates the texture on first use, sends the changed rectangle and leaves the texture bound to
// the active unit.
bool IDirectDrawSurface7::Upload()
{
    if (!m_glTex) {
        m_glTex = NewTexture();
        UploadTexture(m_glTex, int(m_dwWidth), int(m_dwHeight), false, nullptr);
        // Fresh storage has undefined contents, so the whole surface has to be sent.
        m_rcDirty = Bounds();
    }
    glBindTexture(GL_TEXTURE_2D, m_glTex);
    if (!IsEmptyRect(m_rcDirty)) {
        UploadRect(m_pixels, m_dwWidth, m_eFormat, m_rcDirty, nullptr);
        m_rcDirty = RECT{};
    }
    return true;
}

// Binds the colour to unit and, when the surface has a key, the mask to keyUnit, uploading
// whatever is out of date. sampled names the source pixels about to be read; null means the whole
// surface.
bool IDirectDrawSurface7::BindTexture(int unit, int keyUnit, bool* hasKeyMask, const RECT* sampled)
{
    auto ctx = Context();
    CGfxContext::Scope scope(ctx.get(), false);
    if (!scope)
        return false;
    *hasKeyMask = false;
    if (m_eKind == ESurfaceKind::Framebuffer) {
        // A back buffer that lent its colour to the primary is sampled from the primary's texture.
        const IDirectDrawSurface7* holder = m_pColorFrom ? m_pColorFrom : this;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, holder->m_glTex);
        return holder->m_glTex != 0;
    }
    if (m_eKind != ESurfaceKind::Memory)
        return false;
    // Pixels copied in on the GPU are not in the mask yet: fetch them where a key will be tested.
    if (m_bHasKey && !IsEmptyRect(m_rcGpuNewer) && (!sampled || Overlaps(*sampled, m_rcGpuNewer)))
        PullGpu();
    glActiveTexture(GL_TEXTURE0 + unit);
    Upload();
    if (m_bHasKey) {
        glActiveTexture(GL_TEXTURE0 + keyUnit);
        // m_wMaskKey is the key the mask was made for. Another key can change the value of any
        // pixel in it, so the mask is then rebuilt for the full surface rather than the dirty
        // part.
        if (!m_glKeyTex || m_wMaskKey != m_wKey) {
            if (!m_glKeyTex)
                m_glKeyTex = NewTexture();
            UploadTexture(m_glKeyTex, int(m_dwWidth), int(m_dwHeight), true, nullptr);
            m_rcKeyDirty = Bounds();
            m_wMaskKey = m_wKey;
        }
        glBindTexture(GL_TEXTURE_2D, m_glKeyTex);
        if (!IsEmptyRect(m_rcKeyDirty)) {
            UploadRect(m_pixels, m_dwWidth, m_eFormat, m_rcKeyDirty, &m_wKey);
            m_rcKeyDirty = RECT{};
        }
        *hasKeyMask = true;
    }
    glActiveTexture(GL_TEXTURE0);
    // GL commands of one context may stay queued; flushing submits the upload so that the other
    // context can come to see it.
    if (ctx->OnHelper())
        glFlush();
    return true;
}

bool IDirectDrawSurface7::BindAsTarget(bool overwritesColor)
{
    if (m_eKind != ESurfaceKind::Framebuffer || !m_glFbo)
        return false;
    // Settle may blit with framebuffers of its own, so the binding is made after it.
    Settle(overwritesColor);
    glBindFramebuffer(GL_FRAMEBUFFER, m_glFbo);
    return true;
}

// Makes this surface the owner of its colour again before it is changed. It breaks the sharing set
// up by HandOverColor in both directions, copying pixels where somebody still needs them.
void IDirectDrawSurface7::Settle(bool overwritesColor)
{
    // The recursion stops after one step, because HandOverColor refuses surfaces that already have
    // a link and so chains cannot form.
    if (m_pColorTo)
        m_pColorTo->Settle(false);  // this one is about to change: the surface showing its colour copies it first
    IDirectDrawSurface7* from = m_pColorFrom;
    if (!from)
        return;
    m_pColorFrom = nullptr;
    from->m_pColorTo = nullptr;
    // The copy is left out when the caller replaces every pixel: a back buffer cleared in full
    // after a present costs no blit.
    if (!overwritesColor && from->m_glFbo && m_glFbo)
        BlitColor(from->m_glFbo, m_glFbo, Bounds(), Bounds());
}

// Swaps the colour textures of this surface and back, so that a whole frame is presented without
// copying. The link then tells back that its picture lives here; the next drawing into back calls
// Settle, which copies the picture back unless it is overwritten in full.
bool IDirectDrawSurface7::HandOverColor(IDirectDrawSurface7* back)
{
    if (back->m_pColorFrom == this)
        return true;  // presented again unchanged: the colour is here already
    // A plain swap needs equal sizes, two distinct framebuffers with textures, and no link on
    // either side. Otherwise the caller falls back to a blit.
    if (back == this || back->m_eKind != ESurfaceKind::Framebuffer || back->m_dwWidth != m_dwWidth ||
        back->m_dwHeight != m_dwHeight || m_pColorTo || m_pColorFrom || back->m_pColorFrom || back->m_pColorTo ||
        !m_glTex || !back->m_glTex)
        return false;
    std::swap(m_glTex, back->m_glTex);
    for (IDirectDrawSurface7* s : {this, back}) {
        glBindFramebuffer(GL_FRAMEBUFFER, s->m_glFbo);
        // The framebuffer objects and depth buffers stay with their surfaces, so each has to be
        // attached to its new colour texture.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->m_glTex, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    back->m_pColorFrom = this;
    m_pColorTo = back;
    return true;
}

// Copies with optional scaling, format conversion and colour key. A memory destination is written
// by the CPU, apart from the plain framebuffer copy below; a framebuffer destination is drawn as a
// textured quad. A copy clipped away entirely counts as success.
HRESULT IDirectDrawSurface7::CopyFrom(const RECT& dstRect, IDirectDrawSurface7* src, const RECT& srcRect, bool keyed,
                                      WORD key)
{
    CopyMap m;
    if (!MakeCopyMap(dstRect, srcRect, m_dwWidth, m_dwHeight, src->m_dwWidth, src->m_dwHeight, &m))
        return DD_OK;  // clipped away
    const bool sameFormat = src->m_eFormat == m_eFormat;
    // Means unscaled; the rectangles may still lie at different positions.
    const bool identity = m.sx == 1.0 && m.sy == 1.0;
    // A plain copy of framebuffer pixels into a memory surface (the cursor's save-under) stays
    // on the GPU: into the surface's texture, fetched to its pixels only when they are needed.
    if (m_eKind == ESurfaceKind::Memory && src->m_eKind == ESurfaceKind::Framebuffer && identity && sameFormat &&
        !keyed && CopyFramebufferOnGpu(m.dst, src, RECT{SrcX(m, m.dst.left), SrcY(m, m.dst.top), 0, 0}))
        return DD_OK;
    // The source pixels, as a block covering the source bound.
    const WORD* sp = nullptr;
    size_t spitch = src->m_dwWidth;
    LONG sx0 = 0, sy0 = 0;
    std::vector<WORD> readBack;
    if (src->m_eKind == ESurfaceKind::Framebuffer) {
        if (!src->ReadFramebuffer(m.srcBound, readBack))
            return DDERR_GENERIC;
        sp = readBack.data();
        // The block read back starts at the corner of srcBound, so its stride is that width and
        // sx0, sy0 are subtracted from every source coordinate.
        spitch = size_t(m.srcBound.right - m.srcBound.left);
        sx0 = m.srcBound.left;
        sy0 = m.srcBound.top;
    } else if (src->m_eKind == ESurfaceKind::Memory) {
        // Needed just when the CPU reads the source. For a framebuffer destination the texture
        // already has these pixels, and BindTexture fetches them itself if a key must be tested.
        if (m_eKind == ESurfaceKind::Memory)
            src->PullGpu();
        sp = src->m_pixels.data();
    } else {
        return DDERR_INVALIDPARAMS;
    }

    if (m_eKind == ESurfaceKind::Memory) {
        // Must come before the write: otherwise a later fetch would overwrite the copied pixels
        // with the texture's older ones.
        PullGpu();
        // A surface copied onto itself is read from a snapshot, since rows written earlier could
        // be the source of later ones.
        bool overlap = src == this;
        std::vector<WORD> copy;
        if (overlap) {
            copy = m_pixels;
            sp = copy.data();
        }
        for (LONG y = m.dst.top; y < m.dst.bottom; ++y) {
            const WORD* srow = sp + size_t(SrcY(m, y) - sy0) * spitch;
            WORD* drow = &m_pixels[size_t(y) * m_dwWidth];
            if (identity && sameFormat && !keyed) {
                std::memcpy(drow + m.dst.left, srow + (SrcX(m, m.dst.left) - sx0), size_t(m.dst.right - m.dst.left) * 2);
                continue;
            }
            for (LONG x = m.dst.left; x < m.dst.right; ++x) {
                // The key is compared in the source's format, before any conversion, because that
                // is the format it was given in.
                WORD p = srow[SrcX(m, x) - sx0];
                if (keyed && p == key)
                    continue;
                drow[x] = sameFormat ? p : Rgba8ToPixel(m_eFormat, PixelToRgba8(src->m_eFormat, p));
            }
        }
        MarkChanged(m.dst);
        return DD_OK;
    }
    if (m_eKind != ESurfaceKind::Framebuffer)
        return DDERR_INVALIDPARAMS;

    TargetScope ctx(this);
    if (!ctx)
        return DDERR_GENERIC;
    // The texture coordinates are filled in below, once it is known which texture is the source.
    QuadDesc q{float(m.dst.left), float(m.dst.top), float(m.dst.right), float(m.dst.bottom), 0, 0, 0, 0};
    float tw, th, tx0 = 0, ty0 = 0;
    if (src->m_eKind == ESurfaceKind::Memory) {
        // The copy's own key for the mask (an override, or none for a plain copy); the mask is
        // built again only when that key differs from the one it was made for.
        bool hasMask = false;
        const WORD savedKey = src->m_wKey;
        const bool savedHas = src->m_bHasKey;
        // The source's own key is replaced for the length of the call and restored before the
        // result is checked. With m_bHasKey false, BindTexture skips the mask and any fetch for
        // it.
        src->m_wKey = keyed ? key : savedKey;
        src->m_bHasKey = keyed;
        const bool bound = src->BindTexture(0, 2, &hasMask, &m.srcBound);
        src->m_wKey = savedKey;
        src->m_bHasKey = savedHas;
        if (!bound)
            return DDERR_GENERIC;
        BindAsTarget();
        q.tex = src->m_glTex;
        q.keyTex = hasMask ? src->m_glKeyTex : 0;
        q.mode = keyed && hasMask ? EQuadMode::TextureKeyed : EQuadMode::Texture;
        tw = float(src->m_dwWidth);
        th = float(src->m_dwHeight);
    } else {
        // A framebuffer source: its pixels go through the scratch texture, key in the alpha.
        int w = m.srcBound.right - m.srcBound.left, h = m.srcBound.bottom - m.srcBound.top;
        std::vector<uint32_t> rgba(readBack.size());
        for (size_t i = 0; i < readBack.size(); ++i) {
            // Alpha takes the role of the mask: 255 on key pixels and 0 elsewhere, the same
            // meaning as in the key mask of a memory surface.
            rgba[i] = PixelToRgba8(src->m_eFormat, readBack[i]) & 0x00FFFFFFu;
            if (keyed && readBack[i] == key)
                rgba[i] |= 0xFF000000u;
        }
        GLuint scratch = ctx->ScratchTexture();
        glActiveTexture(GL_TEXTURE0);
        UploadTexture(scratch, w, h, false, rgba.data());
        // One texture serves as both colour and mask, since the key is in its alpha.
        q.tex = q.keyTex = scratch;
        q.mode = keyed ? EQuadMode::TextureKeyed : EQuadMode::Texture;
        tw = float(w);
        th = float(h);
        // The scratch texture begins at the corner of srcBound rather than at the source's origin,
        // which the coordinates below allow for.
        tx0 = float(m.srcBound.left);
        ty0 = float(m.srcBound.top);
    }
    // Maps the quad's edges, so that interpolation at pixel centres gives the same positions as
    // SrcX and SrcY. Source columns 32..64 of a 128-wide texture drawn to 0..32 have ox = 32 and
    // sx = 1, so u0 = 32 / 128 = 0.25 and u1 = 64 / 128 = 0.5.
    q.u0 = float((m.ox + m.dst.left * m.sx - tx0) / tw);
    q.u1 = float((m.ox + m.dst.right * m.sx - tx0) / tw);
    q.v0 = float((m.oy + m.dst.top * m.sy - ty0) / th);
    q.v1 = float((m.oy + m.dst.bottom * m.sy - ty0) / th);
    ctx->DrawQuad(q, int(m_dwWidth), int(m_dwHeight));
    ShowIfPrimary(ctx.get());
    return DD_OK;
}

// Copies framebuffer pixels into this surface's texture without a read-back. Of srcAt just the
// left and top are used, the size being that of dst. On false the caller does the copy on the CPU.
bool IDirectDrawSurface7::CopyFramebufferOnGpu(const RECT& dst, IDirectDrawSurface7* src, const RECT& srcAt)
{
    auto ctx = Context();
    CGfxContext::Scope scope(ctx.get(), true);
    const IDirectDrawSurface7* holder = src->m_pColorFrom ? src->m_pColorFrom : src;
    if (!scope || !holder->m_glFbo)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    Upload();  // pixels changed on the CPU reach the texture before the copy lands over them
    glBindFramebuffer(GL_READ_FRAMEBUFFER, holder->m_glFbo);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, dst.left, dst.top, srcAt.left, srcAt.top, dst.right - dst.left,
                        dst.bottom - dst.top);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    // From here the texture is newer than m_pixels in dst. Joined rectangles may also take in
    // untouched pixels, but Upload has just made those equal on both sides.
    Unite(m_rcGpuNewer, dst);
    return true;
}

// Fills the clipped rectangle with one 16-bit value in the surface's own format. A rectangle
// wholly outside is a success that does nothing.
HRESULT IDirectDrawSurface7::Fill(const RECT& dstRect, WORD pixel)
{
    RECT r = dstRect;
    if (!IntersectRect(r, Bounds()))
        return DD_OK;
    if (m_eKind == ESurfaceKind::Memory) {
        PullGpu();
        for (LONG y = r.top; y < r.bottom; ++y)
            std::fill_n(&m_pixels[size_t(y) * m_dwWidth + r.left], r.right - r.left, pixel);
        MarkChanged(r);
        return DD_OK;
    }
    if (m_eKind != ESurfaceKind::Framebuffer)
        return DDERR_INVALIDPARAMS;
    const RECT all = Bounds();
    // When the fill covers the whole surface, Settle may skip copying colour that is about to
    // vanish.
    TargetScope ctx(this, r.left == all.left && r.top == all.top && r.right == all.right && r.bottom == all.bottom);
    if (!ctx)
        return DDERR_GENERIC;
    uint32_t c = PixelToRgba8(m_eFormat, pixel);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the size of a shape and obeys the scissor box and colour mask, so both are
    // set to give exactly this rectangle in every channel.
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ShowIfPrimary(ctx.get());
    return DD_OK;
}

// Brings the back buffer to the primary, by exchanging textures when the whole frame goes over
// unscaled and by a blit otherwise, and then shows the primary. The primary is shown even when the
// rectangles are clipped to nothing.
HRESULT IDirectDrawSurface7::PresentFrom(IDirectDrawSurface7* back, const RECT& dstRect, const RECT& srcRect)
{
    auto ctx = Context();
    CGfxContext::Scope scope(ctx.get(), true);
    if (!scope || !m_glFbo || !back->m_glFbo)
        return DDERR_GENERIC;
    // The rectangles as the copy maps them: 1:1 when they are the same size, clipped to both.
    CopyMap m;
    if (MakeCopyMap(dstRect, srcRect, m_dwWidth, m_dwHeight, back->m_dwWidth, back->m_dwHeight, &m)) {
        const RECT all = Bounds();
        const bool whole = m.sx == 1.0 && m.sy == 1.0 && m.ox == 0.0 && m.oy == 0.0 && m.dst.left == all.left &&
                           m.dst.top == all.top && m.dst.right == all.right && m.dst.bottom == all.bottom;
        // The whole frame: the back buffer's pixels become the primary's without a copy.
        if (!whole || !HandOverColor(back)) {
            // The blit writes this surface and reads the other one's framebuffer, so both must own
            // their colour first.
            Settle(false);
            back->Settle(false);
            // Turns clipped destination edges back into source edges. With origin 0 and scale 2,
            // an edge at 100 becomes 200.
            auto src = [](double o, LONG d, double scale) { return LONG(std::lround(o + d * scale)); };
            BlitColor(back->m_glFbo, m_glFbo,
                      RECT{src(m.ox, m.dst.left, m.sx), src(m.oy, m.dst.top, m.sy), src(m.ox, m.dst.right, m.sx),
                           src(m.oy, m.dst.bottom, m.sy)},
                      m.dst);
        }
    }
    ctx->ShowFront(m_glFbo, m_glTex, int(m_dwWidth), int(m_dwHeight), true);
    return DD_OK;
}

HRESULT IDirectDrawSurface7::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* src, RECT* srcRect, DWORD flags)
{
    if (!src)
        return DDERR_INVALIDPARAMS;
    if (m_bLost || src->m_bLost)
        return DDERR_SURFACELOST;
    RECT s = srcRect ? *srcRect : src->Bounds();
    if (s.right <= s.left || s.bottom <= s.top)
        return DDERR_INVALIDRECT;
    // Coordinates arrive as DWORD; values from signed arithmetic keep their sign.
    LONG dx = LONG(x), dy = LONG(y);
    // The destination takes the source's size, so there is no scaling. An x of 0xFFFFFFF6 is -10:
    // a source 32 wide then spans -10..22, and MakeCopyMap drops its first 10 columns.
    RECT d{dx, dy, dx + (s.right - s.left), dy + (s.bottom - s.top)};
    // Asking for a key on a source without one gives a plain copy.
    bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src->m_bHasKey;
    return CopyFrom(d, src, s, keyed, src->m_wKey);
}

HRESULT IDirectDrawSurface7::Blt(RECT* dstRect, IDirectDrawSurface7* src, RECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    if (m_bLost || (src && src->m_bLost))
        return DDERR_SURFACELOST;
    RECT d = dstRect ? *dstRect : Bounds();
    // Handled before the test for a source, because a colour fill has none.
    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        return Fill(d, WORD(fx->dwFillColor));
    }
    if (!src)
        return DDERR_INVALIDPARAMS;
    RECT s = srcRect ? *srcRect : src->Bounds();
    if (s.right <= s.left || s.bottom <= s.top || d.right <= d.left || d.bottom <= d.top)
        return DDERR_INVALIDRECT;
    // Keyed copies go the general way, since PresentFrom does not test keys.
    if (m_bPrimary && src->m_eKind == ESurfaceKind::Framebuffer && !(flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)))
        return PresentFrom(src, d, s);  // the windowed present: rectangles copied as given
    bool keyed = false;
    WORD key = 0;
    // A key passed in fx takes precedence over the one set on the source surface.
    if ((flags & DDBLT_KEYSRCOVERRIDE) && fx) {
        keyed = true;
        key = WORD(fx->ddckSrcColorkey.dwColorSpaceLowValue);
    } else if ((flags & DDBLT_KEYSRC) && src->m_bHasKey) {
        keyed = true;
        key = src->m_wKey;
    }
    return CopyFrom(d, src, s, keyed, key);
}

HRESULT IDirectDrawSurface7::Flip(IDirectDrawSurface7*, DWORD)
{
    if (m_bLost)
        return DDERR_SURFACELOST;
    if (!m_bPrimary || !m_pBackBuffer)
        return DDERR_INVALIDPARAMS;
    // CreateSurface makes the back buffer the size of the primary, so a flip normally takes the
    // exchange in HandOverColor.
    return PresentFrom(m_pBackBuffer, Bounds(), m_pBackBuffer->Bounds());
}

HRESULT IDirectDrawSurface7::GetDC(HDC* dc)
{
    if (!dc)
        return DDERR_INVALIDPARAMS;
    if (m_bLost)
        return DDERR_SURFACELOST;
    if (m_eKind == ESurfaceKind::ZBuffer)
        return DDERR_CANTCREATEDC;
    // Excludes a second device context as well as one taken during a lock, mirroring the test in
    // Lock.
    if (m_hDC || m_nLocks)
        return DDERR_SURFACEBUSY;
    m_hDC = GdiCreateSurfaceDC(this);
    *dc = m_hDC;
    return m_hDC ? DD_OK : DDERR_CANTCREATEDC;
}

HRESULT IDirectDrawSurface7::ReleaseDC(HDC dc)
{
    if (!dc || dc != m_hDC)
        return DDERR_NODC;
    GdiDestroySurfaceDC(dc);
    m_hDC = nullptr;
    // InvertRgb and DrawCoverage change the primary without showing it, so the result of drawing
    // through the device context is shown once, here.
    if (m_bPrimary && m_eKind == ESurfaceKind::Framebuffer) {
        auto ctx = Context();
        CGfxContext::Scope scope(ctx.get(), true);
        if (scope && m_glTex)
            ctx->ShowFront(m_glFbo, m_glTex, int(m_dwWidth), int(m_dwHeight), false);
    }
    return DD_OK;
}

// ---- pixel services for device contexts ----

void IDirectDrawSurface7::FillRgb(const RECT& r, COLORREF c) { Fill(r, ColorRefToPixel(m_eFormat, c)); }

void IDirectDrawSurface7::InvertRgb(const RECT& rect)
{
    RECT r = rect;
    if (!IntersectRect(r, Bounds()))
        return;
    if (m_eKind == ESurfaceKind::Memory) {
        PullGpu();
        PixelMasks mk = MasksOf(m_eFormat);
        // Flips the colour bits and leaves alpha bits alone, so inverting the same area twice
        // restores it.
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                m_pixels[size_t(y) * m_dwWidth + x] ^= WORD(mk.r | mk.g | mk.b);
        MarkChanged(r);
        return;
    }
    TargetScope ctx(this);
    if (!ctx)
        return;
    QuadDesc q{float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 1, 1};
    q.mode = EQuadMode::Solid;
    q.blend = EQuadBlend::Invert;
    ctx->DrawQuad(q, int(m_dwWidth), int(m_dwHeight));
}

// Blends colour c over the surface through a block of w x h coverage bytes with packed rows, 0
// leaving a pixel alone and 255 replacing it.
void IDirectDrawSurface7::DrawCoverage(int x, int y, int w, int h, const BYTE* coverage, COLORREF c)
{
    RECT r{x, y, x + w, y + h};
    if (!IntersectRect(r, Bounds()))
        return;
    if (m_eKind == ESurfaceKind::Memory) {
        PullGpu();
        uint32_t fg = PackRgba8(GetRValue(c), GetGValue(c), GetBValue(c), 255);
        WORD solid = Rgba8ToPixel(m_eFormat, fg);
        for (LONG yy = r.top; yy < r.bottom; ++yy) {
            for (LONG xx = r.left; xx < r.right; ++xx) {
                // The index is relative to the unclipped x and y, so a block hanging over the left
                // edge starts part way into its rows.
                BYTE a = coverage[size_t(yy - y) * w + (xx - x)];
                if (!a)
                    continue;
                WORD& p = m_pixels[size_t(yy) * m_dwWidth + xx];
                if (a == 255) {
                    p = solid;
                    continue;
                }
                uint32_t bg = PixelToRgba8(m_eFormat, p), out = 0;
                for (int k = 0; k < 24; k += 8) {
                    uint32_t cf = (fg >> k) & 0xFF, cb = (bg >> k) & 0xFF;
                    // Adding 127 rounds to nearest. Foreground 200 over background 100 at coverage
                    // 64 gives (12800 + 19100 + 127) / 255 = 125.
                    out |= ((cf * a + cb * (255 - a) + 127) / 255) << k;
                }
                // The loop above builds the three colour channels; the pixel keeps the alpha it
                // had.
                p = Rgba8ToPixel(m_eFormat, out | (bg & 0xFF000000u));
            }
        }
        MarkChanged(r);
        return;
    }
    TargetScope ctx(this);
    if (!ctx)
        return;
    GLuint scratch = ctx->ScratchTexture();
    glActiveTexture(GL_TEXTURE0);
    UploadTexture(scratch, w, h, true, coverage);
    // Uses the full block rather than the clipped r, because the coordinates 0..1 span the whole
    // coverage texture; GL cuts off what lies outside.
    QuadDesc q{float(x), float(y), float(x + w), float(y + h), 0, 0, 1, 1};
    q.tex = scratch;
    q.mode = EQuadMode::Coverage;
    q.blend = EQuadBlend::Alpha;
    q.color[0] = GetRValue(c) / 255.0f;
    q.color[1] = GetGValue(c) / 255.0f;
    q.color[2] = GetBValue(c) / 255.0f;
    ctx->DrawQuad(q, int(m_dwWidth), int(m_dwHeight));
}

// Draws one line of text. A framebuffer first offers the run to the context's queue; if that
// declines, or for a memory surface, the glyphs and bars are merged into one coverage block and
// drawn together.
void IDirectDrawSurface7::DrawTextRun(const TextRun& run, COLORREF c)
{
    if (m_eKind == ESurfaceKind::Framebuffer) {
        auto ctx = Context();
        CGfxContext::Scope scope(ctx.get(), true, true);
        if (!scope)
            return;
        if (ctx->QueueText(this, run, c))
            return;
    }
    // On the CPU (or a line the atlas cannot take): the line's coverage as one block.
    RECT box = run.box;
    if (!IntersectRect(box, Bounds()))
        return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    std::vector<BYTE> cov(size_t(w) * size_t(h), 0);
    for (const TextGlyph& g : run.glyphs) {
        RECT r{g.x, g.y, g.x + g.w, g.y + g.h};
        if (!IntersectRect(r, box))
            continue;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) {
                BYTE& d = cov[size_t(y - box.top) * size_t(w) + size_t(x - box.left)];
                // Takes the larger value where glyph boxes overlap, so a shared pixel is neither
                // erased by an empty corner nor counted twice.
                d = std::max(d, g.coverage[size_t(y - g.y) * size_t(g.w) + size_t(x - g.x)]);
            }
    }
    for (RECT bar : run.bars)
        if (IntersectRect(bar, box))
            for (LONG y = bar.top; y < bar.bottom; ++y)
                std::fill_n(&cov[size_t(y - box.top) * size_t(w) + size_t(bar.left - box.left)], bar.right - bar.left, BYTE(255));
    DrawCoverage(box.left, box.top, w, h, cov.data(), c);
}

COLORREF IDirectDrawSurface7::ReadRgb(int x, int y)
{
    // The sign is tested first, as the casts to DWORD would turn a negative value into a large
    // one.
    if (x < 0 || y < 0 || DWORD(x) >= m_dwWidth || DWORD(y) >= m_dwHeight)
        return CLR_INVALID;
    PullGpu();
    if (m_eKind == ESurfaceKind::Memory)
        return PixelToColorRef(m_eFormat, m_pixels[size_t(y) * m_dwWidth + x]);
    std::vector<WORD> px;
    if (!ReadFramebuffer(RECT{x, y, x + 1, y + 1}, px))
        return CLR_INVALID;
    return PixelToColorRef(m_eFormat, px[0]);
}

// Returns the whole surface as RGBA8 words. For a framebuffer these are the texture's own 8-bit
// values, not reduced to the 16-bit format.
bool IDirectDrawSurface7::ReadRgba(std::vector<uint32_t>& out)
{
    out.resize(size_t(m_dwWidth) * m_dwHeight);
    PullGpu();
    if (m_eKind == ESurfaceKind::Memory) {
        ToRgba(m_pixels.data(), out.size(), m_eFormat, out.data());
        return true;
    }
    auto ctx = Context();
    CGfxContext::Scope scope(ctx.get(), true);
    const IDirectDrawSurface7* holder = m_pColorFrom ? m_pColorFrom : this;
    if (!scope || m_eKind != ESurfaceKind::Framebuffer || !holder->m_glFbo)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, holder->m_glFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, GLsizei(m_dwWidth), GLsizei(m_dwHeight), GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return true;
}

// ---- the display ----

IDirectDraw7::~IDirectDraw7() = default;

HRESULT IDirectDraw7::SetCooperativeLevel(HWND, DWORD flags)
{
    // Just remembered here; the window changes in SetDisplayMode.
    m_bFullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    return DD_OK;
}

namespace {
// While set, SetDisplayMode fails with DDERR_GENERIC before touching the window. Atomic, so
// another thread may change it.
std::atomic<bool> s_bRefuseDisplayModes{false};
}

void SetRefuseDisplayModes(bool refuse)
{
    s_bRefuseDisplayModes = refuse;
}

HRESULT IDirectDraw7::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD, DWORD)
{
    if (bpp != 16 || !m_pCtx)
        return DDERR_INVALIDPARAMS;
    if (s_bRefuseDisplayModes)
        return DDERR_GENERIC;
    SDL_Window* w = m_pCtx->Window();
    // The size is set before entering full screen so that the new mode is chosen for it.
    SDL_SetWindowSize(w, int(width), int(height));
    if (m_bFullScreen && SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0)
        return DDERR_GENERIC;
    return DD_OK;
}

HRESULT IDirectDraw7::RestoreDisplayMode()
{
    if (m_pCtx)
        SDL_SetWindowFullscreen(m_pCtx->Window(), 0);
    return DD_OK;
}

HRESULT IDirectDraw7::CreateClipper(DWORD, IDirectDrawClipper** out, void*)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = new IDirectDrawClipper();
    return DD_OK;
}

HRESULT IDirectDraw7::EnumDisplayModes(DWORD, DDSURFACEDESC2*, void* context, LPDDENUMMODESCALLBACK2 cb)
{
    if (!cb)
        return DDERR_INVALIDPARAMS;
    // Offers a fixed list, each size at 16 and then 32 bits, so at most six calls. A callback that
    // returns 0 ends the list early, and that still counts as success.
    static const DWORD kModes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const auto& m : kModes) {
        for (DWORD bits : {16u, 32u}) {
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            d.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
            d.dwWidth = m[0];
            d.dwHeight = m[1];
            d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
            d.ddpfPixelFormat.dwFlags = DDPF_RGB;
            d.ddpfPixelFormat.dwRGBBitCount = bits;
            if (cb(&d, context) == 0)
                return DD_OK;
        }
    }
    return DD_OK;
}

// Gives both blocks the same fixed figures, 256 << 20 = 268435456 bytes; either pointer may be
// null.
HRESULT IDirectDraw7::GetCaps(DDCAPS* driver, DDCAPS* emulation)
{
    for (DDCAPS* c : {driver, emulation})
        if (c)
            *c = DDCAPS{sizeof(DDCAPS), 0, 256u << 20, 256u << 20};
    return DD_OK;
}

void IDirectDraw7::LoseAllSurfaces()
{
    if (m_pCtx)
        m_pCtx->LoseAll();
}

void IDirectDraw7::LoseNewSurfaces(bool on)
{
    if (m_pCtx)
        m_pCtx->SetLoseNew(on);
}

size_t IDirectDraw7::SurfaceCount() const
{
    return m_pCtx ? m_pCtx->SurfaceCount() : 0;
}

// Creates a Z-buffer, a memory surface or a framebuffer depending on the caps, and for a flipping
// primary its back buffer too. On failure *out stays null.
HRESULT IDirectDraw7::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void*)
{
    if (!desc || !out || !m_pCtx)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
    // The deleter calls Release, so each early return below drops the half-built surface through
    // its normal destructor.
    std::unique_ptr<IDirectDrawSurface7, void (*)(IDirectDrawSurface7*)> s(new IDirectDrawSurface7(),
                                                                          [](IDirectDrawSurface7* p) { p->Release(); });
    s->m_caps = desc->ddsCaps;
    s->m_pCtx = m_pCtx;
    s->m_eFormat = m_eDisplayFormat;
    // A Z-buffer surface is a record with a size and no storage, as each framebuffer is given its
    // own depth buffer further down.
    if (caps & DDSCAPS_ZBUFFER) {
        s->m_eKind = ESurfaceKind::ZBuffer;
        s->m_dwWidth = desc->dwWidth;
        s->m_dwHeight = desc->dwHeight;
        m_pCtx->Register(s.get());
        *out = s.release();
        return DD_OK;
    }
    const bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    // A surface marked both as 3D device and as texture stays a memory surface, so its pixels
    // remain directly lockable.
    const bool target = primary || ((caps & DDSCAPS_3DDEVICE) && !(caps & DDSCAPS_TEXTURE));
    if (primary) {
        int w = 0, h = 0;
        // The primary takes the window's size, whatever the description says.
        SDL_GetWindowSize(m_pCtx->Window(), &w, &h);
        s->m_dwWidth = DWORD(w);
        s->m_dwHeight = DWORD(h);
        s->m_bPrimary = true;
    } else {
        if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT))
            return DDERR_INVALIDPARAMS;
        s->m_dwWidth = desc->dwWidth;
        s->m_dwHeight = desc->dwHeight;
    }
    if (s->m_dwWidth == 0 || s->m_dwHeight == 0 || s->m_dwWidth > kMaxSurfaceSide || s->m_dwHeight > kMaxSurfaceSide)
        return DDERR_INVALIDPARAMS;
    // The primary keeps the display format; other surfaces may name one, which must be a layout
    // FormatFromMasks knows.
    if ((desc->dwFlags & DDSD_PIXELFORMAT) && !primary) {
        const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
        DWORD a = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
        if (!FormatFromMasks(pf.dwRGBBitCount, pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask, a, &s->m_eFormat))
            return DDERR_INVALIDPARAMS;
    }
    if (desc->dwFlags & DDSD_CKSRCBLT) {
        s->m_bHasKey = true;
        s->m_wKey = WORD(desc->ddckCKSrcBlt.dwColorSpaceLowValue);
    }
    m_pCtx->Register(s.get());
    if (!target) {
        s->m_eKind = ESurfaceKind::Memory;
        s->m_pixels.assign(size_t(s->m_dwWidth) * s->m_dwHeight, 0);
        *out = s.release();
        return DD_OK;
    }
    s->m_eKind = ESurfaceKind::Framebuffer;
    {
        // This inner block ends the scope before the back buffer is created by a recursive call
        // that opens its own.
        CGfxContext::Scope scope(m_pCtx.get(), true);
        if (!scope)
            return DDERR_GENERIC;
        s->m_glTex = NewTexture();
        UploadTexture(s->m_glTex, int(s->m_dwWidth), int(s->m_dwHeight), false, nullptr);
        glGenRenderbuffers(1, &s->m_glDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, s->m_glDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(s->m_dwWidth), GLsizei(s->m_dwHeight));
        glGenFramebuffers(1, &s->m_glFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s->m_glFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->m_glTex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->m_glDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return DDERR_GENERIC;
        // Earlier drawing may have left a scissor box or write masks that would limit the clear,
        // and the new storage is undefined until it is cleared.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (primary) {
        m_pCtx->SetPrimary(s.get());
        // Any count above zero gives a single back buffer.
        if ((caps & DDSCAPS_FLIP) && (desc->dwFlags & DDSD_BACKBUFFERCOUNT) && desc->dwBackBufferCount > 0) {
            DDSURFACEDESC2 bd{};
            bd.dwSize = sizeof bd;
            bd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            bd.dwWidth = s->m_dwWidth;
            bd.dwHeight = s->m_dwHeight;
            // The 3D device flag without the texture flag is what makes the recursive call build a
            // framebuffer.
            bd.ddsCaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
            // The reference goes straight into s and is released by its destructor, including when
            // the primary itself is given up.
            HRESULT hr = CreateSurface(&bd, &s->m_pBackBuffer, nullptr);
            if (FAILED(hr))
                return hr;
        }
    }
    *out = s.release();
    return DD_OK;
}

HRESULT DirectDrawCreateEx(SDL_Window* window, IDirectDraw7** out)
{
    // On failure *out is left null, so the caller can test either the result or the pointer.
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    auto ctx = CGfxContext::Create(window);
    if (!ctx)
        return DDERR_GENERIC;
    IDirectDraw7* dd = new IDirectDraw7();
    dd->m_pCtx = std::move(ctx);
    *out = dd;
    return DD_OK;
}

HRESULT DirectDrawCreateEx(HWND hwnd, IDirectDraw7** out)
{
    SDL_Window* window = GetSdlWindow(hwnd);
    if (!window) {
        if (out)
            *out = nullptr;
        return DDERR_INVALIDPARAMS;
    }
    return DirectDrawCreateEx(window, out);
}

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA cb, void* context, DWORD)
{
    if (!cb)
        return DDERR_INVALIDPARAMS;
    // Writable arrays, because the callback takes non-const strings. One display is reported, with
    // a null identifier, and the callback's answer is not used.
    char description[] = "OpenGL display";
    char name[] = "display";
    cb(nullptr, description, name, context, nullptr);
    return DD_OK;
}

// Reads the primary back as packed 24-bit rows, top row first. It fails until something has been
// presented; width and height may be null.
bool ReadPresentedFrame(IDirectDraw7* dd, std::vector<BYTE>& rgb, int* width, int* height)
{
    auto ctx = dd ? dd->Context() : nullptr;
    if (!ctx || !ctx->HasPresented() || !ctx->Primary())
        return false;
    IDirectDrawSurface7* p = ctx->Primary();
    std::vector<uint32_t> rgba;
    if (!p->ReadRgba(rgba))
        return false;
    rgb.resize(rgba.size() * 3);
    for (size_t i = 0; i < rgba.size(); ++i) {
        // Through the 16-bit format, as the display holds it.
        uint32_t v = PixelToRgba8(p->Format(), Rgba8ToPixel(p->Format(), rgba[i]));
        // Red sits in the low byte of the word, so the output order is R, G, B.
        rgb[i * 3] = BYTE(v);
        rgb[i * 3 + 1] = BYTE(v >> 8);
        rgb[i * 3 + 2] = BYTE(v >> 16);
    }
    if (width)
        *width = int(p->Width());
    if (height)
        *height = int(p->Height());
    return true;
}

void BeginThreadedDrawing(IDirectDraw7* dd)
{
    // Like the two calls after it, passes the request to the context and does nothing for a null
    // display.
    if (dd && dd->Context())
        dd->Context()->BeginThreaded();
}

void ReleaseThreadContext(IDirectDraw7* dd)
{
    if (dd && dd->Context())
        dd->Context()->ReleaseThread();
}

void EndThreadedDrawing(IDirectDraw7* dd)
{
    if (dd && dd->Context())
        dd->Context()->EndThreaded();
}
