#include "shell/gfx/UIFont.h"

#include <cstdlib>
#include <cstring>

LOGFONTA ParseFontSpec(const char* pszSpec)
{
    LOGFONTA lf{};
    if (!pszSpec) return lf;
    char szSpec[UI_FONT_SPEC_MAX + 1];
    std::strncpy(szSpec, pszSpec, UI_FONT_SPEC_MAX);
    szSpec[UI_FONT_SPEC_MAX] = 0;

    LONG* const aLong[] = {&lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight};
    BYTE* const aByte[] = {&lf.lfItalic,        &lf.lfUnderline,      &lf.lfStrikeOut, &lf.lfCharSet,
                           &lf.lfOutPrecision, &lf.lfClipPrecision, &lf.lfQuality,   &lf.lfPitchAndFamily};
    constexpr size_t nLongs = sizeof aLong / sizeof aLong[0];
    constexpr size_t nBytes = sizeof aByte / sizeof aByte[0];

    char* pSave = nullptr;
    size_t nField = 0;
    for (char* pTok = strtok_r(szSpec, ", ", &pSave); pTok; pTok = strtok_r(nullptr, ", ", &pSave), ++nField) {
        if (nField < nLongs) {
            *aLong[nField] = LONG(std::atol(pTok));
        } else if (nField < nLongs + nBytes) {
            *aByte[nField - nLongs] = BYTE(std::atol(pTok));
        } else {
            std::strncpy(lf.lfFaceName, pTok, LF_FACESIZE - 1);
            break;
        }
    }
    lf.lfQuality = NONANTIALIASED_QUALITY;
    return lf;
}
