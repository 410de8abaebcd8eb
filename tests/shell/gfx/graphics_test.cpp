// The graphics device's 2-D services on a real device: clipped copies against a CPU model of the
// clipping rule, fills, darkening in both pixel formats, colours, lost surfaces, present.

#include "tests/shell/gfx/graphics_fixture.h"

#include "platform/cp949.h"
#include "shell/gfx/Image.h"
#include "tools/writers/dat_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr WORD kSentinel = 0x0841;

// A source pixel that tells where it came from; never the sentinel, never 0.
WORD SourcePixel(int x, int y) { return WORD(((x * 7 + y * 131) & 0x7FFF) | 0x8000); }

class GraphicsTest : public ::testing::TestWithParam<EPixelFormat> {
protected:
    void SetUp() override { ASSERT_TRUE(m_gfx.Open(GetParam())); }
    void TearDown() override { m_gfx.Close(); }
    CGraphics& G() { return *m_gfx.m_pGraphics; }
    GraphicsFixture m_gfx;
};

INSTANTIATE_TEST_SUITE_P(Formats, GraphicsTest, ::testing::Values(EPixelFormat::R5G6B5, EPixelFormat::X1R5G5B5),
                         [](const auto& info) { return info.param == EPixelFormat::R5G6B5 ? "565" : "555"; });

struct CopyCase {
    const char* name;
    int srcW, srcH;
    int x, y;
    RECT src;
    int expected;
};

// Each case against the rule: destination columns from max(x, 0) to min(x + width, 1023) and the
// source's own edge (the same for rows, with 767); source pixel = destination - (x, y) + source
// origin.
const CopyCase kCopies[] = {
    {"left edge cut", 100, 20, -10, 5, {0, 0, 100, 20}, 1},
    {"top edge cut", 30, 40, 7, -15, {0, 0, 30, 40}, 1},
    {"full screen image cut to 1023 x 767", 1024, 768, 0, 0, {0, 0, 1024, 768}, 1},
    {"right and bottom edge", 60, 60, 1000, 740, {0, 0, 60, 60}, 1},
    {"inner source rectangle", 64, 64, 100, 200, {10, 12, 50, 30}, 1},
    {"x past the screen", 16, 16, 1024, 0, {0, 0, 16, 16}, 0},
    {"y past the screen", 16, 16, 0, 768, {0, 0, 16, 16}, 0},
    {"fully left of the screen", 16, 16, -16, 0, {0, 0, 16, 16}, 0},
    {"source rectangle beyond its surface", 20, 20, 300, 300, {5, 5, 60, 45}, 1},
    {"source rectangle starting before its surface", 20, 20, 300, 300, {-8, -4, 12, 10}, 1},
    {"empty source", 20, 20, 10, 10, {5, 5, 5, 9}, 0},
};

TEST_P(GraphicsTest, BltFastClipsAsTheModelSays)
{
    for (const CopyCase& c : kCopies) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface7* pSrc = m_gfx.MakeSurface(c.srcW, c.srcH, SourcePixel);
        m_gfx.ClearBack(kSentinel);
        RECT rc = c.src;
        EXPECT_EQ(G().BltFast(c.x, c.y, pSrc, &rc, 0), c.expected);
        const std::vector<WORD> back = GraphicsFixture::Pixels(m_gfx.Back());
        ASSERT_EQ(back.size(), size_t(1024 * 768));
        // The model: what exists of the source rectangle, moved by (x, y), cut at 1023 x 767.
        const int sl = std::max<int>(c.src.left, 0), st = std::max<int>(c.src.top, 0);
        const int sr = std::min<int>(c.src.right, c.srcW), sb = std::min<int>(c.src.bottom, c.srcH);
        const int dx = c.x - c.src.left, dy = c.y - c.src.top;  // destination = source + (dx, dy)
        const int x0 = std::max(sl + dx, 0), x1 = std::min(std::min<int>(c.x + (c.src.right - c.src.left), 1023), sr + dx);
        const int y0 = std::max(st + dy, 0), y1 = std::min(std::min<int>(c.y + (c.src.bottom - c.src.top), 767), sb + dy);
        int nWrong = 0;
        for (int y = 0; y < 768 && nWrong < 5; ++y) {
            for (int x = 0; x < 1024 && nWrong < 5; ++x) {
                const bool inside = c.expected && x >= x0 && x < x1 && y >= y0 && y < y1;
                const WORD want = inside ? WORD(SourcePixel(x - dx, y - dy)) : kSentinel;
                if (back[size_t(y) * 1024 + size_t(x)] != want) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << back[size_t(y) * 1024 + size_t(x)]
                                  << ", expected " << want;
                    ++nWrong;
                }
            }
        }
    }
}

TEST_P(GraphicsTest, KeyedCopyLeavesKeyPixels)
{
    const WORD wKey = 0x1234;
    IDirectDrawSurface7* pSrc = m_gfx.MakeSurface(8, 1, [&](int x, int) { return x % 2 ? wKey : WORD(0x5555); });
    SetRawColorKey(pSrc, wKey);
    m_gfx.ClearBack(kSentinel);
    RECT rc{0, 0, 8, 1};
    EXPECT_EQ(G().BltFast(4, 4, pSrc, &rc, 1), 1);
    const std::vector<WORD> back = GraphicsFixture::Pixels(m_gfx.Back());
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back[4 * 1024 + 4 + x], x % 2 ? kSentinel : 0x5555) << x;
    EXPECT_EQ(G().BltFast(4, 4, nullptr, &rc, 1), 0);  // a picture that failed to load copies nothing
}

TEST(ClipRect, BoundsAreInclusiveAndTheResultOneSmaller)
{
    struct Case {
        int x, y;
        RECT src;
        int result;
        int outX, outY;
        RECT outSrc;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 160, 40}, 1, 0, 0, {0, 0, 159, 39}},
        {-10, -5, {0, 0, 100, 50}, 1, 0, 0, {10, 5, 99, 49}},
        {1000, 750, {40, 80, 81, 121}, 1, 1000, 750, {40, 80, 63, 97}},
        {1024, 0, {0, 0, 10, 10}, 0, 1024, 0, {0, 0, 10, 10}},
        {-50, 0, {0, 0, 40, 40}, 0, -50, 0, {0, 0, 40, 40}},
        {1023, 0, {0, 0, 10, 10}, 0, 1023, 0, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        RECT r = c.src;
        EXPECT_EQ(CGraphics::ClipRect(&x, &y, &r, 0, 0, 1023, 767), c.result) << c.x << "," << c.y;
        if (!c.result) continue;
        EXPECT_EQ(x, c.outX);
        EXPECT_EQ(y, c.outY);
        EXPECT_EQ(r.left, c.outSrc.left);
        EXPECT_EQ(r.top, c.outSrc.top);
        EXPECT_EQ(r.right, c.outSrc.right);
        EXPECT_EQ(r.bottom, c.outSrc.bottom);
    }
    // A box not at the origin gives the point relative to it.
    int x = 150, y = 60;
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(CGraphics::ClipRect(&x, &y, &r, 100, 50, 300, 200), 1);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 10);
}

TEST_P(GraphicsTest, ClampRectToScreen)
{
    RECT r{-5, -5, 2000, 2000};
    EXPECT_EQ(G().ClampRectToScreen(&r), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1023);
    EXPECT_EQ(r.bottom, 767);
    RECT empty{10, 10, 10, 40};
    EXPECT_EQ(G().ClampRectToScreen(&empty), 0);
}

TEST_P(GraphicsTest, FillRectClampsToTheScreen)
{
    m_gfx.ClearBack(kSentinel);
    RECT r{-5, -5, 2000, 2000};
    EXPECT_EQ(G().FillRect(G().GetBackBuffer(), &r, RGB(255, 255, 255)), 1);
    const WORD white = WORD(G().MatchColor(G().GetBackBuffer(), RGB(255, 255, 255)));
    const std::vector<WORD> back = GraphicsFixture::Pixels(m_gfx.Back());
    EXPECT_EQ(back[0], white);
    EXPECT_EQ(back[766 * 1024 + 1022], white);
    EXPECT_EQ(back[1023], kSentinel);       // column 1023 is outside (0, 0, 1023, 767)
    EXPECT_EQ(back[767 * 1024], kSentinel);  // so is row 767
    RECT thin{10, 10, 10, 20};
    EXPECT_EQ(G().FillRect(G().GetBackBuffer(), &thin, RGB(255, 0, 0)), 0);
    EXPECT_EQ(G().FillRect(nullptr, nullptr, 0), 0);
}

TEST_P(GraphicsTest, MatchColorAndColorKey)
{
    const bool b565 = GetParam() == EPixelFormat::R5G6B5;
    IDirectDrawSurface7* s = m_gfx.MakeSurface(4, 4, [](int x, int y) { return x == 0 && y == 0 ? 0x4321 : 0; });
    EXPECT_EQ(G().MatchColor(s, RGB(255, 0, 0)), b565 ? 0xF800u : 0x7C00u);
    EXPECT_EQ(G().MatchColor(s, RGB(0, 0, 255)), 0x001Fu);
    EXPECT_EQ(G().MatchColor(s, CLR_INVALID), 0x4321u);  // -1: the present top-left pixel
    EXPECT_EQ(GraphicsFixture::Pixels(s)[0], 0x4321);     // and the surface is unchanged
    G().SetColorKey(s, RGB(0, 255, 0));
    DDCOLORKEY key{};
    ASSERT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, b565 ? 0x07E0u : 0x03E0u);
    G().SetColorKey(s, 0);
    s->GetColorKey(DDCKEY_SRCBLT, &key);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
}

TEST_P(GraphicsTest, DarkenRectHalvesChannelsInPairs)
{
    const bool b565 = GetParam() == EPixelFormat::R5G6B5;
    const WORD white = b565 ? 0xFFFF : 0x7FFF;
    const WORD halfWhite = b565 ? 0x7BEF : 0x3DEF;  // every channel halved, no bleed between them
    const WORD red = b565 ? 0xF800 : 0x7C00;
    const WORD halfRed = b565 ? 0x7800 : 0x3C00;
    m_gfx.ClearBack(white);
    RECT band{100, 50, 102, 51};
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = red;
    m_gfx.Back()->Blt(&band, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    RECT r{100, 50, 109, 53};  // 9 wide: the last column stays
    G().DarkenRect(&r);
    const std::vector<WORD> back = GraphicsFixture::Pixels(m_gfx.Back());
    for (int y = 49; y <= 53; ++y) {
        for (int x = 99; x <= 109; ++x) {
            const bool inside = x >= 100 && x < 108 && y >= 50 && y < 53;
            const bool isRed = y == 50 && x >= 100 && x < 102;
            const WORD want = inside ? (isRed ? halfRed : halfWhite) : white;
            EXPECT_EQ(back[size_t(y) * 1024 + size_t(x)], want) << x << "," << y;
        }
    }
}

TEST_P(GraphicsTest, LostSurfacesAreRestored)
{
    IDirectDrawSurface7* pSrc = m_gfx.MakeSurface(10, 10, SourcePixel);
    RECT rc{0, 0, 10, 10};
    m_gfx.ClearBack(kSentinel);
    G().m_pDirectDraw->LoseAllSurfaces();
    pSrc->Restore();  // images are the caller's to restore
    // A copy that meets a lost back buffer restores it and is dropped for this frame.
    EXPECT_EQ(G().BltFast(0, 0, pSrc, &rc, 0), 0);
    EXPECT_EQ(G().GetBackBuffer()->IsLost(), DD_OK);
    EXPECT_EQ(G().GetPrimary()->IsLost(), DD_OK);
    EXPECT_EQ(G().BltFast(0, 0, pSrc, &rc, 0), 1);
    // A fill restores and is called again, so it lands.
    G().m_pDirectDraw->LoseAllSurfaces();
    EXPECT_EQ(G().FillRect(G().GetBackBuffer(), nullptr, RGB(255, 255, 255)), 1);
    EXPECT_EQ(GraphicsFixture::Pixels(m_gfx.Back())[0], WORD(G().MatchColor(G().GetBackBuffer(), RGB(255, 255, 255))));
    G().m_pDirectDraw->LoseAllSurfaces();
    EXPECT_EQ(G().Present(), 1);
}

TEST_P(GraphicsTest, BackBufferContext)
{
    HDC hdc = reinterpret_cast<HDC>(1);
    IDirectDrawSurface7* pBack = G().m_pBackBuffer;
    G().m_pBackBuffer = nullptr;
    EXPECT_EQ(G().GetBackBufferDC(&hdc), 0);  // no surface: failure, and no context handed out
    EXPECT_EQ(hdc, nullptr);
    G().ReleaseBackBufferDC(&hdc);  // a null handle is nothing
    G().m_pBackBuffer = pBack;
}

TEST_P(GraphicsTest, SplashIsCentredAndPresented)
{
    CTempDir dir(true);
    DatPicture pic = MakeTestCard(200, 100, 0);
    ASSERT_TRUE(WriteInterfaceSample(dir.Path()));
    ASSERT_TRUE(WriteDatImage(dir / "Interface/Card.dat", pic));
    IDirectDrawSurface7* pSplash = G().ShowSplash("interface\\CARD.dat");
    ASSERT_NE(pSplash, nullptr);
    pSplash->Release();
    // The front surface holds the presented frame.
    const std::vector<WORD> front = GraphicsFixture::Pixels(G().GetPrimary());
    ASSERT_EQ(front.size(), size_t(1024 * 768));
    auto Pixel = [&](int x, int y) { return front[size_t(y) * 1024 + size_t(x)]; };
    // 5-5-5 white as the loader writes it: on 5-6-5 the new low green bit is 0.
    const WORD white = G().Is565() ? ConvertTo565(0x7FFF) : 0x7FFF;
    // The card's white border starts at ((1024 - 200) / 2, (768 - 100) / 2); outside is black.
    EXPECT_EQ(Pixel(411, 333), 0);
    EXPECT_EQ(Pixel(512, 334), white);  // top border (100, 0) of the card
    EXPECT_EQ(Pixel(611, 400), white);  // right border (199, 66)
    EXPECT_EQ(Pixel(562, 433), white);  // bottom border (150, 99)
    EXPECT_EQ(Pixel(612, 434), 0);
    // A missing picture still presents the black screen.
    EXPECT_EQ(G().ShowSplash("Interface\\None.dat"), nullptr);
}

TEST_P(GraphicsTest, PrintTextTransparentOrOpaqueAndItsMeasuredSize)
{
    G().SetFont(Cp949("굴림").c_str(), -12, 0, 0);
    const WORD navy = WORD(G().MatchColor(G().GetBackBuffer(), RGB(0, 0, 128)));
    const WORD white = WORD(G().MatchColor(G().GetBackBuffer(), RGB(255, 255, 255)));
    const std::string text = Cp949("상점");
    // Counts of white, black and navy pixels inside and the changed pixels outside the text box.
    struct Counts {
        size_t white = 0, black = 0, navy = 0, outside = 0;
    };
    auto Count = [&](const SIZE& size) {
        Counts c;
        const std::vector<WORD> px = GraphicsFixture::Pixels(m_gfx.Back());
        for (LONG y = 0; y < 768; ++y)
            for (LONG x = 0; x < 1024; ++x) {
                const WORD p = px[size_t(y) * 1024 + size_t(x)];
                if (x < 100 || x >= 100 + size.cx || y < 50 || y >= 50 + size.cy) {
                    c.outside += p != navy;
                    continue;
                }
                c.white += p == white;
                c.black += p == 0;
                c.navy += p == navy;
            }
        return c;
    };

    m_gfx.ClearBack(navy);
    const SIZE size = G().PrintText(m_gfx.Back(), 100, 50, RGB(255, 255, 255), PRINTTEXT_TRANSPARENT, "%s %d",
                                    text.c_str(), 42);
    EXPECT_GT(size.cx, 20);
    EXPECT_GE(size.cy, 12);
    const Counts clear = Count(size);
    EXPECT_GT(clear.white, 20u);
    EXPECT_EQ(clear.black, 0u);  // between the glyphs the background stays
    EXPECT_GT(clear.navy, clear.white);
    EXPECT_EQ(clear.outside, 0u);

    m_gfx.ClearBack(navy);
    const SIZE opaque = G().PrintText(m_gfx.Back(), 100, 50, RGB(255, 255, 255), RGB(0, 0, 0), "%s %d", text.c_str(), 42);
    EXPECT_EQ(opaque.cx, size.cx);
    const Counts filled = Count(opaque);
    EXPECT_EQ(filled.white, clear.white);
    EXPECT_EQ(filled.navy, 0u);  // the cell is painted black around the glyphs
    EXPECT_EQ(filled.black, size_t(size.cx) * size_t(size.cy) - filled.white);
    EXPECT_EQ(filled.outside, 0u);

    // A lost surface draws nothing and measures nothing.
    m_gfx.ClearBack(navy);
    m_gfx.Back()->ForceLost();
    const SIZE lost = G().PrintText(m_gfx.Back(), 100, 50, RGB(255, 255, 255), 0, "%s", text.c_str());
    EXPECT_EQ(lost.cx, 0);
    EXPECT_EQ(lost.cy, 0);
    m_gfx.Back()->Restore();
    EXPECT_EQ(Count(size).white, 0u);

    // The formatted text is cut at 1023 characters.
    const std::string longText(2000, 'A');
    const SIZE cut = G().PrintText(m_gfx.Back(), 0, 700, RGB(255, 255, 255), PRINTTEXT_TRANSPARENT, "%s", longText.c_str());
    const SIZE full = G().PrintText(m_gfx.Back(), 0, 700, RGB(255, 255, 255), PRINTTEXT_TRANSPARENT, "%s",
                                    longText.substr(0, 1023).c_str());
    EXPECT_EQ(cut.cx, full.cx);
}

TEST(GraphicsDeviceTable, TheLayersOneDeviceIsTheChosenHardwareRecord)
{
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    const DeviceInfo* pChosen = GetDeviceInfo(-1);
    ASSERT_NE(pChosen, nullptr);
    EXPECT_EQ(GetDeviceInfo(0), pChosen);
    EXPECT_EQ(GetDeviceInfo(1), nullptr);
    EXPECT_EQ(GetDeviceInfo(-2), nullptr);
    EXPECT_TRUE(pChosen->deviceGUID == IID_IDirect3DHALDevice);
    EXPECT_EQ(pChosen->pDeviceGUID, &pChosen->deviceGUID);
    EXPECT_EQ(pChosen->pDriverGUID, nullptr);  // the primary display driver
    EXPECT_EQ(pChosen->byHardware, 1);
    EXPECT_EQ(pChosen->byModeCount, 6);  // 640 x 480, 800 x 600, 1024 x 768 at 16 and 32 bits
    EXPECT_EQ(pChosen->aModes[4].dwWidth, 1024u);
    const DWORD dwLights = D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_DIRECTIONALLIGHTS;
    EXPECT_EQ(pChosen->ddDesc.dwVertexProcessingCaps & dwLights, dwLights);
    EXPECT_NE(pChosen->ddDesc.dwTextureOpCaps & D3DTEXOPCAPS_ADDSMOOTH, 0u);
    EXPECT_LT(std::strlen(pChosen->szDescription), sizeof pChosen->szDescription);
    // The probe made a 512 x 512 texture: the texture helper's path.
    EXPECT_EQ(gfx.m_pGraphics->m_bySmallTexture, 0);
    EXPECT_NE(gfx.m_pGraphics->m_pZBuffer, nullptr);
}

}  // namespace
