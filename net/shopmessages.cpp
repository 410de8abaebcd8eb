#include "net/shopmessages.h"

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/payloadreader.h"
#include "shell/core/log.h"
#include "ui/UIWndMng.h"

namespace {

int Queue(const CMsgBuilder& msg) { return g_pNetClient && msg.Ok() ? g_pNetClient->PostPacket(msg.Data(), msg.Size()) : 0; }

int SendMove(int16_t nCode, int nSource, int nDestination, int nCovered)
{
    CMsgBuilder msg(nCode, GetRequestId());
    msg.U8(uint8_t(nSource)).U8(uint8_t(nDestination)).U8(uint8_t(nCovered));
    return Queue(msg);
}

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

int SendBankWithdrawMsg(uint32_t dwAmount) { return SendBankMoney(dwAmount, 0); }

int SendBankCloseMsg()
{
    CMsgBuilder msg(TSMSG_BANK_CLOSE, GetRequestId());
    return Queue(msg);
}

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
    if (!r.Covers(0, 10)) {
        WriteLog(nullptr, 1, "%s: message too short, ignored\n", pszName);
        return;
    }
    const int nLevel = r.U8At(9);
    if (nLevel > UPGRADE_MAX_LEVEL) {
        WriteLog(nullptr, 1, "%s: level %d out of range, ignored\n", pszName, nLevel);
        return;
    }
    if (CUIUpgrade* pUpgrade = BusyUpgrade(pszName)) pUpgrade->SetResult(nLevel);
}

}  // namespace

void Receive_TS_WeaponUpgradeResult(const BYTE* /*pPayload*/, int /*nLength*/)
{
    if (CUIUpgrade* pUpgrade = BusyUpgrade("TSMSG_WEAPON_UPGRADE_RESULT")) pUpgrade->SetResult(1);
}

void Receive_TS_ArmorUpgradeResult(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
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
