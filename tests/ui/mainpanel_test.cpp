/*
 * Presses the main panel's buttons and checks that the window, the focus, the button's pressed
 * mark and the sound all follow. Click takes the whole mouse path through the root, while two
 * tests call the panel's handler directly, to name the panel itself as the sender or to press
 * while a dialog is modal. Button and WindowOf share one numbering, so a test can loop over n and
 * compare the two. SetUp hides windows and drains the sounds, so what a test sees comes from its
 * own presses.
 */
#include "net/msgcatalogue.h"
#include "tests/ui/itemuse_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace itemusefix;

class MainPanelTest : public ItemUseFixture {
protected:
    void SetUp() override
    {
        ItemUseFixture::SetUp();
        InitRoot();
        // A clean screen: only the panel is up.
        for (CUIWnd* pWnd : {static_cast<CUIWnd*>(&m_Root.m_Status), static_cast<CUIWnd*>(&m_Root.m_Inventory),
                             static_cast<CUIWnd*>(&m_Root.m_SkillMagic), static_cast<CUIWnd*>(&m_Root.m_MiniMap),
                             static_cast<CUIWnd*>(&m_Root.m_Party), static_cast<CUIWnd*>(&m_Root.m_SysChat)})
            pWnd->Show(false);
        // The windows were hidden without the panel's handler, so the pressed marks are cleared by
        // hand to agree with them.
        for (CUIButton& b : m_Root.m_MainPanel.m_aButtons) b.m_nPressed = 0;
        TakeSounds();
    }
    CUIButton& Button(int n) { return m_Root.m_MainPanel.m_aButtons[n]; }
    // A press on a panel button through the root, as the mouse gives it.
    void Click(int n)
    {
        const RECT rc = Button(n).m_rcAbsolute;
        m_Root.OnMouseMove(rc.left + 5, rc.top + 5);
        // Fails if something else lies under the mouse. The assertion leaves only this helper, so
        // the test itself goes on after it.
        ASSERT_EQ(m_Root.m_pHovered, &Button(n));
        m_Root.OnLButtonDown(rc.left + 5, rc.top + 5);
        m_Root.OnLButtonUp(rc.left + 5, rc.top + 5);
    }
    CUIWnd* WindowOf(int n)
    {
        // Entry 7 has no window here and gives null, so a loop that includes it must test the
        // result first.
        CUIWnd* windows[] = {&m_Root.m_Status,   &m_Root.m_Inventory, &m_Root.m_SkillMagic,
                             &m_Root.m_Journal,  &m_Root.m_Party,     &m_Root.m_SysChat,
                             &m_Root.m_MiniMap,  nullptr,             &m_Root.m_SysMenu};
        return windows[n];
    }
};

TEST_F(MainPanelTest, TogglesShowFocusRaiseAndHide)
{
    // 5 and 7 are left out: the chat window changes to its input line when closed, and 7 has no
    // window here.
    for (int n : {0, 1, 2, 3, 4, 6, 8}) {
        SCOPED_TRACE(n);
        CUIWnd& wnd = *WindowOf(n);
        Click(n);
        EXPECT_TRUE(wnd.IsVisible());
        EXPECT_EQ(m_Root.m_pFocused, &wnd);
        EXPECT_EQ(m_Root.m_TopLevel.back(), &wnd);
        EXPECT_EQ(Button(n).m_nPressed, 1);
        // TakeSounds empties the list, so this proves one sound for this click, not a running
        // total.
        EXPECT_EQ(TakeSounds(), std::vector<int>{7});
        Click(n);
        EXPECT_FALSE(wnd.IsVisible());
        EXPECT_EQ(m_Root.m_pFocused, nullptr);
        EXPECT_EQ(Button(n).m_nPressed, 0);
        EXPECT_EQ(TakeSounds(), std::vector<int>{7});
    }
}

TEST_F(MainPanelTest, APressReturnsTheHeldItemAndEndsASkillDrag)
{
    g_HeldItem.m_bHolding = 1;
    m_Root.m_SkillMagic.m_bDragging = 1;
    m_Root.m_SkillMagic.m_nDragSkill = 4;
    // The sender is the panel itself, not one of its buttons, so only the clean-up common to any
    // press is tested.
    m_Root.m_MainPanel.OnLButtonDown(&m_Root.m_MainPanel, 0, 0);
    EXPECT_EQ(g_HeldItem.m_bHolding, 0);
    EXPECT_EQ(m_Root.m_SkillMagic.m_bDragging, 0);
    EXPECT_EQ(m_Root.m_SkillMagic.m_nDragSkill, -1);
    EXPECT_TRUE(TakeSounds().empty()) << "the panel itself opens nothing";
}

TEST_F(MainPanelTest, MistInfectedPlayerOpensOnlyStatusChatMinimapAndSystem)
{
    m_Root.m_bMistForm = 1;
    for (int n = 0; n < MAIN_PANEL_BUTTON_COUNT; ++n) Click(n);
    for (int n : {0, 5, 6, 8}) {
        EXPECT_TRUE(WindowOf(n)->IsVisible()) << n;
        EXPECT_EQ(Button(n).m_nPressed, 1) << n;
    }
    for (int n : {1, 2, 3, 4, 7}) {
        if (WindowOf(n)) {
            EXPECT_FALSE(WindowOf(n)->IsVisible()) << n;
        }
        EXPECT_EQ(Button(n).m_nPressed, 0) << n;
    }
    EXPECT_EQ(m_Root.m_Guild.IsOpen(), 0);
}

TEST_F(MainPanelTest, InventoryWhilePendingDoesNothingAndClosingDropsTheGoldDialog)
{
    g_HeldItem.m_bPending = 1;
    Click(PANEL_INVENTORY);
    EXPECT_FALSE(m_Root.m_Inventory.IsVisible());
    EXPECT_EQ(Button(PANEL_INVENTORY).m_nPressed, 0);
    EXPECT_TRUE(TakeSounds().empty());
    g_HeldItem.m_bPending = 0;
    Click(PANEL_INVENTORY);
    m_Root.m_InputDlg.Show(true);
    m_Root.SetModal(&m_Root.m_InputDlg);
    // The dialog is modal now, so the press goes straight to the panel's handler instead of
    // through the root.
    m_Root.m_MainPanel.OnLButtonDown(&Button(PANEL_INVENTORY), 0, 0);
    EXPECT_FALSE(m_Root.m_Inventory.IsVisible());
    EXPECT_FALSE(m_Root.m_InputDlg.IsVisible());
    EXPECT_EQ(m_Root.m_bModalMode, 0);
}

TEST_F(MainPanelTest, ChatButtonTwiceReturnsTheWindowFromTheInputLine)
{
    Click(PANEL_CHAT);
    EXPECT_TRUE(m_Root.m_SysChat.IsVisible());
    EXPECT_EQ(m_Root.m_SysChat.m_bInputOnly, 0);
    Click(PANEL_CHAT);
    // The second press hides the window yet sets m_bInputOnly, and the third must clear it again:
    // the flag runs 0, 1, 0.
    EXPECT_FALSE(m_Root.m_SysChat.IsVisible());
    EXPECT_EQ(m_Root.m_SysChat.m_bInputOnly, 1);
    Click(PANEL_CHAT);
    EXPECT_TRUE(m_Root.m_SysChat.IsVisible());
    EXPECT_EQ(m_Root.m_SysChat.m_bInputOnly, 0);
    EXPECT_EQ(Button(PANEL_CHAT).m_nPressed, 1);
}

TEST_F(MainPanelTest, GuildButtonNeedsAGuildAndOpensTheGuildWindow)
{
    Click(PANEL_GUILD);
    EXPECT_EQ(m_Root.m_Guild.IsOpen(), 0);
    EXPECT_EQ(Button(PANEL_GUILD).m_nPressed, 0) << "released without a guild";

    // The guild window's own opening (its tab's request included) is the key's.
    std::strcpy(m_pMe->m_szGuildName, "Owls");
    // Each round ends closed, and the next one relies on it: its first click has to open the
    // window again, on the other tab.
    for (int nTab : {1, 2}) {
        SCOPED_TRACE(nTab);
        m_Root.m_Guild.m_nTab = nTab;
        Click(PANEL_GUILD);
        EXPECT_EQ(m_Root.m_Guild.IsOpen(), 1);
        EXPECT_EQ(m_Root.m_pFocused, &m_Root.m_Guild.CurrentTab());
        EXPECT_EQ(m_Mouse.m_byUIPress, 1);
        EXPECT_EQ(Button(PANEL_GUILD).m_nPressed, 1);
        Click(PANEL_GUILD);
        EXPECT_EQ(m_Root.m_Guild.IsOpen(), 0);
        EXPECT_EQ(Button(PANEL_GUILD).m_nPressed, 0);
    }
}
