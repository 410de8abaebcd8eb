/*
 * Builds the item requests the client sends and carries out the server's answers to them. A
 * request is written into a CMsgBuilder and passes through Queue, which hands the bytes to the
 * recorder if one is set and otherwise posts them to the network client. The permits and refusals
 * share g_HeldItem: while its m_bPending is clear they drop the message. A permit changes the
 * inventory, bank or gold, then ends the request or hands over to the inventory window. The
 * pick-up target and blessing handlers need no pending request.
 */
#include "net/itemmessages.h"

#include "fx/engine/CharacterEffect.h"
#include "net/gameclient.h"
#include "net/moverequests.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "net/payloadreader.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "ui/UIItemGrid.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"

#include <cstdio>
#include <cstring>

namespace {

// Empty by default. An empty std::function tests false, and that is what selects the network path
// in Queue and the flush in SendInventorySortMsg.
ItemRequestRecorder s_Recorder;

// Returns 0 when nothing was queued, for a failed builder or no network client. With a recorder
// set the result is 1 even if there is no client.
int Queue(const CMsgBuilder& msg)
{
    // A failed builder stops here, so the senders can chain their fields without testing each one.
    if (!msg.Ok()) return 0;
    if (s_Recorder) {
        s_Recorder(msg.Data(), msg.Size());
        return 1;
    }
    return g_pNetClient ? g_pNetClient->PostPacket(msg.Data(), msg.Size()) : 0;
}

DWORD OwnId() { return GetOwnRequestState().dwId; }

// A request of bytes after the header.
int SendBytes(int16_t nCode, std::initializer_list<uint8_t> bytes)
{
    CMsgBuilder msg(nCode, OwnId());
    for (uint8_t b : bytes) msg.U8(b);
    return Queue(msg);
}

// The casts keep the low 8 bits, so 256 would go out as 0; callers must pass values that fit a
// byte.
int SendThree(int16_t nCode, int a, int b, int c) { return SendBytes(nCode, {uint8_t(a), uint8_t(b), uint8_t(c)}); }

// Looks the code up at the moment of sending. A missing table and an id that is not on the ground
// both give ITEM_CODE_NONE, so the request still goes out.
uint16_t GroundCode(uint32_t dwId)
{
    const CItem* pItem = g_pItemTable ? g_pItemTable->FindLandItem(dwId) : nullptr;
    return pItem ? pItem->m_ItemData.m_wCode : ITEM_CODE_NONE;
}

}  // namespace

void SetItemRequestRecorder(ItemRequestRecorder recorder) { s_Recorder = std::move(recorder); }

int SendBufferMoveMsg(int nIndex) { return SendBytes(TSMSG_REQUEST_BUFFER_MOVE, {uint8_t(nIndex)}); }

int SendItemFromFieldToInvenMsg(uint32_t dwGroundId, int nIndex, int nFlag)
{
    const uint16_t wCode = GroundCode(dwGroundId);
    if (nFlag == 1) {
        CMsgBuilder msg(TSMSG_LIFE_ITEM_REQUEST_FROM_FIELD_TO_INVEN, OwnId());
        msg.U32(dwGroundId).U8(uint8_t(nIndex)).U16(wCode);
        return Queue(msg);
    }
    CMsgBuilder msg(TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN, OwnId());
    // This layout has room for the low 16 bits of the id only: 0x12345 goes out as 0x2345. The
    // life request above carries all 32.
    msg.U16(uint16_t(dwGroundId)).U8(uint8_t(nIndex)).U16(wCode);
    return Queue(msg);
}

int SendStackItemFromFieldToInvenMsg(uint32_t dwGroundId, int nIndex)
{
    CMsgBuilder msg(TSMSG_STACK_ITEM_REQUEST_FROM_FIELD_TO_INVEN, OwnId());
    msg.U32(dwGroundId).U8(uint8_t(nIndex)).U16(GroundCode(dwGroundId));
    return Queue(msg);
}

// The index goes out plain after a constant 1, not in the InvenPosition form that the equip
// requests use.
int SendItemToFieldMsg(int nIndex) { return SendBytes(TSMSG_REQUEST_ITEM_TO_FIELD, {1, uint8_t(nIndex)}); }

// The source comes first and the position bytes tell the direction: slot 3 to index 5 sends 6, 11.
// SendInvenToEquipMsg uses the same message code with the pair turned round.
int SendEquipToInvenMsg(int nSlot, int nIndex, int nCovered)
{
    return SendThree(TSMSG_REQUEST_ITEM_CHANGE, EquipPosition(nSlot), InvenPosition(nIndex), nCovered);
}

// Index 5 to slot 3 sends 11, 6. InvenPosition fits a byte up to index 127, which gives 255.
int SendInvenToEquipMsg(int nIndex, int nSlot, int nCovered)
{
    return SendThree(TSMSG_REQUEST_ITEM_CHANGE, InvenPosition(nIndex), EquipPosition(nSlot), nCovered);
}

int SendItemExchangeMsg(int nSlot, int nIndex)
{
    return SendBytes(TSMSG_REQUEST_ITEM_EXCHANGE, {EquipPosition(nSlot), InvenPosition(nIndex)});
}

int SendMergeItemMsg(int nSource, int nCovered)
{
    return SendBytes(TSMSG_REQUEST_MERGE_ITEM_FROM_INVEN, {uint8_t(nSource), uint8_t(nCovered)});
}

int SendConsumeItemUseMsg(int nIndex) { return SendBytes(TSMSG_REQUEST_CONSUME_ITEM_USE, {uint8_t(nIndex)}); }
int SendSpecialItemUseMsg(int nIndex) { return SendBytes(TSMSG_REQUEST_SPECIAL_ITEM_USE, {uint8_t(nIndex)}); }
int SendBankToInvenMsg(int s, int d, int c) { return SendThree(TSMSG_REQUEST_MOVE_FROM_BANK_TO_INVEN, s, d, c); }
int SendInvenToInvenMsg(int s, int d, int c) { return SendThree(TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN, s, d, c); }

int SendBankDepositMsg(uint32_t dwAmount)
{
    CMsgBuilder msg(TSMSG_BANK_MONEY, OwnId());
    msg.U32(dwAmount).U32(1);
    return Queue(msg);
}

// The body is three bytes plus two for each move: 5 items with two moves give 0, 5, 2 and then
// four position bytes. The move count is a single byte, so the list must hold no more than 255
// moves.
int SendInventorySortMsg(int nItemCount, const std::vector<std::pair<int, int>>& moves)
{
    // The server's layout leaves the sender id zero.
    CMsgBuilder msg(TSMSG_INVENTORY_SORT, 0);
    msg.U8(0).U8(uint8_t(nItemCount)).U8(uint8_t(moves.size()));
    for (const auto& [nOld, nNew] : moves) msg.U8(uint8_t(nOld)).U8(uint8_t(nNew));
    const int nSent = Queue(msg);
    // With a recorder set nothing went to the client's queue, so there is nothing of this request
    // to flush.
    if (nSent && !s_Recorder && g_pNetClient) g_pNetClient->FlushSend();
    return nSent;
}

// ---- handlers -----------------------------------------------------------------------------------

namespace {

// The inventory window is a member of the window manager, so a non-null result also proves that
// g_pUIWndMng is set.
CUIInventory* Inventory() { return g_pUIWndMng ? &g_pUIWndMng->m_Inventory : nullptr; }

// The common rule of the permits: nothing pending, only the message's name in the log.
bool Pending(const char* pszName)
{
    if (g_HeldItem.m_bPending) return true;
    WriteLog(nullptr, 1, "%s.\n", pszName);
    return false;
}

// The payload reader of a message that holds its fields; a short one is logged and dropped.
bool Complete(CPayloadReader& r, size_t nSize, const char* pszName)
{
    if (r.Covers(0, nSize)) return true;
    WriteLog(nullptr, 1, "%s: message too short, ignored\n", pszName);
    return false;
}

// With an argument the table line is the format and must hold one %s. Without one it is copied
// through "%s", so a percent sign in the line prints as it stands. Text longer than the buffer is
// cut.
void Notice(int nLine, DWORD dwColor, const char* pszArg = nullptr)
{
    char sz[UI_TEXT_SIZE];
    if (pszArg)
        std::snprintf(sz, sizeof sz, MessageLine(nLine), pszArg);
    else
        std::snprintf(sz, sizeof sz, "%s", MessageLine(nLine));
    ChatLineBoth(sz, dwColor);
}

// The table line is the format here too and must hold one conversion that fits a long.
void NoticeNumber(int nLine, DWORD dwColor, long nValue)
{
    char sz[UI_TEXT_SIZE];
    std::snprintf(sz, sizeof sz, MessageLine(nLine), nValue);
    ChatLineBoth(sz, dwColor);
}

void PlaySound(int nSound)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nSound);
}

// AppendUpgradeLevel extends the text GetName wrote, so the order of the two calls matters.
void ItemName(const CItem& item, char* pszOut, size_t nSize, bool bUpgrade)
{
    item.GetName(pszOut, nSize, 0);
    if (bUpgrade) item.AppendUpgradeLevel(pszOut, nSize, 0);
}

// Selects the payload layout, the way the item is added and the notice line. Life carries a 32-bit
// ground id, the other two a 16-bit one; Stack adds to a cell that already holds the item.
enum class PickUp { Plain, Life, Stack };

// The pick-up permits. A ground item already gone, or an index that does not take it, ends the
// request with a log line instead of leaving it to the watchdog; the item shows when the server
// next sends the character's items.
void PermitPickUp(const BYTE* p, int n, PickUp kind, const char* pszName)
{
    if (!Pending(pszName)) return;
    CPayloadReader r(p, n);
    // The id starts at 8 and the index byte follows it: 8 + 4 = 12 for Life, 8 + 2 = 10 otherwise.
    // The message must therefore hold 13 or 11 bytes.
    const size_t nIndexAt = kind == PickUp::Life ? 12 : 10;
    if (!Complete(r, nIndexAt + 1, pszName)) return;
    const uint32_t dwId = kind == PickUp::Life ? r.U32At(8) : r.U16At(8);
    const int nIndex = r.U8At(nIndexAt);
    const CItem* pGround = g_pItemTable ? g_pItemTable->FindLandItem(dwId) : nullptr;
    CUIInventory* pInventory = Inventory();
    if (!pGround || !g_pMyPlayer || !pInventory) {
        WriteLog(nullptr, 1, "%s: ground item %u is gone, nothing added\n", pszName, dwId);
        EndItemRequest();
        return;
    }
    const uint16_t wCode = pGround->m_ItemData.m_wCode;
    char szName[96];
    // The mask clears the low six bits, so among general items the codes 0 to 191 pass: 191
    // becomes 128, while 192 stays 192 and fails. The count of such an item goes to the gold and
    // no cell is used, so the index is not checked.
    if (GetItemCategory(wCode) == ITEM_CAT_GENERAL && (wCode & 0xFFC0) <= 128) {
        g_pMyPlayer->m_Values.dwGold += pGround->m_ItemData.m_dwCount;
        NoticeNumber(kind == PickUp::Life ? 330 : 328, ITEM_GAIN_COLOR, long(pGround->m_ItemData.m_dwCount));
    } else if (kind == PickUp::Stack) {
        // The index was read from an unsigned byte, so only the upper bound needs a test before it
        // is used on the array.
        CItem* pTarget = nIndex < INVEN_CELLS ? &g_pMyPlayer->m_aInventory[nIndex] : nullptr;
        if (!pTarget || pTarget->m_ItemData.m_wCode != wCode) {
            WriteLog(nullptr, 1, "%s: index %d holds no stack of the item\n", pszName, nIndex);
            EndItemRequest();
            return;
        }
        pTarget->m_ItemData.m_dwCount += pGround->m_ItemData.m_dwCount;
        ItemName(*pGround, szName, sizeof szName, false);
        Notice(327, ITEM_GAIN_COLOR, szName);
    } else {
        // Works on an item of its own built from the ground item's data, so the slot set below
        // does not touch the ground item.
        CItem item(pGround->m_ItemData);
        int nFree = 0, nOverlaps = 0, nOther = -1, w = 1, h = 1;
        GetItemCellSize(item, &w, &h);
        // Splits the flat index into page, column and row. With pages of 40 cells in 8 columns,
        // say, index 53 is page 1 with remainder 13, so column 5, row 1.
        const int nInPage = nIndex % INVEN_CELLS_PER_PAGE;
        // The range test must stay first, because the last test uses the index on m_anAnchorMap. A
        // positive CheckPlace is not enough: each cell the item covers must be free, so a 2 by 3
        // item needs nFree to be 6, and the index must not anchor another item.
        if (nIndex >= INVEN_CELLS ||
            !pInventory->CheckPlace(&nFree, &nOverlaps, &nOther, nIndex / INVEN_CELLS_PER_PAGE, nInPage % INVEN_COLUMNS,
                                    nInPage / INVEN_COLUMNS, item) ||
            nFree != w * h || pInventory->m_anAnchorMap[size_t(nIndex)] != -1) {
            WriteLog(nullptr, 1, "%s: index %d cannot take the item\n", pszName, nIndex);
            EndItemRequest();
            return;
        }
        // The slot and the anchor entry are set before PlaceItemAt gets the item. In the map, -1
        // marks an index that anchors nothing.
        item.m_nSlot = nIndex;
        pInventory->m_anAnchorMap[size_t(nIndex)] = nIndex;
        pInventory->PlaceItemAt(&item, nIndex, 1);
        ItemName(item, szName, sizeof szName, kind == PickUp::Life);
        Notice(kind == PickUp::Life ? 331 : 329, ITEM_GAIN_COLOR, szName);
    }
    // The three successful ways meet here; the failures above ended the request themselves and
    // make no sound.
    PlaySound(INVEN_ITEM_SOUND);
    EndItemRequest();
}

// A refusal of a pick-up: the line, the request ended; some also destroy the ground item.
void RefusePickUp(const BYTE* p, int n, const char* pszName, int nLine, DWORD dwColor, bool bDestroy, bool bReset)
{
    if (!Pending(pszName)) return;
    CPayloadReader r(p, n);
    // Only the refusals that destroy the ground item read the payload, for a 16-bit id at 8, hence
    // 10 bytes. The others accept any length.
    if (bDestroy && !Complete(r, 10, pszName)) return;
    Notice(nLine, dwColor);
    EndItemRequest();
    if (bReset) ResetHeldItem();
    if (bDestroy && g_pItemTable) g_pItemTable->DestroyLandItem(r.U16At(8));
}

// The move permits completed by the inventory's drop, for the held item of one source.
void PermitDrop(const char* pszName, int nSource)
{
    if (!Pending(pszName)) return;
    CUIInventory* pInventory = Inventory();
    // A held item from another source does not belong to this permit: nothing is moved and only
    // the request ends.
    if (g_HeldItem.m_nSourceKind == nSource && pInventory) pInventory->DropHeldItem();
    else EndItemRequest();
}

// The bonus names stand on consecutive lines, from 373 for bonus 0 to 382 for bonus 9.
const int BLESS_NAME_FIRST_LINE = 373;
const int BLESS_BONUS_COUNT = 10;

// g_pMyPlayer must be set; both blessing handlers test it before they call this.
void Refill()
{
    OwnCharacterValues& v = g_pMyPlayer->m_Values;
    v.sHp = v.sHpMax;
    v.wMp = v.wMpMax;
}

// A null pszMember marks the player's own blessing, whose head line takes no argument. A bonus
// outside 0 to 9 still prints the head line, with no name after it.
void BlessingLine(int nHeadLine, const char* pszMember, int nBonus)
{
    char szHead[UI_TEXT_SIZE];
    if (pszMember)
        std::snprintf(szHead, sizeof szHead, MessageLine(nHeadLine), pszMember);
    else
        std::snprintf(szHead, sizeof szHead, "%s", MessageLine(nHeadLine));
    std::string text = szHead;
    if (nBonus >= 0 && nBonus < BLESS_BONUS_COUNT) text += MessageLine(BLESS_NAME_FIRST_LINE + nBonus);
    ChatLineBoth(text.c_str(), 0xFFFFFF);
}

}  // namespace

void Receive_TS_ItemPermitFromFieldToInven(const BYTE* p, int n)
{
    PermitPickUp(p, n, PickUp::Plain, "TSMSG_ITEM_PERMIT_FROM_FIELD_TO_INVEN");
}

void Receive_TS_LifeItemPermitFromFieldToInven(const BYTE* p, int n)
{
    PermitPickUp(p, n, PickUp::Life, "TSMSG_LIFE_ITEM_PERMIT_FROM_FIELD_TO_INVEN");
}

void Receive_TS_StackItemPermitFromFieldToInven(const BYTE* p, int n)
{
    PermitPickUp(p, n, PickUp::Stack, "TSMSG_STACK_ITEM_PERMIT_FROM_FIELD_TO_INVEN");
}

// Completes a drop to the ground for an item held from the inventory or the bank; for another
// source only the request ends.
void Receive_TS_PermitItemToField(const BYTE*, int)
{
    if (!Pending("TSMSG_PERMIT_ITEM_TO_FIELD")) return;
    // The source, index and name are taken before ResetHeldItem, because the notice after it still
    // needs the source and the name.
    const int nSource = g_HeldItem.m_nSourceKind;
    if ((nSource == HELD_INVENTORY || nSource == HELD_BANK) && g_pUIWndMng) {
        char szName[96];
        ItemName(g_HeldItem.m_Item, szName, sizeof szName, true);
        CUIInventory& owner = nSource == HELD_INVENTORY ? g_pUIWndMng->m_Inventory : g_pUIWndMng->m_Bank;
        const int nIndex = g_HeldItem.m_nSourceIndex;
        if (nIndex >= 0 && nIndex < int(owner.m_anAnchorMap.size())) owner.m_anAnchorMap[size_t(nIndex)] = -1;
        ResetHeldItem();
        Notice(nSource == HELD_INVENTORY ? 334 : 335, ITEM_NOTICE_COLOR, szName);
    }
    EndItemRequest();
}

void Receive_TS_PermitItemChange(const BYTE*, int)
{
    if (!Pending("TSMSG_PERMIT_ITEM_CHANGE")) return;
    CUIInventory* pInventory = Inventory();
    if (!pInventory) {
        EndItemRequest();
        return;
    }
    // The source tells the direction: an inventory item is being put on, while an equipment item
    // is being taken off and is completed by the same drop as an ordinary move.
    if (g_HeldItem.m_nSourceKind == HELD_INVENTORY) pInventory->ApplyEquipChange();
    else if (g_HeldItem.m_nSourceKind == HELD_EQUIPMENT) pInventory->DropHeldItem();
    else EndItemRequest();
    // Read after the change, so that the status window gets the new weapon kind. g_pUIWndMng needs
    // no test, since pInventory came from it.
    if (g_pMyPlayer) g_pUIWndMng->m_Status.SetWeaponKind(g_pMyPlayer->m_bWeaponKind);
}

void Receive_TS_LandItemTarget(const BYTE* p, int n)
{
    CPayloadReader r(p, n);
    if (!Complete(r, 12, "TSMSG_LAND_ITEM_TARGET") || !g_pMyPlayer) return;
    g_pMyPlayer->m_dwPickUpTarget = r.U32At(8);
}

// Destroys the ground item named in the message but leaves the held item alone.
void Receive_TS_ItemDenyFromFieldToInven(const BYTE* p, int n)
{
    RefusePickUp(p, n, "TSMSG_ITEM_DENY_FROM_FIELD_TO_INVEN", 332, ITEM_NOTICE_COLOR, true, false);
}

// Reads nothing from the payload, and the ground item stays in the table.
void Receive_TS_RefuseItemGain(const BYTE* p, int n)
{
    RefusePickUp(p, n, "TSMSG_REFUSE_ITEM_GAIN", 333, ITEM_NOTICE_COLOR, false, false);
}

// Clears the held item as well as destroying the ground item, unlike the other two refusals.
void Receive_TS_InvalidObjectMsg(const BYTE* p, int n)
{
    RefusePickUp(p, n, "TSMSG_INVALID_OBJECT_MSG", 370, ITEM_ERROR_COLOR, true, true);
}

void Receive_TS_PermitMoveFromBankToInven(const BYTE*, int)
{
    PermitDrop("TSMSG_PERMIT_MOVE_FROM_BANK_TO_INVEN", HELD_BANK);
}

void Receive_TS_PermitMoveItemToInvenFromInven(const BYTE*, int)
{
    PermitDrop("TSMSG_PERMIT_MOVE_ITEM_TO_INVEN_FROM_INVEN", HELD_INVENTORY);
}

void Receive_TS_PermitBufferMove(const BYTE* p, int n)
{
    const char* pszName = "TSMSG_PERMIT_BUFFER_MOVE";
    if (!Pending(pszName)) return;
    CPayloadReader r(p, n);
    if (!Complete(r, 9, pszName)) return;
    CUIInventory* pInventory = Inventory();
    const int nIndex = r.U8At(8);
    if (!pInventory || nIndex >= INVEN_CELLS) {
        WriteLog(nullptr, 1, "%s: index %d outside the grid\n", pszName, nIndex);
        EndItemRequest();
        return;
    }
    // With no destination recorded, the server's index decides where the held item lands.
    // Otherwise DropHeldItem works without that index, which has then only been range-checked.
    if (g_HeldItem.m_nDestKind == HELD_NONE && g_HeldItem.m_nDestIndex == -1) {
        g_HeldItem.m_Item.m_nSlot = nIndex;
        pInventory->PlaceItemAt(&g_HeldItem.m_Item, nIndex, 1);
        g_HeldItem.m_Item.PlayInvenSound();
        StopItemRequestTimer();
        // Comes last because the lines above still use the held item.
        ResetHeldItem();
    } else {
        pInventory->DropHeldItem();
    }
}

void Receive_TS_PermitMergeItemFromInvenMsg(const BYTE* p, int n)
{
    const char* pszName = "TSMSG_PERMIT_MERGE_ITEM_FROM_INVEN_MSG";
    if (!Pending(pszName)) return;
    CPayloadReader r(p, n);
    if (!Complete(r, 10, pszName)) return;
    CUIInventory* pInventory = Inventory();
    // Byte 8 is not used: the source is taken from the held item, and only the covered index at 9
    // comes from the message.
    const int nCovered = r.U8At(9);
    CItem* pTarget = g_pMyPlayer && nCovered < INVEN_CELLS ? &g_pMyPlayer->m_aInventory[nCovered] : nullptr;
    if (pInventory && pTarget && g_HeldItem.m_nSourceIndex != -1 && pTarget->m_ItemData.m_wCode == g_HeldItem.m_Item.m_ItemData.m_wCode) {
        const uint32_t dwSum = pTarget->m_ItemData.m_dwCount + g_HeldItem.m_Item.m_ItemData.m_dwCount;
        PlaySound(INVEN_ITEM_SOUND);
        // When the sum fits, the source index is freed and nothing remains held.
        if (dwSum <= uint32_t(ITEM_STACK_MAX)) {
            pTarget->m_ItemData.m_dwCount = dwSum;
            const int nSource = g_HeldItem.m_nSourceIndex;
            if (nSource >= 0 && nSource < int(pInventory->m_anAnchorMap.size())) pInventory->m_anAnchorMap[size_t(nSource)] = -1;
            ResetHeldItem();
        } else {
            // The stack is filled to the limit and the rest stays held, with the source's anchor
            // untouched. With a limit of 100, say, 70 + 50 = 120 leaves 100 in the stack and 20
            // held.
            pTarget->m_ItemData.m_dwCount = ITEM_STACK_MAX;
            g_HeldItem.m_Item.m_ItemData.m_dwCount = dwSum - ITEM_STACK_MAX;
        }
    } else {
        WriteLog(nullptr, 1, "%s: index %d holds no stack of the held item\n", pszName, nCovered);
    }
    // Reached on a mismatch too, so a permit that cannot be applied still ends the request.
    EndItemRequest();
}

void Receive_TS_ItemError(const BYTE* p, int n)
{
    if (!g_HeldItem.m_bPending) return;
    CPayloadReader r(p, n);
    if (!Complete(r, 12, "TSMSG_ITEM_ERROR")) return;
    // Stops the timer rather than calling EndItemRequest, then raises a box with result id 2.
    StopItemRequestTimer();
    char szText[UI_TEXT_SIZE];
    std::snprintf(szText, sizeof szText, MessageLine(403), int(r.U32At(8)));
    GetNetHost()->ShowMessageBox(1, MessageLine(402), szText, 2, 0);
}

void Receive_TS_BlessBonus(const BYTE* p, int n)
{
    CPayloadReader r(p, n);
    if (!Complete(r, 9, "TSMSG_BLESS_BONUS") || !g_pMyPlayer) return;
    const int nBonus = r.U8At(8);
    BlessingLine(371, nullptr, nBonus);
    CMyPlayer& me = *g_pMyPlayer;
    me.ReplaceFixedEffect(FIXED_BLESSING, me.MakeEffect(CEFFECT_BLESSING));
    // Bonuses 2 to 5 have an immediate result here; other values give only the chat line and the
    // effect.
    if (nBonus == 2) me.StartTension(3);
    if (nBonus == 3) me.StartTension(1);
    if (nBonus == 4 || nBonus == 5) Refill();
}

void Receive_TS_BlessBonusFromPartyMember(const BYTE* p, int n)
{
    CPayloadReader r(p, n);
    if (!Complete(r, 13, "TSMSG_BLESS_BONUS_FROM_PARTY_MEMBER") || !g_pMyPlayer || !g_pUIWndMng) return;
    const int nBonus = r.U8At(8);
    const uint32_t dwMember = r.U32At(9);
    const CUIParty& party = g_pUIWndMng->m_Party;
    // A blessing from an id that is not in the party is dropped whole, with neither line nor
    // refill.
    const char* pszName = party.IsMember(dwMember) ? party.FindMember(dwMember) : nullptr;
    if (!pszName) return;
    BlessingLine(372, pszName, nBonus);
    // The choice differs from the player's own blessing: 5 and 7 refill here where 4 and 5 do
    // there, and bonus 2 starts no tension.
    if (nBonus == 3) g_pMyPlayer->StartTension(1);
    if (nBonus == 5 || nBonus == 7) Refill();
}
