// The confirm, number input and shop input dialogs of the UI root: buttons and keys by the callbacks
// set, the shared callbacks, the information form, the digit box, the shop dialog's second box and
// the end of modal mode when a callback hides its question.

#include "platform/editcontrol.h"
#include "platform/winmsg.h"
#include "tests/support/messagepump.h"
#include "tests/ui/ui_device_fixture.h"
#include "tests/ui/ui_messages.h"
#include "ui/UIDialogs.h"
#include "ui/UIWndMng.h"

#include <string>
#include <vector>

namespace {

// Drives the root's dialogs by direct key calls, injected keys and simulated clicks, then reads
// the outcome from this log. Each callback below appends its own name, so one comparison shows
// which callbacks ran, how often and in what order. The callbacks take no arguments, so a global
// is what they can report to, and SetUp empties it because it outlives the tests.
std::vector<std::string> g_answers;
void OkA() { g_answers.push_back("okA"); }
void CancelA() { g_answers.push_back("cancelA"); }
void OkB() { g_answers.push_back("okB"); }
// A callback that closes its own question. It goes through g_pUIWndMng because a free function has
// no access to the fixture's m_Root; the modal test relies on both being the same root.
void HideCommDlg()
{
    g_answers.push_back("hide");
    g_pUIWndMng->m_CommDlg.Show(false);
}
void HideInputDlg()
{
    g_answers.push_back("hideInput");
    g_pUIWndMng->m_InputDlg.Show(false);
}

class UIDialogTest : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        // Comes after the skins are written and before Init, so that Init does not work from paths
        // looked up when the files were not there yet.
        FlushPathCache();
        m_Root.Init();
        g_answers.clear();
    }
    void TearDown() override
    {
        // Input still queued by a test is delivered while the base fixture is up, so it cannot run
        // into the next test.
        PumpMessages();
        UIDeviceFixture::TearDown();
    }
    // A click as the world scene hands it to the root.
    void Click(const CUIWnd& target)
    {
        // The centre is taken from the absolute rectangle, so the dialog must already be in its
        // final place. The move goes first because the root learns from it which window is under
        // the pointer.
        const int x = (target.m_rcAbsolute.left + target.m_rcAbsolute.right) / 2;
        const int y = (target.m_rcAbsolute.top + target.m_rcAbsolute.bottom) / 2;
        m_Root.OnMouseMove(x, y);
        m_Root.OnLButtonDown(x, y);
        m_Root.OnLButtonUp(x, y);
    }
    // Puts the dialog up as a modal question. Centering changes the rectangles that Click reads,
    // so no click position may be worked out before this.
    void Ask(CUIWnd& dlg)
    {
        dlg.Show(true);
        dlg.Center();
        m_Root.BringToFront(&dlg);
        m_Root.SetModal(&dlg);
    }
    static std::string Text(const CUIEdit& edit)
    {
        char sz[UIEDIT_TEXT_MAX];
        edit.GetText(sz, sizeof sz);
        return sz;
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so the message lines
    // exist for the whole life of the initialised root.
    CScopedMessageTable m_Messages;
};

TEST_F(UIDialogTest, ButtonsAndKeysFollowTheCallbacksSet)
{
    struct Case {
        UIDialogCallback pfnOk, pfnCancel;
        // What Enter followed by Esc leaves in the log. A key without a callback adds nothing:
        // with only CancelA set, Enter is silent and Esc gives "cancelA".
        std::vector<std::string> afterEnterEsc;
    };
    const Case cases[] = {
        {OkA, nullptr, {"okA"}},
        {OkA, CancelA, {"okA", "cancelA"}},
        {nullptr, nullptr, {}},
        {nullptr, CancelA, {"cancelA"}},
    };
    CUICommDlg& dlg = m_Root.m_CommDlg;
    for (const Case& c : cases) {
        SCOPED_TRACE(g_answers.size());
        g_answers.clear();
        dlg.SetCallbacks(c.pfnOk, c.pfnCancel);
        EXPECT_EQ(dlg.m_OkButton.IsVisible(), c.pfnOk != nullptr);
        EXPECT_EQ(dlg.m_CancelButton.IsVisible(), c.pfnCancel != nullptr);
        EXPECT_EQ(g_pfnCommDlgOk, c.pfnOk);
        EXPECT_EQ(g_pfnCommDlgCancel, c.pfnCancel);
        // Set by hand so that the last check of the loop can tell the cases apart: an answered key
        // clears the root's focus, while two unanswered keys leave it on the dialog.
        m_Root.m_pFocused = &dlg;
        dlg.OnKeyDown(&dlg, VK_RETURN);
        dlg.OnKeyDown(&dlg, VK_ESCAPE);
        EXPECT_EQ(g_answers, c.afterEnterEsc);
        EXPECT_EQ(m_Root.m_pFocused, c.afterEnterEsc.empty() ? &dlg : nullptr);
    }
    // Buttons by the mouse, on a shown dialog.
    g_answers.clear();
    dlg.SetCallbacks(OkA, CancelA);
    Ask(dlg);
    // Neither callback hides the dialog, so it is still open for the second click.
    Click(dlg.m_CancelButton);
    Click(dlg.m_OkButton);
    EXPECT_EQ(g_answers, (std::vector<std::string>{"cancelA", "okA"}));
}

TEST_F(UIDialogTest, ASecondQuestionReplacesTheFirstsCallbacks)
{
    m_Root.m_CommDlg.SetCallbacks(OkA, CancelA);
    // The later call overwrites both pointers, the null one included. Enter on the first dialog
    // therefore runs OkB, and its Esc does nothing although CancelA was set there.
    m_Root.m_NpcShop.m_ConfirmDlg.SetCallbacks(OkB, nullptr);  // another confirm dialog, same globals
    m_Root.m_CommDlg.OnKeyDown(nullptr, VK_RETURN);
    m_Root.m_CommDlg.OnKeyDown(nullptr, VK_ESCAPE);
    EXPECT_EQ(g_answers, std::vector<std::string>{"okB"});
    // The input dialogs share theirs too.
    m_Root.m_InputDlg.SetCallbacks(OkA, CancelA);
    m_Root.m_ShopInputDlg.SetCallbacks(OkB, nullptr);
    m_Root.m_InputDlg.OnKeyDown(nullptr, VK_RETURN);
    m_Root.m_InputDlg.OnKeyDown(nullptr, VK_ESCAPE);
    // The log is not cleared in between: the first "okB" is from the confirm dialogs, the second
    // from the input dialogs.
    EXPECT_EQ(g_answers, (std::vector<std::string>{"okB", "okB"}));
    EXPECT_TRUE(m_Root.m_InputDlg.m_CancelButton.IsVisible());  // the input dialog keeps both buttons
}

TEST_F(UIDialogTest, InformationFormMovesOkToTheMiddleAndItsClosingPutsItBack)
{
    CUICommDlg& dlg = m_Root.m_CommDlg;
    dlg.MoveTo(300, 200, 0);
    dlg.SetCallbacks(OkA, CancelA);
    dlg.ShowSingleButton();
    // With the dialog at (300, 200) OK stands at offset (44, 92). After the move to (100, 50) the
    // same offset gives 144, and RestoreButtons brings it back to offset (4, 92), with Cancel at
    // offset 86.
    EXPECT_EQ(dlg.m_OkButton.m_rcAbsolute.left, 344);
    EXPECT_EQ(dlg.m_OkButton.m_rcAbsolute.top, 292);
    EXPECT_FALSE(dlg.m_CancelButton.IsVisible());
    dlg.MoveTo(100, 50, 0);  // the button moves with its dialog
    EXPECT_EQ(dlg.m_OkButton.m_rcAbsolute.left, 144);
    dlg.RestoreButtons();
    EXPECT_EQ(dlg.m_OkButton.m_rcAbsolute.left, 104);
    EXPECT_EQ(dlg.m_OkButton.m_rcAbsolute.top, 142);
    EXPECT_EQ(dlg.m_CancelButton.m_rcAbsolute.left, 186);
    EXPECT_TRUE(dlg.m_CancelButton.IsVisible());
}

TEST_F(UIDialogTest, TheAmountBoxTakesTwelveDigitsAndNoLetters)
{
    CUIInputDlg& dlg = m_Root.m_InputDlg;
    Ask(dlg);
    Click(dlg.m_Edit);
    EXPECT_EQ(g_pCurrentEdit, &dlg.m_Edit);
    // Letters are dropped one by one and the digits around them stay, so "12ab3" becomes "123".
    TypeText("12ab3");
    EXPECT_EQ(Text(dlg.m_Edit), "123");
    // Three digits are in the box, so nine more fit: "456789012" is taken and the closing "3456"
    // is lost.
    TypeText("4567890123456");
    EXPECT_EQ(Text(dlg.m_Edit), "123456789012");
    // Enter in the box is the OK answer.
    dlg.SetCallbacks(OkA, CancelA);
    // Injected as a real key, so it has to travel from the focused edit window to the dialog that
    // owns the box.
    PressKey(VK_RETURN);
    EXPECT_EQ(g_answers, std::vector<std::string>{"okA"});
    // OkA left the dialog open; this one call hides it, ends modal mode, empties the box, stops
    // its drawing and gives the focus back to the main window.
    MoneyDialogCancelCallback();
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_EQ(m_Root.m_bModalMode, 0);
    EXPECT_EQ(Text(dlg.m_Edit), "");
    EXPECT_EQ(dlg.m_Edit.m_bDraw, 0);
    EXPECT_EQ(GetFocus(), GetUIMainWindow());
}

TEST_F(UIDialogTest, ShopInputTabNeedsTheCheckAndEnterAndEscAnswerNothing)
{
    CUIShopInputDlg& dlg = m_Root.m_ShopInputDlg;
    dlg.SetCallbacks(OkA, CancelA);
    Ask(dlg);
    EXPECT_EQ(dlg.m_Edit.Width(), 180);
    EXPECT_EQ(dlg.m_OkButton.m_rcRelative.left, 21);
    EXPECT_EQ(dlg.m_CancelButton.m_rcRelative.top, 101);
    EXPECT_EQ(dlg.m_nCheck, 0);

    Click(dlg.m_Edit);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), dlg.m_Edit.GetEditWindow());  // check off: Tab stays
    Click(dlg.m_SecondEdit);
    EXPECT_EQ(GetFocus(), dlg.m_Edit.GetEditWindow());  // ...and the second box takes no press
    // Goes to the first box, which kept the focus; the later check for exactly "sale" would fail
    // if it had landed in the second.
    TypeText("a");
    // Ticking also moves the focus to the second box, and unticking moves it back but keeps the
    // text.
    Click(dlg.m_CheckButton);
    EXPECT_EQ(dlg.m_nCheck, 1);
    EXPECT_EQ(GetFocus(), dlg.m_SecondEdit.GetEditWindow());
    TypeText("sale");
    EXPECT_EQ(Text(dlg.m_SecondEdit), "sale");
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), dlg.m_Edit.GetEditWindow());
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), dlg.m_SecondEdit.GetEditWindow());
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
    // Neither injected keys nor a direct call answers this dialog; the OK button does.
    dlg.OnKeyDown(&dlg, VK_RETURN);
    EXPECT_TRUE(g_answers.empty());
    Click(dlg.m_CheckButton);
    EXPECT_EQ(dlg.m_nCheck, 0);
    EXPECT_EQ(GetFocus(), dlg.m_Edit.GetEditWindow());
    TypeText("x");
    EXPECT_EQ(Text(dlg.m_SecondEdit), "sale");  // read-only again
    Click(dlg.m_OkButton);
    EXPECT_EQ(g_answers, std::vector<std::string>{"okA"});
}

TEST_F(UIDialogTest, AQuestionHiddenByItsCallbackEndsModalMode)
{
    CUIWnd& below = m_Root.m_Status;
    below.Show(true);
    below.MoveTo(0, 0, 0);
    for (CUIWnd* pDlg : {static_cast<CUIWnd*>(&m_Root.m_CommDlg), static_cast<CUIWnd*>(&m_Root.m_InputDlg)}) {
        SCOPED_TRACE(pDlg == &m_Root.m_CommDlg ? "confirm" : "input");
        // Kept open by its callback: still modal.
        m_Root.m_CommDlg.SetCallbacks(OkA, CancelA);
        m_Root.m_InputDlg.SetCallbacks(OkA, CancelA);
        Ask(*pDlg);
        pDlg->OnKeyDown(pDlg, VK_RETURN);
        EXPECT_EQ(m_Root.m_bModalMode, 1);
        EXPECT_EQ(m_Root.m_pModal, pDlg);
        // Hidden by its callback: the next press reaches the window under it.
        m_Root.m_CommDlg.SetCallbacks(HideCommDlg, CancelA);
        m_Root.m_InputDlg.SetCallbacks(HideInputDlg, CancelA);
        pDlg->OnKeyDown(pDlg, VK_RETURN);
        EXPECT_FALSE(pDlg->IsVisible());
        EXPECT_EQ(m_Root.m_bModalMode, 0);
        EXPECT_EQ(m_Root.m_pModal, nullptr);
        // A plain move is enough to show that modal mode is over, because the root records the
        // window it finds under the pointer.
        m_Root.OnMouseMove(below.m_rcAbsolute.left + 5, below.m_rcAbsolute.top + 30);
        EXPECT_EQ(m_Root.m_pHovered, &below);
    }
}

TEST_F(UIDialogTest, ConfirmDialogDrawsItsSkinButtonsAndText)
{
    CUICommDlg& dlg = m_Root.m_CommDlg;
    dlg.SetTitle("Question");
    dlg.SetText("A long question that wraps\nover lines");
    dlg.SetCallbacks(OkA, CancelA);
    Ask(dlg);
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "commdlg");
    const RECT& rc = dlg.m_rcAbsolute;
    int nWhite = 0;
    // Counts pure white text pixels in an area 145 wide and 56 high, which ends at offset 92 where
    // the buttons begin. The low bound of 50 leaves room for differences in glyph shapes.
    for (int y = rc.top + 36; y < rc.top + 92; ++y)
        for (int x = rc.left + 16; x < rc.left + 161; ++x) nWhite += At(px, x, y) == 0xFFFF;
    EXPECT_GT(nWhite, 50);
    const RECT& ok = dlg.m_OkButton.m_rcAbsolute;
    EXPECT_TRUE(Matches(At(px, ok.left + 2, ok.top + 2), skinfile::SampleButtonColour(2, 0)));
}

}  // namespace
