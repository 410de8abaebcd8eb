/*
 * Edits an item database in place, setting one consumable record and rebuilding the weapon list
 * from FIRST_MAKING_WEAPON on. Short lists are padded first so that both land on fixed indices.
 * Weapons already at or past that index are dropped.
 */
#include "tools/writers/misc_sample.h"

#include "platform/cp949.h"

#include <string>

namespace miscsample {

void AddMiscItems(itemfiles::Database& db)
{
    using namespace itemfiles;
    std::vector<Bytes>& consumables = db.raw[4];
    while (consumables.size() <= size_t(POTION_INDEX)) consumables.push_back(RawRecord(4, {0, "-", 1, 0, -1, -1}));
    consumables[POTION_INDEX] = RawRecord(4, {0, Cp949("부활 포션"), 500, 1, 24, 25});

    // A copy, because push_back can move the list and would leave a reference dangling.
    const Weapon model = db.weapons.empty() ? Weapon{} : db.weapons[0];
    while (db.weapons.size() < size_t(FIRST_MAKING_WEAPON)) db.weapons.push_back(model);
    db.weapons.resize(size_t(FIRST_MAKING_WEAPON));
    // Types 0, 3 and 9 in series 0-3 (series 2 of type 3 first, so the tree keeps first
    // appearance), every sixth uncrafted, and two of type 10.
    static const int kTypes[] = {3, 0, 9, 3};
    for (int i = 0; i < MAKING_WEAPON_COUNT; ++i) {
        WeaponFields f;
        const int nType = i >= MAKING_WEAPON_COUNT - 2 ? 10 : kTypes[i % 4];
        f.weaponType = uint8_t(nType);
        // The series advances every four weapons, with type 3 shifted by two: i = 0 gives 2, i = 1
        // gives 0, and i = 8 wraps to 0.
        f.series = uint8_t((i / 4 + (nType == 3 ? 2 : 0)) % 4);
        f.craftValue = int16_t(i % 6 == 5 ? -1 : 100 + i);
        f.name = "Forge " + std::to_string(i + 1);
        f.grade = uint8_t(10 + i);
        f.price = 1000 + 100 * i;
        f.speed = 1500;
        Weapon w = model;
        w.body = WeaponBody(f);
        db.weapons.push_back(w);
    }
}

}  // namespace miscsample
