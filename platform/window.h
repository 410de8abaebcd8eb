#pragma once
// Windows, the message queue, timers and input state over SDL2.
// One top-level window (the game's) plus child windows (edit controls); messages use the
// numbering and packing of platform/winmsg.h.

#include "platform/wintypes.h"
#include "platform/winmsg.h"

#include <string>

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, uintptr_t, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Class styles
constexpr UINT CS_DBLCLKS = 0x0008;
// Window styles
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
// ShowWindow commands
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
// GetSystemMetrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
// SetWindowLongPtr / GetWindowLongPtr
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_USERDATA = -21;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// CreateWindowEx position that asks for a centred top-level window.
constexpr int CW_USEDEFAULT = int(0x80000000u);

// WM_CREATE's lParam.
struct CREATESTRUCT {
    void* lpCreateParams;
    void* hInstance;
    uintptr_t hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    const char* lpszClassName;
    const char* lpszIconFile;  // icon loaded from this file when set (optional)
};

BOOL RegisterClassEx(const WNDCLASSEX* wc);
// A window without a parent is the one top-level SDL window (WS_POPUP: borderless, centred when
// x/y are the centred values; fullScreen chooses exclusive full screen). With a parent it is a
// child window of the layer ("edit", "RichEdit20A" or a registered class).
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, uintptr_t idOrMenu, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL UpdateWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL SetFullScreen(HWND hwnd, BOOL fullScreen);
// SM_CXSCREEN/SM_CYSCREEN answer the desktop's size (window placement centres on it); the game's
// screen is its window, whatever the desktop.
int GetSystemMetrics(int index);
// Lets a test pretend a desktop of width x height (0 x 0: the real one again).
void SetDesktopSize(int width, int height);
int ShowCursor(BOOL show);
BOOL SetForegroundWindow(HWND hwnd);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND hwnd, RECT* rect);
// WM_PAINT is never generated (the game draws every frame itself); these exist for the procedure
// that answers it. Nothing is painted through the returned device context, which is null.
struct HDC__;
struct PAINTSTRUCT {
    HDC__* hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
HDC__* BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetParent(HWND hwnd);
intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value);
intptr_t GetWindowLongPtr(HWND hwnd, int index);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Message queue (safe to post from any thread).
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// TranslateMessage makes WM_CHAR for the control keys (Backspace 8, Tab 9, Enter 13, Esc 27,
// Ctrl+letter 1-26); printable characters come from the desktop's text input, which is on only
// while a window other than the main window has the focus. SendMessage and the window calls are
// for the main thread; PostMessage, PostQuitMessage and IsWindow work from any thread.

// Timers: the callback runs on the main thread from the message loop; setting an id again restarts it.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, uintptr_t id);

// Live input state: bit 0x8000 while the key or button is down.
int16_t GetAsyncKeyState(int vk);
int16_t GetKeyState(int vk);
BOOL GetCursorPos(POINT* pt);  // in the game window's coordinates

// Updater handshake: find a window by its title, in this process or another, and hand it bytes
// as WM_COPYDATA (the receiver's procedure sees lParam = const COPYDATASTRUCT*). Top-level windows
// of other processes of the same user are found by title alone (className null); their handle
// serves SendCopyData and SendMessage(WM_COPYDATA) only.
HWND FindWindow(const char* className, const char* title);
LRESULT SendCopyData(HWND target, HWND from, const COPYDATASTRUCT* data);

// The system-key filter: sees each raw key event (virtual key, down flag) before translation;
// returning true swallows it.
typedef bool (*KEYFILTERPROC)(int vk, bool down, bool altDown);
void SetKeyFilter(KEYFILTERPROC filter);

// Input-method composition (code page 949) open in the focused window, empty when none; cancelling
// drops it and the focused window gets WM_IME_ENDCOMPOSITION.
std::string GetImeComposition();
void CancelImeComposition();

// Opens a web address with the desktop's opener (one argument, no shell).
BOOL ShellOpen(const char* url);
