/*
 * Supplies shop items, their prices and a roster of NPCs that sell them, plus one progress bar
 * picture. AddShopItems puts the items at fixed database indices, SampleNpcs refers to them by
 * category and index, and SamplePrice looks up a price from an item code. The three share the same
 * index constants and weapon table, so a change to one has to be carried through the others.
 */
#include "tools/writers/npc_sample.h"

#include "platform/cp949.h"
#include "tools/writers/dat_writer.h"

#include <filesystem>
#include <system_error>

namespace npcsample {

namespace {

// The values serve both as positions in db.raw and as the low three bits of an item code.
constexpr uint8_t CAT_WEAPON = 0, CAT_ARMOUR = 1, CAT_GENERAL = 3, CAT_CONSUMABLE = 4;

// Only lengthens the list, with placeholder records; existing records are kept and a list that is
// long enough is untouched.
void Grow(std::vector<itemfiles::Bytes>& records, int category, size_t nCount)
{
    while (records.size() < nCount)
        records.push_back(itemfiles::RawRecord(category, {0, "-", 1, 0, -1, -1}));
}

struct SampleWeapon {
    const char* name;
    uint8_t grade, special;
    int32_t price;
};
const SampleWeapon SAMPLE_WEAPONS[WEAPON_COUNT] = {
    {"수련용 검", 20, 0, 800},   {"기사의 검", 40, 0, 2400},   {"용사의 검", 60, 0, 6000},
    {"영웅의 검", 80, 0, 12000}, {"전설의 검", 95, 0, 30000}, {"의식용 검", 30, 1, 500},
    {"봉인된 검", 30, 7, 500},
};

}  // namespace

int32_t SamplePrice(uint16_t wCode)
{
    // The category is in the low three bits and the index starts at bit 6; bits 3 to 5 are
    // ignored. Code 129 is category 1, index 2, an armour piece priced 102.
    const int nCategory = wCode & 7, nIndex = wCode >> 6;
    if (nCategory == CAT_WEAPON && nIndex >= FIRST_WEAPON && nIndex < FIRST_WEAPON + WEAPON_COUNT)
        return SAMPLE_WEAPONS[nIndex - FIRST_WEAPON].price;
    if (nCategory == CAT_ARMOUR) return 100 + nIndex;  // the sample database's armour pieces
    if (nCategory == CAT_GENERAL && nIndex >= LIFE_MATERIAL && nIndex <= LAST_MATERIAL) return MATERIAL_PRICE;
    if (nCategory == CAT_GENERAL && (nIndex == EVENT_ITEM_A || nIndex == EVENT_ITEM_B)) return 1000;
    if (nCategory == CAT_CONSUMABLE && nIndex == BASIC_CONSUMABLE) return 10;
    if (nCategory == CAT_CONSUMABLE && nIndex == 0) return 30;
    // An item outside the sample stock has price 0.
    return 0;
}

void AddShopItems(itemfiles::Database& db)
{
    using namespace itemfiles;
    // Copied by value, since growing the list can move its elements.
    const Weapon model = db.weapons.empty() ? Weapon{} : db.weapons[0];
    while (db.weapons.size() < size_t(FIRST_WEAPON)) db.weapons.push_back(model);
    // Cuts off anything from FIRST_WEAPON on, so that each sample weapon lands at FIRST_WEAPON
    // plus its table position. SamplePrice and the merchant's first page count on that.
    db.weapons.resize(size_t(FIRST_WEAPON));
    for (const SampleWeapon& s : SAMPLE_WEAPONS) {
        WeaponFields f;
        f.name = Cp949(s.name);
        f.weaponType = 3;
        f.grade = s.grade;
        f.specialKind = s.special;
        f.price = s.price;
        f.speed = 1500;
        f.magic = 5;
        // The first pair grows with the grade in whole-number steps: grade 20 gives 14 and 25,
        // grade 95 gives 29 and 43.
        f.damage = {uint16_t(10 + s.grade / 5), uint16_t(20 + s.grade / 4), 0, 0, 0, 0, 0, 0};
        f.invenSound = -1;
        Weapon w = model;
        w.body = WeaponBody(f);
        db.weapons.push_back(w);
    }
    std::vector<Bytes>& general = db.raw[CAT_GENERAL];
    // Done before the assignments below, which index the list directly; EVENT_ITEM_B must
    // therefore be the highest general index used here.
    Grow(general, CAT_GENERAL, EVENT_ITEM_B + 1);
    // One name per index from LIFE_MATERIAL to LAST_MATERIAL; widening that range needs more
    // names, or the loop reads past the array.
    const char* materials[] = {"생명의 정수", "소울 스톤", "소울 락", "그레이트 스톤", "그레이트 락", "엘더 스톤"};
    for (int i = LIFE_MATERIAL; i <= LAST_MATERIAL; ++i)
        general[size_t(i)] = RawRecord(CAT_GENERAL, {0, Cp949(materials[i - LIFE_MATERIAL]), MATERIAL_PRICE, 1, 22, 23});
    // The price comes from SamplePrice, so the record and the lookup cannot differ. The 3 in the
    // code is CAT_GENERAL.
    general[EVENT_ITEM_A] = RawRecord(CAT_GENERAL, {0, Cp949("이벤트 상자"), SamplePrice(uint16_t(EVENT_ITEM_A << 6 | 3)), 0, 22, 23});
    general[EVENT_ITEM_B] = RawRecord(CAT_GENERAL, {0, Cp949("이벤트 열쇠"), SamplePrice(uint16_t(EVENT_ITEM_B << 6 | 3)), 0, 22, 23});
    std::vector<Bytes>& consumables = db.raw[CAT_CONSUMABLE];
    Grow(consumables, CAT_CONSUMABLE, BASIC_CONSUMABLE + 1);
    consumables[BASIC_CONSUMABLE] = RawRecord(CAT_CONSUMABLE, {0, Cp949("기본 물약"), 10, 1, 24, 25});
}

std::vector<NfcNpc> SampleNpcs()
{
    NfcNpc merchant;
    merchant.kind = 0;
    merchant.dialogImage = 0;  // smith
    merchant.menuCodes = {0, 6};
    merchant.name = Cp949("무기 상인");
    merchant.greeting = Cp949("좋은 무기와 갑옷, 재료가 있다네. 능력치 보정도 해 주지.");
    merchant.pageValues = {0, 1, 2};
    // Sells only the first five weapons, leaving out the two table entries with a non-zero special
    // kind.
    for (int i = 0; i < 5; ++i) merchant.pages[0].push_back({CAT_WEAPON, uint16_t(FIRST_WEAPON + i), 1});
    for (int i = 0; i < 4; ++i) merchant.pages[1].push_back({CAT_ARMOUR, uint16_t(i), 1});
    for (int i = LIFE_MATERIAL; i <= LAST_MATERIAL; ++i) merchant.pages[2].push_back({CAT_GENERAL, uint16_t(i), 1});
    merchant.pages[2].push_back({CAT_CONSUMABLE, BASIC_CONSUMABLE, 10});
    merchant.pages[2].push_back({CAT_CONSUMABLE, 0, 5});

    NfcNpc banker;
    banker.kind = 1;
    banker.dialogImage = 7;
    banker.menuCodes = {9};
    banker.name = Cp949("은행원");
    banker.greeting = Cp949("맡기실 물건이 있으신가요?");
    // In this roster -1 goes with a page that has no items; the banker's three pages are all
    // empty.
    banker.pageValues = {-1, -1, -1};

    NfcNpc priest;
    priest.kind = 1;
    priest.dialogImage = 4;
    priest.menuCodes = {6, 2};
    priest.name = Cp949("사제");
    priest.greeting = Cp949("능력치를 다시 나누고 싶은가?");
    priest.pageValues = {-1, -1, -1};

    NfcNpc trader;
    trader.kind = 0;
    trader.dialogImage = 3;
    trader.value2 = 1;  // special trade
    trader.menuCodes = {0};
    trader.name = Cp949("떠돌이 상인");
    trader.greeting = Cp949("특별한 물건을 구해 왔지.");
    // Only the first page is filled, and it carries the value 2 that the merchant gives to his own
    // page of materials.
    trader.pageValues = {2, -1, -1};
    for (int i = LIFE_MATERIAL; i <= LAST_MATERIAL; ++i) trader.pages[0].push_back({CAT_GENERAL, uint16_t(i), 1});

    NfcNpc guild;
    guild.kind = 1;
    guild.dialogImage = 6;
    guild.menuCodes = {7, 14, 15};
    guild.name = Cp949("길드 관리인");
    guild.greeting = Cp949("길드 일이라면 내게 말하게.");
    guild.pageValues = {-1, -1, -1};
    return {merchant, banker, priest, trader, guild};
}

bool WriteUpgradeProgress(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir) / "UI", ec);
    DatPicture pic;
    pic.width = 187;
    pic.height = 9;
    pic.key = 0;
    // Pixels are added row by row. Rows 0 and 8 form a plain border, and the rows between blend
    // from (8, 20, 31) at x = 0 to (31, 20, 11) at x = 186, the last column; a new width needs a
    // new divisor.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            pic.pixels.push_back(y == 0 || y == 8 ? Rgb555(31, 31, 10) : Rgb555(8 + x * 23 / 186, 20, 31 - x * 20 / 186));
    return WriteDatImage((std::filesystem::path(dir) / "UI" / "ug_progress.dat").string(), pic);
}

}  // namespace npcsample
