// The game windows' text boxes: history ring, keys to the owner, focus, drawing.

#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "tests/support/artifacts.h"
#include "tests/ui/uicontrol_fixture.h"
#include "ui/FormatNumber.h"
#include "ui/UIEdit.h"
#include "ui/UIWndMng.h"

#include <memory>
#include <string>

namespace {

using uitest::CRecordingOwner;
using EVENT = CRecordingOwner::EVENT;

// Drives text boxes backed by real edit windows: typed text and keys pass through the message
// queue to the edit window and on to the recording owner, and the tests then compare text, focus,
// g_pCurrentEdit, events or drawn pixels. Single-line boxes use this style because a Windows edit
// control without it stops taking characters once the line fills its width, which would spoil the
// limit and long-line tests.
constexpr DWORD kSingleLine = ES_AUTOHSCROLL;

std::string Text(const CUIEdit& box)
{
    char sz[UIEDIT_TEXT_MAX];
    box.GetText(sz, sizeof sz);
    return sz;
}

class UIEditTest : public UIControlTest {
protected:
    void SetUp() override
    {
        UIControlTest::SetUp();
        // The owner's corner is at (100, 100), so a box made at (10, 10) covers 110 to 310 across
        // and 110 to 130 down. Tests use these absolute numbers.
        m_owner.Make(100, 100, 400, 200);
    }
    // A box at (10, 10) inside the owner, 200 x 20.
    void Make(CUIEdit& box, DWORD dwEditStyle = kSingleLine, CUIWnd* pOwner = nullptr)
    {
        const RECT rc{10, 10, 200, 20};
        // A default argument cannot name a member, so a null owner stands for m_owner.
        box.Create("", "none.dat", UIS_VISIBLE, &rc, pOwner ? pOwner : &m_owner, dwEditStyle);
    }
    // Types a line into the box and enters it.
    void Enter(CUIEdit& box, const char* pszLine)
    {
        // Needed for each line, because Enter hands the focus back to the main window. The text is
        // emptied as well, since Enter leaves it in the box and the next line would be added to
        // it.
        box.Activate();
        box.SetText("");
        Type(pszLine);
        Press(VK_RETURN);
    }

    // Lives longer than the boxes, which are locals of the test bodies, so they can report to it
    // until they are destroyed.
    CRecordingOwner m_owner;
};

TEST_F(UIEditTest, CreationMakesAHiddenLimitedWindowAndTheBoxCurrent)
{
    CUIEdit box;
    Make(box);
    CUIMultiEdit multi;
    const RECT rc{10, 40, 300, 60};
    multi.Create("", "none.dat", UIS_VISIBLE, &rc, &m_owner);
    // The box created last becomes the current one, and its window style is kept beside it.
    EXPECT_EQ(g_pCurrentEdit, &multi);
    EXPECT_EQ(g_dwCurrentEditStyle, DWORD(UIS_VISIBLE));
    EXPECT_EQ(SendMessage(box.GetEditWindow(), EM_GETLIMITTEXT, 0, 0), UIEDIT_LIMIT);
    EXPECT_EQ(SendMessage(multi.GetEditWindow(), EM_GETLIMITTEXT, 0, 0), UIMULTIEDIT_LIMIT);
    // The owner is not a system window, so the edit window hangs on the main window instead.
    EXPECT_EQ(GetParent(box.GetEditWindow()), Main());
    EXPECT_EQ(box.m_rcAbsolute.left, 110);
    EXPECT_EQ(box.m_rcAbsolute.bottom, 130);
    // A single-line box starts undrawn and a multi-line box drawn, which is why tests that render
    // a CUIEdit set m_bDraw first.
    EXPECT_EQ(box.m_bDraw, 0);
    EXPECT_EQ(multi.m_bDraw, 1);
    EXPECT_EQ(CUIEdit::FromWindow(multi.GetEditWindow()), &multi);

    box.Activate();
    // Typed rather than set, because an edit control's limit holds for user input while text set
    // by a program may exceed it.
    Type(std::string(70, 'x').c_str());
    EXPECT_EQ(Text(box).size(), size_t(UIEDIT_LIMIT));
}

TEST_F(UIEditTest, HistoryRingFollowsTheWriteAndBrowseIndices)
{
    CUIEdit box;
    Make(box);
    for (int i = 1; i <= 11; ++i) {
        Enter(box, ("line" + std::to_string(i)).c_str());
        EXPECT_EQ(GetFocus(), Main()) << "Enter ends typing";
    }
    EXPECT_EQ(std::string(box.m_aszHistory[0]), "line11");
    // The eleventh line went into slot 0 and the browse index stands after it: Up shows it.
    box.Activate();
    // Ten slots hold line11, line2, line3 and so on up to line10, with the browse index at 1. Up
    // steps to slot 0 (line11), wraps to slot 9 (line10) and goes on to slot 8 (line9). Down
    // returns to 9, wraps to 0 and reaches slot 1, where the oldest line left is line2.
    const struct {
        int nKey;
        const char* pszShown;
    } steps[] = {{VK_UP, "line11"}, {VK_UP, "line10"}, {VK_UP, "line9"}, {VK_DOWN, "line10"},
                 {VK_DOWN, "line11"}, {VK_DOWN, "line2"}};
    for (const auto& s : steps) {
        Press(s.nKey);
        EXPECT_EQ(Text(box), s.pszShown);
        DWORD dwStart = 0, dwEnd = 0;
        // The control writes both ends of the selection through the pointers. A start equal to the
        // text length means that further typing is appended to the recalled line.
        SendMessage(box.GetEditWindow(), EM_GETSEL, WPARAM(&dwStart), LPARAM(&dwEnd));
        EXPECT_EQ(dwStart, DWORD(Text(box).size())) << "caret at the end";
    }
}

TEST_F(UIEditTest, HistoryEdgesEmptyRingTenLinesPasswordsAndTheNoHistoryStyle)
{
    {
        CUIEdit box;
        Make(box);
        box.Activate();
        Type("draft");
        Press(VK_UP);
        EXPECT_EQ(Text(box), "draft") << "Up on an empty history";
        Press(VK_DOWN);
        EXPECT_EQ(Text(box), "") << "Down on an empty history";
        Press(VK_RETURN);
        EXPECT_EQ(box.m_nHistoryWrite, 0) << "an empty line is not stored";
        EXPECT_EQ(GetFocus(), Main());
    }
    {
        // After ten lines the browse index is 10: Down wraps to the first slot, Up to the tenth.
        CUIEdit box;
        Make(box);
        for (int i = 1; i <= 10; ++i) Enter(box, ("l" + std::to_string(i)).c_str());
        box.Activate();
        Press(VK_DOWN);
        EXPECT_EQ(Text(box), "l1");
        // Down has moved the index to slot 0, so it is put back to one past the last slot to try
        // the step from there in the other direction.
        box.m_nHistoryBrowse = 10;
        Press(VK_UP);
        EXPECT_EQ(Text(box), "l10");
    }
    {
        CUIEdit box;
        Make(box, kSingleLine | ES_PASSWORD);
        Enter(box, "secret");
        EXPECT_EQ(box.m_nHistoryWrite, 0) << "a password is not kept";
        EXPECT_EQ(GetFocus(), Main());
        // Enter did not empty the box, so the "secret" seen after Up is the text left there and
        // not a recalled line.
        box.Activate();
        Press(VK_UP);
        EXPECT_EQ(Text(box), "secret") << "nothing to recall";
    }
    {
        CUIEdit box;
        // This flag travels in the same argument as the edit control styles. Besides storing
        // nothing, it changes Enter, which no longer gives up the focus.
        Make(box, kSingleLine | UIEDIT_NO_HISTORY);
        Enter(box, "kept");
        EXPECT_EQ(box.m_nHistoryWrite, 0);
        EXPECT_EQ(GetFocus(), box.GetEditWindow()) << "typing goes on";
    }
}

TEST_F(UIEditTest, KeysAndCharactersReachTheOwnerEnterAndTabAreSwallowed)
{
    CUIEdit box;
    Make(box);
    box.Activate();
    Type("ab");
    Press(VK_TAB);
    Press(VK_LEFT);
    Press(VK_RETURN);
    // A letter arrives only as a character and Tab, Left and Enter only as keys, so no press is
    // reported twice.
    const std::vector<EVENT> expected = {
        {'C', &box, 'a'}, {'C', &box, 'b'}, {'K', &box, VK_TAB}, {'K', &box, VK_LEFT}, {'K', &box, VK_RETURN}};
    EXPECT_EQ(m_owner.m_vEvents, expected);
    EXPECT_EQ(Text(box), "ab");

    CUIMultiEdit multi;
    const RECT rc{10, 40, 300, 60};
    multi.Create("", "none.dat", UIS_VISIBLE, &rc, &m_owner);
    m_owner.m_vEvents.clear();
    multi.Activate();
    Type("c");
    Press(VK_RETURN);
    Press(VK_TAB);
    const std::vector<EVENT> expectedMulti = {{'C', &multi, 'c'}, {'K', &multi, VK_RETURN}, {'K', &multi, VK_TAB}};
    EXPECT_EQ(m_owner.m_vEvents, expectedMulti);
    EXPECT_EQ(Text(multi), "c") << "Enter and Tab put nothing into the text";
    EXPECT_EQ(GetFocus(), multi.GetEditWindow()) << "no history, so Enter keeps typing";
}

TEST_F(UIEditTest, AltKeysWhileTypingReachTheRoot)
{
    auto pRoot = std::make_unique<CUIWndMng>();
    // This fixture has no root of its own, so one is installed for the key handler to find.
    g_pUIWndMng = pRoot.get();
    CUIEdit box;
    Make(box);
    box.Activate();
    // Alt is held down across the whole press of S and released afterwards, so the letter arrives
    // as an Alt combination.
    InjectKey(VK_MENU, true);
    PressKey('S');
    InjectKey(VK_MENU, false);
    PumpMessages();
    EXPECT_TRUE(pRoot->m_Status.IsVisible()) << "the root's key handler saw Alt+S";
    EXPECT_EQ(Text(box), "") << "nothing typed";
    EXPECT_EQ(GetFocus(), box.GetEditWindow());
    // Cleared while the root still exists. Locals die in reverse order, so the box goes before the
    // root, with the pointer already null.
    g_pUIWndMng = nullptr;
}

TEST_F(UIEditTest, TheBoxWithTheFocusGetsTheKeysEvenWhenAnotherIsCurrent)
{
    CRecordingOwner other;
    other.Make(100, 400, 400, 100);
    CUIEdit first, second;
    Make(first);
    Make(second, kSingleLine, &other);
    EXPECT_EQ(g_pCurrentEdit, &second);
    // The owner focuses its box directly, without Activate.
    SetFocus(first.GetEditWindow());
    // The focus change alone makes the first box current, although the second was created later.
    EXPECT_EQ(g_pCurrentEdit, &first);
    Type("x");
    // The first box has no history, so Up reaches its owner as a key and leaves "x" in place.
    Press(VK_UP);
    const std::vector<EVENT> expected = {{'C', &first, 'x'}, {'K', &first, VK_UP}};
    EXPECT_EQ(m_owner.m_vEvents, expected);
    EXPECT_TRUE(other.m_vEvents.empty());
    EXPECT_EQ(Text(first), "x");
    EXPECT_EQ(Text(second), "");
}

TEST_F(UIEditTest, DestroyingTheFocusedBoxDestroysItsWindowAndForgetsIt)
{
    auto pBox = std::make_unique<CUIEdit>();
    Make(*pBox);
    CUIEdit kept;
    Make(kept);
    // The box made later is current at this point, so this one must take over both the focus and
    // g_pCurrentEdit before it is destroyed.
    pBox->Activate();
    const HWND hEdit = pBox->GetEditWindow();
    ASSERT_EQ(GetFocus(), hEdit);
    // The owner lists its children by pointer, so the box is taken out before it is freed.
    m_owner.m_Children.remove(pBox.get());
    pBox.reset();
    EXPECT_FALSE(IsWindow(hEdit));
    EXPECT_EQ(GetFocus(), Main());
    // The pointer becomes null and does not fall back to the other living box.
    EXPECT_EQ(g_pCurrentEdit, nullptr);
    Press('A');
    EXPECT_TRUE(m_owner.m_vEvents.empty());

    // A box that is neither current nor focused leaves both alone.
    kept.Activate();
    {
        CUIEdit gone;
        Make(gone);
        // Creating the second box made it current. Activating this one again takes that back, so
        // the other is neither current nor focused when its scope ends.
        kept.Activate();
        m_owner.m_Children.remove(&gone);
    }
    EXPECT_EQ(g_pCurrentEdit, &kept);
    EXPECT_EQ(GetFocus(), kept.GetEditWindow());
}

TEST_F(UIEditTest, AClickEmptiesAndActivatesTheBox)
{
    CUIEdit box;
    Make(box);
    box.SetText("old");
    // Created only to take over as current, so that the click has to win it back.
    CUIEdit later;
    Make(later);
    // The point lies inside the box, which covers 110 to 310 across and 110 to 130 down.
    box.OnLButtonDown(&box, 120, 115);
    EXPECT_EQ(box.m_bDraw, 1);
    EXPECT_EQ(Text(box), "");
    EXPECT_EQ(g_pCurrentEdit, &box);
    EXPECT_EQ(GetFocus(), box.GetEditWindow());
}

TEST_F(UIEditTest, CaretFlipsEvery650MillisecondsAndShowsAgainOnTyping)
{
    CUIEdit box;
    Make(box);
    box.m_bDraw = 1;
    box.Activate();
    const DWORD t0 = g_dwFrameTime;
    const struct {
        DWORD dwAt;
        int bShown;
    } steps[] = {{0, 1}, {649, 1}, {650, 0}, {1299, 0}, {1300, 1}};
    for (const auto& s : steps) {
        g_dwFrameTime = t0 + s.dwAt;
        box.Render();
        EXPECT_EQ(box.m_bCaretShown, s.bShown) << s.dwAt;
    }
    // Three phases of 650 ms, so the caret is hidden. The typed letter then brings it back without
    // any further change of the frame time.
    g_dwFrameTime = t0 + 1950;
    box.Render();
    ASSERT_EQ(box.m_bCaretShown, 0);
    Type("a");
    box.Render();
    EXPECT_EQ(box.m_bCaretShown, 1) << "a changed length shows the caret";
}

TEST_F(UIEditTest, APasswordBoxDrawsOneStarPerByte)
{
    CUIEdit secret, plain;
    Make(secret, kSingleLine | ES_PASSWORD);
    Make(plain);
    secret.m_bDraw = plain.m_bDraw = 1;
    // In code page 949 the Korean syllable takes two bytes, so with the letter there are three
    // bytes and three stars.
    secret.SetText(Cp949("a가").c_str());
    plain.SetText("***");
    // With the focus elsewhere no caret is drawn, which would otherwise disturb the pixel
    // comparison. Both boxes have the same rectangle, so the two pictures can be compared
    // directly.
    SetFocus(Main());
    ClearBack();
    secret.Render();
    const std::vector<WORD> stars = Cut(secret.m_rcAbsolute);
    ClearBack();
    plain.Render();
    const std::vector<WORD> expected = Cut(plain.m_rcAbsolute);
    EXPECT_EQ(stars, expected);
    // Two blank pictures would also be equal, so this makes sure that the stars were really drawn.
    EXPECT_NE(std::count(stars.begin(), stars.end(), WORD(0)), std::ptrdiff_t(stars.size())) << "something drawn";
}

TEST_F(UIEditTest, ANumberBoxShowsCommasRightAlignedWithTheCaretAtTheRightEdge)
{
    EXPECT_EQ(FormatDigitString("1234567"), "1,234,567");
    EXPECT_EQ(FormatNumber(1000), "1,000");
    EXPECT_EQ(FormatNumber(999), "999");
    EXPECT_EQ(FormatNumber(0), "0");

    CUIEdit box;
    Make(box, kSingleLine | ES_NUMBER);
    box.m_bDraw = 1;
    box.SetText("1234567");
    SetFocus(Main());
    ClearBack();
    box.Render();
    const std::vector<WORD> shown = Cut(box.m_rcAbsolute);

    ClearBack();
    // The expected picture is drawn straight with GDI into the box's hit rectangle, with the same
    // font and right alignment, so the whole box can be compared pixel by pixel.
    HDC hDC = nullptr;
    ASSERT_TRUE(g_pGraphics->GetBackBufferDC(&hDC));
    SelectUIFont(hDC, 0);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, 0xFFFFFF);
    RECT rc = box.m_rcHit;
    DrawTextA(hDC, "1,234,567", -1, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    g_pGraphics->ReleaseBackBufferDC(&hDC);
    EXPECT_EQ(shown, Cut(box.m_rcAbsolute));

    box.Activate();
    // The edit window holds the seven digits without commas, so position 7 is the end of the
    // number.
    SendMessage(box.GetEditWindow(), EM_SETSEL, 7, 7);
    ClearBack();
    box.Render();
    SaveSurfaceArtifact(m_gfx.Back(), "uiedit-number-caret.ppm");
    const std::vector<WORD> px = BackPixels();
    const int nMid = (box.m_rcAbsolute.top + box.m_rcAbsolute.bottom) / 2;
    const int nRight = box.m_rcHit.right;
    // The caret is two columns wide and begins at the right edge itself, so the edge and the next
    // column are lit and the third is black.
    EXPECT_NE(At(px, nRight, nMid), 0) << "caret column at the right edge";
    EXPECT_NE(At(px, nRight + 1, nMid), 0);
    EXPECT_EQ(At(px, nRight + 2, nMid), 0);
    // Arguments are the number of digits and the caret position among them. In 1,234,567 two
    // commas stand before position 7, one before position 4 and none before position 1, since the
    // comma follows that digit.
    EXPECT_EQ(CountDigitSeparatorsBefore(7, 7), 2);
    EXPECT_EQ(CountDigitSeparatorsBefore(7, 4), 1);
    EXPECT_EQ(CountDigitSeparatorsBefore(7, 1), 0);
}

TEST_F(UIEditTest, TheMultiLineBoxInvertsTheSelectionOnEveryLine)
{
    CUIMultiEdit multi;
    const RECT rc{10, 40, 300, 60};
    multi.Create("", "none.dat", UIS_VISIBLE, &rc, &m_owner);
    // The first line has 10 characters and its line break 2, so the second starts at 12. A
    // selection from 6 to 18 covers "line" and then "second".
    multi.SetText("first line\r\nsecond line\r\nthird");
    multi.Activate();
    // From the middle of the first line into the second.
    SendMessage(multi.GetEditWindow(), EM_SETSEL, 6, 18);
    ClearBack();
    multi.Render();
    SaveSurfaceArtifact(m_gfx.Back(), "uimultiedit-selection.ppm");
    const std::vector<WORD> px = BackPixels();
    HDC hDC = nullptr;
    ASSERT_TRUE(g_pGraphics->GetBackBufferDC(&hDC));
    SelectUIFont(hDC, 0);
    SIZE zero{}, before{}, selected{};
    GetTextExtentPoint32A(hDC, "0", 1, &zero);
    GetTextExtentPoint32A(hDC, "first ", 6, &before);
    GetTextExtentPoint32A(hDC, "first line", 10, &selected);
    g_pGraphics->ReleaseBackBufferDC(&hDC);
    const int nHeight = int(zero.cy);
    ASSERT_GT(nHeight, 0);
    // Lit pixels per line band: inverted spans light most of their band.
    auto lit = [&](int nLine, int nFromX, int nToX) {
        int n = 0;
        for (int y = multi.m_rcHit.top + nLine * nHeight; y < multi.m_rcHit.top + (nLine + 1) * nHeight; ++y)
            for (int x = nFromX; x < nToX; ++x) n += At(px, x, y) != 0;
        return double(n) / double((nToX - nFromX) * nHeight);
    };
    const int nLeft = multi.m_rcHit.left;
    // Normal glyphs light less than half of their band and an inverted background more than half,
    // so 0.5 separates the two without depending on exact letter shapes.
    EXPECT_LT(lit(0, nLeft, nLeft + int(before.cx)), 0.5) << "before the selection on line 0";
    EXPECT_GT(lit(0, nLeft + int(before.cx), nLeft + int(selected.cx)), 0.5) << "selected part of line 0";
    EXPECT_GT(lit(1, nLeft, nLeft + 20), 0.5) << "start of line 1 selected";
    EXPECT_LT(lit(2, nLeft, nLeft + 20), 0.5) << "line 2 not selected";
}

}  // namespace

namespace {

TEST_F(UIEditTest, ALongLineShowsItsEndWithTheCaretInsideTheBox)
{
    CUIEdit box;
    const RECT rc{10, 10, 120, 20};
    box.Create("", "none.dat", UIS_VISIBLE, &rc, &m_owner, kSingleLine);
    box.m_bDraw = 1;
    box.Activate();
    Type("the quick brown fox jumps over the lazy dog");
    ClearBack();
    box.Render();
    SaveSurfaceArtifact(m_gfx.Back(), "uiedit-long-line.ppm");
    const std::vector<WORD> px = BackPixels();
    const int nMid = (box.m_rcAbsolute.top + box.m_rcAbsolute.bottom) / 2;
    int nCaret = -1;
    // Looks for columns lit over seven rows around the middle and keeps the rightmost, since a
    // tall letter stem may match too. The search runs past the right edge because the caret can
    // stand there.
    for (int x = box.m_rcHit.left; x < box.m_rcHit.right + 2; ++x) {
        bool bColumn = true;
        for (int y = nMid - 3; y <= nMid + 3; ++y) bColumn = bColumn && At(px, x, y) != 0;
        if (bColumn) nCaret = x;
    }
    EXPECT_GT(nCaret, box.m_rcHit.left + 60) << "the caret after the end of the text, right of the box's middle";
    // Nothing may spill out to the right of the box; the first columns are left out because the
    // caret may use them.
    for (int y = box.m_rcAbsolute.top; y < box.m_rcAbsolute.bottom; ++y)
        for (int x = box.m_rcHit.right + 3; x < box.m_rcHit.right + 40; ++x) ASSERT_EQ(At(px, x, y), 0) << x;
}

}  // namespace
