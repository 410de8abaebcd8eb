#pragma once
// The own character's items as the test server keeps them. Every world that changes them (the
// inventory's moves, the shop, the bank, trades, item use) works on this one model, so a request
// finds the items where the last one of any world left them.

#include <cstdint>
#include <map>
#include <optional>

struct TestItemSlot {
    uint16_t wCode;
    uint8_t byCount;
    uint32_t dwFlags;
};

struct CTestOwnItems {
    static constexpr int BUFFER = 96;  // the inventory index of the item in the hand after a swap

    std::map<int, TestItemSlot> inventory;  // by anchor index
    std::map<int, TestItemSlot> equipment;  // by equipment slot
    std::optional<TestItemSlot> buffer;     // the covered item a swap put into the hand
    uint32_t dwGold = 0;

    // The covered inventory item goes into the hand (the client holds it as the buffer item).
    void LiftIntoBuffer(int nIndex)
    {
        auto it = inventory.find(nIndex);
        if (it == inventory.end()) return;
        buffer = it->second;
        inventory.erase(it);
    }
};
