/*
 * Keeps items on a paged grid where one item may cover several cells. m_Items stores copies at the
 * index of their top left cell, while each covered cell in m_Cells points to the item and repeats
 * its origin and size, so any cell leads back to the whole item. Adding searches for free cells
 * and then marks them; removing frees the slot, the item and the cells together. The page, row and
 * column counts and the capacity must be set before OnCreate, which checks them and allocates the
 * storage. Mouse handling turns a point into an origin index and remembers the hovered item for
 * the tooltip.
 */
#include "ui/UIItemGrid.h"

#include "platform/d3ddevice.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/Player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// An item without a graphic, or with a stored size of 0, counts as one cell, so every placed item
// covers something and can be found again.
void GetItemCellSize(const CItem& item, int* pnWidth, int* pnHeight)
{
    const ItemGraphic* pLook = item.GetItemObject();
    *pnWidth = pLook ? std::max(1, int(pLook->m_bCellWidth)) : 1;
    *pnHeight = pLook ? std::max(1, int(pLook->m_bCellHeight)) : 1;
}

bool IsCountedItem(uint16_t wCode)
{
    if (wCode >= ITEM_CODE_NONE) return false;
    const int nCategory = GetItemCategory(wCode);
    return nCategory == ITEM_CAT_CONSUMABLE || (nCategory == ITEM_CAT_GENERAL && IsStackableCode(wCode));
}

// The count is set after Reset, so it ends at 0 whatever Reset puts there.
void EmptyItem(CItem& item)
{
    item.m_ItemData.Reset();
    item.m_ItemData.m_dwCount = 0;
    item.m_nSlot = -1;
}

// The code is what marks a cell as free: FindPlace looks at nothing else. CellIndexAt goes by the
// state and the item pointer instead, so all of them must be cleared together.
GridCell EmptyGridCell() { return GridCell{nullptr, -1, -1, -1, -1, -1, ITEM_CODE_NONE}; }

void DrawItemCount(const CItem& item, int x, int y)
{
    if (!IsCountedItem(item.m_ItemData.m_wCode)) return;
    CUITextDC dc;
    if (!dc.Ok()) return;
    char sz[16];
    std::snprintf(sz, sizeof sz, "%2d", int(item.m_ItemData.m_dwCount));
    TextOutA(dc.Get(), x, y, sz, int(std::strlen(sz)));
}

CUIItemGrid::CUIItemGrid()
{
    std::fill(std::begin(m_anSlots), std::end(m_anSlots), -1);
    std::fill(std::begin(m_Cells), std::end(m_Cells), EmptyGridCell());
    EmptyItem(m_PickedItem);
}

// Sets only the title, style, rectangles and links; the cells come with OnCreate. Unless
// UIS_UNLINKED is set, the parent or the window manager stores this pointer, so the object must
// not move afterwards.
int CUIItemGrid::Create(const char* pszTitle, const char*, DWORD dwStyle, const RECT* pRect, CUIWnd* pParent)
{
    std::snprintf(m_szTitle, sizeof m_szTitle, "%s", pszTitle ? pszTitle : "");
    m_dwStyle = dwStyle;
    const RECT rc = pRect ? *pRect : RECT{};
    // Children are positioned relative to the parent, whose absolute rectangle must already be
    // right: a parent at (100, 50) and a child at (10, 20) give (110, 70).
    const LONG dx = pParent ? pParent->m_rcAbsolute.left : 0, dy = pParent ? pParent->m_rcAbsolute.top : 0;
    m_rcRelative = rc;
    m_rcAbsolute = {rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
    m_rcHit = m_rcAbsolute;
    m_pParent = pParent;
    if (!(dwStyle & UIS_UNLINKED)) {
        if (pParent)
            pParent->m_Children.push_back(this);
        else if (g_pUIWndMng)
            g_pUIWndMng->m_TopLevel.push_back(this);
    }
    m_rcCreate = rc;
    m_rcGrid = m_rcAbsolute;
    return 1;
}

void CUIItemGrid::OnCreate()
{
    m_Items.clear();
    const int nCells = m_nPages * m_nCellsPerPage;
    const bool bGeometry = m_nPages > 0 && m_nRows > 0 && m_nColumns > 0 && m_nCellsPerPage == m_nRows * m_nColumns &&
                           nCells <= ITEM_GRID_MAX_CELLS;
    // Two pages of 4 rows and 5 columns need 20 cells per page and a capacity of at least 40. The
    // upper limit protects the fixed arrays m_Cells and m_anSlots.
    if (!bGeometry || m_nCapacity < nCells || m_nCapacity > ITEM_GRID_MAX_CELLS) {
        WriteLog(nullptr, 1, "item grid refused: %d pages of %d x %d, capacity %d\n", m_nPages, m_nColumns, m_nRows,
                 m_nCapacity);
        // With capacity 0, FindFreeSlot returns 0 at once and Fill stops before its first item.
        m_nCapacity = 0;
        return;
    }
    // The size must not change while items are placed, because the cells hold pointers into this
    // vector.
    m_Items.resize(size_t(m_nCapacity));
    ClearAll();
    Reset();
}

void CUIItemGrid::ClearAll()
{
    for (CItem& item : m_Items) EmptyItem(item);
    std::fill(std::begin(m_anSlots), std::end(m_anSlots), -1);
    std::fill(std::begin(m_Cells), std::end(m_Cells), EmptyGridCell());
    // The hovered item may be one of those just emptied, so the pointer is dropped with them.
    m_pHovered = nullptr;
}

void CUIItemGrid::Reset()
{
    EmptyItem(m_PickedItem);
    m_PickedCell = GridCell{};
    m_nState = 0;
    m_nPickedIndex = -1;
}

// Takes the first fit, page by page, row by row, from left to right. The outputs are written only
// on success.
int CUIItemGrid::FindPlace(const CItem& item, int* pnPage, int* pnColumn, int* pnRow) const
{
    if (!IsReady()) return 0;
    int w = 1, h = 1;
    GetItemCellSize(item, &w, &h);
    // The loop limits keep the item inside one page: with 5 columns, an item 2 wide is tried at
    // columns 0 to 3. An item larger than the page fits nowhere and gives 0.
    for (int page = 0; page < m_nPages; ++page)
        for (int row = 0; row + h <= m_nRows; ++row)
            for (int column = 0; column + w <= m_nColumns; ++column) {
                bool bFree = true;
                for (int y = row; y < row + h && bFree; ++y)
                    for (int x = column; x < column + w && bFree; ++x)
                        bFree = m_Cells[page * m_nCellsPerPage + y * m_nColumns + x].m_wCode >= ITEM_CODE_NONE;
                if (!bFree) continue;
                *pnPage = page;
                *pnColumn = column;
                *pnRow = row;
                return 1;
            }
    return 0;
}

// Checks the borders but not whether the cells are free, so the caller must have found the place
// first. With bCopy 0 the cells point at the caller's own item, which must then live as long as
// they do.
void CUIItemGrid::Place(CItem* pItem, int nPage, int nColumn, int nRow, int bCopy)
{
    if (!pItem || !IsReady() || nPage < 0 || nPage >= m_nPages || nColumn < 0 || nRow < 0) return;
    int w = 1, h = 1;
    GetItemCellSize(*pItem, &w, &h);
    if (nColumn + w > m_nColumns || nRow + h > m_nRows) return;
    // With 20 cells per page and 5 columns, page 1, row 2, column 3 is 20 + 10 + 3 = 33.
    const int nOrigin = nPage * m_nCellsPerPage + nRow * m_nColumns + nColumn;
    CItem* pTarget = pItem;
    if (bCopy) {
        m_Items[size_t(nOrigin)].Assign(*pItem);
        pTarget = &m_Items[size_t(nOrigin)];
    }
    for (int y = nRow; y < nRow + h; ++y)
        for (int x = nColumn; x < nColumn + w; ++x)
            m_Cells[nPage * m_nCellsPerPage + y * m_nColumns + x] =
                GridCell{pTarget, 1, nColumn, nRow, w, h, pItem->m_ItemData.m_wCode};
}

void CUIItemGrid::PlaceAt(CItem* pItem, int nIndex, int bCopy)
{
    if (!CellOnGrid(nIndex)) return;
    // Reverses the origin formula: with 20 cells per page and 5 columns, 33 is page 1 and 13
    // within it, so column 3 and row 2.
    const int nInPage = nIndex % m_nCellsPerPage;
    Place(pItem, nIndex / m_nCellsPerPage, nInPage % m_nColumns, nInPage / m_nColumns, bCopy);
}

int CUIItemGrid::AddItem(const CItem& item)
{
    int page = 0, column = 0, row = 0;
    if (!FindPlace(item, &page, &column, &row)) return 0;
    // The const_cast is harmless because with bCopy 1 the item is only read.
    Place(const_cast<CItem*>(&item), page, column, row, 1);
    return 1;
}

int CUIItemGrid::FindFreeCell(int* pnIndex, const CItem& item) const
{
    int page = 0, column = 0, row = 0;
    if (!FindPlace(item, &page, &column, &row)) return 0;
    *pnIndex = page * m_nCellsPerPage + row * m_nColumns + column;
    return 1;
}

// A full grid gives m_nCapacity, not -1, so callers must compare against that.
int CUIItemGrid::FindFreeSlot() const
{
    for (int i = 0; i < m_nCapacity; ++i)
        if (m_anSlots[i] == -1) return i;
    return m_nCapacity;
}

// Slots are numbered in the order of the items and are separate from cell indexes. Only the slot
// list is reset here; items already on the grid keep their cells.
void CUIItemGrid::Fill(int nCount, CItem* pItems)
{
    std::fill(std::begin(m_anSlots), std::end(m_anSlots), -1);
    if (!pItems) return;
    for (int i = 0; i < nCount; ++i) pItems[i].m_nSlot = -1;
    for (int i = 0; i < nCount; ++i) {
        const int nSlot = FindFreeSlot();
        if (nSlot >= m_nCapacity) break;
        // Must come before AddItem, which stores a copy: RemoveItem later reads the slot from that
        // copy to free it.
        pItems[i].m_nSlot = nSlot;
        if (!AddItem(pItems[i])) continue;
        m_anSlots[nSlot] = nSlot;
    }
}

// Expects the index of an item's top left cell, as HitTest returns it, since the copy is stored
// only there.
int CUIItemGrid::RemoveItem(int nIndex)
{
    if (!CellOnGrid(nIndex) || nIndex >= int(m_Items.size())) return 0;
    CItem& item = m_Items[size_t(nIndex)];
    // Has to run before EmptyItem, which sets m_nSlot to -1.
    if (item.m_nSlot >= 0 && item.m_nSlot < ITEM_GRID_MAX_CELLS) m_anSlots[item.m_nSlot] = -1;
    const GridCell cell = m_Cells[nIndex];
    EmptyItem(item);
    if (cell.m_nState == 1 && cell.m_nOriginColumn >= 0)
        FreeCells(nIndex / m_nCellsPerPage, cell.m_nOriginColumn, cell.m_nOriginRow, 1, cell.m_nWidth, cell.m_nHeight);
    return 1;
}

void CUIItemGrid::FreeCells(int nPage, int nColumn, int nRow, int nPages, int nWidth, int nHeight)
{
    // Each range is cut to the grid, so an area reaching over the edge frees only the part inside.
    for (int p = std::max(0, nPage); p < std::min(m_nPages, nPage + nPages); ++p)
        for (int y = std::max(0, nRow); y < std::min(m_nRows, nRow + nHeight); ++y)
            for (int x = std::max(0, nColumn); x < std::min(m_nColumns, nColumn + nWidth); ++x)
                m_Cells[p * m_nCellsPerPage + y * m_nColumns + x] = EmptyGridCell();
}

int CUIItemGrid::CellIndexAt(int x, int y) const
{
    if (!IsReady() || m_nCellWidth <= 0 || m_nCellHeight <= 0) return -1;
    const int dx = x - m_rcHit.left, dy = y - m_rcHit.top;
    // Division rounds toward zero, so without this test a point just left of the grid would count
    // as column 0.
    if (dx < 0 || dy < 0) return -1;
    const int nColumn = dx / m_nCellWidth, nRow = dy / m_nCellHeight;
    // A point past the last column or row would land in the next row or page.
    if (nColumn >= m_nColumns || nRow >= m_nRows) return -1;
    const int nPageBase = std::clamp(m_nPage, 0, m_nPages - 1) * m_nCellsPerPage;
    const GridCell& cell = m_Cells[nPageBase + nRow * m_nColumns + nColumn];
    if (cell.m_nState != 1 || !cell.m_pItem) return -1;
    // Every cell of an item gives the same index: if a 2 x 2 item starts at column 1, row 0, a
    // point on column 2, row 1 of page 0 returns 1.
    return nPageBase + cell.m_nOriginRow * m_nColumns + cell.m_nOriginColumn;
}

// A point outside the rectangle leaves m_nPickedIndex as it was, while a free cell inside sets it
// to -1.
int CUIItemGrid::HitTest(int x, int y)
{
    if (x < m_rcHit.left || x >= m_rcHit.right || y < m_rcHit.top || y >= m_rcHit.bottom) return -1;
    m_nPickedIndex = CellIndexAt(x, y);
    return m_nPickedIndex;
}

// Copies the item and its cell but leaves both on the grid; taking it away is a separate
// RemoveItem.
int CUIItemGrid::Pick(int x, int y)
{
    const int nIndex = HitTest(x, y);
    if (nIndex < 0) return nIndex;
    m_PickedItem.Assign(*m_Cells[nIndex].m_pItem);
    m_PickedCell = m_Cells[nIndex];
    return nIndex;
}

void CUIItemGrid::RenderItems()
{
    if (!IsReady()) return;
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (pDevice) pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    const int nPageBase = std::clamp(m_nPage, 0, m_nPages - 1) * m_nCellsPerPage;
    // Visits only top left cells, so an item covering several cells is drawn once.
    auto forEachOrigin = [&](auto&& fn) {
        for (int row = 0; row < m_nRows; ++row)
            for (int column = 0; column < m_nColumns; ++column) {
                const GridCell& cell = m_Cells[nPageBase + row * m_nColumns + column];
                if (cell.m_pItem && cell.m_nOriginColumn == column && cell.m_nOriginRow == row && HasItem(*cell.m_pItem))
                    fn(cell, column, row);
            }
    };
    forEachOrigin([&](const GridCell& cell, int column, int row) {
        // The position passed is the middle of the covered area: with cells 32 wide, an item 2
        // wide at column 1 is drawn at 32 + 32 = 64 from the left.
        cell.m_pItem->InvenItemRender(m_rcGrid.left + m_nCellWidth * column + ((m_nCellWidth * cell.m_nWidth) >> 1),
                                      m_rcGrid.top + m_nCellHeight * row + ((m_nCellHeight * cell.m_nHeight) >> 1), 0, 0);
    });
    if (g_pGraphics) g_pGraphics->RestartScene();
    // Counts get a second pass after all the items, so that no neighbouring item is drawn over
    // them.
    forEachOrigin([&](const GridCell& cell, int column, int row) {
        DrawItemCount(*cell.m_pItem, m_rcGrid.left + m_nCellWidth * column, m_rcGrid.top + m_nCellHeight * row);
    });
    if (pDevice) pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
}

void CUIItemGrid::RenderTooltip(int nFlags)
{
    DescribeItemAt(m_pHovered, m_anAnchor, nFlags);
}

void CUIItemGrid::OnMoved(CUIWnd*, int, int) { m_rcGrid = m_rcAbsolute; }

void CUIItemGrid::OnMouseMove(CUIWnd*, int x, int y)
{
    // Cleared first, so every early return below leaves nothing hovered.
    m_pHovered = nullptr;
    m_nMouseX = x;
    m_nMouseY = y;
    if (x < m_rcHit.left || x >= m_rcHit.right || y < m_rcHit.top || y >= m_rcHit.bottom) return;
    const int nIndex = CellIndexAt(x, y);
    // While m_nState is non-zero no item becomes hovered, so no tooltip is offered.
    if (nIndex < 0 || m_nState) return;
    const GridCell& cell = m_Cells[nIndex];
    m_pHovered = cell.m_pItem;
    // The anchor is taken from the item's origin and size, not from the cell under the mouse, so
    // it stays still while the mouse moves across one item.
    const int nCentre = m_rcHit.left + m_nCellWidth * cell.m_nOriginColumn + ((m_nCellWidth * cell.m_nWidth) >> 1);
    const int nTop = m_rcHit.top + m_nCellHeight * cell.m_nOriginRow;
    m_anAnchor[0] = m_anAnchor[2] = nCentre;
    m_anAnchor[1] = nTop;
    m_anAnchor[3] = nTop + m_nCellHeight * cell.m_nHeight;
}
