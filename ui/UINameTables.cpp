/*
 * Points nine name arrays at consecutive message-table lines, first while statics are built and
 * again on each call of FillUINameTables.
 */
#include "ui/UINameTables.h"

#include "shell/config/messagetable.h"

#include <array>

// Null until the first fill below, which runs at start-up and points them at empty texts.
const char* g_aszClassName[CLASS_NAME_COUNT] = {};
const char* g_aszSexName[SEX_NAME_COUNT] = {};
const char* g_aszAttackSpeedName[ATTACK_SPEED_NAME_COUNT] = {};
const char* g_aszWeaponTypeName[WEAPON_TYPE_NAME_COUNT] = {};
const char* g_aszArmorPartName[ARMOR_PART_NAME_COUNT] = {};
const char* g_aszClassOnlyName[CLASS_ONLY_NAME_COUNT] = {};
const char* g_aszNpcJobName[NPC_JOB_NAME_COUNT] = {};
const char* g_aszNpcMenuName[NPC_MENU_NAME_COUNT] = {};
const char* g_aszShopTypeName[SHOP_TYPE_NAME_COUNT] = {};

namespace {

// Refers to one of the arrays above without owning it.
struct NameTable {
    const char** ppszEntries;
    int nCount;
};

// The nine counts add up to 80, so the lines end at 490. Changing a count shifts every later
// table: weapon types start at 411 + 3 + 2 + 16 = 432.
constexpr int FIRST_NAME_TABLE_LINE = 411;

// In message-table order: each table starts where the one before ends.
const std::array<NameTable, 9> s_nameTables = {{
    {g_aszClassName, CLASS_NAME_COUNT},
    {g_aszSexName, SEX_NAME_COUNT},
    {g_aszAttackSpeedName, ATTACK_SPEED_NAME_COUNT},
    {g_aszWeaponTypeName, WEAPON_TYPE_NAME_COUNT},
    {g_aszArmorPartName, ARMOR_PART_NAME_COUNT},
    {g_aszClassOnlyName, CLASS_ONLY_NAME_COUNT},
    {g_aszNpcJobName, NPC_JOB_NAME_COUNT},
    {g_aszNpcMenuName, NPC_MENU_NAME_COUNT},
    {g_aszShopTypeName, SHOP_TYPE_NAME_COUNT},
}};

// Defined after s_nameTables, since statics in one source file are built in order and the fill
// reads that list.
struct EmptyNames {
    EmptyNames() { FillUINameTables(); }
} s_emptyNames;

}  // namespace

void FillUINameTables()
{
    int nLine = FIRST_NAME_TABLE_LINE;
    for (const NameTable& table : s_nameTables)
        for (int i = 0; i < table.nCount; ++i) table.ppszEntries[i] = MessageLine(nLine++);
}
