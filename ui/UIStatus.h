#pragma once
// The character's status window; its values and stat buttons come with the window's own work.

#include "ui/UIGameWnd.h"

class CUIStatus : public CUIGameWnd {
public:
    CUIStatus() : CUIGameWnd("STATUS") {}

    // The stat raise buttons, while points remain to spend.
    void ShowStatButtons() { m_bStatButtonsShown = 1; }

    int m_bStatButtonsShown = 0;
};
