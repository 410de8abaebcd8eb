// The item-list reader over payloads built by the item-list writer: record offsets and fields by
// list and kind, the kinds that end a list, and lists cut short or claiming more than their
// message holds.

#include "tools/writers/itemlist_writer.h"
#include "world/items/ItemInterface.h"
#include "world/items/ItemTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Read {
    std::vector<int> offsets, kinds, lists;
    std::vector<ItemListRecord> items;
    std::vector<ItemListSkill> skills;
};

// Reads as a handler does: count1 + count2 items, then count3 and count4 skill records.
Read ReadAll(CItemInterface& reader, const BYTE* base)
{
    Read out;
    const int nItems = reader.GetCount1() + reader.GetCount2();
    for (int i = 0; i < nItems; ++i) {
        int kind = -1, list = -1;
        const BYTE* p = reader.GetNextItem(&kind, &list);
        if (!p) continue;
        out.offsets.push_back(int(p - base));
        out.kinds.push_back(kind);
        out.lists.push_back(list);
        out.items.push_back(CItemInterface::ReadItem(p, kind, list));
    }
    for (int i = reader.GetCount3(); i > 0; --i)
        if (const BYTE* p = reader.GetNextRecord(ITEMLIST_LIST3_RECORD_SIZE, ITEMLIST_RECORD_LIST3))
            out.skills.push_back(CItemInterface::ReadSkill(p, ITEMLIST_RECORD_LIST3));
    for (int i = reader.GetCount4(); i > 0; --i)
        if (const BYTE* p = reader.GetNextRecord(ITEMLIST_LIST4_RECORD_SIZE, ITEMLIST_RECORD_LIST4))
            out.skills.push_back(CItemInterface::ReadSkill(p, ITEMLIST_RECORD_LIST4));
    return out;
}

itemlist::List FullList()
{
    itemlist::List list;
    list.list1 = {{MakeItemCode(ITEM_CAT_WEAPON, 12), (6 << 1) | 0},
                  {MakeItemCode(ITEM_CAT_CONSUMABLE, 3), (20 << 1) | 1, 17},
                  {MakeItemCode(ITEM_CAT_SPECIAL, 2), (21 << 1) | 1, 0, 0xA5A5F00Du, 0x1234, 0xBEEF}};
    list.list2 = {{MakeItemCode(ITEM_CAT_ARMOUR, 7), (1 << 1) | 0, 0, 0x00000016u},
                  {MakeItemCode(ITEM_CAT_ACCESSORY, 9), (95 << 1) | 1, 0, 0x80000000u}};
    list.list3 = {{3, 45, 70000}, {15, 511, 1}};
    list.list4 = {{7, 300, 0x7FFFF}};
    return list;
}

}  // namespace

TEST(ItemInterface, WeaponThenConsumableAsTheHeaderSays)
{
    // count1 2: a weapon record at 7 (3 bytes), a consumable at 10 whose count byte 0x0B holds 5.
    const Bytes b = {2, 0, 0, 0, 0, 14, 0, 0x00, 0x03, 0x0D, 0x04, 0x01, 0x41, 0x0B};
    CItemInterface reader(b.data(), int(b.size()));
    ASSERT_EQ(reader.ReadHeader(), 1);
    EXPECT_EQ(reader.GetLimit(), 14);
    const Read r = ReadAll(reader, b.data());
    EXPECT_EQ(r.offsets, (std::vector<int>{7, 10}));
    EXPECT_EQ(r.kinds, (std::vector<int>{0, 4}));
    EXPECT_EQ(reader.GetCursor(), 14);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[1].m_bCount, 5);
    EXPECT_EQ(r.items[1].Index(), 0x41 >> 1);
    EXPECT_TRUE(r.items[1].IsInventory());
    int kind = 0, list = 0;
    EXPECT_EQ(reader.GetNextItem(&kind, &list), nullptr);  // both lists done
}

TEST(ItemInterface, EveryListAndKindRoundTrips)
{
    const itemlist::List list = FullList();
    const Bytes b = itemlist::Build(list);
    CItemInterface reader(b.data(), int(b.size()));
    ASSERT_EQ(reader.ReadHeader(), 1);
    const Read r = ReadAll(reader, b.data());
    EXPECT_EQ(r.offsets, (std::vector<int>{7, 10, 14, 25, 36}));
    EXPECT_EQ(r.lists, (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(r.kinds, (std::vector<int>{0, 4, 5, 1, 2}));
    ASSERT_EQ(r.items.size(), 5u);
    const std::vector<itemlist::Item> want = {list.list1[0], list.list1[1], list.list1[2], list.list2[0], list.list2[1]};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r.items[i].m_wCode, want[i].code) << i;
        EXPECT_EQ(r.items[i].m_bPosition, want[i].position) << i;
        EXPECT_EQ(r.items[i].m_bCount, want[i].count) << i;
        EXPECT_EQ(r.items[i].m_dwFlags, want[i].flags) << i;
        EXPECT_EQ(r.items[i].m_wValue1, want[i].value1) << i;
        EXPECT_EQ(r.items[i].m_wValue2, want[i].value2) << i;
    }
    EXPECT_FALSE(r.items[0].IsInventory());
    EXPECT_EQ(r.items[4].Index(), 95);
    ASSERT_EQ(r.skills.size(), 3u);
    EXPECT_EQ(r.skills[0].m_nLevel, 3);
    EXPECT_EQ(r.skills[0].m_nIndex, 45);
    EXPECT_EQ(r.skills[0].m_dwValue, 70000u);
    EXPECT_EQ(r.skills[1].m_nIndex, 511);
    EXPECT_EQ(r.skills[2].m_nLevel, 7);
    EXPECT_EQ(r.skills[2].m_nIndex, 300);
    EXPECT_EQ(r.skills[2].m_dwValue, 0x7FFFFu);
    EXPECT_EQ(reader.GetCursor(), b.size());
    EXPECT_EQ(reader.GetNextRecord(ITEMLIST_LIST4_RECORD_SIZE, ITEMLIST_RECORD_LIST4), nullptr);
}

TEST(ItemInterface, PositionsAboveTheLimitAreMarkedIgnored)
{
    const struct {
        uint8_t position;
        bool ignored;
    } cases[] = {{0xC0, false}, {0xC1, false}, {0xC2, true}, {0xC3, true}, {0xFF, true}, {0x00, false}};
    for (const auto& c : cases) {
        ItemListRecord item{};
        item.m_bPosition = c.position;
        EXPECT_EQ(item.IsIgnoredPosition(), c.ignored) << int(c.position);
    }
}

// A list-1 record of kind 6 or 7 ends the item lists where it stands; a list-2 record of kind 6
// has no known size, so the lists (skills too) end there.
TEST(ItemInterface, KindsWithoutARecordEndTheLists)
{
    for (int kind : {6, 7}) {
        const Bytes b = {2, 0, 1, 0, 0, 19, 0, 0x00, 0x03, 0x0D, uint8_t(kind), 0x00, 0x0D, 1, 0, 0, 0, 0, 0};
        CItemInterface reader(b.data(), int(b.size()));
        ASSERT_EQ(reader.ReadHeader(), 1);
        int k = -1, l = -1;
        ASSERT_NE(reader.GetNextItem(&k, &l), nullptr);
        EXPECT_EQ(reader.GetNextItem(&k, &l), nullptr) << kind;
        EXPECT_EQ(reader.GetNextItem(&k, &l), nullptr) << kind;
        EXPECT_EQ(reader.GetCursor(), 10) << kind;
        EXPECT_EQ(reader.GetCount1(), 1) << kind;
    }
    itemlist::List list = FullList();
    list.list2.insert(list.list2.begin() + 1, {uint16_t(MakeItemCode(0, 4) | 6), 0});
    const Bytes b = itemlist::Build(list);
    CItemInterface reader(b.data(), int(b.size()));
    ASSERT_EQ(reader.ReadHeader(), 1);
    const Read r = ReadAll(reader, b.data());
    EXPECT_EQ(r.offsets, (std::vector<int>{7, 10, 14, 25}));
    EXPECT_TRUE(r.skills.empty());
    EXPECT_EQ(reader.GetCursor(), 36);
}

// Each list keeps to its own count: with list 3 empty a list-3 call takes nothing from list 4.
TEST(ItemInterface, SkillListsKeepToTheirOwnCounts)
{
    itemlist::List list;
    list.list4 = {{1, 2, 3}, {4, 5, 6}};
    const Bytes b = itemlist::Build(list);
    CItemInterface reader(b.data(), int(b.size()));
    ASSERT_EQ(reader.ReadHeader(), 1);
    EXPECT_EQ(reader.GetNextRecord(ITEMLIST_LIST3_RECORD_SIZE, ITEMLIST_RECORD_LIST3), nullptr);
    EXPECT_EQ(reader.GetCount3(), 0);
    EXPECT_EQ(reader.GetNextRecord(4, 1), nullptr);  // not a record list
    EXPECT_NE(reader.GetNextRecord(ITEMLIST_LIST4_RECORD_SIZE, ITEMLIST_RECORD_LIST4), nullptr);
    EXPECT_NE(reader.GetNextRecord(ITEMLIST_LIST4_RECORD_SIZE, ITEMLIST_RECORD_LIST4), nullptr);
    EXPECT_EQ(reader.GetNextRecord(ITEMLIST_LIST4_RECORD_SIZE, ITEMLIST_RECORD_LIST4), nullptr);
    EXPECT_EQ(reader.GetCount4(), 0);
}

// Every cut of the full list, in a buffer of exactly the cut's size: the header's length still
// claims the whole list, every record handed out lies inside the cut, and the records before the
// cut are all read.
TEST(ItemInterface, TruncatedListsReadOnlyWhatTheMessageHolds)
{
    const Bytes whole = itemlist::Build(FullList());
    const std::vector<int> ends = {10, 14, 25, 36, 47, 53, 59, 63};  // each record's end
    for (size_t n = 0; n <= whole.size(); ++n) {
        std::unique_ptr<BYTE[]> cut(new BYTE[n ? n : 1]);
        std::copy(whole.begin(), whole.begin() + std::ptrdiff_t(n), cut.get());
        CItemInterface reader(cut.get(), int(n));
        if (n < size_t(ITEMLIST_HEADER_SIZE)) {
            EXPECT_EQ(reader.ReadHeader(), 0) << n;
            int k, l;
            EXPECT_EQ(reader.GetNextItem(&k, &l), nullptr) << n;
            continue;
        }
        ASSERT_EQ(reader.ReadHeader(), 1) << n;
        EXPECT_EQ(reader.GetLimit(), int(n)) << n;
        const Read r = ReadAll(reader, cut.get());
        const size_t expected = size_t(std::count_if(ends.begin(), ends.end(), [&](int e) { return e <= int(n); }));
        EXPECT_EQ(r.offsets.size() + r.skills.size(), expected) << n;
        EXPECT_LE(reader.GetCursor(), n) << n;
    }
}

// The header's own length bounds the cursor too, when it is shorter than the message.
TEST(ItemInterface, RecordsPastTheHeadersLengthAreRefused)
{
    Bytes b = {2, 0, 0, 0, 0, 12, 0, 0x00, 0x03, 0x0D, 0x04, 0x01, 0x41, 0x0B, 0xEE, 0xEE};
    for (uint8_t length : {0, 6, 7, 12, 13, 14, 16}) {
        b[5] = length;
        CItemInterface reader(b.data(), int(b.size()));
        ASSERT_EQ(reader.ReadHeader(), 1);
        const Read r = ReadAll(reader, b.data());
        const size_t expected = length >= 14 ? 2 : length >= 10 ? 1 : 0;
        EXPECT_EQ(r.offsets.size(), expected) << int(length);
    }
}

TEST(ItemInterface, NullPayloadAndOwnCopy)
{
    CItemInterface none(nullptr, 40);
    EXPECT_EQ(none.ReadHeader(), 0);
    int k, l;
    EXPECT_EQ(none.GetNextItem(&k, &l), nullptr);
    EXPECT_EQ(none.GetNextRecord(4, ITEMLIST_RECORD_LIST4), nullptr);

    Bytes b = {1, 0, 0, 0, 0, 10, 0, 0x00, 0x03, 0x0D};
    CItemInterface copy(b.data(), int(b.size()), TRUE);
    b.assign(b.size(), 0);  // the message buffer is reused
    ASSERT_EQ(copy.ReadHeader(), 1);
    const BYTE* p = copy.GetNextItem(&k, &l);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CItemInterface::ReadItem(p, k, l).m_wCode, 0x0300);
    copy.Release();
    EXPECT_EQ(copy.GetNextRecord(4, ITEMLIST_RECORD_LIST4), nullptr);
}
