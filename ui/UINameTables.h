#pragma once
// Names the status, inventory, party, crafting, guild and NPC windows show, taken from the message
// table when the UI root is made. Entries are never null: an empty text until then.

constexpr int CLASS_NAME_COUNT = 3;
constexpr int SEX_NAME_COUNT = 2;
constexpr int ATTACK_SPEED_NAME_COUNT = 16;
constexpr int WEAPON_TYPE_NAME_COUNT = 14;
constexpr int ARMOR_PART_NAME_COUNT = 7;
constexpr int CLASS_ONLY_NAME_COUNT = 3;
constexpr int NPC_JOB_NAME_COUNT = 11;
constexpr int NPC_MENU_NAME_COUNT = 16;
constexpr int SHOP_TYPE_NAME_COUNT = 8;

extern const char* g_aszClassName[CLASS_NAME_COUNT];
extern const char* g_aszSexName[SEX_NAME_COUNT];
extern const char* g_aszAttackSpeedName[ATTACK_SPEED_NAME_COUNT];
extern const char* g_aszWeaponTypeName[WEAPON_TYPE_NAME_COUNT];
extern const char* g_aszArmorPartName[ARMOR_PART_NAME_COUNT];
extern const char* g_aszClassOnlyName[CLASS_ONLY_NAME_COUNT];
extern const char* g_aszNpcJobName[NPC_JOB_NAME_COUNT];
extern const char* g_aszNpcMenuName[NPC_MENU_NAME_COUNT];
extern const char* g_aszShopTypeName[SHOP_TYPE_NAME_COUNT];

// Points every entry at its message line (lines 411-490, the tables back to back).
void FillUINameTables();
