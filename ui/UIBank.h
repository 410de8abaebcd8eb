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

    uint32_t m_dwGold = 0;
};
