/*
 * Runs the bank window: it draws the storage grid and the stored gold, and turns clicks into item
 * moves and withdrawals. Opening asks the server for the contents, and ReceiveList rebuilds the
 * grid from the answer. A click on the grid either lifts an item into the shared g_HeldItem or,
 * with an item already held, tests the place and sends a move request. The held item enters the
 * grid only in DropHeldItem, which reads the drop point stored in the hand beforehand. Gold works
 * differently: a withdrawal changes both balances at once and then tells the server.
 */
#include "ui/UIBank.h"

#include "net/shopmessages.h"
#include "platform/window.h"
#include "platform/editcontrol.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "ui/FormatNumber.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/Item.h"
#include "world/items/ItemInterface.h"
#include "world/objects/OwnCharacterValues.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD CLOSE_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
constexpr DWORD GOLD_STYLE = UIS_VISIBLE | UIS_TOOLTIP;
constexpr int LINE_GOLD = 1332, LINE_CLOSE = 1333, LINE_NO_BASIC = 1334, LINE_WITHDRAW_TITLE = 1335;
constexpr DWORD COLOR_REFUSAL = 0x00BAFF;
constexpr RECT GRID_RECT = {16, 31, 337, 415};
// Edges relative to the window; PostRender adds the window's screen position. The amount is
// right-aligned, so longer numbers grow leftwards from 321.
constexpr RECT GOLD_RECT = {182, 431, 321, 452};
// A COLORREF keeps red in its lowest byte.
constexpr COLORREF BLOCKED_RED = 0x0000FF;
constexpr int BASIC_CONSUMABLE = 11;

// The right and bottom edges are outside: with left 16 and right 337, x = 336 is a hit and 337 is
// not.
bool Inside(const RECT& rc, int x, int y) { return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom; }

}  // namespace

CUIBank::CUIBank() : CUIInventory(nullptr), m_BankItems(BANK_ITEMS)
{
    for (CItem& item : m_BankItems) EmptyItem(item);
    // The inherited grid code works through m_pItems, so it is pointed at the bank's own items.
    // The vector has to keep its size from here on, since a reallocation would leave this pointer
    // dangling.
    m_pItems = m_BankItems.data();
    m_nCellSize = INVEN_CELL_SIZE;
    SetGridGeometry(1, BANK_ROWS, BANK_COLUMNS, GRID_RECT);
}

void CUIBank::OnCreate()
{
    // Calls CUIGameWnd directly, so the creation step of CUIInventory is not run for the bank.
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    // These two hold left, top, width and height, unlike GOLD_RECT, which holds edges.
    const RECT rcGold = {118, 422, 41, 36}, rcClose = {122, 465, 108, 35};
    m_BankGoldBtn.CreateFromShape(MessageLine(LINE_GOLD), pShapes, 7, GOLD_STYLE, &rcGold, this);
    m_BankCloseBtn.CreateFromShape(MessageLine(LINE_CLOSE), pShapes, 0, CLOSE_STYLE, &rcClose, this);
    SetGridGeometry(1, BANK_ROWS, BANK_COLUMNS, GRID_RECT);
    for (CItem& item : m_BankItems) EmptyItem(item);
}

void CUIBank::Open()
{
    Show(true);
    Center();
    OnMoved(nullptr, 0, 0);
    ShowInventoryBeside();
    if (g_pMouse) g_pMouse->m_bBusy = 1;
    // The reply is handled by ReceiveList, which clears the grid before filling it, so nothing
    // from an earlier visit remains.
    SendBankOpenMsg();
}

void CUIBank::Close()
{
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    m_dwGold = 0;
    ClearGrid();
    for (CItem& item : m_BankItems) EmptyItem(item);
    Show(false);
    // An amount dialog may still be open over the bank, so it is cancelled along with the window.
    MoneyDialogCancelCallback();
    PlayUISound(UI_SOUND_OPEN);
    if (g_pMouse) g_pMouse->m_bBusy = 0;
    // The close message is held back while an item request is still unanswered.
    if (!g_HeldItem.m_bPending) SendBankCloseMsg();
}

// Changes nothing, so both the click handlers and the drawing of the drop mark can call it. For
// Off the two outputs are left as the caller set them, which is why callers start them at -1.
BankPlace CUIBank::TestPlace(int x, int y, int* pnTarget, int* pnCovered) const
{
    const CItem& item = g_HeldItem.m_Item;
    int nColumn = 0, nRow = 0, nFree = 0, nOverlaps = 0, nOther = -1, w = 1, h = 1;
    TargetAt(x, y, item, &nColumn, &nRow);
    if (!CheckPlace(&nFree, &nOverlaps, &nOther, 0, nColumn, nRow, item)) return BankPlace::Off;
    GetItemCellSize(item, &w, &h);
    *pnTarget = AnchorIndex(0, nColumn, nRow);
    *pnCovered = -1;
    // A 2 x 3 item needs all 6 of its cells free. With fewer, exactly one overlapped item makes a
    // swap, while two or more block the place because the hand can take only one item back.
    if (nFree == w * h) return BankPlace::Free;
    if (nOverlaps != 1) return BankPlace::Blocked;
    *pnCovered = nOther;
    return BankPlace::Swap;
}

int CUIBank::PickUpItem(int x, int y)
{
    const int nIndex = x == -1 && y == -1 ? BANK_HAND_INDEX : ItemIndexAt(x, y);
    // An empty slot counts as no item, so the hand is left untouched.
    if (nIndex < 0 || nIndex > BANK_HAND_INDEX || !HasItem(Item(nIndex))) return -1;
    CHeldItem& h = g_HeldItem;
    h.m_Item.Assign(Item(nIndex));
    h.m_Item.m_ItemData = Item(nIndex).m_ItemData;
    // Item and cell are copied to the hand first, because the two clearing calls below wipe the
    // originals.
    h.m_SourceCell = m_Cells[size_t(nIndex)];
    h.m_nSourceKind = HELD_BANK;
    h.m_nSourceIndex = nIndex;
    h.m_bPending = 0;
    h.m_bHolding = 1;
    ClearItemCells(nIndex);
    EmptyItem(Item(nIndex));
    Item(nIndex).m_ItemData.m_dwCount = 0;
    PlayUISound(UI_SOUND_ITEM_PICKED);
    return nIndex;
}

void CUIBank::DropHeldItem()
{
    CHeldItem& h = g_HeldItem;
    int nTarget = -1, nCovered = -1;
    // The place is tested again here, from the stored drop point, rather than remembered from the
    // time of the request. Off and Blocked leave both the hand and the grid as they are.
    const BankPlace ePlace = TestPlace(h.m_nDropX, h.m_nDropY, &nTarget, &nCovered);
    if (ePlace == BankPlace::Free) {
        PlaceItemAt(&h.m_Item, nTarget, 1);
        h.m_Item.PlayInvenSound();
        StopItemRequestTimer();
        ResetHeldItem();
    } else if (ePlace == BankPlace::Swap) {
        // The covered item is lifted out through a local copy: its cells must be free before the
        // held item goes in, and the hand must be emptied before it can take the displaced one.
        CItem taken;
        taken.Assign(Item(nCovered));
        taken.m_ItemData = Item(nCovered).m_ItemData;
        ClearItemCells(nCovered);
        EmptyItem(Item(nCovered));
        PlaceItemAt(&h.m_Item, nTarget, 1);
        h.m_Item.PlayInvenSound();
        // The displaced item waits in the hand as the buffer item, ready for the next drop.
        ResetHeldItem();
        h.m_Item.Assign(taken);
        h.m_Item.m_ItemData = taken.m_ItemData;
        h.m_nSourceKind = HELD_BANK;
        // The displaced item no longer has a cell of its own, so its source becomes the buffer,
        // index 120.
        h.m_nSourceIndex = BANK_HAND_INDEX;
        h.m_bHolding = 1;
        StopItemRequestTimer();
    }
}

BankPlace CUIBank::TakeDrop(int x, int y, int* pnTarget, int* pnCovered)
{
    // Stored even when the place turns out to be blocked; DropHeldItem later reads the point from
    // here, not from the mouse.
    g_HeldItem.m_nDropX = x;
    g_HeldItem.m_nDropY = y;
    return TestPlace(x, y, pnTarget, pnCovered);
}

void CUIBank::SendMove(int (*pfnSend)(int, int, int), int nTarget, int nCovered)
{
    CHeldItem& h = g_HeldItem;
    // The destination is noted and the request begun before the message goes out, so the hand
    // already describes the move when an answer arrives.
    h.m_nDestKind = HELD_BANK;
    h.m_nDestIndex = nTarget;
    BeginItemRequest();
    pfnSend(h.m_nSourceIndex, nTarget, nCovered < 0 ? ITEM_NO_COVERED : nCovered);
}

void CUIBank::MoveInvenToBank(int x, int y)
{
    int nTarget = -1, nCovered = -1;
    const BankPlace ePlace = TakeDrop(x, y, &nTarget, &nCovered);
    if (ePlace == BankPlace::Free || ePlace == BankPlace::Swap) SendMove(SendInvenToBankMsg, nTarget, nCovered);
}

void CUIBank::MoveBankToBank(int x, int y)
{
    // A buffer item has source index 120, which no grid cell has, so placing one always goes
    // through a request.
    int nTarget = -1, nCovered = -1;
    const BankPlace ePlace = TakeDrop(x, y, &nTarget, &nCovered);
    // Put back where it came from: nothing to ask.
    if (ePlace == BankPlace::Free && nTarget == g_HeldItem.m_nSourceIndex)
        DropHeldItem();
    else if (ePlace == BankPlace::Free || ePlace == BankPlace::Swap)
        SendMove(SendBankToBankMsg, nTarget, nCovered);
}

void CUIBank::OnLButtonDown(CUIWnd* /*pSender*/, int x, int y)
{
    // A pending request locks the grid, so the held item cannot be moved again before the answer.
    if (!Inside(m_rcGrid, x, y) || g_HeldItem.m_bPending) return;
    CHeldItem& h = g_HeldItem;
    if (h.m_bHolding) {
        if (h.m_nSourceKind == HELD_BANK) {
            MoveBankToBank(x, y);
        } else if (h.m_nSourceKind == HELD_INVENTORY) {
            const uint16_t wCode = h.m_Item.m_ItemData.m_wCode;
            // One consumable, index 11, may not be stored; it is refused here with a chat line and
            // stays in the hand.
            if (GetItemCategory(wCode) == ITEM_CAT_CONSUMABLE && GetItemIndex(wCode) == BASIC_CONSUMABLE)
                ChatLineBoth(MessageLine(LINE_NO_BASIC), COLOR_REFUSAL);
            else
                MoveInvenToBank(x, y);
        }
        return;
    }
    ResetHeldItem();
    PickUpItem(x, y);
}

void CUIBank::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    if (!pSender || pSender->m_nPressed != 1 || (pSender != &m_BankCloseBtn && pSender != &m_BankGoldBtn)) return;
    // Both buttons first have the inventory take back whatever is held, so neither closing nor the
    // gold dialog starts with an item in the hand.
    if (g_HeldItem.m_bHolding && g_pUIWndMng) g_pUIWndMng->m_Inventory.ReturnHeldItem();
    if (pSender == &m_BankCloseBtn) {
        Close();
        return;
    }
    if (!g_pUIWndMng || g_pUIWndMng->m_Trade.IsVisible()) return;
    CUIInputDlg& dlg = g_pUIWndMng->m_InputDlg;
    // Ten digits allow up to 9999999999, more than 32 bits hold, which is why Withdraw parses 64
    // bits and caps the result.
    if (const HWND hEdit = dlg.m_Edit.GetEditWindow()) SendMessage(hEdit, EM_LIMITTEXT, WPARAM(BANK_GOLD_DIGITS), 0);
    dlg.SetCallbacks(BankWithdrawCallback, MoneyDialogCancelCallback);
    dlg.OpenOver(this, MessageLine(LINE_WITHDRAW_TITLE));
    dlg.m_Edit.SetText("");
    dlg.m_Edit.m_bDraw = 1;
    dlg.m_Edit.Activate();
}

void CUIBank::OnMouseMove(CUIWnd* /*pSender*/, int x, int y)
{
    m_nMouseX = x;
    m_nMouseY = y;
    // Cleared before the tests, so leaving the window or starting to hold an item also ends the
    // item description.
    m_pHovered = nullptr;
    if (!Inside(m_rcAbsolute, x, y) || g_HeldItem.m_bHolding) return;
    const int nIndex = ItemIndexAt(x, y);
    if (nIndex < 0) return;
    const GridCell& cell = m_Cells[size_t(nIndex)];
    m_pHovered = &Item(nIndex);
    const int nLeft = m_rcGrid.left + m_nCellSize * cell.m_nOriginColumn;
    const int nTop = m_rcGrid.top + m_nCellSize * cell.m_nOriginRow;
    // The anchor is the item's horizontal centre with its top and bottom edges. With 32-pixel
    // cells, an item 2 wide at column 3 has its centre 96 + 32 = 128 pixels right of the grid's
    // edge.
    m_anAnchor[0] = m_anAnchor[2] = nLeft + m_nCellSize * cell.m_nWidth / 2;
    m_anAnchor[1] = nTop;
    m_anAnchor[3] = nTop + m_nCellSize * cell.m_nHeight;
}

void CUIBank::PostRender()
{
    if (!g_pGraphics) return;
    g_pGraphics->RestartScene();
    {
        // The inner block destroys the text DC before icon drawing begins.
        CUITextDC dc;
        if (dc.Ok()) {
            RECT rc = {m_rcAbsolute.left + GOLD_RECT.left, m_rcAbsolute.top + GOLD_RECT.top,
                       m_rcAbsolute.left + GOLD_RECT.right, m_rcAbsolute.top + GOLD_RECT.bottom};
            const std::string gold = FormatNumber(m_dwGold);
            DrawTextA(dc.Get(), gold.c_str(), -1, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            if (g_HeldItem.m_bHolding && g_pUIWndMng) {
                int nTarget = -1, nCovered = -1;
                const BankPlace ePlace = TestPlace(g_pUIWndMng->m_nMouseX, g_pUIWndMng->m_nMouseY, &nTarget, &nCovered);
                if (ePlace != BankPlace::Off) {
                    int w = 1, h = 1;
                    GetItemCellSize(g_HeldItem.m_Item, &w, &h);
                    // The target index splits into column and row: 37 is column 7, row 3.
                    const int x0 = m_rcGrid.left + m_nCellSize * (nTarget % BANK_COLUMNS);
                    const int y0 = m_rcGrid.top + m_nCellSize * (nTarget / BANK_COLUMNS);
                    RECT place = {x0, y0, x0 + m_nCellSize * w, y0 + m_nCellSize * h};
                    if (ePlace == BankPlace::Blocked) {
                        HBRUSH hBrush = CreateSolidBrush(BLOCKED_RED);
                        FillRect(dc.Get(), &place, hBrush);
                        // A brush is created for each frame that shows a blocked place, so it has
                        // to be deleted here or GDI objects would pile up.
                        DeleteObject(hBrush);
                    } else {
                        InvertRect(dc.Get(), &place);
                    }
                }
            }
        }
    }
    BeginItemIcons();
    for (int i = 0; i < BANK_CELLS; ++i) {
        const GridCell& c = m_Cells[size_t(i)];
        // A large item fills several cells but is drawn once, from its origin. A 2 x 2 item at 37
        // also fills 38, 47 and 48, and those three are skipped.
        if (c.m_nState != 1 || !c.m_pItem || AnchorIndex(0, c.m_nOriginColumn, c.m_nOriginRow) != i) continue;
        const int x = m_rcGrid.left + m_nCellSize * (i % BANK_COLUMNS), y = m_rcGrid.top + m_nCellSize * (i / BANK_COLUMNS);
        DrawItemIcon(*c.m_pItem, x + m_nCellSize * c.m_nWidth / 2, y + m_nCellSize * c.m_nHeight / 2, 0);
    }
    EndItemIcons();
    g_pGraphics->RestartScene();
    // Counts need a second pass after all icons are finished, so that no icon covers a number.
    for (int i = 0; i < BANK_CELLS; ++i) {
        const GridCell& c = m_Cells[size_t(i)];
        if (c.m_nState == 1 && c.m_pItem && AnchorIndex(0, c.m_nOriginColumn, c.m_nOriginRow) == i)
            DrawItemCount(*c.m_pItem, m_rcGrid.left + m_nCellSize * (i % BANK_COLUMNS), m_rcGrid.top + m_nCellSize * (i / BANK_COLUMNS));
    }
    if (!g_HeldItem.m_bHolding && m_pHovered && Inside(m_rcAbsolute, m_nMouseX, m_nMouseY))
        DescribeItemAt(m_pHovered, m_anAnchor, 0);
}

// --- the server's list ------------------------------------------------------------------------

bool CUIBank::PlaceListed(int nIndex, const ItemData& data)
{
    if (nIndex < 0 || nIndex > BANK_HAND_INDEX || data.m_wCode >= ITEM_CODE_NONE) return false;
    CItem item(data);
    // The buffer lies outside the grid, so there is no fit to test; a second record for it
    // replaces the first.
    if (nIndex == BANK_HAND_INDEX) {
        Item(nIndex).Assign(item);
        Item(nIndex).m_ItemData = data;
        return true;
    }
    const int nColumn = nIndex % BANK_COLUMNS, nRow = nIndex / BANK_COLUMNS;
    int nFree = 0, nOverlaps = 0, nOther = -1, w = 1, h = 1;
    GetItemCellSize(item, &w, &h);
    // Inside the grid and over free cells only: a record may not cover another.
    if (!CheckPlace(&nFree, &nOverlaps, &nOther, 0, nColumn, nRow, item) || nFree != w * h) return false;
    PlaceItemAt(&item, nIndex, 1);
    // The server's data is written over the placed item last, so its fields are exactly the listed
    // ones.
    Item(nIndex).m_ItemData = data;
    return true;
}

void CUIBank::ReceiveList(uint32_t dwGold, const BYTE* pList, int nLength)
{
    m_dwGold = dwGold;
    ClearGrid();
    for (CItem& item : m_BankItems) EmptyItem(item);
    CItemInterface list(pList, nLength);
    // By now the old contents are gone and the gold is set, so a list with a bad header shows an
    // empty bank with the new balance.
    if (!list.ReadHeader()) return;
    int nKind = 0, nList = 0;
    bool bHand = false;
    while (const BYTE* pRecord = list.GetNextItem(&nKind, &nList)) {
        const ItemListRecord rec = CItemInterface::ReadItem(pRecord, nKind, nList);
        const int nIndex = rec.Index();
        ItemData data;
        data.Reset();
        data.m_wCode = rec.m_wCode;
        data.m_dwCount = rec.m_bCount;
        // Items of the second list get flag bit 0 set: flags 0x10 become 0x11.
        data.m_dwFlags = nList == ITEMLIST_LIST2 ? (rec.m_dwFlags | 1) : rec.m_dwFlags;
        data.m_wValue1 = rec.m_wValue1;
        data.m_wValue2 = rec.m_wValue2;
        if (!PlaceListed(nIndex, data)) {
            WriteLog(nullptr, 1, "TSMSG_BANK_ITEM_LIST: item %u at %d does not fit, dropped\n", unsigned(rec.m_wCode), nIndex);
            continue;
        }
        bHand = bHand || nIndex == BANK_HAND_INDEX;
    }
    // The buffer item goes into the hand only after the whole list is read, and replaces whatever
    // was held.
    if (bHand) {
        ResetHeldItem();
        PickUpItem(-1, -1);
    }
}

// --- gold ---------------------------------------------------------------------------------------

int CUIBank::Withdraw(const char* pszAmount)
{
    const long long nValue = std::strtoll(pszAmount ? pszAmount : "", nullptr, 10);
    if (nValue <= 0) return 0;
    // 9999999999 is capped at 4294967295 instead of wrapping to a smaller amount; the balance test
    // then decides on the capped value. Text that does not start with a number parses as 0 and is
    // refused above.
    const uint32_t dwAmount = uint32_t(std::min<long long>(nValue, UINT32_MAX));
    if (m_dwGold < dwAmount) return 0;
    MoneyDialogCancelCallback();
    if (g_pUIWndMng) g_pUIWndMng->m_bInputDlgOpen = 0;
    // Cannot wrap below zero, because the balance was tested above. Both sides are booked before
    // the message is sent, without waiting for an answer.
    m_dwGold -= dwAmount;
    if (OwnCharacterValues* pValues = OwnValues()) pValues->dwGold = AddGoldSaturated(pValues->dwGold, dwAmount);
    SendBankWithdrawMsg(dwAmount);
    return 1;
}

void BankWithdrawCallback()
{
    if (!g_pUIWndMng) return;
    char szText[32] = {};
    g_pUIWndMng->m_InputDlg.GetText(szText, sizeof szText);
    g_pUIWndMng->m_Bank.Withdraw(szText);
}
