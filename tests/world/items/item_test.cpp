/*
 * Checks what a CItem answers about itself: name, upgrade suffix, price, delay, magic, sounds and
 * ground look. SetUp adds records to the fixture's database, then writes and loads it; each test
 * wraps an ItemData in a CItem, whose getters look the record up through the global g_pItemTable.
 * Sounds are observed through the list kept by m_Services. Most checks run down a table of cases,
 * covering codes with no record as well as one or more items of each category.
 */
#include "world/items/Item.h"

#include "tests/world/items/item_fixture.h"

namespace {

// The level sits above bit 0 of the flags, hence the shift: level 3 is stored as 6.
ItemData Data(int category, int index, uint32_t count = 1, uint32_t level = 0)
{
    ItemData d;
    d.Reset();
    d.m_wCode = MakeItemCode(category, index);
    d.m_dwCount = count;
    d.m_dwFlags = level << 1;
    return d;
}

// Takes the code as it is, so a test can pass values that name no item, such as ITEM_CODE_NONE or
// 0xFFFF.
ItemData Code(uint16_t code)
{
    ItemData d;
    d.Reset();
    d.m_wCode = code;
    return d;
}

}  // namespace

class ItemGetterTest : public ItemTableTest {
protected:
    void SetUp() override
    {
        // Must run first: the records below are appended after the fixture's own, and their
        // position is the index the tests use. The arrow becomes (3, 1) and the key (3, 2), behind
        // gold at (3, 0).
        ItemTableTest::SetUp();
        using itemfiles::RawRecord;
        m_Db.raw[3].push_back(RawRecord(3, {0, Cp949("화살"), 3, 1, -1, 26}));
        // The cases below show the fields after the name: price 7, 0 for not stackable, drop sound
        // 27, and -1 for no inventory sound.
        m_Db.raw[3].push_back(RawRecord(3, {0, Cp949("열쇠"), 7, 0, 27, -1}));
        // A name that fills its whole field, with no terminator.
        m_Db.raw[2].push_back(RawRecord(2, {0, std::string(22, 'R'), 9, 0, -1, -1}));
        m_Db.raw[2].push_back(RawRecord(2, {5, "Far", 1, 0, -1, -1}));  // a look that does not exist
        // Loading comes after the last record is added; a failure here is fatal, so the test body
        // is not run.
        ASSERT_EQ(WriteAndLoad(), 1);
    }
    static std::string Name(const ItemData& d, BOOL bare, size_t size = 64)
    {
        // Filled with 'x' so that an empty result proves GetName wrote the terminator itself.
        std::vector<char> buf(size, 'x');
        CItem(d).GetName(buf.data(), buf.size(), bare);
        return buf.data();
    }
};

TEST_F(ItemGetterTest, GetNameTable)
{
    const std::string gold = Cp949("골드"), potion = Cp949("체력 물약"), arrow = Cp949("화살");
    const std::string pieces = Cp949("개");
    struct Case {
        const char* what;
        ItemData data;
        BOOL bare;
        std::string expected;
    };
    // Gold puts its count in front, even when bare. Consumables and stackable general items add it
    // behind, unless bare is set or the count is 0. Other categories ignore the count, and a code
    // without a record gives an empty name.
    const Case cases[] = {
        {"gold", Data(3, 0, 1500), 0, "1500 " + gold},
        {"gold, bare", Data(3, 0, 1500), 1, "1500 " + gold},
        {"consumable, count 0", Data(4, 0, 0), 0, potion},
        {"consumable, count 5", Data(4, 0, 5), 0, potion + "(5" + pieces + ")"},
        {"consumable, count 5, bare", Data(4, 0, 5), 1, potion},
        {"stackable general", Data(3, 1, 12), 0, arrow + "(12" + pieces + ")"},
        {"stackable general, bare", Data(3, 1, 12), 1, arrow},
        {"general, not stackable", Data(3, 2, 4), 0, Cp949("열쇠")},
        {"weapon", Data(0, 0, 3), 0, Cp949("롱소드")},
        {"armour", Data(1, 403), 0, Cp949("갑옷 403")},
        {"accessory", Data(2, 0, 2), 0, Cp949("반지")},
        {"accessory name filling its field", Data(2, 1), 0, std::string(22, 'R')},
        {"special", Data(5, 0, 2), 0, Cp949("현상금 증서")},
        {"no item", Code(ITEM_CODE_NONE), 0, ""},
        {"no item, top code", Code(0xFFFF), 0, ""},
        {"category 6", Code(MakeItemCode(6, 0)), 0, ""},
        {"category 7", Code(MakeItemCode(7, 1)), 0, ""},
        {"weapon index beyond the table", Data(0, 1), 0, ""},
        {"armour index beyond the table", Data(1, 859), 0, ""},
        {"special index beyond the table", Data(5, 1000), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Name(c.data, c.bare), c.expected);
    }
    // A short buffer is cut, never overrun.
    EXPECT_EQ(Name(Data(3, 0, 1500), 0, 4), "150");
    // One byte holds only the terminator, just as four bytes above hold "150" and the terminator.
    EXPECT_EQ(Name(Data(4, 0, 5), 0, 1), "");
}

TEST_F(ItemGetterTest, AppendUpgradeLevelTable)
{
    struct Case {
        const char* what;
        ItemData data;
        int extra;
        const char* suffix;
    };
    // The suffix shows level plus extra, for weapons and armour only: 3 + 2 gives " + 5". A sum of
    // 0, as in 2 - 2, adds nothing.
    const Case cases[] = {
        {"weapon 3 + 2", Data(0, 0, 1, 3), 2, " + 5"},
        {"weapon 0", Data(0, 0, 1, 0), 0, ""},
        {"weapon 15", Data(0, 0, 1, 15), 0, " + 15"},
        {"weapon 2 - 2", Data(0, 0, 1, 2), -2, ""},
        {"armour 1 + 1", Data(1, 0, 1, 1), 1, " + 2"},
        {"accessory", Data(2, 0, 1, 3), 2, ""},
        {"consumable", Data(4, 0, 1, 3), 2, ""},
        {"no item", Code(ITEM_CODE_NONE), 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buf[64] = "Name";
        CItem(c.data).AppendUpgradeLevel(buf, sizeof(buf), c.extra);
        EXPECT_EQ(std::string(buf), std::string("Name") + c.suffix);
    }
    // Seven bytes hold "Name", two characters of the suffix and the terminator; the full " + 5"
    // would need nine.
    char tight[7] = "Name";
    CItem(Data(0, 0, 1, 3)).AppendUpgradeLevel(tight, sizeof(tight), 2);
    EXPECT_STREQ(tight, "Name +");
}

TEST_F(ItemGetterTest, PriceDelayMagicAndSoundsByCategory)
{
    struct Case {
        const char* what;
        ItemData data;
        int price, delay, magic, invenSound, dropSound;
        bool hasLook;
    };
    // Codes without a record answer price 0, delay 0, magic -1, no sounds and no look. A special
    // item has a look but otherwise gives the same answers.
    const Case cases[] = {
        {"weapon", Data(0, 0), 1200, 1500, 7, 31, 12, true},
        {"armour", Data(1, 5), 105, 0, -1, 41, 40, true},
        {"accessory", Data(2, 0), 500, 0, -1, 21, 20, true},
        {"gold", Data(3, 0), 1, 0, -1, 23, 22, true},
        {"general", Data(3, 2), 7, 0, -1, -1, 27, true},
        {"consumable", Data(4, 0), 30, 0, -1, 25, 24, true},
        {"special", Data(5, 0), 0, 0, -1, -1, -1, true},
        {"no item", Code(ITEM_CODE_NONE), 0, 0, -1, -1, -1, false},
        {"category 6", Code(MakeItemCode(6, 0)), 0, 0, -1, -1, -1, false},
        {"weapon beyond the table", Data(0, 2), 0, 0, -1, -1, -1, false},
        {"consumable beyond the table", Data(4, 1), 0, 0, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row must start empty: the 23 left by gold would fail the next row, which expects no
        // inventory sound.
        m_Services.m_Sounds.clear();
        CItem item(c.data);
        EXPECT_EQ(item.GetPrice(), c.price);
        EXPECT_EQ(item.GetDelay(), c.delay);
        EXPECT_EQ(item.GetMagic(), c.magic);
        EXPECT_EQ(item.GetDropSound(), c.dropSound);
        item.PlayInvenSound();
        if (c.invenSound == -1)
            EXPECT_TRUE(m_Services.m_Sounds.empty());
        else
            EXPECT_EQ(m_Services.m_Sounds, std::vector<int>{c.invenSound});
        EXPECT_EQ(item.GetItemObject() != nullptr, c.hasLook);
    }
}

TEST_F(ItemGetterTest, LooksByCategory)
{
    EXPECT_EQ(CItem(Data(0, 0)).GetItemObject(), m_Table->GetGraphic(0, 0));
    EXPECT_EQ(CItem(Data(1, 6)).GetItemObject(), m_Table->GetGraphic(1, 0));  // kind 6 wears look 0
    // An armour's look is not its index: index 5 wears look 1.
    EXPECT_EQ(CItem(Data(1, 5)).GetItemObject(), m_Table->GetGraphic(1, 1));
    EXPECT_EQ(CItem(Data(4, 0)).GetItemObject(), m_Table->GetGraphic(4, 0));
    EXPECT_EQ(CItem(Data(1, 5)).GetItemObject()->m_bCellWidth, 2);

    // A record naming a look beyond the category's looks has none, but keeps its name.
    CItem far(Data(2, 2));
    // This record, added in SetUp, names look 5; the answer is null while the name still resolves.
    EXPECT_EQ(far.GetItemObject(), nullptr);
    EXPECT_EQ(Name(Data(2, 2), 0), "Far");

    // Without a database nothing answers.
    g_pItemTable = nullptr;
    CItem item(Data(0, 0));
    // Starts non-empty, so the check shows that GetName clears the buffer even with no table.
    char buf[8] = "x";
    item.GetName(buf, sizeof(buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(item.GetPrice(), 0);
    EXPECT_EQ(item.GetMagic(), -1);
    EXPECT_EQ(item.GetItemObject(), nullptr);
    // m_Table still owns the table, so the global can be pointed back at it. The checks above are
    // non-fatal, so a failed one does not skip this.
    g_pItemTable = m_Table.get();
}

TEST_F(ItemGetterTest, NewItemDefaults)
{
    CItem item;
    EXPECT_EQ(item.m_bType, OT_ITEM);
    EXPECT_EQ(item.m_nSlot, -1);
    EXPECT_EQ(item.m_ItemData.m_wCode, ITEM_CODE_NONE);
    // The count starts at 1 even though the code names no item.
    EXPECT_EQ(item.m_ItemData.m_dwCount, 1u);
    EXPECT_EQ(item.m_ItemData.m_dwItemId, 0u);
    EXPECT_EQ(item.GetUpgradeLevel(), 0);
}
