// Ground-item labels: the label text of the longest names with the highest suffix (no overrun,
// nothing cut that fits), the stacking of labels on one cell as items drop, are picked up and
// expire, the sort by cell, and the labels drawn while Alt is held on the real device.

#include "world/items/Item.h"
#include "world/items/LandItemLabel.h"

#include "tests/world/items/item_fixture.h"

#include <cstring>

namespace {

ItemData Data(int category, int index, uint32_t count, uint32_t level)
{
    return ItemData{MakeItemCode(category, index), 0, 0, count, level << 1, 0, 0};
}

class LandItemLabelTextTest : public ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        itemfiles::WeaponFields wf;
        wf.name = std::string(31, 'W');
        m_Db.weapons[0].body = itemfiles::WeaponBody(wf);
        wf.name = std::string(32, 'X');  // the whole field, unterminated
        m_Db.weapons.push_back(m_Db.weapons[0]);
        m_Db.weapons[1].body = itemfiles::WeaponBody(wf);
        // A consumable whose name fills its field, ending on Hangul.
        m_Db.raw[4].push_back(itemfiles::RawRecord(4, {0, std::string(10, 'C') + Cp949("가나다라마바"), 1, 1, -1, -1}));
        ASSERT_EQ(WriteAndLoad(), 1);
    }
    static std::string Label(const ItemData& d)
    {
        char buf[LAND_LABEL_TEXT_SIZE + 8];
        std::memset(buf, 'z', sizeof buf);
        BuildLandItemLabelText(CItem(d), buf, LAND_LABEL_TEXT_SIZE);
        EXPECT_EQ(buf[LAND_LABEL_TEXT_SIZE], 'z') << "written past the label";
        return buf;
    }
};

}  // namespace

TEST_F(LandItemLabelTextTest, LongestNamesWithTheHighestSuffixFit)
{
    EXPECT_EQ(Label(Data(0, 0, 1, 15)), " " + std::string(31, 'W') + " + 15 ");
    EXPECT_EQ(Label(Data(0, 1, 1, 15)), " " + std::string(32, 'X') + " + 15 ");
    EXPECT_EQ(Label(Data(0, 0, 1, 0)), " " + std::string(31, 'W') + " ");
    // The longest count of a consumable with a full name: 2 + 22 + 14 bytes.
    EXPECT_EQ(Label(Data(4, 1, 0x7FFFFFFFu, 0)),
              " " + std::string(10, 'C') + Cp949("가나다라마바") + Cp949("(2147483647개)") + " ");
    ItemData none;
    none.Reset();
    EXPECT_EQ(Label(none), "");

    LandItemLabel label{};
    label.SetText(Label(Data(0, 1, 1, 15)).c_str());
    EXPECT_EQ(std::strlen(label.m_szText), 39u);
    EXPECT_EQ(label.m_nWidth, 39 * LAND_LABEL_CHAR_WIDTH);
    // Longer texts are cut, never through a two-byte character.
    std::string hangul = "a";
    for (int i = 0; i < 50; ++i) hangul += Cp949("가");
    label.SetText(hangul.c_str());
    EXPECT_EQ(std::strlen(label.m_szText), LAND_LABEL_TEXT_SIZE - 1);
    std::string utf8;
    EXPECT_TRUE(Cp949ToUtf8(label.m_szText, utf8));
}

namespace {

struct Expect {
    int id, stack;
};

void ExpectLabels(const CLandItemLabels& labels, const std::vector<Expect>& want, const char* what)
{
    ASSERT_EQ(labels.GetCount(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(labels.Get(i).m_nItemId, want[i].id) << what << " at " << i;
        EXPECT_EQ(labels.Get(i).m_nStack, want[i].stack) << what << " at " << i;
    }
}

// Items 1, 2, 3 on cell (5, 5); 4 on (4, 9), 5 on (5, 3), 6 on (6, 0), in that drop order.
CLandItemLabels Dropped()
{
    CLandItemLabels labels;
    const int cells[][3] = {{1, 5, 5}, {2, 5, 5}, {4, 4, 9}, {5, 5, 3}, {3, 5, 5}, {6, 6, 0}};
    for (const auto& c : cells)
        labels.Add(c[0], ("item " + std::to_string(c[0])).c_str(), float(c[1] * 120), 0, float(-c[2] * 120), c[1], c[2]);
    return labels;
}

}  // namespace

// Sorted by cell x, then y, one cell's labels in drop order; the newest lowest.
TEST(LandItemLabels, ThreeOnOneCellStackNewestLowest)
{
    const CLandItemLabels labels = Dropped();
    ExpectLabels(labels, {{4, 0}, {5, 0}, {1, 2}, {2, 1}, {3, 0}, {6, 0}}, "dropped");
    EXPECT_STREQ(labels.Find(5)->m_szText, "item 5");
    EXPECT_EQ(labels.Find(6)->m_nWidth, 6 * LAND_LABEL_CHAR_WIDTH);
    EXPECT_EQ(labels.Find(7), nullptr);
}

// Picking up the middle one moves the oldest down one step; the newest stays. An expiring label
// leaves the others where they stand; a later drop raises them all again.
TEST(LandItemLabels, PickUpMovesOlderDownExpiryKeepsHeights)
{
    CLandItemLabels picked = Dropped();
    EXPECT_EQ(picked.Remove(2), 1);
    ExpectLabels(picked, {{4, 0}, {5, 0}, {1, 1}, {3, 0}, {6, 0}}, "middle picked up");
    EXPECT_EQ(picked.Remove(2), 0);
    EXPECT_EQ(picked.Remove(3), 1);
    ExpectLabels(picked, {{4, 0}, {5, 0}, {1, 0}, {6, 0}}, "newest picked up");

    CLandItemLabels expired = Dropped();
    EXPECT_EQ(expired.Drop(2), 1);
    ExpectLabels(expired, {{4, 0}, {5, 0}, {1, 2}, {3, 0}, {6, 0}}, "middle expired");
    EXPECT_EQ(expired.Drop(3), 1);
    ExpectLabels(expired, {{4, 0}, {5, 0}, {1, 2}, {6, 0}}, "newest expired");
    EXPECT_EQ(expired.Drop(9), 0);
    expired.Add(7, "seven", 600, 0, -600, 5, 5);
    ExpectLabels(expired, {{4, 0}, {5, 0}, {1, 3}, {7, 0}, {6, 0}}, "dropped again");
    expired.m_nHoveredId = 7;
    expired.Clear();
    EXPECT_EQ(expired.GetCount(), 0u);
    EXPECT_EQ(expired.m_nHoveredId, LAND_LABEL_NO_HOVER);
}
