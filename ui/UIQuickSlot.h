#pragma once
// The quick-slot bar: eight slots in two pages, used by F1-F8. Slots and pages come with the bar's
// own work.

#include "ui/UIGameWnd.h"

constexpr int QUICK_SLOT_COUNT = 8;

class CUIQuickSlot : public CUIGameWnd {
public:
    CUIQuickSlot() : CUIGameWnd("QUICKSLOT") {}

    void SetPage(int nPage) { m_nPage = nPage; }
    void UseSlot(int nSlot) { m_nLastUsedSlot = nSlot; }

    int m_nPage = 0;
    int m_nLastUsedSlot = -1;
};
