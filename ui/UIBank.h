#pragma once
// The account's storage at the banker: a 10 x 12 grid on the inventory's grid code, the stored
// gold, and the moves between the inventory and the bank, each asked of the server.

#include "ui/UIInventory.h"

#include <cstdint>

class CUIBank : public CUIInventory {
public:
    CUIBank() : CUIInventory(nullptr) {}

    // The world's click on the banker: shown, centred, the inventory beside it, the mouse busy,
    // the bank's contents asked of the server.
    void Open();
    // Until the bank's own grid and controls: the plain window, none of the inventory's.
    void OnCreate() override { CUIGameWnd::OnCreate(); }
    void PostRender() override {}
    void OnMoved(CUIWnd*, int, int) override {}
    void OnMouseMove(CUIWnd*, int, int) override {}
    void OnLButtonDown(CUIWnd*, int, int) override {}
    void OnLButtonUp(CUIWnd*, int, int) override {}

    uint32_t m_dwGold = 0;
};
