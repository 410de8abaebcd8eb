// The pre-game controls over real hidden edit windows, the desktop's input method and a real
// device: typing limits in both input modes and what is read back, the keys the main window
// sees, password and selection drawing, the image buttons' states and latched clicks, and the
// chat history's length, expiry and scrolling.

#include "tests/shell/hud/hud_fixture.h"

#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "platform/pixelformat.h"
#include "shell/gfx/Image.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using hudtest::kStartTick;

// Drives edit boxes, image buttons and the chat history with injected keys, text and mouse input,
// then compares window text, control fields, the messages logged by the main window and the pixels
// of the back buffer. Window text is in code page 949, so expected Hangul goes through K and
// counts two bytes a syllable. Boxes and buttons take in the mouse when they are rendered, so a
// case places the mouse, renders and then checks. The caret blinks on the test clock, while
// history lines expire on g_dwFrameTime. Focus returns to the main window before a box is removed.
std::string K(const char* pszUtf8) { return Cp949(pszUtf8); }

std::string WindowText(HWND h)
{
    char sz[256];
    GetWindowText(h, sz, sizeof sz);
    return sz;
}

class ControlTest : public HudTest {
protected:
    // A log-in style box: at (426, 547), 188 x 33, text at (495, 558).
    CEditBox* AddBox(int nId, WORD wBuffer, int nMax)
    {
        // The id also selects the drawing mode, which is why some tests pass an EDITMODE value
        // here. These are EXPECT checks because an ASSERT can't be used in a function that returns
        // a value, so a caller may get null.
        EXPECT_EQ(g_pControlManager->AddEdit(nId, wBuffer, nMax, 426, 547, 188, 33, 495, 558, 1), 1);
        CEditBox* p = g_pControlManager->FindEdit(nId);
        EXPECT_NE(p, nullptr);
        return p;
    }
    void ClearBack() { m_gfx.ClearBack(0); }
    // Whether any pixel of the rows [y0, y1) passes the test.
    template <class Pred> bool RowsHold(const std::vector<WORD>& px, int y0, int y1, Pred pred)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 1024; ++x)
                if (pred(At(px, x, y))) return true;
        return false;
    }
    // Text is smoothed: its pixels are shades of its colour.
    static int Red(WORD p) { return p >> 11; }
    // Green has six bits in 5-6-5, so it runs from 0 to 63 where red and blue run from 0 to 31.
    static int Green(WORD p) { return (p >> 5) & 63; }
    static int Blue(WORD p) { return p & 31; }
    static bool Lit(WORD p) { return p != 0; }
    // The thresholds accept dim edge pixels as well as the full colour: pure green 0x07E0 splits
    // into red 0, green 63, blue 0. White and grey shades fail on red and blue.
    static bool Greenish(WORD p) { return Green(p) > 8 && Red(p) < 4 && Blue(p) < 4; }
    // Green needs no check, since pure green text already fails on red and blue.
    static bool Whitish(WORD p) { return Red(p) > 8 && Blue(p) > 8; }
    // Button colours are given in 5-5-5, but the back buffer holds 5-6-5, so they are converted
    // before comparing.
    static WORD Pixel565(uint16_t p555) { return ConvertTo565(p555); }
};

TEST_F(ControlTest, TypingStopsAtTheLimitOfEachInputModeAndEveryAcceptedByteIsReadBack)
{
    struct Case {
        WORD wBuffer;
        int nMax;
        bool bHangul;
        int nTyped;       // Latin letters or Hangul syllables offered
        size_t nAccepted;  // bytes in the box afterwards
    } cases[] = {
        {16, 16, false, 20, 13},  // limit 15: Latin while fewer than 13
        {20, 20, false, 20, 17},  // limit 19: as after SReturn
        {16, 16, true, 8, 12},    // Hangul while fewer than 11: six syllables
        {20, 20, true, 10, 16},
    };
    // The limit is the buffer size less one. Latin is accepted while the length is below the limit
    // less 2, Hangul while it is below the limit less 4. With a buffer of 20 the limit is 19:
    // Latin stops at 17 bytes, and a syllable offered at 14 bytes still passes the test against 15
    // and brings the box to 16.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wBuffer << (c.bHangul ? " hangul" : " latin"));
        // The input mode isn't part of the box, so it is reset to keep one case from affecting the
        // next.
        ImeResetMode();
        CEditBox* box = AddBox(1, c.wBuffer, c.nMax);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_wLimit, c.wBuffer - 1);
        SetFocus(box->m_hEdit);
        if (c.bHangul) TypeHangul(c.nTyped);
        else Type(std::string(size_t(c.nTyped), 'x').c_str());
        const std::string typed = WindowText(box->m_hEdit);
        EXPECT_EQ(typed.size(), c.nAccepted);
        EXPECT_EQ(typed, c.bHangul ? [&] {
            std::string s;
            for (size_t i = 0; i < c.nAccepted / 2; ++i) s += K("가");
            return s;
        }() : std::string(c.nAccepted, 'x'));
        // The last accepted character is read back too.
        char szOut[32];
        EXPECT_EQ(std::string(box->GetText(szOut, sizeof szOut)), typed);
        EXPECT_EQ(std::string(szOut), typed);
        // A smaller caller's buffer is cut on a character boundary.
        char szSmall[6];
        box->GetText(szSmall, sizeof szSmall);
        // Six bytes hold five characters and the NUL. Five bytes would split the third Hangul
        // syllable, so only two syllables, 4 bytes, come back.
        EXPECT_EQ(std::string(szSmall), typed.substr(0, c.bHangul ? 4 : 5));
        SetFocus(m_gfx.m_hWnd);
        g_pControlManager->RemoveEdit(1);
        EXPECT_EQ(g_pControlManager->FindEdit(1), nullptr);
    }
}

TEST_F(ControlTest, TabAndEnterReachOnlyTheMainWindowAndEveryKeyIsCopiedThere)
{
    CEditBox* box = AddBox(1, 16, 16);
    SetFocus(box->m_hEdit);
    Type("ab");
    Press(VK_TAB);
    Press(VK_RETURN);
    EXPECT_EQ(WindowText(box->m_hEdit), "ab");
    std::vector<WPARAM> chars, downs;
    for (const auto& r : Received(WM_CHAR)) chars.push_back(r.wParam);
    for (const auto& r : Received(WM_KEYDOWN)) downs.push_back(r.wParam);
    // Tab and Enter arrive as the characters 9 and 13 although the box's own text stays "ab".
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'b', 9, 13}));
    // Type injects text without key presses, so "ab" adds characters but no key-down messages.
    EXPECT_EQ(downs, (std::vector<WPARAM>{VK_TAB, VK_RETURN}));
    EXPECT_EQ(Received(WM_KEYUP).size(), 2u);

    // Up and Down scroll the chat history and still reach the main window.
    Press(VK_UP);
    Press(VK_UP);
    Press(VK_DOWN);
    // Up moves the offset by -1 and Down by +1, so two Ups and one Down leave -1.
    EXPECT_EQ(g_pControlManager->m_pChatHistory->m_nScrollOffset, -1);
    EXPECT_EQ(Received(WM_KEYDOWN).size(), 5u);
}

TEST_F(ControlTest, ShiftLeftWithoutSelectionIsSwallowed)
{
    CEditBox* box = AddBox(1, 16, 16);
    SetFocus(box->m_hEdit);
    Type("abc");
    box->Render();  // the selection as drawn: (3, 3)
    // Emptying the log here means the check below sees only keys pressed from now on.
    hudtest::ParentLog().clear();
    // Shift is pressed without a release, unlike Press, so that it is still held when Left
    // arrives.
    InjectKey(VK_SHIFT, true);
    Drain();
    EXPECT_EQ(box->m_bShiftHeld, 1);
    Press(VK_LEFT);
    DWORD s = 0, e = 0;
    SendMessage(box->m_hEdit, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(DWORD(3), DWORD(3)));
    for (const auto& r : Received(WM_KEYDOWN)) EXPECT_NE(r.wParam, WPARAM(VK_LEFT));
    // With Shift up the same key works normally: the caret goes from 3 to 2 and the main window
    // sees the key.
    InjectKey(VK_SHIFT, false);
    Drain();
    EXPECT_EQ(box->m_bShiftHeld, 0);
    Press(VK_LEFT);
    SendMessage(box->m_hEdit, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(DWORD(2), DWORD(2)));
    EXPECT_EQ(Received(WM_KEYDOWN).back().wParam, WPARAM(VK_LEFT));
}

TEST_F(ControlTest, DisplayTextMasksPasswordsAndPutsTheCaretAtTheSelectionStart)
{
    // The caret takes one character at the start of the selection: "|" while on and a space while
    // off, so the text after it isn't joined to the text before. An unfocused box gets neither.
    // Selected text follows the caret, so "abcd" with 1 to 3 selected splits into "a", "|bc" and
    // "d".
    struct Case {
        int nMode;
        const char* pszText;
        int nStart, nEnd;
        bool bFocused;
        bool bCaretOn;
        const char *pszBefore, *pszSelection, *pszAfter;
    } cases[] = {
        {EDITMODE_TEXT, "abc", 1, 1, true, true, "a", "|", "bc"},
        {EDITMODE_TEXT, "abc", 1, 1, true, false, "a", " ", "bc"},
        {EDITMODE_TEXT, "abc", 1, 1, false, true, "a", "", "bc"},
        {EDITMODE_PASSWORD, "abc", 2, 2, true, true, "**", "|", "*"},
        {EDITMODE_PASSWORD, "abc", 2, 2, false, true, "**", "", "*"},
        {EDITMODE_TEXT, "abcd", 1, 3, true, true, "a", "|bc", "d"},
        {EDITMODE_PASSWORD, "abcd", 1, 3, true, true, "*", "|**", "*"},
        {7, "abc", 0, 0, true, true, "", "|", "abc"},  // any other id is plain text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nMode << " " << c.pszText << " " << c.nStart << "-" << c.nEnd
                                        << (c.bFocused ? " focused" : "") << (c.bCaretOn ? " on" : " off"));
        CEditBox* box = AddBox(c.nMode, 16, 16);
        SetWindowText(box->m_hEdit, c.pszText);
        SetFocus(c.bFocused ? box->m_hEdit : m_gfx.m_hWnd);
        SendMessage(box->m_hEdit, EM_SETSEL, WPARAM(c.nStart), LPARAM(c.nEnd));
        // The caret turns on at the first draw and toggles after 400 ms.
        box->Render();
        if (!c.bCaretOn) {
            // 401 ms is just past the 400 ms interval, so the second draw turns the caret off.
            AdvanceTestClock(401);
            box->Render();
        }
        EXPECT_STREQ(box->m_szBefore, c.pszBefore);
        EXPECT_STREQ(box->m_szSelection, c.pszSelection);
        EXPECT_STREQ(box->m_szAfter, c.pszAfter);
        EXPECT_EQ(std::string(box->m_szDisplay), std::string(c.pszBefore) + c.pszSelection + c.pszAfter);
        if (c.nMode == EDITMODE_PASSWORD) {
            // Drawing keeps nothing of the password; an explicit read still gives it.
            EXPECT_EQ(std::strspn(box->m_pszText.get(), ""), 0u);
            EXPECT_EQ(box->m_pszText[0], 0);
            EXPECT_STREQ(box->GetText(), c.pszText);
        }
        SetFocus(m_gfx.m_hWnd);
        g_pControlManager->RemoveEdit(c.nMode);
        // The clock goes back to the start so that time added for one case doesn't carry into the
        // next.
        SetTestClock(kStartTick);
    }
}

TEST_F(ControlTest, PasswordIsDrawnAsAsterisksAroundTheCaret)
{
    // Each call uses a fresh box and a black back buffer, so the returned images differ only by
    // what that box drew. The pixels are still there after the box is removed.
    auto draw = [&](int nMode, const char* pszText, int nCaret, bool bFocused) {
        CEditBox* box = AddBox(nMode, 16, 16);
        SetWindowText(box->m_hEdit, pszText);
        SetFocus(bFocused ? box->m_hEdit : m_gfx.m_hWnd);
        SendMessage(box->m_hEdit, EM_SETSEL, WPARAM(nCaret), LPARAM(nCaret));
        ClearBack();
        box->Render();
        SetFocus(m_gfx.m_hWnd);
        g_pControlManager->RemoveEdit(nMode);
        return BackPixels();
    };
    const std::vector<WORD> password = draw(EDITMODE_PASSWORD, "abc", 2, true);
    // An unfocused text box draws no caret of its own, so the "|" typed into this string stands in
    // for the one the password box draws.
    const std::vector<WORD> asterisks = draw(EDITMODE_TEXT, "**|*", 0, false);
    const std::vector<WORD> plain = draw(EDITMODE_TEXT, "abc", 2, true);
    // Without this check two blank images would count as equal below.
    EXPECT_TRUE(RowsHold(password, 558, 575, Lit));  // white text at the text position
    EXPECT_EQ(password, asterisks);
    EXPECT_NE(password, plain);
}

TEST_F(ControlTest, SelectionIsDrawnBlackOnWhiteAfterTheTextBeforeIt)
{
    CEditBox* box = AddBox(EDITMODE_TEXT, 16, 16);
    SetWindowText(box->m_hEdit, "abcd");
    SetFocus(box->m_hEdit);
    SendMessage(box->m_hEdit, EM_SETSEL, 1, 3);
    ClearBack();
    box->Render();
    const std::vector<WORD> px = BackPixels();
    // Columns mostly white from top to bottom of the text row belong to the band.
    int nLeft = 1024, nRight = -1, nCount = 0;
    for (int x = 0; x < 1024; ++x) {
        int nWhite = 0;
        for (int y = 540; y < 600; ++y) nWhite += At(px, x, y) == 0xFFFF;
        // Eight full white pixels in one column set the filled band apart from thin or smoothed
        // glyph strokes.
        if (nWhite < 8) continue;
        nLeft = std::min(nLeft, x), nRight = std::max(nRight, x), ++nCount;
    }
    EXPECT_GT(nCount, 10);                              // an opaque white band
    // The text begins at x 495, so the band should start about one "a" further right; the 2 is a
    // tolerance in pixels.
    EXPECT_GT(nLeft, 495 + box->m_sizeFirst.cx - 2);    // it starts after the "a"
    EXPECT_LT(nRight, 495 + box->m_sizeFirst.cx + box->m_sizeSecond.cx + 1);
    EXPECT_GT(box->m_sizeFirst.cx, 0);
    SetFocus(m_gfx.m_hWnd);
}

TEST_F(ControlTest, ALeftPressOverABoxGivesItTheFocus)
{
    // The hit rectangle is (426, 547) to (613, 579); its right and bottom edges are outside.
    CEditBox* first = AddBox(1, 16, 16);
    ASSERT_EQ(g_pControlManager->AddEdit(2, 16, 16, 426, 604, 188, 33, 495, 616, 1), 1);
    CEditBox* second = g_pControlManager->FindEdit(2);
    struct Case {
        int nX, nY;
        bool bDown;
        HWND hFocus;
        int bHover1, bFocusClick1;
    } cases[] = {
        {430, 550, false, m_gfx.m_hWnd, 1, 0},
        {430, 550, true, first->m_hEdit, 1, 1},
        {430, 610, true, second->m_hEdit, 0, 0},
        {612, 578, false, second->m_hEdit, 1, 0},
        {613, 560, true, second->m_hEdit, 0, 0},
        {500, 579, true, second->m_hEdit, 0, 0},
    };
    SetFocus(m_gfx.m_hWnd);
    // The rows run in order and keep the focus left by the row before. The third gives it to the
    // second box, and the last three expect it to stay there: (612, 578) is inside the first box
    // but not pressed, while x 613 and y 579 lie on the excluded edges.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nX << "," << c.nY);
        Mouse(c.nX, c.nY, c.bDown);
        g_pControlManager->RenderEdits();
        EXPECT_EQ(GetFocus(), c.hFocus);
        EXPECT_EQ(first->m_bHover, c.bHover1);
        EXPECT_EQ(first->m_bFocusClick, c.bFocusClick1);
    }
    first->m_bShow = 0;  // hidden: not clickable
    // Focus starts on the main window so that a click wrongly taken by the hidden box would show.
    SetFocus(m_gfx.m_hWnd);
    Mouse(430, 550, true);
    g_pControlManager->RenderEdits();
    EXPECT_EQ(GetFocus(), m_gfx.m_hWnd);
    EXPECT_EQ(first->m_bHover, 0);
    Mouse(430, 550, false);
}

TEST_F(ControlTest, ClearEmptiesTheBoxAndAWindowlessManagerMakesNoBox)
{
    CEditBox* box = AddBox(EDITMODE_PASSWORD, 16, 16);
    SetFocus(box->m_hEdit);
    Type("secret");
    box->Render();
    // Drawing a password leaves the box's buffer empty, so this read fills it and gives Clear
    // something to wipe.
    EXPECT_STREQ(box->GetText(), "secret");
    box->Clear();
    EXPECT_EQ(WindowText(box->m_hEdit), "");
    EXPECT_EQ(box->m_pszText[0], 0);
    EXPECT_EQ(box->m_nSelStart + box->m_nSelEnd + box->m_nTextLength, 0);
    SetFocus(m_gfx.m_hWnd);

    CControlManager other;  // no parent window yet
    // With no parent window AddEdit returns 0 and registers nothing, so the lookup below finds no
    // box.
    EXPECT_EQ(other.AddEdit(1, 16, 16, 0, 0, 10, 10, 0, 0, 1), 0);
    EXPECT_EQ(other.FindEdit(1), nullptr);
}

TEST_F(ControlTest, ChatModeEnterAddsTheLineToTheHistorySendsItAndEmptiesTheBox)
{
    // The callback is a plain function pointer, so its lambda can't capture; a static can be used
    // without capture. It is emptied first because it would keep its lines if the test ran again
    // in the same process.
    static std::vector<std::string> s_sent;
    s_sent.clear();
    g_pfnSendChatBytes = [](const char* p, int n) {
        s_sent.emplace_back(p, size_t(n));
        return 1;
    };
    CEditBox* box = AddBox(EDITMODE_CHAT, 64, 60);
    SetFocus(box->m_hEdit);
    Type("hi");
    Press(VK_RETURN);
    // The hook is removed before the ASSERT below, which may leave the test early.
    g_pfnSendChatBytes = nullptr;
    EXPECT_EQ(s_sent, (std::vector<std::string>{" : hi"}));
    ASSERT_EQ(g_pControlManager->m_pChatHistory->m_lines.size(), 1u);
    // The history line is the sent text with a kind byte before it and a NUL after it: 1 + 5 + 1 =
    // 7 bytes. The explicit length keeps the NUL in the comparison.
    EXPECT_EQ(g_pControlManager->m_pChatHistory->m_lines.front(), std::string("\x01 : hi\0", 7));
    EXPECT_EQ(WindowText(box->m_hEdit), "");
    SetFocus(m_gfx.m_hWnd);
}

// ---- image buttons ----

constexpr const char* kLogIn = "LogIn";

std::vector<std::string> StatePaths(const char* pszName, int nCount = 4)
{
    std::vector<std::string> out;
    for (int i = 0; i < nCount; ++i) out.push_back(ButtonImagePath(pszName, i));
    return out;
}

int AddNamedButton(int nId, const char* pszName, int nX, int nY, int nWidth, int nHeight, int bShow,
                   bool bDisabledPicture = true)
{
    std::vector<std::string> paths = StatePaths(pszName);
    // An empty fourth path means the button has no disabled picture.
    if (!bDisabledPicture) paths[3].clear();
    // These pointers lead into paths and are valid only until this function returns.
    const char* apsz[4] = {paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str()};
    return g_pControlManager->AddButton(apsz, 4, nId, nX, nY, nWidth, nHeight, bShow);
}

TEST_F(ControlTest, ButtonDrawsThePictureOfItsState)
{
    constexpr int x = 100, y = 200;
    struct Case {
        const char* pszName;
        bool bShow, bOver, bDown, bHeld, bDisabled, bDisabledPicture;
        int nPicture;  // -1: nothing drawn
        int bClicked;
    } cases[] = {
        {"normal", true, false, false, false, false, true, 0, 0},
        {"hovered", true, true, false, false, false, true, 1, 0},
        {"pressed", true, true, true, false, false, true, 2, 1},
        {"held", true, false, false, true, false, true, 2, 0},
        {"held and hovered", true, true, false, true, false, true, 2, 0},
        {"disabled", true, true, true, false, true, true, 3, 0},
        {"disabled without picture", true, true, true, false, true, false, -1, 0},
        {"hidden", false, true, true, false, false, true, -1, 0},
    };
    // Disabled wins over everything, then held or pressed, then hovered. A disabled button without
    // a picture draws nothing instead of falling back to another state. A click needs an actual
    // press on a visible, enabled button, so the held look alone doesn't set it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(AddNamedButton(2, kLogIn, x, y, 138, 34, c.bShow, c.bDisabledPicture), 1);
        g_pControlManager->SetButtonState(2, c.bShow, c.bHeld);
        g_pControlManager->SetButtonDisabled(2, c.bDisabled);
        Mouse(c.bOver ? x + 10 : 10, c.bOver ? y + 10 : 10, c.bDown);
        ClearBack();
        g_pControlManager->RenderButtons();
        const std::vector<WORD> px = BackPixels();
        const WORD expected = c.nPicture < 0 ? 0 : Pixel565(ButtonStateColor(c.nPicture));
        EXPECT_EQ(At(px, x, y), expected);
        // The picture is 138 by 34, so offset (137, 33) is its last pixel and (138, 34) lies just
        // outside.
        EXPECT_EQ(At(px, x + 137, y + 33), expected);
        EXPECT_EQ(At(px, x + 138, y + 34), 0);
        EXPECT_EQ(g_pControlManager->FindButton(2)->m_bClicked, c.bClicked);
        EXPECT_EQ(g_pControlManager->GetHoveredButton(), c.bOver && c.bShow && !c.bDisabled ? 2 : -1);
        Mouse(10, 10, false);
        g_pControlManager->RemoveButton(2);
    }
}

TEST_F(ControlTest, APressStaysClickedUntilTheSceneClearsIt)
{
    ASSERT_EQ(AddNamedButton(1, kLogIn, 63, 616, 138, 34, 1), 1);
    ASSERT_EQ(AddNamedButton(3, kLogIn, 824, 616, 138, 34, 1), 1);
    EXPECT_EQ(g_pControlManager->GetClickedButton(), -1);
    Mouse(830, 620, true);
    g_pControlManager->RenderButtons();
    EXPECT_EQ(g_pControlManager->GetClickedButton(), 3);
    Mouse(10, 10, false);
    g_pControlManager->RenderButtons();
    EXPECT_EQ(g_pControlManager->GetClickedButton(), 3);
    // The pressed state follows the mouse and is already gone, while the click remains until
    // SetButtonClicked clears it.
    EXPECT_EQ(g_pControlManager->FindButton(3)->m_bPressed, 0);
    // Two clicked at once: the lower id first.
    g_pControlManager->FindButton(1)->m_bClicked = 1;
    EXPECT_EQ(g_pControlManager->GetClickedButton(), 1);
    g_pControlManager->SetButtonClicked(1, 0);
    g_pControlManager->SetButtonClicked(3, 0);
    EXPECT_EQ(g_pControlManager->GetClickedButton(), -1);
    // Ids that are not registered change nothing.
    g_pControlManager->SetButtonClicked(9, 1);
    g_pControlManager->SetButtonState(9, 1, 1);
    g_pControlManager->SetButtonDisabled(9, 1);
    g_pControlManager->RemoveButton(9);
    EXPECT_EQ(g_pControlManager->GetClickedButton(), -1);
    EXPECT_EQ(g_pControlManager->FindButton(9), nullptr);
}

TEST_F(ControlTest, TwentyTwoButtonsDrawTheFirstTwentyOneAndFreeTheLock)
{
    // Buttons are added from id 21 down to 0, which shows that drawing goes by id. In order of
    // adding, id 0 would be the one left out; instead it is id 21, at x 840.
    for (int i = 21; i >= 0; --i) ASSERT_EQ(AddNamedButton(i, "Connect", 40 * i, 0, 30, 20, 1, false), 1);
    Mouse(500, 500, false);
    ClearBack();
    g_pControlManager->RenderButtons();
    const std::vector<WORD> px = BackPixels();
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(At(px, 40 * i + 1, 1), i < 21 ? Pixel565(ButtonStateColor(0)) : 0) << i;
    std::atomic<bool> bFree{false};
    // A lock that its owner may enter again would let this thread in even if rendering had left it
    // held, so another thread tries. The join makes the result ready before it is read.
    std::thread([&] {
        if (g_pControlManager->m_ButtonLock.TryLock()) {
            bFree = true;
            g_pControlManager->m_ButtonLock.Unlock();
        }
    }).join();
    EXPECT_TRUE(bFree);
}

// ---- chat history ----

TEST_F(ControlTest, HistoryKeepsTwentyLinesAndExpiresTheOldestEveryEightSeconds)
{
    CChatHistory& h = *g_pControlManager->m_pChatHistory;
    h.Render();  // the expiry clock starts
    for (int i = 1; i <= 21; ++i) {
        const std::string text = "line " + std::to_string(i);
        h.Add(CHATLINE_WHITE, text.c_str(), BYTE(text.size()));
    }
    ASSERT_EQ(h.m_lines.size(), 20u);
    EXPECT_STREQ(h.m_lines.front().c_str() + 1, "line 21");
    EXPECT_STREQ(h.m_lines.back().c_str() + 1, "line 2");
    // At exactly 8000 ms nothing expires; one more millisecond removes a single line, the oldest.
    g_dwFrameTime += 8000;
    h.Render();
    EXPECT_EQ(h.m_lines.size(), 20u);
    g_dwFrameTime += 1;
    h.Render();
    EXPECT_EQ(h.m_lines.size(), 19u);
    EXPECT_STREQ(h.m_lines.back().c_str() + 1, "line 3");

    // A length longer than the text stops at the text; the line is the kind byte, text, NUL.
    h.Add(CHATLINE_GREEN, "ab", 5);
    // The size follows the length passed in: 1 kind byte + 5 + 1 NUL = 7, with zeros after "ab".
    // The literal is split because "\x02ab" would be read as one long hex escape.
    EXPECT_EQ(h.m_lines.front(), std::string("\x02" "ab\0\0\0\0", 7));
}

TEST_F(ControlTest, HistoryScrollsTenLinesBackAndDrawsTenRows)
{
    CChatHistory& h = *g_pControlManager->m_pChatHistory;
    // The history is still empty, so the stop at -10 limits the offset itself and doesn't depend
    // on how many lines there are.
    for (int i = 0; i < 11; ++i) h.ScrollUp();
    EXPECT_EQ(h.m_nScrollOffset, -10);
    for (int i = 0; i < 11; ++i) h.ScrollDown();
    EXPECT_EQ(h.m_nScrollOffset, 0);

    // Twelve white lines, the newest two green: ten rows from y 650 up, the green ones at the bottom.
    for (int i = 0; i < 12; ++i) h.Add(i < 10 ? CHATLINE_WHITE : CHATLINE_GREEN, "WWWW", 4);
    // Setting the last expiry to the current frame keeps Render from dropping a line and changing
    // the row count.
    h.m_dwLastExpiry = g_dwFrameTime;
    ClearBack();
    h.Render();
    std::vector<WORD> px = BackPixels();
    // Rows are 15 pixels apart, so ten rows start at 650, 635 and so on up to 650 - 9 * 15 = 515.
    // The two green lines fill 635 to 664 and the white ones the eight rows above.
    EXPECT_TRUE(RowsHold(px, 635, 665, Greenish));
    EXPECT_FALSE(RowsHold(px, 635, 665, Whitish));
    EXPECT_TRUE(RowsHold(px, 515, 635, Whitish));
    EXPECT_FALSE(RowsHold(px, 480, 515, Whitish));  // an eleventh row would start at 500

    // Two lines back: the green ones are skipped, still ten rows.
    h.ScrollUp();
    h.ScrollUp();
    ClearBack();
    h.Render();
    px = BackPixels();
    // An offset of -2 skips the two newest lines, and the ten white ones left fill exactly the
    // same ten rows.
    EXPECT_FALSE(RowsHold(px, 480, 700, Greenish));
    EXPECT_TRUE(RowsHold(px, 650, 665, Whitish));
    EXPECT_TRUE(RowsHold(px, 515, 530, Whitish));
    EXPECT_FALSE(RowsHold(px, 480, 515, Whitish));
}

}  // namespace
