// The window registry: classes, top-level and child windows, procedures, focus and text.

#include "platform/window.h"

#include "platform/cp949.h"
#include "platform/eventtranslate.h"
#include "platform/sdlwindow.h"
#include "platform/winclass.h"
#include "platform/windowinternal.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct CWindowClass {
    UINT uStyle = 0;
    WNDPROC pfnWndProc = nullptr;
    std::string strIconFile;
};

// One window's record, owned by the registry. Class style and procedure are copied in at creation,
// so replacing the procedure through SetWindowLongPtr changes this window alone and leaves its
// class as it was.
struct CWindow {
    std::string strClass;
    UINT uClassStyle = 0;
    WNDPROC pfnWndProc = nullptr;
    HWND hParent = nullptr;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    std::string strText;
    int x = 0, y = 0, nWidth = 0, nHeight = 0;
    intptr_t nUserData = 0;
    uintptr_t nId = 0;
    SDL_Window* pSdlWindow = nullptr;
    // Set before WM_DESTROY goes out. The window can still be found and receive messages, but
    // DestroyWindow and SetFocus refuse it and FindLocalWindow skips it.
    bool bDestroying = false;
    std::vector<HWND> children;  // in creation order
    std::unique_ptr<CControlState> pControlState;
};

struct CRegistry {
    std::mutex mutex;  // guards m_windows against IsWindow from other threads
    std::map<std::string, CWindowClass> classes;  // lower-case names
    bool bBuiltinsRegistered = false;
    // Keyed by handle value. A record's address survives rehashing, but a message handler may
    // destroy the window, so code that sends a message looks the handle up again before using the
    // record.
    std::unordered_map<uintptr_t, std::unique_ptr<CWindow>> windows;
    std::vector<HWND> topLevels;  // in creation order
    HWND hFocus = nullptr;
    // The cursor shows while this is 0 or more.
    int nCursorCount = 0;
};

CRegistry& Reg()
{
    static CRegistry r;
    return r;
}

std::string Lower(const char* s)
{
    std::string out = s ? s : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Turns a handle into its record, or null for a null, unknown or destroyed handle. The pointer is
// good only until the window is removed, so it should not be held across a SendMessage.
CWindow* Find(HWND hwnd)
{
    if (!hwnd) return nullptr;
    CRegistry& r = Reg();
    auto it = r.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == r.windows.end() ? nullptr : it->second.get();
}

const CWindowClass* FindClass(const char* name)
{
    CRegistry& r = Reg();
    if (!r.bBuiltinsRegistered) {
        // Set before the loop so the table is read once, on whichever class lookup or registration
        // comes first.
        r.bBuiltinsRegistered = true;
        for (const BUILTINCLASS& b : GetBuiltinClasses())
            if (b.pszName) r.classes[Lower(b.pszName)] = CWindowClass{b.uStyle, b.pfnWndProc, {}};
    }
    auto it = r.classes.find(Lower(name));
    // The address stays valid as more classes are added, since map nodes do not move and no class
    // is erased here.
    return it == r.classes.end() ? nullptr : &it->second;
}

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window: SDL video init failed: %s\n", SDL_GetError());
        return false;
    }
    // Text input stays off until a control takes the focus, so hotkeys arrive as plain keys.
    SDL_StopTextInput();
    // ShowCursor may have been called before SDL was running; its count is applied now.
    SDL_ShowCursor(Reg().nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

bool IsDescendantOrSelf(HWND hwnd, HWND ancestor)
{
    // Climbs the parent chain; a handle without a record ends the climb with false.
    while (hwnd) {
        if (hwnd == ancestor) return true;
        CWindow* w = Find(hwnd);
        hwnd = w ? w->hParent : nullptr;
    }
    return false;
}

// Moves the focus and sends the focus messages; the previous focus window may be gone already.
HWND ChangeFocus(HWND hwnd)
{
    CRegistry& r = Reg();
    HWND old = r.hFocus;
    if (old == hwnd) return old;
    // Stored before the messages go out, so a handler calling GetFocus already sees the new
    // window.
    r.hFocus = hwnd;
    UpdateTextInputForFocus(hwnd);
    if (Find(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus again or destroyed the target; the check
    // then keeps a stale WM_SETFOCUS from being sent.
    if (hwnd && Find(hwnd) && r.hFocus == hwnd) SendMessage(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

// Sends WM_DESTROY down the tree, parent before children, while all records still exist. Remove
// follows later and goes the other way.
void SendDestroy(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    if (!w) return;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = Find(hwnd);
    if (!w) return;
    // A copy, because handlers may create or destroy children and so change the original list
    // during the loop.
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        if (CWindow* c = Find(child); c && !c->bDestroying) {
            c->bDestroying = true;
            SendDestroy(child);
        }
}

// Takes the subtree out of the registry, children before their parent, so a child's WM_NCDESTROY
// handler can still reach its parent's record.
void Remove(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        Remove(child);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    w = Find(hwnd);
    if (!w) return;
    CRegistry& r = Reg();
    // Done after WM_NCDESTROY, the last message sent from here, so timers started in that handler
    // end as well.
    KillWindowTimers(hwnd);
    if (CWindow* parent = Find(w->hParent)) std::erase(parent->children, hwnd);
    if (!w->hParent) {
        UnregisterWindowTitle(hwnd);
        std::erase(r.topLevels, hwnd);
    }
    // The record is moved out under the lock and destroyed after it is released. IsWindow takes
    // the same non-recursive mutex, so a control state's destructor calling it under the lock
    // would deadlock.
    std::unique_ptr<CWindow> dying;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.windows.find(reinterpret_cast<uintptr_t>(hwnd));
        dying = std::move(it->second);
        r.windows.erase(it);
    }
    if (dying->pSdlWindow) SDL_DestroyWindow(dying->pSdlWindow);
    // Mouse and activation now go to the next top-level window, if any.
    if (CWindow* m = Find(GetMainWindow()); m && !dying->hParent)
        ResetTranslatorGeometry(m->x, m->y, m->nWidth, m->nHeight, (m->uClassStyle & CS_DBLCLKS) != 0);
    dying.reset();  // the control state goes last, outside the registry lock
}

void SetTitle(HWND hwnd, CWindow* w, const char* text)
{
    w->strText = text ? text : "";
    // A child's text is only stored; a top-level window's also goes to SDL as UTF-8 and to the
    // title registration in its stored form.
    if (w->hParent) return;
    if (w->pSdlWindow) SDL_SetWindowTitle(w->pSdlWindow, Utf8(w->strText).c_str());
    RegisterWindowTitle(hwnd, w->strText);
}

}  // namespace

uintptr_t NewWindowHandleId()
{
    // Handles run 0x10000, 0x10004, 0x10008 and so on, so a stale handle does not come to name a
    // newer window. The atomic step keeps them distinct between threads.
    static std::atomic<uintptr_t> next{0x10000};
    return next.fetch_add(4);
}

// The main window is the oldest top-level one still registered; when it goes, the next oldest
// takes over.
HWND GetMainWindow()
{
    CRegistry& r = Reg();
    return r.topLevels.empty() ? nullptr : r.topLevels.front();
}

HWND GetTopLevelOf(HWND hwnd)
{
    HWND top = nullptr;
    // Remembers the last handle that had a record, so an unknown handle gives null and a top-level
    // window gives itself.
    while (CWindow* w = Find(hwnd)) {
        top = hwnd;
        hwnd = w->hParent;
    }
    return top;
}

bool IsTopLevelWindow(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    return w && !w->hParent;
}

bool ClassHasStyle(HWND hwnd, UINT style)
{
    CWindow* w = Find(hwnd);
    // All the bits asked for must be set, not just one of them.
    return w && (w->uClassStyle & style) == style;
}

WNDPROC GetWindowProc(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    return w ? w->pfnWndProc : nullptr;
}

bool GetWindowTitle(HWND hwnd, std::string& title)
{
    CWindow* w = Find(hwnd);
    if (!w) return false;
    title = w->strText;
    return true;
}

// A null class or title matches anything. The class is compared without regard to case, the title
// exactly, and the oldest match wins.
HWND FindLocalWindow(const char* className, const char* title)
{
    for (HWND hwnd : Reg().topLevels) {
        CWindow* w = Find(hwnd);
        if (!w || w->bDestroying) continue;
        if (className && Lower(className) != Lower(w->strClass.c_str())) continue;
        if (title && w->strText != title) continue;
        return hwnd;
    }
    return nullptr;
}

HWND FindWindowBySdlId(uint32_t sdlWindowId)
{
    for (HWND hwnd : Reg().topLevels)
        if (CWindow* w = Find(hwnd); w && w->pSdlWindow && SDL_GetWindowID(w->pSdlWindow) == sdlWindowId) return hwnd;
    return nullptr;
}

BOOL RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    FindClass("");  // the built-in classes first, so a game class may not shadow them by accident
    CRegistry& r = Reg();
    std::string key = Lower(wc->lpszClassName);
    if (r.classes.count(key)) return FALSE;  // already registered, as on Windows
    r.classes[key] = CWindowClass{wc->style, wc->lpfnWndProc, wc->lpszIconFile ? wc->lpszIconFile : ""};
    return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, uintptr_t idOrMenu, void* param)
{
    const CWindowClass* cls = FindClass(className);
    if (!cls) return nullptr;
    if (parent && !Find(parent)) return nullptr;
    CRegistry& r = Reg();

    auto w = std::make_unique<CWindow>();
    w->strClass = className;
    w->uClassStyle = cls->uStyle;
    w->pfnWndProc = cls->pfnWndProc;
    w->hParent = parent;
    w->dwStyle = style;
    w->dwExStyle = exStyle;
    w->strText = title ? title : "";
    w->nWidth = width;
    w->nHeight = height;
    w->nId = idOrMenu;

    if (!parent) {
        if (!EnsureVideo()) return nullptr;
        // Created hidden, so WM_CREATE is handled before anything appears; WS_VISIBLE is acted on
        // at the end.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
        int sx = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_CENTERED) : x;
        int sy = y == CW_USEDEFAULT ? int(SDL_WINDOWPOS_CENTERED) : y;
        w->pSdlWindow = SDL_CreateWindow(Utf8(w->strText).c_str(), sx, sy, width, height, flags);
        // The record is not registered yet, so returning here leaves nothing behind to undo.
        if (!w->pSdlWindow) {
            std::fprintf(stderr, "window: SDL_CreateWindow failed: %s\n", SDL_GetError());
            return nullptr;
        }
        // Reads the position back because a centred window's coordinates are known only once SDL
        // has placed it.
        SDL_GetWindowPosition(w->pSdlWindow, &w->x, &w->y);
        if (!cls->strIconFile.empty()) SetWindowIconFromFile(w->pSdlWindow, cls->strIconFile.c_str());
    } else {
        w->x = x;
        w->y = y;
    }

    HWND hwnd = reinterpret_cast<HWND>(NewWindowHandleId());
    // Kept because the owning pointer is about to be moved into the map.
    CWindow* pw = w.get();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.windows[reinterpret_cast<uintptr_t>(hwnd)] = std::move(w);
    }
    if (parent) {
        Find(parent)->children.push_back(hwnd);
    } else {
        r.topLevels.push_back(hwnd);
        if (GetMainWindow() == hwnd) {
            ResetTranslatorGeometry(pw->x, pw->y, width, height, (pw->uClassStyle & CS_DBLCLKS) != 0);
            // Set directly, without WM_SETFOCUS, as the procedure has not yet had its WM_CREATE.
            r.hFocus = hwnd;  // the main window has the keyboard until a control takes it
            UpdateTextInputForFocus(hwnd);
        }
        RegisterWindowTitle(hwnd, pw->strText);
    }

    // This structure lists height before width and y before x, the reverse of the parameters.
    CREATESTRUCT cs{param, nullptr, idOrMenu, parent, height, width, y, x, LONG(style), title, className, exStyle};
    // A result of -1 cancels the creation. The window is already registered, so it goes through
    // DestroyWindow and still receives WM_DESTROY and WM_NCDESTROY.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The WM_CREATE handler, or one run while showing, may have destroyed the window, hence the
    // fresh lookups.
    if (Find(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return Find(hwnd) ? hwnd : nullptr;
}

// Works in a fixed order: flag the window, move the focus out of its subtree, send WM_DESTROY down
// the tree, remove the records, then repair the focus. A second call from one of the handlers
// finds the flag and returns FALSE.
BOOL DestroyWindow(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    if (!w || w->bDestroying) return FALSE;
    w->bDestroying = true;
    CRegistry& r = Reg();
    // Destroying the focused window (or its parent) hands the keyboard to what survives.
    if (r.hFocus && IsDescendantOrSelf(r.hFocus, hwnd)) {
        HWND next = w->hParent;
        // Skips ancestors that are being destroyed too, so the focus does not land on a window
        // about to vanish.
        while (next && Find(next) && Find(next)->bDestroying)
            next = Find(next)->hParent;
        ChangeFocus(Find(next) ? next : nullptr);
    }
    SendDestroy(hwnd);
    Remove(hwnd);
    // A handler may have put the focus back on a child that was not yet flagged, so it is checked
    // again once the records are gone.
    if (!Find(r.hFocus)) r.hFocus = nullptr;
    if (!r.hFocus) {
        // The main window takes over without a WM_SETFOCUS, and only if it is not itself being
        // destroyed.
        if (HWND main = GetMainWindow(); main && !Find(main)->bDestroying) r.hFocus = main;
        UpdateTextInputForFocus(r.hFocus);
    }
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    CWindow* w = Find(hwnd);
    if (!w) return FALSE;
    // The result is the earlier visibility, not success: showing a hidden window returns FALSE.
    BOOL wasVisible = (w->dwStyle & WS_VISIBLE) ? TRUE : FALSE;
    if (cmd == SW_HIDE) w->dwStyle &= ~WS_VISIBLE;
    else w->dwStyle |= WS_VISIBLE;
    if (w->pSdlWindow) {
        if (cmd == SW_HIDE) SDL_HideWindow(w->pSdlWindow);
        else SDL_ShowWindow(w->pSdlWindow);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd)
{
    return Find(hwnd) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd)
{
    if (!hwnd) return FALSE;
    CRegistry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.windows.count(reinterpret_cast<uintptr_t>(hwnd)) ? TRUE : FALSE;
}

BOOL SetFullScreen(HWND hwnd, BOOL fullScreen)
{
    CWindow* w = Find(hwnd);
    if (!w || !w->pSdlWindow) return FALSE;
    if (fullScreen) {
        SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, w->nWidth, w->nHeight, 0, nullptr};
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(w->pSdlWindow);
        // Picks the display mode closest to the window's stored size. A failed display query falls
        // back to display 0, and with no match the window's mode is left unchanged.
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &mode))
            SDL_SetWindowDisplayMode(w->pSdlWindow, &mode);
    }
    if (SDL_SetWindowFullscreen(w->pSdlWindow, fullScreen ? SDL_WINDOW_FULLSCREEN : 0) != 0) {
        std::fprintf(stderr, "window: full screen switch failed: %s\n", SDL_GetError());
        return FALSE;
    }
    return TRUE;
}

namespace {
int g_nDesktopWidth = 0, g_nDesktopHeight = 0;  // a pretended desktop; 0: the real one
}  // namespace

void SetDesktopSize(int width, int height)
{
    // Either both values are set or both are 0, so GetSystemMetrics need test only the width. A
    // size of 800 by 0 restores the real desktop.
    g_nDesktopWidth = width > 0 && height > 0 ? width : 0;
    g_nDesktopHeight = width > 0 && height > 0 ? height : 0;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        if (g_nDesktopWidth) return index == SM_CXSCREEN ? g_nDesktopWidth : g_nDesktopHeight;
        SDL_DisplayMode mode{};
        // Without a usable display the screen counts as 1024 by 768.
        if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return index == SM_CXSCREEN ? 1024 : 768;
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    case SM_CYCAPTION: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK: return DOUBLE_CLICK_CX;
    case SM_CYDOUBLECLK: return DOUBLE_CLICK_CY;
    default: return 0;
    }
}

int ShowCursor(BOOL show)
{
    CRegistry& r = Reg();
    // Calls nest: after two hides the count is -2, one show makes it -1 and still hidden, and a
    // second brings it to 0 and visible.
    r.nCursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(r.nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return r.nCursorCount;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    // A child handle raises the top-level window it belongs to.
    CWindow* w = Find(GetTopLevelOf(hwnd));
    if (!w) return FALSE;
    if (w->pSdlWindow) SDL_RaiseWindow(w->pSdlWindow);
    return TRUE;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND previous = GetActiveWindow();
    if (!SetForegroundWindow(hwnd)) return nullptr;
    return previous;
}

HWND GetActiveWindow()
{
    return GetMainWindow();
}

BOOL SetWindowText(HWND hwnd, const char* text)
{
    if (!Find(hwnd)) return FALSE;
    // Sent as a message so that a control's procedure can handle its own text; DefWindowProc
    // stores it otherwise. Null becomes an empty string.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    // Terminated first, so the caller has a valid string even when the window does not exist.
    buffer[0] = 0;
    if (!Find(hwnd)) return 0;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL /*repaint*/)
{
    CWindow* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->pSdlWindow) {
        // The window reports the change back through its events (WM_MOVE, WM_SIZE).
        SDL_SetWindowPosition(w->pSdlWindow, x, y);
        SDL_SetWindowSize(w->pSdlWindow, width, height);
        // Stored at once, so GetClientRect gives the new size before the events arrive.
        w->x = x, w->y = y, w->nWidth = width, w->nHeight = height;
        return TRUE;
    }
    // Compared before the fields are overwritten. A child has no SDL window to report changes, so
    // its messages are sent from here, and only for what changed.
    bool moved = w->x != x || w->y != y;
    bool sized = w->nWidth != width || w->nHeight != height;
    w->x = x, w->y = y, w->nWidth = width, w->nHeight = height;
    if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(x), WORD(y)));
    // The WM_MOVE handler may have destroyed the window. Coordinates are packed as 16 bits each,
    // so an x of -5 travels as 65531 and has to be read back as signed.
    if (sized && Find(hwnd)) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(WORD(width), WORD(height)));
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    CWindow* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->nWidth, w->nHeight};
    return TRUE;
}

HDC__* BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    if (!ps) return nullptr;
    *ps = PAINTSTRUCT{};
    GetClientRect(hwnd, &ps->rcPaint);
    // There is no device context to hand out; the caller gets the whole client area as the paint
    // rectangle.
    return nullptr;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    return Find(hwnd) && ps ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd)
{
    // Null is accepted and leaves no window with the focus. The null returned for a refused window
    // looks the same as having had no previous focus.
    if (hwnd && (!Find(hwnd) || Find(hwnd)->bDestroying)) return nullptr;
    return ChangeFocus(hwnd);
}

HWND GetFocus()
{
    return Find(Reg().hFocus) ? Reg().hFocus : nullptr;
}

HWND GetParent(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    return w ? w->hParent : nullptr;
}

// Returns the old value, or 0 for an unknown window or index. Writing a style changes only the
// stored bits; showing or hiding takes ShowWindow.
intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value)
{
    CWindow* w = Find(hwnd);
    if (!w) return 0;
    intptr_t old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        if (!value) return 0;  // a window without a procedure could not be dispatched to
        old = reinterpret_cast<intptr_t>(w->pfnWndProc);
        w->pfnWndProc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA: old = w->nUserData, w->nUserData = value; break;
    case GWLP_ID: old = intptr_t(w->nId), w->nId = uintptr_t(value); break;
    case GWL_STYLE: old = intptr_t(w->dwStyle), w->dwStyle = DWORD(value); break;
    case GWL_EXSTYLE: old = intptr_t(w->dwExStyle), w->dwExStyle = DWORD(value); break;
    default: break;
    }
    return old;
}

intptr_t GetWindowLongPtr(HWND hwnd, int index)
{
    CWindow* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<intptr_t>(w->pfnWndProc);
    case GWLP_USERDATA: return w->nUserData;
    case GWLP_ID: return intptr_t(w->nId);
    case GWL_STYLE: return intptr_t(w->dwStyle);
    case GWL_EXSTYLE: return intptr_t(w->dwExStyle);
    default: return 0;
    }
}

// Lets a replacement procedure pass messages on to the one it got back from SetWindowLongPtr.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWindow* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        SetTitle(hwnd, w, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0) return 0;
        // Leaves room for the terminator: ten bytes of text into a buffer of five copies four,
        // adds the zero and returns 4.
        size_t n = std::min(w->strText.size(), size_t(wParam) - 1);
        std::memcpy(out, w->strText.data(), n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->strText.size());
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window, as the system menu does on Windows.
        if (wParam == WPARAM(VK_F1 + 3) && (uintptr_t(lParam) & (1u << 29)))
            if (HWND top = GetTopLevelOf(hwnd)) PostMessage(top, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

void SetControlState(HWND hwnd, std::unique_ptr<CControlState> state)
{
    // Setting a new state destroys the one before. If the window is gone, the passed state is
    // destroyed on return.
    if (CWindow* w = Find(hwnd)) w->pControlState = std::move(state);
}

// The window keeps ownership; the pointer ends with the window or with the next SetControlState.
CControlState* GetControlState(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    return w ? w->pControlState.get() : nullptr;
}

SDL_Window* GetSdlWindow(HWND hwnd)
{
    CWindow* w = Find(hwnd);
    return w ? w->pSdlWindow : nullptr;
}
