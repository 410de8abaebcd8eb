/*
 * Lays the player's items out on a paged grid, shows the worn equipment beside it, and turns mouse
 * positions into items. AutoSort must run first with a player present: it points m_pItems at the
 * player's own array, checks the stored positions and fills m_Cells, where each covered cell names
 * its item, origin and size. Placement, hit tests and drawing then work from those cells, while
 * m_anAnchorMap records only the indices where items start. One entry beyond the grid serves as
 * the buffer for a held item. Mouse moves leave the hovered item and its anchor behind for
 * PostRender, which draws in a fixed order of depth clears and camera presets.
 */
#include "ui/UIInventory.h"

#include "net/nethost.h"
#include "platform/d3ddevice.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "ui/FormatNumber.h"
#include "ui/UIItemGrid.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstring>

namespace {

struct EquipSlotRow {
    RECT rc;        // relative to the window
    int nWidth;     // icon area in cells
    int nHeight;
};
// Indexed by equipment slot. Slots 7 and 8 share one rectangle: the hover test stops at the lower
// equipped index, while drawing runs upwards, so slot 8 is drawn after slot 7.
constexpr EquipSlotRow EQUIP_SLOT_ROWS[INVEN_EQUIP_SLOTS] = {
    {{89, 42, 154, 107}, 2, 2},   {{89, 110, 154, 206}, 2, 3}, {{17, 246, 82, 311}, 2, 2},
    {{89, 210, 154, 306}, 2, 3},  {{160, 245, 225, 310}, 2, 2}, {{160, 38, 225, 103}, 2, 2},
    {{19, 110, 84, 239}, 2, 4},   {{159, 110, 224, 239}, 2, 4}, {{159, 110, 224, 239}, 2, 4},
    {{16, 39, 48, 71}, 1, 1},     {{16, 72, 48, 104}, 1, 1},    {{51, 39, 83, 104}, 1, 2},
};

struct ChildRow {
    // The page switch has its own class with its own handlers, so a pointer to a CUIButton member
    // cannot name it; OnCreate substitutes m_PageBtn for null.
    CUIButton CUIInventory::*pButton;  // null: the page switch
    int nTitleLine;
    int nShape;
    DWORD dwStyle;
    RECT rc;  // x, y, width, height
};
// The last two numbers of each rectangle are sizes, unlike GOLD_RECT and the slot table, which
// hold right and bottom edges. The page switch at x 371 with width 50 therefore ends at 421.
const ChildRow CHILD_ROWS[] = {
    {nullptr, 682, 8, 0x482, {371, 316, 50, 36}},
    {&CUIInventory::m_ViewBtn, 683, 5, 0x402, {17, 316, 41, 36}},
    {&CUIInventory::m_TradeBtn, 684, 6, 0x402, {58, 316, 41, 36}},
    {&CUIInventory::m_UpgradeBtn, 685, 32, 0x402, {99, 317, 40, 39}},
    {&CUIInventory::m_GoldBtn, 686, 7, 0x402, {156, 316, 41, 36}},
    {&CUIInventory::m_CloseBtn, 687, 0, 0x822, {165, 358, 108, 35}},
};

constexpr RECT GOLD_RECT = {223, 323, 343, 346};
constexpr COLORREF PLACEMENT_RED = RGB(250, 0, 0);
constexpr int PREVIEW_X = 115, PREVIEW_Y = 278;
constexpr int CLOSE_SOUND = 7;

// The right and bottom edges are outside, so two rectangles that share an edge never both claim a
// point.
bool Inside(const RECT& rc, int x, int y) { return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom; }

// Null until graphics exist; the helpers below then do nothing, so callers need no check of their
// own.
IDirect3DDevice7* Device() { return g_pGraphics ? g_pGraphics->GetDevice() : nullptr; }

// Resets depth to the far value and leaves the colours alone, so whatever is drawn next cannot be
// hidden by what was drawn before.
void ClearDepth()
{
    if (IDirect3DDevice7* p = Device()) p->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void SetDepth(int bOn)
{
    if (IDirect3DDevice7* p = Device()) p->SetRenderState(D3DRENDERSTATE_ZENABLE, DWORD(bOn));
}

void CameraPreset(int n)
{
    if (g_pCamera && Device()) g_pCamera->ApplyPreset(Device(), n);
}

}  // namespace

// ---- page switch ------------------------------------------------------------------------------

void CUIInvenPageBtn::Render() { RenderFrame(0, m_nState, 0); }

// Splits the button at its middle, which itself belongs to the right half. With edges 371 and 421
// the middle is 396: x 395 gives page 0 and state 2, x 396 gives page 1 and state 1.
void CUIInvenPageBtn::OnLButtonDown(CUIWnd*, int x, int)
{
    const bool bLeft = x < (m_rcAbsolute.left + m_rcAbsolute.right) / 2;
    m_nState = bLeft ? 2 : 1;
    if (auto* pOwner = dynamic_cast<CUIInventory*>(m_pParent)) pOwner->m_nPage = bLeft ? 0 : 1;
}

// ---- construction -------------------------------------------------------------------------------

CUIInventory::CUIInventory(const char* pszSection) : CUIGameWnd(pszSection)
{
    for (int i = 0; i < INVEN_EQUIP_SLOTS; ++i) m_rcSlotsRelative[i] = m_rcSlots[i] = EQUIP_SLOT_ROWS[i].rc;
    SetGridGeometry(INVEN_PAGES, INVEN_ROWS, INVEN_COLUMNS, RECT{230, 45, 423, 301});
}

// Discards all occupancy and leaves the item table untouched, so a bound window needs its cells
// filled again after a change of geometry.
void CUIInventory::SetGridGeometry(int nPages, int nRows, int nColumns, const RECT& rcGridRelative)
{
    m_nPages = nPages;
    m_nRows = nRows;
    m_nColumns = nColumns;
    m_nCellsPerPage = nRows * nColumns;
    m_nCells = nPages * m_nCellsPerPage;
    m_rcGridRelative = rcGridRelative;
    // The additional entry is the buffer's; without it, indexing with BufferIndex() would run past
    // both vectors.
    m_anAnchorMap.assign(size_t(m_nCells + 1), -1);
    m_Cells.assign(size_t(m_nCells + 1), EmptyGridCell());
    ComputeScreenRects();
}

// Hit tests and drawing use these absolute rectangles, so this has to run after every change of
// m_rcAbsolute; OnMoved does so for moves.
void CUIInventory::ComputeScreenRects()
{
    const LONG dx = m_rcAbsolute.left, dy = m_rcAbsolute.top;
    m_rcGrid = {m_rcGridRelative.left + dx, m_rcGridRelative.top + dy, m_rcGridRelative.right + dx,
                m_rcGridRelative.bottom + dy};
    for (int i = 0; i < INVEN_EQUIP_SLOTS; ++i) {
        const RECT& r = m_rcSlotsRelative[i];
        m_rcSlots[i] = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
}

void CUIInventory::OnCreate()
{
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    for (const ChildRow& row : CHILD_ROWS) {
        CUIButton& button = row.pButton ? this->*row.pButton : m_PageBtn;
        button.CreateFromShape(MessageLine(row.nTitleLine), pShapes, row.nShape, row.dwStyle, &row.rc, this);
    }
    // State 2 is the left half's state and goes with page 0; the two must agree or the switch
    // would show the wrong page.
    m_PageBtn.m_nState = 2;
    const RECT rcDesc = {0, 0, 100, 100};
    m_Desc.Create("", "ct_bg.dat", UIS_UNLINKED, &rcDesc, this, UICHATLOG_NO_LIMIT);
    ComputeScreenRects();
}

void CUIInventory::OnMoved(CUIWnd*, int, int) { ComputeScreenRects(); }

// ---- grid operations ----------------------------------------------------------------------------

CItem* CUIInventory::TableItem(int nIndex) const
{
    // The upper bound is inclusive because the buffer item follows the grid's items. Null also
    // covers the time before the table is bound.
    return m_pItems && nIndex >= 0 && nIndex <= m_nCells ? &m_pItems[nIndex] : nullptr;
}

void CUIInventory::ClearGrid()
{
    std::fill(m_Cells.begin(), m_Cells.end(), EmptyGridCell());
    std::fill(m_anAnchorMap.begin(), m_anAnchorMap.end(), -1);
}

// Clips the block to the grid, so parts outside are ignored. Only occupancy is cleared; the items
// in the table stay.
void CUIInventory::ClearCells(int nPage, int nColumn, int nRow, int nPages, int nWidth, int nHeight)
{
    for (int p = std::max(0, nPage); p < std::min(m_nPages, nPage + nPages); ++p)
        for (int y = std::max(0, nRow); y < std::min(m_nRows, nRow + nHeight); ++y)
            for (int x = std::max(0, nColumn); x < std::min(m_nColumns, nColumn + nWidth); ++x)
                m_Cells[size_t(AnchorIndex(p, x, y))] = EmptyGridCell();
}

// Accepts the index of any cell an item covers, since each one records the origin and size of the
// whole block. The buffer has a single cell whatever its item's size, so it is handled apart.
void CUIInventory::ClearItemCells(int nIndex)
{
    if (nIndex == BufferIndex()) {
        m_Cells[size_t(nIndex)] = EmptyGridCell();
        return;
    }
    if (!OnGrid(nIndex)) return;
    const GridCell cell = m_Cells[size_t(nIndex)];
    if (cell.m_nState != 1) return;
    ClearCells(nIndex / m_nCellsPerPage, cell.m_nOriginColumn, cell.m_nOriginRow, 1, cell.m_nWidth, cell.m_nHeight);
}

// Returning 1 means only that the item lies within the page, not that the place is free; on 0 the
// outputs are not written. For a 2x2 item over a single 1x1 item the result is 3 free cells, 1
// overlap and that item's anchor. With no overlap the anchor returned is the place itself; with
// several it is the last one found.
int CUIInventory::CheckPlace(int* pnFree, int* pnOverlaps, int* pnOtherIndex, int nPage, int nColumn, int nRow,
                             const CItem& item) const
{
    int w = 1, h = 1;
    GetItemCellSize(item, &w, &h);
    if (nPage < 0 || nPage >= m_nPages || nColumn < 0 || nRow < 0 || nColumn + w > m_nColumns || nRow + h > m_nRows)
        return 0;
    int nFree = 0;
    for (int y = nRow; y < nRow + h; ++y)
        for (int x = nColumn; x < nColumn + w; ++x)
            if (m_Cells[size_t(AnchorIndex(nPage, x, y))].m_nState != 1) ++nFree;
    *pnOtherIndex = AnchorIndex(nPage, nColumn, nRow);
    int nOverlaps = 0;
    for (int y = 0; y < m_nRows; ++y)
        for (int x = 0; x < m_nColumns; ++x) {
            const GridCell& c = m_Cells[size_t(AnchorIndex(nPage, x, y))];
            // Looks at origin cells only, so an item covering many cells counts as one overlap.
            if (c.m_nState != 1 || c.m_nOriginColumn != x || c.m_nOriginRow != y) continue;
            // Strict comparisons let neighbours touch: a block at column 0 with width 2 does not
            // overlap an item starting at column 2.
            if (x < nColumn + w && nColumn < x + c.m_nWidth && y < nRow + h && nRow < y + c.m_nHeight) {
                ++nOverlaps;
                *pnOtherIndex = AnchorIndex(nPage, x, y);
            }
        }
    *pnFree = nFree;
    *pnOverlaps = nOverlaps;
    return 1;
}

// Does not look at what the cells already hold, so callers check the place first. With bCopy the
// item is copied into the table entry at the anchor and the cells point there; without it they
// point at the caller's item, which must then outlive them. An item that does not fit is silently
// ignored.
void CUIInventory::PlaceItem(CItem* pItem, int nPage, int nColumn, int nRow, int bCopy)
{
    if (!pItem) return;
    int w = 1, h = 1;
    GetItemCellSize(*pItem, &w, &h);
    if (nPage < 0 || nPage >= m_nPages || nColumn < 0 || nRow < 0 || nColumn + w > m_nColumns || nRow + h > m_nRows)
        return;
    const int nAnchor = AnchorIndex(nPage, nColumn, nRow);
    CItem* pTarget = pItem;
    if (bCopy) {
        pTarget = TableItem(nAnchor);
        if (!pTarget) return;
        // When the item already is the table's entry, as in RebuildGrid, there is nothing to copy.
        if (pTarget != pItem) pTarget->Assign(*pItem);
    }
    for (int y = nRow; y < nRow + h; ++y)
        for (int x = nColumn; x < nColumn + w; ++x)
            m_Cells[size_t(AnchorIndex(nPage, x, y))] = GridCell{pTarget, 1, nColumn, nRow, w, h, pItem->m_ItemData.m_wCode};
}

// Takes the first fit by page, then row, then column, without moving or turning anything. The
// outputs are written only on success.
int CUIInventory::FindPlace(int* pnPage, int* pnColumn, int* pnRow, const CItem& item) const
{
    int w = 1, h = 1;
    GetItemCellSize(item, &w, &h);
    for (int page = 0; page < m_nPages; ++page)
        for (int row = 0; row + h <= m_nRows; ++row)
            for (int column = 0; column + w <= m_nColumns; ++column) {
                int nFree = 0, nOverlaps = 0, nOther = -1;
                // CheckPlace also succeeds on occupied cells, so the free count must equal the
                // whole area: a 2x3 item needs all 6.
                if (!CheckPlace(&nFree, &nOverlaps, &nOther, page, column, row, item) || nFree != w * h) continue;
                *pnPage = page;
                *pnColumn = column;
                *pnRow = row;
                return 1;
            }
    return 0;
}

// Returns 0 with the grid unchanged when there is no item or no room. Only cells, and with bCopy
// the table entry, are written; m_anAnchorMap is not.
int CUIInventory::AddItemEx(CItem* pItem, int bCopy)
{
    int page = 0, column = 0, row = 0;
    if (!pItem || !FindPlace(&page, &column, &row, *pItem)) return 0;
    PlaceItem(pItem, page, column, row, bCopy);
    return 1;
}

// Splits the index back into page, row and column. With pages of 8 rows and 6 columns, index 61 is
// page 1 with 13 left over, which is row 2, column 1.
void CUIInventory::PlaceItemAt(CItem* pItem, int nIndex, int bCopy)
{
    if (!OnGrid(nIndex)) return;
    const int nInPage = nIndex % m_nCellsPerPage;
    PlaceItem(pItem, nIndex / m_nCellsPerPage, nInPage % m_nColumns, nInPage / m_nColumns, bCopy);
}

int CUIInventory::FindFreeCell(int* pnIndex, const CItem& item) const
{
    int page = 0, column = 0, row = 0;
    if (!FindPlace(&page, &column, &row, item)) return 0;
    *pnIndex = AnchorIndex(page, column, row);
    return 1;
}

// Reads the anchor map, not the cells, so an index merely covered by a larger item counts as free
// here. Use FindFreeCell when an item's size must fit. A result of m_nCells means none was found.
int CUIInventory::FindFreeSlot() const
{
    for (int i = 0; i < m_nCells; ++i)
        if (m_anAnchorMap[size_t(i)] == -1) return i;
    return m_nCells;
}

// Expects the item's anchor: the cells of the whole block are cleared from any covered index, but
// only the table entry at exactly nIndex is emptied. Returns 1 for an empty entry too.
int CUIInventory::RemoveItem(int nIndex)
{
    if (nIndex < 0 || nIndex > m_nCells) return 0;
    ClearItemCells(nIndex);
    if (CItem* pItem = TableItem(nIndex)) EmptyItem(*pItem);
    return 1;
}

// Tries out the stored positions by placing the items one after another on an empty grid, stopping
// at the first that leaves the page or meets an earlier one. The trial's cells are wiped again
// either way, and the anchor map with them, so a caller must rebuild after success.
int CUIInventory::CheckLayout()
{
    ClearGrid();
    int bConsistent = 1;
    for (int i = 0; i < m_nCells && bConsistent; ++i) {
        CItem* pItem = TableItem(i);
        if (!pItem || !HasItem(*pItem)) continue;
        const int nInPage = i % m_nCellsPerPage;
        int nFree = 0, nOverlaps = 0, nOther = -1, w = 1, h = 1;
        GetItemCellSize(*pItem, &w, &h);
        if (!CheckPlace(&nFree, &nOverlaps, &nOther, i / m_nCellsPerPage, nInPage % m_nColumns, nInPage / m_nColumns,
                        *pItem) ||
            nFree != w * h || nOverlaps != 0)
            bConsistent = 0;
        else
            PlaceItemAt(pItem, i, 0);
    }
    ClearGrid();
    return bConsistent;
}

// Takes each item's table index as its anchor and does not resolve conflicts, so it relies on a
// cleared grid and a layout that CheckLayout accepted. Empty entries get slot -1.
void CUIInventory::RebuildGrid()
{
    for (int i = 0; i < m_nCells; ++i) {
        CItem* pItem = TableItem(i);
        if (pItem && HasItem(*pItem)) {
            pItem->m_nSlot = i;
            m_anAnchorMap[size_t(i)] = i;
            PlaceItemAt(pItem, i, 1);
        } else {
            if (pItem) pItem->m_nSlot = -1;
            m_anAnchorMap[size_t(i)] = -1;
        }
    }
    CItem* pBuffer = TableItem(BufferIndex());
    if (pBuffer && HasItem(*pBuffer)) {
        int w = 1, h = 1;
        GetItemCellSize(*pBuffer, &w, &h);
        pBuffer->m_nSlot = BufferIndex();
        m_anAnchorMap[size_t(BufferIndex())] = BufferIndex();
        // The buffer item keeps its true width and height although it occupies only this one cell.
        m_Cells[size_t(BufferIndex())] = GridCell{pBuffer, 1, 0, 0, w, h, pBuffer->m_ItemData.m_wCode};
    }
}

// Finds the cell under the point on the current page, then returns its item's anchor, so any part
// of a large item gives the same index. Empty cells and points outside give -1.
int CUIInventory::ItemIndexAt(int x, int y) const
{
    if (!Inside(m_rcGrid, x, y) || m_nCellSize <= 0) return -1;
    const int nColumn = (x - m_rcGrid.left) / m_nCellSize, nRow = (y - m_rcGrid.top) / m_nCellSize;
    // The grid rectangle need not be a whole number of cells wide or high; a point in the leftover
    // strip would otherwise index a wrong cell.
    if (nColumn >= m_nColumns || nRow >= m_nRows) return -1;
    const GridCell& cell = m_Cells[size_t(AnchorIndex(std::clamp(m_nPage, 0, m_nPages - 1), nColumn, nRow))];
    if (cell.m_nState != 1) return -1;
    return AnchorIndex(std::clamp(m_nPage, 0, m_nPages - 1), cell.m_nOriginColumn, cell.m_nOriginRow);
}

int CUIInventory::IsEquipped(int nCategory, int nIndex) const
{
    if (!g_pMyPlayer) return 0;
    for (int s = 0; s < EQUIP_SLOT_COUNT; ++s) {
        const uint16_t wCode = g_pMyPlayer->m_aEquipment[s].m_ItemData.m_wCode;
        // The code is compared with ITEM_CODE_NONE before it is split into category and index, so
        // an empty slot cannot match by chance.
        if (g_pMyPlayer->m_abEquipped[s] && wCode < ITEM_CODE_NONE && GetItemCategory(wCode) == nCategory &&
            GetItemIndex(wCode) == nIndex)
            return 1;
    }
    return 0;
}

// An item counts as registered when either room lists its index; RenderPlacement marks such items
// red.
int CUIInventory::IsRegistered(int nIndex) const
{
    if (!g_pUIWndMng || nIndex < 0) return 0;
    return g_pUIWndMng->m_CreateRoom.IsItemRegistered(nIndex) || g_pUIWndMng->m_ShopRoom.IsItemRegistered(nIndex);
}

// ---- binding ------------------------------------------------------------------------------------

void CUIInventory::AutoSort()
{
    // Binding happens once. Without a player nothing is marked as bound, so a later call can still
    // do it.
    if (m_bBound || !g_pMyPlayer) return;
    m_bBound = 1;
    // The table is the player's own array, not a copy: changes made through the window change the
    // player's items, and the window does not own them.
    m_pItems = g_pMyPlayer->m_aInventory;
    ClearGrid();
    // Stored positions are kept when they are consistent. Otherwise the items are sorted into new
    // places, and the message appears only if that fails as well.
    if (CheckLayout())
        RebuildGrid();
    else if (!SortItems())
        GetNetHost()->ShowMessageBox(1, MessageLine(688), MessageLine(689), 2, 0);
    // An item found in the buffer at binding goes back into the hand; the old held state is reset
    // before it is picked up.
    CItem* pBuffer = TableItem(BufferIndex());
    if (pBuffer && HasItem(*pBuffer)) {
        pBuffer->m_nSlot = BufferIndex();
        m_anAnchorMap[size_t(BufferIndex())] = BufferIndex();
        ResetHeldItem();
        PickUpItem(-1, -1);
    }
}

// ---- mouse move ---------------------------------------------------------------------------------

void CUIInventory::OnMouseMove(CUIWnd*, int x, int y)
{
    // Cleared first, so every early return below leaves no item hovered, including while an item
    // is held.
    m_pHovered = nullptr;
    m_nMouseX = x;
    m_nMouseY = y;
    if (Inside(m_rcGrid, x, y)) {
        const int nIndex = ItemIndexAt(x, y);
        if (nIndex < 0 || nIndex >= m_nCells || g_HeldItem.m_bHolding) return;
        // ItemIndexAt gave the anchor, so this cell is the item's top left one.
        const GridCell& cell = m_Cells[size_t(nIndex)];
        m_pHovered = cell.m_pItem;
        const int nCentre = m_rcGrid.left + m_nCellSize * cell.m_nOriginColumn + m_nCellSize * cell.m_nWidth / 2;
        const int nTop = m_rcGrid.top + m_nCellSize * cell.m_nOriginRow;
        // Entries 0 and 2 both hold the item's horizontal centre, entries 1 and 3 its top and
        // bottom. With the grid at 230, 32-pixel cells, origin column 3 and width 2, the centre is
        // 230 + 96 + 32 = 358.
        m_anAnchor[0] = m_anAnchor[2] = nCentre;
        m_anAnchor[1] = nTop;
        m_anAnchor[3] = nTop + m_nCellSize * cell.m_nHeight;
        return;
    }
    if (!g_pMyPlayer) return;
    for (int s = 0; s < INVEN_EQUIP_SLOTS; ++s) {
        if (!g_pMyPlayer->m_abEquipped[s] || !Inside(m_rcSlots[s], x, y)) continue;
        if (g_HeldItem.m_bHolding) return;
        m_pHovered = &g_pMyPlayer->m_aEquipment[s];
        const int nCentre = m_rcSlots[s].left + m_nCellSize * EQUIP_SLOT_ROWS[s].nWidth / 2;
        m_anAnchor[0] = m_anAnchor[2] = nCentre;
        m_anAnchor[1] = m_rcSlots[s].top;
        m_anAnchor[3] = m_rcSlots[s].top + m_nCellSize * EQUIP_SLOT_ROWS[s].nHeight;
        return;
    }
}

// ---- buttons and keys ---------------------------------------------------------------------------

void CUIInventory::HideWindow()
{
    // A held item is not returned here; both callers in this window do that beforehand.
    if (!g_pUIWndMng) return;
    CUIWndMng& root = *g_pUIWndMng;
    root.m_pFocused = nullptr;
    Show(false);
    root.m_InputDlg.Show(false);
    // The main panel's inventory button is released along with the window, so that it does not
    // stay pressed for a closed one.
    root.m_MainPanel.m_aButtons[PANEL_INVENTORY].m_nPressed = 0;
    if (g_pSoundManager) g_pSoundManager->PlayEffect(CLOSE_SOUND);
}

// Acts only for child buttons still marked as pressed, and returns a held item before any of them
// takes effect. The view button has no branch because PostRender reads its pressed state directly.
// The gold button does nothing more while the trade window is visible.
void CUIInventory::OnLButtonUp(CUIWnd* pSender, int, int)
{
    if (!pSender || pSender == this || pSender->m_nPressed != 1 || pSender == &m_PageBtn) return;
    ReturnHeldItem();
    if (!g_pUIWndMng) return;
    CUIWndMng& root = *g_pUIWndMng;
    if (pSender == &m_CloseBtn) {
        HideWindow();
    } else if (pSender == &m_TradeBtn) {
        // Trade and upgrade share one mode value, so choosing one replaces the other: from mode 2
        // this button gives 1, and from 1 it gives 0.
        if (g_pMouse) g_pMouse->m_nActionMode = g_pMouse->m_nActionMode != 1 ? 1 : 0;
    } else if (pSender == &m_UpgradeBtn) {
        if (g_pMouse) g_pMouse->m_nActionMode = g_pMouse->m_nActionMode == 2 ? 0 : 2;
    } else if (pSender == &m_GoldBtn && !root.m_Trade.IsVisible()) {
        // The dialog's limit, callbacks and edit box come with the dialog's own work.
        root.m_InputDlg.OpenOver(this, MessageLine(742));
    }
}

void CUIInventory::OnKeyDown(CUIWnd*, int nVirtualKey)
{
    if (nVirtualKey != VK_ESCAPE) return;
    ReturnHeldItem();
    HideWindow();
}

// ---- drawing ------------------------------------------------------------------------------------

void CUIInventory::RenderGold()
{
    if (!g_pMyPlayer) return;
    CUITextDC dc;
    if (!dc.Ok()) return;
    RECT rc = {GOLD_RECT.left + m_rcAbsolute.left, GOLD_RECT.top + m_rcAbsolute.top, GOLD_RECT.right + m_rcAbsolute.left,
               GOLD_RECT.bottom + m_rcAbsolute.top};
    const std::string gold = FormatNumber(g_pMyPlayer->m_Values.dwGold);
    DrawTextA(dc.Get(), gold.c_str(), -1, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

// Without a held item, marks a hovered item that is registered in a room; with one, shows whether
// the place under the mouse would take it.
void CUIInventory::RenderPlacement()
{
    CUITextDC dc;
    if (!dc.Ok()) return;
    auto fillRed = [&](RECT rc) {
        HBRUSH hBrush = CreateSolidBrush(PLACEMENT_RED);
        FillRect(dc.Get(), &rc, hBrush);
        DeleteObject(hBrush);
    };
    if (!g_HeldItem.m_bHolding) {
        // The hovered item may be a worn one, which is not in the table; the range test keeps it
        // from being turned into a grid index.
        if (!m_pHovered || !m_pItems || m_pHovered < m_pItems || m_pHovered >= m_pItems + m_nCells) return;
        const int nIndex = int(m_pHovered - m_pItems);
        if (!IsRegistered(nIndex)) return;
        const GridCell& cell = m_Cells[size_t(nIndex)];
        const int nInPage = nIndex % m_nCellsPerPage;
        const int x = m_rcGrid.left + m_nCellSize * (nInPage % m_nColumns), y = m_rcGrid.top + m_nCellSize * (nInPage / m_nColumns);
        fillRed(RECT{x, y, x + m_nCellSize * cell.m_nWidth, y + m_nCellSize * cell.m_nHeight});
        return;
    }
    if (!g_pUIWndMng) return;
    int nColumn = 0, nRow = 0, nFree = 0, nOverlaps = 0, nOther = -1, w = 1, h = 1;
    const int mx = g_pUIWndMng->m_nMouseX, my = g_pUIWndMng->m_nMouseY;
    TargetAt(mx, my, g_HeldItem.m_Item, &nColumn, &nRow);
    if (!CheckPlace(&nFree, &nOverlaps, &nOther, m_nPage, nColumn, nRow, g_HeldItem.m_Item)) return;
    GetItemCellSize(g_HeldItem.m_Item, &w, &h);
    const int x = m_rcGrid.left + m_nCellSize * nColumn, y = m_rcGrid.top + m_nCellSize * nRow;
    RECT rc{x, y, x + m_nCellSize * w, y + m_nCellSize * h};
    // A place is good when it is entirely free or when exactly one unregistered item is in the
    // way. For a 2x2 item, one 1x1 item below it gives an inverted block, two of them give a red
    // one.
    if (nFree == w * h || (nOverlaps == 1 && !IsRegistered(nOther)))
        InvertRect(dc.Get(), &rc);
    else
        fillRed(rc);
}

void CUIInventory::RenderEquipment()
{
    if (!g_pMyPlayer) return;
    CMyPlayer& me = *g_pMyPlayer;
    auto drawAt = [&](const CItem& item, int nSlot, int nWidth, int nHeight, int bGhost) {
        const RECT& rc = m_rcSlots[nSlot];
        // InvenItemRender takes the centre of the area, hence the halves; the cast is needed
        // because it is not a const method.
        const_cast<CItem&>(item).InvenItemRender(rc.left + m_nCellSize * nWidth / 2, rc.top + m_nCellSize * nHeight / 2,
                                                 bGhost, 0);
    };
    for (int s = 0; s < INVEN_EQUIP_SLOTS; ++s)
        if (me.m_abEquipped[s]) drawAt(me.m_aEquipment[s], s, EQUIP_SLOT_ROWS[s].nWidth, EQUIP_SLOT_ROWS[s].nHeight, 0);
    // An empty hand gives -1, which matches none of the types below.
    const int nRight = me.m_abEquipped[EQUIP_RIGHT_HAND] ? GetWeaponType(me.m_aEquipment[EQUIP_RIGHT_HAND]) : -1;
    const int nLeft = me.m_abEquipped[EQUIP_LEFT_HAND] ? GetWeaponType(me.m_aEquipment[EQUIP_LEFT_HAND]) : -1;
    // These types are drawn a second time, as a ghost, in the left hand's slot, and type 9 in the
    // left hand does the same on the right. The right hand is tested first, so at most one ghost
    // appears.
    if (nRight == 4 || nRight == 6 || nRight == 7 || nRight == 8)
        drawAt(me.m_aEquipment[EQUIP_RIGHT_HAND], EQUIP_LEFT_HAND, 2, 4, 1);
    else if (nLeft == 9)
        drawAt(me.m_aEquipment[EQUIP_LEFT_HAND], EQUIP_RIGHT_HAND, 2, 4, 1);
}

// The order matters: gold and placement marks come first so that items appear over them, then the
// grid items, counts, preview, equipment and description. Each switch to camera preset 2 for the
// preview is followed by a return to preset 1.
void CUIInventory::PostRender()
{
    ClearDepth();
    RenderGold();
    RenderPlacement();
    SetDepth(1);
    if (g_pGraphics) g_pGraphics->RestartScene();
    // Grid items of the current page at their anchors, then their counts.
    const int nPageBase = std::clamp(m_nPage, 0, m_nPages - 1) * m_nCellsPerPage;
    // Visits each item of the page once, at its origin cell; a 2x3 item fills six cells but would
    // otherwise be drawn six times.
    auto forEachAnchor = [&](auto&& fn) {
        for (int i = nPageBase; i < nPageBase + m_nCellsPerPage; ++i) {
            const GridCell& c = m_Cells[size_t(i)];
            if (c.m_nState == 1 && c.m_pItem && AnchorIndex(i / m_nCellsPerPage, c.m_nOriginColumn, c.m_nOriginRow) == i)
                fn(c, i);
        }
    };
    auto cellX = [&](int i) { return int(m_rcGrid.left) + m_nCellSize * ((i % m_nCellsPerPage) % m_nColumns); };
    auto cellY = [&](int i) { return int(m_rcGrid.top) + m_nCellSize * ((i % m_nCellsPerPage) / m_nColumns); };
    forEachAnchor([&](const GridCell& c, int i) {
        c.m_pItem->InvenItemRender(cellX(i) + m_nCellSize * c.m_nWidth / 2, cellY(i) + m_nCellSize * c.m_nHeight / 2, 0, 0);
    });
    if (g_pGraphics) g_pGraphics->RestartScene();
    // Counts get a pass of their own after the restart, so a neighbouring item drawn later cannot
    // cover them.
    forEachAnchor([&](const GridCell& c, int i) { DrawItemCount(*c.m_pItem, cellX(i), cellY(i)); });
    // While the view button is pressed the preview moves from before the equipment to the end,
    // after the description.
    const bool bViewHeld = m_ViewBtn.m_nPressed == 1;
    CameraPreset(2);
    if (!bViewHeld && g_pMyPlayer) g_pMyPlayer->RenderPreview(m_rcAbsolute.left + PREVIEW_X, m_rcAbsolute.top + PREVIEW_Y, 0);
    CameraPreset(1);
    ClearDepth();
    RenderEquipment();
    // The manager's mouse position must equal the one from this window's last move. If the mouse
    // has since gone elsewhere without this window being told, the old hovered item gets no
    // description.
    if (!g_HeldItem.m_bHolding && m_pHovered && g_pUIWndMng && g_pUIWndMng->m_nMouseX == m_nMouseX &&
        g_pUIWndMng->m_nMouseY == m_nMouseY) {
        SetDepth(0);
        BuildItemDescription(0);
    }
    CameraPreset(2);
    if (bViewHeld && g_pMyPlayer) g_pMyPlayer->RenderPreview(m_rcAbsolute.left + PREVIEW_X, m_rcAbsolute.top + PREVIEW_Y, 0);
    CameraPreset(1);
    ClearDepth();
}

// Takes the position from the caller and uses it as the item's centre and as the count's position.
// The counter rises on every call, even when nothing is held and nothing is drawn.
void CUIInventory::RenderHeldItem(int x, int y)
{
    ++m_nHeldItemRenders;
    if (!g_HeldItem.m_bHolding || !HasItem(g_HeldItem.m_Item)) return;
    g_HeldItem.m_Item.InvenItemRender(x, y, 0, 0);
    if (g_pGraphics) g_pGraphics->RestartScene();
    DrawItemCount(g_HeldItem.m_Item, x, y);
}
