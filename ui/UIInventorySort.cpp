// The automatic sort: items the server delivered overlapping or leaving the grid are arranged
// anew, biggest first, and the server is told the new positions at once.

#include "net/itemmessages.h"
#include "ui/UIInventory.h"
#include "ui/UIItemGrid.h"
#include "ui/UIWndMng.h"

#include <algorithm>
#include <array>

namespace {

int CellWidth(const CItem* p)
{
    int w = 1, h = 1;
    GetItemCellSize(*p, &w, &h);
    return w;
}

int CellHeight(const CItem* p)
{
    int w = 1, h = 1;
    GetItemCellSize(*p, &w, &h);
    return h;
}

}  // namespace

// Strict greater-than, as std::stable_sort needs: two equal widths compare false both ways and so
// count as ties.
bool CUIInventory::CompareWidth(const CItem* a, const CItem* b) { return CellWidth(a) > CellWidth(b); }
bool CUIInventory::CompareHeight(const CItem* a, const CItem* b) { return CellHeight(a) > CellHeight(b); }

// Works on copies: the items go to work, m_pItems is emptied, the orders are tried on the cell
// grid, and the first that places everything is laid out for good. Returns 1 after sending the
// message, and 0 with nothing sent when there is no item array or neither order fits.
int CUIInventory::SortItems()
{
    if (!m_pItems) return 0;
    if (g_pUIWndMng) g_pUIWndMng->m_QuickSlot.ClearInventoryEntries();
    // Sized once and not grown again, because order keeps pointers into it.
    std::vector<CItem> work(static_cast<size_t>(m_nCells));
    std::vector<CItem*> order;
    for (int i = 0; i < m_nCells; ++i) {
        CItem& item = m_pItems[i];
        work[size_t(i)].Assign(item);
        const bool bItem = HasItem(item);
        // The copy remembers its old cell here; the move list below reads it back as nOld.
        work[size_t(i)].m_nSlot = bItem ? i : -1;
        m_anAnchorMap[size_t(i)] = bItem ? i : -1;
        EmptyItem(item);
        item.m_ItemData.m_dwItemId = 0;
        if (bItem) order.push_back(&work[size_t(i)]);
    }
    // Stable sorts: equal sizes keep their old order, so every run gives the same moves.
    std::vector<CItem*> byWidth = order, byHeight = order;
    std::stable_sort(byWidth.begin(), byWidth.end(), &CompareWidth);
    std::stable_sort(byHeight.begin(), byHeight.end(), &CompareHeight);
    auto fits = [&](const std::vector<CItem*>& list) {
        ClearGrid();
        bool bAll = true;
        for (CItem* pItem : list) {
            int nIndex = -1;
            if (FindFreeCell(&nIndex, *pItem))
                PlaceItemAt(pItem, nIndex, 0);
            else
                bAll = false;
        }
        return bAll;
    };
    // Width order wins if it fits; height order is tried only after that fails, on a grid that
    // fits clears again.
    const std::vector<CItem*>* pChosen = fits(byWidth) ? &byWidth : fits(byHeight) ? &byHeight : nullptr;
    ClearGrid();
    if (!pChosen) {
        std::fill(m_anAnchorMap.begin(), m_anAnchorMap.begin() + m_nCells, -1);
        return 0;
    }
    std::vector<std::pair<int, int>> moves;
    for (CItem* pItem : *pChosen) {
        int nIndex = -1;
        if (!FindFreeCell(&nIndex, *pItem)) continue;
        const int nOld = pItem->m_nSlot;
        pItem->m_nSlot = nIndex;
        PlaceItemAt(pItem, nIndex, 1);
        // An item going from cell 7 to cell 0 adds {7, 0}; one that stays adds nothing.
        if (nIndex != nOld) moves.emplace_back(nOld, nIndex);
    }
    for (int i = 0; i < m_nCells; ++i) {
        const bool bItem = HasItem(m_pItems[i]);
        m_pItems[i].m_nSlot = bItem ? i : -1;
        m_anAnchorMap[size_t(i)] = bItem ? i : -1;
    }
    CItem* pBuffer = TableItem(BufferIndex());
    // An item in the buffer slot is counted too, although it takes no part in the sorting.
    const int nCount = int(pChosen->size()) + (pBuffer && HasItem(*pBuffer) ? 1 : 0);
    SendInventorySortMsg(nCount, moves);
    return 1;
}
