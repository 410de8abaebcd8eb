#pragma once
// The character's status window; its values and stat buttons come with the window's own work.

#include "ui/UIGameWnd.h"

class CUIStatus : public CUIGameWnd {
public:
    CUIStatus() : CUIGameWnd("STATUS") {}

    // The stat raise buttons, while points remain to spend.
    void ShowStatButtons() { m_bStatButtonsShown = 1; }
    // The own weapon kind after an equipment change.
    void SetWeaponKind(int nWeaponKind) { m_nWeaponKind = nWeaponKind; }

    int m_bStatButtonsShown = 0;
    int m_nWeaponKind = 0;
};
