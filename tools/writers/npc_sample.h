#pragma once
// What the NPC shop, bank, upgrade and experience windows show on the sample data: the items they
// trade (added to the sample item database at fixed indices), the NPC roster of the sample town
// and the upgrade progress picture.

#include "tools/writers/item_writers.h"
#include "tools/writers/nfc_writer.h"

#include <string>
#include <vector>

namespace npcsample {

// Weapons 100-104 fall in the material table's rows (grades 20, 40, 60, 80, 95); 105 and 106 are
// of special kinds 1 and 7.
constexpr int FIRST_WEAPON = 100, WEAPON_COUNT = 7;
constexpr int LIFE_MATERIAL = 3, LAST_MATERIAL = 8;  // general items
constexpr int EVENT_ITEM_A = 85, EVENT_ITEM_B = 86;  // general items the shop refuses
constexpr int BASIC_CONSUMABLE = 11;
constexpr int MATERIAL_PRICE = 100;  // a stack of 10 sells for 250

// The sample weapons, materials, event items and the basic consumable added to a database.
void AddShopItems(itemfiles::Database& db);
// Table indices: 0 weapon merchant, 1 banker, 2 priest, 3 special trader, 4 guild manager.
std::vector<NfcNpc> SampleNpcs();
// The price of a sample item the NPC shop trades (0 for others), as the item database holds it.
int32_t SamplePrice(uint16_t wCode);
// ".\UI\ug_progress.dat" (187 x 9).
bool WriteUpgradeProgress(const std::string& dir);

}  // namespace npcsample
