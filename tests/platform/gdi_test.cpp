#include "tests/platform/d3d_fixture.h"

#include "platform/cp949.h"

#include <string>

namespace {

constexpr WORD kWhite = 0xFFFF, kBlack = 0x0000;

// The bounding box of pixels that differ from bg; empty (right <= left) when none.
RECT InkBox(const std::vector<WORD>& px, int w, int h, WORD bg)
{
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * w + x] != bg) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

HFONT Gulim(int height, int weight = FW_NORMAL, BYTE quality = NONANTIALIASED_QUALITY)
{
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, HANGUL_CHARSET, 3, 2, quality, 50, Cp949("굴림").c_str());
}

}  // namespace

class GdiTest : public D3DTest {
protected:
    void TearDown() override
    {
        for (HFONT f : m_fonts)
            DeleteObject(f);
        D3DTest::TearDown();
    }
    HFONT Keep(HFONT f)
    {
        m_fonts.push_back(f);
        return f;
    }
    std::vector<HFONT> m_fonts;
};

TEST_F(GdiTest, KoreanFacesGiveHangulExtentsAndMonochromeGlyphs)
{
    HFONT font = Keep(Gulim(-12));
    ASSERT_NE(font, nullptr);
    IDirectDrawSurface7* mem = MakeSurface(kW, kH);
    Paint(mem, [](int, int) { return kWhite; });
    HDC dc = nullptr;
    ASSERT_EQ(mem->GetDC(&dc), DD_OK);
    EXPECT_NE(SelectObject(dc, font), nullptr);  // the previous (stock) font
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 18);
    const std::string hangul = Cp949("가나다라");
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, hangul.c_str(), int(hangul.size()), &sz));
    EXPECT_EQ(sz.cy, tm.tmHeight);
    EXPECT_GE(sz.cx, 4 * 9);  // four full-width syllables
    EXPECT_LE(sz.cx, 4 * 14);
    SIZE two{};
    GetTextExtentPoint32A(dc, hangul.c_str(), 4, &two);  // the first two syllables (4 bytes)
    EXPECT_NEAR(two.cx * 2, sz.cx, 2);
    SIZE empty{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    ASSERT_TRUE(TextOutA(dc, 10, 20, hangul.c_str(), int(hangul.size())));
    ASSERT_EQ(mem->ReleaseDC(dc), DD_OK);
    std::vector<WORD> px = Pixels(mem);
    RECT ink = InkBox(px, kW, kH, kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.right, 10 + sz.cx + 1);
    EXPECT_LE(ink.bottom, 20 + sz.cy);
    EXPECT_GT(ink.right - ink.left, sz.cx / 2);
    // Non-antialiased: every pixel is the text colour or the untouched background.
    int inked = 0;
    for (WORD p : px) {
        EXPECT_TRUE(p == kWhite || p == kBlack) << std::hex << p;
        inked += p == kBlack;
    }
    EXPECT_GT(inked, 40);
}

TEST_F(GdiTest, BoldIsWiderAndAntialiasedQualityBlends)
{
    HFONT normal = Keep(Gulim(-16)), bold = Keep(Gulim(-16, FW_BOLD)), smooth = Keep(Gulim(-16, FW_NORMAL, ANTIALIASED_QUALITY));
    IDirectDrawSurface7* mem = MakeSurface(kW, kH);
    HDC dc = nullptr;
    ASSERT_EQ(mem->GetDC(&dc), DD_OK);
    const std::string text = Cp949("한글 Text");
    SIZE a{}, b{};
    SelectObject(dc, normal);
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &a);
    SelectObject(dc, bold);
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &b);
    EXPECT_GE(b.cx, a.cx);
    SelectObject(dc, smooth);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 0, 0, text.c_str(), int(text.size()));
    mem->ReleaseDC(dc);
    std::vector<WORD> px = Pixels(mem);
    int grey = 0;
    for (WORD p : px)
        grey += p != kWhite && p != kBlack && p != 0;
    EXPECT_GT(grey, 0);
}

TEST_F(GdiTest, OpaqueBackgroundFillsTheCellTransparentLeavesIt)
{
    HFONT font = Keep(Gulim(-12));
    for (int mode : {TRANSPARENT, OPAQUE}) {
        IDirectDrawSurface7* mem = MakeSurface(kW, kH);
        Paint(mem, [](int, int) { return WORD(0x001F); });
        HDC dc = nullptr;
        ASSERT_EQ(mem->GetDC(&dc), DD_OK);
        SelectObject(dc, font);
        SetBkMode(dc, mode);
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextColor(dc, RGB(255, 255, 255));
        SIZE sz{};
        GetTextExtentPoint32A(dc, "I", 1, &sz);
        TextOutA(dc, 5, 5, "I", 1);
        mem->ReleaseDC(dc);
        // A corner of the cell has no ink: black when opaque, untouched when transparent.
        EXPECT_EQ(At(mem, 5, 5), mode == OPAQUE ? kBlack : WORD(0x001F)) << mode;
        EXPECT_EQ(At(mem, 5 + sz.cx, 5), WORD(0x001F));
    }
}

TEST_F(GdiTest, DrawTextAlignsWrapsAndMeasures)
{
    HFONT font = Keep(Gulim(-12));
    const std::string word = Cp949("상점");
    struct Case {
        UINT format;
        int expectLeft;  // -1 left edge, 0 centred, 1 right edge
    } cases[] = {{DT_LEFT | DT_SINGLELINE, -1}, {DT_CENTER | DT_SINGLELINE, 0}, {DT_RIGHT | DT_SINGLELINE, 1}};
    for (const Case& c : cases) {
        IDirectDrawSurface7* mem = MakeSurface(kW, kH);
        Paint(mem, [](int, int) { return kWhite; });
        HDC dc = nullptr;
        ASSERT_EQ(mem->GetDC(&dc), DD_OK);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SIZE sz{};
        GetTextExtentPoint32A(dc, word.c_str(), int(word.size()), &sz);
        RECT r{20, 10, 120, 60};
        int h = DrawTextA(dc, word.c_str(), -1, &r, c.format | DT_VCENTER);
        mem->ReleaseDC(dc);
        RECT ink = InkBox(Pixels(mem), kW, kH, kWhite);
        int mid = (ink.left + ink.right) / 2;
        if (c.expectLeft < 0)
            EXPECT_NEAR(ink.left, 20, 2);
        else if (c.expectLeft == 0)
            EXPECT_NEAR(mid, 70, 2);
        else
            EXPECT_NEAR(ink.right, 120, 2);
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 35, 3) << "vertically centred";
        EXPECT_GT(h, 0);
    }
    // Word breaks: a long line wraps inside the width, CALCRECT measures the same layout.
    IDirectDrawSurface7* mem = MakeSurface(kW, kH);
    Paint(mem, [](int, int) { return kWhite; });
    HDC dc = nullptr;
    ASSERT_EQ(mem->GetDC(&dc), DD_OK);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const std::string longText = Cp949("아이템을 사용할 수 없습니다 지금은 전투 중입니다");
    RECT calc{10, 5, 70, 5};
    int hh = DrawTextA(dc, longText.c_str(), -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(hh, 3 * tm.tmHeight);
    EXPECT_EQ(calc.bottom - calc.top, hh);
    EXPECT_EQ(calc.right, 70);
    RECT box{10, 5, 70, 90};
    DrawTextA(dc, longText.c_str(), -1, &box, DT_WORDBREAK | DT_EDITCONTROL);
    mem->ReleaseDC(dc);
    RECT ink = InkBox(Pixels(mem), kW, kH, kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_GT(ink.bottom - ink.top, 2 * tm.tmHeight);
    EXPECT_LE(ink.bottom, 5 + hh);
    // Single-line CALCRECT gives the extent; '&' prefixes are removed unless DT_NOPREFIX.
    ASSERT_EQ(mem->GetDC(&dc), DD_OK);
    SelectObject(dc, font);
    SIZE ab{};
    GetTextExtentPoint32A(dc, "AB", 2, &ab);
    RECT one{0, 0, 0, 0};
    DrawTextA(dc, "A&B", -1, &one, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(one.right, ab.cx);
    EXPECT_EQ(one.bottom, tm.tmHeight);
    RECT raw{0, 0, 0, 0};
    DrawTextA(dc, "A&B", -1, &raw, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GT(raw.right, ab.cx);
    mem->ReleaseDC(dc);
}

// Text on the back buffer lands in the frame's order: over the 3-D drawn before it, under what
// is drawn after.
TEST_F(GdiTest, TextOnTheBackBufferKeepsDrawOrder)
{
    HFONT font = Keep(Gulim(-16, FW_BOLD));
    ClearAll(0xFF0000FFu);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    m_pDev->BeginScene();
    DrawTLRect(0, 0, 64, 40, 0xFFFF0000u);
    m_pDev->EndScene();
    HDC dc = nullptr;
    ASSERT_EQ(m_pBack->GetDC(&dc), DD_OK);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 0));
    const std::string text = Cp949("한글한글");
    ASSERT_TRUE(TextOutA(dc, 4, 10, text.c_str(), int(text.size())));
    ASSERT_EQ(m_pBack->ReleaseDC(dc), DD_OK);
    m_pDev->BeginScene();
    DrawTLRect(32, 0, 64, 40, 0xFF00FF00u);  // covers the right half of the text
    m_pDev->EndScene();
    int yellowLeft = 0, yellowRight = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 4; x < 64; ++x) {
            Rgb p = Px(x, y);
            bool yellow = p.r > 200 && p.g > 200 && p.b < 50;
            (x < 32 ? yellowLeft : yellowRight) += yellow;
        }
    EXPECT_GT(yellowLeft, 20);
    EXPECT_EQ(yellowRight, 0);
    ExpectNear(Px(40, 35), 0, 1, 0, 2, "later quad");
    ExpectNear(Px(2, 35), 1, 0, 0, 2, "earlier quad");
}

TEST_F(GdiTest, FillInvertEdgePixelAndDeviceCaps)
{
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back buffer" : "memory surface");
        IDirectDrawSurface7* s = back ? m_pBack : MakeSurface(kW, kH);
        if (back)
            ClearBack(0);
        else
            Paint(s, [](int, int) { return kBlack; });
        HDC dc = nullptr;
        ASSERT_EQ(s->GetDC(&dc), DD_OK);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        RECT f{2, 2, 12, 12};
        EXPECT_EQ(FillRect(dc, &f, brush), 1);
        RECT inv{6, 6, 20, 20};
        EXPECT_TRUE(InvertRect(dc, &inv));
        RECT edge{30, 30, 50, 50};
        EXPECT_TRUE(DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT));
        RECT bump{60, 30, 80, 50};
        EXPECT_TRUE(DrawEdge(dc, &bump, EDGE_BUMP, BF_RECT | BF_ADJUST));
        EXPECT_EQ(bump.left, 62);
        EXPECT_EQ(bump.bottom, 48);
        EXPECT_EQ(SetPixel(dc, 100, 80, RGB(0, 255, 0)), RGB(0, 255, 0));
        EXPECT_EQ(GetPixel(dc, 100, 80), RGB(0, 255, 0));
        EXPECT_EQ(SetPixel(dc, -1, 0, RGB(0, 255, 0)), CLR_INVALID);
        ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
        EXPECT_EQ(At(s, 3, 3), 0xF800);            // filled red
        EXPECT_EQ(At(s, 8, 8), 0x07FF);            // red inverted to cyan
        EXPECT_EQ(At(s, 15, 15), 0xFFFF);          // black inverted to white
        EXPECT_EQ(At(s, 30, 30), ColorRefToPixel(s->Format(), RGB(192, 192, 192)));  // raised outer light
        EXPECT_EQ(At(s, 49, 49), kBlack);          // outer dark shadow
        EXPECT_EQ(At(s, 31, 31), kWhite);          // inner highlight
        EXPECT_EQ(At(s, 48, 48), ColorRefToPixel(s->Format(), RGB(128, 128, 128)));  // inner shadow
        EXPECT_EQ(At(s, 61, 31), kBlack);          // bump: sunken inner dark at top-left
    }
    DeleteObject(brush);
    EXPECT_FALSE(DeleteObject(brush));  // a stale handle is refused, not freed twice
}

TEST_F(GdiTest, SelectingAndDeletingFontsIsSafe)
{
    IDirectDrawSurface7* mem = MakeSurface(16, 16);
    HDC dc = nullptr;
    ASSERT_EQ(mem->GetDC(&dc), DD_OK);
    HDC again = nullptr;
    EXPECT_EQ(mem->GetDC(&again), DDERR_SURFACEBUSY);
    HFONT a = Gulim(-12), b = Gulim(-14);
    HGDIOBJ stock = SelectObject(dc, a);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_TRUE(DeleteObject(b));  // still selected: the context falls back to the stock font
    SIZE sz{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "x", 1, &sz));
    EXPECT_EQ(SelectObject(dc, stock), stock);
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    DeleteObject(a);
    EXPECT_EQ(mem->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(mem->ReleaseDC(dc), DDERR_NODC);
    // A Latin face still draws Hangul through the Korean face.
    HFONT latin = Keep(CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "DejaVu Sans"));
    ASSERT_NE(latin, nullptr);
    ASSERT_EQ(mem->GetDC(&dc), DD_OK);
    SelectObject(dc, latin);
    const std::string ga = Cp949("가");
    GetTextExtentPoint32A(dc, ga.c_str(), 2, &sz);
    EXPECT_GE(sz.cx, 8);
    mem->ReleaseDC(dc);
    EXPECT_EQ(MulDiv(9, 96, 72), 12);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

// Text on a framebuffer goes through the glyph atlas in batches; on a memory surface it is
// composed on the CPU. Both must give the same picture: glyphs cached in one colour and drawn in
// others, lines overlapping earlier ones, underlined and slanted lines whose glyphs overlap, and
// lines cut by a clipping rectangle, over a background that is not plain.
TEST_F(GdiTest, AtlasTextMatchesTheComposedText)
{
    HFONT smooth = Keep(Gulim(-15, FW_NORMAL, ANTIALIASED_QUALITY));
    HFONT underlined = Keep(CreateFontA(-13, 0, 0, 0, FW_BOLD, 1, 1, 0, ANSI_CHARSET, 3, 2, ANTIALIASED_QUALITY, 50, "Sans"));
    IDirectDrawSurface7* mem = MakeSurface(kW, kH);
    const std::string hangul = Cp949("한글 Text 12"), latin = "Wavy Ayy";
    struct LINE {
        HFONT font;
        COLORREF color;
        int x, y;
        const std::string* text;
        bool clipped;
    } const lines[] = {
        {smooth, RGB(255, 255, 255), 2, 2, &hangul, false},   // cached here in white
        {smooth, RGB(255, 0, 0), 4, 24, &hangul, false},      // the same glyphs in red
        {smooth, RGB(0, 255, 0), 10, 30, &hangul, false},     // over the red line
        {underlined, RGB(255, 255, 0), 3, 50, &latin, false}, // underlined, slanted
        {underlined, RGB(0, 128, 255), 6, 52, &latin, true},  // over it, clipped
        {smooth, RGB(200, 100, 50), -5, 70, &hangul, false},  // off the left edge
    };
    for (IDirectDrawSurface7* s : {m_pBack, mem}) {
        for (int i = 0; i < 8; ++i) {
            DDBLTFX fx{};
            fx.dwSize = sizeof fx;
            fx.dwFillColor = WORD(0x1863 * (i + 1));
            RECT r{LONG(i * kW / 8), 0, LONG((i + 1) * kW / 8), LONG(kH)};
            ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        }
        HDC dc = nullptr;
        ASSERT_EQ(s->GetDC(&dc), DD_OK);
        SetBkMode(dc, TRANSPARENT);
        for (const LINE& l : lines) {
            SelectObject(dc, l.font);
            SetTextColor(dc, l.color);
            RECT r{l.x, l.y, LONG(kW), LONG(kH)};
            if (l.clipped)
                r = RECT{l.x + 7, l.y + 3, l.x + 40, l.y + 11};
            DrawTextA(dc, l.text->c_str(), int(l.text->size()), &r, DT_SINGLELINE | DT_LEFT | (l.clipped ? 0 : DT_NOCLIP));
        }
        ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    }
    const std::vector<WORD> gpu = SurfacePixels(m_pBack), cpu = SurfacePixels(mem);
    ASSERT_EQ(gpu.size(), cpu.size());
    int differing = 0, inked = 0;
    for (size_t i = 0; i < gpu.size(); ++i) {
        int r0, g0, b0, r1, g1, b1;
        Channels(EPixelFormat::R5G6B5, gpu[i], &r0, &g0, &b0);
        Channels(EPixelFormat::R5G6B5, cpu[i], &r1, &g1, &b1);
        // Blending rounds on the GPU and on the CPU apart by at most one step of the 16-bit
        // format (9 of 255 for five bits, 5 for six).
        differing += std::abs(r0 - r1) > 9 || std::abs(g0 - g1) > 5 || std::abs(b0 - b1) > 9;
        inked += gpu[i] != WORD(0x1863 * (1 + (i % kW) * 8 / kW));
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 400);  // the lines were drawn
}
