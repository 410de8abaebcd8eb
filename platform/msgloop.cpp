// The message queue, timers, the event pump and the live input state.

#include "platform/window.h"

#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/eventtranslate.h"
#include "platform/windowinternal.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct QUEUEDINPUT {
    TRANSLATEDMSG msg;
    DWORD time;
    POINT pt;
};

struct TIMER {
    HWND hwnd;
    uintptr_t id;
    UINT elapse;
    TIMERPROC proc;
    DWORD due;
};

constexpr UINT USER_TIMER_MINIMUM = 10;
// As on Windows, a queue that nobody drains stops taking posts instead of growing without end.
constexpr size_t MAX_POSTED = 10000;
// How often a waiting loop looks at the desktop's events (they come without a wake-up).
constexpr auto WAIT_POLL = std::chrono::milliseconds(5);

struct CMessageLoop {
    std::mutex mutex;  // posted queue, quit flag and injected events: any thread
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<SDL_Event> injected;
    bool bQuit = false;
    int nQuitCode = 0;
    // Main thread only. Events wait raw and are translated when the loop reaches them, so the
    // focus and text-input state they meet is the one left by the messages before them.
    std::deque<std::pair<SDL_Event, bool>> raw;  // event, injected
    std::deque<QUEUEDINPUT> input;
    std::vector<TIMER> timers;
    uintptr_t nNextThreadTimer = 0x7FFF0000;
    CEventTranslator translator;
    KEYFILTERPROC pfnKeyFilter = nullptr;
    bool bTextInput = false;
};

CMessageLoop& Loop()
{
    static CMessageLoop l;
    return l;
}

bool InRange(UINT msg, UINT min, UINT max)
{
    return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

// A filter window matches itself and its children; (HWND)-1 matches thread messages only.
bool MatchesWindow(HWND msgHwnd, HWND filter)
{
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(intptr_t(-1))) return msgHwnd == nullptr;
    for (HWND h = msgHwnd; h; h = GetParent(h))
        if (h == filter) return true;
    return false;
}

HWND ResolveTarget(EMsgTarget target)
{
    if (target == EMsgTarget::Focus)
        if (HWND focus = GetFocus()) return focus;
    return GetMainWindow();
}

bool IsDue(const TIMER& t, DWORD now)
{
    return int32_t(now - t.due) >= 0;
}

void AppendInput(const std::vector<TRANSLATEDMSG>& msgs)
{
    CMessageLoop& l = Loop();
    DWORD now = GetTickCount();
    for (const TRANSLATEDMSG& m : msgs)
        l.input.push_back({m, now, l.translator.GetCursor()});
}

// The SDL window an event belongs to; 0 for events of no window (and for injected ones).
Uint32 EventWindowId(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_WINDOWEVENT: return ev.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return ev.key.windowID;
    case SDL_TEXTEDITING: return ev.edit.windowID;
    case SDL_TEXTINPUT: return ev.text.windowID;
    case SDL_MOUSEMOTION: return ev.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return ev.button.windowID;
    case SDL_MOUSEWHEEL: return ev.wheel.windowID;
    default: return 0;
    }
}

void ProcessEvent(const SDL_Event& ev, bool injected)
{
    CMessageLoop& l = Loop();
    // Input and window events translate for the main window only. Another top-level window of the
    // layer can still be closed; SDL windows made elsewhere (a graphics helper) are ignored.
    if (Uint32 id = EventWindowId(ev)) {
        HWND owner = FindWindowBySdlId(id);
        if (!owner || owner != GetMainWindow()) {
            if (owner && ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE)
                PostMessage(owner, WM_CLOSE, 0, 0);
            return;
        }
    }
    if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
        const KEYMAPENTRY* key = FindKeyByScancode(ev.key.keysym.scancode);
        if (key && l.pfnKeyFilter && l.pfnKeyFilter(key->vk, ev.type == SDL_KEYDOWN, l.translator.IsDown(VK_MENU)))
            return;  // swallowed before anything sees it, as by a system keyboard hook
    }
    // The desktop sends text only while text input is on; injected text obeys the same rule.
    if (injected && (ev.type == SDL_TEXTINPUT || ev.type == SDL_TEXTEDITING) && !l.bTextInput) return;
    // SDL reports no input-method mode; platform/ime.h infers it from what the method sends.
    if (ev.type == SDL_TEXTINPUT) ImeNoteCommitted(Cp949(ev.text.text));
    else if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.scancode == SDL_SCANCODE_LANG1)
        ImeNoteKeyDown(VK_HANGUL);
    std::vector<TRANSLATEDMSG> out;
    l.translator.Translate(ev, GetTickCount(), out);
    // The lock toggles follow the desktop's own state (injected events carry none).
    if (!injected && (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP)) l.translator.SetLockToggles(ev.key.keysym.mod);
    else if (!injected && ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        l.translator.SetLockToggles(Uint16(SDL_GetModState()));
    AppendInput(out);
}

bool HasMessage(CMessageLoop& l)
{
    if (!l.posted.empty() || l.bQuit || !l.input.empty() || !l.raw.empty()) return true;
    DWORD now = GetTickCount();
    return std::any_of(l.timers.begin(), l.timers.end(), [now](const TIMER& t) { return IsDue(t, now); });
}

}  // namespace

void PumpEvents()
{
    CMessageLoop& l = Loop();
    std::deque<SDL_Event> injected;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        injected.swap(l.injected);
    }
    for (const SDL_Event& ev : injected)
        l.raw.push_back({ev, true});
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            l.raw.push_back({ev, false});
    }
    PollCopyData();
}

void QueueInjectedEvent(const SDL_Event& ev)
{
    CMessageLoop& l = Loop();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.injected.push_back(ev);
    }
    l.wake.notify_all();
}

void KillWindowTimers(HWND hwnd)
{
    std::erase_if(Loop().timers, [hwnd](const TIMER& t) { return t.hwnd == hwnd; });
}

void ResetTranslatorGeometry(int x, int y, int width, int height, bool dblClks)
{
    CEventTranslator& t = Loop().translator;
    t.SetWindow(x, y, width, height, dblClks);
    if (SDL_WasInit(SDL_INIT_VIDEO)) t.SetLockToggles(Uint16(SDL_GetModState()));
}

void UpdateTextInputForFocus(HWND focus)
{
    CMessageLoop& l = Loop();
    bool want = focus && !IsTopLevelWindow(focus);
    if (l.bTextInput && !want) {
        // The focus left the control: its composition is gone with it.
        std::vector<TRANSLATEDMSG> ignored;
        l.translator.CancelComposition(ignored);
    }
    l.bTextInput = want;
    // Compared with SDL's own state: whoever initialised SDL may have left text input on.
    if (SDL_WasInit(SDL_INIT_VIDEO) && (SDL_IsTextInputActive() == SDL_TRUE) != want) {
        if (want) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

bool IsTextInputOn()
{
    return Loop().bTextInput;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    CMessageLoop& l = Loop();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.posted.size() >= MAX_POSTED) return FALSE;
        l.posted.push_back({hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}});
    }
    l.wake.notify_all();
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA && IsRemoteWindow(hwnd))
        return SendCopyData(hwnd, reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    WNDPROC proc = GetWindowProc(hwnd);
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode)
{
    CMessageLoop& l = Loop();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.bQuit = true;
        l.nQuitCode = exitCode;
    }
    l.wake.notify_all();
}

// Win32 order: posted messages, the quit message, input, then due timers.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) return FALSE;
    PumpEvents();
    CMessageLoop& l = Loop();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        for (auto it = l.posted.begin(); it != l.posted.end();) {
            if (it->hwnd && !IsWindow(it->hwnd)) {
                it = l.posted.erase(it);  // its window is gone
                continue;
            }
            if (MatchesWindow(it->hwnd, hwnd) && InRange(it->message, filterMin, filterMax)) {
                *msg = *it;
                if (remove) l.posted.erase(it);
                return TRUE;
            }
            ++it;
        }
        if (l.bQuit && InRange(WM_QUIT, filterMin, filterMax)) {
            *msg = {nullptr, WM_QUIT, WPARAM(l.nQuitCode), 0, GetTickCount(), l.translator.GetCursor()};
            if (remove) l.bQuit = false;
            return TRUE;
        }
    }
    for (auto it = l.input.begin();;) {
        if (it == l.input.end()) {
            if (l.raw.empty()) break;
            // Translate the next event only now; the iterator is re-found after the append.
            size_t seen = size_t(it - l.input.begin());
            auto [ev, injected] = l.raw.front();
            l.raw.pop_front();
            ProcessEvent(ev, injected);
            it = l.input.begin() + std::ptrdiff_t(seen);
            continue;
        }
        HWND target = ResolveTarget(it->msg.target);
        if (!target) {
            it = l.input.erase(it);
            continue;
        }
        if (MatchesWindow(target, hwnd) && InRange(it->msg.message, filterMin, filterMax)) {
            *msg = {target, it->msg.message, it->msg.wParam, it->msg.lParam, it->time, it->pt};
            if (remove) l.input.erase(it);
            return TRUE;
        }
        ++it;
    }
    if (InRange(WM_TIMER, filterMin, filterMax)) {
        DWORD now = GetTickCount();
        for (TIMER& t : l.timers) {
            if (!IsDue(t, now) || !MatchesWindow(t.hwnd, hwnd)) continue;
            *msg = {t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, l.translator.GetCursor()};
            if (remove) t.due = now + t.elapse;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WaitMessage()
{
    CMessageLoop& l = Loop();
    for (;;) {
        PumpEvents();
        std::unique_lock<std::mutex> lock(l.mutex);
        if (HasMessage(l) || !l.injected.empty()) return TRUE;
        l.wake.wait_for(lock, WAIT_POLL);
    }
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) return -1;
    while (!PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE))
        WaitMessage();
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    CMessageLoop& l = Loop();
    int vk = int(msg->wParam);
    WPARAM ch = 0;
    switch (vk) {
    case VK_BACK: ch = 8; break;
    case VK_TAB: ch = 9; break;
    case VK_RETURN: ch = 13; break;
    case VK_ESCAPE: ch = 27; break;
    default:
        if (vk >= 'A' && vk <= 'Z' && l.translator.IsDown(VK_CONTROL) && !l.translator.IsDown(VK_MENU))
            ch = WPARAM(vk - 'A' + 1);
        break;
    }
    if (!ch) return FALSE;
    // The character is the next message the loop retrieves, as on Windows.
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.posted.push_front({msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a callback of a timer that is set is called: a posted WM_TIMER cannot name code.
        CMessageLoop& l = Loop();
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        bool known = std::any_of(l.timers.begin(), l.timers.end(), [&](const TIMER& t) {
            return t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc;
        });
        if (known) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC proc)
{
    if (hwnd && !IsWindow(hwnd)) return 0;
    CMessageLoop& l = Loop();
    if (!hwnd) {
        bool exists = id && std::any_of(l.timers.begin(), l.timers.end(),
                                        [id](const TIMER& t) { return !t.hwnd && t.id == id; });
        if (!exists) id = l.nNextThreadTimer++;
    }
    UINT elapse = std::max(elapseMs, USER_TIMER_MINIMUM);
    DWORD due = GetTickCount() + elapse;
    for (TIMER& t : l.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t = {hwnd, id, elapse, proc, due};  // setting it again restarts it
            return hwnd ? 1 : id;
        }
    l.timers.push_back({hwnd, id, elapse, proc, due});
    return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, uintptr_t id)
{
    return std::erase_if(Loop().timers, [&](const TIMER& t) { return t.hwnd == hwnd && t.id == id; }) ? TRUE : FALSE;
}

int16_t GetAsyncKeyState(int vk)
{
    return Loop().translator.IsDown(vk) ? int16_t(0x8000) : int16_t(0);
}

int16_t GetKeyState(int vk)
{
    const CEventTranslator& t = Loop().translator;
    return int16_t((t.IsDown(vk) ? 0x8000 : 0) | (t.IsToggled(vk) ? 1 : 0));
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt) return FALSE;
    *pt = Loop().translator.GetCursor();
    return TRUE;
}

void SetKeyFilter(KEYFILTERPROC filter)
{
    Loop().pfnKeyFilter = filter;
}

std::string GetImeComposition()
{
    return Loop().translator.GetComposition();
}

void CancelImeComposition()
{
    CMessageLoop& l = Loop();
    std::vector<TRANSLATEDMSG> out;
    l.translator.CancelComposition(out);
    AppendInput(out);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ClearComposition();
}
