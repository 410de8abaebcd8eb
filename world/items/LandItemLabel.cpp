/*
 * Makes, stacks and draws the name labels of ground items. A label keeps its own copy of the text,
 * position and cell, so drawing needs no item. The list gives each label a stack number, which
 * turns into a pixel raise when the label is drawn, and one shared routine projects the point and
 * draws box and text.
 */
#include "world/items/LandItemLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cp949.h"
#include "platform/gdi.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "world/items/Item.h"

namespace {

constexpr UINT kLabelFormat = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
constexpr COLORREF kLabelTextColor = 0xFFFFFF;

template <class Labels> auto FindLabel(Labels& labels, int32_t nItemId)
{
    // A linear search, because the list is ordered by cell and not by id; with equal ids the first
    // one is found.
    return std::find_if(labels.begin(), labels.end(), [nItemId](const LandItemLabel& l) { return l.m_nItemId == nItemId; });
}

}  // namespace

void BuildLandItemLabelText(const CItem& item, char* pBuffer, size_t size)
{
    if (!pBuffer || !size) return;
    pBuffer[0] = 0;
    if (item.m_ItemData.m_wCode >= ITEM_CODE_NONE) return;
    // The name and its suffix are put together in room enough for any name, then cut.
    char szName[96];
    item.GetName(szName, sizeof szName, FALSE);
    item.AppendUpgradeLevel(szName, sizeof szName, 0);
    // The terminator is already counted in szName, so two more bytes hold the two added spaces.
    char szText[sizeof szName + 2];
    std::snprintf(szText, sizeof szText, " %s ", szName);
    CopyCp949Text(pBuffer, size, szText);
}

void LandItemLabel::SetText(const char* pszText)
{
    m_nWidth = int32_t(CopyCp949Text(m_szText, sizeof m_szText, pszText)) * LAND_LABEL_CHAR_WIDTH;
}

void DrawTextAboveGround(const char* pszText, float fX, float fY, float fZ, HFONT hFont, int nRaise, LandTextBox box)
{
    if (!g_pGraphics || !g_pCamera || !pszText) return;
    CGraphics& g = *g_pGraphics;
    float x = fX, y = fY;
    // WorldToScreen overwrites x and y with the screen position, which is why copies are passed.
    g_pCamera->WorldToScreen(&x, &y, fZ);
    const int nLength = int(std::strlen(pszText));
    HDC hDC = nullptr;
    SIZE size{0, 0};
    if (box != LAND_TEXT_NO_BOX) {
        // The box goes under the text, so the text is measured on a DC of its own first.
        if (!g.GetBackBufferDC(&hDC) || !hDC) return;
        if (hFont) SelectObject(hDC, hFont);
        GetTextExtentPoint32A(hDC, pszText, nLength, &size);
        // The DC is given back before the box is drawn on the back buffer; the text takes a new
        // one later and has to select the font again.
        g.ReleaseBackBufferDC(&hDC);
    }
    auto rectOf = [&](SIZE s) {
        // With x 400, y 300, a text of 80 by 16 and a raise of 2, the box is (360, 270) to (440,
        // 292): 6 pixels taller than the text.
        const int nLeft = int(x) - s.cx / 2;
        return RECT{nLeft, int(y) - s.cy - 12 - nRaise, nLeft + s.cx, int(y) - 6 - nRaise};
    };
    RECT rc = rectOf(size);
    if (box == LAND_TEXT_FILLED) {
        g.FillRect(g.GetBackBuffer(), &rc, LAND_LABEL_HOVER_COLOR);
    } else if (box == LAND_TEXT_DARKENED) {
        // Only the copy is clamped; the text keeps the full rectangle and so stays centred on its
        // point at the screen edge.
        RECT rcClamped = rc;
        if (g.ClampRectToScreen(&rcClamped)) g.DarkenRect(&rcClamped);
    }
    if (!g.GetBackBufferDC(&hDC) || !hDC) return;
    if (hFont) SelectObject(hDC, hFont);
    if (box == LAND_TEXT_NO_BOX) {
        GetTextExtentPoint32A(hDC, pszText, nLength, &size);
        rc = rectOf(size);
    }
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, kLabelTextColor);
    DrawTextA(hDC, pszText, nLength, &rc, kLabelFormat);
    g.ReleaseBackBufferDC(&hDC);
}

void LandItemLabel::Render(int32_t nHoveredId) const
{
    // Stack positions 0, 1 and 2 give raises of 2, 21 and 40 pixels.
    DrawTextAboveGround(m_szText, m_fX, m_fY, m_fZ, g_pItemTable ? g_pItemTable->GetLabelFont() : nullptr,
                        LAND_LABEL_STACK_STEP * m_nStack + 2, m_nItemId == nHoveredId ? LAND_TEXT_FILLED : LAND_TEXT_DARKENED);
}

void CLandItemLabels::Add(int32_t nItemId, const char* pszText, float fX, float fY, float fZ, int32_t nCellX,
                          int32_t nCellY)
{
    LandItemLabel label{nItemId, 0, fX, fY, fZ, {}, nCellX, nCellY, 0};
    label.SetText(pszText);
    for (LandItemLabel& other : m_Labels)
        if (other.m_nCellX == nCellX && other.m_nCellY == nCellY) ++other.m_nStack;
    // Stops at the first label of a later cell, so the new one lands behind the older ones of its
    // own cell. With labels in cells (3,5), (3,5), (4,1), a new one for (3,5) goes in at index 2.
    const auto at = std::find_if(m_Labels.begin(), m_Labels.end(), [&](const LandItemLabel& l) {
        return l.m_nCellX > nCellX || (l.m_nCellX == nCellX && l.m_nCellY > nCellY);
    });
    m_Labels.insert(at, label);
}

int CLandItemLabels::Remove(int32_t nItemId)
{
    const auto it = FindLabel(m_Labels, nItemId);
    if (it == m_Labels.end()) return 0;
    // Older labels of the cell stand before this one, so the walk can end here. Stacks 2, 1, 0
    // without the middle one become 1, 0.
    for (auto older = m_Labels.begin(); older != it; ++older)
        if (older->m_nCellX == it->m_nCellX && older->m_nCellY == it->m_nCellY) --older->m_nStack;
    m_Labels.erase(it);
    return 1;
}

int CLandItemLabels::Drop(int32_t nItemId)
{
    const auto it = FindLabel(m_Labels, nItemId);
    if (it == m_Labels.end()) return 0;
    // Stack numbers are left alone: 2, 1, 0 without the middle one stays 2, 0.
    m_Labels.erase(it);
    return 1;
}

void CLandItemLabels::Clear()
{
    m_Labels.clear();
    m_nHoveredId = LAND_LABEL_NO_HOVER;
}

void CLandItemLabels::Render() const
{
    for (const LandItemLabel& label : m_Labels) label.Render(m_nHoveredId);
}

const LandItemLabel* CLandItemLabels::Find(int32_t nItemId) const
{
    const auto it = FindLabel(m_Labels, nItemId);
    // The pointer leads into the vector and holds only until the list next changes.
    return it == m_Labels.end() ? nullptr : &*it;
}
