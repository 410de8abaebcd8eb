/*
 * Draws a caption centred above a point: one context only measures and is released before the box
 * is darkened, then a second one draws the text over it.
 */
#include "ui/UITextDC.h"

#include <cstring>

void DrawHoverLabel(const char* pszText, int x, int y)
{
    if (!g_pGraphics || !pszText) return;
    SIZE size{};
    {
        CUITextDC dc;
        if (!dc.Ok()) return;
        GetTextExtentPoint32A(dc.Get(), pszText, int(std::strlen(pszText)), &size);
    }
    const RECT rc{x - size.cx / 2 - 2, y - size.cy - 1, x + size.cx / 2 + 2, y + 1};
    RECT rcDark = rc;
    if (g_pGraphics->ClampRectToScreen(&rcDark)) g_pGraphics->DarkenRect(&rcDark);
    CUITextDC dc;
    if (dc.Ok()) TextOutA(dc.Get(), rc.left, rc.top, pszText, int(std::strlen(pszText)));
}
