// The item description: coloured lines for the hovered item, measured on the whole screen and
// placed under (or above) the item without leaving the screen.

#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "ui/FormatNumber.h"
#include "ui/UIInventory.h"
#include "ui/UIItemDesc.h"
#include "ui/UIItemGrid.h"
#include "ui/UINameTables.h"
#include "ui/UIWndMng.h"
#include "world/map/SkillTable.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
// Marks a requirement the own character misses, and the full values that the miss reduces.
constexpr COLORREF NOT_MET = RGB(255, 1, 1);
constexpr COLORREF LEVEL_BLUE = RGB(143, 170, 239);
constexpr COLORREF ELEMENT_BLUE = RGB(0, 0, 255);
constexpr COLORREF WEAR_RED = RGB(255, 0, 0);
constexpr COLORREF BONUS_BLUE = RGB(99, 99, 255);
constexpr COLORREF CLASS_OTHER = RGB(247, 0, 0);
constexpr COLORREF SET_TITLE = RGB(255, 255, 0);
constexpr COLORREF SET_WORN = RGB(58, 209, 70);
constexpr COLORREF SET_MISSING = RGB(152, 90, 91);
constexpr COLORREF DESTINATION_GREY = RGB(200, 200, 200);
constexpr COLORREF PRICE_YELLOW = RGB(255, 255, 0);
constexpr COLORREF MEMO_LABEL = RGB(0, 255, 0);
constexpr COLORREF MEMO_TEXT = RGB(180, 80, 230);
constexpr COLORREF SKILL_REFUSED = RGB(255, 0, 0);

constexpr int UPGRADE_LEVELS = 15;

// Stats of the own character's values by name line 201-204.
enum Stat { STAT_STRENGTH, STAT_DEXTERITY, STAT_WISDOM, STAT_HEALTH };
// Indexed by Stat, giving the position in abyStats, whose order differs from the enum: STAT_HEALTH
// is 3 here but is read from abyStats[1].
constexpr int STAT_VALUE_INDEX[] = {0, 2, 3, 1};  // strength, agility, wisdom, health
constexpr int STAT_NAME_LINE[] = {201, 202, 203, 204};

// One weapon type's rule: which stat is needed, the two numbers that turn the grade into the
// needed value, and the factor applied to the shown values when the stat is too low.
struct WeaponRequirement {
    Stat eStat;
    double fFactor;
    int nBase;
    double fPenalty;
};
// The record's weapon type byte is the index, so the order of the rows matters. A type of 11 or
// more has no row and gets no requirement line.
constexpr WeaponRequirement WEAPON_REQUIREMENTS[] = {
    {STAT_DEXTERITY, 20.6, 15, 0.5}, {STAT_STRENGTH, 15.8, 8, 0.5},  {STAT_DEXTERITY, 20.6, 15, 0.5},
    {STAT_STRENGTH, 20.6, 15, 0.9},  {STAT_STRENGTH, 23.4, 40, 0.7}, {STAT_STRENGTH, 20.6, 15, 0.7},
    {STAT_STRENGTH, 23.4, 40, 0.7},  {STAT_STRENGTH, 21.7, 25, 0.7}, {STAT_WISDOM, 20.3, 18, 0.7},
    {STAT_DEXTERITY, 23.9, 15, 0.7}, {STAT_STRENGTH, 21.4, 8, 0.7},
};

std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// The texts mostly come from the message table at run time, where the compiler cannot check them,
// so a message line must keep placeholders that match the arguments its caller passes. Results
// longer than the buffer are cut.
std::string Format(const char* pszFormat, ...)
{
    char sz[UI_TEXT_SIZE];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(sz, sizeof sz, pszFormat, args);
    va_end(args);
    return sz;
}

// Without an own character the stat is 0, so any requirement above 0 shows as not met.
int OwnStat(Stat eStat)
{
    return g_pMyPlayer ? g_pMyPlayer->m_Values.abyStats[STAT_VALUE_INDEX[eStat]] : 0;
}

// Grows with the square root of the grade and drops the fraction. Grade 1 gives exactly nBase;
// grade 9 with factor 20.6 and base 15 gives 2 * 20.6 + 15 = 56.2, so 56.
int Requirement(int nGrade, double fFactor, int nBase)
{
    return int((std::sqrt(double(nGrade)) - 1.0) * fFactor + nBase);
}

// A bonus of the upgrade tables at level L; outside the tables (or at level 0) it is 0.
int UpgradeBonus(bool bWeapon, int nRow, int nLevel, int nValue)
{
    if (!g_pItemTable || nLevel < 1 || nLevel > UPGRADE_LEVELS) return 0;
    const int nValues = bWeapon ? 3 : 2;
    // The values of one level lie side by side: minimum, maximum and magic for weapons, defence
    // and evasion for armour. Weapon level 3, value 1 is column 2 * 3 + 1 = 7.
    const int nCol = (nLevel - 1) * nValues + nValue;
    return bWeapon ? g_pItemTable->GetDamage(nRow, nCol) : g_pItemTable->GetDefence(nRow, nCol);
}

// Low byte first, then sign-extended by the cast: the bytes FF FF read as -1, not 65535.
int16_t Body16(const uint8_t* p, int nOffset) { return int16_t(p[nOffset] | (p[nOffset + 1] << 8)); }
int32_t Body32(const uint8_t* p, int nOffset) { return int32_t(ReadLE32(p + nOffset)); }

}  // namespace

RECT PlaceItemDescription(int nWidth, int nHeight, const int (&anAnchor)[4])
{
    if (nWidth < 1 || nHeight < 1) return RECT{};
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // box wider than the screen therefore starts at x = 0.
    const int x = std::clamp(anAnchor[0] - nWidth / 2, 0, std::max(0, UI_SCREEN_WIDTH - nWidth));
    int y = anAnchor[3];
    // Flips the box so that its bottom edge touches the item's top. With the item's top at 500 and
    // a box 100 high, it starts at 400.
    if (y + nHeight > UI_SCREEN_HEIGHT - 1) y = anAnchor[1] - nHeight;
    // A box taller than the room above the item starts at the top of the screen.
    y = std::max(0, y);
    return RECT{x, y, x + nWidth, y + nHeight};
}

// The line is recorded in m_DescLines even when there is no window to show it. A bNewLine of 0
// lets the next text continue on the same line, which is how a reduced value follows the full one.
void CUIInventory::AddDescLine(const char* pszText, COLORREF crColor, int bNewLine)
{
    m_DescLines.push_back({pszText ? pszText : "", crColor, bNewLine});
    if (m_Desc.GetRichEditWindow()) m_Desc.AddLine(pszText, bNewLine, crColor);
}

// Lines are added in display order. A missed stat requirement does not end the description: it
// turns the magic and damage lines red and adds the reduced values behind them.
void CUIInventory::DescribeWeapon(const CItem& item, int nFlags)
{
    const uint8_t* p = g_pItemTable ? g_pItemTable->GetRecordOfCode(item.m_ItemData.m_wCode) : nullptr;
    if (!p) return;
    // The masked bits are used directly as a number of levels, so they must stay the lowest bits
    // of nFlags. The preview raises the bonuses and the level line as well as the name.
    const int nLevel = item.GetUpgradeLevel() + (nFlags & DESC_PREVIEW_LEVELS);
    char szName[96];
    item.GetName(szName, sizeof szName, 1);
    item.AppendUpgradeLevel(szName, sizeof szName, nFlags & DESC_PREVIEW_LEVELS);
    AddDescLine(szName, WHITE);
    const int nType = p[AttackBody::WEAPON_TYPE], nGrade = p[AttackBody::GRADE];
    AddDescLine(Format(MessageLine(690), MessageLine(433 + nType)).c_str(), WHITE);
    AddDescLine(Format(MessageLine(691), nGrade).c_str(), WHITE);
    bool bMet = true;
    double fPenalty = 1.0;
    // Outside the table bMet stays true and the penalty stays 1.0, so the values are shown in
    // full.
    if (nType >= 0 && nType < int(std::size(WEAPON_REQUIREMENTS))) {
        const WeaponRequirement& req = WEAPON_REQUIREMENTS[nType];
        const int nNeed = Requirement(nGrade, req.fFactor, req.nBase);
        bMet = OwnStat(req.eStat) >= nNeed;
        fPenalty = req.fPenalty;
        AddDescLine(Format(MessageLine(692), MessageLine(STAT_NAME_LINE[req.eStat]), nNeed).c_str(), bMet ? WHITE : NOT_MET);
    }
    // Row key of the upgrade tables: type 2 with grade 5 is row 205. Grades must stay below 100 or
    // the rows of two types would meet.
    const int nRow = nType * 100 + nGrade;
    if (item.GetDelay() > 0) AddDescLine(Format(MessageLine(693), item.GetDelay()).c_str(), WHITE);
    if (item.GetMagic() > 0) {
        const int nMagic = item.GetMagic() + UpgradeBonus(true, nRow, nLevel, 2);
        // bMet doubles as the line break: when it is false the line stays open for the reduced
        // value. A magic value of 41 at factor 0.5 is followed by (20), as the fraction is
        // dropped.
        AddDescLine(Format(MessageLine(694), nMagic).c_str(), bMet ? WHITE : NOT_MET, bMet);
        if (!bMet) AddDescLine(Format(" (%d)", int(nMagic * fPenalty)).c_str(), WHITE);
    }
    const int nMin = Body16(p, AttackBody::PHYSICAL_MIN) + UpgradeBonus(true, nRow, nLevel, 0);
    const int nMax = Body16(p, AttackBody::PHYSICAL_MAX) + UpgradeBonus(true, nRow, nLevel, 1);
    AddDescLine(Format(MessageLine(695), nMin, nMax).c_str(), bMet ? WHITE : NOT_MET, bMet);
    if (!bMet) AddDescLine(Format(" (%d~%d)", int(nMin * fPenalty), int(nMax * fPenalty)).c_str(), WHITE);
    // Only the offsets of the minimums are listed; each maximum is the 16-bit value two bytes
    // further on. An element is shown only if both are non-zero.
    const int anElement[3] = {AttackBody::FIRE_MIN, AttackBody::ICE_MIN, AttackBody::LIGHTNING_MIN};
    for (int e = 0; e < 3; ++e) {
        const int a = Body16(p, anElement[e]), b = Body16(p, anElement[e] + 2);
        if (a && b) AddDescLine(Format(MessageLine(696 + e), a, b).c_str(), WHITE);
    }
    if (nLevel > 0) AddDescLine(Format(MessageLine(699), nLevel).c_str(), LEVEL_BLUE);
    // Three four-bit values sit in the flags from bit 8 upward, each 0 to 15. Flags of 0x21300
    // give 3, 1 and 2; a value of 0 gives no line.
    for (int e = 0; e < 3; ++e)
        if (const int n = int((item.m_ItemData.m_dwFlags >> (8 + 4 * e)) & 15))
            AddDescLine(Format(MessageLine(700 + e), n).c_str(), ELEMENT_BLUE);
    // The number is taken from bits 3 to 5 of the item code, not from the table record: a code
    // whose low byte is 0x28 gives 5, and 0 gives no line.
    if (const int nWear = (item.m_ItemData.m_wCode >> 3) & 7) AddDescLine(Format(MessageLine(703), nWear).c_str(), WEAR_RED);
}

// Follows the same pattern as DescribeWeapon, with health as the one required stat, but takes no
// flags, so preview levels have no effect on armour. The lines of the armour set come last.
void CUIInventory::DescribeArmour(const CItem& item)
{
    const ShieldItemInfo* pInfo = g_pItemTable ? g_pItemTable->GetShieldItem(GetItemIndex(item.m_ItemData.m_wCode)) : nullptr;
    if (!pInfo) return;
    const uint8_t* p = pInfo->m_Body;
    const int nLevel = item.GetUpgradeLevel();
    char szName[96];
    item.GetName(szName, sizeof szName, 1);
    item.AppendUpgradeLevel(szName, sizeof szName, 0);
    AddDescLine(szName, WHITE);
    const int nKind = p[ShieldBody::KIND], nGrade = p[ShieldBody::GRADE];
    AddDescLine(Format(MessageLine(704), MessageLine(446 + std::clamp(nKind, 0, 6))).c_str(), WHITE);
    AddDescLine(Format(MessageLine(691), nGrade).c_str(), WHITE);
    // Every kind of armour shares these numbers: grade 4 needs 15.7 + 9 = 24.7, so 24 health.
    const int nNeed = Requirement(nGrade, 15.7, 9);
    const bool bMet = OwnStat(STAT_HEALTH) >= nNeed;
    AddDescLine(Format(MessageLine(750), nNeed).c_str(), bMet ? WHITE : NOT_MET);
    // Kinds 5 and 6 get no class line. For the others the class comes from the item's graphic;
    // without a graphic it counts as class 0, and a class of 3 or more prints nothing.
    if (nKind != 5 && nKind != 6) {
        const ItemGraphic* pLook = item.GetItemObject();
        const int nClass = pLook ? pLook->m_bExtra : 0;
        if (nClass < 3) {
            const bool bOwn = g_pMyPlayer && g_pMyPlayer->m_bClass == nClass;
            AddDescLine(MessageLine(453 + nClass), bOwn ? WHITE : CLASS_OTHER);
        }
    }
    // Only positive values are shown, and with the sign turned: a stored 3 is printed as -3.
    if (const int nMove = Body32(p, ShieldBody::MOVEMENT); nMove > 0)
        AddDescLine(Format(MessageLine(705), -nMove).c_str(), BONUS_BLUE);
    const int nRow = nKind * 100 + nGrade;
    // The test is on the record's own value, so an item with no base evasion gets no line even if
    // its upgrade level has a bonus.
    if (const int nEvasion = Body16(p, ShieldBody::EVASION))
        AddDescLine(Format(MessageLine(nKind == 5 ? 749 : 706), nEvasion + UpgradeBonus(false, nRow, nLevel, 1)).c_str(),
                    BONUS_BLUE);
    const int nDefence = Body16(p, ShieldBody::DEFENCE) + UpgradeBonus(false, nRow, nLevel, 0);
    AddDescLine(Format(MessageLine(707), nDefence).c_str(), bMet ? WHITE : NOT_MET, bMet);
    if (!bMet) AddDescLine(Format(" (%d)", int(nDefence * 0.7)).c_str(), WHITE);
    for (int r = 0; r < 4; ++r)
        if (const int n = Body16(p, ShieldBody::RESIST_FIRE + 2 * r)) AddDescLine(Format(MessageLine(708 + r), n).c_str(), WHITE);
    // Unlike on weapons, the element values are shown only when the armour has an upgrade level.
    if (nLevel > 0) {
        AddDescLine(Format(MessageLine(712), nLevel).c_str(), LEVEL_BLUE);
        for (int e = 0; e < 3; ++e)
            if (const int n = int((item.m_ItemData.m_dwFlags >> (8 + 4 * e)) & 15))
                AddDescLine(Format(MessageLine(713 + e), n).c_str(), ELEMENT_BLUE);
    }
    // g_pItemTable needs no second test here, since pInfo could only come from it.
    const ArmourSet* pSet = p[ShieldBody::IN_SET] ? g_pItemTable->GetArmourSet(pInfo->m_sSetNumber) : nullptr;
    if (!pSet) return;
    AddDescLine("", WHITE);
    // The name may fill its field without a closing zero. The extra byte, already zero, ends the
    // copy.
    char szSet[sizeof pSet->m_szName + 1] = {};
    std::memcpy(szSet, pSet->m_szName, strnlen(pSet->m_szName, sizeof pSet->m_szName));
    AddDescLine(Format(MessageLine(716), szSet).c_str(), SET_TITLE);
    for (int i = 0; i < 9; ++i) {
        const uint16_t wPiece = pSet->m_wPieces[i];
        if (wPiece == 0xFFFF) continue;
        // The first seven places hold armour indexes, the last two weapon indexes. The category is
        // needed both to build the piece's code and to look it up among the worn items.
        const int nCategory = i < 7 ? ITEM_CAT_ARMOUR : ITEM_CAT_WEAPON;
        // A temporary item exists only to get the piece's name; pieces without a name are left
        // out.
        const CItem member(ItemData{MakeItemCode(nCategory, wPiece), 0, 0, 1, 0, 0, 0});
        char szMember[96];
        member.GetName(szMember, sizeof szMember, 1);
        if (!szMember[0]) continue;
        AddDescLine(szMember, IsEquipped(nCategory, wPiece) ? SET_WORN : SET_MISSING);
    }
}

// Adds the lines below the name that the caller has already written. Kind 2 shows a monster and
// its counts, kinds 4 and 5 the demands of a skill; other kinds add nothing.
void CUIInventory::DescribeSpecial(const CItem& item)
{
    const uint8_t* p = g_pItemTable ? g_pItemTable->GetRecordOfCode(item.m_ItemData.m_wCode) : nullptr;
    if (!p) return;
    const int nKind = p[RawBody::KIND];
    if (nKind == 2) {
        // Two numbers share one field: 0x0C05 means monster 5 with 12 kills. An unknown monster
        // loses only its name line; the counts still follow.
        const int nMonster = item.m_ItemData.m_wValue1 & 0xFF, nKills = item.m_ItemData.m_wValue1 >> 8;
        const MonsterInfo* pMonster = g_pConfig ? g_pConfig->GetMonsterInfo(nMonster) : nullptr;
        if (pMonster) {
            char szMonster[sizeof pMonster->szName[0] + 1] = {};
            std::memcpy(szMonster, pMonster->szName[0], strnlen(pMonster->szName[0], sizeof pMonster->szName[0]));
            AddDescLine(Format(MessageLine(718), szMonster).c_str(), WHITE);
        }
        AddDescLine(Format(MessageLine(719), nKills).c_str(), WHITE);
        AddDescLine(Format(MessageLine(720), int(item.m_ItemData.m_dwFlags)).c_str(), WHITE);
        return;
    }
    if (nKind != 4 && nKind != 5) return;
    const int nSkill = Body16(p, RawBody::SKILL);
    const SkillData* pSkill = g_pSkillTable ? g_pSkillTable->GetSkill(nSkill) : nullptr;
    if (!pSkill) return;
    // 255 stands for no particular weapon. The base is 432, one lower than for weapon types, so
    // kind 1 here gets the same name as weapon type 0.
    if (pSkill->GetWeaponKind() != 255) AddDescLine(Format(MessageLine(721), MessageLine(432 + pSkill->GetWeaponKind())).c_str(), WHITE);
    std::string classes;
    for (int c = 0; c < 3; ++c)
        if (pSkill->GetClassMask() & (1 << c)) classes += std::string(MessageLine(411 + c)) + " ";
    classes += MessageLine(722);
    const int nOwnClass = g_pMyPlayer ? g_pMyPlayer->m_bClass : 0;
    AddDescLine(classes.c_str(), (pSkill->GetClassMask() & (1 << nOwnClass)) ? WHITE : SKILL_REFUSED);
    const int nOwnLevel = g_pMyPlayer ? g_pMyPlayer->m_Values.byLevel : 0;
    if (const int nNeed = pSkill->GetRequiredLevel())
        AddDescLine(Format(MessageLine(723), nNeed).c_str(), nOwnLevel < nNeed ? SKILL_REFUSED : WHITE);
    for (int i = 0; i < 2; ++i) {
        const int nPre = pSkill->GetPrerequisite(i);
        // Numbers of 255 and above mean that there is no prerequisite in this place.
        const SkillData* pPre = nPre < 255 ? g_pSkillTable->GetSkill(nPre) : nullptr;
        if (!pPre) continue;
        // The name takes at most 21 bytes at the start of the skill's data and may lack a closing
        // zero; the 22nd byte supplies it.
        char szSkill[22] = {};
        std::memcpy(szSkill, pPre->m_abyData, strnlen(reinterpret_cast<const char*>(pPre->m_abyData), 21));
        const int nNeed = pSkill->GetPrerequisiteLevel(i);
        // The level compared is the one held by the prerequisite's own entry in the skill table,
        // not the character's level.
        AddDescLine(Format(MessageLine(724 + i), szSkill, nNeed).c_str(), pPre->GetLevel() < nNeed ? SKILL_REFUSED : WHITE);
    }
}

// The item's m_nSlot is the key into the sale list, so it must be the slot under which the item
// was offered. An item without an entry gets neither price nor memo.
void CUIInventory::DescribeSale(const CItem& item, int nFlags)
{
    if (!g_pUIWndMng) return;
    const CUISaleList& list = (nFlags & DESC_OWN_SHOP) ? static_cast<const CUISaleList&>(g_pUIWndMng->m_CreateRoom)
                                                       : static_cast<const CUISaleList&>(g_pUIWndMng->m_ShopRoom);
    unsigned int dwPrice = 0;
    const char* pszMemo = "";
    if (!list.GetSaleEntry(item.m_nSlot, &dwPrice, &pszMemo)) return;
    AddDescLine(Format(MessageLine(727), FormatNumber(dwPrice).c_str()).c_str(), PRICE_YELLOW);
    if (pszMemo && pszMemo[0]) {
        AddDescLine("\xC1\xD6\xC0\xCE\xB8\xDE\xB8\xF0 : ", MEMO_LABEL, 0);  // 주인메모 :
        AddDescLine(pszMemo, MEMO_TEXT);
    }
}

// Describes m_pHovered at m_anAnchor, so both must be set before the call. Old lines are cleared
// first, so with nothing hovered the description ends up empty. The name and details come first,
// then at most one price, and the box is placed last, when its text is complete.
void CUIInventory::BuildItemDescription(int nFlags)
{
    m_DescLines.clear();
    if (m_Desc.GetRichEditWindow()) m_Desc.Clear();
    if (!m_pHovered || !HasItem(*m_pHovered)) return;
    const CItem& item = *m_pHovered;
    const uint16_t wCode = item.m_ItemData.m_wCode;
    const int nCategory = GetItemCategory(wCode), nIndex = GetItemIndex(wCode);
    bool bPrice = true;
    char szName[96];
    switch (nCategory) {
    case ITEM_CAT_WEAPON: DescribeWeapon(item, nFlags); break;
    case ITEM_CAT_ARMOUR: DescribeArmour(item); break;
    case ITEM_CAT_CONSUMABLE: {
        item.GetName(szName, sizeof szName, 0);
        AddDescLine(szName, WHITE);
        const uint8_t* p = g_pItemTable ? g_pItemTable->GetRecordOfCode(wCode) : nullptr;
        // The destination byte is read only for kind 5; -1 stands for no destination.
        const int nDestination = p && p[RawBody::KIND] == 5 ? p[RawBody::TELEPORT_DESTINATION] : -1;
        // A destination outside the ten records gives no line.
        if (nDestination >= 0 && nDestination < TELEPORT_DESTINATION_COUNT)
            AddDescLine(Format(MessageLine(717), g_TeleportDestinations[nDestination].szName).c_str(), DESTINATION_GREY);
        break;
    }
    case ITEM_CAT_SPECIAL: {
        item.GetName(szName, sizeof szName, 0);
        AddDescLine(szName, WHITE);
        const uint8_t* p = g_pItemTable ? g_pItemTable->GetRecordOfCode(wCode) : nullptr;
        bPrice = !(p && p[RawBody::KIND] == 2);
        DescribeSpecial(item);
        break;
    }
    default:
        item.GetName(szName, sizeof szName, 0);
        AddDescLine(szName, WHITE);
        // These two items, like special items of kind 2, get no price line at the dialog. A shop's
        // sale price is shown regardless of bPrice.
        if (nCategory == ITEM_CAT_GENERAL && (nIndex == 85 || nIndex == 86)) bPrice = false;
        break;
    }
    if (nFlags & (DESC_OWN_SHOP | DESC_VISITED_SHOP)) {
        DescribeSale(item, nFlags);
    } else if (bPrice && g_pUIWndMng && g_pUIWndMng->m_NpcDlg.IsVisible()) {
        // A quarter of the price unless the full one is asked for, times the count for general and
        // consumable items: price 1000 and count 3 give 250 * 3 = 750.
        double fPrice = item.GetPrice() * ((nFlags & DESC_FULL_PRICE) ? 1.0 : 0.25);
        if (nCategory == ITEM_CAT_GENERAL || nCategory == ITEM_CAT_CONSUMABLE) fPrice *= double(item.m_ItemData.m_dwCount);
        AddDescLine(Format(MessageLine(726), FormatNumber(unsigned(fPrice)).c_str()).c_str(), PRICE_YELLOW);
    }
    PlaceDescription();
}

void CUIInventory::PlaceDescription()
{
    if (!m_Desc.GetRichEditWindow()) return;
    // The box is opened to the whole screen before measuring, so that the bounds left by the
    // previous item do not limit the text. Only then is it shrunk to the measured size and drawn.
    m_Desc.SetBounds(0, 0, UI_SCREEN_WIDTH, UI_SCREEN_HEIGHT);
    const RECT rc = PlaceItemDescription(m_Desc.GetMaxLineWidth(), m_Desc.GetTextHeight(), m_anAnchor);
    if (rc.right <= rc.left) return;
    m_Desc.SetBounds(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    m_Desc.Render();
}
