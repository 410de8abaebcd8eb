#pragma once
// The back buffer's device context for a window's GDI text: a UI font (0 unless given) selected,
// white text on a transparent background, released at the end of the scope.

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

private:
    HDC m_hDC = nullptr;
};
