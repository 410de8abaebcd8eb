#pragma once
// The windows' font table: ten fonts addressed by index, each described by a font spec, the
// LOGFONTA fields in order separated by commas or spaces:
// height, width, escapement, orientation, weight, italic, underline, strike-out, character set,
// output precision, clip precision, quality (ignored: always non-antialiased), pitch and family,
// face name.

#include "platform/gdi.h"

constexpr int UI_FONT_COUNT = 10;
constexpr int UI_FONT_SPEC_MAX = 255;

// The spec as a LOGFONTA; missing fields are 0 (an empty face).
LOGFONTA ParseFontSpec(const char* pszSpec);

void ClearUIFonts();
void CreateUIFont(int nIndex, const char* pszSpec);
void SelectUIFont(HDC hDC, int nIndex);
void DeleteUIFonts();
HFONT GetUIFont(int nIndex);
