#pragma once
// The NPC dialog (job, name, greeting and up to four menu buttons acting by the NPC's menu codes)
// and the NPC shop it opens.

#include "ui/UIButton.h"
#include "ui/UIDialogs.h"
#include "ui/UIGameWnd.h"
#include "ui/UIItemGrid.h"

#include <string>

#include <cstdint>
#include <vector>

class CNpc;
struct NpcTableEntry;

constexpr int NPC_MENU_BUTTON_COUNT = 4;
constexpr int NPC_MENU_CODE_COUNT = 16;
constexpr int NPC_MENU_SPECIAL_TRADE = 13;
constexpr int NPC_MENU_TITLE_LINE = 467;  // + code
constexpr int NPC_JOB_BANKER = 7;

// Stat correction: possible from this level on, priced by the levels above it.
constexpr int STAT_CORRECTION_MIN_LEVEL = 21;
int64_t GetStatCorrectionPrice(int nLevel);

class CUINpcDlg : public CUIGameWnd {
public:
    void OnCreate() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // The world's click on an NPC with a menu: shown, in front, filled.
    void Open(DWORD dwNpcId, const CNpc* pNpc);
    // Fills the dialog from the NPC's table entry.
    void SetNpc(DWORD dwNpcId, const CNpc* pNpc);
    void SetNpcEntry(DWORD dwNpcId, int nTableIndex, const NpcTableEntry* pEntry);
    // The table entry of the NPC shown (null when the map's table no longer has it).
    const NpcTableEntry* GetEntry() const;
    // What menu button i does: its code's action, only below the menu count.
    void RunMenu(int nButton);

    DWORD m_dwNpcId = 0;
    int32_t m_nTableIndex = -1;
    char m_szJob[UI_TEXT_SIZE] = {};
    char m_szName[UI_TEXT_SIZE] = {};
    char m_szText[UI_TEXT_SIZE] = {};
    uint8_t m_byMenuCount = 0;
    std::vector<uint8_t> m_MenuCodes;  // a copy: the map's table may be reloaded while open
    CUIButton m_CloseButton;
    CUIButton m_aMenuButtons[NPC_MENU_BUTTON_COUNT];
};

// The menu codes' actions in this window, by code (null: no action here). Guild codes 7, 14, 15
// join with the guild dialogs.
using NpcMenuAction = void (*)(CUINpcDlg& dlg);
extern NpcMenuAction g_apfnNpcMenuActions[NPC_MENU_CODE_COUNT];

void OpenNpcShop(CUINpcDlg& dlg);
void OfferStatCorrection(CUINpcDlg& dlg);
void StatCorrectionAcceptCallback();
void StatCorrectionCloseCallback();

constexpr int NPC_SHOP_PAGE_KINDS = 8;
constexpr int NPC_SHOP_TAB_LINE = 483;  // + page kind
constexpr int NPC_SHOP_COLUMNS = 8, NPC_SHOP_ROWS = 10;
constexpr int NPC_SHOP_ITEMS = NPC_SHOP_COLUMNS * NPC_SHOP_ROWS;

// What the shop pays for an item the player sells (a quarter of the price, times the count for
// stacks; a bounty pays its own amount) and asks for an item it sells; 64 bits, never wrapped.
int64_t GetNpcSalePrice(const CItem& item, int* pnLine);
int64_t GetNpcBuyPrice(const CItem& item);
// The refusal line of an item the shop does not buy (846-849), 0 when it buys it.
int GetNpcSaleRefusal(const CItem& item);

class CUINpcShop : public CUIGameWnd {
public:
    CUINpcShop();
    ~CUINpcShop() override;

    void OnCreate() override;
    void PostRender() override;
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // Opens on the NPC dialog's NPC: page 0, its tabs.
    void Open();
    void SetupPages();
    // The grid emptied and filled with a page of the NPC's table entry (at most 80 items).
    void ShowPage(int nPage);
    // The shop's question centred on it, in front and modal.
    void Ask(const std::string& text, UIDialogCallback pfnOk, UIDialogCallback pfnCancel);
    // The index of the selected item on the current page (code and count compared), -1 none.
    int FindOnPage(const CItem& item) const;
    const NpcTableEntry* Entry() const;
    void Close();

    // The shop's own confirmation; while it shows, the held item is not drawn.
    CUICommDlg m_ConfirmDlg;
    CUIButton m_aTabs[NPC_SHOP_PAGE_KINDS];
    CUIButton m_CloseButton;
    CUIItemGrid m_Grid;
    int32_t m_nPage = 0;
    int32_t m_nPagesShown = 0;
    int32_t m_anPageMap[NPC_SHOP_PAGE_KINDS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    CItem m_Selected;  // the item the question is about
};

extern CUINpcShop* g_pUINpcShop;

void NpcShopBuyCallback();
void NpcShopSellCallback();
void NpcShopCancelCallback();
void NpcShopCloseDialogCallback();
