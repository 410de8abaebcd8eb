/*
 * Collects texts during a frame and draws them in Render on darkened boxes, then empties the list,
 * so a text that should stay has to be added again for the next frame.
 */
#include "world/objects/OverheadText.h"

#include <cstring>

#include "platform/cp949.h"
#include "shell/gfx/Graphics.h"
#include "world/items/ItemTable.h"

COverheadTextList* g_pOverheadTextList = nullptr;

namespace {

constexpr UINT kTextFormat = DT_SINGLELINE | DT_CENTER | DT_VCENTER;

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
    CopyCp949Text(e.m_szText, sizeof e.m_szText, pszText);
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
    // Measured with the same font that draws the text later, so the boxes fit.
    if (g.GetBackBufferDC(&hDC) && hDC) {
        SelectNameFont(hDC);
        Layout([&](const char* pszText) {
            SIZE size{0, 0};
            GetTextExtentPoint32A(hDC, pszText, int(std::strlen(pszText)), &size);
            return size;
        });
        // The device context is given back before DarkenRect, since DirectDraw keeps a surface
        // locked while its DC is held. That is why the loop fetches one per entry.
        g.ReleaseBackBufferDC(&hDC);
    }
    // Drawn backwards, so the text added first ends up on top.
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
        RECT rcClamped = it->m_rcBox;
        if (g.ClampRectToScreen(&rcClamped)) g.DarkenRect(&rcClamped);
        if (!g.GetBackBufferDC(&hDC) || !hDC) continue;
        SelectNameFont(hDC);
        SetBkMode(hDC, TRANSPARENT);
        SetTextColor(hDC, it->m_crColor);
        // The text uses the unclamped box and stays centred when part of it is off the screen.
        RECT rcText = it->m_rcBox;
        DrawTextA(hDC, it->m_szText, -1, &rcText, kTextFormat);
        g.ReleaseBackBufferDC(&hDC);
    }
    Clear();
}
