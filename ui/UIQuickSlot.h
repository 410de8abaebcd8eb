#pragma once
// The quick-slot bar: eight slots in two pages, used by F1-F8. Slots and pages come with the bar's
// own work.

#include "ui/UIGameWnd.h"

#include <utility>
#include <vector>

constexpr int QUICK_SLOT_COUNT = 8;

class CUIQuickSlot : public CUIGameWnd {
public:
    CUIQuickSlot() : CUIGameWnd("QUICKSLOT") {}

    void SetPage(int nPage) { m_nPage = nPage; }
    void UseSlot(int nSlot) { m_nLastUsedSlot = nSlot; }

    // Slots that name inventory index nFrom name nTo now (the real slots come with the bar's work).
    void RemapIndex(int nFrom, int nTo) { m_Remaps.push_back({nFrom, nTo}); }
    // Every slot that names an inventory item is emptied.
    void ClearInventoryEntries() { ++m_nInventoryClears; }

    int m_nPage = 0;
    int m_nLastUsedSlot = -1;
    std::vector<std::pair<int, int>> m_Remaps;
    int m_nInventoryClears = 0;
};
