#pragma once
// The upgrade window: a weapon (giving it life, then raising it with soul stones) or a piece of
// armour in slot 0, one material in slots 1-4, a request, a three-second progress bar and the
// server's outcome. It takes the crafting window's place and saves no layout of its own.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

#include <cstdint>

class CItem;
class IDirectDrawSurface7;

constexpr int UPGRADE_SLOT_COUNT = 5;
constexpr int UPGRADE_MODE_CLOSED = 0;
constexpr int UPGRADE_MODE_WEAPON = 1;
constexpr int UPGRADE_MODE_ARMOUR = 2;
constexpr DWORD UPGRADE_PROGRESS_MS = 3000;
constexpr DWORD UPGRADE_STATUS_MS = 3000;
constexpr int UPGRADE_PROGRESS_WIDTH = 187;
constexpr int UPGRADE_MAX_LEVEL = 15;  // the level bits of the item flags

// The material (general item index) an item in slot 0 needs: 3 gives a weapon of level 0 life,
// 4-8 by the grade of its record (25, 45, 65, 85); -1 for no weapon or armour record.
int GetUpgradeMaterialIndex(int nMode, const CItem& item);
// The progress bar's width after this long.
int GetUpgradeProgressWidth(DWORD dwElapsed);

class CUIUpgrade : public CUIGameWnd {
public:
    CUIUpgrade() : CUIGameWnd("MAKING", false) {}
    ~CUIUpgrade() override;

    void OnCreate() override;
    void Render() override;
    // A window hidden while busy (the root closing its windows) still takes its outcome.
    void RenderHidden() override { ShowResultWhenDue(); }
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    void OpenWeapon();
    void OpenArmor();
    void Reset();
    void SetResult(int nLevel);

    // The slot (0-4) under a screen point, -1 none.
    int SlotAt(int x, int y) const;
    // 0 when the mode accepts the item from that inventory position in the slot, else the line of
    // the refusal (-1 for a position outside the inventory, refused without a line).
    int CheckSlot(int nSlot, const CItem& item, int nPosition) const;
    // Places the held inventory item in the slot, or empties the slot with an empty hand; the held
    // item goes back to the inventory either way.
    void PlaceHeld(int nSlot);
    // The upgrade button: the request, or the status line that refuses it.
    void StartUpgrade();
    // The outcome once it has come and 3001 ms have passed since the request.
    void ShowResultWhenDue();
    void SetStatus(const char* pszText);

    CUIButton m_CloseButton;
    CUIButton m_UpgradeButton;
    CUIButton m_aTabs[2];
    uint8_t m_byLevel = 0;  // of the item in slot 0
    int32_t m_anPosition[UPGRADE_SLOT_COUNT] = {-1, -1, -1, -1, -1};
    int16_t m_asIndex[UPGRADE_SLOT_COUNT] = {-1, -1, -1, -1, -1};
    int16_t m_asCategory[UPGRADE_SLOT_COUNT] = {-1, -1, -1, -1, -1};
    static const RECT s_aSlotRects[UPGRADE_SLOT_COUNT];  // relative to the window
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    int32_t m_bBusy = 0;
    int32_t m_bResult = 0;
    uint8_t m_byResultLevel = 0;
    DWORD m_dwProgressStart = 0;
    char m_szStatus[UI_TEXT_SIZE] = {};
    DWORD m_dwStatusTime = 0;
    int32_t m_nMode = UPGRADE_MODE_CLOSED;
    int m_nMaterialSlot = -1;  // the slot whose material the request uses
    IDirectDrawSurface7* m_pProgress = nullptr;
    const CItem* m_pTooltipItem = nullptr;
    int m_anTooltipAnchor[4] = {};

private:
    void ClearSlot(int nSlot);
    void Open(int nMode, int nTitleLine);
    void EndRequest();
};
