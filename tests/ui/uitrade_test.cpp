// The trade window and the trade messages: requests and answers, the own grid's registration rules,
// the permits, approvals after every offer, the placement pass and the completion with its gold,
// the closing refusals, the gold dialog and the requests byte for byte.

#include "net/msgcatalogue.h"
#include "net/trademessages.h"
#include "tests/ui/itemwindow_fixture.h"
#include "ui/UITrade.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

namespace {

// Drives the trade window with server messages and mouse presses, then compares the requests it
// sends, the chat lines it logs and the state it keeps. Most tests sort the inventory, open a
// trade through an accept message carrying this partner id and go on from an emptied request list
// and log. The id must belong to a player in the object manager, because an accept from an absent
// player is answered with a cancel. The held item is shared between the steps: its pending flag
// decides whether a permit for an item, a withdrawal or gold is taken or ignored.
constexpr uint32_t PARTNER = 77;

// Adds the inventory, the trade window and a partner in view to the item window fixture. The
// object manager is a member, so the global that points to it is cleared in TearDown before the
// member is destroyed.
class TradeTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        Make(m_Root.m_Inventory, "inventory.inf");
        Make(m_Root.m_Trade, "trade.inf");
        // Hidden first, because an accept that arrives while the window is open drops the trade
        // instead of opening it.
        m_Root.m_Trade.Show(false);
        g_pObjectManager = &m_Objects;
        m_Objects.CreatePlayer(int32_t(PARTNER), 3, 3, 0, "Pal");
    }
    void TearDown() override
    {
        g_pObjectManager = nullptr;
        ItemWindowTest::TearDown();
    }
    CUITrade& Trade() { return m_Root.m_Trade; }
    void Receive(const Bytes& payload) { DispatchServerMessage(payload.data(), int(payload.size())); }
    // Called after the Put calls of a test. The test that refills the inventory later clears
    // m_bBound before it calls this again.
    void Bind() { m_Root.m_Inventory.AutoSort(); }
    // An open trade with the partner, the window shown.
    void Open()
    {
        Receive(Payload(1346, 0, Body().U32(PARTNER)));
        ASSERT_TRUE(Trade().IsVisible());
        // Taking the requests also empties the list, so later comparisons see only what was sent
        // after the opening.
        m_Sent.Take();
        m_Root.m_SysChat.m_log.clear();
    }
    // The held inventory item pressed on the own grid's first cell.
    void DropOnGrid(int nPosition)
    {
        Hold(nPosition);
        const RECT& rc = Trade().m_OwnGrid.m_rcGrid;
        // Five pixels in from the corner still lies in the first cell, so a registration made here
        // is expected to carry cell 0.
        Trade().OnLButtonDown(&Trade().m_OwnGrid, rc.left + 5, rc.top + 5);
    }
    // A code of the test database whose item covers w x h cells.
    uint16_t CodeOfSize(int w, int h)
    {
        for (int c = 0; c <= ITEM_CAT_ACCESSORY; ++c)
            for (int i = 0; i < 13; ++i) {
                if (!g_pItemTable->GetRecordOfCode(MakeItemCode(c, i))) continue;
                ItemData d{};
                d.Reset();
                d.m_wCode = MakeItemCode(c, i);
                CItem item(d);
                int iw = 0, ih = 0;
                GetItemCellSize(item, &iw, &ih);
                if (iw == w && ih == h) return d.m_wCode;
            }
        ADD_FAILURE() << "no item of " << w << " x " << h;
        return ITEM_CODE_NONE;
    }
    // The message code is stored low byte first in bytes 2 and 3: 1346 is 0x0542, so byte 2 holds
    // 0x42 and byte 3 holds 0x05.
    static int16_t CodeOf(const Bytes& b) { return int16_t(b[2] | b[3] << 8); }

    CObjectManager m_Objects;
};

TEST_F(TradeTest, ARequestAsksOnlyWhileIdleAndWarnsOfStrangers)
{
    Receive(Payload(1345, 0, Body().Text("Pal", 20).U32(PARTNER)));
    EXPECT_TRUE(m_Root.m_CommDlg.IsVisible());
    EXPECT_EQ(Trade().m_dwPartnerId, PARTNER);
    // L405 is the additional line for a name that is not in the friend list; after AddFriend the
    // same request logs L354 alone.
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{"L354", "L405"}));
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0x6FFu);

    // Hiding the question is enough to count as idle again, even though the partner id is still
    // set.
    m_Root.m_CommDlg.Show(false);
    m_Root.m_SysChat.m_log.clear();
    m_Root.m_Friend.AddFriend("Pal");
    Receive(Payload(1345, 0, Body().Text("Pal", 20).U32(PARTNER)));
    EXPECT_EQ(ChatLines(), std::vector<std::string>{"L354"});

    // Busy (the question still open): refused at once with reason 1.
    m_Root.m_SysChat.m_log.clear();
    Receive(Payload(1345, 0, Body().Text("Kim", 20).U32(90)));
    // The refusal goes to the new asker, id 90. The open question keeps its own partner, as the
    // refusal to PARTNER below shows.
    EXPECT_EQ(m_Sent.Take(), std::vector<Bytes>{Payload(1347, 0, Body().U32(90).U8(1))});
    EXPECT_EQ(ChatLines(), std::vector<std::string>{"L355"});
    // Refusing the question sends reason 0 and forgets the partner.
    g_pfnCommDlgCancel();
    EXPECT_EQ(m_Sent.Take(), std::vector<Bytes>{Payload(1347, 0, Body().U32(PARTNER).U8(0))});
    EXPECT_EQ(Trade().m_dwPartnerId, 0u);
}

TEST_F(TradeTest, AnAcceptOpensTheWindowOnlyWithThePartnerInView)
{
    // Id 78 has no player in the object manager, so the accept is answered with the cancel message
    // 1364 and the window stays hidden.
    Receive(Payload(1346, 0, Body().U32(PARTNER + 1)));
    EXPECT_EQ(m_Sent.Take(), std::vector<Bytes>{Payload(1364, 0)});
    EXPECT_FALSE(Trade().IsVisible());
    Receive(Payload(1346, 0, Body().U32(PARTNER)));
    EXPECT_TRUE(Trade().IsVisible());
    EXPECT_TRUE(m_Root.m_Inventory.IsVisible());
    EXPECT_STREQ(Trade().m_szPartnerName, "Pal");
    EXPECT_TRUE(m_Sent.Take().empty());
    // A second accept while the trade window keeps the player busy drops the trade.
    Receive(Payload(1346, 0, Body().U32(PARTNER)));
    EXPECT_FALSE(Trade().IsVisible());
    EXPECT_EQ(m_Sent.Take(), std::vector<Bytes>{Payload(1364, 0)});
}

TEST_F(TradeTest, TheOwnGridRefusesWhatCannotBeOffered)
{
    Put(0, ITEM_CAT_WEAPON, 0);
    Put(1, ITEM_CAT_CONSUMABLE, 11);
    Bind();
    Open();
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int position;
        std::string line;
    };
    // The cases share one trade and their order matters. The second has to clear the approval set
    // by the first, or L902 would come again, and the registration made by the third is taken back
    // after the loop.
    const Case cases[] = {
        {"approved", [&] { Trade().SetApprovals(1, 0); }, 0, "L902"},
        {"basic consumable", [&] { Trade().SetApprovals(0, 0); }, 1, "L899"},
        {"registered twice", [&] { Trade().m_anRegistered[5] = 0; }, 0, "L901"},
    };
    for (const Case& c : cases) {
        m_Root.m_SysChat.m_log.clear();
        // The state must be in place before the drop, because the grid checks it at the moment of
        // the press.
        c.setUp();
        DropOnGrid(c.position);
        EXPECT_EQ(ChatLines(), std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(g_HeldItem.m_bHolding, 0) << c.name << ": the item went back";
        EXPECT_TRUE(m_Sent.Take().empty()) << c.name;
    }
    Trade().m_anRegistered[5] = -1;
    // Nothing in the hand: registered items cannot be withdrawn.
    m_Root.m_SysChat.m_log.clear();
    ResetHeldItem();
    const RECT& rc = Trade().m_OwnGrid.m_rcGrid;
    Trade().OnLButtonDown(&Trade().m_OwnGrid, rc.left + 5, rc.top + 5);
    EXPECT_EQ(ChatLines(), std::vector<std::string>{"L903"});
    // A request pending: nothing is sent; else the index goes in byte 8 and the cell in byte 9.
    Hold(0);
    g_HeldItem.m_bPending = 1;
    Trade().OnLButtonDown(&Trade().m_OwnGrid, rc.left + 5, rc.top + 5);
    EXPECT_TRUE(m_Sent.Take().empty());
    g_HeldItem.m_bPending = 0;
    DropOnGrid(0);
    EXPECT_EQ(m_Sent.Take(), std::vector<Bytes>{Payload(1348, 0, Body().U8(0).U8(0))});
    // Sending empties the hand and leaves the request pending until the server answers.
    EXPECT_EQ(g_HeldItem.m_bPending, 1);
    EXPECT_EQ(g_HeldItem.m_bHolding, 0);
}

TEST_F(TradeTest, PermitsNeedAPendingRequestAndAnInventoryItem)
{
    Put(4, ITEM_CAT_WEAPON, 1);
    Bind();
    Open();
    Receive(Payload(1349, 0, Body().U8(4)));
    // No request is pending yet, so the permit is ignored; -1 means that the inventory position is
    // not registered.
    EXPECT_EQ(Trade().FindRegistered(4), -1);
    g_HeldItem.m_bPending = 1;
    Receive(Payload(1349, 0, Body().U8(9)));  // no item there
    // A permit for an empty position must not use up the pending request, otherwise the valid
    // permit after it would be ignored.
    EXPECT_EQ(g_HeldItem.m_bPending, 1);
    Receive(Payload(1349, 0, Body().U8(4)));
    // The argument is the inventory position and the result is the cell of the own grid: the item
    // at position 4 went to cell 0.
    EXPECT_EQ(Trade().FindRegistered(4), 0);
    EXPECT_EQ(g_HeldItem.m_bPending, 0);
    EXPECT_EQ(ChatLines(), std::vector<std::string>{"L898"});
    // Its withdrawal: pending only, a cell within the grid.
    Receive(Payload(1353, 0, Body().U8(0)));
    // The permit above cleared the pending flag, so this withdrawal finds no request and leaves
    // the item registered.
    EXPECT_EQ(Trade().FindRegistered(4), 0);
    g_HeldItem.m_bPending = 1;
    Receive(Payload(1353, 0, Body().U8(200)));
    // The byte is a cell of the grid, not an inventory position: cell 0 holds the item from
    // position 4. The withdrawal for cell 200 was ignored and left the request pending for this
    // one.
    Receive(Payload(1353, 0, Body().U8(0)));
    EXPECT_EQ(Trade().FindRegistered(4), -1);
    EXPECT_EQ(g_HeldItem.m_bPending, 0);
    // Gold: pending only.
    Receive(Payload(1362, 0, Body().U32(300)));
    // The withdrawal ended the pending request, so this gold permit changes nothing.
    EXPECT_EQ(Trade().m_dwOwnGold, 0u);
    g_HeldItem.m_bPending = 1;
    Receive(Payload(1362, 0, Body().U32(300)));
    EXPECT_EQ(Trade().m_dwOwnGold, 300u);
}

TEST_F(TradeTest, EveryChangedOfferClearsBothApprovalsAndItemOffersNone)
{
    Bind();
    Open();
    const uint16_t wWeapon = MakeItemCode(ITEM_CAT_WEAPON, 2);
    struct Case {
        const char* name;
        Bytes payload;
        bool bCleared;
    };
    // The rows build on each other: the first two each add an item to the partner's grid, and the
    // third removes the one in cell 0.
    const Case cases[] = {
        {"partner item", Payload(1350, 0, Body().U16(wWeapon).U8(1)), false},
        {"partner upgraded item", Payload(1536, 0, Body().U16(wWeapon).U32(4)), false},
        {"partner withdraws", Payload(1352, 0, Body().U8(0)), true},
        {"partner gold", Payload(1361, 0, Body().U32(10)), true},
        {"own gold permitted", Payload(1362, 0, Body().U32(10)), true},
        {"partner lacks room", Payload(1435, 0), true},
    };
    for (const Case& c : cases) {
        Trade().SetApprovals(1, 1);
        // The permit for the own gold counts only while a request is pending; the flag is set
        // again for each row because a permit clears it.
        g_HeldItem.m_bPending = 1;
        Receive(c.payload);
        EXPECT_EQ(Trade().IsOwnApproved(), c.bCleared ? 0 : 1) << c.name;
        EXPECT_EQ(Trade().IsPartnerApproved(), c.bCleared ? 0 : 1) << c.name;
    }
    // Confirm 0/1 sets the partner's approval; 2 changes nothing.
    Receive(Payload(1351, 0, Body().U8(1)));
    Receive(Payload(1351, 0, Body().U8(2)));
    // Checked after both messages, so the 1 must have been set by the first and kept by the
    // second.
    EXPECT_EQ(Trade().IsPartnerApproved(), 1);
    // An unknown code or a cell off the grid does nothing.
    Receive(Payload(1350, 0, Body().U16(MakeItemCode(ITEM_CAT_WEAPON, 60)).U8(1)));
    Receive(Payload(1352, 0, Body().U8(30)));
    int nItems = 0;
    for (const CItem& item : Trade().m_PartnerGrid.m_Items) nItems += HasItem(item);
    // Two items were added and one withdrawn in the table above; the unknown code and cell 30
    // changed nothing.
    EXPECT_EQ(nItems, 1);
}

TEST_F(TradeTest, TheItemsArriveIntoReservedPlacesOrNotAtAll)
{
    // An item wider and taller than one cell makes the placement find room for a whole block, not
    // just for a single free cell.
    const uint16_t wBig = CodeOfSize(2, 2);
    Bind();
    Open();
    Receive(Payload(1350, 0, Body().U16(wBig).U8(1)));
    Receive(Payload(1350, 0, Body().U16(wBig).U8(1)));
    Receive(Payload(1386, 0));
    const std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    // Eight bytes come before the body, then four for the result and one for the number of pairs,
    // which makes 13. Two items add two bytes each, so 17 in all.
    ASSERT_EQ(sent[0].size(), 13u + 4u) << "one pair per item";
    EXPECT_EQ(sent[0][8], 1);
    EXPECT_EQ(sent[0][12], 2);
    // Each pair is an item's index followed by its inventory place, so the places of the two pairs
    // are in bytes 14 and 16. Equal values would mean that the second search did not see the place
    // reserved for the first item.
    EXPECT_NE(sent[0][14], sent[0][16]) << "two places, not one place twice";
    // Nothing stayed reserved.
    int nIndex = -1;
    ASSERT_TRUE(m_Root.m_Inventory.FindFreeCell(&nIndex, Trade().m_PartnerGrid.m_Items[0]));
    EXPECT_EQ(nIndex, 0);

    // A full inventory: placement 0 and line 365, both approvals off.
    for (int i = 0; i < INVEN_CELLS; ++i) Put(i, ITEM_CAT_CONSUMABLE, 1);
    m_Root.m_Inventory.m_bBound = 0;
    Bind();
    Trade().SetApprovals(1, 1);
    Receive(Payload(1386, 0));
    // Result 0 with no pairs: when the items do not fit, no partial list is sent.
    EXPECT_EQ(m_Sent.Take(), std::vector<Bytes>{Payload(1387, 0, Body().U32(0).U8(0))});
    EXPECT_EQ(ChatLines().back(), "L365");
    EXPECT_EQ(Trade().IsOwnApproved(), 0);
}

TEST_F(TradeTest, CompletionMovesTheItemsAndSettlesTheGoldWithinItsLimits)
{
    Put(0, ITEM_CAT_WEAPON, 0);
    Bind();
    Open();
    // Registers the weapon at position 0 directly, without the request and its permit; it is the
    // item given away at completion.
    Trade().m_anRegistered[0] = 0;
    Receive(Payload(1350, 0, Body().U16(MakeItemCode(ITEM_CAT_WEAPON, 1)).U8(1)));
    Receive(Payload(1350, 0, Body().U16(MakeItemCode(ITEM_CAT_WEAPON, 2)).U8(1)));
    Trade().m_dwPartnerGold = 500;
    Trade().m_dwOwnGold = 200;
    m_Me.m_Values.dwGold = 1000;
    Receive(Payload(1360, 0));
    int nItems = 0;
    for (int i = 0; i < INVEN_CELLS; ++i) nItems += HasItem(m_Me.m_aInventory[i]);
    EXPECT_EQ(nItems, 2);  // one given, two received
    // Cell 0 may be filled again by a received item, so only the old weapon's code is ruled out.
    EXPECT_FALSE(HasItem(m_Me.m_aInventory[0]) && m_Me.m_aInventory[0].m_ItemData.m_wCode == MakeItemCode(ITEM_CAT_WEAPON, 0));
    // 1000 + 500 received - 200 given is 1300.
    EXPECT_EQ(m_Me.m_Values.dwGold, 1300u);
    EXPECT_FALSE(Trade().IsVisible());
    EXPECT_EQ(Trade().m_dwPartnerId, 0u);
    EXPECT_EQ(ChatLines().back(), "L369");

    struct Gold {
        uint32_t own, partner, mine, after;
    };
    // The sum is capped before the own offer is taken off. In the last row 4294967295 + 4294967295
    // is held at 4294967295 and then loses 5, giving 4294967290; capping at the end would leave
    // 4294967295. In the second row 100 - 300 stops at 0 instead of wrapping round.
    const Gold limits[] = {{4294967000u, 1000, 0, 4294967295u}, {100, 0, 300, 0}, {4294967295u, 4294967295u, 5, 4294967290u}};
    for (const Gold& g : limits) {
        // Completion closed the window and forgot the partner, so each row needs a newly opened
        // trade.
        Open();
        m_Me.m_Values.dwGold = g.own;
        Trade().m_dwPartnerGold = g.partner;
        Trade().m_dwOwnGold = g.mine;
        Receive(Payload(1360, 0));
        EXPECT_EQ(m_Me.m_Values.dwGold, g.after) << g.own << " + " << g.partner << " - " << g.mine;
    }
}

TEST_F(TradeTest, CloseAndGoldRefuseWhileApprovedAndTheGoldDialogChecksItsAmount)
{
    Bind();
    Open();
    Trade().SetApprovals(1, 0);
    Click(Trade().m_CloseButton);
    EXPECT_EQ(ChatLines(), std::vector<std::string>{"L904"});
    EXPECT_TRUE(Trade().IsVisible());
    Click(Trade().m_GoldButton);
    EXPECT_EQ(ChatLines().back(), "L907");
    Trade().SetApprovals(0, 0);
    // With the approval gone, gold that is already offered is the next reason to refuse: L905
    // instead of L907.
    Trade().m_dwOwnGold = 5;
    Click(Trade().m_GoldButton);
    EXPECT_EQ(ChatLines().back(), "L905");
    Trade().m_dwOwnGold = 0;

    // The partner's approval ignores the mouse.
    Click(Trade().m_PartnerApproval);
    EXPECT_EQ(Trade().IsPartnerApproved(), 0);

    EXPECT_EQ(ParseTradeGold("0"), 0u);
    EXPECT_EQ(ParseTradeGold(""), 0u);
    EXPECT_EQ(ParseTradeGold("-5"), 0u);
    // A number too large for 32 bits is held at the maximum and does not wrap; empty text, zero
    // and negative amounts all give 0.
    EXPECT_EQ(ParseTradeGold("99999999999"), 4294967295u);
    EXPECT_EQ(ParseTradeGold("1234"), 1234u);
    m_Me.m_Values.dwGold = 1000;
    Click(Trade().m_GoldButton);
    ASSERT_TRUE(m_Root.m_InputDlg.IsVisible());
    EXPECT_EQ(m_Root.m_pModal, &m_Root.m_InputDlg);
    TradeGoldInputCallback();  // nothing typed: stays
    EXPECT_TRUE(m_Root.m_InputDlg.IsVisible());
    EXPECT_TRUE(m_Sent.Take().empty());

    MoneyDialogCancelCallback();
    EXPECT_EQ(m_Root.m_bModalMode, 0);

    // The own approval toggles through the root and is told.
    Click(Trade().m_OwnApproval);
    Click(Trade().m_OwnApproval);
    // Each click sends the state it has just reached, so two clicks send 1 and then 0.
    EXPECT_EQ(m_Sent.Take(), (std::vector<Bytes>{Payload(1351, 0, Body().U8(1)), Payload(1351, 0, Body().U8(0))}));
}

TEST_F(TradeTest, CloseAllCancelsARunningTradeWithdrawingTheApprovalFirst)
{
    Bind();
    Open();
    Trade().SetApprovals(1, 0);
    m_Root.CloseAll(1);
    // The order counts: the approval is withdrawn with 1351 and value 0 before 1364 cancels the
    // trade.
    EXPECT_EQ(m_Sent.Take(), (std::vector<Bytes>{Payload(1351, 0, Body().U8(0)), Payload(1364, 0)}));
    EXPECT_FALSE(Trade().IsVisible());
    // The partner's cancel names the partner and closes the window.
    Open();
    Receive(Payload(1364, 0));
    EXPECT_EQ(ChatLines().back(), "L364");
    EXPECT_FALSE(Trade().IsVisible());
}

TEST_F(TradeTest, RequestsAreBuiltByteForByteAtTheCataloguesSizes)
{
    m_Me.m_Values.dwGold = 50;
    SendTradeAcceptMsg(5);
    SendTradeRefuseMsg(6, 1);
    // The arguments are cell 7 and then inventory index 40, while the message holds the index
    // first, so the expected bytes are 40 and 7.
    SendTradeItemRegisterMsg(7, 40);
    SendTradeConfirmMsg(1);
    // The character has 50, so the request for 80 is expected to carry 50.
    SendTradeGoldRegisterMsg(80);  // never more than the own gold
    SendTradeCancelMsg();
    SendTradePlacementMsg();
    // A list is sent as result 1, the number of pairs and then each pair in order; the call
    // without a list sends result 0 and no pairs.
    SendTradePlacementListMsg({{0, 12}, {5, 30}});
    const std::vector<Bytes> expected = {
        Payload(1346, 0, Body().U32(5)),          Payload(1347, 0, Body().U32(6).U8(1)),
        Payload(1348, 0, Body().U8(40).U8(7)),     Payload(1351, 0, Body().U8(1)),
        Payload(1361, 0, Body().U32(50)),          Payload(1364, 0),
        Payload(1387, 0, Body().U32(0).U8(0)),     Payload(1387, 0, Body().U32(1).U8(2).U8(0).U8(12).U8(5).U8(30)),
    };
    const std::vector<Bytes> sent = m_Sent.Take();
    EXPECT_EQ(sent, expected);
    for (const Bytes& b : sent) {
        const MsgCatalogueEntry* pEntry = FindClientRequest(CodeOf(b));
        // Stops the test at a code the catalogue does not know, since the entry is read right
        // after.
        ASSERT_NE(pEntry, nullptr);
        // For a variable message the catalogue size is a minimum. The placement answer needs this:
        // it is 13 bytes without pairs and 17 with two.
        if (pEntry->bVariable)
            EXPECT_GE(int(b.size()), pEntry->nSize);
        else
            EXPECT_EQ(int(b.size()), pEntry->nSize) << CodeOf(b);
    }
}

}  // namespace
