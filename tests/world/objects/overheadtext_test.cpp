// Speech balloons: the layout (later balloons first, each pushed onto the one before it in the
// list when they overlap), text cut at the entry's size, and on the real device the darkened boxes
// and coloured texts together with damage numbers over a plain background.

#include "platform/cp949.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tools/writers/damage_images.h"
#include "world/items/Damage.h"
#include "world/items/ItemTable.h"
#include "world/items/LandItemLabel.h"
#include "world/objects/OverheadText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every character 8 pixels wide, 14 high.
SIZE FixedMeasure(const char* pszText)
{
    return SIZE{LONG(8 * std::strlen(pszText)), 14};
}

RECT BoxOf(int x, int y, int w, int h)
{
    return RECT{x - w / 2, y - h - 14, x - w / 2 + w, y - 10};
}

void ExpectBox(const RECT& got, const RECT& want, const char* what)
{
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

RECT Raised(RECT r, LONG bottom)
{
    const LONG dy = r.bottom - bottom;
    r.top -= dy;
    r.bottom -= dy;
    return r;
}

}  // namespace

// Two players side by side: the one queued later (first in the list) keeps its place, the other
// stands directly on top of it.
TEST(OverheadTextList, TwoOverlappingBalloons)
{
    COverheadTextList list;
    list.Add(nullptr, 0xFFFFFF, "hello there", 500.7f, 300.2f);  // 88 wide
    list.Add(nullptr, 0x00FF00, "hi", 530.0f, 305.0f);
    list.Layout(FixedMeasure);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.Get(0).m_szText, "hi");
    ExpectBox(list.Get(0).m_rcBox, BoxOf(530, 305, 16, 14), "later, first");
    ExpectBox(list.Get(1).m_rcBox, Raised(BoxOf(500, 300, 88, 14), list.Get(0).m_rcBox.top), "raised");
    EXPECT_EQ(list.Get(1).m_nWidth, 88);
    EXPECT_EQ(list.Get(1).m_nHeight, 14);
}

// Three overlapping balloons stack upward; one that overlaps only an earlier balloon than its
// predecessor stays where it is.
TEST(OverheadTextList, ThreeBalloonsCompareOnlyWithThePreviousOne)
{
    {
        COverheadTextList list;
        list.Add(nullptr, 0, "first", 400, 285);
        list.Add(nullptr, 0, "second", 410, 302);
        list.Add(nullptr, 0, "third", 420, 298);
        list.Layout(FixedMeasure);
        const RECT& c = list.Get(0).m_rcBox;
        ExpectBox(c, BoxOf(420, 298, 40, 14), "third keeps its place");
        const RECT& b = list.Get(1).m_rcBox;
        ExpectBox(b, Raised(BoxOf(410, 302, 48, 14), c.top), "second on third");
        ExpectBox(list.Get(2).m_rcBox, Raised(BoxOf(400, 285, 40, 14), b.top), "first on second");
    }
    {
        COverheadTextList list;
        list.Add(nullptr, 0, "near", 505, 300);   // overlaps "far away"'s predecessor only
        list.Add(nullptr, 0, "far away", 800, 300);
        list.Add(nullptr, 0, "here", 500, 300);
        list.Layout(FixedMeasure);
        ExpectBox(list.Get(1).m_rcBox, BoxOf(800, 300, 64, 14), "no overlap");
        ExpectBox(list.Get(2).m_rcBox, BoxOf(505, 300, 32, 14), "compared with its predecessor only");
    }
    {
        // Touching edges are no overlap.
        COverheadTextList list;
        list.Add(nullptr, 0, "a", 500, 300 - 18);
        list.Add(nullptr, 0, "b", 500, 300);
        list.Layout(FixedMeasure);
        ExpectBox(list.Get(1).m_rcBox, BoxOf(500, 282, 8, 14), "touching");
    }
}

// The text keeps 127 bytes at most and never ends on half a two-byte character.
TEST(OverheadTextList, TextCutToTheEntryWithoutSplittingACharacter)
{
    COverheadTextList list;
    const std::string ascii(200, 'x');
    list.Add(nullptr, 0, ascii.c_str(), 0, 0);
    std::string hangul = "a";
    for (int i = 0; i < 80; ++i) hangul += "\xB0\xA1";  // "가"
    list.Add(nullptr, 0, hangul.c_str(), 0, 0);
    list.Add(nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(std::strlen(list.Get(2).m_szText), 127u);
    EXPECT_EQ(std::strlen(list.Get(1).m_szText), 127u);  // "a" and 63 pairs
    EXPECT_STREQ(list.Get(0).m_szText, "");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
}

// ---- on the real device -----------------------------------------------------------------------

namespace {

class OverlayScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
        ASSERT_NE(g_pGraphics->m_pDevice, nullptr);
        m_config.m_nFontCount = 2;
        std::snprintf(m_config.m_aFonts[1].szFace, sizeof m_config.m_aFonts[1].szFace, "%s", "\xB1\xBC\xB8\xB2");
        m_config.m_aFonts[1].nHeight = 14;
        m_config.m_aFonts[1].nWidth = 6;
        g_pConfig = &m_config;
        g_pItemTable = new CItemTable();
        g_pCamera = &m_camera;
        InitDirect3DState();
    }
    void TearDown() override
    {
        delete g_pItemTable;
        g_pItemTable = nullptr;
        g_pCamera = nullptr;
        g_pConfig = nullptr;
        m_gfx.Close();
    }
    // The back buffer as a picture under test-artifacts, for a person to look at.
    void SaveShot(const char* pszName)
    {
        SaveSurfaceArtifact(m_gfx.Back(), (std::string(pszName) + ".ppm").c_str());
    }
    static int Red(WORD p) { return (p >> 11) & 31; }
    static int Green(WORD p) { return (p >> 5) & 63; }
    static int Blue(WORD p) { return p & 31; }

    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
    CConfig m_config;
    CCamera m_camera;
};

}  // namespace

// Damage numbers (a plain hit, a big hit with its bursts, a miss, a special row) and three
// speech balloons over a plain grey-green field, as the world render draws them after the render
// list.
TEST_F(OverlayScreenTest, DamageNumbersAndBalloonsOverAPlainBackground)
{
    ASSERT_TRUE(WriteDamageImages("."));
    CDamageManager damage;
    for (int i = 0; i < 4; ++i) ASSERT_NE(damage.GetTexture(i), nullptr) << i;
    const WORD background = (6 << 11) | (20 << 5) | 8;
    m_gfx.ClearBack(background);
    // Ground points before the camera of the initial device state (target (970, 0, -1000)).
    g_dwFrameTime = 50000;
    D3DMATRIX m;
    const float points[][3] = {{570, 0, -900}, {970, 0, -700}, {1370, 0, -900}, {970, 0, -1500}};
    const int flags[] = {0, DAMAGE_FLAG_BIG | 1, DAMAGE_FLAG_MISS, DAMAGE_FLAG_SPECIAL};
    for (int i = 0; i < 4; ++i) {
        MatrixTranslation(&m, points[i][0], points[i][1], points[i][2]);
        damage.Add(m, 100, i == 1 ? 4321 : 257, flags[i], 0);
    }
    g_dwFrameTime += 7 * 12;  // the big hit's bursts are out, the numbers near full size
    IDirect3DDevice7* dev = g_pGraphics->m_pDevice;
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    damage.BeginRender();
    damage.Render();
    damage.EndRender();
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(damage.GetDamages().size(), 4u);

    COverheadTextList balloons;
    balloons.Add(nullptr, 0xFFFFFF, Cp949("안녕하세요, 모두들!").c_str(), 300, 638);
    balloons.Add(nullptr, 0x00FFFF, "Over here", 330, 652);
    balloons.Add(nullptr, 0xFF8040, Cp949("같이 사냥 가실 분?").c_str(), 320, 648);
    balloons.Add(nullptr, 0x40FF40, "edge", 1020, 20);  // clamped box at the corner
    balloons.Render();
    EXPECT_EQ(balloons.GetCount(), 0u);
    SaveShot("overlays");

    const std::vector<WORD> px = GraphicsFixture::Pixels(m_gfx.Back());
    auto at = [&](int x, int y) { return px[size_t(y) * 1024 + x]; };
    // Red digits of the plain hit and yellow glyphs of the special row somewhere on screen.
    int nRed = 0, nYellow = 0, nDark = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const WORD p = at(x, y);
            if (Red(p) > 24 && Green(p) < 16 && Blue(p) < 8) ++nRed;
            if (Red(p) > 24 && Green(p) > 48 && Blue(p) < 12) ++nYellow;
            if (p == (((background >> 1) & 0x7BEF))) ++nDark;
        }
    EXPECT_GT(nRed, 200);
    EXPECT_GT(nYellow, 100);
    EXPECT_GT(nDark, 1500);  // the balloons' darkened boxes
    EXPECT_EQ(at(5, 760), background);  // nothing drawn in the corner
}

// The ground labels while Alt is held: three items on one cell stacked 19 pixels apart (newest
// lowest), one on the next cell hovered and filled, with the label font in white.
TEST_F(OverlayScreenTest, GroundLabelsStackAboveTheirCells)
{
    const WORD background = (6 << 11) | (20 << 5) | 8;
    m_gfx.ClearBack(background);
    CLandItemLabels& labels = g_pItemTable->m_LandItemLabels;
    const float x = 970, z = -1000;
    labels.Add(1, Cp949(" 롱소드 + 3 ").c_str(), x, 0, z, 8, 8);
    labels.Add(2, Cp949(" 체력 물약(5개) ").c_str(), x, 0, z, 8, 8);
    labels.Add(3, " 1500 Gold ", x, 0, z, 8, 8);
    labels.Add(4, Cp949(" 갑옷 2 ").c_str(), x + 240, 0, z, 10, 8);
    labels.m_nHoveredId = 4;
    g_pItemTable->RenderLandItemLabels();
    SaveShot("labels");

    const std::vector<WORD> px = GraphicsFixture::Pixels(m_gfx.Back());
    float sx = x, sy = 0;
    m_camera.WorldToScreen(&sx, &sy, z);
    // The darkened column above the point runs from the oldest box's top to the newest box's
    // bottom: two stack steps of 19 pixels above the newest.
    HDC hDC = nullptr;
    ASSERT_TRUE(g_pGraphics->GetBackBufferDC(&hDC));
    SelectObject(hDC, static_cast<HFONT>(g_pItemTable->GetLabelFont()));
    SIZE size{};
    GetTextExtentPoint32A(hDC, " 1500 Gold ", 11, &size);
    g_pGraphics->ReleaseBackBufferDC(&hDC);
    const WORD dark = (background >> 1) & 0x7BEF;
    auto darkInRow = [&](int y) {
        return std::count(px.begin() + y * 1024 + int(sx) - 20, px.begin() + y * 1024 + int(sx) + 20, dark);
    };
    int top = -1, bottom = -1;
    for (int y = int(sy) - 120; y < int(sy); ++y)
        if (darkInRow(y) > 0) {
            if (top < 0) top = y;
            bottom = y + 1;
        }
    EXPECT_EQ(bottom, int(sy) - 6 - 2);
    EXPECT_EQ(top, int(sy) - size.cy - 12 - (2 * 19 + 2));
    const WORD hover = WORD(((0x44 >> 3) << 11) | ((0x44 >> 2) << 5) | (0xAA >> 3));
    EXPECT_GT(std::count(px.begin(), px.end(), hover), 200);
    EXPECT_GT(std::count(px.begin(), px.end(), WORD(0xFFFF)), 100);  // white text
}
