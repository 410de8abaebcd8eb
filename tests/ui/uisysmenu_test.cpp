// The system menu: its buttons, the losses in monster form and their questions, the countdown on
// the front surface, and the ordered quit.

#include "tests/support/surfacepixels.h"
#include "tests/ui/ui_window_fixture.h"
#include "ui/ExpLoss.h"
#include "ui/UISysMenu.h"
#include "world/objects/MyPlayer.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Replaces the real system services with a recorder, so leaving the game can be tested without a
// connection, a real wait or a real quit. Each service call becomes one string in a single list,
// which lets a test compare the order of the calls as well as their number. The fixture below puts
// the recorder into g_pSysMenuServices; the tests then release menu or dialog buttons and read the
// list. Waiting only moves the test clock, and a hook lets a test look at the screen at each of
// those moments.
class CRecordingSysMenuServices : public ISysMenuServices {
public:
    void SendReturnRequest() override { m_Calls.push_back("request"); }
    void Wait(DWORD dwMs) override
    {
        // A snapshot of the countdown so far, then the clock moves on.
        if (m_pfnOnWait) m_pfnOnWait();
        AdvanceTestClock(dwMs);
        // The time is read after the advance, so a first wait of 1000 ms is logged as the start
        // time plus 1000.
        m_Calls.push_back("wait " + std::to_string(dwMs) + " at " + std::to_string(GetTickCount()));
    }
    void Quit() override { m_Calls.push_back("quit"); }

    std::vector<std::string> m_Calls;
    // Empty unless a test sets it, which is why Wait checks it. The countdown test stores a lambda
    // that refers to its own locals, so it must not be called once that test body has ended.
    std::function<void()> m_pfnOnWait;
};

class UISysMenuTest : public UIWindowFixture {
protected:
    void SetUp() override
    {
        UIWindowFixture::SetUp();
        // Kept so that TearDown can put it back; the recorder is a member of the fixture and must
        // not stay in the global after the fixture is gone.
        m_pSaved = g_pSysMenuServices;
        g_pSysMenuServices = &m_Spy;
        g_pMyPlayer = new CMyPlayer(77, 5, 5, 0, "leaver");
        g_pMyPlayer->m_Values.byLevel = 10;  // 12738 to the next level: 5 % is 636
        // Less than the 636 of the level row, so the loss is capped at 30, the number the dialog
        // texts are expected to show.
        g_pMyPlayer->m_Values.dwExp = 30;
        WriteSkin("commdlg.inf", skinfile::SampleWindowSkin(250, 120));
        const RECT rc{0, 0, 0, 0};
        m_Root.m_CommDlg.Create("", "commdlg.inf", 0x24, &rc, nullptr);
        m_Root.m_CommDlg.CreateButtons();
        // Hidden at the start, so a visible dialog later in a test was opened by that test.
        m_Root.m_CommDlg.Show(false);
        MakeWindow(m_Menu, "system.inf", 250, 345, 387, 200);
        // The menu starts with the focus, so the checks for a null focus after closing see a real
        // change.
        m_Root.m_pFocused = &m_Menu;
    }
    void TearDown() override
    {
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pSysMenuServices = m_pSaved;
        UIWindowFixture::TearDown();
    }
    // Calls the menu's button-up handler directly. No press goes before it, so the pressed flag is
    // set by hand and cleared again for the next release.
    void Release(CUIButton& button)
    {
        button.m_nPressed = 1;
        m_Menu.OnLButtonUp(&button, 0, 0);
        button.m_nPressed = 0;
    }
    std::string DialogText() const { return Utf8(m_Root.m_CommDlg.m_szText); }

    CUISysMenu& m_Menu = m_Root.m_SysMenu;
    CRecordingSysMenuServices m_Spy;
    ISysMenuServices* m_pSaved = nullptr;
};

TEST(SysMenuLoss, FivePercentOfTheLevelRowAtMostTheExperience)
{
    EXPECT_EQ(LogoutExpLoss(10, 30), 30u);         // 636 capped at the 30 the character has
    // 12738 x 0.05 is 636.9 and 3843077 x 0.05 is 192153.85; both expected values drop the
    // fraction instead of rounding.
    EXPECT_EQ(LogoutExpLoss(10, 1000000), 636u);   // 12738 x 0.05
    EXPECT_EQ(LogoutExpLoss(50, 1000000), 192153u);  // 3843077 x 0.05
    EXPECT_EQ(LogoutExpLoss(100, 1000000), 0u);    // no row past the table
    EXPECT_EQ(LogoutExpLoss(-3, 1000000), 0u);
}

TEST_F(UISysMenuTest, MainMenuOutOfMonsterFormSendsTheRequestBeforeTheCountdown)
{
    // The countdown's colour in the button's rectangle of the front surface, at every wait.
    const RECT rcButton = m_Menu.m_aButtons[SYSMENU_MAIN_MENU].m_rcAbsolute;
    std::vector<int> marked;
    std::vector<std::vector<WORD>> shots;
    m_Spy.m_pfnOnWait = [&] {
        const std::vector<WORD> px = SurfacePixels(g_pGraphics->GetPrimary());
        std::vector<WORD> cut;
        // A surface that cannot be read adds no entry, so the size check further down fails before
        // the loops index past the end.
        if (px.empty()) return;
        int n = 0;
        for (int y = rcButton.top; y < rcButton.bottom; ++y)
            for (int x = rcButton.left; x < rcButton.right; ++x) {
                cut.push_back(At(px, x, y));
                n += Matches(At(px, x, y), Rgb555(31, 0, 0), 1.0f);
            }
        marked.push_back(n);
        shots.push_back(cut);
    };
    Release(m_Menu.m_aButtons[SYSMENU_MAIN_MENU]);
    // The hook runs at the start of each of the five waits, before the clock moves. The number
    // drawn after the fifth wait is therefore caught only by this extra call, which makes six
    // shots.
    m_Spy.m_pfnOnWait();  // after the last number
    // The list ends with the last wait: this way out never calls Quit.
    EXPECT_EQ(m_Spy.m_Calls, (std::vector<std::string>{"request", "wait 1000 at " + std::to_string(kWindowTestStart + 1000),
                                                        "wait 1000 at " + std::to_string(kWindowTestStart + 2000),
                                                        "wait 1000 at " + std::to_string(kWindowTestStart + 3000),
                                                        "wait 1000 at " + std::to_string(kWindowTestStart + 4000),
                                                        "wait 1000 at " + std::to_string(kWindowTestStart + 5000)}));
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
    EXPECT_EQ(m_Root.m_bModalMode, 0);
    // Nothing before the first second; then five different numbers, one a second.
    ASSERT_EQ(marked.size(), 6u) << "the front surface could not be read";
    // Shot 1 shows number 5 and shot 5 shows number 1, so 6 - i names the number on screen.
    for (size_t i = 1; i < 6; ++i) EXPECT_GT(marked[i], 5) << "after number " << (6 - i);
    for (size_t i = 2; i < 6; ++i) EXPECT_NE(shots[i], shots[i - 1]) << i;
}

TEST_F(UISysMenuTest, InMonsterFormBothWaysOutAskWithTheLossAndNoEndsTheQuestion)
{
    g_pMyPlayer->BeginUserMobForm(0, 0, 0);
    // Out of monster form the buttons act at once, so without it the rest of the test would follow
    // the wrong path.
    ASSERT_TRUE(g_pMyPlayer->IsTransformed());
    struct Case {
        int nButton;
        std::string title, text;
    };
    // Both questions name 30, the capped loss of the fixture's character; only the closing words
    // differ by button.
    const Case cases[] = {
        {SYSMENU_MAIN_MENU, "로그아웃 다이얼로그", "경험치 30를 잃게 됩니다. 정말 메인메뉴로 돌아가시겠습니까?"},
        {SYSMENU_QUIT, "로그아웃 다이얼로그", "경험치 30를 잃게 됩니다. 정말 로그 아웃하시겠습니까?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nButton);
        Release(m_Menu.m_aButtons[c.nButton]);
        EXPECT_TRUE(m_Spy.m_Calls.empty());
        EXPECT_TRUE(m_Root.m_CommDlg.IsVisible());
        EXPECT_EQ(Utf8(m_Root.m_CommDlg.m_szTitle), c.title);
        EXPECT_EQ(DialogText(), c.text);
        EXPECT_EQ(m_Root.m_bModalMode, 1);
        EXPECT_EQ(m_Root.m_pModal, &m_Root.m_CommDlg);
        // Being last in the top level list goes together with the modal pointer and flag; the
        // three are checked as one state.
        EXPECT_EQ(m_Root.m_TopLevel.back(), &m_Root.m_CommDlg);
        // No: the question goes and every window takes presses again.
        CUIButton& no = m_Root.m_CommDlg.m_CancelButton;
        no.m_nPressed = 1;
        m_Root.m_CommDlg.OnLButtonUp(&no, 0, 0);
        no.m_nPressed = 0;
        EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
        EXPECT_EQ(m_Root.m_bModalMode, 0);
        EXPECT_EQ(m_Root.m_pModal, nullptr);
    }
    // Called alone, the No answer ends the modal state it finds as well.
    m_Root.m_CommDlg.Show(true);
    m_Root.SetModal(&m_Root.m_CommDlg);
    SysMenuNoCallback();
    EXPECT_EQ(m_Root.m_bModalMode, 0);
    // Yes on the quit question quits.
    Release(m_Menu.m_aButtons[SYSMENU_QUIT]);
    CUIButton& yes = m_Root.m_CommDlg.m_OkButton;
    yes.m_nPressed = 1;
    m_Root.m_CommDlg.OnLButtonUp(&yes, 0, 0);
    // The list is not cleared during the test, so a lone "quit" also proves that the questions,
    // both No answers and the direct callback called no service.
    EXPECT_EQ(m_Spy.m_Calls, std::vector<std::string>{"quit"});
}

TEST_F(UISysMenuTest, QuitOutOfMonsterFormQuitsAtOnce)
{
    Release(m_Menu.m_aButtons[SYSMENU_QUIT]);
    EXPECT_EQ(m_Spy.m_Calls, std::vector<std::string>{"quit"});
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
}

TEST_F(UISysMenuTest, CloseHelpOptionsAndEsc)
{
    // Set by hand so that the check after closing can see the menu release its button on the main
    // panel.
    m_Root.m_MainPanel.m_aButtons[PANEL_SYSMENU].m_nPressed = 1;
    m_Root.m_ButtonShapes.Show(false);
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "sysmenu_window");
    // The four menu buttons and the close button are drawn with their titles.
    int nWhite = 0;
    for (const CUIButton& b : m_Menu.m_aButtons)
        for (int y = b.m_rcAbsolute.top; y < b.m_rcAbsolute.bottom; ++y)
            for (int x = b.m_rcAbsolute.left; x < b.m_rcAbsolute.right; ++x) nWhite += At(px, x, y) == 0xFFFF;
    EXPECT_GT(nWhite, 100);
    Release(m_Menu.m_aButtons[SYSMENU_OPTIONS]);
    EXPECT_TRUE(m_Menu.IsVisible());
    EXPECT_TRUE(m_Spy.m_Calls.empty());
    // Still 0 here, so the 1 that follows comes from the help button alone.
    EXPECT_EQ(m_Menu.m_bHelpShown, 0);
    Release(m_Menu.m_aButtons[SYSMENU_HELP]);
    EXPECT_EQ(m_Menu.m_bHelpShown, 1);
    EXPECT_TRUE(m_Menu.IsVisible());

    Release(m_Menu.m_CloseBtn);
    EXPECT_FALSE(m_Menu.IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, nullptr);
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_SYSMENU].m_nPressed, 0);

    // The root's Esc opens it, and Esc to the open menu closes it.
    m_Root.OnKeyDown(VK_ESCAPE);
    EXPECT_TRUE(m_Menu.IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, &m_Menu);
    // Both presses enter through the root. What differs is the state they find: no focus the first
    // time, the open menu with the focus the second time.
    m_Root.OnKeyDown(VK_ESCAPE);
    EXPECT_FALSE(m_Menu.IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, nullptr);
}

}  // namespace
