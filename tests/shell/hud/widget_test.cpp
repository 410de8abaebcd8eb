// The HUD widgets: hit tests over hidden widgets and children, presses and releases of the tension
// and revival buttons through a recording service, dragging with the sticky screen edges, bringing
// to front, and both buttons drawn on the real device from their pictures.

#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/hud/HudServices.h"
#include "shell/hud/WidgetManager.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/support/tempdir.h"
#include "tools/writers/hud_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CRecordingHudServices : public IHudServices {
public:
    int GetTension() override { return m_nTension; }
    void FireTension(int nLevel) override { m_Calls.push_back("tension " + std::to_string(nLevel)); }
    bool InMonsterForm() override { return m_bMonsterForm; }
    void ClearOwnMana() override { m_Calls.push_back("mana 0"); }
    void SendRevival() override { m_Calls.push_back("revival"); }
    void OpenResurrection() override { m_Calls.push_back("resurrection"); }
    void FadeToGrey(unsigned int nMs) override { m_Calls.push_back("fade " + std::to_string(nMs)); }
    void DebugLine(const char* pszText) override { m_Lines.emplace_back(pszText); }

    int m_nTension = 0;
    bool m_bMonsterForm = false;
    std::vector<std::string> m_Calls;
    std::vector<std::string> m_Lines;
};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPrevious = g_pHudServices;
        g_pHudServices = &m_Services;
        g_pWidgetManager = &m_Manager;
    }
    void TearDown() override
    {
        g_pHudServices = m_pPrevious;
    }
    // A widget without a picture of its own at rc.
    template <class W> void Make(W& w, const RECT& rc, int nStyle = 0, CWidget* pParent = nullptr)
    {
        w.CreateFromTexture(pParent, "w", nStyle, rc, nullptr, 32, 32, RECT{0, 0, 32, 32});
    }
    void Click(int x0, int y0, int x1, int y1)
    {
        m_Manager.OnMouseMove(x0, y0);
        m_Manager.OnLButtonDown(x0, y0);
        m_Manager.OnMouseMove(x1, y1);
        m_Manager.OnLButtonUp(x1, y1);
    }

    IHudServices* m_pPrevious = nullptr;
    CRecordingHudServices m_Services;
    CWidgetManager m_Manager;
};

TEST_F(WidgetTest, HitTestSkipsHiddenWidgetsAndTheirChildrenAndTakesTheLastOne)
{
    CImageWidget back, front, child, hidden, hiddenChild;
    Make(back, RECT{100, 100, 300, 300});
    Make(front, RECT{200, 200, 400, 400});
    Make(child, RECT{10, 10, 50, 50}, 0, &back);  // at (110, 110) on screen
    Make(hidden, RECT{500, 500, 600, 600}, WIDGET_HIDDEN);
    Make(hiddenChild, RECT{0, 0, 50, 50}, 0, &hidden);
    EXPECT_EQ(child.m_rcScreen.left, 110);
    EXPECT_EQ(child.m_nDepth, 1);
    EXPECT_EQ(m_Manager.HitTest(150, 150), &back);
    EXPECT_EQ(m_Manager.HitTest(120, 120), &child);
    EXPECT_EQ(m_Manager.HitTest(250, 250), &front);  // later in the list
    EXPECT_EQ(m_Manager.HitTest(300, 300), &front);  // right and bottom edges belong to the next
    EXPECT_EQ(m_Manager.HitTest(520, 520), nullptr);
    EXPECT_EQ(m_Manager.HitTest(50, 50), nullptr);
    // Pressing the back one brings it before the front one.
    m_Manager.OnMouseMove(150, 150);
    EXPECT_EQ(m_Manager.OnLButtonDown(150, 150), 1);
    m_Manager.OnLButtonUp(150, 150);
    EXPECT_EQ(m_Manager.HitTest(250, 250), &back);
    // A press beside every widget is not taken.
    m_Manager.OnMouseMove(900, 20);
    EXPECT_EQ(m_Manager.OnLButtonDown(900, 20), 0);
}

TEST_F(WidgetTest, TensionButtonFiresByGaugeOnlyWhenReleasedOverIt)
{
    CUITensionBtn& btn = m_Manager.m_TensionBtn;
    Make(btn, HUD_BUTTON_RECT, WIDGET_HUD_BUTTON_STYLE);
    m_Manager.OnMouseMove(1000, 750);
    EXPECT_EQ(m_Manager.OnLButtonDown(1000, 750), 0) << "hidden at first";
    btn.Show(0);
    EXPECT_FALSE(btn.IsHidden());
    struct Case {
        int tension;
        const char* fired;
    } cases[] = {{1200, "tension 2"}, {800, "tension 2"}, {799, "tension 1"}, {400, "tension 1"}, {399, nullptr}};
    for (const Case& c : cases) {
        m_Services.m_nTension = c.tension;
        m_Services.m_Calls.clear();
        Click(1000, 750, 1001, 751);
        if (c.fired) {
            ASSERT_EQ(m_Services.m_Calls.size(), 1u) << c.tension;
            EXPECT_EQ(m_Services.m_Calls[0], c.fired);
        } else {
            EXPECT_TRUE(m_Services.m_Calls.empty()) << c.tension;
        }
        EXPECT_EQ(btn.m_nState, WIDGET_IDLE);
    }
    EXPECT_EQ(m_Services.m_Lines.back().rfind("CUITensionBtn::OnLButtonUp - 1", 0), 0u);
    // Pressed, then released outside: state 2 at the release, nothing fires.
    m_Services.m_nTension = 1200;
    m_Services.m_Calls.clear();
    m_Manager.OnMouseMove(1000, 750);
    m_Manager.OnLButtonDown(1000, 750);
    m_Manager.OnMouseMove(900, 700);
    EXPECT_EQ(btn.m_nState, WIDGET_PRESSED_ELSEWHERE);
    m_Manager.OnLButtonUp(900, 700);
    EXPECT_TRUE(m_Services.m_Calls.empty());
    // Buttons are fixed: the drag left it where it was.
    EXPECT_EQ(btn.m_rcScreen.left, HUD_BUTTON_RECT.left);
}

TEST_F(WidgetTest, RevivalButtonGivesUpTheMonsterFormOrOpensTheResurrectionWindow)
{
    CButtonWidget& btn = m_Manager.m_RevivalBtn;
    Make(btn, HUD_BUTTON_RECT, WIDGET_HUD_BUTTON_STYLE);
    btn.Show(0);
    m_Services.m_bMonsterForm = true;
    Click(1000, 750, 1000, 750);
    EXPECT_EQ(m_Services.m_Calls, (std::vector<std::string>{"mana 0", "revival"}));
    EXPECT_TRUE(btn.IsHidden());
    btn.Show(0);
    m_Services.m_bMonsterForm = false;
    m_Services.m_Calls.clear();
    Click(1000, 750, 1000, 750);
    EXPECT_EQ(m_Services.m_Calls, (std::vector<std::string>{"resurrection", "fade 1000"}));
    EXPECT_TRUE(btn.IsHidden());
}

TEST_F(WidgetTest, DraggingSticksToTheScreenEdgesAndCarriesTheChildren)
{
    CImageWidget panel, knob, fixed;
    Make(panel, RECT{100, 300, 200, 400});
    Make(knob, RECT{10, 10, 20, 20}, WIDGET_FIXED, &panel);
    Make(fixed, RECT{600, 300, 700, 400}, WIDGET_FIXED);
    m_Manager.OnMouseMove(150, 350);
    m_Manager.OnLButtonDown(150, 350);
    m_Manager.OnMouseMove(60, 350);  // left edge at 10: not yet in the margin
    EXPECT_EQ(panel.m_rcScreen.left, 10);
    m_Manager.OnMouseMove(55, 352);  // 5 from the edge: snaps onto it
    EXPECT_EQ(panel.m_rcScreen.left, 0);
    EXPECT_EQ(panel.m_rcScreen.right, 100);
    EXPECT_EQ(panel.m_rcScreen.top, 302);
    EXPECT_EQ(panel.m_nScreenEdge, WIDGET_EDGE_LEFT);
    EXPECT_EQ(knob.m_rcScreen.left, 10);  // the child moved with it, fixed or not
    EXPECT_EQ(knob.m_rcScreen.top, 312);
    m_Manager.OnMouseMove(56, 352);  // one pixel away: still held
    EXPECT_EQ(panel.m_rcScreen.left, 0);
    m_Manager.OnMouseMove(58, 352);  // pulled 3 pixels: let go
    EXPECT_EQ(panel.m_rcScreen.left, 2);
    m_Manager.OnMouseMove(300, 352);  // out of the margin
    EXPECT_EQ(panel.m_rcScreen.left, 244);
    EXPECT_EQ(panel.m_nScreenEdge, WIDGET_EDGE_NONE);
    // Towards the bottom right corner: both edges hold it.
    m_Manager.OnMouseMove(1070, 750);
    EXPECT_EQ(panel.m_rcScreen.right, 1024);
    EXPECT_EQ(panel.m_rcScreen.bottom, 768);
    m_Manager.OnLButtonUp(1070, 750);
    // A fixed widget does not move.
    m_Manager.OnMouseMove(650, 350);
    m_Manager.OnLButtonDown(650, 350);
    m_Manager.OnMouseMove(20, 350);
    m_Manager.OnLButtonUp(20, 350);
    EXPECT_EQ(fixed.m_rcScreen.left, 600);
}

// ---- on the real device -----------------------------------------------------------------------

TEST(WidgetScreen, BothButtonsFromTheirPicturesPressedOneSinksAPixel)
{
    CTempDir dir{true};
    ASSERT_TRUE(WriteHudButtonIcons("."));
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    CCamera camera;
    g_pCamera = &camera;
    InitDirect3DState();
    {
        CWidgetManager manager;
        manager.Create();
        ASSERT_NE(manager.m_TensionBtn.m_pTexture, nullptr);
        ASSERT_NE(manager.m_RevivalBtn.m_pTexture, nullptr);
        EXPECT_TRUE(manager.m_TensionBtn.IsHidden());
        // The revival button moved to the left of the tension button for the picture.
        manager.m_RevivalBtn.m_nStyle &= ~WIDGET_FIXED;
        manager.m_RevivalBtn.MoveBy(-40, 0);
        manager.m_RevivalBtn.Show(0);
        manager.m_TensionBtn.Show(0);
        manager.m_TensionBtn.m_nState = WIDGET_PRESSED_OVER;
        const WORD background = (4 << 11) | (16 << 5) | 6;
        IDirect3DDevice7* dev = g_pGraphics->m_pDevice;
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
        gfx.ClearBack(background);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        // The world scene's HUD pass.
        dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        camera.ApplyPreset(dev, 1);
        dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFF);
        manager.RenderAll();
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        SaveSurfaceArtifact(gfx.Back(), "hud_buttons.ppm");

        const std::vector<WORD> px = GraphicsFixture::Pixels(gfx.Back());
        auto at = [&](int x, int y) { return px[size_t(y) * 1024 + x]; };
        // The corners are keyed out; the fields fill the cells.
        EXPECT_EQ(at(952, 736), background);
        EXPECT_NE(at(952 + 16, 736 + 2), background);
        // The pressed one sits a pixel further right and down in its cell than the other in its own.
        auto firstColumn = [&](int x0, int y) {
            int x = x0;
            while (x < 1024 && at(x, y) == background) ++x;
            return x - x0;
        };
        auto firstRow = [&](int x, int y0) {
            int y = y0;
            while (y < 768 && at(x, y) == background) ++y;
            return y - y0;
        };
        EXPECT_EQ(firstColumn(992 - 6, 750) - firstColumn(952 - 6, 750), 1);
        EXPECT_EQ(firstRow(992 + 16, 730) - firstRow(952 + 16, 730), 1);
        // White cross on the revival button, orange flame on the tension button.
        const WORD cross = at(952 + 16, 736 + 13);
        EXPECT_GT(cross >> 11, 28);
        EXPECT_GT((cross >> 5) & 63, 56);
        const WORD flame = at(993 + 16, 737 + 24);
        EXPECT_GT(flame >> 11, 28);
        EXPECT_LT(flame & 31, 8);
        EXPECT_EQ(at(500, 400), background);
    }
    g_pCamera = nullptr;
    gfx.Close();
}

}  // namespace
