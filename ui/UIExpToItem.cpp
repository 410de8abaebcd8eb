/*
 * Lets the player pay experience to raise a living weapon by one level. Open checks the item,
 * works out the price and the statistics before and after, and decides whether the distribute
 * button may be clicked. Distribute then sends a single request and marks it pending, and Permit
 * carries out the raise on the real inventory item and takes the experience. In between, Render
 * looks the item up again by its stored position on each call and closes the window when the item
 * is gone.
 */
#include "ui/UIExpToItem.h"

#include "net/shopmessages.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/Item.h"
#include "world/objects/OwnCharacterValues.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr DWORD BUTTON_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
constexpr int LINE_DISTRIBUTE = 1212, LINE_CLOSE = 1213;
// The first of three consecutive message lines. Render adds 0 to 2, so this set uses 1214 to 1216
// and the next one 1217 to 1219.
constexpr int LINE_SHORT_LABELS = 1214;   // needed, own, missing
constexpr int LINE_ENOUGH_LABELS = 1217;  // own, needed, left over
constexpr int LINE_CANNOT_TAKE = 1220, LINE_LEVEL_FULL = 1221, LINE_RAISED = 1222;
constexpr DWORD COLOR_NOTICE = 0x00FF06;
constexpr int ICON_Y = 126, ICON_X = 100, RAISED_ICON_X = 278;
constexpr int DESCRIPTION_X = 103, RAISED_DESCRIPTION_X = 283, DESCRIPTION_TOP = 194, DESCRIPTION_BOTTOM = 278;
// Upgrade rows are grouped by weapon type, with the grade as the offset: type 3 at grade 7 is row
// 307.
constexpr int WEAPON_TABLE_ROW_STEP = 100;
constexpr int LIFE_FLAG = 1;
constexpr const char* TEXT_ITEM_MISSING =
    "CUIExpToItem::Render() - \xBE\xC6\xC0\xCC\xC5\xDB \xB0\xCB\xBB\xF6 \xBD\xC7\xC6\xD0\n";  // 아이템 검색 실패

// Label and value columns of the six texts, relative to the window.
constexpr int TEXT_COLUMNS[3] = {19, 142, 265};
constexpr int TEXT_COLUMN_WIDTH = 102, LABEL_TOP = 33, VALUE_TOP = 47, TEXT_HEIGHT = 12;

// Null when the table is not loaded, the code is empty or not a weapon, or the table has no entry.
// A result other than null therefore also proves that g_pItemTable exists, which Open relies on
// when it asks for the price.
const uint8_t* WeaponBody(uint16_t wCode)
{
    if (!g_pItemTable || wCode >= ITEM_CODE_NONE || GetItemCategory(wCode) != ITEM_CAT_WEAPON) return nullptr;
    const AttackItemInfo* pInfo = g_pItemTable->GetAttackItem(GetItemIndex(wCode));
    return pInfo ? pInfo->m_Body : nullptr;
}

// The level sits in bits 1 to 4, above the life flag in bit 0: flags 0x0B give 0x0B >> 1 = 5, so a
// living weapon at level 5.
int LevelOf(uint32_t dwFlags) { return int((dwFlags >> 1) & 15); }

}  // namespace

// The array is zeroed before the checks, so callers can add the result to the base values even
// when there is no bonus.
void GetWeaponUpgradeBonus(int nType, int nGrade, int nLevel, int (&anBonus)[EXP_TO_ITEM_STATS])
{
    for (int& n : anBonus) n = 0;
    const int nRow = nType * WEAPON_TABLE_ROW_STEP + nGrade;
    if (nLevel <= 0 || !g_pItemTable || nRow < 0 || nRow >= CItemTable::DAMAGE_ROWS) return;
    // Each level owns three neighbouring columns: level 1 reads 0 to 2, level 2 reads 3 to 5, and
    // level 7 reads 18 to 20.
    for (int k = 0; k < EXP_TO_ITEM_STATS; ++k) anBonus[k] = g_pItemTable->GetDamage(nRow, (nLevel - 1) * EXP_TO_ITEM_STATS + k);
}

void CUIExpToItem::OnCreate()
{
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    const RECT rcDistribute = {86, 286, 109, 35}, rcClose = {195, 286, 109, 35};
    m_DistributeButton.CreateFromShape(MessageLine(LINE_DISTRIBUTE), pShapes, 0, BUTTON_STYLE, &rcDistribute, this);
    m_CloseButton.CreateFromShape(MessageLine(LINE_CLOSE), pShapes, 0, BUTTON_STYLE, &rcClose, this);
}

int CUIExpToItem::Open(int nPosition, const ItemData& data)
{
    m_nPosition = nPosition;
    m_ItemData = data;
    m_bPending = 0;
    // An earlier opening may have left the button disabled, so it starts enabled here and is
    // switched off again below when the experience falls short.
    m_DistributeButton.m_dwStyle &= ~DWORD(UIS_MOUSE_TRANSPARENT);
    m_szName[0] = 0;
    const uint8_t* pBody = WeaponBody(data.m_wCode);
    // The zeros used without a body only keep the range test computable; such an item is refused
    // below anyway.
    const int nSpecial = pBody ? pBody[AttackBody::SPECIAL_KIND] : 0;
    const int nGrade = pBody ? pBody[AttackBody::GRADE] : 0;
    const int nType = pBody ? pBody[AttackBody::WEAPON_TYPE] : 0;
    // The experience and upgrade tables are read only inside their rows.
    const bool bInTables = nGrade < CItemTable::EXP_ROWS && nType * WEAPON_TABLE_ROW_STEP + nGrade < CItemTable::DAMAGE_ROWS;
    // Special kinds 0 and 2 to 6 pass; 1 and anything above 6 are refused.
    if (!pBody || !(data.m_dwFlags & LIFE_FLAG) || nSpecial == 1 || nSpecial > 6 || !bInTables) {
        ChatLineBoth(MessageLine(LINE_CANNOT_TAKE), COLOR_NOTICE);
        return 0;
    }
    const int nLevel = LevelOf(data.m_dwFlags);
    if (nLevel >= EXP_TO_ITEM_MAX_LEVEL) {
        ChatLineBoth(MessageLine(LINE_LEVEL_FULL), COLOR_NOTICE);
        return 0;
    }
    m_nLevel = nLevel;
    m_dwNeededExp = g_pItemTable->GetExp(nGrade, nLevel);
    const OwnCharacterValues* pValues = OwnValues();
    // Mouse transparency is the button's disabled state, and Distribute tests the same bit.
    // Unknown character values count as too little experience.
    if (!pValues || pValues->dwExp < m_dwNeededExp) m_DistributeButton.m_dwStyle |= UIS_MOUSE_TRANSPARENT;
    const int anBase[EXP_TO_ITEM_STATS] = {ReadLE16(pBody + AttackBody::PHYSICAL_MIN),
                                           ReadLE16(pBody + AttackBody::PHYSICAL_MAX), ReadLE16(pBody + AttackBody::MAGIC)};
    int anNow[EXP_TO_ITEM_STATS], anRaised[EXP_TO_ITEM_STATS];
    GetWeaponUpgradeBonus(nType, nGrade, nLevel, anNow);
    GetWeaponUpgradeBonus(nType, nGrade, nLevel + 1, anRaised);
    for (int k = 0; k < EXP_TO_ITEM_STATS; ++k) {
        // The bonus is added to the base value, not to the previous level's result: base 120 with
        // bonuses 15 and 22 shows 135 now and 142 after the raise.
        m_asStats[k] = int16_t(anBase[k] + anNow[k]);
        m_asRaisedStats[k] = int16_t(anBase[k] + anRaised[k]);
    }
    CItem item(data);
    item.GetName(m_szName, sizeof m_szName, TRUE);
    if (g_pUIWndMng) {
        g_pUIWndMng->m_pFocused = this;
        g_pUIWndMng->BringToFront(this);
    }
    Show(true);
    return 1;
}

// Works on the item in the inventory, not on the copy taken by Open. If the place is empty or the
// item has no life flag, neither level nor experience changes, but the window still closes and the
// pending mark is cleared.
void CUIExpToItem::Permit()
{
    CItem* pItem = InventoryItem(m_nPosition);
    OwnCharacterValues* pValues = OwnValues();
    if (pItem && pItem->m_ItemData.m_wCode < ITEM_CODE_NONE && (pItem->m_ItemData.m_dwFlags & LIFE_FLAG)) {
        uint32_t& dwFlags = pItem->m_ItemData.m_dwFlags;
        // The cap of 15 keeps the level inside its four bits; 16 would spill into bit 5.
        const int nLevel = std::min(LevelOf(dwFlags) + 1, 15);
        // 0x1E covers bits 1 to 4, so the other flags survive: 0x07 (level 3) becomes 0x01 | 0x08
        // = 0x09 (level 4).
        dwFlags = (dwFlags & ~0x1Eu) | (uint32_t(nLevel) << 1);
        uint32_t dwLeft = 0;
        if (pValues) {
            // The values are unsigned, so a plain subtraction would wrap around when less is owned
            // than needed; the result stops at 0 instead.
            pValues->dwExp = pValues->dwExp > m_dwNeededExp ? pValues->dwExp - m_dwNeededExp : 0;
            dwLeft = pValues->dwExp;
        }
        char sz[UI_TEXT_SIZE];
        std::snprintf(sz, sizeof sz, MessageLine(LINE_RAISED), int(dwLeft));
        ChatLineBoth(sz, COLOR_NOTICE);
    }
    m_bPending = 0;
    Show(false);
    PlayUISound(UI_SOUND_DIALOG_CLOSED);
}

void CUIExpToItem::Distribute()
{
    if (m_bPending || (m_DistributeButton.m_dwStyle & UIS_MOUSE_TRANSPARENT)) return;
    // Set before sending, so further clicks do nothing until Permit or the next Open clears it.
    m_bPending = 1;
    SendExpToItemMsg(m_nPosition, uint16_t(GetItemIndex(m_ItemData.m_wCode)));
}

// Leaves the pending mark and the stored position alone. A permit arriving after the window was
// closed is still carried out, because Permit does not ask whether the window is visible.
void CUIExpToItem::Close()
{
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    Show(false);
    PlayUISound(UI_SOUND_DIALOG_CLOSED);
}

void CUIExpToItem::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    if (!pSender || pSender->m_nPressed != 1) return;
    // The close button works while a request waits: nothing else would ever close the window.
    if (pSender == &m_CloseButton)
        Close();
    else if (pSender == &m_DistributeButton)
        Distribute();
}

void CUIExpToItem::Render()
{
    CUIGameWnd::Render();
    CItem* pItem = InventoryItem(m_nPosition);
    // Tested before the graphics check, so the window closes for a vanished item even when nothing
    // can be drawn.
    if (!pItem || pItem->m_ItemData.m_wCode >= ITEM_CODE_NONE) {
        WriteLog(nullptr, 1, "%s", TEXT_ITEM_MISSING);
        if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
        Show(false);
        return;
    }
    if (!g_pGraphics) return;
    BeginItemIcons();
    DrawItemIcon(*pItem, m_rcAbsolute.left + ICON_X, m_rcAbsolute.top + ICON_Y, 0);
    DrawItemIcon(*pItem, m_rcAbsolute.left + RAISED_ICON_X, m_rcAbsolute.top + ICON_Y, 1);
    EndItemIcons();

    const OwnCharacterValues* pValues = OwnValues();
    const uint32_t dwOwn = pValues ? pValues->dwExp : 0;
    // Equal amounts count as enough, the same rule Open uses for the button; the last column then
    // shows 0.
    const bool bShort = dwOwn < m_dwNeededExp;
    const int nFirstLabel = bShort ? LINE_SHORT_LABELS : LINE_ENOUGH_LABELS;
    // The order follows the labels. Needed 800 and owned 500 gives 800, 500, 300; owned 900 gives
    // 900, 800, 100. The larger amount always comes first, so the difference is not negative.
    const long long anValues[3] = {bShort ? m_dwNeededExp : dwOwn, bShort ? dwOwn : m_dwNeededExp,
                                   bShort ? (long long)m_dwNeededExp - dwOwn : (long long)dwOwn - m_dwNeededExp};
    g_pGraphics->RestartScene();
    {
        // Exists only inside this block, so it is released before the descriptions below are
        // drawn.
        CUITextDC dc;
        if (!dc.Ok()) return;
        for (int i = 0; i < 3; ++i) {
            DrawTextXY(dc.Get(), TEXT_COLUMNS[i], LABEL_TOP, TEXT_COLUMN_WIDTH + 1, TEXT_HEIGHT + 1, UI_TITLE_FORMAT, "%s",
                       MessageLine(nFirstLabel + i));
            DrawTextXY(dc.Get(), TEXT_COLUMNS[i], VALUE_TOP, TEXT_COLUMN_WIDTH + 1, TEXT_HEIGHT + 1, UI_TITLE_FORMAT, "%lld",
                       anValues[i]);
        }
    }
    // The item now and at the next level, each under its icon.
    const int x = m_rcAbsolute.left + DESCRIPTION_X, xRaised = m_rcAbsolute.left + RAISED_DESCRIPTION_X;
    const int top = m_rcAbsolute.top + DESCRIPTION_TOP, bottom = m_rcAbsolute.top + DESCRIPTION_BOTTOM;
    DescribeItemAt(pItem, {x, bottom, x, top}, 0);
    DescribeItemAt(pItem, {xRaised, bottom, xRaised, top}, 1);
}
