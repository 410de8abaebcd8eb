#pragma once
// The input-method context over the desktop's input method as SDL reports it.
// There is one context (the desktop's); every window's ImmGetContext returns it. The composition
// itself is kept by the window layer's event translation (GetImeComposition). SDL reports no
// input-method mode, so the native (Hangul) conversion status is inferred: on while a composition
// is open and after Hangul was committed, off after a Latin letter was committed, toggled by the
// Hangul key; ImmSetConversionStatus overrides it until the next such event.

#include "platform/wintypes.h"

#include <string>

struct HIMC__;
typedef HIMC__* HIMC;

// ImmGetCompositionString indexes, also the flags in lParam of WM_IME_COMPOSITION
constexpr LPARAM GCS_COMPREADSTR = 0x0001;
constexpr LPARAM GCS_COMPSTR = 0x0008;
constexpr LPARAM GCS_COMPATTR = 0x0010;
constexpr LPARAM GCS_CURSORPOS = 0x0080;
constexpr LPARAM GCS_RESULTSTR = 0x0800;
// ImmSetCompositionString
constexpr DWORD SCS_SETSTR = 0x0009;
// ImmNotifyIME
constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
constexpr DWORD CPS_COMPLETE = 0x0001;
constexpr DWORD CPS_CONVERT = 0x0002;
constexpr DWORD CPS_REVERT = 0x0003;
constexpr DWORD CPS_CANCEL = 0x0004;
// Conversion modes
constexpr DWORD IME_CMODE_ALPHANUMERIC = 0x0000;
constexpr DWORD IME_CMODE_NATIVE = 0x0001;
constexpr DWORD IME_CMODE_HANGEUL = IME_CMODE_NATIVE;
constexpr DWORD IME_SMODE_NONE = 0x0000;
// ImmGetCompositionString errors
constexpr LONG IMM_ERROR_NODATA = -1;
constexpr LONG IMM_ERROR_GENERAL = -2;

HIMC ImmGetContext(HWND hwnd);  // null for a null window
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);
// Bytes of the open composition (GCS_COMPSTR), code page 949, no terminator; GCS_RESULTSTR has
// nothing (committed text arrives as WM_CHAR). With a null buffer or size 0: the size needed;
// otherwise the bytes copied (at most bufferSize, never half a double-byte character).
LONG ImmGetCompositionString(HIMC himc, DWORD index, void* buffer, DWORD bufferSize);
// SCS_SETSTR: the open composition stays when it is the string given (there is one context).
// Another string cannot be handed to the desktop input method, so the open composition is
// cancelled and the string is delivered to the focused window as committed characters (WM_CHAR
// bytes, lead byte first), keeping the letter; an empty string only cancels.
BOOL ImmSetCompositionString(HIMC himc, DWORD index, const void* comp, DWORD compSize, const void* read,
                             DWORD readSize);
// NI_COMPOSITIONSTR with CPS_CANCEL drops the open composition (the focused window gets
// WM_IME_ENDCOMPOSITION) and resets the desktop input method.
BOOL ImmNotifyIME(HIMC himc, DWORD action, DWORD index, DWORD value);
BOOL ImmGetConversionStatus(HIMC himc, DWORD* conversion, DWORD* sentence);
BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD sentence);
BOOL ImmGetOpenStatus(HIMC himc);  // a composition is open

// Fed by the window layer's event translation: committed text and key presses (for the mode).
void ImeNoteCommitted(const std::string& cp949);
void ImeNoteKeyDown(int vk);
void ImeResetMode();  // alphanumeric, as at start-up
