/*
 * Keeps a fixed table of GDI fonts built from text descriptions. CreateUIFont parses a description
 * and fills a slot, SelectUIFont and GetUIFont read it, and DeleteUIFonts frees every slot. An
 * index outside the table is ignored or gives null.
 */
#include "shell/gfx/UIFont.h"

#include <cstdlib>
#include <cstring>

LOGFONTA ParseFontDescription(const char* pszDescription)
{
    LOGFONTA lf{};
    if (!pszDescription) return lf;
    char szDescription[UI_FONT_DESCRIPTION_MAX + 1];
    std::strncpy(szDescription, pszDescription, UI_FONT_DESCRIPTION_MAX);
    szDescription[UI_FONT_DESCRIPTION_MAX] = 0;

    LONG* const aLong[] = {&lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight};
    BYTE* const aByte[] = {&lf.lfItalic,        &lf.lfUnderline,      &lf.lfStrikeOut, &lf.lfCharSet,
                           &lf.lfOutPrecision, &lf.lfClipPrecision, &lf.lfQuality,   &lf.lfPitchAndFamily};
    constexpr size_t nLongs = sizeof aLong / sizeof aLong[0];
    constexpr size_t nBytes = sizeof aByte / sizeof aByte[0];

    char* pSave = nullptr;
    size_t nField = 0;
    // Any run of commas and spaces is one separator, so an empty field is not counted. Fields 0 to
    // 4 are the longs, 5 to 12 the bytes, and 13 the face name.
    for (char* pTok = strtok_r(szDescription, ", ", &pSave); pTok; pTok = strtok_r(nullptr, ", ", &pSave), ++nField) {
        if (nField < nLongs) {
            *aLong[nField] = LONG(std::atol(pTok));
        } else if (nField < nLongs + nBytes) {
            *aByte[nField - nLongs] = BYTE(std::atol(pTok));
        } else {
            std::strncpy(lf.lfFaceName, pTok, LF_FACESIZE - 1);
            break;
        }
    }
    // Overrides the quality field, which is still parsed to keep the later fields in place.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    return lf;
}

namespace {

HFONT s_ahUIFonts[UI_FONT_COUNT] = {};

bool IsUIFontIndex(int nIndex) { return nIndex >= 0 && nIndex < UI_FONT_COUNT; }

}  // namespace

void ClearUIFonts()
{
    // Forgets the handles without deleting them; live fonts need DeleteUIFonts instead.
    for (HFONT& hFont : s_ahUIFonts) hFont = nullptr;
}

void CreateUIFont(int nIndex, const char* pszDescription)
{
    if (!IsUIFontIndex(nIndex)) return;
    const LOGFONTA lf = ParseFontDescription(pszDescription);
    if (s_ahUIFonts[nIndex]) DeleteObject(s_ahUIFonts[nIndex]);
    // If creation fails the slot holds null, and SelectUIFont then leaves the device context's
    // font alone.
    s_ahUIFonts[nIndex] = CreateFontIndirectA(&lf);
}

void SelectUIFont(HDC hDC, int nIndex)
{
    if (!IsUIFontIndex(nIndex) || !s_ahUIFonts[nIndex]) return;
    SelectObject(hDC, s_ahUIFonts[nIndex]);
}

void DeleteUIFonts()
{
    for (HFONT& hFont : s_ahUIFonts) {
        if (hFont) DeleteObject(hFont);
        hFont = nullptr;
    }
}

HFONT GetUIFont(int nIndex) { return IsUIFontIndex(nIndex) ? s_ahUIFonts[nIndex] : nullptr; }
