/*
 * Turns actions of the shop, bank, upgrade and experience windows into request messages, and
 * applies the permits that come back to the game's state. A sender stamps a message with its code
 * and a request id, appends the fields in wire order and hands it to Queue, whose result it
 * returns. A receiver first checks that the payload is long enough, where it reads one, and that
 * the window or the held item is still waiting, then changes the inventory, gold, bank or window.
 * A permit nobody waits for is logged and changes nothing.
 */
#include "net/shopmessages.h"

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/payloadreader.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "world/items/Item.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OwnCharacterValues.h"
#include "ui/UIWndMng.h"

#include <string>

namespace {

// Gives 0 without a client or when the builder reports a failure, so a message that could not be
// built whole is never posted.
int Queue(const CMsgBuilder& msg) { return g_pNetClient && msg.Ok() ? g_pNetClient->PostPacket(msg.Data(), msg.Size()) : 0; }

// Shared by both moves into the bank, which differ only in the message code. Positions are cut to
// one byte, so an nCovered of -1 goes out as 255, the same value as ITEM_NO_COVERED.
int SendMove(int16_t nCode, int nSource, int nDestination, int nCovered)
{
    CMsgBuilder msg(nCode, GetRequestId());
    msg.U8(uint8_t(nSource)).U8(uint8_t(nDestination)).U8(uint8_t(nCovered));
    return Queue(msg);
}

// Both amounts travel in one message, the withdrawal first and the deposit second; a caller passes
// 0 for the direction it does not use.
int SendBankMoney(uint32_t dwAmount, uint32_t dwDeposit)
{
    CMsgBuilder msg(TSMSG_BANK_MONEY, GetRequestId());
    msg.U32(dwAmount).U32(dwDeposit);
    return Queue(msg);
}

// The item, then four material entries: the chosen one first, the other three all 0xFF.
int SendMaterialUpgrade(int16_t nCode, int nPosition, uint16_t wItemIndex, int nMaterialPosition,
                        uint16_t wMaterialIndex)
{
    CMsgBuilder msg(nCode, GetRequestId());
    msg.U8(uint8_t(nPosition)).U16(wItemIndex);
    msg.U8(uint8_t(nMaterialPosition)).U16(wMaterialIndex);
    // Starts at 1 because the chosen material already fills entry 0. With 4 entries this adds
    // three fillers, so the message has the same length however many materials are used.
    for (int i = 1; i < UPGRADE_MATERIAL_ENTRIES; ++i) msg.U8(0xFF).U16(0xFFFF);
    return Queue(msg);
}

}  // namespace

int SendCommonItemBuyMsg(DWORD dwNpcId, int nPage, int nItem, int nInventoryIndex)
{
    CMsgBuilder msg(TSMSG_REQUEST_COMMON_ITEM_BUY, GetRequestId());
    msg.U32(dwNpcId).U8(uint8_t(nPage)).U8(uint8_t(nItem)).U8(uint8_t(nInventoryIndex));
    return Queue(msg);
}

int SendItemSellMsg(DWORD dwNpcId, int nInventoryIndex)
{
    CMsgBuilder msg(TSMSG_REQUEST_ITEM_SELL, GetRequestId());
    msg.U32(dwNpcId).U8(uint8_t(nInventoryIndex));
    return Queue(msg);
}

int SendBankOpenMsg()
{
    CMsgBuilder msg(TSMSG_BANK_OPEN, GetRequestId());
    return Queue(msg);
}

int SendBankToBankMsg(int nSource, int nDestination, int nCovered)
{
    return SendMove(TSMSG_REQUEST_MOVE_FROM_BANK_TO_BANK, nSource, nDestination, nCovered);
}

int SendInvenToBankMsg(int nSource, int nDestination, int nCovered)
{
    return SendMove(TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK, nSource, nDestination, nCovered);
}

// The zero deposit makes the shared bank money message a pure withdrawal.
int SendBankWithdrawMsg(uint32_t dwAmount) { return SendBankMoney(dwAmount, 0); }

int SendBankCloseMsg()
{
    CMsgBuilder msg(TSMSG_BANK_CLOSE, GetRequestId());
    return Queue(msg);
}

// Unlike the stone and armour upgrades, this request names its material by position alone, with no
// item index and no filler entries.
int SendWeaponUpgradeMsg(int nPosition, uint16_t wItemIndex, int nMaterialPosition)
{
    CMsgBuilder msg(TSMSG_REQUEST_WEAPON_UPGRADE, GetRequestId());
    msg.U8(uint8_t(nPosition)).U16(wItemIndex).U8(uint8_t(nMaterialPosition));
    return Queue(msg);
}

int SendWeaponUpgradeStoneMsg(int nPosition, uint16_t wItemIndex, int nMaterialPosition, uint16_t wMaterialIndex)
{
    return SendMaterialUpgrade(TSMSG_REQUEST_WEAPON_UPGRADE_STONE, nPosition, wItemIndex, nMaterialPosition,
                               wMaterialIndex);
}

int SendArmorUpgradeMsg(int nPosition, uint16_t wItemIndex, int nMaterialPosition, uint16_t wMaterialIndex)
{
    return SendMaterialUpgrade(TSMSG_REQUEST_ARMOR_UPGRADE, nPosition, wItemIndex, nMaterialPosition, wMaterialIndex);
}

int SendExpToItemMsg(int nPosition, uint16_t wItemIndex)
{
    CMsgBuilder msg(TSMSG_REQUEST_EXP_TO_ITEM, GetRequestId());
    msg.U8(uint8_t(nPosition)).U16(wItemIndex);
    return Queue(msg);
}

// --- permits ----------------------------------------------------------------------------------

namespace {

// The log line of a permit that finds nothing waiting for it.
void LogUnexpected(const char* pszName) { WriteLog(nullptr, 1, "%s.\n", pszName); }

// Returns the upgrade window only while it waits for an answer. Null means the result has already
// been logged as unexpected and the caller just drops it.
CUIUpgrade* BusyUpgrade(const char* pszName)
{
    CUIUpgrade* pUpgrade = g_pUIWndMng ? &g_pUIWndMng->m_Upgrade : nullptr;
    if (pUpgrade && pUpgrade->m_bBusy) return pUpgrade;
    LogUnexpected(pszName);
    return nullptr;
}

// 1541 and 1547 carry the level the item now has at byte 9; the flags hold 0-15.
void ReceiveUpgradeLevel(const BYTE* pPayload, int nLength, const char* pszName)
{
    CPayloadReader r(pPayload, nLength);
    // Byte 9 is the last one read, so 10 bytes must be present.
    if (!r.Covers(0, 10)) {
        WriteLog(nullptr, 1, "%s: message too short, ignored\n", pszName);
        return;
    }
    const int nLevel = r.U8At(9);
    // The level comes from a single byte and can be as high as 255, so it is checked before it
    // reaches the window.
    if (nLevel > UPGRADE_MAX_LEVEL) {
        WriteLog(nullptr, 1, "%s: level %d out of range, ignored\n", pszName, nLevel);
        return;
    }
    if (CUIUpgrade* pUpgrade = BusyUpgrade(pszName)) pUpgrade->SetResult(nLevel);
}

}  // namespace

// The payload is not read: the arrival of this message is itself the result, and the window always
// gets 1.
void Receive_TS_WeaponUpgradeResult(const BYTE* /*pPayload*/, int /*nLength*/)
{
    if (CUIUpgrade* pUpgrade = BusyUpgrade("TSMSG_WEAPON_UPGRADE_RESULT")) pUpgrade->SetResult(1);
}

void Receive_TS_ArmorUpgradeResult(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Two message codes share this handler and the same layout; the code only selects the name
    // used in the log.
    const bool bStone = r.Code() == TSMSG_WEAPON_UPGRADE_STONE_RESULT;
    ReceiveUpgradeLevel(pPayload, nLength, bStone ? "TSMSG_WEAPON_UPGRADE_STONE_RESULT" : "TSMSG_ARMOR_UPGRADE_RESULT");
}

void Receive_TS_PermitExpToItem(const BYTE* /*pPayload*/, int /*nLength*/)
{
    CUIExpToItem* pWnd = g_pUIWndMng ? &g_pUIWndMng->m_ExpToItem : nullptr;
    if (!pWnd || !pWnd->m_bPending) {
        LogUnexpected("TSMSG_PERMIT_EXP_TO_ITEM");
        return;
    }
    pWnd->Permit();
}

// --- shop permits -------------------------------------------------------------------------------

namespace {

constexpr DWORD COLOR_BOUGHT = 0xFCFA79;
constexpr DWORD COLOR_SOLD = 0x00BAFF;
constexpr int LINE_BOUGHT = 336, LINE_SOLD = 337;

// The request ended and the shop's question, which waited with it, closed.
void EndShopRequest()
{
    EndItemRequest();
    if (g_pUINpcShop) {
        g_pUINpcShop->m_ConfirmDlg.Show(false);
        g_pUINpcShop->m_Grid.Reset();
    }
    if (g_pUIWndMng) g_pUIWndMng->ResetPointers();
}

// Puts the item name in place of the first "%s" by plain text replacement, so any other percent
// sign in the table's line stays literal. A line without "%s" is shown unchanged.
void ChatItemLine(int nLine, const CItem& item, DWORD dwColor)
{
    char szName[64];
    item.GetName(szName, sizeof szName, FALSE);
    std::string text = MessageLine(nLine);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, szName);
    ChatLineBoth(text.c_str(), dwColor);
}

// Buying and selling both wait on the held item's pending flag. It tells that a request is open,
// not which one.
bool Pending(const char* pszName)
{
    if (g_HeldItem.m_bPending) return true;
    LogUnexpected(pszName);
    return false;
}

}  // namespace

void Receive_TS_PermitCommonItemBuyMsg(const BYTE* pPayload, int nLength)
{
    if (!Pending("TSMSG_PERMIT_COMMON_ITEM_BUY_MSG")) return;
    CPayloadReader r(pPayload, nLength);
    const int nPage = r.U8At(8), nItem = r.U8At(9);
    const NpcTableEntry* pEntry = g_pUIWndMng ? g_pUIWndMng->m_NpcDlg.GetEntry() : nullptr;
    // The order of the tests matters: pEntry must be known non-null before its pages are touched,
    // and the page must be in range before it is indexed. A non-null pEntry also proves that
    // g_pUIWndMng exists, which the code below relies on.
    if (!r.Covers(0, 10) || !pEntry || nPage >= NPC_SHOP_PAGES || size_t(nItem) >= pEntry->ShopPages[size_t(nPage)].size()) {
        WriteLog(nullptr, 1, "TSMSG_PERMIT_COMMON_ITEM_BUY_MSG: page %d item %d not in the shop\n", nPage, nItem);
        EndShopRequest();
        return;
    }
    const NpcShopItem& stock = pEntry->ShopPages[size_t(nPage)][size_t(nItem)];
    // The message names only a page and an item; the code and count are taken from the client's
    // own shop table.
    ItemData data;
    data.Reset();
    data.m_wCode = stock.wCode;
    data.m_dwCount = stock.bCount;
    CItem item(data);
    CUIInventory& inventory = g_pUIWndMng->m_Inventory;
    int nIndex = -1;
    // The cell is searched for now, when the permit arrives. Item, gold and chat line change
    // together; without a free cell none of them does, yet the request is still ended below.
    if (inventory.FindFreeCell(&nIndex, item)) {
        inventory.PlaceItemAt(&item, nIndex, 1);
        if (OwnCharacterValues* pValues = OwnValues())
            pValues->dwGold = AddGoldSaturated(pValues->dwGold, -GetNpcBuyPrice(item));
        ChatItemLine(LINE_BOUGHT, item, COLOR_BOUGHT);
    } else {
        WriteLog(nullptr, 1, "TSMSG_PERMIT_COMMON_ITEM_BUY_MSG: no room for the item\n");
    }
    EndShopRequest();
}

void Receive_TS_PermitItemSellMsg(const BYTE* pPayload, int nLength)
{
    if (!Pending("TSMSG_PERMIT_ITEM_SELL_MSG")) return;
    CPayloadReader r(pPayload, nLength);
    // Gold takes bytes 8 to 11 and the inventory index byte 12, hence 13 bytes.
    if (!r.Covers(0, 13) || !g_pUIWndMng) {
        WriteLog(nullptr, 1, "TSMSG_PERMIT_ITEM_SELL_MSG: message too short\n");
        EndShopRequest();
        return;
    }
    const uint32_t dwGold = r.U32At(8);
    const int nIndex = r.U8At(12);
    CUIInventory& inventory = g_pUIWndMng->m_Inventory;
    // Built before ResetHeldItem clears the hand, because the chat line further down still needs
    // the item's name.
    const CItem sold(g_HeldItem.m_Item.m_ItemData);
    // The index is a byte from the message and may lie beyond the map, so it is checked first; -1
    // marks the cell as no longer holding an item.
    if (nIndex < int(inventory.m_anAnchorMap.size())) inventory.m_anAnchorMap[size_t(nIndex)] = -1;
    ResetHeldItem();
    if (OwnCharacterValues* pValues = OwnValues()) pValues->dwGold = AddGoldSaturated(pValues->dwGold, dwGold);
    ChatItemLine(LINE_SOLD, sold, COLOR_SOLD);
    EndShopRequest();
}

// --- bank permits -------------------------------------------------------------------------------

namespace {

// 1381 and 1383 complete a move into the bank, each only for the hand's own source.
void DropIntoBank(int nSource, const char* pszName)
{
    // Besides the pending flag, the source must match: a permit for a bank-to-bank move is not
    // accepted while the hand holds an inventory item, and the reverse.
    if (!g_HeldItem.m_bPending || g_HeldItem.m_nSourceKind != nSource || !g_pUIWndMng) {
        LogUnexpected(pszName);
        return;
    }
    g_pUIWndMng->m_Bank.DropHeldItem();
}

}  // namespace

void Receive_TS_PermitMoveFromBankToBank(const BYTE* /*pPayload*/, int /*nLength*/)
{
    DropIntoBank(HELD_BANK, "TSMSG_PERMIT_MOVE_FROM_BANK_TO_BANK");
}

void Receive_TS_PermitMoveFromInvenToBank(const BYTE* /*pPayload*/, int /*nLength*/)
{
    DropIntoBank(HELD_INVENTORY, "TSMSG_PERMIT_MOVE_FROM_INVEN_TO_BANK");
}

void Receive_TS_BankItemList(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 12) || !g_pUIWndMng) {
        WriteLog(nullptr, 1, "TSMSG_BANK_ITEM_LIST: message too short, ignored\n");
        return;
    }
    // The first 12 bytes are the header and the 32-bit value at offset 8; the rest is passed on as
    // the list. Covers has ensured that the remaining length is not negative, though it can be 0.
    g_pUIWndMng->m_Bank.ReceiveList(r.U32At(8), pPayload + 12, nLength - 12);
}
