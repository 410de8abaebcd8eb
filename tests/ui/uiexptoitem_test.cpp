// The experience-to-item window: which weapons it opens for, the experience it needs and the
// request and permit around the raise.

#include "net/msgcatalogue.h"
#include "tests/ui/itemwindow_fixture.h"
#include "ui/UIExpToItem.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t LIFE = 1;
uint32_t Level(int n) { return uint32_t(n) << 1; }

class ExpToItemTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        Make(m_Root.m_ExpToItem, "exptoitem.inf");
        m_Root.m_ExpToItem.Show(false);
    }
    CUIExpToItem& Wnd() { return m_Root.m_ExpToItem; }
    int Open(int nPosition) { return Wnd().Open(nPosition, m_Me.m_aInventory[nPosition].m_ItemData); }
};

TEST_F(ExpToItemTest, RefusesWhatCannotTakeExperience)
{
    struct Case {
        int category, index;
        uint32_t flags;
        const char* line;  // null: opens
    } cases[] = {
        {ITEM_CAT_ARMOUR, 0, LIFE, "L1220"},          {ITEM_CAT_WEAPON, 0, Level(3), "L1220"},  // no life
        {ITEM_CAT_WEAPON, 8, LIFE, "L1220"},          {ITEM_CAT_WEAPON, 9, LIFE, "L1220"},      // kinds 1 and 7
        {ITEM_CAT_WEAPON, 12, LIFE, "L1220"},                                                   // grade 101
        {ITEM_CAT_WEAPON, 0, LIFE | Level(7), "L1221"}, {ITEM_CAT_WEAPON, 0, LIFE | Level(6), nullptr},
        {ITEM_CAT_WEAPON, 11, LIFE, nullptr},  // grade 100 of type 4: row 500
    };
    for (const Case& c : cases) {
        m_Root.m_SysChat.m_log.clear();
        Wnd().Show(false);
        Put(3, c.category, c.index, c.flags);
        const int nOpened = Open(3);
        if (c.line) {
            EXPECT_EQ(nOpened, 0) << c.category << "/" << c.index;
            ASSERT_EQ(ChatLines().size(), 1u);
            EXPECT_EQ(ChatLines()[0], c.line);
            EXPECT_EQ(m_Root.m_SysChat.m_log[0].dwColor, 0x00FF06u);
            EXPECT_FALSE(Wnd().IsVisible());
        } else {
            EXPECT_EQ(nOpened, 1) << c.category << "/" << c.index;
            EXPECT_TRUE(Wnd().IsVisible());
        }
    }
}

TEST_F(ExpToItemTest, NeededExperienceAndStatsComeFromTheTables)
{
    Put(3, ITEM_CAT_WEAPON, 2, LIFE | Level(2));  // grade 45, type 3
    ASSERT_EQ(Open(3), 1);
    // The sample experience table holds row * row * 100 + column.
    EXPECT_EQ(Wnd().m_dwNeededExp, 45u * 45 * 100 + 2);
    // The sample damage table holds row % 100 + column: row 345, level 2 -> columns 3-5, level 3 -> 6-8.
    EXPECT_EQ(Wnd().m_asStats[0], 10 + 45 + 3);
    EXPECT_EQ(Wnd().m_asStats[2], 7 + 45 + 5);
    EXPECT_EQ(Wnd().m_asRaisedStats[1], 20 + 45 + 7);
    int bonus[EXP_TO_ITEM_STATS];
    GetWeaponUpgradeBonus(3, 45, 0, bonus);
    EXPECT_EQ(bonus[0] + bonus[1] + bonus[2], 0) << "level 0 adds nothing";
    GetWeaponUpgradeBonus(10, 30, 1, bonus);
    EXPECT_EQ(bonus[0], 0) << "row 1030 is past the table";
}

TEST_F(ExpToItemTest, TooLittleExperienceMakesTheButtonInert)
{
    Put(3, ITEM_CAT_WEAPON, 0, LIFE);
    m_Me.m_Values.dwExp = 25 * 25 * 100 - 1;
    ASSERT_EQ(Open(3), 1);
    EXPECT_TRUE(Wnd().m_DistributeButton.m_dwStyle & UIS_MOUSE_TRANSPARENT);
    Wnd().Distribute();
    EXPECT_TRUE(m_Sent.Take().empty());
    EXPECT_FALSE(Wnd().m_bPending);
}

TEST_F(ExpToItemTest, OneRequestThenThePermit)
{
    m_Host.Account().m_aSlots[0].dwCharacterId = 9;
    m_Host.Account().m_bySelectedSlot = 1;
    Put(3, ITEM_CAT_WEAPON, 2, LIFE | Level(6));
    m_Me.m_Values.dwExp = 300000;
    ASSERT_EQ(Open(3), 1);
    Click(Wnd().m_DistributeButton);
    Wnd().Distribute();  // a second press while the first waits
    const std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Payload(TSMSG_REQUEST_EXP_TO_ITEM, 9, Body().U8(3).U16(2)));

    // The close button still works; the permit that follows applies to the stored position.
    Click(Wnd().m_CloseButton);
    EXPECT_FALSE(Wnd().IsVisible());
    m_Me.m_Values.dwExp = 100;  // less than the price by now: the experience stops at 0
    Receive_TS_PermitExpToItem(nullptr, 0);
    EXPECT_EQ(m_Me.m_aInventory[3].m_ItemData.m_dwFlags, LIFE | Level(7));
    EXPECT_EQ(m_Me.m_Values.dwExp, 0u);
    EXPECT_EQ(ChatLines().back(), "L1222");
    EXPECT_FALSE(Wnd().m_bPending);

    // Nothing waiting: only a log line.
    Receive_TS_PermitExpToItem(nullptr, 0);
    EXPECT_EQ(m_Me.m_aInventory[3].m_ItemData.m_dwFlags, LIFE | Level(7));
}

TEST_F(ExpToItemTest, ThePermitNeverPassesLevel15)
{
    Put(3, ITEM_CAT_WEAPON, 0, LIFE | Level(6));
    ASSERT_EQ(Open(3), 1);
    Wnd().Distribute();
    m_Me.m_aInventory[3].m_ItemData.m_dwFlags = LIFE | Level(15);
    Receive_TS_PermitExpToItem(nullptr, 0);
    EXPECT_EQ(m_Me.m_aInventory[3].m_ItemData.m_dwFlags, LIFE | Level(15));
}

}  // namespace
