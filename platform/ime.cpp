/*
 * Answers the Imm calls for one shared context. The composition text is fetched from the window
 * layer on each call; the only state kept here is the conversion mode, which the event translation
 * feeds through ImeNoteCommitted and ImeNoteKeyDown. Calls that take a context check the handle
 * first and fail on any other value.
 */
#include "platform/ime.h"

#include "platform/cp949.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace {
// The inferred mode while no composition is open; an open one counts as native whatever this says.
bool g_bNative = false;
// Only its address matters, as the handle; the value is not read.
int g_nContext = 0;
// The one context's handle: any non-null value identifies it.
HIMC ContextHandle() { return reinterpret_cast<HIMC>(&g_nContext); }
bool Valid(HIMC himc) { return himc && himc == ContextHandle(); }
}

HIMC ImmGetContext(HWND hwnd)
{
    return hwnd && IsWindow(hwnd) ? ContextHandle() : nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC himc)
{
    return Valid(himc);
}

LONG ImmGetCompositionString(HIMC himc, DWORD index, void* buffer, DWORD bufferSize)
{
    if (!Valid(himc)) return IMM_ERROR_GENERAL;
    if (index == GCS_RESULTSTR) return 0;
    if (index != GCS_COMPSTR) return IMM_ERROR_NODATA;
    const std::string s = GetImeComposition();
    if (!buffer || bufferSize == 0) return LONG(s.size());
    // Never hand out half of a double-byte character.
    size_t cut = 0;
    // Advances by whole characters: two double-byte characters and a 3-byte buffer give 2, as the
    // second would end at 4. A lead byte with nothing after it counts as one.
    while (cut < s.size()) {
        size_t step = IsDBCSLeadByte(uint8_t(s[cut])) && cut + 1 < s.size() ? 2 : 1;
        if (cut + step > bufferSize) break;
        cut += step;
    }
    std::memcpy(buffer, s.data(), cut);
    return LONG(cut);
}

BOOL ImmSetCompositionString(HIMC himc, DWORD index, const void* comp, DWORD compSize, const void*, DWORD)
{
    if (!Valid(himc) || index != SCS_SETSTR) return FALSE;
    std::string cp;
    if (comp && compSize) {
        const char* p = static_cast<const char*>(comp);
        // Stops at a terminator inside compSize, so callers may count it in.
        cp.assign(p, strnlen(p, compSize));
    }
    // There is one context: handing it the composition it already holds changes nothing.
    const std::string open = GetImeComposition();
    if (!cp.empty() && cp == open) return TRUE;
    // Messages from the cancel are queued, while SendMessage below calls the window procedure at
    // once, so the characters arrive before them.
    if (!open.empty()) CancelImeComposition();
    HWND focus = GetFocus();
    // The handler may destroy the window, so it is checked again before each byte. Without a
    // focused window nothing is delivered.
    for (size_t i = 0; focus && i < cp.size(); ++i) {
        // Lead byte first, then its trail byte, as the input method hands them over.
        if (!IsWindow(focus)) break;
        // The cast keeps bytes from 0x80 up from being sign-extended in wParam.
        SendMessage(focus, WM_CHAR, uint8_t(cp[i]), 1);
    }
    // These characters bypass the event loop, which otherwise reports committed text, so the mode
    // is updated here.
    if (!cp.empty()) ImeNoteCommitted(cp);
    return TRUE;
}

BOOL ImmNotifyIME(HIMC himc, DWORD action, DWORD index, DWORD)
{
    if (!Valid(himc) || action != NI_COMPOSITIONSTR || index != CPS_CANCEL) return FALSE;
    CancelImeComposition();
    return TRUE;
}

BOOL ImmGetConversionStatus(HIMC himc, DWORD* conversion, DWORD* sentence)
{
    if (!Valid(himc)) return FALSE;
    bool native = g_bNative || !GetImeComposition().empty();
    if (conversion) *conversion = native ? IME_CMODE_NATIVE : IME_CMODE_ALPHANUMERIC;
    if (sentence) *sentence = IME_SMODE_NONE;
    return TRUE;
}

BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD)
{
    if (!Valid(himc)) return FALSE;
    g_bNative = (conversion & IME_CMODE_NATIVE) != 0;
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC himc)
{
    return Valid(himc) && !GetImeComposition().empty();
}

void ImeNoteCommitted(const std::string& cp949)
{
    for (size_t i = 0; i < cp949.size(); ++i) {
        auto b = uint8_t(cp949[i]);
        if (IsDBCSLeadByte(b)) {
            g_bNative = true;
            // Skips the trail byte, which in code page 949 can itself be a Latin letter's value
            // and would switch the mode off.
            ++i;
        } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
            // A letter arrives uncomposed only in Latin mode; digits and punctuation say nothing.
            g_bNative = false;
        }
    }
}

void ImeNoteKeyDown(int vk)
{
    if (vk == VK_HANGUL) g_bNative = !g_bNative;
}

void ImeResetMode()
{
    g_bNative = false;
}
