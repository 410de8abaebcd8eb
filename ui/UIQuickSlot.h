#pragma once
// The quick-slot bar: 16 shortcut slots in two pages of eight, each holding an inventory consumable
// or a skill. Items and skills are dropped on a slot; F1-F8 or a right click use the slot of the
// current page. The slots live in the layout file with the bar's place.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

#include <cstdint>
#include <utility>
#include <vector>

class CItem;

constexpr int QUICK_SLOT_COUNT = 8;  // buttons of one page
constexpr int QUICK_SLOT_PAGES = 2;
constexpr int QUICK_SLOT_TOTAL = QUICK_SLOT_COUNT * QUICK_SLOT_PAGES;
constexpr int QUICK_INVENTORY_CELLS = 96;  // item slots name positions 0-95; 96 is the buffer

enum QuickSlotType : int32_t {
    QUICK_EMPTY = -1,
    QUICK_ITEM = 0,
    QUICK_SKILL = 1,
};

struct QuickSlotRecord {
    int32_t nReserved = 0;
    int32_t nType = QUICK_EMPTY;
    int32_t nIndex = -1;  // inventory position or skill number
};

// The page switch: its upper half selects page 0 (frame 2), its lower half page 1 (frame 1).
class CUIQuickPageBtn : public CUIWnd {
public:
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
};

class CUIQuickSlot : public CUIGameWnd {
public:
    CUIQuickSlot() : CUIGameWnd("QUICKSLOT") {}

    // The layout and slots, then style visible + draggable; the eight slots and the page switch.
    void OnCreate() override;
    void SaveLayout(const char* pszSection) override;
    void LoadLayout(const char* pszSection) override;
    void PostRender() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnRButtonDown(CUIWnd* pSender, int x, int y) override;

    void SetPage(int nPage);
    // Uses slot i (0-7) of the current page.
    void UseSlot(int nButton);
    // The first item slot naming the inventory position, or -1.
    int FindIndex(int nPosition) const;
    // The first item slot naming nFrom names nTo instead.
    void RemapIndex(int nFrom, int nTo);
    // Every item slot emptied (the inventory was sorted).
    void ClearInventoryEntries();
    // The slot's record; null outside 0-15.
    QuickSlotRecord* GetSlot(int nSlot);

    int m_nPage = 0;
    int m_nLastUsedSlot = -1;  // the button F1-F8 or the right click used last
    QuickSlotRecord m_aSlots[QUICK_SLOT_TOTAL];
    CUIButton m_aButtons[QUICK_SLOT_COUNT];
    CUIQuickPageBtn m_PageBtn;

private:
    int ButtonOf(const CUIWnd* pSender) const;
    void DropOnSlot(int nSlot);
    void EmptySlot(int nSlot);
    // The slot's item as drawn now: the held item while it comes from that position, else the
    // inventory's consumable; null (and the slot emptied) for anything else.
    CItem* SlotItem(int nSlot, bool* pbHeld);
    void RenderSlotIcons();
    void RenderSkillIcon(int nSkill, const RECT& rcSlot);
    void RenderSlotTexts();
    void RenderSlotTooltip();
};

// Whether the own character has learned the skill (a number inside the skill table, level above 0).
bool IsSkillLearned(int nSkill);
