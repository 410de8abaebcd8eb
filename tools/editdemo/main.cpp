// quelmar_editdemo: one hidden edit box takes typing through the desktop's input method, as the
// game's boxes do, and the program shows it itself: the window title and the terminal show the
// text with the caret '|' and the selection in [ ] (the Hangul syllable being composed is the
// selection), the byte count against the limit and the input method's inferred mode. Enter moves
// the line into a rich-text log (printed with its line count), Esc or closing the window quits.
// Switch the desktop's input method to Korean to type Hangul.

#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "platform/ime.h"
#include "platform/richedit.h"
#include "platform/window.h"

#include <cstdio>
#include <string>

namespace {
constexpr int LIMIT = 40;
HWND g_hMain = nullptr, g_hEdit = nullptr, g_hLog = nullptr;
WNDPROC g_pfnEditProc = nullptr;
std::string g_strShown;

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) PostQuitMessage(0);
    if (msg == WM_LBUTTONDOWN) SetFocus(g_hEdit);  // a click gives the box the keyboard back
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Like the game's boxes: Enter submits and Esc leaves, everything else is the edit's.
LRESULT DemoEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR && wParam == 27) {
        PostMessage(g_hMain, WM_CLOSE, 0, 0);
        return 0;
    }
    if (msg == WM_CHAR && wParam == 13) {
        char line[LIMIT + 1];
        GetWindowText(hwnd, line, sizeof line);
        if (*line) {
            const int end = int(SendMessage(g_hLog, WM_GETTEXTLENGTH, 0, 0));
            SendMessage(g_hLog, EM_SETSEL, WPARAM(end), end);
            SendMessage(g_hLog, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>((std::string(line) + "\n").c_str()));
            std::printf("log: %s (%d lines)\n", Utf8(line).c_str(), int(SendMessage(g_hLog, EM_GETLINECOUNT, 0, 0)) - 1);
            SetWindowText(hwnd, "");
        }
        return 0;
    }
    return CallWindowProc(g_pfnEditProc, hwnd, msg, wParam, lParam);
}

void Show()
{
    char text[LIMIT + 1];
    GetWindowText(g_hEdit, text, sizeof text);
    DWORD start = 0, end = 0;
    SendMessage(g_hEdit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    std::string t = text;
    std::string shown = start == end ? t.substr(0, start) + "|" + t.substr(start)
                                     : t.substr(0, start) + "[" + t.substr(start, end - start) + "]" + t.substr(end);
    HIMC himc = ImmGetContext(g_hEdit);
    DWORD mode = 0;
    ImmGetConversionStatus(himc, &mode, nullptr);
    ImmReleaseContext(g_hEdit, himc);
    char status[64];
    std::snprintf(status, sizeof status, "  (%zu/%d bytes, %s)", t.size(), LIMIT, (mode & IME_CMODE_NATIVE) ? "한" : "A");
    shown += Cp949(status);
    if (shown == g_strShown) return;
    g_strShown = shown;
    SetWindowText(g_hMain, shown.c_str());
    std::printf("%s\n", Utf8(shown).c_str());
    std::fflush(stdout);
}
}

int main()
{
    WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, MainProc, "QuelmarEditDemo", nullptr};
    RegisterClassEx(&wc);
    g_hMain = CreateWindowEx(0, "QuelmarEditDemo", "edit demo", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 640, 120,
                             nullptr, 0, nullptr);
    if (!g_hMain) return 1;
    g_hEdit = CreateWindowEx(WS_EX_LEFT, "edit", "", WS_CHILD | ES_AUTOHSCROLL, -800, -800, 400, 30, g_hMain, 0, nullptr);
    g_hLog = CreateWindowEx(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, -800, -800, 400, 300, g_hMain, 0,
                            nullptr);
    if (!g_hEdit || !g_hLog) return 1;
    SendMessage(g_hEdit, EM_LIMITTEXT, LIMIT, 0);
    g_pfnEditProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(g_hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&DemoEditProc)));
    SetFocus(g_hEdit);
    std::printf("Type into the box (Korean through the desktop's input method); Enter logs the line, Esc quits.\n");
    Show();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (IsWindow(g_hEdit)) Show();
    }
    return 0;
}
