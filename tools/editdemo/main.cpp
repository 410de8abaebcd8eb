// quelmar_editdemo: one hidden edit box takes typing through the desktop's input method, as the
// game's boxes do, and the program draws it itself: the box's visible text with the caret and the
// selection inverted (the Hangul syllable being composed is the selection), the byte count against
// the limit and the input method's inferred mode; Enter moves the line into a coloured rich-text
// log drawn above the box with EM_FORMATRANGE. The title and the terminal show the same state.
// Esc or closing the window quits. Switch the desktop's input method to Korean to type Hangul.

#include "platform/cp949.h"
#include "platform/ddraw.h"
#include "platform/editcontrol.h"
#include "platform/gdi.h"
#include "platform/ime.h"
#include "platform/richedit.h"
#include "platform/sdlwindow.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr int LIMIT = 40;
constexpr int WIDTH = 640, HEIGHT = 200, BOX_Y = 170, BOX_W = 400;
constexpr COLORREF LINE_COLOURS[] = {RGB(255, 255, 0), RGB(0, 255, 6), RGB(0, 186, 255), RGB(255, 128, 255)};
HWND g_hMain = nullptr, g_hEdit = nullptr, g_hLog = nullptr;
IDirectDraw7* g_pDD = nullptr;
IDirectDrawSurface7 *g_pPrimary = nullptr, *g_pBack = nullptr;
HFONT g_hFont = nullptr;
int g_nLines = 0;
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
            const LONG end = LONG(SendMessage(g_hLog, WM_GETTEXTLENGTH, 0, 0));
            SendMessage(g_hLog, EM_SETSEL, WPARAM(end), end);
            SendMessage(g_hLog, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>((std::string(line) + "\n").c_str()));
            CHARRANGE added{end, -1};
            SendMessage(g_hLog, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&added));
            CHARFORMAT cf{};
            cf.cbSize = sizeof cf;
            cf.dwMask = CFM_COLOR;
            cf.crTextColor = LINE_COLOURS[g_nLines++ % 4];
            SendMessage(g_hLog, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
            std::printf("log: %s (%d lines)\n", Utf8(line).c_str(), int(SendMessage(g_hLog, EM_GETLINECOUNT, 0, 0)) - 1);
            SetWindowText(hwnd, "");
        }
        return 0;
    }
    return CallWindowProc(g_pfnEditProc, hwnd, msg, wParam, lParam);
}

IDirectDrawSurface7* MakeSurface(DWORD caps, int w, int h)
{
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | (w ? DDSD_WIDTH | DDSD_HEIGHT : 0);
    d.dwWidth = DWORD(w);
    d.dwHeight = DWORD(h);
    d.ddsCaps.dwCaps = caps;
    IDirectDrawSurface7* s = nullptr;
    return g_pDD->CreateSurface(&d, &s, nullptr) == DD_OK ? s : nullptr;
}

void TextAt(HDC dc, int x, int y, const std::string& text, COLORREF colour, int64_t background, SIZE* size)
{
    SetTextColor(dc, colour);
    SetBkMode(dc, background < 0 ? TRANSPARENT : OPAQUE);
    if (background >= 0) SetBkColor(dc, COLORREF(background));
    TextOutA(dc, x, y, text.data(), int(text.size()));
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), size);
}

// The box as the game draws its hidden boxes: the visible part from the first visible character,
// the selection inverted, a caret bar when nothing is selected.
void Draw(const std::string& text, DWORD start, DWORD end, const std::string& status)
{
    if (!g_pBack) return;
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    g_pBack->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    HDC dc = nullptr;
    if (g_pBack->GetDC(&dc) != DD_OK) return;
    const int logHeight = BOX_Y - 10;
    FORMATRANGE fr{};
    fr.hdc = fr.hdcTarget = dc;
    const int twips = 1440 / GetDeviceCaps(dc, LOGPIXELSX);
    fr.rc = fr.rcPage = {10 * twips, 5 * twips, (10 + BOX_W) * twips, logHeight * twips};
    // The newest lines that fit: start from the line that leaves them all in view.
    const int lines = int(SendMessage(g_hLog, EM_GETLINECOUNT, 0, 0));
    POINTL pt{};
    SendMessage(g_hLog, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), SendMessage(g_hLog, EM_LINEINDEX, 1, 0));
    const int visible = pt.y > 0 ? (logHeight - 5) / pt.y : 1;
    fr.chrg = {LONG(SendMessage(g_hLog, EM_LINEINDEX, WPARAM(std::max(0, lines - 1 - visible)), 0)), -1};
    SendMessage(g_hLog, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr));
    SendMessage(g_hLog, EM_FORMATRANGE, FALSE, 0);

    SelectObject(dc, g_hFont);
    const DWORD first = LOWORD(uintptr_t(SendMessage(g_hEdit, EM_CHARFROMPOS, 0, 0)));
    auto part = [&](DWORD a, DWORD b) { return text.substr(std::max(a, first), b > std::max(a, first) ? b - std::max(a, first) : 0); };
    int x = 10;
    SIZE size{};
    TextAt(dc, x, BOX_Y, part(0, start), RGB(255, 255, 255), -1, &size);
    x += size.cx;
    if (start == end) {
        TextAt(dc, x - 1, BOX_Y, "|", RGB(255, 255, 255), -1, &size);
    } else {
        TextAt(dc, x, BOX_Y, part(start, end), RGB(0, 0, 0), RGB(255, 255, 255), &size);
        x += size.cx;
    }
    TextAt(dc, x, BOX_Y, part(end, DWORD(text.size())), RGB(255, 255, 255), -1, &size);
    TextAt(dc, 20 + BOX_W, BOX_Y, status, RGB(160, 160, 160), -1, &size);
    g_pBack->ReleaseDC(dc);
    g_pPrimary->Blt(nullptr, g_pBack, nullptr, DDBLT_WAIT, nullptr);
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
    Draw(t, start, end, Cp949(status));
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
    g_hMain = CreateWindowEx(0, "QuelmarEditDemo", "edit demo", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, WIDTH, HEIGHT,
                             nullptr, 0, nullptr);
    if (!g_hMain) return 1;
    if (DirectDrawCreateEx(GetSdlWindow(g_hMain), &g_pDD) == DD_OK && g_pDD->SetCooperativeLevel(g_hMain, DDSCL_NORMAL) == DD_OK) {
        g_pPrimary = MakeSurface(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE, 0, 0);
        g_pBack = MakeSurface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, WIDTH, HEIGHT);
    }
    g_hFont = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGUL_CHARSET, 0, 0, 0, 0, Cp949("굴림").c_str());
    g_hEdit = CreateWindowEx(WS_EX_LEFT, "edit", "", WS_CHILD | ES_AUTOHSCROLL, -800, -800, BOX_W, 30, g_hMain, 0, nullptr);
    g_hLog = CreateWindowEx(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, -800, -800, BOX_W, 300, g_hMain, 0,
                            nullptr);
    if (!g_hEdit || !g_hLog) return 1;
    SendMessage(g_hEdit, EM_LIMITTEXT, LIMIT, 0);
    SendMessage(g_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(g_hFont), FALSE);
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_FACE | CFM_SIZE;
    cf.crTextColor = RGB(255, 255, 255);
    cf.yHeight = 200;
    std::snprintf(cf.szFaceName, sizeof cf.szFaceName, "%s", Cp949("돋움").c_str());
    SendMessage(g_hLog, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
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
    if (g_pBack) g_pBack->Release();
    if (g_pPrimary) g_pPrimary->Release();
    if (g_pDD) g_pDD->Release();
    if (g_hFont) DeleteObject(g_hFont);
    return 0;
}
