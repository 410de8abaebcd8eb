#pragma once
// The window that pays experience for one level of a weapon that has been given life: the weapon
// now and after the raise, the experience needed, owned and missing or left over, and the request.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"
#include "world/items/ItemTable.h"

#include <cstdint>

constexpr int EXP_TO_ITEM_MAX_LEVEL = 7;  // a weapon at this level takes no more experience
constexpr int EXP_TO_ITEM_STATS = 3;      // minimum damage, maximum damage, magic

// A weapon's three upgrade bonuses at a level (row type x 100 + grade, column level - 1); zeros at
// level 0 and outside the table.
void GetWeaponUpgradeBonus(int nType, int nGrade, int nLevel, int (&anBonus)[EXP_TO_ITEM_STATS]);

class CUIExpToItem : public CUIGameWnd {
public:
    void OnCreate() override;
    void Render() override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // Opens the window for the inventory item; 0 after the refusal line when the item cannot
    // take experience.
    int Open(int nPosition, const ItemData& data);
    // The server's permit: the item at the stored position gains its level, the experience is paid.
    void Permit();
    // The distribute button: the request, once, while the experience is enough.
    void Distribute();
    void Close();

    CUIButton m_CloseButton;
    CUIButton m_DistributeButton;
    int32_t m_nPosition = -1;
    ItemData m_ItemData{ITEM_CODE_NONE, 0, 0, 1, 0, 0, 0};
    int32_t m_bPending = 0;
    uint32_t m_dwNeededExp = 0;
    int32_t m_nLevel = 0;
    char m_szName[32] = {};
    int16_t m_asStats[EXP_TO_ITEM_STATS] = {};
    int16_t m_asRaisedStats[EXP_TO_ITEM_STATS] = {};
};
