/*
 * Checks the exact payload bytes of the item requests without opening a connection. The fixture
 * installs a recorder that copies each request's bytes into m_Sent, and the tests call a sender
 * and compare that copy with a payload built by hand. One test runs a table of senders, which
 * share the vector and therefore clear it between cases. The other covers the inventory sort,
 * whose length depends on its number of moves.
 */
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
        // The recorder is a lambda that holds this fixture's this pointer, so TearDown has to take
        // it out before the fixture dies. The bytes are copied because the vector outlives the
        // call.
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
    // Where one byte names either an equipment slot or an inventory cell, slot n travels as 2n and
    // cell n as 2n + 1: slot 6 and cell 10 become 12 and 21. A 16-bit id keeps the low half, so
    // 0x12345678 is sent as 0x5678.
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
        {"exchange", [] { return SendItemExchangeMsg(7, 3); }, TSMSG_REQUEST_ITEM_EXCHANGE, {14, 7}},
        {"merge", [] { return SendMergeItemMsg(2, 8); }, TSMSG_REQUEST_MERGE_ITEM_FROM_INVEN, {2, 8}},
        {"consume", [] { return SendConsumeItemUseMsg(4); }, TSMSG_REQUEST_CONSUME_ITEM_USE, {4}},
        {"special", [] { return SendSpecialItemUseMsg(5); }, TSMSG_REQUEST_SPECIAL_ITEM_USE, {5}},
        {"bank to inventory", [] { return SendBankToInvenMsg(6, 7, 255); }, TSMSG_REQUEST_MOVE_FROM_BANK_TO_INVEN,
         {6, 7, 255}},
        {"deposit", [] { return SendBankDepositMsg(1000); }, TSMSG_BANK_MONEY, Body().U32(1000).U32(1)},
        {"inventory to inventory", [] { return SendInvenToInvenMsg(0, 13, 255); },
         TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN, {0, 13, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Sent.clear();
        ASSERT_EQ(c.send(), 1);
        // Exactly one request per call; this also guards the index below.
        ASSERT_EQ(m_Sent.size(), 1u);
        EXPECT_EQ(m_Sent[0], Payload(c.code, 0, c.body));
    }
}

TEST_F(ItemRequestTest, SortRequestCountsTheMovesAndLeavesTheIdZero)
{
    ASSERT_EQ(SendInventorySortMsg(5, {{3, 0}, {40, 6}}), 1);
    ASSERT_EQ(m_Sent.size(), 1u);
    // After the zero id come the first argument 5, the count 2 and then the pairs, 3 to 0 and 40
    // to 6.
    EXPECT_EQ(m_Sent[0], Payload(TSMSG_INVENTORY_SORT, 0, {0, 5, 2, 3, 0, 40, 6}));
    // An 8-byte header and three fixed bytes make 11, and each move adds two.
    EXPECT_EQ(m_Sent[0].size(), 11u + 4u);
}
