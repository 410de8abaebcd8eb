#pragma once
// What the resurrection and weapon making windows show on the sample data: the resurrection
// potion (consumable index 9) and craftable weapons in a few series of several types, with some
// uncrafted ones and some of a type past the ten categories.

#include "tools/writers/item_writers.h"

namespace miscsample {

constexpr int POTION_INDEX = 9;
constexpr int FIRST_MAKING_WEAPON = 110;
constexpr int MAKING_WEAPON_COUNT = 24;

// Added after the shop's items (the weapons from index 110 on).
void AddMiscItems(itemfiles::Database& db);

}  // namespace miscsample
