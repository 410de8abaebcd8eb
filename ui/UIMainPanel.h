#pragma once
// The row of nine toggle buttons that opens and closes the main game windows.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

constexpr int MAIN_PANEL_BUTTON_COUNT = 9;

class CUIMainPanel : public CUIGameWnd {
public:
    CUIMainPanel() : CUIGameWnd("MAINPANEL") {}
    // The layout, then style visible + draggable whatever it said; the buttons from shapes 1-9.
    void OnCreate() override;
    // A button opens or closes its window; the panel itself only drops what the mouse carried.
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;

    CUIButton m_aButtons[MAIN_PANEL_BUTTON_COUNT];
};
