/*
 * Drives the inventory window through the fixture and checks item placement, moves, equipping,
 * sorting, descriptions and the handling of server replies. In the move tests, Put fills the
 * character's item array, Bind builds the window's grid from it, clicks lift an item into the
 * global g_HeldItem and drop it as a request caught in m_Sent, and a Receive_TS handler called by
 * hand plays the server's answer. The flag m_bPending joins the two halves: a request raises it
 * and the answer lowers it. Positions run page x 48 + row x 6 + column, so 0-95 are two pages and
 * 96 is the buffer position. Bind acts once, so a test that refills the items clears m_bBound
 * before binding again. The description tests skip this path: they point m_pHovered at an item and
 * read back the lines that BuildItemDescription makes.
 */
#include "tests/ui/inventory_fixture.h"
#include "ui/UIItemDesc.h"

using namespace invtest;

namespace {

// A request of the own character (id 77).
Bytes Request(int16_t code, const Bytes& body) { return Payload(code, 77, body); }

}  // namespace

// ---- placement ----------------------------------------------------------------------------------

TEST_F(InventoryFixture, FitSearchMovesOnToTheNextRowStartThenPageOneThenGivesUp)
{
    // Filling 0-35 leaves 36-47 free, which is twelve cells but only two rows. The hide needs
    // three rows, so its search must go on to page one, whose first cell is 48, while the one-cell
    // ore still fits at 36.
    for (int i = 0; i < 36; ++i) Put(i, General(ORE));  // rows 0-5 of page 0; rows 6 and 7 free
    Bind();
    const CItem hide(Data(General(HIDE)));
    int index = -1;
    ASSERT_TRUE(Inv().FindFreeCell(&index, hide));
    EXPECT_EQ(index, 48) << "two free rows do not hold a 2 x 3 item";
    const CItem ore(Data(General(ORE)));
    ASSERT_TRUE(Inv().FindFreeCell(&index, ore));
    EXPECT_EQ(index, 36);
    // Cells without an item are marked through PlaceItemAt, since the searches below must find no
    // gap on either page. With the grid full, FindFreeCell and AddItem both report 0.
    for (int i = 0; i < 96; ++i)
        if (!HasItem(Me().m_aInventory[i])) Inv().PlaceItemAt(const_cast<CItem*>(&ore), i, 1);
    EXPECT_EQ(Inv().FindFreeCell(&index, ore), 0);
    EXPECT_EQ(Inv().AddItem(ore), 0);
}

// CheckPlace answers whether the rectangle lies on the page, and reports through its pointers the
// free cells, the number of different items covered and one anchor. An overlap alone does not make
// it fail: the first case covers two items and still returns 1, so the caller has to judge the
// overlap count.
TEST_F(InventoryFixture, CheckPlaceCountsFreeCellsOverlapsAndTheLastOverlappedAnchor)
{
    Put(0, General(ORE));
    Put(2, General(ORE));
    Put(13, General(HIDE));  // columns 1-2, rows 2-4
    Bind();
    const CItem hide(Data(General(HIDE)));
    struct Case {
        int column, row, result, free, overlaps, other;
    } cases[] = {
        {0, 0, 1, 4, 2, 2},    // covers 0 and 13's top? no: rows 0-2 of columns 0-1: 0 and 13
        {4, 0, 1, 6, 0, 4},    // all free, anchor of the rectangle
        {5, 0, 0, 0, 0, 0},    // leaves the page to the right
        {0, 6, 0, 0, 0, 0},    // leaves the page at the bottom
        {-1, 0, 0, 0, 0, 0},
    };
    // Sets the values the first case is checked with. A hide at column 0, row 0 covers cells 0, 1,
    // 6, 7, 12 and 13. The ore holds 0 and the other hide holds 13, so 4 cells are free, 2 items
    // overlap and the last anchor met is 13. The ore at 2 lies outside.
    cases[0] = {0, 0, 1, 4, 2, 13};
    for (const Case& c : cases) {
        int nFree = 0, nOverlaps = 0, nOther = 0;
        ASSERT_EQ(Inv().CheckPlace(&nFree, &nOverlaps, &nOther, 0, c.column, c.row, hide), c.result)
            << c.column << "," << c.row;
        // The counts are compared for accepted places only, so the zeros in the refused rows are
        // fillers and promise nothing about the outputs after a refusal.
        if (!c.result) continue;
        EXPECT_EQ(nFree, c.free);
        EXPECT_EQ(nOverlaps, c.overlaps);
        EXPECT_EQ(nOther, c.other);
    }
}

// A layout without overlaps is taken over as it stands, and an item found at 96 goes straight into
// the hand, because that position has no cell in the grid.
TEST_F(InventoryFixture, BindingKeepsAConsistentLayoutAndLiftsTheBufferItem)
{
    Put(0, General(HIDE));
    Put(50, Consumable(POTION), 20);
    Put(96, Weapon(SWORD));
    Bind();
    EXPECT_TRUE(m_Sent.empty()) << "a consistent layout is not sorted";
    // Column 1, row 2 is the bottom right cell of the 2 x 3 hide, so this shows that each covered
    // cell leads back to the anchor 0 and not to its own index.
    EXPECT_EQ(Inv().ItemIndexAt(CellX(1), CellY(2)), 0);
    EXPECT_EQ(Inv().m_anAnchorMap[50], 50);
    EXPECT_EQ(Me().m_aInventory[0].m_nSlot, 0);
    ASSERT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_EQ(g_HeldItem.m_nSourceIndex, 96);
    EXPECT_EQ(g_HeldItem.m_Item.m_ItemData.m_wCode, Weapon(SWORD));
    // The map keeps 96 reserved although the item is now in the hand, just as a picked-up item
    // keeps its old place until the move is settled.
    EXPECT_EQ(Inv().m_anAnchorMap[96], 96);
    Bind();
    EXPECT_EQ(g_HeldItem.m_nSourceIndex, 96) << "the binding runs once";
}

// The failing cases come from the 2 x 3 size of the hide. At 0 it covers cell 7, where the ore
// lies; at 5 it would need column 6; at 42, which is row 7, it would need rows 8 and 9.
TEST_F(InventoryFixture, CheckLayoutFindsOverlapsAndItemsLeavingTheirPage)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint16_t>> items;
        int consistent;
    } cases[] = {
        {"apart", {{0, General(HIDE)}, {2, General(HIDE)}}, 1},
        {"overlapping", {{0, General(HIDE)}, {7, General(ORE)}}, 0},
        {"leaving the page at the right", {{5, General(HIDE)}}, 0},
        {"leaving the page at the bottom", {{42, General(HIDE)}}, 0},
    };
    for (const Case& c : cases) {
        for (CItem& item : Me().m_aInventory) EmptyItem(item);
        for (const auto& [index, code] : c.items) Put(index, code);
        // The item array is attached by hand because Bind would sort an inconsistent layout at
        // once, and CheckLayout could then no longer be seen to report it.
        Inv().m_pItems = Me().m_aInventory;
        EXPECT_EQ(Inv().CheckLayout(), c.consistent) << c.name;
        EXPECT_EQ(Inv().ItemIndexAt(CellX(0), CellY(0)), -1) << "the grid is left clear";
    }
}

// ---- moves --------------------------------------------------------------------------------------

TEST_F(InventoryFixture, DroppingOnItsOwnPlacePutsItBackWithoutARequest)
{
    Put(7, Consumable(POTION), 5);
    Bind();
    ClickCell(1, 1);
    ASSERT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_EQ(CodeAt(7), ITEM_CODE_NONE);
    EXPECT_EQ(Inv().m_anAnchorMap[7], 7) << "reserved while in the hand";
    ClickCell(1, 1);
    EXPECT_TRUE(m_Sent.empty());
    EXPECT_FALSE(g_HeldItem.m_bHolding);
    EXPECT_EQ(CodeAt(7), Consumable(POTION));
    EXPECT_EQ(Me().m_aInventory[7].m_ItemData.m_dwCount, 5u);
}

// The number of items under the dropped rectangle decides the outcome: none is a move, one is a
// swap or a merge, two is a refusal that leaves the item in the hand. A dropped item is centred on
// the clicked cell, so a 2 x 3 hide clicked at column 1, row 1 gets its anchor at 0.
TEST_F(InventoryFixture, DropsByWhatTheTargetCovers)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, uint16_t, uint32_t>> items;
        int pickColumn, pickRow, dropColumn, dropRow;
        // A move request carries the source index, the target anchor and the anchor of the covered
        // item, with 255 when nothing is covered. Dropping at column 3, row 4 gives 4 x 6 + 3 =
        // 27. A merge carries just source and target.
        Bytes request;  // empty: nothing sent
        bool pending;
    } cases[] = {
        {"two items covered: refused silently",
         {{0, Consumable(POTION), 1}, {6, Consumable(MANA), 1}, {20, General(HIDE), 1}},
         2, 3, 1, 1, {}, false},
        {"one covered: a swap", {{0, Consumable(POTION), 1}, {20, General(HIDE), 1}}, 2, 3, 1, 1,
         Request(TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN, {20, 0, 0}), true},
        {"two stacks below 30: a merge", {{0, Consumable(POTION), 20}, {1, Consumable(POTION), 15}}, 1, 0, 0, 0,
         Request(TSMSG_REQUEST_MERGE_ITEM_FROM_INVEN, {1, 0}), true},
        {"a stack of 30 swaps", {{0, Consumable(POTION), 30}, {1, Consumable(POTION), 15}}, 1, 0, 0, 0,
         Request(TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN, {1, 0, 0}), true},
        {"a free place", {{0, Consumable(POTION), 1}}, 0, 0, 3, 4,
         Request(TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN, {0, 27, 255}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CItem& item : Me().m_aInventory) EmptyItem(item);
        for (const auto& [index, code, count] : c.items) Put(index, code, count);
        // Each case is a fresh start: without clearing the bound flag the new items would not
        // enter the grid, and a held item or request left from the case before would change what
        // the first click does.
        Inv().m_bBound = 0;
        ResetHeldItem();
        m_Sent.clear();
        Bind();
        ClickCell(c.pickColumn, c.pickRow);
        ASSERT_TRUE(g_HeldItem.m_bHolding);
        ClickCell(c.dropColumn, c.dropRow);
        if (c.request.empty())
            EXPECT_TRUE(m_Sent.empty());
        else
            EXPECT_EQ(m_Sent, std::vector<Bytes>{c.request});
        EXPECT_EQ(g_HeldItem.m_bPending != 0, c.pending);
    }
}

// The permit is delivered with no payload, so the handler must finish the swap from what the
// client remembers of its request. The held item lands on the target, and the covered one becomes
// the new held item with the buffer position 96 as its source.
TEST_F(InventoryFixture, SwapPermitLeavesTheCoveredItemInTheHandAndRemapsTheQuickSlots)
{
    struct Case {
        const char* name;
        uint16_t held, covered;
        // A quick slot follows its item only when that item is a consumable. With two consumables,
        // 0 becomes 96 and 20 becomes 0, and the two changes must not chain, or the slot moved to
        // 0 would go on to 96. An ore is not followed, so in the second case both slots end at 0.
        int slotOfCovered, slotOfHeld;  // where the bar's slots naming positions 0 and 20 point after
    } cases[] = {
        {"not a consumable held", General(HIDE), Consumable(POTION), 96, 20},
        {"a consumable over another kind", Consumable(POTION), General(ORE), 0, 0},
        {"two consumables", Consumable(POTION), Consumable(MANA), 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CItem& item : Me().m_aInventory) EmptyItem(item);
        Put(0, c.covered);
        Put(20, c.held);
        Inv().m_bBound = 0;
        ResetHeldItem();
        Bind();
        // Slot 0 names the covered position, slot 1 the held item's.
        m_Root.m_QuickSlot.m_aSlots[0] = {0, QUICK_ITEM, 0};
        m_Root.m_QuickSlot.m_aSlots[1] = {0, QUICK_ITEM, 20};
        const bool bBig = c.held == General(HIDE);
        ClickCell(2, 3);
        // Both clicks aim at anchor 0. The hide is centred on the clicked cell and needs column 1,
        // row 1 for that, while a one-cell item is clicked at 0, 0 directly.
        ClickCell(bBig ? 1 : 0, bBig ? 1 : 0);
        ASSERT_TRUE(g_HeldItem.m_bPending);
        Receive_TS_PermitMoveItemToInvenFromInven(nullptr, 0);
        EXPECT_EQ(CodeAt(0), c.held);
        EXPECT_TRUE(g_HeldItem.m_bHolding);
        EXPECT_FALSE(g_HeldItem.m_bPending);
        EXPECT_EQ(g_HeldItem.m_nSourceIndex, 96);
        EXPECT_EQ(g_HeldItem.m_Item.m_ItemData.m_wCode, c.covered);
        EXPECT_EQ(m_Root.m_QuickSlot.m_aSlots[0].nIndex, c.slotOfCovered);
        EXPECT_EQ(m_Root.m_QuickSlot.m_aSlots[1].nIndex, c.slotOfHeld);
    }
}

// The stack limit is 30: 20 in the target and 15 in the hand make 35, so 30 stay at index 0 and 5
// remain held. The request is over even though the hand is not empty, so the rest can be dropped
// elsewhere.
TEST_F(InventoryFixture, MergePermitFillsTheTargetToThirtyAndKeepsTheRestInTheHand)
{
    Put(0, Consumable(POTION), 20);
    Put(1, Consumable(POTION), 15);
    Bind();
    ClickCell(1, 0);
    ClickCell(0, 0);
    ASSERT_TRUE(g_HeldItem.m_bPending);
    // The two body bytes are zero and bring no amounts, so the split into 30 and 5 is worked out
    // from the counts the client already has.
    const Bytes permit = Payload(TSMSG_PERMIT_MERGE_ITEM_FROM_INVEN_MSG, 77, {0, 0});
    Receive_TS_PermitMergeItemFromInvenMsg(permit.data(), int(permit.size()));
    EXPECT_EQ(Me().m_aInventory[0].m_ItemData.m_dwCount, 30u);
    EXPECT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_EQ(g_HeldItem.m_Item.m_ItemData.m_dwCount, 5u);
    EXPECT_FALSE(g_HeldItem.m_bPending);
}

// An item entered in the sale grid must stay where it is, because its sale slot refers to it by
// inventory position. The click is refused with one message that reaches both the chat log and the
// system lines.
TEST_F(InventoryFixture, RegisteredItemsAreNeverPickedUp)
{
    Put(0, Consumable(POTION));
    Bind();
    SaleSlot slot = EmptySaleSlot();
    slot.wCode = Me().m_aInventory[0].m_ItemData.m_wCode;
    slot.byInvenPos = 0;
    m_Root.m_CreateRoom.m_Grid.Set(0, slot, Me().m_aInventory[0]);
    m_Root.m_CreateRoom.Show(true);
    ClickCell(0, 0);
    EXPECT_FALSE(g_HeldItem.m_bHolding);
    ASSERT_FALSE(m_Root.m_SysChat.m_log.empty());
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().text, "L754");
    EXPECT_STREQ(m_Root.m_SysChat.m_aSystemMessages[0].szText, "L754");
}

TEST_F(InventoryFixture, EquipmentToAFreeCellMovesTheLeftHandWeaponToTheRight)
{
    Wear(EQUIP_RIGHT_HAND, Weapon(CLAW));
    // Both claws have the same code, so the left one gets the flags value 2. That is how the later
    // check can tell that the left weapon really moved over and that the right one was not simply
    // left in place.
    Wear(EQUIP_LEFT_HAND, Weapon(CLAW), 2);
    Bind();
    ClickSlot(EQUIP_RIGHT_HAND);
    ASSERT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_EQ(g_HeldItem.m_nSourceKind, HELD_EQUIPMENT);
    ClickCell(3, 2);  // the 1 x 3 claw centred there: column 3, rows 1-3
    // An equipment change packs each place as twice its index, plus 1 for an inventory cell. The
    // right hand, slot 6, becomes 12, and cell 9 becomes 19. The last value 255 says that no item
    // is covered.
    EXPECT_EQ(m_Sent, std::vector<Bytes>{Request(TSMSG_REQUEST_ITEM_CHANGE, {12, 2 * 9 + 1, 255})});
    // The weapon has changed hands before the permit arrives. The permit then has only the claw in
    // the hand left to settle, which goes to index 9.
    EXPECT_TRUE(Me().m_abEquipped[EQUIP_RIGHT_HAND]);
    EXPECT_FALSE(Me().m_abEquipped[EQUIP_LEFT_HAND]);
    EXPECT_EQ(Me().m_aEquipment[EQUIP_RIGHT_HAND].m_ItemData.m_dwFlags, 2u);
    Receive_TS_PermitItemChange(nullptr, 0);
    EXPECT_FALSE(g_HeldItem.m_bHolding);
    EXPECT_EQ(CodeAt(9), Weapon(CLAW));
}

// An item from the buffer has no old place to return to, so ReturnHeldItem searches for a free one
// and asks for it. It stays in the hand until the permit, and a second call in between must not
// send another request.
TEST_F(InventoryFixture, ReturningTheBufferItemAsksForAFreePlaceOrShowsTheBox)
{
    Put(96, General(HIDE));
    Bind();
    ASSERT_EQ(g_HeldItem.m_nSourceIndex, 96);
    ASSERT_EQ(Inv().ReturnHeldItem(), 1);
    EXPECT_EQ(m_Sent, std::vector<Bytes>{Request(TSMSG_REQUEST_BUFFER_MOVE, {0})});
    EXPECT_TRUE(g_HeldItem.m_bPending);
    EXPECT_EQ(Inv().ReturnHeldItem(), 0) << "refused while pending";
    const Bytes permit = Payload(TSMSG_PERMIT_BUFFER_MOVE, 77, {0});
    Receive_TS_PermitBufferMove(permit.data(), int(permit.size()));
    EXPECT_EQ(CodeAt(0), General(HIDE));
    EXPECT_FALSE(g_HeldItem.m_bHolding);

    // No room: the box of lines 730/731, the item stays in the hand.
    for (CItem& item : Me().m_aInventory) EmptyItem(item);
    // The layout has to be full yet consistent: 96 one-cell ores leave no gap for the hide, but
    // give Bind no reason to sort, so m_Sent stays empty unless the return itself sends something.
    for (int i = 0; i < 96; ++i) Put(i, General(ORE));
    Put(96, General(HIDE));
    Inv().m_bBound = 0;
    m_Sent.clear();
    Bind();
    ASSERT_EQ(g_HeldItem.m_nSourceIndex, 96);
    Inv().ReturnHeldItem();
    EXPECT_TRUE(m_Sent.empty());
    ASSERT_EQ(m_Host.m_boxes.size(), 1u);
    EXPECT_EQ(m_Host.m_boxes[0].title, "L730");
    EXPECT_EQ(m_Host.m_boxes[0].text, "L731");
    EXPECT_EQ(m_Host.m_boxes[0].nId1, 2);
    EXPECT_TRUE(g_HeldItem.m_bHolding);
}

// ---- equip rules --------------------------------------------------------------------------------

TEST_F(InventoryFixture, EquipRulesByHandsAndShield)
{
    struct Case {
        const char* name;
        uint16_t item;
        // Slots 6 and 7 are the right and left hand. The left hand and the shield share one
        // rectangle, so a shield offered to 7 is redirected to 8, but only when it is accepted; a
        // refused shield leaves the slot at 7.
        int slot;
        int right, left;  // weapon indexes worn, -1 none
        bool shield;
        int result, slotAfter;
    } cases[] = {
        {"claw into the right hand", Weapon(CLAW), 6, -1, -1, false, 1, 6},
        {"claw into the left beside a claw", Weapon(CLAW), 7, CLAW, -1, false, 1, 7},
        {"claw into the left beside a sword", Weapon(CLAW), 7, SWORD, -1, false, 0, 7},
        {"two-handed with a shield", Weapon(GREATSWORD), 6, -1, -1, true, 0, 6},
        {"two-handed while both hands hold claws", Weapon(GREATSWORD), 6, CLAW, CLAW, false, 0, 6},
        {"bow into the right hand", Weapon(BOW), 6, -1, -1, false, 0, 6},
        {"bow into the left with the right empty", Weapon(BOW), 7, -1, -1, false, 1, 7},
        {"bow into the left beside a sword", Weapon(BOW), 7, SWORD, -1, false, 0, 7},
        {"right hand beside a bow", Weapon(SWORD), 6, -1, BOW, false, 0, 6},
        {"weapon into the helmet slot", Weapon(SWORD), 0, -1, -1, false, 0, 0},
        {"left hand with a shield worn", Weapon(CLAW), 7, CLAW, -1, true, 0, 7},
        {"shield into the shared rectangle", Armour(SHIELD), 7, SWORD, -1, false, 1, 8},
        {"shield beside a two-handed weapon", Armour(SHIELD), 7, GREATSWORD, -1, false, 0, 7},
        {"shield with a left-hand weapon", Armour(SHIELD), 7, CLAW, CLAW, false, 0, 7},
        {"cloak into slot 5", Armour(CLOAK), 5, -1, -1, false, 1, 5},
        {"cloak elsewhere", Armour(CLOAK), 1, -1, -1, false, 0, 1},
        {"armour of kind 1 of the own class", Armour(1), 1, -1, -1, false, 1, 1},
        {"armour of kind 1 in slot 2", Armour(1), 2, -1, -1, false, 0, 2},
        {"accessory of kind 0 into slot 9", Accessory(0), 9, -1, -1, false, 1, 9},
        {"accessory of kind 0 into slot 11", Accessory(0), 11, -1, -1, false, 0, 11},
        {"accessory of kind 3 into slot 11", Accessory(3), 11, -1, -1, false, 1, 11},
        {"accessory of kind 4 anywhere", Accessory(16), 2, -1, -1, false, 1, 2},
        {"a potion", Consumable(POTION), 9, -1, -1, false, 0, 9},
    };
    for (const Case& c : cases) {
        // Only the worn flags are cleared, while the items of earlier cases stay in the equipment
        // array. The expected results therefore hold only if the rules look at the flag before
        // they look at the item.
        for (int s = 0; s < EQUIP_SLOT_COUNT; ++s) Me().m_abEquipped[s] = 0;
        if (c.right >= 0) Wear(EQUIP_RIGHT_HAND, Weapon(c.right));
        if (c.left >= 0) Wear(EQUIP_LEFT_HAND, Weapon(c.left));
        if (c.shield) Wear(EQUIP_CARRIED, Armour(SHIELD));
        // The held item is written directly, without a pick-up, because the rules need its data
        // and not the way it came into the hand.
        g_HeldItem.m_Item.m_ItemData = Data(c.item);
        int slot = c.slot;
        EXPECT_EQ(Inv().CanEquip(&slot), c.result) << c.name;
        EXPECT_EQ(slot, c.slotAfter) << c.name;
    }
}

// A click on the shared rectangle falls through to the shield when no weapon is in the left hand.
// The source index must then be the shield's own slot and not the clicked one, since a later
// request names the place the item came from.
TEST_F(InventoryFixture, TheSharedRectangleTakesOffTheShieldWhenTheLeftHandIsEmpty)
{
    Wear(EQUIP_CARRIED, Armour(SHIELD));
    Bind();
    ClickSlot(EQUIP_LEFT_HAND);
    ASSERT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_EQ(g_HeldItem.m_nSourceIndex, EQUIP_CARRIED);
    EXPECT_EQ(g_HeldItem.m_Item.m_ItemData.m_wCode, Armour(SHIELD));
    EXPECT_FALSE(Me().m_abEquipped[EQUIP_CARRIED]);
    EXPECT_TRUE(m_Sent.empty()) << "taking off asks nothing";
}

// ---- sort ---------------------------------------------------------------------------------------

TEST_F(InventoryFixture, SortPlacesWideItemsFirstAndSendsTheMoves)
{
    Put(0, General(ORE));
    Put(1, General(HIDE));  // overlaps nothing but leaves no room... it covers columns 1-2
    Put(2, General(ORE));   // inside the hide: the layout is inconsistent
    Put(96, Consumable(POTION), 3);
    // The ore at 2 will move to 3, and a slot that still named 2 would then point at a different
    // ore. The skill slot names no position and must survive the sort.
    m_Root.m_QuickSlot.m_aSlots[0] = {0, QUICK_ITEM, 2};
    m_Root.m_QuickSlot.m_aSlots[9] = {0, QUICK_SKILL, 1};
    Bind();
    ASSERT_EQ(m_Sent.size(), 1u);
    // Widths first: the hide (old 1) to 0, then the ores (old 0 and 2) to 2 and 3.
    EXPECT_EQ(m_Sent[0], Payload(TSMSG_INVENTORY_SORT, 0, {0, 4, 3, 1, 0, 0, 2, 2, 3}));
    EXPECT_EQ(CodeAt(0), General(HIDE));
    EXPECT_EQ(CodeAt(2), General(ORE));
    EXPECT_EQ(CodeAt(3), General(ORE));
    EXPECT_EQ(Me().m_aInventory[3].m_nSlot, 3);
    // Index 1 was the hide's old anchor. It is now merely a cell covered by the hide at 0, so the
    // map may not name an anchor there.
    EXPECT_EQ(Inv().m_anAnchorMap[1], -1);
    EXPECT_EQ(m_Root.m_QuickSlot.m_aSlots[0].nType, QUICK_EMPTY) << "the sort empties the item slots";
    EXPECT_EQ(m_Root.m_QuickSlot.m_aSlots[9].nType, QUICK_SKILL);
    EXPECT_EQ(g_HeldItem.m_nSourceIndex, 96) << "the buffer item is lifted after the sort";
}

TEST_F(InventoryFixture, SortGivesTheSameMovesOnEveryRun)
{
    // Items of equal size keep their old order: the moves do not change between runs.
    auto fill = [&] {
        for (CItem& item : Me().m_aInventory) EmptyItem(item);
        for (int i = 0; i < 10; ++i) Put(i * 3, General(ORE));
        Put(20, General(HIDE));
        Put(21, General(HIDE));  // overlaps the first
        Put(50, Weapon(SWORD));
    };
    fill();
    Bind();
    ASSERT_EQ(m_Sent.size(), 1u);
    const Bytes first = m_Sent[0];
    for (int run = 0; run < 3; ++run) {
        fill();
        Inv().m_bBound = 0;
        m_Sent.clear();
        Bind();
        ASSERT_EQ(m_Sent.size(), 1u);
        EXPECT_EQ(m_Sent[0], first);
    }
    // Byte 9 of the frame holds the number of moves. Ten ores are put at 0, 3, 6 and so on up to
    // 27, the hide at 21 replaces one of them, and two hides and a sword join the nine that
    // remain: 12.
    EXPECT_EQ(first[9], 12) << "every item placed (the second hide took an ore's index)";
}

// Ninety-six hides of six cells need 576 cells and the two pages have 96, so no order can work.
// The places are then emptied on the client and a box is shown, but no move list goes to the
// server.
TEST_F(InventoryFixture, AGridThatFitsNeitherOrderEndsEmptyWithTheBox)
{
    for (int i = 0; i < 96; ++i) Put(i, General(HIDE));
    Bind();
    EXPECT_TRUE(m_Sent.empty());
    ASSERT_EQ(m_Host.m_boxes.size(), 1u);
    EXPECT_EQ(m_Host.m_boxes[0].text, "L689");
    for (int i = 0; i < 96; ++i) EXPECT_EQ(CodeAt(i), ITEM_CODE_NONE);
}

// ---- description --------------------------------------------------------------------------------

namespace {

// Pairs each text with its colour, so that one comparison covers both the wording and whether a
// requirement is shown as met.
std::vector<std::pair<std::string, COLORREF>> Lines(const CUIInventory& inv)
{
    std::vector<std::pair<std::string, COLORREF>> out;
    for (const ItemDescLine& l : inv.m_DescLines) out.emplace_back(l.text, l.crColor);
    return out;
}

constexpr COLORREF W = RGB(255, 255, 255), RED = RGB(255, 1, 1);

}  // namespace

// An unmet requirement turns the requirement and the damage red and adds a line with the reduced
// damage. When it is met, both are white and that extra line is missing.
TEST_F(InventoryFixture, WeaponDescriptionWithTheRequirementMetOrNot)
{
    char name[64];
    CItem great(Data(Weapon(GREATSWORD)));
    great.GetName(name, sizeof name, 1);
    Inv().m_pHovered = &great;
    Inv().BuildItemDescription(0);
    // Grade 9: (3 - 1) x 23.4 + 40 = 86 strength; damage 17 ~ 25 at 0.7, fire 2 ~ 4.
    const std::vector<std::pair<std::string, COLORREF>> unmet = {
        {name, W}, {"L437 kind", W}, {"grade 9", W}, {"need L201 86", RED}, {"delay 1200", W},
        {"dmg 17 ~ 25", RED}, {" (11~17)", W}, {"fire 2 ~ 4", W},
    };
    EXPECT_EQ(Lines(Inv()), unmet);

    CItem sword(Data(Weapon(SWORD)));
    sword.GetName(name, sizeof name, 1);
    Me().m_Values.abyStats[0] = 30;
    Inv().m_pHovered = &sword;
    Inv().BuildItemDescription(0);
    EXPECT_EQ(Lines(Inv())[3], std::make_pair(std::string("need L201 23"), W));
    EXPECT_EQ(Lines(Inv())[5], std::make_pair(std::string("dmg 10 ~ 18"), W));
    EXPECT_EQ(Lines(Inv()).size(), 7u) << "no level line unupgraded";
    // Preview of one level: " + 1", the level-1 bonuses of row 3 x 100 + 2 and line 699.
    Inv().BuildItemDescription(1);
    EXPECT_EQ(Lines(Inv())[0].first, std::string(name) + " + 1");
    // The preview raises the damage from 10 ~ 18 to 12 ~ 21, so the level adds 2 to the lower and
    // 3 to the upper value. The item itself is unchanged; only the text is built for one level
    // more.
    EXPECT_EQ(Lines(Inv())[5].first, "dmg 12 ~ 21");
    EXPECT_EQ(Lines(Inv()).back(), std::make_pair(std::string("level 1"), RGB(143, 170, 239)));
    // Level 15 previewed with one more: outside the table, no bonus.
    CItem fifteen(Data(Weapon(SWORD), 1, 15 << 1));
    Inv().m_pHovered = &fifteen;
    Inv().BuildItemDescription(1);
    EXPECT_EQ(Lines(Inv())[5].first, "dmg 10 ~ 18");
    EXPECT_EQ(Lines(Inv()).back().first, "level 16");
}

TEST_F(InventoryFixture, ArmourSetMembersShowWhetherTheyAreWorn)
{
    // One member of the set is worn while the hovered cloak is not, so the list has to show both
    // colours: green for the worn piece and a dull red for the next, which is missing.
    Wear(4, Armour(46));
    CItem cloak(Data(Armour(230)));
    Inv().m_pHovered = &cloak;
    Inv().BuildItemDescription(0);
    const auto lines = Lines(Inv());
    auto at = std::find(lines.begin(), lines.end(), std::make_pair(std::string("[Strong]"), RGB(255, 255, 0)));
    ASSERT_NE(at, lines.end());
    // The set heading and the five lines after it close the description, so anything later added
    // behind the set block shows up here.
    ASSERT_EQ(lines.end() - at, 6);
    char name[64];
    CItem(Data(Armour(46))).GetName(name, sizeof name, 1);
    EXPECT_EQ(*(at + 1), std::make_pair(std::string(name), RGB(58, 209, 70)));
    EXPECT_EQ((at + 2)->second, RGB(152, 90, 91));
    for (const auto& l : lines)
        for (const char* cls : {"L453", "L454", "L455"}) EXPECT_NE(l.first, cls) << "a cloak has no class line";
    CItem shield(Data(Armour(SHIELD)));
    Inv().m_pHovered = &shield;
    Inv().BuildItemDescription(0);
    for (const auto& l : Lines(Inv())) EXPECT_NE(l.first, "L453");
    CItem helmet(Data(Armour(7)));  // kind 0, the helmet look of class 0
    Inv().m_pHovered = &helmet;
    Inv().BuildItemDescription(0);
    EXPECT_EQ(Lines(Inv())[4], std::make_pair(std::string("L453"), W));
}

// With the dialog open, the last line is a quarter of the price times the count: 30 x 0.25 x 4 =
// 30. The flag 0x10 drops the quarter and gives 30 x 4 = 120, while 0x20 and 0x40 leave out this
// price line.
TEST_F(InventoryFixture, PriceLinesFollowTheNpcDialogAndTheShopFlags)
{
    m_Root.m_NpcDlg.Show(true);
    CItem potion(Data(Consumable(POTION), 4));
    Inv().m_pHovered = &potion;
    Inv().BuildItemDescription(0);
    EXPECT_EQ(Lines(Inv()).back(), std::make_pair(std::string("price 30"), RGB(255, 255, 0))) << "30 x 0.25 x 4";
    Inv().BuildItemDescription(0x10);
    EXPECT_EQ(Lines(Inv()).back().first, "price 120");
    for (int flags : {0x20, 0x40}) {
        Inv().BuildItemDescription(flags);
        EXPECT_EQ(Lines(Inv()).size(), 1u) << "no NPC price with flags " << flags;
    }
    // An event item has no price line even with the dialog open, so its name stands alone.
    CItem event(Data(General(85)));
    Inv().m_pHovered = &event;
    Inv().BuildItemDescription(0);
    EXPECT_EQ(Lines(Inv()).size(), 1u);
    CItem bounty(Data(Special(0), 1, 5000));
    // The kill count sits in the high byte of the value, hence 3 shifted by 8, while the bounty of
    // 5000 is passed in as the third value of Data.
    bounty.m_ItemData.m_wValue1 = 3 << 8;
    Inv().m_pHovered = &bounty;
    Inv().BuildItemDescription(0);
    const std::vector<std::pair<std::string, COLORREF>> expect = {
        {Lines(Inv())[0].first, W}, {"kills 3", W}, {"bounty 5000", W}};
    EXPECT_EQ(Lines(Inv()), expect) << "a monster kind outside the table gives no line, and no price";
    CItem oldScroll(Data(Consumable(OLD_SCROLL)));
    // The dialog is closed first, because a price line would otherwise be counted along with the
    // destination line that the next checks look for.
    m_Root.m_NpcDlg.Show(false);
    Inv().m_pHovered = &oldScroll;
    Inv().BuildItemDescription(0);
    EXPECT_EQ(Lines(Inv()).size(), 1u) << "a destination outside the ten records";
    CItem scroll(Data(Consumable(SCROLL)));
    Inv().m_pHovered = &scroll;
    Inv().BuildItemDescription(0);
    ASSERT_EQ(Lines(Inv()).size(), 2u);
    EXPECT_EQ(Lines(Inv())[1].second, RGB(200, 200, 200));
}

// Needs no fixture, as the result follows from the size and the anchor alone. The box is centred
// on the anchor's x and hangs from its lower y: width 100 at 300 gives 250 to 350, starting at
// 160. At the right, 900 to 1100 would pass 1024, so it shifts to 824.
TEST(ItemDescriptionPlacement, StaysOnTheScreen)
{
    struct Case {
        const char* name;
        int w, h;
        int anchor[4];
        // Near the bottom, 700 + 80 does not fit, so the box ends at the item's upper edge: 650 -
        // 80 = 570. With height 500 that would be 300 - 500 = -200, which is held at 0. A zero
        // width or height gives an empty rectangle.
        RECT rc;
    } cases[] = {
        {"under the item", 100, 50, {300, 100, 300, 160}, {250, 160, 350, 210}},
        {"shifted left at the right edge", 200, 50, {1000, 100, 1000, 160}, {824, 160, 1024, 210}},
        {"at the left edge", 200, 50, {20, 100, 20, 160}, {0, 160, 200, 210}},
        {"above the item near the bottom", 100, 80, {300, 650, 300, 700}, {250, 570, 350, 650}},
        {"taller than the room above", 100, 500, {300, 300, 300, 400}, {250, 0, 350, 500}},
        {"no width", 0, 50, {300, 100, 300, 160}, {0, 0, 0, 0}},
        {"no height", 100, 0, {300, 100, 300, 160}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT rc = PlaceItemDescription(c.w, c.h, c.anchor);
        EXPECT_TRUE(rc.left == c.rc.left && rc.top == c.rc.top && rc.right == c.rc.right && rc.bottom == c.rc.bottom)
            << c.name << ": " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

// ---- permits of the server --------------------------------------------------------------------

namespace {

void Deliver(void (*pfn)(const BYTE*, int), const Bytes& payload) { pfn(payload.data(), int(payload.size())); }

}  // namespace

// An answer that matches no open request may not touch items or chat, or a late or repeated frame
// would add or remove things twice. The handlers still write their name to the log first.
TEST_F(InventoryFixture, PermitsWithNothingPendingOnlyWriteTheirName)
{
    struct Case {
        void (*pfn)(const BYTE*, int);
        const char* name;
    } cases[] = {
        {Receive_TS_ItemPermitFromFieldToInven, "TSMSG_ITEM_PERMIT_FROM_FIELD_TO_INVEN.\n"},
        {Receive_TS_PermitItemToField, "TSMSG_PERMIT_ITEM_TO_FIELD.\n"},
        {Receive_TS_LifeItemPermitFromFieldToInven, "TSMSG_LIFE_ITEM_PERMIT_FROM_FIELD_TO_INVEN.\n"},
        {Receive_TS_PermitItemChange, "TSMSG_PERMIT_ITEM_CHANGE.\n"},
        {Receive_TS_ItemDenyFromFieldToInven, "TSMSG_ITEM_DENY_FROM_FIELD_TO_INVEN.\n"},
        {Receive_TS_PermitMoveFromBankToInven, "TSMSG_PERMIT_MOVE_FROM_BANK_TO_INVEN.\n"},
        {Receive_TS_RefuseItemGain, "TSMSG_REFUSE_ITEM_GAIN.\n"},
        {Receive_TS_PermitBufferMove, "TSMSG_PERMIT_BUFFER_MOVE.\n"},
        {Receive_TS_InvalidObjectMsg, "TSMSG_INVALID_OBJECT_MSG.\n"},
        {Receive_TS_PermitMergeItemFromInvenMsg, "TSMSG_PERMIT_MERGE_ITEM_FROM_INVEN_MSG.\n"},
        {Receive_TS_StackItemPermitFromFieldToInven, "TSMSG_STACK_ITEM_PERMIT_FROM_FIELD_TO_INVEN.\n"},
        {Receive_TS_PermitMoveItemToInvenFromInven, "TSMSG_PERMIT_MOVE_ITEM_TO_INVEN_FROM_INVEN.\n"},
    };
    Put(0, Consumable(POTION), 3);
    Bind();
    const Bytes any = Payload(0, 77, {1, 0, 0, 0, 0, 0, 0, 0});
    for (const Case& c : cases) {
        Deliver(c.pfn, any);
        std::string name = c.name;
        // The names end in a bare line feed while the log holds carriage return and line feed, so
        // the last character is cut off and the full ending is added for the search.
        name.pop_back();
        EXPECT_NE(Log().find(name + "\r\n"), std::string::npos) << name;
    }
    EXPECT_EQ(Me().m_aInventory[0].m_ItemData.m_dwCount, 3u);
    EXPECT_TRUE(m_Root.m_SysChat.m_log.empty());
    Deliver(Receive_TS_ItemError, Payload(TSMSG_ITEM_ERROR, 77, Body().U32(5).U32(0)));
    EXPECT_TRUE(m_Host.m_boxes.empty()) << "the item error counts only while pending";
}

// The permits name a ground item by its id and the inventory index it goes to. The client takes
// code and count from its own ground item, so the item must be known to the table before the
// permit arrives.
TEST_F(InventoryFixture, PickUpPermitsAddGoldItemsAndStacks)
{
    Put(0, Consumable(POTION), 3);
    Bind();
    auto ground = [&](uint32_t id, uint16_t code, uint32_t count) {
        m_pTable->AddLandItem(std::make_unique<CItem>(ItemData{code, 0, id, count, 0, 0, 0}, 5, 6));
    };
    ground(500, General(0), 500);
    ground(501, Weapon(SWORD), 1);
    ground(502, Consumable(POTION), 4);
    // Stands in for a request sent earlier, without which the permit would be ignored. The gold
    // goes to the character's total and takes no cell, and its index is given as 255.
    g_HeldItem.m_bPending = 1;
    Deliver(Receive_TS_ItemPermitFromFieldToInven, Payload(1286, 77, Body().U16(500).U8(255)));
    EXPECT_EQ(Me().m_Values.dwGold, 500u);
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().text, "500 gold");
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0xFCFA79u);
    EXPECT_FALSE(g_HeldItem.m_bPending);

    g_HeldItem.m_bPending = 1;
    Deliver(Receive_TS_LifeItemPermitFromFieldToInven, Payload(1306, 77, Body().U32(501).U8(4)));
    EXPECT_EQ(CodeAt(4), Weapon(SWORD));
    // The sword at 4 also covers the cell two rows below. Checking there shows that the permit
    // filled the grid and not just the item array.
    EXPECT_EQ(Inv().ItemIndexAt(CellX(4), CellY(2)), 4);
    EXPECT_NE(m_Root.m_SysChat.m_log.back().text.find("got (life)"), std::string::npos);

    g_HeldItem.m_bPending = 1;
    Deliver(Receive_TS_StackItemPermitFromFieldToInven, Payload(1549, 77, Body().U16(502).U8(0)));
    EXPECT_EQ(Me().m_aInventory[0].m_ItemData.m_dwCount, 7u);

    // The ground item gone, an index that cannot take it, a truncated frame: nothing added.
    struct Case {
        const char* name;
        Bytes payload;
        bool pendingAfter;
    } cases[] = {
        {"gone", Payload(1286, 77, Body().U16(999).U8(10)), false},
        {"index taken", Payload(1286, 77, Body().U16(501).U8(4)), false},
        {"index past the grid", Payload(1286, 77, Body().U16(501).U8(96)), false},
        {"truncated", Payload(1286, 77, Body().U16(501)), true},
    };
    // Item 501 is put on the ground again so that the next cases fail because of their index, not
    // because the item is missing. Index 4 is held by the sword, and 96 lies past the last grid
    // cell.
    ground(501, Weapon(SWORD), 1);
    for (const Case& c : cases) {
        g_HeldItem.m_bPending = 1;
        Deliver(Receive_TS_ItemPermitFromFieldToInven, c.payload);
        // A complete frame ends the request even when nothing can be added, but a truncated one is
        // dropped before that step and leaves the request open.
        EXPECT_EQ(g_HeldItem.m_bPending != 0, c.pendingAfter) << c.name;
    }
    EXPECT_EQ(CodeAt(10), ITEM_CODE_NONE);
}

// All three refusals close the request and write their line, but they differ in whether the ground
// item survives: a refused gain leaves it lying, the other two remove it from the table.
TEST_F(InventoryFixture, RefusalsEndTheRequestAndSomeDestroyTheGroundItem)
{
    Bind();
    struct Case {
        void (*pfn)(const BYTE*, int);
        int16_t code;
        const char* line;
        DWORD color;
        bool destroys;
    } cases[] = {
        {Receive_TS_ItemDenyFromFieldToInven, 1379, "L332", 0x00BAFF, true},
        {Receive_TS_RefuseItemGain, 1391, "L333", 0x00BAFF, false},
        {Receive_TS_InvalidObjectMsg, 1437, "L370", 0x0101FF, true},
    };
    for (const Case& c : cases) {
        m_pTable->AddLandItem(std::make_unique<CItem>(ItemData{General(ORE), 0, 40, 1, 0, 0, 0}, 5, 6));
        g_HeldItem.m_bPending = 1;
        Deliver(c.pfn, Payload(c.code, 77, Body().U16(40)));
        EXPECT_FALSE(g_HeldItem.m_bPending);
        EXPECT_EQ(m_Root.m_SysChat.m_log.back().text, c.line);
        EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, c.color);
        EXPECT_EQ(m_pTable->FindLandItem(40) == nullptr, c.destroys) << c.line;
        // Removes the item where the refusal left it, so the next case starts with a single item
        // 40. In the other cases it is already gone and the call finds nothing to do.
        m_pTable->DestroyLandItem(40);
    }
    g_HeldItem.m_bPending = 1;
    Deliver(Receive_TS_ItemError, Payload(TSMSG_ITEM_ERROR, 77, Body().U32(324).U32(0)));
    ASSERT_EQ(m_Host.m_boxes.size(), 1u);
    EXPECT_EQ(m_Host.m_boxes[0].title, "L402");
    EXPECT_EQ(m_Host.m_boxes[0].text, "Code(324)");
    EXPECT_EQ(m_Host.m_boxes[0].nId1, 2);
}

TEST_F(InventoryFixture, DropPermitNamesTheItemAndFreesItsIndex)
{
    Put(5, Consumable(POTION), 2);
    Bind();
    ClickCell(5, 0);
    Inv().OnLButtonDown(&Inv(), 100, 100);  // outside the window: onto the ground
    EXPECT_EQ(m_Sent.back(), Request(TSMSG_REQUEST_ITEM_TO_FIELD, {1, 5}));
    ASSERT_TRUE(g_HeldItem.m_bPending);
    // The permit has no payload, so the name in the message and the index to free come from the
    // held item. Only now is index 5 released in the map; until then it stayed reserved.
    Receive_TS_PermitItemToField(nullptr, 0);
    EXPECT_FALSE(g_HeldItem.m_bHolding);
    EXPECT_EQ(Inv().m_anAnchorMap[5], -1);
    EXPECT_NE(m_Root.m_SysChat.m_log.back().text.find("dropped"), std::string::npos);
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0x00BAFFu);
    // The basic consumable and event items stay in the hand with their lines.
    Put(6, Consumable(11));
    // The item was put in after the first binding, so the window must bind again before a click at
    // column 0, row 1 can find it at index 6.
    Inv().m_bBound = 0;
    Bind();
    ClickCell(0, 1);
    Inv().OnLButtonDown(&Inv(), 100, 100);
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().text, "L740");
    EXPECT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_FALSE(g_HeldItem.m_bPending);
}

TEST_F(InventoryFixture, BlessingBonusesNameTheirBonusAndRefill)
{
    Me().m_Values.sHpMax = 100;
    Me().m_Values.wMpMax = 50;
    for (int bonus = 0; bonus <= 10; ++bonus) {
        // Both values are lowered on each pass, because a refill by bonus 4 would otherwise still
        // be visible when the following bonuses are checked.
        Me().m_Values.sHp = 1;
        Me().m_Values.wMp = 1;
        Deliver(Receive_TS_BlessBonus, Payload(TSMSG_BLESS_BONUS, 77, {uint8_t(bonus)}));
        const std::string expect = "bless: " + (bonus < 10 ? "L" + std::to_string(373 + bonus) : std::string());
        EXPECT_EQ(m_Root.m_SysChat.m_log.back().text, expect);
        const bool bRefill = bonus == 4 || bonus == 5;
        EXPECT_EQ(Me().m_Values.sHp, bRefill ? 100 : 1) << bonus;
        EXPECT_EQ(Me().m_Values.wMp, bRefill ? 50 : 1) << bonus;
    }
    const size_t nLines = m_Root.m_SysChat.m_log.size();
    // The frame from a party member carries the bonus and then the id of that member. An id
    // outside the party gives no message, although bonus 5 is a valid one.
    Deliver(Receive_TS_BlessBonusFromPartyMember, Payload(1544, 77, Body().U8(5).U32(9101)));
    EXPECT_EQ(m_Root.m_SysChat.m_log.size(), nLines) << "not a party member";
    Deliver(Receive_TS_BlessBonus, Payload(TSMSG_BLESS_BONUS, 77, {}));
    EXPECT_EQ(m_Root.m_SysChat.m_log.size(), nLines) << "a truncated frame";
}
