#include "tests/platform/gfx_fixture.h"

#include "platform/clock.h"
#include "platform/gfxcontext.h"

namespace {

constexpr WORD kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

// A source whose pixel encodes its own position: distinct for x < 64, y < 32.
WORD Coded(int x, int y) { return WORD(((x & 63) << 5) | (y & 31) | 0x8000); }

void SetRawKey(IDirectDrawSurface7* s, WORD key)
{
    DDCOLORKEY k{key, key};
    ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &k), DD_OK);
}

// The window's own pixels (rows bottom-up), read right after a present.
void glReadPixelsHelper(std::vector<BYTE>& out)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(0, 0, GfxTest::kW, GfxTest::kH, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

}  // namespace

using DDrawTest = GfxTest;

// Copies onto the back buffer (textured quads) and onto a memory surface (CPU) must agree, with
// and without the source key, and both must clip at every edge.
TEST_F(DDrawTest, BltFastClipsAtEveryEdgeOnBothKindsOfTarget)
{
    IDirectDrawSurface7* src = MakeSurface(40, 20);
    Paint(src, Coded);
    IDirectDrawSurface7* mem = MakeSurface(kW, kH);
    struct Case {
        int x, y;
        RECT srcRect;
    } cases[] = {
        {10, 10, {0, 0, 40, 20}},             // inside
        {-10, 5, {0, 0, 40, 20}},             // left edge: columns 10.. at x 0..
        {5, -7, {0, 0, 40, 20}},              // top edge
        {kW - 15, 30, {0, 0, 40, 20}},        // right edge
        {20, kH - 4, {0, 0, 40, 20}},         // bottom edge
        {-30, -15, {0, 0, 40, 20}},           // top-left corner
        {kW - 5, kH - 5, {5, 5, 40, 20}},     // bottom-right corner, inner source rectangle
        {kW + 3, 10, {0, 0, 40, 20}},         // entirely outside: nothing
        {10, 10, {30, 10, 60, 30}},           // source rectangle past the source's own edges
        {10, 10, {-5, -3, 10, 10}},           // source rectangle before them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "copy at " << c.x << "," << c.y);
        ClearBack(0);
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        ASSERT_EQ(mem->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        RECT r = c.srcRect;
        ASSERT_EQ(m_pBack->BltFast(DWORD(c.x), DWORD(c.y), src, &r, DDBLTFAST_WAIT), DD_OK);
        ASSERT_EQ(mem->BltFast(DWORD(c.x), DWORD(c.y), src, &r, DDBLTFAST_WAIT), DD_OK);
        std::vector<WORD> gl = Pixels(m_pBack), cpu = Pixels(mem);
        ASSERT_EQ(gl.size(), size_t(kW * kH));
        int w = r.right - r.left, h = r.bottom - r.top;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                int sx = x - c.x + r.left, sy = y - c.y + r.top;
                bool inside = x >= c.x && x < c.x + w && y >= c.y && y < c.y + h && sx >= 0 && sx < 40 &&
                              sy >= 0 && sy < 20;
                WORD want = inside ? Coded(sx, sy) : 0;
                ASSERT_EQ(cpu[size_t(y) * kW + x], want) << "memory at " << x << "," << y;
                // The back buffer is 5-6-5: the coded value went through the same format.
                ASSERT_EQ(gl[size_t(y) * kW + x], want) << "back buffer at " << x << "," << y;
            }
        }
    }
}

TEST_F(DDrawTest, SourceKeyLeavesKeyedPixelsUntouched)
{
    IDirectDrawSurface7* src = MakeSurface(4, 1);
    Paint(src, [](int x, int) { return x % 2 ? kBlue : kRed; });
    DDCOLORKEY key{kBlue, kBlue};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    IDirectDrawSurface7* mem = MakeSurface(8, 2);
    Paint(mem, [](int, int) { return kGreen; });
    ClearBack(kGreen);
    for (IDirectDrawSurface7* dst : {m_pBack, mem}) {
        ASSERT_EQ(dst->BltFast(1, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
        ASSERT_EQ(dst->BltFast(1, 1, src, nullptr, DDBLTFAST_WAIT), DD_OK);
        const WORD keyedRow[] = {kGreen, kRed, kGreen, kRed, kGreen};
        const WORD plainRow[] = {kGreen, kRed, kBlue, kRed, kBlue};
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(At(dst, x, 0), keyedRow[x]) << x;
            EXPECT_EQ(At(dst, x, 1), plainRow[x]) << x;
        }
    }
    // Blt with DDBLT_KEYSRC keys the same way.
    ClearBack(kGreen);
    RECT d{0, 2, 4, 3};
    ASSERT_EQ(m_pBack->Blt(&d, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(At(m_pBack, 0, 2), kRed);
    EXPECT_EQ(At(m_pBack, 1, 2), kGreen);
}

TEST_F(DDrawTest, StretchDoublesAndHalvesWithPointSampling)
{
    IDirectDrawSurface7* src = MakeSurface(2, 2);
    const WORD quad[4] = {kRed, kGreen, kBlue, kWhite};
    Paint(src, [&](int x, int y) { return quad[y * 2 + x]; });
    IDirectDrawSurface7* mem = MakeSurface(16, 16);
    for (IDirectDrawSurface7* dst : {m_pBack, mem}) {
        RECT d{2, 2, 10, 10};  // 2 x 2 into 8 x 8
        ASSERT_EQ(dst->Blt(&d, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        EXPECT_EQ(At(dst, 2, 2), kRed);
        EXPECT_EQ(At(dst, 5, 5), kRed);
        EXPECT_EQ(At(dst, 6, 2), kGreen);
        EXPECT_EQ(At(dst, 9, 5), kGreen);
        EXPECT_EQ(At(dst, 2, 6), kBlue);
        EXPECT_EQ(At(dst, 9, 9), kWhite);
        // Clipped stretch keeps the mapping: the part left of x 0 is cut, not squeezed.
        RECT c{-4, 12, 4, 20};
        ASSERT_EQ(dst->Blt(&c, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        EXPECT_EQ(At(dst, 0, 12), kGreen);
        EXPECT_EQ(At(dst, 3, 15), kGreen);
    }
    // Shrinking the back buffer into a small memory surface (the screen fade's path).
    ClearBack(kBlue);
    RECT half{0, 0, kW / 2, kH};
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = kRed;
    ASSERT_EQ(m_pBack->Blt(&half, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    IDirectDrawSurface7* small = MakeSurface(8, 6);
    ASSERT_EQ(small->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(At(small, 0, 0), kRed);
    EXPECT_EQ(At(small, 3, 5), kRed);
    EXPECT_EQ(At(small, 4, 0), kBlue);
    EXPECT_EQ(At(small, 7, 5), kBlue);
}

TEST_F(DDrawTest, ColorFillClipsToTheSurface)
{
    IDirectDrawSurface7* mem = MakeSurface(10, 10);
    ClearBack(0);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = kGreen;
    RECT r{-5, -5, 3, 2000};
    for (IDirectDrawSurface7* dst : {m_pBack, mem}) {
        ASSERT_EQ(dst->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        EXPECT_EQ(At(dst, 0, 0), kGreen);
        EXPECT_EQ(At(dst, 2, 9), kGreen);
        EXPECT_EQ(At(dst, 3, 0), 0);
    }
}

// The screen fade and the status-bar fan read the back buffer, change it and write it back.
TEST_F(DDrawTest, BackBufferLockRoundTripKeepsDrawOrder)
{
    ClearBack(kBlue);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    RECT r{10, 20, 30, 25};
    ASSERT_EQ(m_pBack->Lock(&r, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(d.lPitch, kW * 2);
    EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    WORD* row = static_cast<WORD*>(d.lpSurface);
    EXPECT_EQ(row[0], kBlue);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x)
            reinterpret_cast<WORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x] = WORD(x * 3 + y * 1000);
    EXPECT_EQ(m_pBack->Lock(&r, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    ASSERT_EQ(m_pBack->Unlock(nullptr), DD_OK);
    // A copy drawn after the unlock lands on top of the written pixels.
    IDirectDrawSurface7* dot = MakeSurface(1, 1);
    Paint(dot, [](int, int) { return kWhite; });
    ASSERT_EQ(m_pBack->BltFast(12, 21, dot, nullptr, DDBLTFAST_WAIT), DD_OK);
    std::vector<WORD> p = Pixels(m_pBack);
    EXPECT_EQ(p[20 * kW + 10], 0);
    EXPECT_EQ(p[24 * kW + 29], WORD(19 * 3 + 4 * 1000));
    EXPECT_EQ(p[21 * kW + 12], kWhite);
    EXPECT_EQ(p[19 * kW + 10], kBlue);
    EXPECT_EQ(p[20 * kW + 30], kBlue);
    // A rectangle outside the surface is refused.
    RECT bad{120, 0, 200, 10};
    EXPECT_EQ(m_pBack->Lock(&bad, &d, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_F(DDrawTest, PresentShowsTheBackBufferThroughTheGammaRamp)
{
    int w = 0, h = 0;
    std::vector<BYTE> rgb;
    EXPECT_FALSE(ReadPresentedFrame(m_pDirectDraw, rgb, &w, &h));
    ClearBack(kWhite);
    RECT r{0, 0, 10, 10};
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = kRed;
    ASSERT_EQ(m_pBack->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    ASSERT_TRUE(ReadPresentedFrame(m_pDirectDraw, rgb, &w, &h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[(20 * kW + 20) * 3 + 1], 255);
    // The front surface keeps what was presented and takes drawing between frames.
    EXPECT_EQ(At(m_pPrimary, 5, 5), kRed);
    IDirectDrawSurface7* dot = MakeSurface(2, 2);
    Paint(dot, [](int, int) { return kBlue; });
    ASSERT_EQ(m_pPrimary->BltFast(50, 50, dot, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(At(m_pPrimary, 51, 51), kBlue);
    EXPECT_EQ(At(m_pBack, 51, 51), kWhite);
    // The gamma ramp is held by the primary and is the identity until set.
    IDirectDrawGammaControl* gc = nullptr;
    EXPECT_NE(m_pBack->QueryGammaControl(&gc), DD_OK);
    ASSERT_EQ(m_pPrimary->QueryGammaControl(&gc), DD_OK);
    DDGAMMARAMP ramp;
    ASSERT_EQ(gc->GetGammaRamp(0, &ramp), DD_OK);
    EXPECT_EQ(ramp.red[255], 0xFFFF);
    EXPECT_EQ(ramp.green[128], 128 * 257);
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 257 / 2);
    ASSERT_EQ(gc->SetGammaRamp(0, &ramp), DD_OK);
    gc->Release();
    ASSERT_EQ(m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The window shows the ramp; the front surface (and the screenshot) keep the frame itself.
    std::vector<BYTE> window(size_t(kW) * kH * 4);
    glReadPixelsHelper(window);
    EXPECT_NEAR(window[(size_t(kH - 1) * kW) * 4], 127, 2);  // the window's bottom-up rows: top-left
    EXPECT_NEAR(window[(size_t(kH - 1) * kW + 30) * 4 + 1], 127, 2);
}

// Two presents closer than 10 ms: the second waits for the rest; switching the bound off waits not.
TEST_F(DDrawTest, PresentNeverReturnsSoonerThanTenMillisecondsAfterThePrevious)
{
    SetTestClock(5000);
    ClearBack(0);
    ASSERT_EQ(m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    AdvanceTestClock(3);
    ASSERT_EQ(m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(GetLastPresentWait(), 7u);
    AdvanceTestClock(25);
    ASSERT_EQ(m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(GetLastPresentWait(), 0u);
    SetPresentBound(false);
    ASSERT_EQ(m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(GetLastPresentWait(), 0u);
    SetPresentBound(true);
    ClearTestClock();
}

TEST_F(DDrawTest, LostSurfacesRefuseWorkUntilRestored)
{
    IDirectDrawSurface7* src = MakeSurface(4, 4);
    m_pDirectDraw->LoseAllSurfaces();
    EXPECT_EQ(m_pBack->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(m_pBack->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(m_pBack->GetDC(&dc), DDERR_SURFACELOST);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(m_pBack->Restore(), DD_OK);
    EXPECT_EQ(m_pBack->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);  // the source still is
    EXPECT_EQ(src->Restore(), DD_OK);
    EXPECT_EQ(m_pBack->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT), DD_OK);
}

TEST_F(DDrawTest, SurfacesReleasedAfterTheDisplayAreSafe)
{
    IDirectDrawSurface7* tex = MakeSurface(8, 8, nullptr, DDSCAPS_TEXTURE);
    Paint(tex, [](int, int) { return kRed; });
    ASSERT_EQ(m_pBack->BltFast(0, 0, tex, nullptr, DDBLTFAST_WAIT), DD_OK);  // uploads it
    m_pBack->Release();
    m_pBack = nullptr;
    m_pPrimary->Release();
    m_pPrimary = nullptr;
    m_pDirectDraw->Release();
    m_pDirectDraw = nullptr;
    // The surface is CPU only now: its pixels stay, copies onto it still work, release is clean.
    EXPECT_EQ(At(tex, 3, 3), kRed);
    // m_owned releases tex in TearDown, after the display is gone.
}

// A 5-5-5 display: surfaces without a pixel format take it, and the back buffer round-trips it.
class DDraw555Test : public GfxTest {
protected:
    EPixelFormat DisplayFormat() const override { return EPixelFormat::X1R5G5B5; }
};

TEST_F(DDraw555Test, SurfacesTakeTheDisplayFormat)
{
    DDPIXELFORMAT pf{};
    ASSERT_EQ(m_pPrimary->GetPixelFormat(&pf), DD_OK);
    EXPECT_EQ(pf.dwGBitMask, 0x03E0u);
    EXPECT_EQ(pf.dwRGBBitCount, 16u);
    IDirectDrawSurface7* s = MakeSurface(4, 4);
    Paint(s, [](int x, int y) { return WORD(0x7C00 >> (x + y)); });
    ASSERT_EQ(m_pBack->BltFast(0, 0, s, nullptr, DDBLTFAST_WAIT), DD_OK);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(m_pBack, x, 0), WORD(0x7C00 >> x));
    // A 5-6-5 source converts on the way.
    EPixelFormat f565 = EPixelFormat::R5G6B5;
    IDirectDrawSurface7* other = MakeSurface(1, 1, &f565);
    Paint(other, [](int, int) { return WORD(0x07E0); });
    ASSERT_EQ(s->BltFast(0, 0, other, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(At(s, 0, 0), 0x03E0);
}

// Full screen: the primary is a flipping chain whose back buffer is attached, and Flip presents.
TEST_F(DDrawTest, FullScreenFlippingChain)
{
    ASSERT_EQ(m_pDirectDraw->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* chain = nullptr;
    ASSERT_EQ(m_pDirectDraw->CreateSurface(&d, &chain, nullptr), DD_OK);
    m_owned.push_back(chain);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    IDirectDrawSurface7* back = nullptr;
    ASSERT_EQ(chain->GetAttachedSurface(&caps, &back), DD_OK);
    m_owned.push_back(back);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = kGreen;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(chain->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(At(chain, 3, 3), kGreen);
    EXPECT_EQ(m_pDirectDraw->RestoreDisplayMode(), DD_OK);
}

// A back buffer larger than the window (as one sized from a larger desktop would be): the
// windowed present copies the rectangles it is given one to one, never stretching the rest in.
TEST_F(DDrawTest, WindowedPresentCopiesItsRectanglesOneToOne)
{
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = kW + 40;
    d.dwHeight = kH + 30;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* big = nullptr;
    ASSERT_EQ(m_pDirectDraw->CreateSurface(&d, &big, nullptr), DD_OK);
    auto fill = [&](IDirectDrawSurface7* s, RECT r, WORD c) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = c;
        ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    };
    fill(big, {0, 0, LONG(kW + 40), LONG(kH + 30)}, kGreen);
    fill(big, {kW - 2, kH - 2, kW, kH}, kRed);
    fill(big, {0, 0, 1, 1}, kBlue);
    RECT r{0, 0, kW, kH};
    ASSERT_EQ(m_pPrimary->Blt(&r, big, &r, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(At(m_pPrimary, 0, 0), kBlue);
    EXPECT_EQ(At(m_pPrimary, 1, 1), kGreen);
    EXPECT_EQ(At(m_pPrimary, kW - 1, kH - 1), kRed);
    EXPECT_EQ(At(m_pPrimary, kW - 2, kH - 2), kRed);
    EXPECT_EQ(At(m_pPrimary, kW - 3, kH - 3), kGreen);
    // An inner rectangle lands where it is asked to, and leaves the rest of the front as it was.
    fill(big, {10, 10, 20, 20}, kWhite);
    RECT src{10, 10, 20, 20}, dst{30, 40, 40, 50};
    ASSERT_EQ(m_pPrimary->Blt(&dst, big, &src, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(At(m_pPrimary, 30, 40), kWhite);
    EXPECT_EQ(At(m_pPrimary, 39, 49), kWhite);
    EXPECT_EQ(At(m_pPrimary, 40, 50), kGreen);
    EXPECT_EQ(At(m_pPrimary, 10, 10), kGreen);
    big->Release();
}

// A present hands the frame to the front without a copy; the back buffer must still hold the
// frame afterwards for whatever comes first (a partial draw, a read, a copy from it), must not
// take what is drawn on the front between frames, and a whole clear needs nothing of it.
TEST_F(DDrawTest, BackBufferKeepsThePresentedFrameWhateverComesFirst)
{
    auto fill = [&](IDirectDrawSurface7* s, RECT r, WORD c) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = c;
        ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    };
    auto present = [&] { ASSERT_EQ(m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK); };
    IDirectDrawSurface7* dot = MakeSurface(4, 4);
    Paint(dot, [](int, int) { return kBlue; });
    enum { PARTIAL_FILL, READ, COPY_FROM, FRONT_DRAW_THEN_PARTIAL, WHOLE_CLEAR, PRESENT_AGAIN };
    for (int c = PARTIAL_FILL; c <= PRESENT_AGAIN; ++c) {
        SCOPED_TRACE(c);
        ClearBack(kGreen);
        fill(m_pBack, {0, 0, 8, 8}, kRed);
        present();
        switch (c) {
        case PARTIAL_FILL: fill(m_pBack, {20, 20, 24, 24}, kWhite); break;
        case READ: break;
        case COPY_FROM: {
            IDirectDrawSurface7* mem = MakeSurface(kW, kH);
            ASSERT_EQ(mem->BltFast(0, 0, m_pBack, nullptr, DDBLTFAST_WAIT), DD_OK);
            EXPECT_EQ(At(mem, 2, 2), kRed);
            EXPECT_EQ(At(mem, 50, 50), kGreen);
            break;
        }
        case FRONT_DRAW_THEN_PARTIAL:
            ASSERT_EQ(m_pPrimary->BltFast(40, 40, dot, nullptr, DDBLTFAST_WAIT), DD_OK);
            EXPECT_EQ(At(m_pPrimary, 41, 41), kBlue);
            fill(m_pBack, {20, 20, 24, 24}, kWhite);
            EXPECT_EQ(At(m_pPrimary, 41, 41), kBlue);
            EXPECT_EQ(At(m_pPrimary, 21, 21), kGreen);  // not presented yet
            break;
        case WHOLE_CLEAR: ClearBack(kWhite); break;
        case PRESENT_AGAIN: present(); break;
        }
        const std::vector<WORD> back = Pixels(m_pBack);
        if (c == WHOLE_CLEAR) {
            EXPECT_EQ(back[2 * kW + 2], kWhite);
            EXPECT_EQ(back[50 * kW + 50], kWhite);
        } else {
            EXPECT_EQ(back[2 * kW + 2], kRed);
            EXPECT_EQ(back[50 * kW + 50], kGreen);
            EXPECT_EQ(back[41 * kW + 41], kGreen);  // the front's drawing stays on the front
        }
        if (c == PARTIAL_FILL || c == FRONT_DRAW_THEN_PARTIAL) {
            EXPECT_EQ(back[21 * kW + 21], kWhite);
        }
        // The front shows the presented frame whatever the back buffer does next.
        EXPECT_EQ(At(m_pPrimary, 2, 2), kRed);
        EXPECT_EQ(At(m_pPrimary, 50, 50), kGreen);
        present();
        EXPECT_EQ(At(m_pPrimary, 50, 50), c == WHOLE_CLEAR ? kWhite : kGreen);
        std::vector<BYTE> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPresentedFrame(m_pDirectDraw, rgb, &w, &h));
        EXPECT_EQ(rgb[(50 * size_t(kW) + 50) * 3 + 1], 255);  // green or white: full green channel
    }
}

// Only the changed rectangle of a texture is uploaded: a change at the surface's last column and
// row, and one next to an earlier change, must both reach the picture, with the key mask under
// them rebuilt (and not rebuilt wrongly for pixels that did not change).
TEST_F(DDrawTest, ChangedRectanglesAtTheSurfaceEdgeReachTheDrawnPicture)
{
    IDirectDrawSurface7* src = MakeSurface(32, 24);
    Paint(src, [](int x, int y) { return (x + y) % 5 ? kRed : kBlue; });
    SetRawKey(src, kBlue);
    auto draw = [&] {
        ClearBack(kGreen);
        EXPECT_EQ(m_pBack->BltFast(10, 10, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
        return Pixels(m_pBack);
    };
    auto expect = [&](const std::vector<WORD>& back) {
        const std::vector<WORD> s = Pixels(src);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const WORD want = s[size_t(y) * 32 + size_t(x)] == kBlue ? kGreen : s[size_t(y) * 32 + size_t(x)];
                ASSERT_EQ(back[size_t(y + 10) * kW + size_t(x + 10)], want) << x << "," << y;
            }
    };
    expect(draw());  // first upload: everything
    // The last column and the last row change, through a lock of just that corner.
    RECT corner{28, 20, 32, 24};
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(src->Lock(&corner, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<WORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x] = (x + y) & 1 ? kWhite : kBlue;
    ASSERT_EQ(src->Unlock(&corner), DD_OK);
    expect(draw());
    // A copy into the surface's top edge and a fill at its left edge, both then drawn keyed.
    IDirectDrawSurface7* bar = MakeSurface(32, 2);
    Paint(bar, [](int x, int) { return x & 2 ? kBlue : kWhite; });
    ASSERT_EQ(src->BltFast(0, 0, bar, nullptr, DDBLTFAST_WAIT), DD_OK);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = kBlue;
    RECT left{0, 5, 1, 24};
    ASSERT_EQ(src->Blt(&left, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    expect(draw());
    // Another key on the same pixels: the mask follows the key.
    SetRawKey(src, kWhite);
    {
        const std::vector<WORD> back = draw();
        EXPECT_EQ(back[size_t(10) * kW + 10], kGreen);  // (0, 0) is white now keyed
        EXPECT_EQ(back[size_t(10 + 10) * kW + 10 + 6], kRed);   // (6, 10) is red
    }
}

// The cursor's save-under copies the frame into the cursor sheet on the GPU; after the frame
// under it changed, a new save must hold the new pixels, the restore must put them back, and the
// sheet's own pixels (read through a lock) must agree with what was drawn.
TEST_F(DDrawTest, SaveUnderFollowsTheFrameUnderIt)
{
    IDirectDrawSurface7* sheet = MakeSurface(64, 48);
    Paint(sheet, [](int x, int y) { return x < 32 ? ((x + y) & 1 ? kWhite : 0) : kRed; });
    SetRawKey(sheet, 0);
    RECT save{40, 30, 48, 38};  // the frame's pixels under the cursor
    RECT saved{32, 0, 40, 8};   // where the sheet keeps them
    RECT cell{0, 0, 8, 8};
    for (WORD under : {kGreen, kBlue, kWhite}) {
        SCOPED_TRACE(under);
        ClearBack(under);
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = kRed;
        RECT spot{44, 34, 45, 35};
        ASSERT_EQ(m_pBack->Blt(&spot, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        ASSERT_EQ(sheet->BltFast(32, 0, m_pBack, &save, DDBLTFAST_WAIT), DD_OK);
        ASSERT_EQ(m_pBack->BltFast(40, 30, sheet, &cell, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
        EXPECT_EQ(At(m_pBack, 41, 30), kWhite);  // the cursor
        EXPECT_EQ(At(m_pBack, 40, 30), under);   // its keyed pixel
        ASSERT_EQ(m_pBack->BltFast(40, 30, sheet, &saved, DDBLTFAST_WAIT), DD_OK);
        const std::vector<WORD> back = Pixels(m_pBack);
        for (int y = 30; y < 38; ++y)
            for (int x = 40; x < 48; ++x)
                ASSERT_EQ(back[size_t(y) * kW + size_t(x)], x == 44 && y == 34 ? kRed : under) << x << "," << y;
        EXPECT_EQ(At(sheet, 36, 4), kRed);
        EXPECT_EQ(At(sheet, 33, 1), under);
        EXPECT_EQ(At(sheet, 50, 1), kRed);  // the rest of the sheet untouched
        EXPECT_EQ(At(sheet, 1, 0), kWhite);
    }
}
