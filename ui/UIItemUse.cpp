/*
 * Takes an item use from click to result in two halves. The first checks the click against the
 * player's state and the item's record, then sends a request and leaves the item as it is. The
 * second runs on a permit: it changes the gauge or skill, takes the item away and ends the
 * request. Only the inventory position links the halves, so the permit half checks the slot anew.
 * Teleport scrolls leave this path and note a pending teleport in g_pAccountInfo instead. The
 * amount typed into the money dialog is handled here too, going to the bank or to the field.
 */
#include "ui/UIItemUse.h"

#include "net/itemmessages.h"
#include "net/socialrequests.h"
#include "platform/window.h"
#include "shell/config/accountinfo.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "shell/gfx/Mouse.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIWndMng.h"
#include "world/items/Item.h"
#include "world/items/ItemTable.h"
#include "world/map/SkillTable.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ITEM_USED_LINE = 732;
constexpr int SPECIAL_USED_LINE = 733;
constexpr int MIST_USE_LINE = 743;
constexpr int BOUNTY_USE_LINE = 746;
// CanTeleport's refusals in their order, and the start.
constexpr int TELEPORT_LEVEL_LINE = 734;
constexpr int TELEPORT_SAME_FIELD_LINE = 735;
constexpr int TELEPORT_RUNNING_LINE = 736;
constexpr int TELEPORT_TRADE_LINE = 752;
constexpr int TELEPORT_UPGRADE_LINE = 753;
constexpr int TELEPORT_BANK_LINE = 737;
constexpr int TELEPORT_START_LINE = 738;
constexpr const char* TELEPORT_GUILD_TEXT =
    "\xB1\xE6\xB5\xE5\xC3\xA2\xC0\xCC \xBF\xAD\xB8\xB0 \xBB\xF3\xC5\xC2\xBF\xA1\xBC\xAD "
    "\xC5\xDA\xB7\xB9\xC6\xF7\xC6\xAE\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";  // 길드창이 열린 상태에서 텔레포트할 수 없습니다.
constexpr int TELEPORT_MIN_LEVEL = 10;
constexpr int TARGETED_ACTION_MODE = 6;
// A character in this motion counts as dead even while IsDead() is false.
constexpr int DEATH_MOTION = 6;
constexpr int TENSION_POTION_DROP = 20;
// One of these bits is enough to keep a potion from lowering the tension.
constexpr uint32_t TENSION_BLOCKING_STATUS = PSTATUS_TENSION1 | PSTATUS_TENSION2 | PSTATUS_TENSION3;

// What a permitted consumable does, by its index: the gauge it fills and the sound.
enum class Gauge { None, Hp, Mp };
struct ConsumableEffect {
    int nIndex;
    Gauge eGauge;
    int nSound;
};
// Searched by item index, so the order of the rows is free. An index without a row fills no gauge
// and plays no sound, yet UseConsumablePermit still takes one off its count.
constexpr ConsumableEffect CONSUMABLE_EFFECTS[] = {
    {0, Gauge::Hp, 16},  {1, Gauge::Hp, 16},  {11, Gauge::Hp, 16}, {2, Gauge::Hp, 14},
    {12, Gauge::Hp, 14}, {3, Gauge::Mp, 16},  {4, Gauge::Mp, 16},  {5, Gauge::Mp, 14},
    {13, Gauge::Mp, 14}, {9, Gauge::None, 14}, {14, Gauge::Hp, 15}, {15, Gauge::Mp, 15},
};

// Special item codes: skill books that teach (sound 28), items that only sound (27), and books
// of the second kind that teach with sound 27.
struct SpecialCodeBand {
    uint16_t wFirst, wEnd;
    bool bTeaches;
    int nSound;
};
// Each band ends just before wEnd: code 3071 still teaches, while 3072 belongs to the second band
// and only sounds.
constexpr SpecialCodeBand SPECIAL_BANDS[] = {
    {384, 3072, true, 28},
    {3072, 5760, false, 27},
    {5760, 10368, true, 27},
};

const uint8_t* RecordOf(uint16_t wCode, int nCategory)
{
    // The category must match because the same offsets mean different things in different
    // categories' records.
    if (!g_pItemTable || wCode >= ITEM_CODE_NONE || GetItemCategory(wCode) != nCategory) return nullptr;
    return g_pItemTable->GetRecordOfCode(wCode);
}

CUIWndMng* Root() { return g_pUIWndMng; }

// The line with its one "%s" replaced by the argument; other text is copied as it stands.
void FormatLine(char (&szOut)[UI_TEXT_SIZE], int nLine, const char* pszArgument)
{
    const char* pszLine = MessageLine(nLine);
    if (!pszLine) pszLine = "";
    const char* pszMark = std::strstr(pszLine, "%s");
    if (!pszMark) {
        std::snprintf(szOut, sizeof szOut, "%s", pszLine);
        return;
    }
    // The table's text is passed as an argument, so another percent sign in it is printed as it
    // stands. For "Used %s." the precision is 5: "Used ", then the argument, then the rest from
    // two characters past the mark.
    std::snprintf(szOut, sizeof szOut, "%.*s%s%s", int(pszMark - pszLine), pszLine, pszArgument, pszMark + 2);
}

void ShowItemUsed(int nLine, const CItem& item)
{
    char szName[64];
    item.GetName(szName, sizeof szName, TRUE);
    char szText[UI_TEXT_SIZE];
    FormatLine(szText, nLine, szName);
    ChatLineBoth(szText, ITEM_USE_NOTICE_COLOR);
}

// The item's removal after its last use: out of the table and the grid, its description gone.
void RemoveUsedItem(CUIInventory& inventory, int nIndex)
{
    inventory.RemoveItem(nIndex);  // its cells, while the grid is bound
    RemoveInventoryItem(nIndex);   // the table entry either way
    inventory.m_pHovered = nullptr;
}

bool IsOwnPlayerDead()
{
    // A missing player counts as dead, so a caller that returns on true can use g_pMyPlayer
    // afterwards without a null test of its own.
    return !g_pMyPlayer || g_pMyPlayer->IsDead() || g_pMyPlayer->m_bMotion == DEATH_MOTION;
}

bool IsFemale(const CMyPlayer& me) { return me.m_nKindGroup == 1; }

bool IsRoomOrTradeOpen(const CUIWndMng& root)
{
    return root.m_Trade.IsVisible() || root.m_ChatRoom.IsVisible() || root.m_ShopRoom.IsVisible() ||
           root.m_CreateRoom.IsVisible();
}

}  // namespace

// ---- records -----------------------------------------------------------------------------------

bool ReadConsumableRecord(uint16_t wCode, ConsumableRecord* pOut)
{
    const uint8_t* p = RecordOf(wCode, ITEM_CAT_CONSUMABLE);
    if (!p || !pOut) return false;
    pOut->nKind = p[CONSUMABLE_KIND_OFFSET];
    // Value and destination share an offset, the destination being the low byte of the
    // little-endian value: bytes 05 00 give 5 for both. The kind decides which one counts.
    pOut->nValue = ReadLE16(p + CONSUMABLE_VALUE_OFFSET);
    pOut->nDestination = p[CONSUMABLE_DESTINATION_OFFSET];
    return true;
}

bool ReadSpecialRecord(uint16_t wCode, SpecialRecord* pOut)
{
    const uint8_t* p = RecordOf(wCode, ITEM_CAT_SPECIAL);
    if (!p || !pOut) return false;
    pOut->nKind = p[SPECIAL_KIND_OFFSET];
    // Filled for every special kind, but it is a skill only in books, so callers go by the kind or
    // the code band before using it.
    pOut->nSkill = ReadLE16(p + SPECIAL_SKILL_OFFSET);
    return true;
}

// ---- shared pieces -----------------------------------------------------------------------------

void ShowItemUseLine(int nLine, COLORREF crColor)
{
    ChatLineBoth(MessageLine(nLine), crColor);
}

int LowerTensionForPotion(int nTension)
{
    // In the first points of a band the result is the band's start: 410 gives 400 and not 390, so
    // one potion does not cross into the band below. Elsewhere 20 is simply taken off, as in 420
    // to 400 or 399 to 379.
    for (int nBand : {0, 400, 800})
        if (nTension >= nBand && nTension <= nBand + TENSION_POTION_DROP - (nBand ? 1 : 0)) return nBand;
    return std::max(0, nTension - TENSION_POTION_DROP);
}

int UseConsumableItem(int nPosition, const CItem& item, const ConsumableRecord& record,
                      const GenderRefusalLines& lines)
{
    CMyPlayer* pMe = g_pMyPlayer;
    CUIWndMng* pRoot = Root();
    if (!pMe || !pRoot) return 0;
    const OwnCharacterValues& v = pMe->m_Values;
    // A full gauge refuses its potion without a line. The targeted and teleport kinds end inside
    // the switch, and kinds not listed go on to the ordinary request.
    switch (record.nKind) {
    case CONSUMABLE_HP:
        if (v.sHp >= v.sHpMax) return 0;
        break;
    case CONSUMABLE_MP:
        if (v.wMp >= v.wMpMax) return 0;
        break;
    case CONSUMABLE_TARGETED:
        if (g_pMouse) {
            // Nothing is sent yet: the mouse keeps the item's position for the later click, hence
            // the 0.
            g_pMouse->m_nActionMode = TARGETED_ACTION_MODE;
            g_pMouse->m_byActionItem = BYTE(nPosition);
        }
        return 0;
    case CONSUMABLE_TELEPORT:
        // CanTeleport shows its own line, refusal or start, so none is printed here.
        if (!pRoot->m_Inventory.CanTeleport(record.nDestination) || !g_pAccountInfo) return 0;
        g_pAccountInfo->m_byPendingTeleport = 1;
        g_pAccountInfo->m_nPendingTeleportDest = short(record.nDestination);
        g_pAccountInfo->m_nPendingTeleportItem = nPosition;
        if (g_pMouse) g_pMouse->m_bTeleporting = 1;
        pMe->StartTeleportEffect(0);
        return 1;
    default: break;
    }
    const int nIndex = GetItemIndex(item.m_ItemData.m_wCode);
    const bool bFemale = IsFemale(*pMe);
    // Both gender tests come before BeginItemRequest, so a refusal leaves no request open.
    if ((nIndex == 12 || nIndex == 13) && bFemale) {
        ShowItemUseLine(lines.nFemale, ITEM_USE_NOTICE_COLOR);
        return 0;
    }
    if ((nIndex == 14 || nIndex == 15) && !bFemale) {
        ShowItemUseLine(lines.nMale, ITEM_USE_NOTICE_COLOR);
        return 0;
    }
    BeginItemRequest();
    // The tension drops with the request; the permit later handles only the gauges and the count.
    if ((nIndex <= 2 || nIndex == 11) && !(pMe->m_dwStatus & TENSION_BLOCKING_STATUS))
        pMe->m_wTension = uint16_t(LowerTensionForPotion(pMe->m_wTension));
    SendConsumeItemUseMsg(nPosition);
    return 1;
}

// ---- the inventory's operations ----------------------------------------------------------------

void CUIInventory::OnRButtonDown(CUIWnd* /*pSender*/, int x, int y)
{
    CUIWndMng* pRoot = Root();
    // Another instance of this class ignores the right click; only the window manager's own
    // inventory uses items.
    if (!pRoot || this != &pRoot->m_Inventory) return;
    UseInventoryItem(ItemIndexAt(x, y));
}

void CUIInventory::UseInventoryItem(int nIndex)
{
    CUIWndMng* pRoot = Root();
    // Also guarantees a player for the lines below, since IsOwnPlayerDead() is true without one.
    if (!pRoot || g_HeldItem.m_bHolding || IsRoomOrTradeOpen(*pRoot) || IsOwnPlayerDead()) return;
    if (nIndex < 0 || nIndex >= QUICK_INVENTORY_CELLS) return;
    const CItem& item = g_pMyPlayer->m_aInventory[nIndex];
    const uint16_t wCode = item.m_ItemData.m_wCode;
    if (wCode >= ITEM_CODE_NONE) return;
    // Stands before the pending test, so the line shows even while m_bPending is set.
    if (pRoot->m_bMistForm) {
        ShowItemUseLine(MIST_USE_LINE, ITEM_USE_MIST_COLOR);
        return;
    }
    if (g_HeldItem.m_bPending) return;
    if (GetItemCategory(wCode) == ITEM_CAT_CONSUMABLE) {
        ConsumableRecord record;
        if (ReadConsumableRecord(wCode, &record)) UseConsumableItem(nIndex, item, record, INVENTORY_GENDER_LINES);
        return;
    }
    if (GetItemCategory(wCode) != ITEM_CAT_SPECIAL) return;
    SpecialRecord record;
    if (!ReadSpecialRecord(wCode, &record)) return;
    if (record.nKind == SPECIAL_BOUNTY) {
        ShowItemUseLine(BOUNTY_USE_LINE, ITEM_USE_NOTICE_COLOR);
        return;
    }
    if (record.nKind == SPECIAL_SKILL_BOOK || record.nKind == SPECIAL_SKILL_BOOK_2) {
        // Books are checked before the request because the permit raises the skill without calling
        // CheckLearn again. Without a skill table they are refused.
        if (!g_pSkillTable || !g_pSkillTable->CheckLearn(record.nSkill)) return;
    }
    BeginItemRequest();
    SendSpecialItemUseMsg(nIndex);
}

int CUIInventory::CanTeleport(int nDestination)
{
    // The destination comes from a byte of the item's record, so it is tested before it indexes
    // the table.
    if (nDestination < 0 || nDestination >= TELEPORT_DESTINATION_COUNT) {
        WriteLog(nullptr, 1, "teleport scroll to destination %d: not in the table, not used\n", nDestination);
        return 0;
    }
    CUIWndMng* pRoot = Root();
    if (!pRoot || !g_pMyPlayer) return 0;
    const TeleportDestination& d = g_TeleportDestinations[nDestination];
    const bool bSameField =
        g_pAccountInfo && d.byRegion == g_pAccountInfo->m_byRegion && d.byMap == g_pAccountInfo->m_byMap;
    // Every condition is worked out first, but the loop reports only the first that holds: a level
    // 9 player with the bank open sees just the level line. The order of the rows is their
    // priority.
    const struct {
        bool bRefused;
        int nLine;  // -1: the guild text
    } checks[] = {
        {g_pMyPlayer->m_Values.byLevel < TELEPORT_MIN_LEVEL, TELEPORT_LEVEL_LINE},
        {bSameField, TELEPORT_SAME_FIELD_LINE},
        {g_pMouse && g_pMouse->m_bTeleporting, TELEPORT_RUNNING_LINE},
        {pRoot->m_Trade.IsVisible() || pRoot->m_NpcShop.IsVisible(), TELEPORT_TRADE_LINE},
        {pRoot->m_Upgrade.IsVisible() || pRoot->m_ExpToItem.IsVisible(), TELEPORT_UPGRADE_LINE},
        {pRoot->m_Bank.IsVisible(), TELEPORT_BANK_LINE},
        {pRoot->m_Guild.IsOpen() != 0, -1},
    };
    for (const auto& check : checks) {
        if (!check.bRefused) continue;
        ChatLineBoth(check.nLine < 0 ? TELEPORT_GUILD_TEXT : MessageLine(check.nLine), TELEPORT_REFUSAL_COLOR);
        return 0;
    }
    // The name may fill its field without a terminating zero; strnlen stops at the field's end and
    // the extra zeroed byte closes the copy.
    char szName[sizeof d.szName + 1] = {};
    std::memcpy(szName, d.szName, strnlen(d.szName, sizeof d.szName));
    char szText[UI_TEXT_SIZE];
    FormatLine(szText, TELEPORT_START_LINE, szName);
    ChatLineBoth(szText, TELEPORT_START_COLOR);
    return 1;
}

void CUIInventory::UseConsumablePermit(int nIndex)
{
    if (nIndex < 0 || nIndex >= QUICK_INVENTORY_CELLS || !g_pMyPlayer) {
        WriteLog(nullptr, 1, "consumable use permit for position %d, ignored\n", nIndex);
        return;
    }
    CMyPlayer& me = *g_pMyPlayer;
    CItem& item = me.m_aInventory[nIndex];
    const uint16_t wCode = item.m_ItemData.m_wCode;
    ConsumableRecord record;
    // The permit is matched against what lies in the slot now. Turning away a count of 0 or less
    // keeps the decrement below from wrapping.
    if (wCode >= ITEM_CODE_NONE || GetItemCategory(wCode) != ITEM_CAT_CONSUMABLE ||
        int32_t(item.m_ItemData.m_dwCount) <= 0 || !ReadConsumableRecord(wCode, &record)) {
        WriteLog(nullptr, 1, "consumable use permit for position %d without a consumable, ignored\n", nIndex);
        return;
    }
    OwnCharacterValues& v = me.m_Values;
    const int nItemIndex = GetItemIndex(wCode);
    for (const ConsumableEffect& e : CONSUMABLE_EFFECTS) {
        if (e.nIndex != nItemIndex) continue;
        // Added in int and held to the field's range before storing: 32000 + 1000 does not fit
        // int16_t, so 32767 is kept until the limit to sHpMax below.
        if (e.eGauge == Gauge::Hp) v.sHp = int16_t(std::clamp(int(v.sHp) + record.nValue, INT16_MIN, INT16_MAX));
        if (e.eGauge == Gauge::Mp) v.wMp = uint16_t(std::min(int(v.wMp) + record.nValue, 0xFFFF));
        PlayUISound(e.nSound);
        break;
    }
    v.sHp = std::min(v.sHp, v.sHpMax);
    v.wMp = std::min(v.wMp, v.wMpMax);
    --item.m_ItemData.m_dwCount;
    // Reads the name from the slot, so it must run before RemoveUsedItem takes the entry away.
    ShowItemUsed(ITEM_USED_LINE, item);
    if (item.m_ItemData.m_dwCount == 0) RemoveUsedItem(*this, nIndex);
    EndItemRequest();
    ResetHeldItem();
}

void CUIInventory::UseSpecialPermit(int nIndex)
{
    if (nIndex < 0 || nIndex >= QUICK_INVENTORY_CELLS || !g_pMyPlayer) {
        WriteLog(nullptr, 1, "special use permit for position %d, ignored\n", nIndex);
        return;
    }
    CItem& item = g_pMyPlayer->m_aInventory[nIndex];
    const uint16_t wCode = item.m_ItemData.m_wCode;
    SpecialRecord record;
    if (wCode >= ITEM_CODE_NONE || GetItemCategory(wCode) != ITEM_CAT_SPECIAL || !ReadSpecialRecord(wCode, &record)) {
        WriteLog(nullptr, 1, "special use permit for position %d without a special item, ignored\n", nIndex);
        return;
    }
    // Effect and sound follow the item code here, not record.nKind. A code outside the bands does
    // neither, but the item is still used up.
    for (const SpecialCodeBand& band : SPECIAL_BANDS) {
        if (wCode < band.wFirst || wCode >= band.wEnd) continue;
        if (band.bTeaches) {
            if (g_pSkillTable && g_pSkillTable->IsValidSkill(record.nSkill))
                g_pSkillTable->SetLevel(record.nSkill, std::min(g_pSkillTable->GetLevel(record.nSkill) + 1, 255));
            else
                WriteLog(nullptr, 1, "skill book of skill %d: not in the skill table\n", record.nSkill);
        }
        PlayUISound(band.nSound);
        break;
    }
    ShowItemUsed(SPECIAL_USED_LINE, item);
    // No count is lowered: one use clears the whole slot.
    RemoveUsedItem(*this, nIndex);
    EndItemRequest();
    ResetHeldItem();
}

int CUIInventory::ApplyMoneyAmount(const char* pszText)
{
    CUIWndMng* pRoot = Root();
    if (!pRoot || !g_pMyPlayer || !pszText) return 0;
    // Text without a leading number gives 0 and is refused, and "12a" counts as 12. Anything above
    // the 32-bit range, such as 5000000000, is cut to 4294967295 before it is compared with the
    // gold.
    long long llAmount = std::strtoll(pszText, nullptr, 10);
    if (llAmount <= 0) return 0;
    if (llAmount > 0xFFFFFFFFLL) llAmount = 0xFFFFFFFFLL;
    const uint32_t dwAmount = uint32_t(llAmount);
    OwnCharacterValues& v = g_pMyPlayer->m_Values;
    // Refused amounts return before the dialog is closed, so it stays open for another entry.
    if (dwAmount > v.dwGold) return 0;
    // Closed as its Cancel closes it: hidden, out of modal mode, its box let go and emptied.
    MoneyDialogCancelCallback();
    if (pRoot->m_Bank.IsVisible()) {
        // A deposit is booked on both sides at once, before the message goes. The field branch
        // only sends its message and leaves dwGold alone.
        pRoot->m_Bank.m_dwGold += dwAmount;
        v.dwGold -= dwAmount;
        SendBankDepositMsg(dwAmount);
    } else {
        const int nX = g_pTerrain ? g_pTerrain->m_nPickedX : 0, nY = g_pTerrain ? g_pTerrain->m_nPickedY : 0;
        SendMoneyToFieldMsg(dwAmount, nX, nY);
    }
    return 1;
}

void CUIInventory::OnMoneyDialogOk()
{
    CUIWndMng* pRoot = Root();
    if (!pRoot) return;
    char szText[32] = {};
    // Copied out first, because closing the dialog in ApplyMoneyAmount empties the box.
    pRoot->m_InputDlg.GetText(szText, sizeof szText);
    ApplyMoneyAmount(szText);
}
