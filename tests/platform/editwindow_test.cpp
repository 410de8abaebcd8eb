// The edit and rich-edit classes as windows: desktop events in, the game's subclass procedures
// in between, text and selection out.

#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "platform/ime.h"
#include "platform/inject.h"
#include "platform/richedit.h"
#include "platform/window.h"

#include "tests/support/fixedmetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct RECEIVED {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
};
std::vector<RECEIVED> g_log;
WNDPROC g_pfnEditProc = nullptr;

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN || msg == WM_CHAR) g_log.push_back({hwnd, msg, wParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Shaped like the login boxes' procedure: keys are copied to the parent, Tab and Enter never
// reach the edit, and a character is refused when the box is full for the input method's mode.
LRESULT GameSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN) {
        SendMessage(GetParent(hwnd), WM_KEYDOWN, wParam, lParam);
    } else if (msg == WM_CHAR) {
        g_log.push_back({hwnd, msg, wParam});
        if (wParam == 9 || wParam == 13) {
            SendMessage(GetParent(hwnd), WM_CHAR, wParam, lParam);
            return 1;
        }
        if (wParam != 8) {
            const int limit = int(SendMessage(hwnd, EM_GETLIMITTEXT, 0, 0));
            const int n = int(SendMessage(hwnd, EM_LINELENGTH, 0, 0));
            HIMC himc = ImmGetContext(hwnd);
            DWORD conversion = 0, sentence = 0;
            ImmGetConversionStatus(himc, &conversion, &sentence);
            ImmReleaseContext(hwnd, himc);
            const bool full = (conversion & IME_CMODE_NATIVE) ? n + 4 >= limit : n + 1 > limit - 2;
            if (full) return 1;
        }
    }
    return CallWindowProc(g_pfnEditProc, hwnd, msg, wParam, lParam);
}

std::string K(const char* utf8) { return Cp949(utf8); }

class EditWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_DBLCLKS, MainProc, "QuelmarEditTest", nullptr};
        RegisterClassEx(&wc);
        m_hMain = CreateWindowEx(0, "QuelmarEditTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        ASSERT_NE(m_hMain, nullptr);
        ImeResetMode();
        Drain();
        g_log.clear();
    }
    void TearDown() override
    {
        if (IsWindow(m_hMain)) DestroyWindow(m_hMain);
        Drain();
        ImeResetMode();
    }
    void Drain()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    HWND Edit(DWORD style, int limit, bool subclass = false)
    {
        HWND h = CreateWindowEx(WS_EX_LEFT, "edit", "", WS_CHILD | style, -800, -800, 200, 30, m_hMain, 0, nullptr);
        EXPECT_NE(h, nullptr);
        SendMessage(h, EM_LIMITTEXT, WPARAM(limit), 0);
        if (subclass)
            g_pfnEditProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&GameSubclassProc)));
        return h;
    }
    static std::string Text(HWND h)
    {
        char buffer[256];
        GetWindowText(h, buffer, sizeof buffer);
        return buffer;
    }
    static std::pair<DWORD, DWORD> Sel(HWND h)
    {
        DWORD s = 0, e = 0;
        SendMessage(h, EM_GETSEL, WPARAM(&s), LPARAM(&e));
        return {s, e};
    }
    void Press(int vk)
    {
        InjectKey(vk, true);
        InjectKey(vk, false);
    }
    HWND m_hMain = nullptr;
    CUseFixedMetrics m_fixed;
};
}

TEST_F(EditWindowTest, CompositionShowsAsASelectedProvisionalCharacterThenCommits)
{
    HWND edit = Edit(ES_AUTOHSCROLL, 20);
    SetFocus(edit);
    InjectText("a");
    Drain();
    struct Step {
        const char* editing;  // null: commit `commit`
        const char* commit;
        const char* text;
        DWORD selStart, selEnd;
    } steps[] = {
        {"ㅎ", nullptr, "aㅎ", 1, 3},
        {"하", nullptr, "a하", 1, 3},
        {"한", nullptr, "a한", 1, 3},
        {nullptr, "한", "a한", 3, 3},
        {"ㄱ", nullptr, "a한ㄱ", 3, 5},
        {"", nullptr, "a한", 3, 3},  // the jamo erased: the composition ends with nothing
        {"ㄱ", nullptr, "a한ㄱ", 3, 5},
        {"글", nullptr, "a한글", 3, 5},
        {nullptr, "글", "a한글", 5, 5},
    };
    for (const Step& s : steps) {
        if (s.editing) InjectTextEditing(s.editing);
        else InjectText(s.commit);
        Drain();
        EXPECT_EQ(Text(edit), K(s.text)) << s.text;
        EXPECT_EQ(Sel(edit), std::make_pair(s.selStart, s.selEnd)) << s.text;
    }
    HIMC himc = ImmGetContext(edit);
    DWORD conversion = 0;
    ImmGetConversionStatus(himc, &conversion, nullptr);
    EXPECT_EQ(conversion, IME_CMODE_NATIVE);  // Hangul was committed
    InjectText("b");
    Drain();
    ImmGetConversionStatus(himc, &conversion, nullptr);
    EXPECT_EQ(conversion, IME_CMODE_ALPHANUMERIC);  // a letter came uncomposed
    InjectScancode(SDL_SCANCODE_LANG1, true);
    Drain();
    ImmGetConversionStatus(himc, &conversion, nullptr);
    EXPECT_EQ(conversion, IME_CMODE_NATIVE);  // the Hangul key toggles
    ImmReleaseContext(edit, himc);

    // A composition that would pass the limit is not shown, and its commit is refused.
    HWND small = Edit(ES_AUTOHSCROLL, 3);
    SetFocus(small);
    InjectText("ab");
    InjectTextEditing("가");
    Drain();
    EXPECT_EQ(Text(small), "ab");
    InjectText("가");
    Drain();
    EXPECT_EQ(Text(small), "ab");
}

TEST_F(EditWindowTest, SubclassSeesCommittedHangulAsLeadThenTrailByteAndStopsAtTheLimit)
{
    // Limit 15 as a login box with buffer and maximum 16: Latin stops at 13, Hangul at 12 bytes.
    HWND latin = Edit(ES_AUTOHSCROLL, 15, true);
    SetFocus(latin);
    InjectText(std::string(20, 'x').c_str());
    Drain();
    EXPECT_EQ(Text(latin).size(), 13u);

    HWND korean = Edit(ES_AUTOHSCROLL, 15, true);
    SetFocus(korean);
    g_log.clear();
    for (int i = 0; i < 8; ++i) {
        InjectTextEditing("ㄱ");
        InjectTextEditing("가");
        InjectText("가");
    }
    Drain();
    EXPECT_EQ(Text(korean), K("가가가가가가"));
    // Each of the method's three changes per syllable came after a key press of VK_PROCESSKEY
    // (the subclass copies it to the parent); the commit's bytes came lead byte first.
    ASSERT_GE(g_log.size(), 5u);
    for (size_t i : {0, 1, 2}) {
        EXPECT_EQ(g_log[i].hwnd, m_hMain) << i;
        EXPECT_EQ(g_log[i].message, UINT(WM_KEYDOWN)) << i;
        EXPECT_EQ(g_log[i].wParam, WPARAM(VK_PROCESSKEY)) << i;
    }
    std::vector<WPARAM> chars;
    for (const RECEIVED& r : g_log)
        if (r.message == WM_CHAR && r.hwnd == korean) chars.push_back(r.wParam);
    ASSERT_GE(chars.size(), 2u);
    EXPECT_EQ(chars[0], 0xB0u);  // 가 is B0 A1 in code page 949
    EXPECT_EQ(chars[1], 0xA1u);

    // Tab and Enter go to the parent and never into the edit.
    g_log.clear();
    Press(VK_TAB);
    Press(VK_RETURN);
    Drain();
    EXPECT_EQ(Text(korean), K("가가가가가가"));
    std::vector<WPARAM> parentChars;
    for (const RECEIVED& r : g_log)
        if (r.hwnd == m_hMain && r.message == WM_CHAR) parentChars.push_back(r.wParam);
    EXPECT_EQ(parentChars, (std::vector<WPARAM>{9, 13}));
}

TEST_F(EditWindowTest, KeysAreHotkeysOfTheMainWindowWhileNoControlHasTheFocus)
{
    HWND edit = Edit(ES_AUTOHSCROLL, 20, true);
    ASSERT_EQ(GetFocus(), m_hMain);
    Press('Q');
    InjectText("q");  // text input is off: the desktop sends no text
    Drain();
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log[0].hwnd, m_hMain);
    EXPECT_EQ(g_log[0].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(g_log[0].wParam, WPARAM('Q'));
    EXPECT_EQ(Text(edit), "");

    // With the focus in the box the same key is text, and the subclass copies the key to the parent.
    SetFocus(edit);
    g_log.clear();
    InjectKey('Q', true);
    InjectText("q");
    InjectKey('Q', false);
    Drain();
    EXPECT_EQ(Text(edit), "q");
    EXPECT_EQ(g_log[0].hwnd, m_hMain);  // the copy sent by the subclass
    EXPECT_EQ(g_log[0].message, UINT(WM_KEYDOWN));
    SetFocus(m_hMain);
    Press('Q');
    Drain();
    EXPECT_EQ(Text(edit), "q");

    // Destroying the focused box while it composes hands the keyboard back and frees its model.
    SetFocus(edit);
    InjectTextEditing("ㅂ");
    Drain();
    ASSERT_NE(GetEditControl(edit), nullptr);
    DestroyWindow(edit);
    EXPECT_EQ(GetFocus(), m_hMain);
    EXPECT_EQ(GetEditControl(edit), nullptr);
    EXPECT_TRUE(GetImeComposition().empty());
    HWND left = Edit(ES_AUTOHSCROLL, 20);
    DestroyWindow(m_hMain);  // boxes still alive go with the main window
    EXPECT_EQ(GetEditControl(left), nullptr);
}

TEST_F(EditWindowTest, FocusMovesBetweenTwoBoxesAndTheCompositionFollowsIt)
{
    HWND first = Edit(ES_AUTOHSCROLL, 20), second = Edit(ES_AUTOHSCROLL, 20);
    SetFocus(first);
    InjectText("id");
    InjectTextEditing("ㄴ");
    Drain();
    EXPECT_EQ(Text(first), K("idㄴ"));
    SetFocus(second);
    EXPECT_EQ(Text(first), "id");  // the provisional character left with the focus
    InjectTextEditing("나");
    InjectText("나");
    InjectText("1");
    Drain();
    EXPECT_EQ(Text(first), "id");
    EXPECT_EQ(Text(second), K("나1"));
    SetFocus(first);
    Press(VK_HOME);
    InjectText("x");
    Drain();
    EXPECT_EQ(Text(first), "xid");
    // Shift held through the live key state extends the selection.
    InjectKey(VK_SHIFT, true);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    InjectKey(VK_SHIFT, false);
    Drain();
    EXPECT_EQ(Sel(first), std::make_pair(DWORD(1), DWORD(3)));
    Press(VK_BACK);
    Drain();
    EXPECT_EQ(Text(first), "x");
}

TEST_F(EditWindowTest, InputContextCallsReadSetAndCancelTheComposition)
{
    HWND edit = Edit(ES_AUTOHSCROLL, 40);
    SetFocus(edit);
    InjectTextEditing("ㄱ");
    Drain();
    HIMC himc = ImmGetContext(edit);
    ASSERT_NE(himc, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_COMPSTR, nullptr, 0), 2);
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_COMPSTR, buffer, 1), 0);  // never half a character
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_COMPSTR, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), K("ㄱ"));
    EXPECT_TRUE(ImmNotifyIME(himc, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
    Drain();
    EXPECT_EQ(Text(edit), "");
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_COMPSTR, nullptr, 0), 0);

    // A composition handed over from another context lands as committed text.
    SetWindowText(edit, "/w name ");
    SendMessage(edit, WM_KEYDOWN, VK_END, 0);
    const std::string moved = K("가");
    EXPECT_TRUE(ImmSetCompositionString(himc, SCS_SETSTR, moved.data(), DWORD(moved.size()), nullptr, 0));
    EXPECT_EQ(Text(edit), "/w name " + moved);
    // Handing over the composition the one context already holds keeps it composing.
    InjectTextEditing("나");
    Drain();
    const std::string open = K("나");
    EXPECT_TRUE(ImmSetCompositionString(himc, SCS_SETSTR, open.data(), DWORD(open.size()), nullptr, 0));
    Drain();
    EXPECT_EQ(GetImeComposition(), open);
    EXPECT_EQ(Text(edit), "/w name " + moved + open);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(10), DWORD(12)));
    ImmReleaseContext(edit, himc);
    EXPECT_EQ(ImmGetContext(nullptr), nullptr);
}

TEST_F(EditWindowTest, WindowTextAndSizeReachTheControls)
{
    HWND edit = Edit(ES_MULTILINE, 4);
    EXPECT_TRUE(SetWindowText(edit, "more than four"));  // SetWindowText is not limited
    EXPECT_EQ(Text(edit), "more than four");
    MoveWindow(edit, -800, -800, 5 * 6, 100, FALSE);  // five stand-in bytes a line
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 3);

    HWND log = CreateWindowEx(0, "RichEdit20A", "title", WS_CHILD | WS_VISIBLE | ES_MULTILINE, -800, -800, 60, 40,
                              m_hMain, 0, nullptr);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(Text(log), "title");
    SetWindowText(log, "hello world again");
    EXPECT_EQ(SendMessage(log, EM_GETLINECOUNT, 0, 0), 3);
    MoveWindow(log, -800, -800, 600, 40, FALSE);  // re-wraps
    EXPECT_EQ(SendMessage(log, EM_GETLINECOUNT, 0, 0), 1);
    ASSERT_NE(GetRichEditControl(log), nullptr);
    DestroyWindow(log);
    EXPECT_EQ(GetRichEditControl(log), nullptr);
    EXPECT_EQ(GetEditControl(log), nullptr);
}
