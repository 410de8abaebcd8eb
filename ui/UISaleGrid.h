#pragma once
// The goods of a stall: 32 sale slots over an 8 x 4 grid of 32 x 33 cells, slot i standing in
// cell i. The trade-room creation window and the shop-room window keep one each.

#include "net/roommessages.h"
#include "platform/wintypes.h"
#include "world/items/Item.h"

constexpr int SALE_GRID_COLUMNS = 8;
constexpr int SALE_GRID_ROWS = 4;
constexpr int SALE_CELL_WIDTH = 32;
constexpr int SALE_CELL_HEIGHT = 33;
constexpr uint32_t SALE_PRICE_MAX = 4294967295u;

class CSaleGrid {
public:
    CSaleGrid() { Clear(); }

    // Every slot free (inventory position 255), every cell empty.
    void Clear();
    // The grid's top-left corner relative to its window.
    void SetOrigin(int x, int y)
    {
        m_nX = x;
        m_nY = y;
    }
    bool IsTaken(int nSlot) const;
    // The first free slot, -1 when the grid is full.
    int FindFree() const;
    // The slot holding that inventory position, -1 for none.
    int FindInvenPos(int nInvenPos) const;
    int Count() const;
    // The cell under the screen point for a window at (left, top), -1 outside the grid.
    int CellAt(int nLeft, int nTop, int x, int y) const;
    RECT CellRect(int nLeft, int nTop, int nSlot) const;
    RECT Area(int nLeft, int nTop) const;
    // Takes the slot record (its cell set to the slot) and a copy of the item.
    void Set(int nSlot, const SaleSlot& slot, const CItem& item);
    void Free(int nSlot);
    // A new item from that inventory position into the first free slot with its price and memo;
    // the slot, or -1 when the grid is full.
    int AddNew(const CItem& item, int nInvenPos, uint32_t dwPrice, const char* pszMemo);
    // The price and memo of a taken slot; false for a free one.
    bool SetPrice(int nSlot, uint32_t dwPrice, const char* pszMemo);
    // The item icons of the taken cells.
    void RenderItems(int nLeft, int nTop);

    SaleSlot m_aSlots[ROOM_SALE_SLOTS];
    CItem m_aItems[ROOM_SALE_SLOTS];
    int m_nX = 0, m_nY = 0;
};

constexpr int SALE_REGISTERED_LINE = 1299;
constexpr COLORREF SALE_NOTICE_COLOR = 0x00FF06;

// The held item offered for sale in a grid: refusals go to both chat channels (an item from
// another window just goes back); an accepted item goes back to the inventory and is copied to
// *pItem. Its inventory position, or -1 when refused.
int TakeHeldItemForSale(const CSaleGrid& grid, CItem* pItem);
// The shop input dialog asks for the price (and an optional memo); 0 for an empty price box.
void AskSalePrice(uint32_t dwPrice, const char* pszMemo, void (*pfnOk)(), void (*pfnCancel)());
// The dialog's price and memo (empty unless its memo box is ticked); a price outside 1-4294967295
// gives the refusal and keeps the dialog.
bool ReadSalePrice(uint32_t* pdwPrice, char (&szMemo)[ROOM_SALE_MEMO_SIZE]);
void CloseSalePriceDialog();

// What the inventory asks of the two windows that list its items for sale.
class CUISaleList {
public:
    virtual ~CUISaleList() = default;
    // 1 while the window shows the own goods and one of them is that inventory position.
    int IsItemRegistered(int nIndex) const { return ShowsOwnGoods() && SaleGrid().FindInvenPos(nIndex) >= 0; }
    // The price and the memo of the own goods at that inventory position; 0 when not listed.
    int GetSaleEntry(int nIndex, unsigned int* pdwPrice, const char** ppszMemo) const
    {
        const int nSlot = SaleGrid().FindInvenPos(nIndex);
        if (nSlot < 0) return 0;
        *pdwPrice = SaleGrid().m_aSlots[nSlot].dwPrice;
        *ppszMemo = SaleGrid().m_aSlots[nSlot].szMemo;
        return 1;
    }

protected:
    virtual const CSaleGrid& SaleGrid() const = 0;
    virtual int ShowsOwnGoods() const = 0;
};

// A free sale slot record.
SaleSlot EmptySaleSlot();
// A price typed into the shop input dialog: 1 to 4294967295, else false.
bool ParseSalePrice(const char* pszText, uint32_t* pdwPrice);
