#pragma once
// What item use finds on the sample data: consumables 0-15 with their kinds and amounts (hit
// points, mana, a targeted one, teleport scrolls), and specials: a bounty, a skill book and a book
// in the teaching band.

#include "tools/writers/item_writers.h"

namespace itemusesample {

// Consumable record fields past the shared ones, as the client reads them.
constexpr int CONSUMABLE_KIND = 28, CONSUMABLE_VALUE = 29;  // a scroll's value is its destination
constexpr int SPECIAL_KIND = 28, SPECIAL_SKILL = 29;

constexpr int HP_POTION = 0, MP_POTION = 3, TARGETED = 6, SCROLL = 7;  // consumable indices
constexpr int BOUNTY = 0, SKILL_BOOK = 6;                              // special indices
constexpr int BOOK_SKILL = 1;  // a mastery every sample class may learn

// Fills the consumable and special tables of a database (names kept where they are set).
void AddUseItems(itemfiles::Database& db);

}  // namespace itemusesample
