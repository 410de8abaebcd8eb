#pragma once
// The invisible control that lays items of several cells' size out on a paged grid of equal cells:
// it finds room for an item, tells which item lies under a point, keeps the hovered item for the
// description and draws the icons with their stack counts. The owner sets the geometry before
// OnCreate, forwards OnMoved and OnMouseMove, and calls RenderItems and RenderTooltip from its own
// render.

#include "ui/HeldItem.h"
#include "ui/UIWnd.h"

#include <vector>

constexpr int ITEM_GRID_MAX_CELLS = 200;  // cells over all pages, and slot marks

inline bool HasItem(const CItem& item) { return item.m_ItemData.m_wCode < ITEM_CODE_NONE; }
// The item's footprint in cells from its look. A look of less than one cell (or none) counts as
// 1 x 1, so the item still covers a cell that can be hovered and picked.
void GetItemCellSize(const CItem& item, int* pnWidth, int* pnHeight);
// Consumables and general items whose record marks them stackable show and merge their counts.
bool IsCountedItem(uint16_t wCode);
// Empties an item object: no item, count 0, slot -1.
void EmptyItem(CItem& item);
// An empty cell record.
GridCell EmptyGridCell();
// The count "%2d" in white with UI font 0 at a screen point.
void DrawItemCount(const CItem& item, int x, int y);

class CUIItemGrid : public CUIWnd {
public:
    CUIItemGrid();

    // The rectangle is {left, top, right, bottom} relative to the parent.
    int Create(const char* pszTitle, const char* pszFile, DWORD dwStyle, const RECT* pRect, CUIWnd* pParent) override;
    // Allocates the items; a geometry of more than 200 cells or a capacity outside
    // pages x cells per page .. 200 leaves the grid without items (every operation refuses).
    void OnCreate() override;
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void Render() override {}

    void ClearAll();
    void Reset();
    int FindPlace(const CItem& item, int* pnPage, int* pnColumn, int* pnRow) const;
    void Place(CItem* pItem, int nPage, int nColumn, int nRow, int bCopy);
    void PlaceAt(CItem* pItem, int nIndex, int bCopy);
    int AddItem(const CItem& item);
    int FindFreeCell(int* pnIndex, const CItem& item) const;
    int FindFreeSlot() const;
    void Fill(int nCount, CItem* pItems);
    int RemoveItem(int nIndex);
    void FreeCells(int nPage, int nColumn, int nRow, int nPages, int nWidth, int nHeight);
    int CellIndexAt(int x, int y) const;
    int HitTest(int x, int y);
    int Pick(int x, int y);
    void RenderItems();
    using CUIWnd::RenderTooltip;
    void RenderTooltip(int nFlags);

    bool IsReady() const { return !m_Items.empty(); }
    int CellCount() const { return m_nPages * m_nCellsPerPage; }

    int m_nMouseX = 0, m_nMouseY = 0;
    int m_nCellWidth = 0, m_nCellHeight = 0;
    int m_nPages = 0;
    int m_nRows = 0, m_nColumns = 0;
    int m_nCellsPerPage = 0;
    int m_nCapacity = 0;
    RECT m_rcGrid{};    // screen rectangle, refreshed by OnMoved
    RECT m_rcCreate{};  // relative to the parent
    std::vector<CItem> m_Items;  // the item whose footprint starts at cell i is m_Items[i]
    int m_anSlots[ITEM_GRID_MAX_CELLS];
    GridCell m_Cells[ITEM_GRID_MAX_CELLS];
    CItem m_PickedItem;
    CItem* m_pHovered = nullptr;
    GridCell m_PickedCell{};
    int m_nPickedIndex = -1;
    int m_nPage = 0;
    int m_anAnchor[4] = {};  // centre x, top, centre x, bottom (screen)

private:
    bool CellOnGrid(int nIndex) const { return nIndex >= 0 && nIndex < CellCount(); }
};
