#pragma once
// The account's storage at the banker: a 10 x 12 grid on the inventory's grid code, the stored
// gold, and the moves between the inventory and the bank, each asked of the server. Index 120 is
// the hand buffer, where an item the server hands out waits to be placed.

#include "ui/UIInventory.h"

#include <cstdint>
#include <vector>

constexpr int BANK_ROWS = 12, BANK_COLUMNS = 10;
constexpr int BANK_CELLS = BANK_ROWS * BANK_COLUMNS;
constexpr int BANK_HAND_INDEX = BANK_CELLS;  // the buffer
constexpr int BANK_ITEMS = BANK_CELLS + 1;
constexpr int BANK_GOLD_DIGITS = 10;

// Where a held item would go: off the page, a free place, a swap with one item, or blocked.
enum class BankPlace { Off, Free, Swap, Blocked };

class CUIBank : public CUIInventory {
public:
    CUIBank();

    void OnCreate() override;
    void PostRender() override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* /*pSender*/, int /*nVirtualKey*/) override {}

    // The world's click on the banker: shown, centred, the inventory beside it, the mouse busy,
    // the bank's contents asked of the server.
    void Open();
    void Close();
    // The held item's target at a screen point: the place kind and the target index (the covered
    // item's index for a swap).
    BankPlace TestPlace(int x, int y, int* pnTarget, int* pnCovered) const;
    // The bank item under the point, or the buffer item for (-1, -1), into the hand; -1 for none.
    int PickUpItem(int x, int y);
    // The move into the bank completed at the drop position the hand keeps.
    void DropHeldItem();
    void MoveInvenToBank(int x, int y);
    void MoveBankToBank(int x, int y);
    // The server's list: the gold and every item at its bank index; one that does not fit is
    // logged and dropped. An item at 120 goes into the hand.
    void ReceiveList(uint32_t dwGold, const BYTE* pList, int nLength);
    // One listed item at its index; false when it does not fit.
    bool PlaceListed(int nIndex, const ItemData& data);
    // The gold dialog's amount (a 64-bit number, capped at 4294967295) taken out at once when the
    // bank holds it; 0 (the dialog stays) for an amount not above 0 or above the bank's gold.
    int Withdraw(const char* pszAmount);
    CItem& Item(int nIndex) { return m_BankItems[size_t(nIndex)]; }

    std::vector<CItem> m_BankItems;
    CUIButton m_BankGoldBtn;
    CUIButton m_BankCloseBtn;
    uint32_t m_dwGold = 0;

private:
    // The drop position kept in the hand and the place it names.
    BankPlace TakeDrop(int x, int y, int* pnTarget, int* pnCovered);
    // The request of a move into the bank, with the watchdog.
    void SendMove(int (*pfnSend)(int, int, int), int nTarget, int nCovered);
};

void BankWithdrawCallback();
