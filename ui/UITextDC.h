#pragma once
// The back buffer's device context for a window's GDI text: a UI font (0 unless given) selected,
// white text on a transparent background, released at the end of the scope. And the darkened name
// box shown over a hovered icon.

#include "platform/gdi.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/UIFont.h"

constexpr COLORREF UI_TEXT_WHITE = RGB(255, 255, 255);

class CUITextDC {
public:
    explicit CUITextDC(int nFont = 0)
    {
        if (!g_pGraphics || !g_pGraphics->GetBackBufferDC(&m_hDC)) m_hDC = nullptr;
        if (!m_hDC) return;
        SelectUIFont(m_hDC, nFont);
        SetBkMode(m_hDC, TRANSPARENT);
        SetTextColor(m_hDC, UI_TEXT_WHITE);
    }
    ~CUITextDC()
    {
        if (m_hDC) g_pGraphics->ReleaseBackBufferDC(&m_hDC);
    }
    CUITextDC(const CUITextDC&) = delete;
    CUITextDC& operator=(const CUITextDC&) = delete;
    bool Ok() const { return m_hDC != nullptr; }
    HDC Get() const { return m_hDC; }
    void SelectFont(int nFont)
    {
        if (m_hDC) SelectUIFont(m_hDC, nFont);
    }
    void SetColor(COLORREF crColor)
    {
        if (m_hDC) SetTextColor(m_hDC, crColor);
    }

private:
    HDC m_hDC = nullptr;
};

// The text measured in UI font 0, the box (x - w / 2 - 2, y - h - 1) - (x + w / 2 + 2, y + 1)
// darkened and the text drawn white at its top-left.
void DrawHoverLabel(const char* pszText, int x, int y);
