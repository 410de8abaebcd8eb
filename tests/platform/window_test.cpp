/*
 * Drives the window layer through a real message loop: a test injects input or posts messages,
 * drains the queue, and compares what the window procedure recorded with what it expects. The
 * recording is a global list, because a window procedure is a plain function with no test object
 * to write to, so tests clear it just before the step they measure. Injected input waits in the
 * queue until it is drained, and its target is chosen then, from the focus at that moment. Time
 * comes from a test clock where timing matters. Key state, the key filter and the cursor count
 * outlast a window, so the tests that change them put them back.
 */
#include "platform/clock.h"
#include "platform/inject.h"
#include "platform/sdlwindow.h"
#include "platform/winclass.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct RECEIVED {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Filled by RecordingProc in order of arrival, for all windows of the test class together; the
// hwnd field tells them apart.
std::vector<RECEIVED> g_received;

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back({hwnd, msg, wParam, lParam});
    // Only a window without a parent ends the loop, so destroying a child posts no quit. The code
    // 7 lets Drain's result be recognised as coming from here.
    if (msg == WM_DESTROY && GetParent(hwnd) == nullptr) PostQuitMessage(7);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterTestClass()
{
    // CS_DBLCLKS is what lets the double click test receive WM_LBUTTONDBLCLK. The class stays
    // registered between tests, so later calls fail, and that result is deliberately not looked
    // at.
    WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_DBLCLKS, RecordingProc, "QuelmarTest", nullptr};
    RegisterClassEx(&wc);
}

// The main window of a test, destroyed at the end with whatever the test left behind.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClass();
        g_received.clear();
        m_hMain = CreateWindowEx(0, "QuelmarTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        ASSERT_NE(m_hMain, nullptr);
        // Creation itself produces messages. They are dispatched and then forgotten, so a test
        // starts with an empty queue and an empty record.
        Drain();
        g_received.clear();
    }
    void TearDown() override
    {
        // Some tests destroy the main window themselves. The drain after it also removes the
        // WM_QUIT that the destruction posted, which would otherwise show up in the next test.
        if (IsWindow(m_hMain)) DestroyWindow(m_hMain);
        Drain();
        ClearTestClock();
    }
    // Dispatches everything queued; returns the WM_QUIT code seen, or -1.
    int Drain()
    {
        MSG msg;
        int quit = -1;
        // WM_QUIT does not end this loop, so messages queued behind it are still dispatched. With
        // several quits the last code is returned.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = int(msg.wParam);
                continue;
            }
            // Must precede the dispatch: it produces the WM_CHAR for keys such as Enter, and the
            // same drain then delivers it.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return quit;
    }
    // Returns copies in order of arrival, so a result stays valid when g_received grows or is
    // cleared.
    std::vector<RECEIVED> Received(UINT message)
    {
        std::vector<RECEIVED> out;
        for (const RECEIVED& r : g_received)
            if (r.message == message) out.push_back(r);
        return out;
    }
    HWND m_hMain = nullptr;
};

}  // namespace

TEST_F(WindowTest, TopLevelWindowHasSdlWindowAndChildrenHaveNone)
{
    SDL_Window* sdl = GetSdlWindow(m_hMain);
    ASSERT_NE(sdl, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    HWND child = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 200, 30, m_hMain, 0, nullptr);
    ASSERT_NE(child, nullptr);
    // A child exists only in the window registry; drawing and SDL events go through the top-level
    // window's SDL window.
    EXPECT_EQ(GetSdlWindow(child), nullptr);
    EXPECT_EQ(GetSdlWindow(nullptr), nullptr);
}

TEST_F(WindowTest, PostMessageFromOtherThreadsArrivesInOrderPerThread)
{
    constexpr int PER_THREAD = 200;
    // One number per thread, so filtering by message separates the threads again. Order between
    // threads is left open, only order within one is checked.
    const UINT privateMessages[] = {0x464, 0x466, 3024};
    std::vector<std::thread> threads;
    for (UINT m : privateMessages)
        threads.emplace_back([this, m] {
            for (int i = 0; i < PER_THREAD; ++i)
                PostMessage(m_hMain, m, WPARAM(i), LPARAM(m));
        });
    for (auto& t : threads)
        t.join();
    // All 600 posts are queued by now, since the threads were joined first; dispatching happens on
    // the test's own thread.
    Drain();
    for (UINT m : privateMessages) {
        std::vector<RECEIVED> got = Received(m);
        ASSERT_EQ(got.size(), size_t(PER_THREAD)) << m;
        for (int i = 0; i < PER_THREAD; ++i)
            EXPECT_EQ(got[size_t(i)].wParam, WPARAM(i));
    }
}

TEST_F(WindowTest, GetMessageWakesForAPostFromAnotherThreadAndEndsAtQuit)
{
    std::thread poster([this] {
        Sleep(30);
        PostMessage(m_hMain, 3024, 1, 2);
        // Called on the poster thread, yet it has to end the loop running on the test thread.
        PostQuitMessage(5);
    });
    MSG msg;
    std::vector<UINT> seen;
    BOOL r;
    // GetMessage gives 0 for WM_QUIT but still fills msg, so the quit code can be read after the
    // loop. An error value of -1 would also stop it, which the check for FALSE rules out.
    while ((r = GetMessage(&msg, nullptr, 0, 0)) > 0)
        seen.push_back(msg.message);
    poster.join();
    EXPECT_EQ(r, FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 3024u);
}

TEST_F(WindowTest, WindowCloseSendsDestroyAndQuits)
{
    InjectWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // Closing only queues an event. The drain turns it into destruction, and RecordingProc then
    // posts the 7.
    EXPECT_EQ(Drain(), 7);
    EXPECT_FALSE(IsWindow(m_hMain));
    EXPECT_EQ(Received(WM_DESTROY).size(), 1u);
}

namespace {

std::vector<std::pair<HWND, uintptr_t>> g_timerCalls;
void RecordTimer(HWND hwnd, UINT, uintptr_t id, DWORD)
{
    g_timerCalls.push_back({hwnd, id});
}
// Kills its timer from inside the callback, so the loop has to cope with a timer vanishing while
// it is being called.
void OneShotTimer(HWND hwnd, UINT, uintptr_t id, DWORD)
{
    g_timerCalls.push_back({hwnd, id});
    KillTimer(hwnd, id);
}

}  // namespace

// Timers run from the loop on the test clock; setting an id again restarts it.
TEST_F(WindowTest, TimersFollowTheTestClock)
{
    SetTestClock(1000);
    g_timerCalls.clear();
    SetTimer(m_hMain, 1133, 500, RecordTimer);
    SetTimer(m_hMain, 1157, 300, OneShotTimer);
    // Start is 1000. Timer 1157 fires at 1300 and is gone; 1133 fires at 1500 and 2000. The last
    // step jumps to 3000, past both 2500 and 3000, and adds just one call: missed periods are not
    // made up.
    struct STEP {
        DWORD advance;
        size_t calls;  // total callbacks so far
    } steps[] = {{299, 0}, {1, 1}, {199, 1}, {1, 2}, {499, 2}, {1, 3}, {1000, 4}};
    for (const STEP& s : steps) {
        AdvanceTestClock(s.advance);
        Drain();
        EXPECT_EQ(g_timerCalls.size(), s.calls) << "at " << GetTickCount();
    }
    ASSERT_EQ(g_timerCalls.size(), 4u);
    EXPECT_EQ(g_timerCalls[0].second, 1157u);  // once only: it killed itself
    EXPECT_EQ(g_timerCalls[1].second, 1133u);
    EXPECT_EQ(g_timerCalls[0].first, m_hMain);

    // Restart: set again 400 ms into the period, it fires 500 ms after that, not before.
    g_timerCalls.clear();
    // The clock goes from 3000 to 3400 and the timer is set again. The old period would have ended
    // at 3500, but nothing may fire at 3899, and the call comes at 3900.
    AdvanceTestClock(400);
    SetTimer(m_hMain, 1133, 500, RecordTimer);
    AdvanceTestClock(499);
    Drain();
    EXPECT_TRUE(g_timerCalls.empty());
    AdvanceTestClock(1);
    Drain();
    EXPECT_EQ(g_timerCalls.size(), 1u);

    EXPECT_TRUE(KillTimer(m_hMain, 1133));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(KillTimer(m_hMain, 1133));
    AdvanceTestClock(5000);
    Drain();
    EXPECT_EQ(g_timerCalls.size(), 1u);
}

TEST_F(WindowTest, TimersDieWithTheirWindowAndPostedTimerMessagesCallNothing)
{
    SetTestClock(0);
    g_timerCalls.clear();
    HWND child = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 10, 10, m_hMain, 0, nullptr);
    SetTimer(child, 5, 100, RecordTimer);
    // Destroyed before its 100 ms are over, so the jump to 1000 below would fire the timer if it
    // had survived its window.
    DestroyWindow(child);
    // A WM_TIMER posted by anyone names no callback: only set timers are called.
    PostMessage(m_hMain, WM_TIMER, 5, reinterpret_cast<LPARAM>(&RecordTimer));
    AdvanceTestClock(1000);
    Drain();
    EXPECT_TRUE(g_timerCalls.empty());

    // With no window the passed id 0 is not used. SetTimer picks one and returns it, and the
    // callback receives that same id.
    uintptr_t id = SetTimer(nullptr, 0, 50, RecordTimer);
    EXPECT_NE(id, 0u);
    AdvanceTestClock(50);
    Drain();
    ASSERT_EQ(g_timerCalls.size(), 1u);
    EXPECT_EQ(g_timerCalls[0].second, id);
    // This timer has no window whose destruction would end it, so it is killed by hand.
    KillTimer(nullptr, id);
}

namespace {

// Must be set before the subclassed window gets its next message, because SwallowTabProc calls
// through it.
WNDPROC g_pfnPrevious = nullptr;
LRESULT SwallowTabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Returns without chaining, so RecordingProc never records a tab. The 1 is what SendMessage
    // hands back to its caller.
    if (msg == WM_CHAR && wParam == 9) return 1;
    return CallWindowProc(g_pfnPrevious, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(WindowTest, SubclassSeesMessagesFirstAndChainsToThePrevious)
{
    HWND child = CreateWindowEx(0, "QUELMARTEST", "", WS_CHILD, 0, 0, 200, 30, m_hMain, 7, nullptr);
    ASSERT_NE(child, nullptr);  // class names compare case-insensitively
    // SetWindowLongPtr returns the procedure it replaced, which is the one the subclass has to
    // chain to.
    g_pfnPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&SwallowTabProc)));
    EXPECT_EQ(g_pfnPrevious, &RecordingProc);
    g_received.clear();
    EXPECT_EQ(SendMessage(child, WM_CHAR, 9, 0), 1);
    SendMessage(child, WM_CHAR, 'a', 0);
    PostMessage(child, WM_CHAR, 9, 0);
    PostMessage(child, WM_CHAR, 'b', 0);
    Drain();
    std::vector<RECEIVED> chars = Received(WM_CHAR);
    // Four characters went in, two sent and two posted. Both tabs were swallowed, so sending and
    // posting both pass through the subclass.
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, WPARAM('a'));
    EXPECT_EQ(chars[1].wParam, WPARAM('b'));
    EXPECT_EQ(chars[0].hwnd, child);

    SetWindowLongPtr(child, GWLP_USERDATA, 0x1234);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), 0x1234);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_ID), 7);
    // Unhooks the subclass. The returned old value shows that SwallowTabProc was still the one
    // installed.
    EXPECT_EQ(SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<intptr_t>(g_pfnPrevious)),
              reinterpret_cast<intptr_t>(&SwallowTabProc));
}

TEST_F(WindowTest, ChildWindowTextGeometryAndCreation)
{
    HWND child = CreateWindowEx(0, "QuelmarTest", "first", WS_CHILD, -800, -800, 400, 400, m_hMain, 0, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_FALSE(Received(WM_CREATE).empty());
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(Received(WM_CREATE).back().lParam);
    (void)cs;  // only valid during the call; its presence is what counts
    EXPECT_EQ(GetParent(child), m_hMain);

    // Room for seven characters and the terminator: "first" fits with its 5, while the 13
    // characters of the longer text are cut to "a longe".
    char buf[8];
    EXPECT_EQ(GetWindowText(child, buf, sizeof(buf)), 5);
    EXPECT_STREQ(buf, "first");
    SetWindowText(child, "a longer text");
    EXPECT_EQ(GetWindowText(child, buf, sizeof(buf)), 7);  // cut to the buffer, always terminated
    EXPECT_STREQ(buf, "a longe");
    EXPECT_EQ(Received(WM_SETTEXT).size(), 1u);  // SetWindowText goes through the procedure

    g_received.clear();
    // Same position, new size: only WM_SIZE may arrive, with width and height packed into lParam.
    MoveWindow(child, -800, -800, 120, 20, TRUE);
    ASSERT_EQ(Received(WM_SIZE).size(), 1u);
    EXPECT_EQ(Received(WM_SIZE)[0].lParam, MAKELPARAM(120, 20));
    EXPECT_TRUE(Received(WM_MOVE).empty());
    RECT rc;
    GetClientRect(child, &rc);
    EXPECT_EQ(rc.right, 120);
    EXPECT_EQ(rc.bottom, 20);

    // An unknown class and a parent that is not a window both make creation return null.
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_CHILD, 0, 0, 1, 1, m_hMain, 0, nullptr), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 1, 1, reinterpret_cast<HWND>(8), 0, nullptr), nullptr);
}

namespace {

HWND g_hReturnFocusTo = nullptr;
LRESULT EnterReturnsFocusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Records before moving the focus, so the key-down stands in the list ahead of the
    // WM_KILLFOCUS and WM_SETFOCUS it causes.
    LRESULT r = RecordingProc(hwnd, msg, wParam, lParam);
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) SetFocus(g_hReturnFocusTo);
    return r;
}

}  // namespace

// Keys, characters and composition go to the focused window; the mouse always to the main window.
TEST_F(WindowTest, FocusRoutesKeyboardAndSwitchesTextInput)
{
    HWND edit = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, -800, -800, 200, 30, m_hMain, 0, nullptr);
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&EnterReturnsFocusProc));
    g_hReturnFocusTo = m_hMain;
    // The main window has the keyboard without any SetFocus call, and text input is off while it
    // does.
    EXPECT_EQ(GetFocus(), m_hMain);
    EXPECT_FALSE(SDL_IsTextInputActive());

    g_received.clear();
    EXPECT_EQ(SetFocus(edit), m_hMain);
    ASSERT_EQ(Received(WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(Received(WM_KILLFOCUS)[0].hwnd, m_hMain);
    // Each focus message names the other window in wParam: the loser hears who gains the focus,
    // the gainer hears who lost it.
    EXPECT_EQ(Received(WM_KILLFOCUS)[0].wParam, WPARAM(edit));
    ASSERT_EQ(Received(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(Received(WM_SETFOCUS)[0].hwnd, edit);
    EXPECT_EQ(Received(WM_SETFOCUS)[0].wParam, WPARAM(m_hMain));
    EXPECT_TRUE(SDL_IsTextInputActive());

    g_received.clear();
    InjectKey('K', true);
    // One Hangul syllable arrives as two WM_CHAR messages, 0xB0 then 0xA1, its two bytes in code
    // page 949. The composition text below instead carries both its bytes in a single wParam,
    // 0xA4BE.
    InjectText("가");
    InjectTextEditing("ㅎ");
    InjectMouseMove(5, 6);
    InjectKey(VK_RETURN, true);  // the edit hands the focus back on Enter...
    InjectKey('Q', true);        // ...so this one is already a hotkey of the main window
    InjectText("x");             // and text input is off again: dropped
    Drain();
    // The complete sequence in order. Letter keys give no WM_CHAR of their own, as their
    // characters come as text. Enter does give one, and it follows the focus messages because it
    // is queued while the key-down is still to be dispatched.
    struct EXPECTED {
        UINT message;
        HWND hwnd;
        WPARAM wParam;
    } expected[] = {
        {WM_KEYDOWN, edit, 'K'},           {WM_CHAR, edit, 0xB0},   {WM_CHAR, edit, 0xA1},
        {WM_KEYDOWN, edit, VK_PROCESSKEY}, {WM_IME_STARTCOMPOSITION, edit, 0}, {WM_IME_COMPOSITION, edit, 0xA4BE},
        {WM_MOUSEMOVE, m_hMain, 0},        {WM_KEYDOWN, edit, VK_RETURN},
        {WM_KILLFOCUS, edit, WPARAM(m_hMain)}, {WM_SETFOCUS, m_hMain, WPARAM(edit)},
        {WM_CHAR, edit, 13},  // the Enter's character belongs to the window that had the key
        {WM_KEYDOWN, m_hMain, 'Q'},
    };
    // An exact count, so a stray message fails too, such as a WM_CHAR for the dropped "x".
    ASSERT_EQ(g_received.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(g_received[i].message, expected[i].message) << i;
        EXPECT_EQ(g_received[i].hwnd, expected[i].hwnd) << i;
        EXPECT_EQ(g_received[i].wParam, expected[i].wParam) << i;
    }
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_TRUE(GetImeComposition().empty());  // leaving the control dropped its composition
}

TEST_F(WindowTest, DestroyingTheFocusedWindowHandsTheKeyboardBack)
{
    HWND edit = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 200, 30, m_hMain, 0, nullptr);
    // Focus goes to a grandchild of the main window, so destroying edit must notice that the focus
    // lies somewhere below it and not just on edit itself.
    HWND inner = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 20, 20, edit, 0, nullptr);
    SetFocus(inner);
    InjectKey('A', true);  // queued for the focused window, which dies before it is retrieved
    g_received.clear();
    EXPECT_TRUE(DestroyWindow(edit));
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(GetFocus(), m_hMain);
    EXPECT_FALSE(SDL_IsTextInputActive());
    // The focused window heard it lose the focus before it was destroyed; parent first, as on Windows.
    std::vector<UINT> inOrder;
    for (const RECEIVED& r : g_received)
        if (r.message == WM_KILLFOCUS || r.message == WM_DESTROY) inOrder.push_back(r.message);
    // A single WM_KILLFOCUS, for inner, then one WM_DESTROY for edit and one for inner.
    EXPECT_EQ(inOrder, (std::vector<UINT>{WM_KILLFOCUS, WM_DESTROY, WM_DESTROY}));
    EXPECT_EQ(Received(WM_DESTROY)[0].hwnd, edit);
    g_received.clear();
    Drain();
    // The key was injected while inner had the focus but is retrieved after its death, so it goes
    // to the new focus window instead of being lost.
    ASSERT_EQ(Received(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Received(WM_KEYDOWN)[0].hwnd, m_hMain);
    // A dead handle is refused by both calls, and the focus does not move to it.
    EXPECT_FALSE(DestroyWindow(edit));
    EXPECT_EQ(SetFocus(edit), nullptr);
}

TEST_F(WindowTest, ChildrenDieWithTheMainWindow)
{
    HWND a = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 1, 1, m_hMain, 0, nullptr);
    HWND b = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 1, 1, m_hMain, 0, nullptr);
    SetFocus(b);
    PostMessage(a, 0x466, 0, 0);  // left in the queue: dropped with its window
    DestroyWindow(m_hMain);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    // No window is left to take the keyboard, unlike when only a child with the focus is
    // destroyed.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Received(WM_DESTROY).size(), 3u);
    // Three windows were destroyed, but only the main one has no parent, so the quit comes from
    // it.
    EXPECT_EQ(Drain(), 7);
    EXPECT_TRUE(Received(0x466).empty());
    EXPECT_FALSE(PostMessage(a, 0x466, 0, 0));
}

namespace {

// Returning true swallows the key. The filter is told about Alt but not about Ctrl, so it asks for
// the live state of both Ctrl keys itself.
bool SwallowSystemKeys(int vk, bool, bool altDown)
{
    if (altDown && (vk == VK_TAB || vk == VK_ESCAPE)) return true;
    if (vk == VK_ESCAPE && (GetAsyncKeyState(VK_LCONTROL) || GetAsyncKeyState(VK_RCONTROL))) return true;
    // The range 91 to 93 is VK_LWIN, VK_RWIN and VK_APPS, which the last case of the test presses.
    return vk >= 91 && vk <= 93;
}

}  // namespace

TEST_F(WindowTest, KeyFilterSwallowsRawKeysBeforeTranslation)
{
    SetKeyFilter(SwallowSystemKeys);
    // Keys that get through are released within their case, so nothing is held when the next
    // begins. The last case needs no releases, as its keys are swallowed. The right Ctrl arrives
    // as plain VK_CONTROL.
    struct CASE {
        std::vector<std::pair<int, bool>> keys;  // virtual key, down
        std::vector<WPARAM> arriving;            // key-down virtual keys that reach the window
    } cases[] = {
        {{{VK_MENU, true}, {VK_TAB, true}, {VK_TAB, false}, {VK_MENU, false}}, {VK_MENU}},
        {{{VK_TAB, true}, {VK_TAB, false}}, {VK_TAB}},
        {{{VK_ESCAPE, true}, {VK_ESCAPE, false}}, {VK_ESCAPE}},
        {{{VK_RCONTROL, true}, {VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_RCONTROL, false}}, {VK_CONTROL}},
        {{{VK_LWIN, true}, {VK_RWIN, true}, {VK_APPS, true}}, {}},
    };
    for (const CASE& c : cases) {
        for (auto [vk, down] : c.keys)
            InjectKey(vk, down);
        g_received.clear();
        Drain();
        std::vector<WPARAM> got;
        // Alt combinations use WM_SYSKEYDOWN, so both kinds of key-down are collected.
        for (const RECEIVED& r : g_received)
            if (r.message == WM_KEYDOWN || r.message == WM_SYSKEYDOWN) got.push_back(r.wParam);
        EXPECT_EQ(got, c.arriving);
    }
    EXPECT_FALSE(GetAsyncKeyState(VK_LWIN));  // a swallowed key never counts as down
    // The filter belongs to no window and would go on swallowing keys in later tests.
    SetKeyFilter(nullptr);
}

TEST_F(WindowTest, TranslateMessageMakesControlCharactersAndLiveStateFollowsInput)
{
    InjectKey(VK_LCONTROL, true);
    InjectKey('C', true);
    InjectKey(VK_BACK, true);
    InjectMouseMove(300, 400);
    // A button event carries its own position, so the cursor ends at 301, 401 and not at the 300,
    // 400 of the move before it.
    InjectMouseButton(SDL_BUTTON_RIGHT, true, 301, 401);
    Drain();
    std::vector<RECEIVED> chars = Received(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    // Ctrl with C gives 3, the letter's place in the alphabet. Backspace gives 8 even though Ctrl
    // is still held.
    EXPECT_EQ(chars[0].wParam, 3u);
    EXPECT_EQ(chars[1].wParam, 8u);
    EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_LCONTROL) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_RCONTROL));
    EXPECT_TRUE(GetAsyncKeyState(VK_RBUTTON) & 0x8000);
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 301);
    EXPECT_EQ(pt.y, 401);
    // Releasing also keeps held keys from leaking into later tests, because the live state is not
    // tied to a window.
    InjectKey(VK_LCONTROL, false);
    InjectKey('C', false);
    InjectKey(VK_BACK, false);
    InjectMouseButton(SDL_BUTTON_RIGHT, false, 301, 401);
    Drain();
    EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL));
    EXPECT_FALSE(GetAsyncKeyState(VK_RBUTTON));
}

// The lock toggles come from the desktop: known at start-up, then carried by each real key event.
TEST_F(WindowTest, LockTogglesFollowTheDesktopsState)
{
    const SDL_Keymod saved = SDL_GetModState();
    // The toggles are read when the main window is created, so it is made again after the state is
    // set. The drain removes the quit posted by the first one, and the new handle goes into
    // m_hMain for TearDown.
    DestroyWindow(m_hMain);
    Drain();
    SDL_SetModState(SDL_Keymod(KMOD_NUM));
    m_hMain = CreateWindowEx(0, "QuelmarTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
    ASSERT_NE(m_hMain, nullptr);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1) << "Num Lock is on before any key was pressed";
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);

    // A key pressed with Caps Lock on (turned on in another window, say).
    SDL_Event ev{};
    // Built by hand because InjectKey takes no modifier state. The window id must be the main
    // window's, or the event would be ignored as foreign.
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(GetSdlWindow(m_hMain));
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.scancode = SDL_SCANCODE_A;
    ev.key.keysym.mod = KMOD_CAPS;
    SDL_PushEvent(&ev);
    Drain();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    // The event's modifiers replace the known toggles as a whole: Caps Lock alone in mod also
    // means that Num Lock is now off. Bit 1 is the toggle, 0x8000 is the key being down.
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
    EXPECT_TRUE(GetKeyState('A') & 0x8000);
    ev.type = SDL_KEYUP;
    ev.key.state = SDL_RELEASED;
    ev.key.keysym.mod = KMOD_NONE;
    SDL_PushEvent(&ev);
    Drain();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    // SDL keeps the modifier state for the whole process, so later tests would inherit it.
    SDL_SetModState(saved);
}

// Through the loop, double clicks are timed by the tick count, so the test clock decides.
TEST_F(WindowTest, DoubleClickTimingUsesTheTestClock)
{
    // The limit is inclusive: 500 ms after the first press still makes a double click, 501 makes
    // two single ones.
    struct CASE {
        DWORD gap;
        UINT second;
    } cases[] = {{100, WM_LBUTTONDBLCLK}, {500, WM_LBUTTONDBLCLK}, {501, WM_LBUTTONDOWN}};
    for (const CASE& c : cases) {
        SetTestClock(10000);
        InjectMouseButton(SDL_BUTTON_LEFT, true, 40, 40);
        InjectMouseButton(SDL_BUTTON_LEFT, false, 40, 40);
        Drain();
        AdvanceTestClock(c.gap);
        g_received.clear();
        // One pixel away from the first click in both directions, which must still count as the
        // same place.
        InjectMouseButton(SDL_BUTTON_LEFT, true, 41, 41);
        InjectMouseButton(SDL_BUTTON_LEFT, false, 41, 41);
        Drain();
        ASSERT_FALSE(g_received.empty());
        // The list was cleared before the second press, so its first entry is that press.
        EXPECT_EQ(g_received[0].message, c.second) << "gap " << c.gap;
        AdvanceTestClock(2000);  // the next case starts fresh
    }
}

TEST_F(WindowTest, CreateFailsWhenTheProcedureRefusesIt)
{
    // Answers -1 to WM_CREATE, which must make CreateWindowEx return null. The lambda captures
    // nothing, so it can serve as a plain window procedure.
    WNDCLASSEX wc{sizeof(WNDCLASSEX), 0,
                  [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l); },
                  "QuelmarRefuses", nullptr};
    RegisterClassEx(&wc);
    // A class name can be registered only once. The result of the first call is not checked, as it
    // would fail if the test ran again in the same process.
    EXPECT_FALSE(RegisterClassEx(&wc));
    EXPECT_EQ(CreateWindowEx(0, "QuelmarRefuses", "", WS_CHILD, 0, 0, 1, 1, m_hMain, 0, nullptr), nullptr);
}

// Events of SDL windows made outside the registry (a graphics helper window) never reach the game.
TEST_F(WindowTest, EventsOfOtherSdlWindowsAreIgnored)
{
    SDL_Window* helper = SDL_CreateWindow("helper", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    ASSERT_NE(helper, nullptr);
    // The same event goes to both windows, so the one WM_SIZE expected below shows that events get
    // through and that the helper's was dropped. Size 1 by 1 differs from the current 1024 by 768.
    for (SDL_Window* w : {helper, GetSdlWindow(m_hMain)}) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = SDL_GetWindowID(w);
        ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        ev.window.data1 = 1;
        ev.window.data2 = 1;
        InjectEvent(ev);
    }
    Drain();
    EXPECT_EQ(Received(WM_SIZE).size(), 1u);
    SDL_DestroyWindow(helper);
}

TEST_F(WindowTest, CursorCountHidesAndShowsTheSystemCursor)
{
    // The count is program-wide: bring it to 0 (shown) whatever earlier tests left.
    int count = ShowCursor(TRUE);
    while (count > 0) count = ShowCursor(FALSE);
    while (count < 0) count = ShowCursor(TRUE);
    ASSERT_EQ(count, 0);
    // The cursor is visible from 0 upwards and hidden below. At -2 a single show is not enough, so
    // it must stay hidden at -1 and return only at 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, FullScreenSwitchesBothWays)
{
    ASSERT_TRUE(SetFullScreen(m_hMain, TRUE));
    // The desktop full-screen flag contains the plain full-screen bit. Masking with it and
    // comparing to the plain one shows a real mode switch, not a borderless window the size of the
    // desktop.
    EXPECT_EQ(SDL_GetWindowFlags(GetSdlWindow(m_hMain)) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN));
    ASSERT_TRUE(SetFullScreen(m_hMain, FALSE));
    EXPECT_FALSE(SDL_GetWindowFlags(GetSdlWindow(m_hMain)) & SDL_WINDOW_FULLSCREEN);
    HWND child = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 1, 1, m_hMain, 0, nullptr);
    // A child has no SDL window to switch.
    EXPECT_FALSE(SetFullScreen(child, TRUE));
}

namespace {

// Written by both the state's destructor and the window procedure, so one list shows which came
// first.
std::vector<std::string> g_stateEvents;
struct CRecordingState : CControlState {
    ~CRecordingState() override { g_stateEvents.push_back("state freed"); }
};
LRESULT StateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Asks for the state during the window's last message, when a control must still be able to
    // use it.
    if (msg == WM_NCDESTROY) g_stateEvents.push_back(GetControlState(hwnd) ? "ncdestroy with state" : "ncdestroy");
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(WindowTest, ControlStateLivesAsLongAsItsWindow)
{
    WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, StateProc, "QuelmarStateTest", nullptr};
    RegisterClassEx(&wc);
    HWND child = CreateWindowEx(0, "QuelmarStateTest", "", WS_CHILD, 0, 0, 1, 1, m_hMain, 0, nullptr);
    // Ownership passes to the window, so nothing here deletes the state.
    SetControlState(child, std::make_unique<CRecordingState>());
    EXPECT_NE(dynamic_cast<CRecordingState*>(GetControlState(child)), nullptr);
    g_stateEvents.clear();
    // Destroys the parent rather than the child, so the state must also be freed when its window
    // dies along with another. The main window uses RecordingProc and adds no entry to the list.
    DestroyWindow(m_hMain);
    EXPECT_EQ(g_stateEvents, (std::vector<std::string>{"ncdestroy with state", "state freed"}));
    EXPECT_EQ(GetControlState(child), nullptr);
}

TEST_F(WindowTest, AQueueNobodyDrainsRefusesPostsAtTenThousand)
{
    // PostMessage returns 1 or 0, so the sum counts the posts that were accepted. Of 10001
    // attempts the last one is refused.
    int accepted = 0;
    for (int i = 0; i < 10001; ++i)
        accepted += PostMessage(m_hMain, 0x466, 0, 0);
    EXPECT_EQ(accepted, 10000);
    Drain();
    EXPECT_EQ(Received(0x466).size(), 10000u);
    // Draining makes room again. This last message is left for TearDown.
    EXPECT_TRUE(PostMessage(m_hMain, 0x466, 0, 0));
}
