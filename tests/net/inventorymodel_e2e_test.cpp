// The test server's own items are one model for every world that changes them: what the shop sold,
// the bank gave back onto an inventory item and the inventory swapped are found where the last
// request left them, the buffer item included.

#include "net/itemmessages.h"
#include "net/shopmessages.h"
#include "tests/net/testroad.h"

#include <gtest/gtest.h>

TEST(InventoryModelEndToEnd, ItemsBoughtBankedAndSwappedStayWhereTheLastRequestLeftThem)
{
    COwnValuesWorld world;
    {
        Road road({"--account", "demo:secret1"});
        ASSERT_TRUE(road.RunToJoin());
        auto answered = [&](int16_t code) { return road.RunUntil([&] { return road.Received(code); }); };

        // Bought into cell 10, then moved on by the inventory.
        ASSERT_EQ(SendCommonItemBuyMsg(9301, 2, 0, 10), 1);
        ASSERT_TRUE(answered(TSMSG_PERMIT_COMMON_ITEM_BUY_MSG));
        ASSERT_EQ(SendInvenToInvenMsg(10, 11, ITEM_NO_COVERED), 1);
        ASSERT_TRUE(answered(TSMSG_PERMIT_MOVE_ITEM_TO_INVEN_FROM_INVEN));

        // A stack into the bank, then back onto the bought item: the covered item is the
        // inventory's buffer item, which a buffer move puts down again.
        ASSERT_EQ(SendBankOpenMsg(), 1);
        ASSERT_TRUE(answered(TSMSG_BANK_ITEM_LIST));
        ASSERT_EQ(SendInvenToBankMsg(46, 0, ITEM_NO_COVERED), 1);
        ASSERT_TRUE(answered(TSMSG_PERMIT_MOVE_FROM_INVEN_TO_BANK));
        ASSERT_EQ(SendBankToInvenMsg(0, 11, 11), 1);
        ASSERT_TRUE(answered(TSMSG_PERMIT_MOVE_FROM_BANK_TO_INVEN));
        ASSERT_EQ(SendBufferMoveMsg(10), 1);
        ASSERT_TRUE(answered(TSMSG_PERMIT_BUFFER_MOVE));

        // The moved stack and the bought item swap once more through the inventory.
        ASSERT_EQ(SendInvenToInvenMsg(11, 10, 10), 1);
        ASSERT_TRUE(road.RunUntil([&] { return road.Logged("INVENTORY 1550 11 10 10"); }));
        ASSERT_EQ(SendBufferMoveMsg(11), 1);
        ASSERT_TRUE(road.RunUntil([&] { return road.Logged("INVENTORY 89 11"); }));
        ASSERT_EQ(SendBankCloseMsg(), 1);
        ASSERT_TRUE(road.RunUntil([&] { return road.Logged("NPC bank closed"); }));
        for (const std::string& l : road.server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    }
}
