#pragma once
// The bag and equipment window, whose grid code the bank shares. Grids, items and the requests come
// with the window's own work.

#include "ui/UIGameWnd.h"

class CUIInventory : public CUIGameWnd {
public:
    CUIInventory(const char* pszSection = "INVENTORY") : CUIGameWnd(pszSection) {}

    // Puts the held item back where it came from; 0 while a request is pending.
    int ReturnHeldItem();
    // The held item's icon at the mouse position (equipment, inventory and bank items).
    void RenderHeldItem(int /*x*/, int /*y*/) { ++m_nHeldItemRenders; }

    int m_nHeldItemRenders = 0;
};
