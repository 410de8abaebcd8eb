#pragma once
// The item the player drags between windows: one record, with the request-pending flag that blocks
// further moves until the server answers.

#include "platform/wintypes.h"
#include "world/items/Item.h"

#include <cstdint>

// One cell of an item grid: the item covering it and where that item's footprint starts.
struct GridCell {
    CItem* m_pItem;         // null when empty
    int32_t m_nState;       // 1 occupied, -1 empty
    int32_t m_nOriginColumn;
    int32_t m_nOriginRow;   // -1 empty
    int32_t m_nWidth;
    int32_t m_nHeight;      // in cells, -1 empty
    uint16_t m_wCode;       // ITEM_CODE_NONE when empty
};

// Held-item source kinds the windows share.
enum HeldItemSource : int32_t {
    HELD_NONE = -1,
    HELD_EQUIPMENT = 0,
    HELD_INVENTORY = 1,
    HELD_BANK = 2,
};

class CHeldItem {
public:
    CHeldItem() = default;
    ~CHeldItem() = default;
    CHeldItem(const CHeldItem&) = delete;
    CHeldItem& operator=(const CHeldItem&) = delete;

    int32_t m_nDropX = 0;  // -1/-1 from some windows, which the permit handlers test for
    int32_t m_nDropY = 0;
    int32_t m_bHolding = 0;
    int32_t m_bPending = 0;
    int32_t m_nSourceKind = HELD_NONE;
    int32_t m_nSourceIndex = -1;
    int32_t m_nDestKind = HELD_NONE;
    int32_t m_nDestIndex = -1;  // also the item to be swapped
    GridCell m_SourceCell{};
    CItem m_Item;
};

extern CHeldItem g_HeldItem;

// Empties g_HeldItem: nothing held or pending, drop position 0/0, kinds and indices -1, source
// cell zero, item empty. Result: -1.
int ResetHeldItem();

// The item-request watchdog: window timer 1124 of the main window.
constexpr uintptr_t ITEM_REQUEST_TIMER_ID = 1124;
constexpr UINT ITEM_REQUEST_TIMEOUT_MS = 20000;
constexpr int HELD_ITEM_TIMEOUT_TITLE_LINE = 747;
constexpr int HELD_ITEM_TIMEOUT_TEXT_LINE = 748;
constexpr int HELD_ITEM_TIMEOUT_RESULT = 2;  // the world scene ends the program on it

// The held item's request-pending flag set and the watchdog started.
void BeginItemRequest();
// Timer 1124 alone stopped (the flag stays as the caller leaves it).
void StopItemRequestTimer();
// The answer ended the request: the flag cleared and the watchdog stopped.
void EndItemRequest();
// The watchdog fired: while still pending, the lost-connection box (result 2); the record stays
// pending.
void OnHeldItemTimeout(HWND hWnd, UINT nMsg, uintptr_t nId, DWORD dwTime);
