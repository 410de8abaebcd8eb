// The NPC trade against the test server process: every request the shop, bank, upgrade,
// experience and stat-correction windows send gets its answer, the bank keeps what was stored
// across a close and a reopen, and the whispered switches choose the next outcome.

#include "net/characterdata.h"
#include "net/itemmessages.h"
#include "net/msgbuilder.h"
#include "net/shopmessages.h"
#include "tests/net/testroad.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The payloads of one code received so far.
std::vector<Bytes> Answers(Road& road, int16_t code)
{
    std::vector<Bytes> out;
    for (const Bytes& p : road.client.m_received)
        if (p.size() >= 4 && int16_t(p[2] | p[3] << 8) == code) out.push_back(p);
    return out;
}

bool Whisper(const char* pszText)
{
    CMsgBuilder msg(TSMSG_WHISPER, GetRequestId());
    const char szName[20] = "Anyone";
    msg.Name(szName, 20).U8(uint8_t(std::strlen(pszText) + 1));
    for (const char* p = pszText; *p; ++p) msg.U8(uint8_t(*p));
    msg.U8(0);
    return g_pNetClient->PostPacket(msg.Data(), msg.Size()) == 1;
}

}  // namespace

TEST(NpcTradeEndToEnd, EveryTradeRequestIsAnswered)
{
    COwnValuesWorld world;
    {
        Road road({"--account", "demo:secret1"});
        ASSERT_TRUE(road.RunToJoin());
        auto waitFor = [&](int16_t code, size_t n) { return road.RunUntil([&] { return Answers(road, code).size() >= n; }, 5000); };

        // Buy the first material of the merchant's third page into cell 10, then sell it back.
        ASSERT_EQ(SendCommonItemBuyMsg(9301, 2, 0, 10), 1);
        ASSERT_TRUE(waitFor(TSMSG_PERMIT_COMMON_ITEM_BUY_MSG, 1));
        EXPECT_EQ(Answers(road, TSMSG_PERMIT_COMMON_ITEM_BUY_MSG)[0], Payload(TSMSG_PERMIT_COMMON_ITEM_BUY_MSG, 0, {2, 0}));
        ASSERT_EQ(SendItemSellMsg(9301, 10), 1);
        ASSERT_TRUE(waitFor(TSMSG_PERMIT_ITEM_SELL_MSG, 1));
        EXPECT_EQ(Answers(road, TSMSG_PERMIT_ITEM_SELL_MSG)[0], Payload(TSMSG_PERMIT_ITEM_SELL_MSG, 0, Body().U32(25).U8(10)));

        // The bank: empty, then a stack and gold stored, closed, reopened with both.
        ASSERT_EQ(SendBankOpenMsg(), 1);
        ASSERT_TRUE(waitFor(TSMSG_BANK_ITEM_LIST, 1));
        ASSERT_EQ(SendInvenToBankMsg(46, 0, ITEM_NO_COVERED), 1);
        ASSERT_TRUE(waitFor(TSMSG_PERMIT_MOVE_FROM_INVEN_TO_BANK, 1));
        ASSERT_EQ(SendBankDepositMsg(5000), 1);
        ASSERT_EQ(SendBankCloseMsg(), 1);
        ASSERT_EQ(SendBankOpenMsg(), 1);
        ASSERT_TRUE(waitFor(TSMSG_BANK_ITEM_LIST, 2));
        const Bytes reopened = Answers(road, TSMSG_BANK_ITEM_LIST)[1];
        ASSERT_GT(reopened.size(), 12u);
        EXPECT_EQ(reopened[8] | reopened[9] << 8 | reopened[10] << 16, 5000);
        EXPECT_GT(reopened.size(), Answers(road, TSMSG_BANK_ITEM_LIST)[0].size()) << "the stack came back";
        ASSERT_EQ(SendBankToInvenMsg(0, 46, ITEM_NO_COVERED), 1);
        ASSERT_TRUE(waitFor(TSMSG_PERMIT_MOVE_FROM_BANK_TO_INVEN, 1));

        // Life for the level-0 weapon, then soul-stone outcomes: success, then a whispered break.
        ASSERT_EQ(SendWeaponUpgradeMsg(5, 100, 46), 1);
        ASSERT_TRUE(waitFor(TSMSG_WEAPON_UPGRADE_RESULT, 1));
        ASSERT_EQ(SendWeaponUpgradeStoneMsg(26, 102, 47, 4), 1);
        ASSERT_TRUE(waitFor(TSMSG_WEAPON_UPGRADE_STONE_RESULT, 1));
        EXPECT_EQ(Answers(road, TSMSG_WEAPON_UPGRADE_STONE_RESULT)[0], Payload(TSMSG_WEAPON_UPGRADE_STONE_RESULT, 0, {0, 8}));
        ASSERT_TRUE(Whisper("upgrade break"));
        ASSERT_EQ(SendWeaponUpgradeStoneMsg(26, 102, 52, 5), 1);
        ASSERT_TRUE(waitFor(TSMSG_WEAPON_UPGRADE_STONE_RESULT, 2));
        EXPECT_EQ(Answers(road, TSMSG_WEAPON_UPGRADE_STONE_RESULT)[1], Payload(TSMSG_WEAPON_UPGRADE_STONE_RESULT, 0, {0, 0}));
        ASSERT_EQ(SendArmorUpgradeMsg(88, 1, 53, 6), 1);
        ASSERT_TRUE(waitFor(TSMSG_ARMOR_UPGRADE_RESULT, 1));

        ASSERT_EQ(SendExpToItemMsg(23, 101), 1);
        ASSERT_TRUE(waitFor(TSMSG_PERMIT_EXP_TO_ITEM, 1));
        ASSERT_EQ(SendStatReallocationMsg(1000), 1);
        ASSERT_TRUE(road.RunUntil([&] { return world.m_pValues && world.m_pValues->dwGold == 1000; }));
        EXPECT_EQ(Answers(road, TSMSG_STAT_REALLOCATION).back().size(), 81u);

        // A whispered "itemerror" answers the next item request with the error.
        ASSERT_TRUE(Whisper("itemerror"));
        ASSERT_EQ(SendCommonItemBuyMsg(9301, 2, 1, 11), 1);
        ASSERT_TRUE(waitFor(TSMSG_ITEM_ERROR, 1));
        for (const std::string& l : road.server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    }
}
