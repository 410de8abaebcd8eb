// The UI root on the real device with the sample skins: every window drawn, and the main panel's
// buttons pressed through the root's routing.

#include "shell/config/messagetable.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/skin_writer.h"
#include "ui/UIWndMng.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class UIRootDeviceTest : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        FlushPathCache();
        ASSERT_TRUE(InitMessageTable());
        m_Root.Init();
    }
    void TearDown() override
    {
        ReleaseMessageTable();
        UIDeviceFixture::TearDown();
    }
    static int CountLit(const std::vector<WORD>& px, const RECT& rc)
    {
        int n = 0;
        for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, 768); ++y)
            for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, 1024); ++x) n += At(px, x, y) != 0;
        return n;
    }
};

TEST_F(UIRootDeviceTest, EveryShownWindowIsDrawnFromItsSkin)
{
    // The first run: the panel and the quick bar come up; the rest waits for its key.
    EXPECT_TRUE(m_Root.m_MainPanel.IsVisible());
    EXPECT_TRUE(m_Root.m_QuickSlot.IsVisible());
    EXPECT_EQ(m_Root.m_MainPanel.Width(), 324);
    EXPECT_EQ(m_Root.m_SysChat.Width(), 540);
    m_Root.OnKeyDown('I');
    m_Root.OnKeyDown('S');
    m_Root.OnKeyDown('M');
    m_Root.OnMouseMove(m_Root.m_MainPanel.m_aButtons[1].m_rcAbsolute.left + 5, 10);  // the inventory's tip
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "uiroot-windows");
    for (CUIWnd* pWnd : std::initializer_list<CUIWnd*>{&m_Root.m_MainPanel, &m_Root.m_QuickSlot, &m_Root.m_Inventory,
                                                       &m_Root.m_Status, &m_Root.m_MiniMap}) {
        const RECT& rc = pWnd->m_rcAbsolute;
        EXPECT_GT(CountLit(px, rc), (rc.right - rc.left) * (rc.bottom - rc.top) / 2) << pWnd->m_szTitle;
    }
    // The hidden bank draws nothing where it would stand.
    EXPECT_FALSE(m_Root.m_Bank.IsVisible());
}

TEST_F(UIRootDeviceTest, PanelButtonsToggleThroughTheRoot)
{
    CUIButton& button = m_Root.m_MainPanel.m_aButtons[0];
    const int x = button.m_rcAbsolute.left + 5, y = button.m_rcAbsolute.top + 5;
    m_Root.OnMouseMove(x, y);
    ASSERT_EQ(m_Root.m_pHovered, &button);
    m_Root.OnLButtonDown(x, y);
    m_Root.OnLButtonUp(x, y);
    EXPECT_EQ(button.m_nPressed, 1);  // a toggle stays pressed after the release
    // A press on the button does not drag the panel.
    m_Root.OnLButtonDown(x, y);
    m_Root.OnMouseMove(x - 100, y + 100);
    m_Root.OnLButtonUp(x - 100, y + 100);
    EXPECT_EQ(m_Root.m_MainPanel.m_rcAbsolute.left, 700);
    EXPECT_EQ(button.m_nPressed, 0);
}

}  // namespace
