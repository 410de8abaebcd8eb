#pragma once
// The windows' font table: ten fonts addressed by index, each described by one text line, the
// LOGFONTA fields in order separated by commas or spaces:
// height, width, escapement, orientation, weight, italic, underline, strike-out, character set,
// output precision, clip precision, quality (ignored: always non-antialiased), pitch and family,
// face name.

#include "platform/gdi.h"

constexpr int UI_FONT_COUNT = 10;
constexpr int UI_FONT_DESCRIPTION_MAX = 255;

// The font description as a LOGFONTA; missing fields are 0 (an empty face).
LOGFONTA ParseFontDescription(const char* pszDescription);

// The fonts the UI root makes, by index (face names in code page 949: 굴림, 돋움).
constexpr int UI_FONT_DESCRIPTION_COUNT = 5;
constexpr const char* UI_FONT_DESCRIPTIONS[UI_FONT_DESCRIPTION_COUNT] = {
    "-12,0,0,0,400,0,0,0,129,3,2,1,50,\xB1\xBC\xB8\xB2",
    "-13,0,0,0,400,0,0,0,129,3,2,1,50,\xB5\xB8\xBF\xF2",
    "-11,0,0,0,400,0,0,0,129,3,2,1,50,\xB1\xBC\xB8\xB2",
    "-16,0,0,0,700,0,0,0,129,3,2,1,50,\xB1\xBC\xB8\xB2",
    "-14,0,0,0,400,0,0,0,129,3,2,1,50,\xB1\xBC\xB8\xB2",
};

// Empties every entry without deleting its font (the fonts belong to whoever deletes them).
void ClearUIFonts();
// Replaces the font at the index (0-9; others are ignored) with one made from the description.
void CreateUIFont(int nIndex, const char* pszDescription);
// Selects the font at the index into the context; an empty entry leaves the context as it was.
void SelectUIFont(HDC hDC, int nIndex);
// Deletes every font of the table and empties its entry.
void DeleteUIFonts();
HFONT GetUIFont(int nIndex);
