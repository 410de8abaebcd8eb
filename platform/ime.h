#pragma once
// The input-method context over the desktop's input method as SDL reports it.
// There is one context (the desktop's); every window's ImmGetContext returns it. The window layer
// feeds SDL's text-editing and text-input events in through ImeTextEditing/ImeTextInput, which turn
// them into the composition messages and WM_CHAR bytes (code page 949, lead byte first) sent to the
// focused window. The native (Hangul) conversion status is inferred: SDL reports no input-method
// mode, so it is on while a composition is open or after Hangul was committed, off after a Latin
// letter was committed without composition, and toggled by the Hangul key.

#include "platform/wintypes.h"

#include <string>

struct HIMC__;
typedef HIMC__* HIMC;

// ImmGetCompositionString / ImmSetCompositionString indexes
constexpr DWORD GCS_COMPREADSTR = 0x0001;
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_CURSORPOS = 0x0080;
constexpr DWORD GCS_RESULTSTR = 0x0800;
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
// Bytes of the composition (GCS_COMPSTR) or of the last committed text (GCS_RESULTSTR), code page
// 949, no terminator. With a null buffer or size 0: the size needed; otherwise the bytes copied
// (at most bufferSize, never half a double-byte character).
LONG ImmGetCompositionString(HIMC himc, DWORD index, void* buffer, DWORD bufferSize);
// SCS_SETSTR: makes `comp` (code page 949) the composition, shown in the focused window as the
// input method would show it; an empty string ends the composition. The desktop input method
// itself is not told: its next event replaces this composition.
BOOL ImmSetCompositionString(HIMC himc, DWORD index, const void* comp, DWORD compSize, const void* read,
                             DWORD readSize);
// NI_COMPOSITIONSTR with CPS_CANCEL drops the composition, with CPS_COMPLETE commits it.
BOOL ImmNotifyIME(HIMC himc, DWORD action, DWORD index, DWORD value);
BOOL ImmGetConversionStatus(HIMC himc, DWORD* conversion, DWORD* sentence);
BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD sentence);
BOOL ImmGetOpenStatus(HIMC himc);

// Fed by the window layer. `focus` receives the messages (null: the context changes, nothing is sent).
void ImeTextEditing(HWND focus, const char* utf8);  // SDL_TEXTEDITING: the composition now
void ImeTextInput(HWND focus, const char* utf8);    // SDL_TEXTINPUT: committed text
void ImeKeyDown(int vk);                            // VK_HANGUL toggles the native mode
// The focus moved away from `oldFocus`: an open composition ends there (its provisional character
// goes) and the desktop input method is reset, so the syllable cannot land in the next window.
void ImeFocusLeaving(HWND oldFocus);
bool ImeIsComposing();
const std::string& ImeCompositionCp949();
void ImeReset();  // back to the start state (no composition, alphanumeric)
