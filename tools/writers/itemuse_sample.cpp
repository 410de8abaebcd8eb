/*
 * Overwrites the first sixteen consumables and two specials of a database with known item-use
 * data. AddUseItems grows each table far enough, builds raw records through Record, then pokes the
 * kind and value bytes straight into them, so those fields must be written after a record is
 * replaced.
 */
#include "tools/writers/itemuse_sample.h"

#include "platform/cp949.h"

namespace itemusesample {

namespace {

constexpr int CAT_CONSUMABLE = 4, CAT_SPECIAL = 5;

struct Consumable {
    const char* name;  // null: keep the record's own (or "-" for a new one)
    uint8_t kind;
    uint16_t value;
    uint8_t destination;
};
const Consumable CONSUMABLES[16] = {
    {nullptr, 0, 50, 0},          {"중급 체력 물약", 0, 100, 0}, {"고급 체력 물약", 0, 200, 0},
    {"마나 물약", 1, 40, 0},      {"중급 마나 물약", 1, 80, 0},  {"고급 마나 물약", 1, 160, 0},
    {"해독제", 3, 0, 0},          {"메디쿠나 귀환 주문서", 5, 0, 0}, {"벨룸 귀환 주문서", 5, 0, 1},
    {"부활 물약", 2, 0, 0},       {"축복 물약", 2, 0, 0},        {nullptr, 0, 10, 0},
    {"전사의 물약", 0, 60, 0},    {"전사의 마나 물약", 1, 60, 0}, {"여신의 물약", 0, 60, 0},
    {"여신의 마나 물약", 1, 60, 0},
};

// Stores the low byte first and works at odd offsets such as 29; the record must already reach at
// + 1.
void Put16(itemfiles::Bytes& r, size_t at, uint16_t v)
{
    r[at] = uint8_t(v);
    r[at + 1] = uint8_t(v >> 8);
}

itemfiles::Bytes Record(int category, const char* name)
{
    return itemfiles::RawRecord(category, {0, Cp949(name), 20, uint8_t(category == CAT_CONSUMABLE ? 1 : 0), -1, -1});
}

}  // namespace

void AddUseItems(itemfiles::Database& db)
{
    std::vector<itemfiles::Bytes>& consumables = db.raw[CAT_CONSUMABLE];
    if (consumables.size() < 16) consumables.resize(16);
    for (size_t i = 0; i < 16; ++i) {
        const Consumable& c = CONSUMABLES[i];
        itemfiles::Bytes& r = consumables[i];
        // A table name replaces the whole record, even an existing one. A null name keeps what is
        // there, and "-" only fills an empty slot.
        if (c.name || r.empty()) r = Record(CAT_CONSUMABLE, c.name ? c.name : "-");
        r[CONSUMABLE_KIND] = c.kind;
        Put16(r, CONSUMABLE_VALUE, c.kind == 5 ? c.destination : c.value);
    }
    std::vector<itemfiles::Bytes>& specials = db.raw[CAT_SPECIAL];
    while (specials.size() <= size_t(SKILL_BOOK)) specials.push_back(Record(CAT_SPECIAL, "-"));
    // The bounty keeps its other bytes, while the skill book is rebuilt whole.
    specials[BOUNTY][SPECIAL_KIND] = 2;
    specials[SKILL_BOOK] = Record(CAT_SPECIAL, "스킬북");
    specials[SKILL_BOOK][SPECIAL_KIND] = 4;
    Put16(specials[SKILL_BOOK], SPECIAL_SKILL, BOOK_SKILL);
}

}  // namespace itemusesample
