// The minimap: map changes, zoom limits, the view kept inside the image, the glide and the reset,
// party markers by distance, the zone label, minimising, translucency and the M-key views; on the
// real device the view copied from the area image with the own marker.

#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "tests/ui/gamewnd_fixture.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/book_map_images.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// World position of image pixel (px, py): x = 30 px, z = -30 py.
void PlaceAtPixel(CWorldObject& o, float px, float py)
{
    o.m_matWorld._41 = px * 30.0f;
    o.m_matWorld._43 = -py * 30.0f;
}

template <class Base> class MiniMapFixture : public GameWindowFixture<Base> {
protected:
    void SetUp() override
    {
        GameWindowFixture<Base>::SetUp();
        this->m_Root.BringToFront(&Map());
    }
    CUIMiniMap& Map() { return this->m_Root.m_MiniMap; }
};

using UIMiniMapTest = MiniMapFixture<UIFixture>;

TEST_F(UIMiniMapTest, ChangeMapChecksThePlaceAndResetsTheZoomWithinTheImage)
{
    Map().ChangeMap(0, 3);
    Map().m_nZoom = 600;
    Map().ChangeMap(1, 7);  // world 1 has seven areas
    EXPECT_EQ(Map().m_nWorld, 0);
    EXPECT_EQ(Map().m_nArea, 3);
    EXPECT_EQ(Map().m_nZoom, 600);
    for (auto [w, a] : {std::pair{2, 0}, {-1, 0}, {0, 10}, {0, -1}}) {
        Map().ChangeMap(w, a);
        EXPECT_EQ(Map().m_nArea, 3) << w << "," << a;
    }
    Map().ChangeMap(1, 6);
    EXPECT_EQ(Map().m_nWorld, 1);
    EXPECT_EQ(Map().m_nArea, 6);
    EXPECT_EQ(Map().m_nZoom, 180);
    EXPECT_STREQ(Map().CurrentImage()->szArea, MessageLine(823));
    EXPECT_STREQ(Map().CurrentImage()->szWorld, MessageLine(816));
    EXPECT_STREQ(CUIMiniMap::GetAreaName(0, 9), MessageLine(815));
    EXPECT_EQ(CUIMiniMap::GetAreaName(1, 7), nullptr);
}

TEST_F(UIMiniMapTest, TheWheelZoomsBy60WithinTheLimitsAndTheImage)
{
    Map().ChangeMap(0, 7);  // 240 x 320
    for (int i = 0; i < 5; ++i) Map().OnMouseWheel(&Map(), 120);
    EXPECT_EQ(Map().m_nZoom, 240);
    Map().OnMouseWheel(&Map(), -120);
    EXPECT_EQ(Map().m_nZoom, 180);
    Map().OnMouseWheel(&Map(), -120);
    EXPECT_EQ(Map().m_nZoom, 180);
    Map().ChangeMap(0, 1);  // 800 x 800
    for (int i = 0; i < 20; ++i) Map().OnMouseWheel(&Map(), 0);  // a zero turn counts as forward
    EXPECT_EQ(Map().m_nZoom, 800) << "960 would pass the image";
    Map().m_nMode = MINIMAP_RESETTING;
    Map().OnMouseWheel(&Map(), 120);
    EXPECT_EQ(Map().m_nZoom, 800) << "ignored while resetting";
    // The M key's views: 180 and two wider ones, each within the image.
    Map().SetView(1);
    EXPECT_EQ(Map().m_nZoom, 360);
    Map().SetView(2);
    EXPECT_EQ(Map().m_nZoom, 540);
    Map().ChangeMap(0, 7);
    Map().SetView(2);
    EXPECT_EQ(Map().m_nZoom, 240);
}

TEST_F(UIMiniMapTest, TheViewNeverLeavesTheImage)
{
    struct Case {
        int nWorld, nArea, nZoom;
        float px, py;  // own pixel
        int nPanX, nPanY;
    } cases[] = {
        {0, 0, 180, 10, 10, 0, 0},       {0, 0, 180, 10, 10, -5000, -5000}, {0, 0, 180, 470, 390, 5000, 5000},
        {0, 0, 400, 240, 200, 9000, -9000}, {0, 7, 240, 120, 160, -300, 300}, {0, 7, 240, 5, 5, 0, 0},
        {0, 1, 780, 400, 400, 200, 200},  {1, 0, 600, 790, 590, 0, 0},
    };
    for (const Case& c : cases) {
        Map().ChangeMap(c.nWorld, c.nArea);
        Map().m_nZoom = c.nZoom;
        Map().m_nPanX = c.nPanX, Map().m_nPanY = c.nPanY;
        CMyPlayer& me = *g_pMyPlayer;
        PlaceAtPixel(me, c.px, c.py);
        Map().UpdateView(me.m_matWorld._41, me.m_matWorld._43);
        const MiniMapImage& image = *Map().CurrentImage();
        EXPECT_GE(Map().m_nViewLeft, 0);
        EXPECT_GE(Map().m_nViewTop, 0);
        EXPECT_LE(Map().m_nViewLeft + c.nZoom, image.nWidth) << c.nPanX;
        EXPECT_LE(Map().m_nViewTop + c.nZoom, image.nHeight) << c.nPanY;
    }
    // In the middle, without a pan, the own point is the view's centre.
    Map().ChangeMap(0, 1);
    Map().m_nPanX = Map().m_nPanY = 0;
    PlaceAtPixel(*g_pMyPlayer, 400, 400);
    Map().UpdateView(g_pMyPlayer->m_matWorld._41, g_pMyPlayer->m_matWorld._43);
    EXPECT_EQ(Map().m_nViewLeft, 310);
    EXPECT_EQ(Map().m_nPointX, 0);
    // Near the left edge the point moves left of the centre by 180 / zoom per pixel.
    PlaceAtPixel(*g_pMyPlayer, 30, 400);
    Map().UpdateView(g_pMyPlayer->m_matWorld._41, g_pMyPlayer->m_matWorld._43);
    EXPECT_EQ(Map().m_nViewLeft, 0);
    EXPECT_EQ(Map().m_nPointX, -60);
    // A drag past the edge keeps the pan at the edge.
    Map().m_nMode = MINIMAP_PANNING;
    Map().m_nPanX = -500;
    PlaceAtPixel(*g_pMyPlayer, 400, 400);
    Map().UpdateView(g_pMyPlayer->m_matWorld._41, g_pMyPlayer->m_matWorld._43);
    EXPECT_EQ(Map().m_nPanX, -310);
}

TEST_F(UIMiniMapTest, TheGlideAndTheResetEndWithoutDividingByAZeroPan)
{
    Map().ChangeMap(0, 1);
    struct Case {
        int x, y;
        int nGlideFrames;  // frames until the glide is still
    } cases[] = {{0, 0, 1}, {10, 0, 1}, {60, 0, 1}, {20, 20, 1}, {-300, 200, 7}};
    for (const Case& c : cases) {
        Map().m_nPanX = c.x, Map().m_nPanY = c.y;
        Map().m_nMode = MINIMAP_GLIDING;
        int n = 0;
        while (Map().m_nMode != MINIMAP_STILL && n < 100) {
            Map().UpdateView(12000, -12000);
            ++n;
        }
        EXPECT_EQ(n, c.nGlideFrames) << c.x << "," << c.y;
        EXPECT_EQ(Map().m_nPanX, 0);
        EXPECT_EQ(Map().m_nPanY, 0);

        // The reset from zoom 300 steps the zoom by 30 and the pan by 30 until both are home.
        Map().m_nPanX = c.x, Map().m_nPanY = c.y;
        Map().m_nZoom = 300;
        Map().m_nMode = MINIMAP_RESETTING;
        n = 0;
        while (Map().m_nMode != MINIMAP_STILL && n < 100) {
            Map().UpdateView(12000, -12000);
            ++n;
        }
        EXPECT_EQ(Map().m_nZoom, 180) << c.x;
        EXPECT_EQ(Map().m_nPanX, 0);
        EXPECT_GE(n, 4) << c.x;
        EXPECT_LT(n, 20) << c.x;
    }
    // The glide of a long pan passes through shrinking steps.
    Map().m_nPanX = -300, Map().m_nPanY = 200;
    Map().m_nMode = MINIMAP_GLIDING;
    Map().UpdateView(12000, -12000);
    EXPECT_EQ(Map().m_nPanX, -259);
    EXPECT_EQ(Map().m_nPanY, 173);
}

TEST_F(UIMiniMapTest, DragDoubleClickAndRightPressSetTheModes)
{
    Map().ChangeMap(0, 1);
    Map().Show(true);
    const int x = Map().m_rcAbsolute.left + 90, y = Map().m_rcAbsolute.top + 100;
    m_Root.OnMouseMove(x, y);
    ASSERT_EQ(m_Root.m_pHovered, &Map());
    m_Root.OnLButtonDown(x, y);
    EXPECT_EQ(Map().m_nMode, MINIMAP_PANNING);
    m_Root.OnMouseMove(x + 20, y - 10);  // zoom 180: one image pixel per screen pixel
    EXPECT_EQ(Map().m_nPanX, -20);
    EXPECT_EQ(Map().m_nPanY, 10);
    m_Root.OnLButtonUp(x + 20, y - 10);
    EXPECT_EQ(Map().m_nMode, MINIMAP_GLIDING);
    m_Root.OnLButtonDblClk(x, y);
    EXPECT_EQ(Map().m_nMode, MINIMAP_RESETTING);
    Map().m_nMode = MINIMAP_STILL;
    m_Root.OnRButtonDown(x, y);
    EXPECT_EQ(Map().m_nMode, MINIMAP_RIGHT_PRESS);
    // The title bar drags the window; it does not pan.
    Map().m_nMode = MINIMAP_STILL;
    Map().OnLButtonDown(&Map(), Map().m_rcHit.left + 60, Map().m_rcHit.top + 5);
    EXPECT_EQ(Map().m_nMode, MINIMAP_STILL);
    // Translucent: a press on the map and a double click do nothing.
    Map().m_bTranslucent = 1;
    Map().OnLButtonDown(&Map(), x, y);
    Map().OnLButtonDblClk(&Map(), x, y);
    EXPECT_EQ(Map().m_nMode, MINIMAP_STILL);
}

TEST_F(UIMiniMapTest, ButtonsMakeItTranslucentSmallAndCloseIt)
{
    Map().Show(true);
    auto click = [&](CUIWnd& b) {
        const int x = b.m_rcAbsolute.left + 3, y = b.m_rcAbsolute.top + 3;
        m_Root.OnMouseMove(x, y);
        ASSERT_EQ(m_Root.m_pHovered, &b);
        m_Root.OnLButtonDown(x, y);
        m_Root.OnLButtonUp(x, y);
    };
    const LONG nBottom = Map().m_rcAbsolute.bottom, nRelBottom = Map().m_rcRelative.bottom;
    click(Map().m_MinimiseButton);
    EXPECT_EQ(Map().m_bMinimised, 1);
    EXPECT_EQ(Map().m_rcAbsolute.bottom, nBottom - 192);
    EXPECT_EQ(Map().m_rcRelative.bottom, nRelBottom - 192);
    click(Map().m_MinimiseButton);
    EXPECT_EQ(Map().m_bMinimised, 0);
    EXPECT_EQ(Map().m_rcAbsolute.bottom, nBottom);
    click(Map().m_TranslucentButton);
    EXPECT_EQ(Map().m_bTranslucent, 1);
    click(Map().m_TranslucentButton);
    EXPECT_EQ(Map().m_bTranslucent, 0);
    m_Root.m_MainPanel.m_aButtons[PANEL_MINIMAP].m_nPressed = 1;
    click(Map().m_CloseButton);
    EXPECT_FALSE(Map().IsVisible());
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_MINIMAP].m_nPressed, 0);
    // Esc hides it as well; the M key steps through the three views and hides it.
    for (int nView = 0; nView < MINIMAP_VIEW_COUNT; ++nView) {
        m_Root.OnKeyDown('M');
        EXPECT_TRUE(Map().IsVisible());
        EXPECT_EQ(Map().m_nZoom, std::min(MINIMAP_VIEW_ZOOMS[nView], 400)) << nView;  // 480 x 400 area
    }
    Map().OnKeyDown(&Map(), VK_ESCAPE);
    EXPECT_FALSE(Map().IsVisible());
}

TEST_F(UIMiniMapTest, TheZoneLabel)
{
    Map().ChangeMap(0, 0);
    char sz[UI_TEXT_SIZE];
    const std::string area = MessageLine(806);
    for (auto [x, y, pszZone] : {std::tuple{0, 0, "B1"}, {25, 37, "D4"}, {9, 9, "B1"}, {10, 10, "C2"}}) {
        Map().ZoneLabel(x, y, sz);
        EXPECT_EQ(std::string(sz), area + " - " + pszZone + " \xB1\xB8\xBF\xAA") << x << "," << y;
    }
}

class UIMiniMapDeviceTest : public MiniMapFixture<UIDeviceFixture> {
protected:
    void SetUp() override
    {
        MiniMapFixture<UIDeviceFixture>::SetUp();
        SetUpUIPass(m_pDevice, m_Camera);  // the own player's creation lit the device its own way
        g_pObjectManager = &m_Objects;
        Map().ChangeMap(0, 0);
        Map().Show(true);
    }
    void TearDown() override
    {
        g_pObjectManager = nullptr;
        MiniMapFixture<UIDeviceFixture>::TearDown();
    }
    CObjectManager m_Objects;
};

TEST_F(UIMiniMapDeviceTest, PartyMembersWithinNineCellsGetTheirSlotsMarker)
{
    CMyPlayer& me = *g_pMyPlayer;
    me.m_nTileX = 20, me.m_nTileY = 20;
    PlaceAtPixel(me, 240, 200);
    CGameObject* pNear = m_Objects.CreatePlayer(101, 29, 20, 0, "near");
    CGameObject* pFar = m_Objects.CreatePlayer(102, 30, 20, 0, "far");
    ASSERT_TRUE(pNear && pFar);
    PlaceAtPixel(*pNear, 250, 200);
    PlaceAtPixel(*pFar, 230, 200);
    PartyMember own, near, far;
    own.m_nSlot = 0, own.m_bOwn = 1, own.m_dwId = 7;
    near.m_nSlot = 2, near.m_dwId = 101;
    far.m_nSlot = 3, far.m_dwId = 102;
    m_Root.m_Party.m_Members = {&own, &near, &far};
    const auto px = Frame([&] { m_Root.Render(); }, 0, "minimap-party");
    EXPECT_EQ(Map().m_nDrawnMarkers, 2) << "the own marker and the near member's";
    const POINT nearPt = Map().MarkerPoint(pNear->m_matWorld._41, pNear->m_matWorld._43, me.m_matWorld._41,
                                           me.m_matWorld._43);
    EXPECT_TRUE(Matches(At(px, nearPt.x + 5, nearPt.y + 5), SampleMarkerColour(2)));
    const POINT ownPt = Map().OwnPoint();
    EXPECT_TRUE(Matches(At(px, ownPt.x + 5, ownPt.y + 5), SampleMarkerColour(0)));
    // The view shows the area image around the player.
    EXPECT_FALSE(Matches(At(px, Map().m_rcAbsolute.left + 30, Map().m_rcAbsolute.top + 40), Rgb555(2, 4, 2)));
    m_Root.m_Party.m_Members.clear();

    // The debug overlay adds every monster and player at alpha 120 without the clip.
    g_bShowDebugInfo = 1;
    Frame([&] { m_Root.Render(); });
    EXPECT_EQ(Map().m_nDrawnMarkers, 3);
    g_bShowDebugInfo = 0;
}

TEST_F(UIMiniMapDeviceTest, TranslucentAndMinimisedViews)
{
    PlaceAtPixel(*g_pMyPlayer, 240, 200);
    const RECT rc = Map().m_rcAbsolute;
    const auto solid = Frame([&] { m_Root.Render(); }, 0, "minimap-full");
    Map().m_bTranslucent = 1;
    const auto glass = Frame([&] { m_Root.Render(); }, 0, "minimap-translucent");
    const WORD a = At(solid, rc.left + 100, rc.top + 12), b = At(glass, rc.left + 100, rc.top + 12);
    EXPECT_NE(a, b);
    EXPECT_LT((b >> 5) & 63, (a >> 5) & 63) << "the title blended over black";
    Map().m_bTranslucent = 0;
    Map().m_bMinimised = 1;
    const auto small = Frame([&] { m_Root.Render(); }, 0, "minimap-minimised");
    EXPECT_EQ(At(small, rc.left + 90, rc.top + 150), 0) << "nothing below the raised strip";
    EXPECT_NE(At(small, rc.left + 90, rc.top + 5), 0);
    // A failed area image draws no view but the texts still come.
    Map().m_bMinimised = 0;
    Map().ChangeMap(0, 5);  // no such picture in the sample
    const auto none = Frame([&] { m_Root.Render(); });
    int nLit = 0;
    for (int x = rc.left + 5; x < rc.left + 187; ++x) nLit += At(none, x, rc.top + 226) == 0xFFFF;
    EXPECT_GT(nLit, 0);
}

}  // namespace
