/*
 * Builds the player's trade requests and applies the server's trade messages to the one trade
 * window, g_pUITrade. The senders queue a message and leave the window alone; the window changes
 * when the server's answer or notice arrives. A trade runs from request and accept through offers
 * of items and gold to the approvals, then a trial placement of the partner's items whose result
 * is sent back, and at last the completion, which moves items and gold. The own side's permits
 * count only while g_HeldItem has a request pending. Handlers check the payload's length before
 * reading fields, which start at byte 8.
 */
#include "net/trademessages.h"

#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "net/payloadreader.h"
#include "net/requestqueue.h"
#include "shell/config/messagetable.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UINotice.h"
#include "ui/UITrade.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <cstring>

namespace {

constexpr COLORREF GREEN = 0xFF06, RED = 0x101FF, STRANGER = 0x6FF, DONE = 0xFCFA79;
constexpr int TRADE_NAME_FIELD = 20;
constexpr BYTE MESSAGE_BOX_OK = 1;
constexpr BYTE COMPLETE_FAILED_RESULT = 2;

// Numbers of lines in the message table. Lines shown with a player's name are themselves the
// format string and need a place for that one string; the others are printed through "%s", so a
// percent sign in them stays plain text.
enum TradeLine {
    LINE_REQUESTED = 354,
    LINE_AUTO_REFUSED = 355,
    LINE_ACCEPTED = 356,
    LINE_BUSY_REFUSED = 357,
    LINE_REFUSED = 358,
    LINE_PARTNER_BUSY = 359,
    LINE_PARTNER_ITEM = 360,
    LINE_PARTNER_UPGRADED_ITEM = 361,
    LINE_OWN_ITEM_CANCELED = 362,
    LINE_PARTNER_ITEM_CANCELED = 363,
    LINE_PARTNER_CANCELED = 364,
    LINE_NO_ROOM = 365,
    LINE_PARTNER_NO_ROOM = 366,
    LINE_COMPLETE_TITLE = 367,
    LINE_COMPLETE_FAILED = 368,
    LINE_COMPLETE = 369,
    LINE_NOT_A_FRIEND = 405,
};

const CGameObject* FindPartner(uint32_t dwId)
{
    return g_pObjectManager ? g_pObjectManager->FindPlayer(int32_t(dwId)) : nullptr;
}

// The name of the object with the id, terminated; empty when it is not in view.
std::string NameOf(uint32_t dwId)
{
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    const CGameObject* p = FindPartner(dwId);
    return p ? std::string(p->m_szName, strnlen(p->m_szName, sizeof p->m_szName)) : std::string();
}

void StorePartner(CUITrade& trade, uint32_t dwId, const char* pszName)
{
    trade.m_dwPartnerId = dwId;
    std::snprintf(trade.m_szPartnerName, sizeof trade.m_szPartnerName, "%s", pszName ? pszName : "");
}

// The window closed on the partner's cancel or the completion: emptied, hidden with the gold
// dialog, the root's pointers refreshed and the world's clicks given back.
void CloseTrade(CUITrade& trade)
{
    // Callers read what they still need from the window, such as the partner's name or the gold,
    // before coming here.
    trade.Reset();
    trade.Show(false);
    if (g_pUIWndMng) {
        g_pUIWndMng->m_InputDlg.Show(false);
        g_pUIWndMng->m_bInputDlgOpen = 0;
        g_pUIWndMng->ResetPointers();
    }
    SetMouseUIPress(0);
}

// A partner's offer of an item of a code the item table knows; unknown codes add nothing (the
// grid needs the item's size).
void AddPartnerItem(CUITrade& trade, uint16_t wCode, uint32_t dwCount, uint32_t dwFlags, bool bUpgraded)
{
    if (!g_pItemTable || !g_pItemTable->GetRecordOfCode(wCode)) return;
    ItemData data{};
    data.Reset();
    data.m_wCode = wCode;
    // An item that is not counted is held as 1, whatever count was passed.
    data.m_dwCount = IsCountedItem(wCode) ? dwCount : 1;
    // Bit 0 is set on an upgraded item, so flags of 6 become 7; a plain item gets 0 and the passed
    // flags are dropped.
    data.m_dwFlags = bUpgraded ? (dwFlags | 1) : 0;
    CItem item(data);
    // The notice appears only once the grid has taken the item, so the player is not told of one
    // that the window does not show.
    if (!trade.m_PartnerGrid.AddItem(item)) return;
    UINotice(GREEN, "%s", MessageLine(bUpgraded ? LINE_PARTNER_UPGRADED_ITEM : LINE_PARTNER_ITEM));
}

bool IsCell(int nCell)
{
    // Cell numbers come from a message byte, which can exceed the grid, so handlers test them here
    // before using them as an index.
    return nCell >= 0 && nCell < TRADE_GRID_CELLS;
}

// The partner's items by their origin cells, in cell order.
std::vector<int> PartnerItemCells(const CUITrade& trade)
{
    std::vector<int> cells;
    const CUIItemGrid& grid = trade.m_PartnerGrid;
    for (int i = 0; i < TRADE_GRID_CELLS && i < int(grid.m_Items.size()); ++i)
        if (HasItem(grid.m_Items[size_t(i)])) cells.push_back(i);
    return cells;
}

}  // namespace

// --- senders --------------------------------------------------------------------------------

int SendTradeAcceptMsg(uint32_t dwRequesterId)
{
    return QueueIdRequest(TSMSG_TRADE_ACCEPT, dwRequesterId);
}

int SendTradeRefuseMsg(uint32_t dwRequesterId, uint8_t byReason)
{
    CMsgBuilder msg(TSMSG_TRADE_REFUSE, GetRequestId());
    msg.U32(dwRequesterId).U8(byReason);
    return QueueRequest(msg);
}

int SendTradeItemRegisterMsg(int nCell, int nInventoryIndex)
{
    CMsgBuilder msg(TSMSG_TRADE_ITEM_REGISTER, GetRequestId());
    // The payload holds the inventory position first, the reverse of the parameter order.
    msg.U8(uint8_t(nInventoryIndex)).U8(uint8_t(nCell));
    return QueueRequest(msg);
}

int SendTradeConfirmMsg(int bOn)
{
    CMsgBuilder msg(TSMSG_TRADE_CONFIRM, GetRequestId());
    msg.U8(bOn ? 1 : 0);
    return QueueRequest(msg);
}

int SendTradeGoldRegisterMsg(uint32_t dwGold)
{
    // The offer is capped at the gold the player owns: 800 asked with 500 in the purse sends 500,
    // and without own values 0 is sent.
    const uint32_t dwOwn = OwnValues() ? OwnValues()->dwGold : 0;
    return QueueIdRequest(TSMSG_TRADE_GOLD_REGISTER, dwGold > dwOwn ? dwOwn : dwGold);
}

int SendTradeCancelMsg()
{
    CMsgBuilder msg(TSMSG_TRADE_CANCEL, GetRequestId());
    return QueueRequest(msg);
}

int SendTradePlacementMsg()
{
    CMsgBuilder msg(TSMSG_TRADE_ITEM_PLACEMENT, GetRequestId());
    msg.U32(0).U8(0);
    return QueueRequest(msg);
}

int SendTradePlacementListMsg(const std::vector<std::pair<int, int>>& pairs)
{
    CMsgBuilder msg(TSMSG_TRADE_ITEM_PLACEMENT, GetRequestId());
    // The count and both cells of a pair take one byte apiece, so the list must stay within 255
    // pairs. Partner cells 0 and 2 placed at 5 and 7 are sent as 1, 2, then 0, 5, 2, 7.
    msg.U32(1).U8(uint8_t(pairs.size()));
    for (const auto& [nCell, nInventory] : pairs) msg.U8(uint8_t(nCell)).U8(uint8_t(nInventory));
    return QueueRequest(msg);
}

// --- handlers -------------------------------------------------------------------------------

void Receive_TS_TradeRequest(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // The 24 bytes from 8 are the name in 8 to 27 and the requester's id in 28 to 31.
    if (!r.Covers(8, 24) || !g_pUITrade || !g_pUIWndMng) return;
    char szName[TRADE_NAME_FIELD + 1];
    r.NameAt(8, szName, TRADE_NAME_FIELD);
    const uint32_t dwId = r.U32At(28);
    // A busy player's client answers by itself with reason 1 and leaves the trade window
    // untouched, since a trade may already be going on there.
    if (!g_pUIWndMng->IsIdle()) {
        SendTradeRefuseMsg(dwId, 1);
        UINotice(GREEN, MessageLine(LINE_AUTO_REFUSED), szName);
        return;
    }
    CUITrade& trade = *g_pUITrade;
    trade.Reset();
    StorePartner(trade, dwId, szName);
    trade.ShowRequest(szName);
    UINotice(GREEN, MessageLine(LINE_REQUESTED), szName);
    if (!g_pUIWndMng->m_Friend.FindFriend(szName)) UINotice(STRANGER, "%s", MessageLine(LINE_NOT_A_FRIEND));
}

void Receive_TS_TradeAccept(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 4) || !g_pUITrade || !g_pUIWndMng) return;
    const uint32_t dwId = r.U32At(8);
    CUITrade& trade = *g_pUITrade;
    if (!g_pUIWndMng->IsIdle()) {
        // The handler acts on the open trade window, whatever dialog the player has open.
        if (trade.IsVisible()) {
            CloseTrade(trade);
            SendTradeCancelMsg();
        } else {
            SendTradeRefuseMsg(dwId, 1);
            UINotice(GREEN, MessageLine(LINE_BUSY_REFUSED), NameOf(dwId).c_str());
        }
        return;
    }
    // The message carries just an id, and the name comes from the object in view. Without that
    // object the trade is called off before the window opens.
    if (!FindPartner(dwId)) {
        SendTradeCancelMsg();
        return;
    }
    trade.Show(true);
    trade.Center();
    trade.OnMoved(&trade, trade.m_rcAbsolute.left, trade.m_rcAbsolute.top);
    g_pUIWndMng->BringToFront(&trade);
    ShowInventoryBeside();
    // The reset comes before the partner is stored, so that it cannot wipe the new id and name.
    trade.Reset();
    StorePartner(trade, dwId, NameOf(dwId).c_str());
    // The UI-press flag, as every window that takes the mouse from the world sets it.
    SetMouseUIPress(1);
    UINotice(GREEN, MessageLine(LINE_ACCEPTED), trade.m_szPartnerName);
}

void Receive_TS_TradeRefuse(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 5) || !g_pUITrade) return;
    g_pUITrade->Reset();
    const int nReason = r.U8At(12);
    // Any other reason still resets the window, but without a notice.
    if (nReason == 0 || nReason == 1)
        UINotice(GREEN, MessageLine(nReason == 0 ? LINE_REFUSED : LINE_PARTNER_BUSY), NameOf(r.U32At(8)).c_str());
}

void Receive_TS_PermitTradeItemRegister(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // A permit that arrives with no request pending is ignored, as is one for an inventory
    // position that holds no item.
    if (!r.Covers(8, 1) || !g_pUITrade || !g_HeldItem.m_bPending) return;
    const int nIndex = r.U8At(8);
    const CItem* pItem = InventoryItem(nIndex);
    if (!pItem || !HasItem(*pItem)) return;
    g_pUITrade->RegisterItemPermit(nIndex);
}

void Receive_TS_TradeItemRegistered(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 3) || !g_pUITrade) return;
    AddPartnerItem(*g_pUITrade, r.U16At(8), r.U8At(10), 0, false);
}

void Receive_TS_TradeItemRegisteredEx(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 6) || !g_pUITrade) return;
    // This form carries no count: the code is in bytes 8 and 9, the flags are in 10 to 13, and the
    // count is fixed at 1.
    AddPartnerItem(*g_pUITrade, r.U16At(8), 1, r.U32At(10), true);
}

void Receive_TS_TradeConfirm(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 1) || !g_pUITrade) return;
    const int nState = r.U8At(8);
    // Values other than 0 and 1 leave the partner's button as it was.
    if (nState == 0 || nState == 1) g_pUITrade->m_PartnerApproval.m_nPressed = nState;
}

void Receive_TS_TradeItemCanceled(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 1) || !g_pUITrade) return;
    const int nCell = r.U8At(8);
    if (!IsCell(nCell)) return;
    g_pUITrade->m_PartnerGrid.RemoveItem(nCell);
    // No approval stands for an offer that changed since.
    g_pUITrade->SetApprovals(0, 0);
    UINotice(GREEN, "%s", MessageLine(LINE_PARTNER_ITEM_CANCELED));
}

void Receive_TS_PermitTradeItemCancleRegister(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 1) || !g_pUITrade || !g_HeldItem.m_bPending) return;
    const int nCell = r.U8At(8);
    CUITrade& trade = *g_pUITrade;
    if (!IsCell(nCell) || nCell >= int(trade.m_OwnGrid.m_Items.size()) || !HasItem(trade.m_OwnGrid.m_Items[size_t(nCell)]))
        return;
    trade.m_OwnGrid.RemoveItem(nCell);
    // Receive_TS_TradeComplete takes every registered position out of the inventory and skips -1,
    // so a withdrawn item left here would be lost on completion.
    trade.m_anRegistered[nCell] = -1;
    trade.SetApprovals(0, 0);
    EndItemRequest();
    UINotice(GREEN, "%s", MessageLine(LINE_OWN_ITEM_CANCELED));
}

void Receive_TS_TradeGoldRegister(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 4) || !g_pUITrade) return;
    g_pUITrade->m_dwPartnerGold = r.U32At(8);
    g_pUITrade->SetApprovals(0, 0);
}

void Receive_TS_PermitTradeGoldRegister(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 4) || !g_pUITrade || !g_HeldItem.m_bPending) return;
    // The amount the server permits is kept, not the one asked for, and it is what the completion
    // subtracts.
    g_pUITrade->m_dwOwnGold = r.U32At(8);
    g_pUITrade->SetApprovals(0, 0);
    EndItemRequest();
}

void Receive_TS_TradeCancel(const BYTE* /*pPayload*/, int /*nLength*/)
{
    if (!g_pUITrade) return;
    // The notice comes first because CloseTrade resets the window that holds the name.
    UINotice(RED, MessageLine(LINE_PARTNER_CANCELED), g_pUITrade->m_szPartnerName);
    CloseTrade(*g_pUITrade);
}

void Receive_TS_TradeItemsArrive(const BYTE* /*pPayload*/, int /*nLength*/)
{
    // A trial run: it finds a place for each of the partner's items and reports the pairs, but
    // leaves the inventory without them. The items move in when the completion arrives.
    if (!g_pUITrade || !g_pUIWndMng) return;
    CUITrade& trade = *g_pUITrade;
    CUIInventory& inventory = g_pUIWndMng->m_Inventory;
    std::vector<std::pair<int, int>> pairs;
    bool bRoom = true;
    // Each item once, by its origin cell: its place is reserved so the next one looks further.
    for (int nCell : PartnerItemCells(trade)) {
        CItem& item = trade.m_PartnerGrid.m_Items[size_t(nCell)];
        int nIndex = -1;
        if (!inventory.FindFreeCell(&nIndex, item)) {
            bRoom = false;
            break;
        }
        // Without this reservation two items could get the same place: if cell 3 is found for the
        // first, the search for the second would find 3 again.
        inventory.PlaceItemAt(&item, nIndex, 0);
        pairs.push_back({nCell, nIndex});
    }
    // The reservations are undone whether or not everything fitted; after a failure the list holds
    // just the items placed before it.
    for (const auto& pair : pairs) inventory.ClearItemCells(pair.second);
    if (!bRoom) {
        SendTradePlacementMsg();
        trade.SetApprovals(0, 0);
        UINotice(GREEN, "%s", MessageLine(LINE_NO_ROOM));
        return;
    }
    SendTradePlacementListMsg(pairs);
}

void Receive_TS_TradeFailInvenFull(const BYTE* /*pPayload*/, int /*nLength*/)
{
    if (!g_pUITrade) return;
    // Both approvals are withdrawn but the offers stay, so the players can change them and approve
    // again.
    g_pUITrade->SetApprovals(0, 0);
    UINotice(GREEN, "%s", MessageLine(LINE_PARTNER_NO_ROOM));
}

void Receive_TS_TradeComplete(const BYTE* /*pPayload*/, int /*nLength*/)
{
    if (!g_pUITrade || !g_pUIWndMng) return;
    CUITrade& trade = *g_pUITrade;
    CUIInventory& inventory = g_pUIWndMng->m_Inventory;
    // The partner's items go in while the own offered ones still occupy their cells, the same
    // condition under which Receive_TS_TradeItemsArrive tested for room. The positions match the
    // pairs sent there as long as the inventory and the grid have not changed since.
    for (int nCell : PartnerItemCells(trade)) {
        const CItem& item = trade.m_PartnerGrid.m_Items[size_t(nCell)];
        int nIndex = -1;
        if (!inventory.FindFreeCell(&nIndex, item)) {
            GetNetHost()->ShowMessageBox(MESSAGE_BOX_OK, MessageLine(LINE_COMPLETE_TITLE), MessageLine(LINE_COMPLETE_FAILED),
                                         COMPLETE_FAILED_RESULT, 0);
            return;
        }
        inventory.PlaceItemAt(const_cast<CItem*>(&item), nIndex, 1);
        // An occupied position maps to its own index here, and a removed one to -1 below; the size
        // is checked because the map may be shorter than the position.
        if (nIndex < int(inventory.m_anAnchorMap.size())) inventory.m_anAnchorMap[size_t(nIndex)] = nIndex;
    }
    for (int nPosition : trade.m_anRegistered)
        if (nPosition >= 0) {
            inventory.ClearItemCells(nPosition);
            RemoveInventoryItem(nPosition);
            if (nPosition < int(inventory.m_anAnchorMap.size())) inventory.m_anAnchorMap[size_t(nPosition)] = -1;
        }
    // With 1000 gold, 300 from the partner and 200 offered, the purse goes to 1300 and then 1100.
    if (OwnCharacterValues* pValues = OwnValues()) {
        // Gold never wraps: the partner's gold stops at the most a purse holds, the own at 0.
        pValues->dwGold = AddGoldSaturated(pValues->dwGold, int64_t(trade.m_dwPartnerGold));
        // The cast comes before the minus sign: negating 200 as an unsigned 32-bit value would
        // give 4294967096 instead of -200.
        pValues->dwGold = AddGoldSaturated(pValues->dwGold, -int64_t(trade.m_dwOwnGold));
    }
    // The reset comes last, since the steps above read the partner's grid, the registered
    // positions and both gold amounts from the window.
    CloseTrade(trade);
    UINotice(DONE, "%s", MessageLine(LINE_COMPLETE));
}
