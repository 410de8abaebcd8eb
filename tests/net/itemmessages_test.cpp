#include "net/itemmessages.h"
#include "net/msgcatalogue.h"
#include "tests/net/netbytes.h"

#include <gtest/gtest.h>

namespace {

// Records every item request's bytes.
class ItemRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetItemRequestRecorder([this](const BYTE* p, int n) { m_Sent.emplace_back(p, p + n); });
    }
    void TearDown() override { SetItemRequestRecorder(nullptr); }
    std::vector<Bytes> m_Sent;
};

}  // namespace

TEST_F(ItemRequestTest, EveryRequestHasItsLayout)
{
    struct Case {
        const char* name;
        std::function<int()> send;
        int16_t code;
        Bytes body;
    };
    const Case cases[] = {
        {"buffer move", [] { return SendBufferMoveMsg(17); }, TSMSG_REQUEST_BUFFER_MOVE, {17}},
        {"pick-up, 16-bit id", [] { return SendItemFromFieldToInvenMsg(0x12345678, 9, 0); },
         TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN, Body().U16(0x5678).U8(9).U16(0xFFC0)},
        {"pick-up, 32-bit id", [] { return SendItemFromFieldToInvenMsg(0x12345678, 9, 1); },
         TSMSG_LIFE_ITEM_REQUEST_FROM_FIELD_TO_INVEN, Body().U32(0x12345678).U8(9).U16(0xFFC0)},
        {"stack pick-up", [] { return SendStackItemFromFieldToInvenMsg(77, 3); },
         TSMSG_STACK_ITEM_REQUEST_FROM_FIELD_TO_INVEN, Body().U32(77).U8(3).U16(0xFFC0)},
        {"drop", [] { return SendItemToFieldMsg(40); }, TSMSG_REQUEST_ITEM_TO_FIELD, {1, 40}},
        {"equipment to inventory", [] { return SendEquipToInvenMsg(6, 10, 255); }, TSMSG_REQUEST_ITEM_CHANGE,
         {12, 21, 255}},
        {"equipment to inventory over an item", [] { return SendEquipToInvenMsg(1, 0, 4); },
         TSMSG_REQUEST_ITEM_CHANGE, {2, 1, 4}},
        {"inventory to equipment", [] { return SendInvenToEquipMsg(95, 11, 255); }, TSMSG_REQUEST_ITEM_CHANGE,
         {191, 22, 255}},
        {"buy", [] { return SendCommonItemBuyMsg(0xA0B0C0D0, 1, 7, 50); }, TSMSG_REQUEST_COMMON_ITEM_BUY,
         Body().U32(0xA0B0C0D0).U8(1).U8(7).U8(50)},
        {"sell", [] { return SendItemSellMsg(5, 6); }, TSMSG_REQUEST_ITEM_SELL, Body().U32(5).U8(6)},
        {"exchange", [] { return SendItemExchangeMsg(7, 3); }, TSMSG_REQUEST_ITEM_EXCHANGE, {14, 7}},
        {"merge", [] { return SendMergeItemMsg(2, 8); }, TSMSG_REQUEST_MERGE_ITEM_FROM_INVEN, {2, 8}},
        {"consume", [] { return SendConsumeItemUseMsg(4); }, TSMSG_REQUEST_CONSUME_ITEM_USE, {4}},
        {"special", [] { return SendSpecialItemUseMsg(5); }, TSMSG_REQUEST_SPECIAL_ITEM_USE, {5}},
        {"bank open", [] { return SendBankOpenMsg(); }, TSMSG_BANK_OPEN, {}},
        {"bank to bank", [] { return SendBankToBankMsg(1, 2, 255); }, TSMSG_REQUEST_MOVE_FROM_BANK_TO_BANK, {1, 2, 255}},
        {"inventory to bank", [] { return SendInvenToBankMsg(3, 4, 5); }, TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK,
         {3, 4, 5}},
        {"bank to inventory", [] { return SendBankToInvenMsg(6, 7, 255); }, TSMSG_REQUEST_MOVE_FROM_BANK_TO_INVEN,
         {6, 7, 255}},
        {"deposit", [] { return SendBankDepositMsg(1000); }, TSMSG_BANK_MONEY, Body().U32(1000).U32(1)},
        {"withdraw", [] { return SendBankWithdrawMsg(1000); }, TSMSG_BANK_MONEY, Body().U32(1000).U32(0)},
        {"bank close", [] { return SendBankCloseMsg(); }, TSMSG_BANK_CLOSE, {}},
        {"weapon upgrade", [] { return SendWeaponUpgradeMsg(3, 0x0123, 9); }, TSMSG_REQUEST_WEAPON_UPGRADE,
         Body().U8(3).U16(0x0123).U8(9)},
        {"experience to item", [] { return SendExpToItemMsg(2, 500); }, TSMSG_REQUEST_EXP_TO_ITEM,
         Body().U8(2).U16(500)},
        {"armour upgrade", [] { return SendArmorUpgradeMsg(1, 40, 2, 5); }, TSMSG_REQUEST_ARMOR_UPGRADE,
         Body().U8(1).U16(40).U8(2).U16(5).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255)},
        {"stone upgrade", [] { return SendWeaponUpgradeStoneMsg(1, 40, 2, 6); }, TSMSG_REQUEST_WEAPON_UPGRADE_STONE,
         Body().U8(1).U16(40).U8(2).U16(6).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255).U8(255)},
        {"inventory to inventory", [] { return SendInvenToInvenMsg(0, 13, 255); },
         TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN, {0, 13, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Sent.clear();
        ASSERT_EQ(c.send(), 1);
        ASSERT_EQ(m_Sent.size(), 1u);
        EXPECT_EQ(m_Sent[0], Payload(c.code, 0, c.body));
    }
}

TEST_F(ItemRequestTest, SortRequestCountsTheMovesAndLeavesTheIdZero)
{
    ASSERT_EQ(SendInventorySortMsg(5, {{3, 0}, {40, 6}}), 1);
    ASSERT_EQ(m_Sent.size(), 1u);
    EXPECT_EQ(m_Sent[0], Payload(TSMSG_INVENTORY_SORT, 0, {0, 5, 2, 3, 0, 40, 6}));
    EXPECT_EQ(m_Sent[0].size(), 11u + 4u);
}
