#pragma once
// The own character's bag and equipment window: the 96-cell grid in two pages, the twelve
// equipment slots around a preview of the character, the gold, and the description box under the
// hovered item. Mouse actions become item requests; each is completed when the server's permit
// arrives. The bank derives from it and reuses the grid code with a geometry of its own.

#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIButton.h"
#include "ui/UIChatLog.h"
#include "ui/UIGameWnd.h"

#include <string>
#include <vector>

constexpr int INVEN_CELL_SIZE = 32;
constexpr int INVEN_PAGES = 2;
constexpr int INVEN_ROWS = 8;
constexpr int INVEN_COLUMNS = 6;
constexpr int INVEN_CELLS_PER_PAGE = INVEN_ROWS * INVEN_COLUMNS;
constexpr int INVEN_CELLS = INVEN_PAGES * INVEN_CELLS_PER_PAGE;
constexpr int INVEN_BUFFER = INVEN_CELLS;  // where an item displaced by a swap waits
constexpr int INVEN_EQUIP_SLOTS = 12;
constexpr int ITEM_STACK_MAX = 30;
constexpr int ITEM_NOT_COVERED = 255;  // "all cells free" in the move requests
constexpr int INVEN_ITEM_SOUND = 10;
constexpr int INVEN_GHOST_ALPHA = 0x82;

// Flags of the item description.
enum ItemDescFlags : int {
    DESC_PREVIEW_LEVELS = 0x0F,
    DESC_FULL_PRICE = 0x10,
    DESC_OWN_SHOP = 0x20,
    DESC_VISITED_SHOP = 0x40,
};

// One line of the description box as it was given.
struct ItemDescLine {
    std::string text;
    COLORREF crColor;
    int bNewLine;
};

// The page switch: its left half selects page 0 (state 2), its right half page 1 (state 1).
class CUIInvenPageBtn : public CUIButton {
public:
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
};

class CUIInventory : public CUIGameWnd {
public:
    explicit CUIInventory(const char* pszSection = "INVENTORY");

    void OnCreate() override;
    void PostRender() override;
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    // Item use: the right click on the grid uses the item under the mouse.
    void OnRButtonDown(CUIWnd* pSender, int x, int y) override;
    // The use of the item at a grid position (nothing for an empty or outside position).
    void UseInventoryItem(int nIndex);
    // 1 when a teleport to the destination record may start, else 0 after a message.
    int CanTeleport(int nDestination);
    // The server's permits for the use at an inventory position.
    void UseConsumablePermit(int nIndex);
    void UseSpecialPermit(int nIndex);
    // The gold dialog's OK: the amount to the open bank or to the ground.
    static void OnMoneyDialogOk();
    // The dialog's text as an amount; 0 when nothing happens (the dialog then stays).
    static int ApplyMoneyAmount(const char* pszText);

    // Grid operations (this window, the bank, the trade, shop-room and upgrade windows, the
    // permit handlers). Indexes are anchor cells column + row x columns + page x cells per page.
    void ClearGrid();
    void ClearCells(int nPage, int nColumn, int nRow, int nPages, int nWidth, int nHeight);
    void ClearItemCells(int nIndex);
    // 0 when the rectangle of the item at (page, column, row) leaves the page; else the free cells
    // of the rectangle, the items of the page it intersects, and the anchor of the last of them.
    int CheckPlace(int* pnFree, int* pnOverlaps, int* pnOtherIndex, int nPage, int nColumn, int nRow,
                   const CItem& item) const;
    void PlaceItem(CItem* pItem, int nPage, int nColumn, int nRow, int bCopy);
    int FindPlace(int* pnPage, int* pnColumn, int* pnRow, const CItem& item) const;
    int AddItem(const CItem& item) { return AddItemEx(const_cast<CItem*>(&item), 1); }
    int AddItemEx(CItem* pItem, int bCopy);
    void PlaceItemAt(CItem* pItem, int nIndex, int bCopy);
    int FindFreeCell(int* pnIndex, const CItem& item) const;
    int FindFreeSlot() const;
    int RemoveItem(int nIndex);
    int CheckLayout();
    void RebuildGrid();
    int ItemIndexAt(int x, int y) const;
    int IsEquipped(int nCategory, int nIndex) const;

    // Item actions.
    void PickUpItem(int x, int y);
    void PickUpEquipment(int nSlot);
    int CanEquip(int* pnSlot) const;
    void MoveInvenToInven(int x, int y);
    void MoveEquipToInven(int x, int y);
    void MoveBankToInven(int x, int y);
    void MoveInvenToEquip(int nSlot);
    void MoveEquipToEquip(int nSlot);
    // Puts the held item back where it came from; 0 while a request is pending.
    int ReturnHeldItem();

    // Completions of the permits.
    void DropHeldItem();
    void ApplyEquipChange();

    // The description of the hovered item at its anchor, built and drawn now.
    void BuildItemDescription(int nFlags);
    // The held item's icon at the mouse position (equipment, inventory and bank items).
    void RenderHeldItem(int x, int y);

    // Binds the window to the own player's items once: consistent items stay, others are sorted.
    void AutoSort();
    int SortItems();
    static bool CompareWidth(const CItem* a, const CItem* b);
    static bool CompareHeight(const CItem* a, const CItem* b);

    // The item table's index that the inventory's registered-for-sale lists name.
    int IsRegistered(int nIndex) const;

    CUIInvenPageBtn m_PageBtn;
    CUIButton m_ViewBtn, m_UpgradeBtn, m_TradeBtn, m_GoldBtn, m_CloseBtn;
    CUIChatLog m_Desc;
    int m_bBound = 0;
    int m_nMouseX = 0, m_nMouseY = 0;
    int m_nCellSize = INVEN_CELL_SIZE;
    int m_nPages = INVEN_PAGES;
    int m_nRows = INVEN_ROWS;
    int m_nColumns = INVEN_COLUMNS;
    int m_nCellsPerPage = INVEN_CELLS_PER_PAGE;
    int m_nCells = INVEN_CELLS;
    int m_nSlots = INVEN_EQUIP_SLOTS;
    RECT m_rcGrid{};
    RECT m_rcGridRelative{230, 45, 423, 301};
    RECT m_rcSlots[INVEN_EQUIP_SLOTS]{};
    RECT m_rcSlotsRelative[INVEN_EQUIP_SLOTS]{};
    CItem* m_pItems = nullptr;  // the own player's items: 0..cells-1 anchored there, cells the buffer
    std::vector<int> m_anAnchorMap;   // cells + 1 entries: the index while used or reserved, else -1
    std::vector<GridCell> m_Cells;    // cells + 1 records, the buffer's last
    CItem* m_pHovered = nullptr;
    int m_anAnchor[4] = {};  // centre x, top, centre x, bottom (screen)
    int m_nPage = 0;
    // What the last description gave the box (line by line, for the tests and the benchmark).
    std::vector<ItemDescLine> m_DescLines;
    int m_nHeldItemRenders = 0;

protected:
    // A geometry of the grid (the bank's own); the tables are sized for it and cleared.
    void SetGridGeometry(int nPages, int nRows, int nColumns, const RECT& rcGridRelative);
    int BufferIndex() const { return m_nCells; }
    bool OnGrid(int nIndex) const { return nIndex >= 0 && nIndex < m_nCells; }
    // The held item's rectangle centred on the point: its page, column and row; false off the grid.
    void TargetAt(int x, int y, const CItem& item, int* pnColumn, int* pnRow) const;
    int AnchorIndex(int nPage, int nColumn, int nRow) const { return nColumn + nRow * m_nColumns + nPage * m_nCellsPerPage; }
    // The item the player's table keeps at an index (null without a table).
    CItem* TableItem(int nIndex) const;

private:
    void ComputeScreenRects();
    // Placeable: CheckPlace succeeds and at most one item is covered, which is not for sale.
    // nCovered is the covered anchor or -1 when all cells are free.
    bool FindTarget(int x, int y, int* pnAnchor, int* pnCovered) const;
    // The held item's move to the target under the mouse through the sender (source, target,
    // covered or 255); 0 when the target does not take it.
    int SendHeldToInven(int x, int y, int (*pfnSend)(int, int, int));
    void HideWindow();
    void DescribeWeapon(const CItem& item, int nFlags);
    void DescribeArmour(const CItem& item);
    void DescribeSpecial(const CItem& item);
    void DescribeSale(const CItem& item, int nFlags);
    void AddDescLine(const char* pszText, COLORREF crColor, int bNewLine = 1);
    void PlaceDescription();
    void RenderGold();
    void RenderPlacement();
    void RenderEquipment();
};

