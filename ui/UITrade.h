#pragma once
// The player-to-player trade window: what the partner offers and what the player offers, each on a
// 5 x 6 grid, the gold both put up and the two approvals. Offers are requests the server permits;
// the exchange happens on the server and the window mirrors what its messages report.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"
#include "ui/UIItemGrid.h"

#include <cstdint>

constexpr int TRADE_GRID_COLUMNS = 5;
constexpr int TRADE_GRID_ROWS = 6;
constexpr int TRADE_GRID_CELLS = TRADE_GRID_COLUMNS * TRADE_GRID_ROWS;
constexpr int TRADE_CELL_SIZE = 33;
constexpr int TRADE_NAME_SIZE = 260;
constexpr uint32_t TRADE_GOLD_MAX = 4294967295u;

class CUITrade : public CUIGameWnd {
public:
    CUITrade();
    ~CUITrade() override;

    void OnCreate() override;
    void Render() override;
    void PostRender() override;
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // Partner, gold, registered positions, approvals and both grids emptied.
    void Reset();
    void ShowRequest(const char* pszName);
    // The server permitted the inventory item at the position: it goes on the own grid. 0 when the
    // grid has no room for it (or there is no such item).
    int RegisterItemPermit(int nInventoryIndex);
    // A running trade called off by the root: an approval withdrawn first, the window emptied and
    // hidden, the partner told.
    void Cancel();

    int IsOwnApproved() const { return m_OwnApproval.m_nPressed == 1; }
    int IsPartnerApproved() const { return m_PartnerApproval.m_nPressed == 1; }
    void SetApprovals(int bOwn, int bPartner);
    // The registered cell of an inventory position; -1 none.
    int FindRegistered(int nInventoryIndex) const;

    CUIButton m_CloseButton, m_GoldButton, m_PartnerApproval, m_OwnApproval;
    CUIItemGrid m_PartnerGrid, m_OwnGrid;
    uint32_t m_dwPartnerId = 0;
    char m_szPartnerName[TRADE_NAME_SIZE] = {};
    uint32_t m_dwPartnerGold = 0;
    uint32_t m_dwOwnGold = 0;
    int32_t m_anRegistered[TRADE_GRID_CELLS];

private:
    void PressOwnGrid();
    void PressGold();
    void PressClose();
};

extern CUITrade* g_pUITrade;

void TradeRequestAcceptCallback();
void TradeRequestRefuseCallback();
void TradeGoldInputCallback();
// The amount a gold input means: 0 for none, a zero or a negative number; capped at 4294967295.
uint32_t ParseTradeGold(const char* pszText);
