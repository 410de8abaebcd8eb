// Picking items up, moving them between the grid, the equipment and the bank, and completing the
// moves when the server's permits arrive.

#include "net/itemmessages.h"
#include "net/nethost.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "shell/gfx/Mouse.h"
#include "ui/UIInventory.h"
#include "ui/UIItemGrid.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

namespace {

constexpr COLORREF REFUSAL_ORANGE = RGB(255, 186, 0);
constexpr COLORREF MIST_RED = RGB(255, 1, 1);
// Chat line shown when an item registered for sale is clicked or would be displaced by a drop.
constexpr int LINE_REGISTERED = 754;
constexpr int QUICK_REMAP_PARKED = -2;  // a slot being moved twice waits here

// Right and bottom edges are excluded, so two rectangles that share an edge never both claim the
// same pixel.
bool Inside(const RECT& rc, int x, int y) { return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom; }

void Refuse(int nLine, COLORREF crColor) { ChatLineBoth(MessageLine(nLine), crColor); }

void PlayPickSound()
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(INVEN_ITEM_SOUND);
}

// Null while there is no window manager, so callers have to test the result.
CUIQuickSlot* QuickSlot() { return g_pUIWndMng ? &g_pUIWndMng->m_QuickSlot : nullptr; }

// Quick slots refer to items by inventory index, so a move that changes the index of an item has
// to be reported here or the shortcut would point at the old cell.
void Remap(int nFrom, int nTo)
{
    if (CUIQuickSlot* p = QuickSlot()) p->RemapIndex(nFrom, nTo);
}

// Weapon types that exclude a shield: CanEquip refuses them while the carried slot is filled, and
// refuses a shield while one of them is in the right hand.
bool IsTwoHanded(int nType) { return nType == 4 || nType == 6 || nType == 7 || nType == 8; }

// An empty hand gives -1, so a test for >= 0 means "occupied" and -1 matches none of the weapon
// types CanEquip compares it with.
int HandType(const CMyPlayer& me, int nSlot)
{
    return me.m_abEquipped[nSlot] ? GetWeaponType(me.m_aEquipment[nSlot]) : -1;
}

// Both stacks must be below the maximum. Counts of 10 and 29 qualify although their sum exceeds
// 30, while a stack of 30 does not merge and is swapped instead. How the counts are divided is not
// decided here.
bool CanMerge(const CItem& a, const CItem& b)
{
    return IsCountedItem(a.m_ItemData.m_wCode) && a.m_ItemData.m_wCode == b.m_ItemData.m_wCode &&
           a.m_ItemData.m_dwCount < uint32_t(ITEM_STACK_MAX) && b.m_ItemData.m_dwCount < uint32_t(ITEM_STACK_MAX);
}

// Takes the window as a pointer to a CUIWndMng member, so the null check on the manager is made in
// one place; without a manager every window counts as hidden.
template <class W> bool Visible(W CUIWndMng::*pWnd) { return g_pUIWndMng && (g_pUIWndMng->*pWnd).IsVisible(); }

}  // namespace

// ---- picking up ---------------------------------------------------------------------------------

void CUIInventory::PickUpItem(int x, int y)
{
    // The point (-1, -1) is no mouse position but the request to take the item waiting in the
    // buffer.
    const int nIndex = x == -1 && y == -1 ? BufferIndex() : ItemIndexAt(x, y);
    CItem* pItem = TableItem(nIndex);
    if (!pItem || !HasItem(*pItem)) return;
    CHeldItem& h = g_HeldItem;
    // The hand gets its own copy and the old cell record before the table entry is emptied below;
    // ReturnHeldItem and the move functions work from that copy.
    h.m_Item.Assign(*pItem);
    h.m_Item.m_nSlot = pItem->m_nSlot;
    h.m_SourceCell = m_Cells[size_t(nIndex)];
    h.m_bHolding = 1;
    h.m_bPending = 0;
    h.m_nSourceKind = HELD_INVENTORY;
    h.m_nSourceIndex = nIndex;
    h.m_nDestKind = HELD_NONE;
    h.m_nDestIndex = -1;
    // The anchor-map entry stays: the index is reserved while the item is in the hand.
    ClearItemCells(nIndex);
    EmptyItem(*pItem);
    pItem->m_ItemData.m_dwItemId = 0;
    PlayPickSound();
}

// Takes the item off locally without sending anything; the server hears of it only when the item
// is dropped on the grid. EquipItem with 0 as its last argument moves the worn item into the hand,
// with 1 it puts the item on.
void CUIInventory::PickUpEquipment(int nSlot)
{
    if (!g_pMyPlayer || nSlot < 0 || nSlot >= INVEN_EQUIP_SLOTS || !g_pMyPlayer->m_abEquipped[nSlot]) return;
    CMyPlayer& me = *g_pMyPlayer;
    const uint16_t wCode = me.m_aEquipment[nSlot].m_ItemData.m_wCode;
    // The mask ignores the low six bits, so codes 0x400 to 0x43F match and 0x440 does not. Taking
    // off an accessory in that range empties the journal.
    if (GetItemCategory(wCode) == ITEM_CAT_ACCESSORY && (wCode & 0xFFC0) == 0x400 && g_pUIWndMng)
        g_pUIWndMng->m_Journal.Clear();
    CHeldItem& h = g_HeldItem;
    me.EquipItem(&h.m_Item, nSlot, 0);
    // A worn item has no inventory position; the slot it came from is kept in m_nSourceIndex.
    h.m_Item.m_nSlot = -1;
    h.m_nSourceKind = HELD_EQUIPMENT;
    h.m_nSourceIndex = nSlot;
    h.m_bPending = 0;
    h.m_nDestKind = HELD_NONE;
    h.m_nDestIndex = -1;
    h.m_bHolding = 1;
    PlayPickSound();
}

// ---- equip rules --------------------------------------------------------------------------------

int CUIInventory::CanEquip(int* pnSlot) const
{
    // Judges the held item against the slot in *pnSlot and may rewrite that slot, so the caller
    // must use the value it holds after the call.
    if (!g_pMyPlayer || !pnSlot) return 0;
    const CMyPlayer& me = *g_pMyPlayer;
    const CItem& item = g_HeldItem.m_Item;
    const int nSlot = *pnSlot;
    const int nRight = HandType(me, EQUIP_RIGHT_HAND), nLeft = HandType(me, EQUIP_LEFT_HAND);
    const bool bShield = me.m_abEquipped[EQUIP_CARRIED] != 0;
    const uint8_t* pRecord = g_pItemTable ? g_pItemTable->GetRecordOfCode(item.m_ItemData.m_wCode) : nullptr;
    switch (GetItemCategory(item.m_ItemData.m_wCode)) {
    case ITEM_CAT_WEAPON: {
        const int nType = GetWeaponType(item);
        const bool bPairable = nType == 0 || nType == 3;
        if (nSlot == EQUIP_RIGHT_HAND) {
            if (nLeft == 9) return 0;
            // Types 0 and 3 can be worn in pairs. The right hand refuses one only when both hands
            // are full and the left holds another type: with 3 in both hands a 0 is refused,
            // another 3 is accepted.
            if (bPairable) return !(nRight >= 0 && nLeft >= 0 && nLeft != nType);
            // A matching pair has to be broken up first, because replacing only its right half
            // would leave an unpaired weapon in the left hand.
            if ((nRight == 0 && nLeft == 0) || (nRight == 3 && nLeft == 3)) return 0;
            if (IsTwoHanded(nType) && bShield) return 0;
            return nType != 9;
        }
        if (nSlot == EQUIP_LEFT_HAND) {
            if (bShield) return 0;
            // Type 9 goes only into the left hand and needs the right hand empty; the check on
            // nLeft above keeps the right hand empty afterwards.
            if (!bPairable) return nType == 9 && nRight < 0;
            // The second weapon of a pair must match the first. An empty right hand is -1 and
            // therefore never matches 0 or 3.
            return nRight == nType;
        }
        return 0;
    }
    case ITEM_CAT_ARMOUR: {
        if (!pRecord) return 0;
        const int nKind = pRecord[ShieldBody::KIND];
        // This kind is dropped on the left-hand slot but stored in EQUIP_CARRIED, so the slot is
        // redirected here. The left hand must hold no weapon; an item already in the carried slot
        // is no obstacle, as MoveInvenToEquip then exchanges the two.
        if (nKind == 5) {
            if (IsTwoHanded(nRight) || nSlot != EQUIP_LEFT_HAND || nLeft >= 0) return 0;
            *pnSlot = EQUIP_CARRIED;
            return 1;
        }
        if (nKind == 6) return nSlot == 5;
        // For the remaining kinds the kind number is itself the slot number, and the graphic's
        // m_bExtra has to equal the player's class.
        const ItemGraphic* pLook = item.GetItemObject();
        return nSlot == nKind && pLook && pLook->m_bExtra == me.m_bClass;
    }
    case ITEM_CAT_ACCESSORY: {
        const int nKind = pRecord ? pRecord[RawBody::KIND] : -1;
        // Kinds 0 and 2 share two slots, 9 and 10, so either may be clicked; kinds 1 and 3 have
        // only slot 11.
        if (nKind == 0 || nKind == 2) return nSlot == 9 || nSlot == 10;
        if (nKind == 1 || nKind == 3) return nSlot == 11;
        return 1;
    }
    default: return 0;
    }
}

// ---- moves --------------------------------------------------------------------------------------

void CUIInventory::TargetAt(int x, int y, const CItem& item, int* pnColumn, int* pnRow) const
{
    // Centres the item on the mouse. With 32-pixel cells, a point 100 pixels right of the grid's
    // edge lies in column 3; an item two cells wide then starts at column 2 and covers 2 and 3.
    // The result can be negative or too large, so callers pass it through CheckPlace.
    int w = 1, h = 1;
    GetItemCellSize(item, &w, &h);
    *pnColumn = (x - m_rcGrid.left) / m_nCellSize - w / 2;
    *pnRow = (y - m_rcGrid.top) / m_nCellSize - h / 2;
}

bool CUIInventory::FindTarget(int x, int y, int* pnAnchor, int* pnCovered) const
{
    int nColumn = 0, nRow = 0, nFree = 0, nOverlaps = 0, nOther = -1, w = 1, h = 1;
    const CItem& item = g_HeldItem.m_Item;
    TargetAt(x, y, item, &nColumn, &nRow);
    if (!CheckPlace(&nFree, &nOverlaps, &nOther, m_nPage, nColumn, nRow, item)) return false;
    GetItemCellSize(item, &w, &h);
    *pnAnchor = AnchorIndex(m_nPage, nColumn, nRow);
    // Every cell of the rectangle is free, for example all 6 for an item of 2 by 3 cells.
    if (nFree == w * h) {
        *pnCovered = -1;
        return true;
    }
    // A drop may displace one item at most, since the hand and the buffer have room for just one.
    if (nOverlaps != 1) return false;
    // An item registered for sale must keep its place, so it cannot be the one displaced.
    if (IsRegistered(nOther)) {
        Refuse(LINE_REGISTERED, REFUSAL_ORANGE);
        return false;
    }
    *pnCovered = nOther;
    return true;
}

// Shared by the moves from the equipment and the bank, which differ only in the message sent. The
// destination and the drop point are stored before sending because DropHeldItem reads them to
// complete the move.
int CUIInventory::SendHeldToInven(int x, int y, int (*pfnSend)(int, int, int))
{
    int nAnchor = -1, nCovered = -1;
    if (!FindTarget(x, y, &nAnchor, &nCovered)) return 0;
    CHeldItem& h = g_HeldItem;
    h.m_nDestKind = HELD_INVENTORY;
    h.m_nDestIndex = nAnchor;
    h.m_nDropX = x;
    h.m_nDropY = y;
    BeginItemRequest();
    pfnSend(h.m_nSourceIndex, nAnchor, nCovered < 0 ? ITEM_NO_COVERED : nCovered);
    return 1;
}

void CUIInventory::MoveEquipToInven(int x, int y)
{
    if (!g_pMyPlayer || !SendHeldToInven(x, y, &SendEquipToInvenMsg)) return;
    CMyPlayer& me = *g_pMyPlayer;
    // The left-hand weapon takes the right hand at once.
    if (g_HeldItem.m_nSourceIndex == EQUIP_RIGHT_HAND && me.m_abEquipped[EQUIP_LEFT_HAND] &&
        !me.m_abEquipped[EQUIP_CARRIED]) {
        // The temporary carries the weapon from one hand to the other, since EquipItem handles one
        // slot per call. This happens when the request is sent, without waiting for the permit.
        CItem left;
        me.EquipItem(&left, EQUIP_LEFT_HAND, 0);
        me.EquipItem(&left, EQUIP_RIGHT_HAND, 1);
    }
}

// The result is ignored because a refused target needs no cleanup: the item simply stays in the
// hand.
void CUIInventory::MoveBankToInven(int x, int y) { SendHeldToInven(x, y, &SendBankToInvenMsg); }

void CUIInventory::MoveInvenToInven(int x, int y)
{
    // With the trade window open nothing may be rearranged, so a drop sends the item back to its
    // source.
    if (Visible(&CUIWndMng::m_Trade)) {
        ReturnHeldItem();
        return;
    }
    int nAnchor = -1, nCovered = -1;
    if (!FindTarget(x, y, &nAnchor, &nCovered)) return;
    CHeldItem& h = g_HeldItem;
    if (nCovered < 0) {
        h.m_nDestKind = HELD_INVENTORY;
        h.m_nDestIndex = nAnchor;
        h.m_nDropX = x;
        h.m_nDropY = y;
        // A buffer item has its own message, which names only the destination. Its reservation is
        // given up before sending.
        if (h.m_nSourceIndex == BufferIndex()) {
            if (h.m_bPending) return;
            m_anAnchorMap[size_t(BufferIndex())] = -1;
            BeginItemRequest();
            // Dropped where it was picked up, the item needs no request. PickUpItem cleared its
            // cells, so they count as free and DropHeldItem completes the move locally.
            SendBufferMoveMsg(nAnchor);
        } else if (nAnchor == h.m_nSourceIndex) {
            DropHeldItem();
        } else {
            BeginItemRequest();
            SendInvenToInvenMsg(h.m_nSourceIndex, nAnchor, ITEM_NO_COVERED);
        }
        return;
    }
    // Only moves to free cells are allowed while either of these windows is open; a merge or a
    // swap would change another item as well.
    if (Visible(&CUIWndMng::m_Upgrade) || Visible(&CUIWndMng::m_ExpToItem)) return;
    const CItem* pCovered = TableItem(nCovered);
    if (!pCovered) return;
    h.m_nDestKind = HELD_INVENTORY;
    h.m_nDropX = x;
    h.m_nDropY = y;
    BeginItemRequest();
    // A merge aims at the anchor of the covered stack, a swap at the cell where the held item will
    // start. The two can differ: an item dropped at anchor 13 may cover one anchored at 14.
    if (CanMerge(h.m_Item, *pCovered)) {
        h.m_nDestIndex = nCovered;
        SendMergeItemMsg(h.m_nSourceIndex, nCovered);
    } else {
        h.m_nDestIndex = nAnchor;
        SendInvenToInvenMsg(h.m_nSourceIndex, nAnchor, nCovered);
    }
}

void CUIInventory::MoveInvenToEquip(int nSlot)
{
    if (!g_pMyPlayer || nSlot < 0 || nSlot >= INVEN_EQUIP_SLOTS) return;
    CMyPlayer& me = *g_pMyPlayer;
    CHeldItem& h = g_HeldItem;
    h.m_nDestKind = HELD_EQUIPMENT;
    h.m_nDestIndex = nSlot;
    // An empty slot waits for the permit, and ApplyEquipChange then puts the item on. The source's
    // reservation is released already here, the buffer's included, hence the <= in the test.
    if (!me.m_abEquipped[nSlot]) {
        if (h.m_nSourceIndex >= 0 && h.m_nSourceIndex <= BufferIndex()) m_anAnchorMap[size_t(h.m_nSourceIndex)] = -1;
        BeginItemRequest();
        SendInvenToEquipMsg(h.m_nSourceIndex, nSlot, ITEM_NO_COVERED);
        return;
    }
    // The exchange is applied at once; the server sends no answer.
    SendItemExchangeMsg(nSlot, h.m_nSourceIndex);
    CItem worn;
    me.EquipItem(&worn, nSlot, 0);
    // The worn item inherits the slot number of the held one, and the hand keeps its source kind
    // and index. The cell still reserved for the old item thus becomes the place to which
    // ReturnHeldItem brings the new one.
    worn.m_nSlot = h.m_Item.m_nSlot;
    me.EquipItem(&h.m_Item, nSlot, 1);
    // Played before the hand is overwritten, so the sound is that of the item just put on.
    h.m_Item.PlayInvenSound();
    h.m_Item.Assign(worn);
    h.m_Item.m_nSlot = worn.m_nSlot;
    h.m_nDestKind = HELD_NONE;
    h.m_nDestIndex = -1;
}

// Accepts only an empty slot and completes at once through ApplyEquipChange, which takes the slot
// from m_nDestIndex; no message is sent here.
void CUIInventory::MoveEquipToEquip(int nSlot)
{
    if (!g_pMyPlayer || nSlot < 0 || nSlot >= INVEN_EQUIP_SLOTS || g_pMyPlayer->m_abEquipped[nSlot]) return;
    g_HeldItem.m_nDestKind = HELD_EQUIPMENT;
    g_HeldItem.m_nDestIndex = nSlot;
    ApplyEquipChange();
}

int CUIInventory::ReturnHeldItem()
{
    CHeldItem& h = g_HeldItem;
    // While a request is open its answer decides where the item goes, so putting it back now could
    // leave it in two places.
    if (h.m_bPending) return 0;
    if (!h.m_bHolding) {
        ResetHeldItem();
        return 1;
    }
    if (g_pUIWndMng) g_pUIWndMng->BringToFront(this);
    if (h.m_nSourceKind == HELD_INVENTORY) {
        // The buffer is no place to return to, so a displaced item needs a free cell and a request
        // of its own. Without room the player gets a message and the item stays in the hand,
        // though the result is still 1.
        if (h.m_nSourceIndex == BufferIndex()) {
            int nFree = -1;
            if (!FindFreeCell(&nFree, h.m_Item)) {
                GetNetHost()->ShowMessageBox(1, MessageLine(730), MessageLine(731), 2, 0);
                return 1;
            }
            h.m_nDropX = h.m_nDropY = -1;
            // The free cell is reserved and the buffer released before sending, so that no other
            // item is given the cell in the meantime.
            m_anAnchorMap[size_t(nFree)] = nFree;
            m_anAnchorMap[size_t(BufferIndex())] = -1;
            BeginItemRequest();
            SendBufferMoveMsg(nFree);
            return 1;
        }
        // The source cell was kept reserved during the drag, so the item goes straight back. An
        // index outside the grid has no such cell, and AddItem looks for room instead.
        if (OnGrid(h.m_nSourceIndex)) {
            h.m_Item.m_nSlot = h.m_nSourceIndex;
            PlaceItemAt(&h.m_Item, h.m_nSourceIndex, 1);
        } else if (!AddItem(h.m_Item)) {
            GetNetHost()->ShowMessageBox(1, MessageLine(728), MessageLine(729), 2, 0);
            return 1;
        }
    } else if (h.m_nSourceKind == HELD_EQUIPMENT) {
        if (g_pMyPlayer) g_pMyPlayer->EquipItem(&h.m_Item, h.m_nSourceIndex, 1);
    } else if (h.m_nSourceKind == HELD_BANK && g_pUIWndMng) {
        // The bank has its own grid and geometry, so its index is valid only in the bank's own
        // PlaceItemAt.
        g_pUIWndMng->m_Bank.PlaceItemAt(&h.m_Item, h.m_nSourceIndex, 1);
    }
    h.m_Item.PlayInvenSound();
    StopItemRequestTimer();
    ResetHeldItem();
    return 1;
}

// ---- completions --------------------------------------------------------------------------------

void CUIInventory::DropHeldItem()
{
    CHeldItem& h = g_HeldItem;
    int nAnchor = h.m_nDestIndex;
    // Without a valid destination index the anchor is worked out again from the stored drop point,
    // on the page shown now.
    if (!OnGrid(nAnchor)) {
        int nColumn = 0, nRow = 0;
        TargetAt(h.m_nDropX, h.m_nDropY, h.m_Item, &nColumn, &nRow);
        nAnchor = AnchorIndex(m_nPage, nColumn, nRow);
    }
    // Splits the anchor into page, column and row. With 48 cells per page and 6 columns, 61 is
    // page 1 and cell 13 in it, so column 1 and row 2; AnchorIndex gives 1 + 12 + 48 = 61 again.
    const int nInPage = OnGrid(nAnchor) ? nAnchor % m_nCellsPerPage : 0;
    int nFree = 0, nOverlaps = 0, nOther = -1, w = 1, hh = 1;
    GetItemCellSize(h.m_Item, &w, &hh);
    if (!OnGrid(nAnchor) || !CheckPlace(&nFree, &nOverlaps, &nOther, nAnchor / m_nCellsPerPage, nInPage % m_nColumns,
                                        nInPage / m_nColumns, h.m_Item)) {
        WriteLog(nullptr, 1, "held item cannot be dropped at %d\n", nAnchor);
        EndItemRequest();
        return;
    }
    // Copied out because the held item's fields are reset or overwritten before the function ends.
    const bool bFromInventory = h.m_nSourceKind == HELD_INVENTORY;
    const int nSource = h.m_nSourceIndex;
    // Frees the index reserved since the pick-up, the buffer's included, unless the item lands on
    // that very index.
    auto releaseSource = [&] {
        if (bFromInventory && nSource >= 0 && nSource <= BufferIndex() && nSource != nAnchor)
            m_anAnchorMap[size_t(nSource)] = -1;
    };
    if (nFree == w * hh) {
        h.m_Item.m_nSlot = nAnchor;
        PlaceItemAt(&h.m_Item, nAnchor, 1);
        releaseSource();
        m_anAnchorMap[size_t(nAnchor)] = nAnchor;
        h.m_Item.PlayInvenSound();
        StopItemRequestTimer();
        if (bFromInventory) Remap(nSource, nAnchor);
        ResetHeldItem();
        return;
    }
    if (nOverlaps != 1) {
        WriteLog(nullptr, 1, "held item covers %d items at %d\n", nOverlaps, nAnchor);
        EndItemRequest();
        return;
    }
    // A swap: the covered item goes into the hand as the buffer item.
    const int nCovered = nOther;
    // The covered item is saved and its cells are cleared before the held one is placed, because
    // the two rectangles overlap.
    CItem covered;
    covered.Assign(*TableItem(nCovered));
    const GridCell coveredCell = m_Cells[size_t(nCovered)];
    ClearItemCells(nCovered);
    EmptyItem(*TableItem(nCovered));
    TableItem(nCovered)->m_ItemData.m_dwItemId = 0;
    // Must come before the entry for nAnchor is set: both items can have the same anchor, and the
    // new entry would otherwise be wiped.
    m_anAnchorMap[size_t(nCovered)] = -1;
    h.m_Item.m_nSlot = nAnchor;
    PlaceItemAt(&h.m_Item, nAnchor, 1);
    releaseSource();
    m_anAnchorMap[size_t(nAnchor)] = nAnchor;
    // Set after releaseSource, which clears this same entry when the held item itself came from
    // the buffer.
    m_anAnchorMap[size_t(BufferIndex())] = BufferIndex();
    h.m_Item.PlayInvenSound();
    const bool bHeldConsumable = GetItemCategory(h.m_Item.m_ItemData.m_wCode) == ITEM_CAT_CONSUMABLE;
    const bool bCoveredConsumable = GetItemCategory(covered.m_ItemData.m_wCode) == ITEM_CAT_CONSUMABLE;
    // Only consumables have their quick slots moved by a swap, except that a held non-consumable
    // still has the covered index remapped. With two consumables the covered index is parked
    // first. If 96 goes to 20 while 20 goes to 96, a direct 20 to 96 would mix both shortcuts, and
    // the next step would move them together.
    if (!bHeldConsumable) {
        Remap(nCovered, BufferIndex());
    } else if (!bCoveredConsumable) {
        if (bFromInventory) Remap(nSource, nAnchor);
    } else {
        Remap(nCovered, QUICK_REMAP_PARKED);
        if (bFromInventory) Remap(nSource, nAnchor);
        Remap(QUICK_REMAP_PARKED, BufferIndex());
    }
    // The displaced item is now held with the buffer as its source and nothing pending, so the
    // next click can place it.
    h.m_Item.Assign(covered);
    h.m_Item.m_nSlot = BufferIndex();
    h.m_SourceCell = coveredCell;
    h.m_bPending = 0;
    h.m_bHolding = 1;
    h.m_nDestKind = HELD_NONE;
    h.m_nDestIndex = -1;
    h.m_nSourceKind = HELD_INVENTORY;
    h.m_nSourceIndex = BufferIndex();
    StopItemRequestTimer();
}

void CUIInventory::ApplyEquipChange()
{
    CHeldItem& h = g_HeldItem;
    const int nSlot = h.m_nDestIndex;
    if (!g_pMyPlayer || nSlot < 0 || nSlot >= INVEN_EQUIP_SLOTS) {
        EndItemRequest();
        return;
    }
    // The slot is filled already, so the item is not put on. It stays in the hand as the buffer
    // item, and its old cell, if it had one, is released.
    if (g_pMyPlayer->m_abEquipped[nSlot]) {
        if (h.m_nSourceIndex >= 0 && h.m_nSourceIndex < BufferIndex()) m_anAnchorMap[size_t(h.m_nSourceIndex)] = -1;
        m_anAnchorMap[size_t(BufferIndex())] = BufferIndex();
        h.m_bPending = 0;
        h.m_nSourceKind = HELD_INVENTORY;
        h.m_nSourceIndex = BufferIndex();
        h.m_Item.m_nSlot = BufferIndex();
        StopItemRequestTimer();
        return;
    }
    g_pMyPlayer->EquipItem(&h.m_Item, nSlot, 1);
    h.m_Item.PlayInvenSound();
    StopItemRequestTimer();
    ResetHeldItem();
}

// ---- the left button ----------------------------------------------------------------------------

void CUIInventory::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (!g_pUIWndMng) return;
    CUIWndMng& root = *g_pUIWndMng;
    CHeldItem& h = g_HeldItem;
    root.m_SkillMagic.CancelDrag();
    const bool bInWindow = Inside(m_rcAbsolute, x, y);
    // Handled before the checks on death and pending requests, so pages can be turned in those
    // states, and also with an item in the hand to drop it on the other page.
    if (pSender == &m_PageBtn && bInWindow) {
        m_PageBtn.OnLButtonDown(this, x, y);
        if (g_pSoundManager) g_pSoundManager->PlayEffect(7);
        return;
    }
    CMyPlayer* pMe = g_pMyPlayer;
    const bool bDead = pMe && (pMe->IsDead() || pMe->m_bMotion == 6);
    if (Inside(m_rcGrid, x, y)) {
        if (pMe && pMe->IsTransformed()) {
            Refuse(739, MIST_RED);
            return;
        }
        if (bDead) return;
        // In this mouse mode a click on the grid chooses the item for the m_ExpToItem window
        // instead of picking it up. The mode ends once an item position was hit; other clicks
        // leave it on.
        if (g_pMouse && g_pMouse->m_nActionMode == 2) {
            const int nIndex = ItemIndexAt(x, y);
            if (CItem* pItem = TableItem(nIndex); pItem && nIndex >= 0) {
                root.m_ExpToItem.Open(nIndex, pItem->m_ItemData);
                g_pMouse->m_nActionMode = 0;
            }
            return;
        }
        if (h.m_bPending) return;
        // With an item in the hand, the click is a drop, and the source kind decides which request
        // is sent.
        if (h.m_bHolding) {
            if (h.m_nSourceKind == HELD_INVENTORY) MoveInvenToInven(x, y);
            else if (h.m_nSourceKind == HELD_BANK) MoveBankToInven(x, y);
            else if (h.m_nSourceKind == HELD_EQUIPMENT) MoveEquipToInven(x, y);
            return;
        }
        if (IsRegistered(ItemIndexAt(x, y))) {
            Refuse(LINE_REGISTERED, REFUSAL_ORANGE);
            return;
        }
        ResetHeldItem();
        PickUpItem(x, y);
        return;
    }
    // A click outside the window throws the held item on the ground. Only inventory items qualify;
    // a worn item is refused with a message and has to go into the bag first.
    if (!bInWindow) {
        if (bDead || !h.m_bHolding || h.m_bPending) return;
        if (h.m_nSourceKind == HELD_EQUIPMENT) {
            Refuse(741, REFUSAL_ORANGE);
            return;
        }
        if (h.m_nSourceKind != HELD_INVENTORY || root.m_Trade.IsVisible() || root.m_CreateRoom.IsVisible() ||
            root.m_ShopRoom.IsVisible())
            return;
        const uint16_t wCode = h.m_Item.m_ItemData.m_wCode;
        const int nCategory = GetItemCategory(wCode), nIndex = GetItemIndex(wCode);
        if (nCategory == ITEM_CAT_CONSUMABLE && nIndex == 11) {
            Refuse(740, REFUSAL_ORANGE);
        } else if (nCategory == ITEM_CAT_GENERAL && (nIndex == 85 || nIndex == 86)) {
            Refuse(751, REFUSAL_ORANGE);
        } else {
            // The item stays in the hand after sending; only the drop point is noted here.
            h.m_nDropX = x;
            h.m_nDropY = y;
            BeginItemRequest();
            SendItemToFieldMsg(h.m_nSourceIndex);
        }
        return;
    }
    if (root.m_ShopRoom.IsVisible() || root.m_ChatRoom.IsVisible() || root.m_CreateRoom.IsVisible()) return;
    int nSlot = -1;
    for (int s = 0; s < INVEN_EQUIP_SLOTS && nSlot < 0; ++s)
        if (Inside(m_rcSlots[s], x, y)) nSlot = s;
    if (nSlot < 0 || h.m_bPending || root.m_Trade.IsVisible() || !pMe) return;
    if (!h.m_bHolding) {
        ResetHeldItem();
        // A shield is reached through the left-hand slot, matching the redirection in CanEquip. If
        // the left hand is empty, the click therefore takes the carried item.
        if (nSlot == EQUIP_LEFT_HAND && !pMe->m_abEquipped[EQUIP_LEFT_HAND] && pMe->m_abEquipped[EQUIP_CARRIED])
            nSlot = EQUIP_CARRIED;
        PickUpEquipment(nSlot);
        return;
    }
    // CanEquip runs first because it may change nSlot. A held bank item matches neither branch and
    // stays in the hand.
    if (h.m_nSourceKind == HELD_INVENTORY) {
        if (CanEquip(&nSlot)) MoveInvenToEquip(nSlot);
    } else if (h.m_nSourceKind == HELD_EQUIPMENT) {
        if (CanEquip(&nSlot)) MoveEquipToEquip(nSlot);
    }
}
