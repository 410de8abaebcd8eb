#include "world/objects/OverheadText.h"

#include <cstring>

#include "platform/cp949.h"
#include "shell/gfx/Graphics.h"
#include "world/items/ItemTable.h"

COverheadTextList* g_pOverheadTextList = nullptr;

namespace {

constexpr UINT kTextFormat = DT_SINGLELINE | DT_CENTER | DT_VCENTER;

// The longest start of pszText that fits nSize - 1 bytes without splitting a two-byte character.
size_t FittingLength(const char* pszText, size_t nSize)
{
    size_t n = 0;
    while (pszText[n] && n + 1 < nSize) {
        const size_t nChar = IsDBCSLeadByte(static_cast<unsigned char>(pszText[n])) && pszText[n + 1] ? 2 : 1;
        if (n + nChar > nSize - 1) break;
        n += nChar;
    }
    return n;
}

void SelectNameFont(HDC hDC)
{
    if (g_pItemTable)
        if (HFONT hFont = static_cast<HFONT>(g_pItemTable->GetNameFont())) SelectObject(hDC, hFont);
}

}  // namespace

void COverheadTextList::Add(const CPlayer* pOwner, COLORREF crColor, const char* pszText, float fX, float fY)
{
    OverheadText& e = m_Entries.emplace_back();
    e = OverheadText{pOwner, crColor, fX, fY, {}, {}, 0, 0};
    if (!pszText) return;
    const size_t n = FittingLength(pszText, sizeof e.m_szText);
    std::memcpy(e.m_szText, pszText, n);
    e.m_szText[n] = 0;
}

void COverheadTextList::Render()
{
    if (m_Entries.empty()) return;
    if (!g_pGraphics) {
        Clear();
        return;
    }
    CGraphics& g = *g_pGraphics;
    HDC hDC = nullptr;
    if (g.GetBackBufferDC(&hDC) && hDC) {
        SelectNameFont(hDC);
        Layout([&](const char* pszText) {
            SIZE size{0, 0};
            GetTextExtentPoint32A(hDC, pszText, int(std::strlen(pszText)), &size);
            return size;
        });
        g.ReleaseBackBufferDC(&hDC);
    }
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
        RECT rcClamped = it->m_rcBox;
        if (g.ClampRectToScreen(&rcClamped)) g.DarkenRect(&rcClamped);
        if (!g.GetBackBufferDC(&hDC) || !hDC) continue;
        SelectNameFont(hDC);
        SetBkMode(hDC, TRANSPARENT);
        SetTextColor(hDC, it->m_crColor);
        RECT rcText = it->m_rcBox;
        DrawTextA(hDC, it->m_szText, -1, &rcText, kTextFormat);
        g.ReleaseBackBufferDC(&hDC);
    }
    Clear();
}
