/*
 * Keeps the goods of a stall in two parallel arrays, slot records and items, and carries a held
 * inventory item through the steps of being put up for sale. The item code in the record alone
 * decides whether a slot is taken, so Set, Free and Clear change record and item together. For a
 * sale, TakeHeldItemForSale checks the held item and copies it out, AskSalePrice opens the dialog,
 * ReadSalePrice parses what was typed and CloseSalePriceDialog hides it; AddNew and SetPrice store
 * the result in the grid.
 */
#include "ui/UISaleGrid.h"

#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include "platform/cp949.h"
#include "platform/window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

SaleSlot EmptySaleSlot()
{
    SaleSlot s{};
    s.wCode = ITEM_CODE_NONE;
    s.byInvenPos = ROOM_SLOT_FREE;
    return s;
}

bool ParseSalePrice(const char* pszText, uint32_t* pdwPrice)
{
    if (!pszText || !pszText[0]) return false;
    // strtoull would accept leading spaces and a sign, and would turn "-1" into a huge number, so
    // anything but digits is refused first. Leading zeros pass: "007" gives 7.
    for (const char* p = pszText; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good price. "4294967296" fits 64 bits and is caught by the maximum instead. On
    // failure *pdwPrice stays untouched.
    errno = 0;
    const unsigned long long v = std::strtoull(pszText, nullptr, 10);
    if (errno == ERANGE || v < 1 || v > SALE_PRICE_MAX) return false;
    *pdwPrice = uint32_t(v);
    return true;
}

void CSaleGrid::Clear()
{
    ItemData empty{};
    empty.Reset();
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i) {
        m_aSlots[i] = EmptySaleSlot();
        m_aItems[i] = CItem(empty);
    }
}

bool CSaleGrid::IsTaken(int nSlot) const
{
    // The range check comes first, so -1 from FindFree or CellAt can be passed in and simply
    // counts as not taken.
    return nSlot >= 0 && nSlot < ROOM_SALE_SLOTS && m_aSlots[nSlot].wCode < ITEM_CODE_NONE;
}

int CSaleGrid::FindFree() const
{
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i)
        if (!IsTaken(i)) return i;
    return -1;
}

int CSaleGrid::FindInvenPos(int nInvenPos) const
{
    // 255 marks a free slot and is not a position, so it cannot be searched for.
    if (nInvenPos < 0 || nInvenPos >= ROOM_SLOT_FREE) return -1;
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i)
        if (IsTaken(i) && m_aSlots[i].byInvenPos == nInvenPos) return i;
    return -1;
}

int CSaleGrid::Count() const
{
    int n = 0;
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i) n += IsTaken(i) ? 1 : 0;
    return n;
}

RECT CSaleGrid::Area(int nLeft, int nTop) const
{
    const int x = nLeft + m_nX, y = nTop + m_nY;
    return RECT{x, y, x + SALE_GRID_COLUMNS * SALE_CELL_WIDTH, y + SALE_GRID_ROWS * SALE_CELL_HEIGHT};
}

int CSaleGrid::CellAt(int nLeft, int nTop, int x, int y) const
{
    const RECT rc = Area(nLeft, nTop);
    // Right and bottom edges are outside, which keeps the divisions below within 8 columns and 4
    // rows. A point 70 right and 40 down from the grid's corner is in row 1, column 2: slot 1 * 8
    // + 2 = 10.
    if (x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom) return -1;
    return (y - rc.top) / SALE_CELL_HEIGHT * SALE_GRID_COLUMNS + (x - rc.left) / SALE_CELL_WIDTH;
}

RECT CSaleGrid::CellRect(int nLeft, int nTop, int nSlot) const
{
    const RECT rc = Area(nLeft, nTop);
    // The inverse of CellAt: slot 10 gives column 2 and row 1, so its cell starts 64 right and 33
    // down. nSlot is not checked here.
    const int x = rc.left + nSlot % SALE_GRID_COLUMNS * SALE_CELL_WIDTH;
    const int y = rc.top + nSlot / SALE_GRID_COLUMNS * SALE_CELL_HEIGHT;
    return RECT{x, y, x + SALE_CELL_WIDTH, y + SALE_CELL_HEIGHT};
}

void CSaleGrid::Set(int nSlot, const SaleSlot& slot, const CItem& item)
{
    if (nSlot < 0 || nSlot >= ROOM_SALE_SLOTS) return;
    m_aSlots[nSlot] = slot;
    // The record's own cell number is overridden, because slot and cell must agree. The memo is
    // terminated by force, as the record may come from elsewhere with a full buffer.
    m_aSlots[nSlot].byCell = uint8_t(nSlot);
    m_aSlots[nSlot].szMemo[ROOM_SALE_MEMO_SIZE - 1] = 0;
    m_aItems[nSlot].Assign(item);
    // The item takes the record's code, so the icon drawn matches the code that IsTaken tests.
    m_aItems[nSlot].m_ItemData.m_wCode = slot.wCode;
}

void CSaleGrid::Free(int nSlot)
{
    if (nSlot < 0 || nSlot >= ROOM_SALE_SLOTS) return;
    ItemData empty{};
    empty.Reset();
    // The other goods keep their cells; nothing moves up into the gap, and FindFree hands it out
    // again once it is the lowest free slot.
    m_aSlots[nSlot] = EmptySaleSlot();
    m_aItems[nSlot] = CItem(empty);
}

int CSaleGrid::AddNew(const CItem& item, int nInvenPos, uint32_t dwPrice, const char* pszMemo)
{
    const int nSlot = FindFree();
    // Besides a full grid, a position outside 0 to 254 is refused. Neither the price range nor a
    // position listed already is checked here; ReadSalePrice and TakeHeldItemForSale do that
    // beforehand.
    if (nSlot < 0 || nInvenPos < 0 || nInvenPos >= ROOM_SLOT_FREE) return -1;
    SaleSlot slot = EmptySaleSlot();
    slot.wCode = item.m_ItemData.m_wCode;
    slot.byInvenPos = uint8_t(nInvenPos);
    slot.dwPrice = dwPrice;
    CopyCp949Text(slot.szMemo, sizeof slot.szMemo, pszMemo ? pszMemo : "");
    Set(nSlot, slot, item);
    return nSlot;
}

bool CSaleGrid::SetPrice(int nSlot, uint32_t dwPrice, const char* pszMemo)
{
    if (!IsTaken(nSlot)) return false;
    m_aSlots[nSlot].dwPrice = dwPrice;
    CopyCp949Text(m_aSlots[nSlot].szMemo, ROOM_SALE_MEMO_SIZE, pszMemo ? pszMemo : "");
    return true;
}

void CSaleGrid::RenderItems(int nLeft, int nTop)
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    // Windows draw in the framing view of camera preset 1, the view item icons are made for.
    if (!pDevice || !Count()) return;
    // Depth testing is on only while the items draw and goes off again afterwards. With no goods
    // the method returns earlier and leaves the state alone.
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i) {
        if (!IsTaken(i)) continue;
        const RECT rc = CellRect(nLeft, nTop, i);
        m_aItems[i].InvenItemRender((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, FALSE,
                                                        FALSE);
    }
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
}

namespace {

constexpr int SALE_FROM_BUFFER_LINE = 1303;
constexpr int SALE_CONSUMABLE_LINE = 899;
constexpr int SALE_ALREADY_LINE = 901;
constexpr int SALE_NO_ROOM_LINE = 1300;
constexpr int SALE_PRICE_PROMPT_LINE = 1298;
constexpr int SALE_PRICE_LIMIT_LINE = 1301;
constexpr COLORREF SALE_REFUSAL_COLOR = 0x1E1EFF;
constexpr COLORREF SALE_PRICE_LIMIT_COLOR = 0x0006FF;
constexpr int INVENTORY_BUFFER_POS = 96;

void SaleNotice(int nLine, COLORREF cr)
{
    if (g_pUIWndMng) g_pUIWndMng->m_SysChat.AddBoth(MessageLine(nLine), cr);
}

bool IsBasicConsumable(uint16_t wCode) { return GetItemCategory(wCode) == 4 && GetItemIndex(wCode) == 11; }

}  // namespace

int TakeHeldItemForSale(const CSaleGrid& grid, CItem* pItem)
{
    const CHeldItem& h = g_HeldItem;
    if (!h.m_bHolding || !g_pUIWndMng) return -1;
    // Tested before the source index, so that an item bound for position 96 gets its own notice.
    // The refusals with a notice return without putting the item back, so it stays held.
    if (h.m_nSourceKind == HELD_INVENTORY && h.m_nDestIndex == INVENTORY_BUFFER_POS) {
        SaleNotice(SALE_FROM_BUFFER_LINE, SALE_REFUSAL_COLOR);
        return -1;
    }
    // Only inventory positions 0 to 95 can be sold from; anything else is handed back without a
    // word.
    if (h.m_nSourceKind != HELD_INVENTORY || h.m_nSourceIndex < 0 || h.m_nSourceIndex >= INVENTORY_BUFFER_POS) {
        g_pUIWndMng->m_Inventory.ReturnHeldItem();
        return -1;
    }
    if (IsBasicConsumable(h.m_Item.m_ItemData.m_wCode)) {
        SaleNotice(SALE_CONSUMABLE_LINE, SALE_REFUSAL_COLOR);
        return -1;
    }
    if (grid.FindInvenPos(h.m_nSourceIndex) >= 0) {
        SaleNotice(SALE_ALREADY_LINE, SALE_REFUSAL_COLOR);
        return -1;
    }
    if (grid.FindFree() < 0) {
        SaleNotice(SALE_NO_ROOM_LINE, SALE_NOTICE_COLOR);
        return -1;
    }
    // h refers to the global held item, so position and item are copied before ReturnHeldItem
    // gives it up.
    const int nPos = h.m_nSourceIndex;
    pItem->Assign(h.m_Item);
    g_pUIWndMng->m_Inventory.ReturnHeldItem();
    return nPos;
}

void AskSalePrice(uint32_t dwPrice, const char* pszMemo, void (*pfnOk)(), void (*pfnCancel)())
{
    if (!g_pUIWndMng) return;
    CUIShopInputDlg& dlg = g_pUIWndMng->m_ShopInputDlg;
    dlg.SetTitle(MessageLine(SALE_PRICE_PROMPT_LINE));
    // The largest price has ten digits, so 16 bytes hold it with its terminator.
    char szPrice[16] = {};
    if (dwPrice) std::snprintf(szPrice, sizeof szPrice, "%u", dwPrice);
    dlg.m_Edit.SetText(szPrice);
    dlg.m_SecondEdit.SetText(pszMemo ? pszMemo : "");
    // The memo box starts ticked when there is a memo; otherwise ReadSalePrice would drop the text
    // on OK.
    dlg.SetCheck(pszMemo && pszMemo[0] ? 1 : 0);
    dlg.SetCallbacks(pfnOk, pfnCancel);
    dlg.Center();
    dlg.Show(true);
    g_pUIWndMng->BringToFront(&dlg);
    g_pUIWndMng->SetModal(&dlg);
    dlg.m_Edit.Activate();
}

bool ReadSalePrice(uint32_t* pdwPrice, char (&szMemo)[ROOM_SALE_MEMO_SIZE])
{
    // Emptied first, so the memo is a valid empty string on each early return and when the box is
    // not ticked.
    szMemo[0] = 0;
    if (!g_pUIWndMng) return false;
    CUIShopInputDlg& dlg = g_pUIWndMng->m_ShopInputDlg;
    char szText[UIEDIT_TEXT_MAX] = {};
    dlg.m_Edit.GetText(szText, sizeof szText);
    if (!ParseSalePrice(szText, pdwPrice)) {
        SaleNotice(SALE_PRICE_LIMIT_LINE, SALE_PRICE_LIMIT_COLOR);
        return false;
    }
    if (dlg.m_nCheck) {
        char szMemoText[UIEDIT_TEXT_MAX] = {};
        dlg.m_SecondEdit.GetText(szMemoText, sizeof szMemoText);
        CopyCp949Text(szMemo, sizeof szMemo, szMemoText);
    }
    return true;
}

void CloseSalePriceDialog()
{
    if (!g_pUIWndMng) return;
    CUIShopInputDlg& dlg = g_pUIWndMng->m_ShopInputDlg;
    dlg.Show(false);
    // The pointers are reset only while this dialog is the modal one, so another window that has
    // become modal stays so.
    if (g_pUIWndMng->m_pModal == &dlg) g_pUIWndMng->ResetPointers();
    // Either of the dialog's two edits may be current; an edit of another window is left alone.
    if (g_pCurrentEdit == &dlg.m_Edit || g_pCurrentEdit == &dlg.m_SecondEdit) g_pCurrentEdit = nullptr;
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
}
