#include "platform/ime.h"

#include "platform/cp949.h"
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {
struct InputContext {
    bool bOpen = false;        // a composition is open
    bool bNative = false;      // inferred Hangul mode
    std::string strComp;       // code page 949
    std::string strResult;     // last committed text, code page 949
};
InputContext g_ime;
// The one context's handle: any non-null value identifies it.
HIMC const g_hContext = reinterpret_cast<HIMC>(&g_ime);

bool Valid(HIMC himc) { return himc == g_hContext; }

void Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && IsWindow(hwnd)) SendMessage(hwnd, msg, wParam, lParam);
}

// wParam of WM_IME_COMPOSITION: the first character of the string, lead byte in the high byte.
WPARAM FirstChar(const std::string& cp)
{
    if (cp.empty()) return 0;
    auto b0 = uint8_t(cp[0]);
    if (IsDBCSLeadByte(b0) && cp.size() > 1) return (WPARAM(b0) << 8) | uint8_t(cp[1]);
    return b0;
}

void EndComposition(HWND focus)
{
    if (!g_ime.bOpen) return;
    g_ime.bOpen = false;
    g_ime.strComp.clear();
    Send(focus, WM_IME_COMPOSITION, 0, 0);
    Send(focus, WM_IME_ENDCOMPOSITION, 0, 0);
}

// Makes `cp` the composition of `focus`; an empty one closes it.
void SetComposition(HWND focus, const std::string& cp)
{
    if (cp.empty()) {
        EndComposition(focus);
        return;
    }
    g_ime.bNative = true;
    g_ime.strComp = cp;
    if (!g_ime.bOpen) {
        g_ime.bOpen = true;
        // The string is already readable here: the world scene's jamo filter reads it now.
        Send(focus, WM_IME_STARTCOMPOSITION, 0, 0);
        if (!g_ime.bOpen) return;  // cancelled by the receiver
    }
    Send(focus, WM_IME_COMPOSITION, FirstChar(g_ime.strComp), LPARAM(GCS_COMPSTR | GCS_CURSORPOS));
}

void Commit(HWND focus, const std::string& cp)
{
    if (g_ime.bOpen) {
        g_ime.bOpen = false;
        g_ime.strComp.clear();
        g_ime.strResult = cp;
        Send(focus, WM_IME_COMPOSITION, FirstChar(cp), LPARAM(GCS_RESULTSTR));
        Send(focus, WM_IME_ENDCOMPOSITION, 0, 0);
    } else {
        g_ime.strResult = cp;
    }
    for (size_t i = 0; i < cp.size(); ++i) {
        auto b = uint8_t(cp[i]);
        if (IsDBCSLeadByte(b) && i + 1 < cp.size()) {
            g_ime.bNative = true;
            Send(focus, WM_CHAR, b, 1);
            Send(focus, WM_CHAR, uint8_t(cp[++i]), 1);
        } else {
            // A Latin letter committed without composition means the input method is in Latin mode;
            // digits and punctuation come through unchanged in either mode.
            if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) g_ime.bNative = false;
            Send(focus, WM_CHAR, b, 1);
        }
    }
}

void ResetDesktopIme()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ClearComposition();
}
}

HIMC ImmGetContext(HWND hwnd)
{
    return hwnd ? g_hContext : nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC himc)
{
    return Valid(himc);
}

LONG ImmGetCompositionString(HIMC himc, DWORD index, void* buffer, DWORD bufferSize)
{
    if (!Valid(himc)) return IMM_ERROR_GENERAL;
    const std::string* s = index == GCS_COMPSTR ? &g_ime.strComp : index == GCS_RESULTSTR ? &g_ime.strResult : nullptr;
    if (!s) return IMM_ERROR_NODATA;
    if (!buffer || bufferSize == 0) return LONG(s->size());
    size_t n = std::min<size_t>(bufferSize, s->size());
    // Never hand out half of a double-byte character.
    size_t cut = 0;
    while (cut < n) {
        size_t step = IsDBCSLeadByte(uint8_t((*s)[cut])) && cut + 1 < s->size() ? 2 : 1;
        if (cut + step > n) break;
        cut += step;
    }
    std::memcpy(buffer, s->data(), cut);
    return LONG(cut);
}

BOOL ImmSetCompositionString(HIMC himc, DWORD index, const void* comp, DWORD compSize, const void*, DWORD)
{
    if (!Valid(himc) || index != SCS_SETSTR) return FALSE;
    std::string cp;
    if (comp && compSize) {
        const char* p = static_cast<const char*>(comp);
        cp.assign(p, strnlen(p, compSize));
    }
    SetComposition(GetFocus(), cp);
    return TRUE;
}

BOOL ImmNotifyIME(HIMC himc, DWORD action, DWORD index, DWORD)
{
    if (!Valid(himc) || action != NI_COMPOSITIONSTR) return FALSE;
    HWND focus = GetFocus();
    switch (index) {
    case CPS_CANCEL:
        EndComposition(focus);
        ResetDesktopIme();
        return TRUE;
    case CPS_COMPLETE:
        if (g_ime.bOpen) {
            std::string cp = g_ime.strComp;
            Commit(focus, cp);
        }
        ResetDesktopIme();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL ImmGetConversionStatus(HIMC himc, DWORD* conversion, DWORD* sentence)
{
    if (!Valid(himc)) return FALSE;
    if (conversion) *conversion = g_ime.bNative || g_ime.bOpen ? IME_CMODE_NATIVE : IME_CMODE_ALPHANUMERIC;
    if (sentence) *sentence = IME_SMODE_NONE;
    return TRUE;
}

BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD)
{
    if (!Valid(himc)) return FALSE;
    g_ime.bNative = (conversion & IME_CMODE_NATIVE) != 0;
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC himc)
{
    return Valid(himc) && g_ime.bOpen;
}

void ImeTextEditing(HWND focus, const char* utf8)
{
    SetComposition(focus, utf8 ? Cp949(utf8) : std::string());
}

void ImeTextInput(HWND focus, const char* utf8)
{
    if (!utf8) return;
    Commit(focus, Cp949(utf8));
}

void ImeKeyDown(int vk)
{
    if (vk == VK_HANGUL) g_ime.bNative = !g_ime.bNative;
}

void ImeFocusLeaving(HWND oldFocus)
{
    if (!g_ime.bOpen) return;
    EndComposition(oldFocus);
    ResetDesktopIme();
}

bool ImeIsComposing()
{
    return g_ime.bOpen;
}

const std::string& ImeCompositionCp949()
{
    return g_ime.strComp;
}

void ImeReset()
{
    g_ime = InputContext{};
}
