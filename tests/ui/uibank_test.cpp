// The bank: where a held item may go, the moves in and within the bank and their permits, the
// close, the gold withdrawal and the server's list.

#include "net/msgcatalogue.h"
#include "tests/ui/itemwindow_fixture.h"
#include "tools/writers/itemlist_writer.h"
#include "ui/UIBank.h"

#include <gtest/gtest.h>

namespace {

// The tests act as both player and server: Press goes straight into the window's mouse handler,
// m_Sent.Take() shows which requests left, and the permit and list receivers are called directly
// as the answers. What the player holds lives in the global g_HeldItem, so a move is checked in
// three places: the hand, the bank's cells and the sent messages.
class BankTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        Make(m_Root.m_Inventory, "inventory.inf");
        Make(m_Root.m_InputDlg, "inputdlg.inf");
        m_Root.m_InputDlg.Create(RECT{11, 46, 150, 31}, RECT{4, 81, 82, 35}, RECT{86, 81, 82, 35}, nullptr, nullptr);
        m_Root.m_InputDlg.Show(false);
        Make(m_Root.m_Bank, "bank.inf");
        Bank().OnMoved(nullptr, 0, 0);
    }
    CUIBank& Bank() { return m_Root.m_Bank; }
    // The screen point of a bank cell's centre.
    POINT Cell(int nColumn, int nRow) const
    {
        // Cells are 32 pixels square and the 16 leads to the middle: column 4, row 1 gives left +
        // 144, top + 48. The grid rectangle is read on each call, so the point follows the window.
        const RECT& rc = m_Root.m_Bank.m_rcGrid;
        return {rc.left + 32 * nColumn + 16, rc.top + 32 * nRow + 16};
    }
    // Stores through PlaceListed, with no request and no hand involved. An index is 10 * row +
    // column, so 12 is column 2, row 1, and names the item's top left cell. The assertion leaves
    // only this helper when it fails; the calling test runs on.
    void Store(int nIndex, int nCategory, int nItem)
    {
        ItemData d;
        d.Reset();
        d.m_wCode = MakeItemCode(nCategory, nItem);
        ASSERT_TRUE(Bank().PlaceListed(nIndex, d));
    }
    // With an empty hand a press picks up the item under the point; with a full one it tries to
    // put the held item down there.
    void Press(POINT p) { Bank().OnLButtonDown(&Bank(), p.x, p.y); }
    // Weapon 0 (1 x 3 cells) held from the inventory.
    void HoldWeaponFromInventory()
    {
        // Slot 5 comes back as the first byte of the move requests, so the expected payloads
        // depend on it.
        Put(5, ITEM_CAT_WEAPON, 0);
        Hold(5);
    }
};

TEST_F(BankTest, PlacementTable)
{
    Store(0, ITEM_CAT_WEAPON, 1);   // column 0, rows 0-2
    Store(2, ITEM_CAT_WEAPON, 2);   // column 2, rows 0-2
    HoldWeaponFromInventory();      // a 1 x 3 item: the target row is the mouse row - 1
    // The target is 10 * (row - 1) + column for this item: the mouse at 5,5 gives 45. At 2,2 the
    // target is 12, whose rows 1 to 3 meet the item stored at 2, hence a swap. Row 10 still fits
    // in rows 9 to 11, the last of the page; row 11 would need a row 12, and row 0 would start at
    // -1.
    struct Case {
        int column, row;
        BankPlace place;
        int target, covered;
    } cases[] = {
        {5, 5, BankPlace::Free, 45, -1},   {0, 1, BankPlace::Swap, 0, 0},   {2, 2, BankPlace::Swap, 12, 2},
        {9, 10, BankPlace::Free, 99, -1},  {9, 11, BankPlace::Off, -1, -1}, {0, 0, BankPlace::Off, -1, -1},
    };
    for (const Case& c : cases) {
        int nTarget = -1, nCovered = -1;
        const POINT p = Cell(c.column, c.row);
        EXPECT_EQ(Bank().TestPlace(p.x, p.y, &nTarget, &nCovered), c.place) << c.column << "," << c.row;
        // Off has no target, so the -1 values of those rows are not compared.
        if (c.place != BankPlace::Off) {
            EXPECT_EQ(nTarget, c.target);
            EXPECT_EQ(nCovered, c.covered);
        }
    }
    // Two items overlapped: blocked. A 2 x 2 look does not exist in the test data, so widen with
    // a second stored item beside the first.
    Store(1, ITEM_CAT_WEAPON, 3);
    int nTarget = -1, nCovered = -1;
    // One column wide, the held weapon meets just the item at index 1, although columns 0 and 2
    // are taken as well. One covered item is still a swap.
    EXPECT_EQ(Bank().TestPlace(Cell(1, 1).x, Cell(1, 1).y, &nTarget, &nCovered), BankPlace::Swap);
    // The test armour of look 1 is 2 x 2: over columns 0 and 1 it covers two items.
    Put(6, ITEM_CAT_ARMOUR, 1);
    // From here the hand holds the armour, so the next two checks use a 2 x 2 footprint.
    Hold(6);
    EXPECT_EQ(Bank().TestPlace(Cell(1, 1).x, Cell(1, 1).y, &nTarget, &nCovered), BankPlace::Blocked);
    // The right edge: a 2 x 2 item anchored on the last column is off the page.
    EXPECT_EQ(Bank().TestPlace(Cell(9, 6).x + 16, Cell(9, 6).y, &nTarget, &nCovered), BankPlace::Off);
}

TEST_F(BankTest, MovesAskTheServerAndTheOwnPlaceDoesNot)
{
    Store(0, ITEM_CAT_WEAPON, 1);
    // Row 1 is the middle of the weapon: picking up works on any cell it covers, and the source
    // index is still its top cell, 0.
    Press(Cell(0, 1));
    ASSERT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_EQ(g_HeldItem.m_nSourceKind, HELD_BANK);
    EXPECT_EQ(g_HeldItem.m_nSourceIndex, 0);
    Press(Cell(0, 1));  // straight back
    EXPECT_FALSE(g_HeldItem.m_bHolding);
    EXPECT_EQ(Bank().Item(0).m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 1));
    EXPECT_TRUE(m_Sent.Take().empty());

    Press(Cell(0, 1));
    Press(Cell(4, 1));
    std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    // The body is source, target and covered index, where 255 says that nothing is covered. The
    // swap test has a real index in the third byte.
    EXPECT_EQ(sent[0], Payload(TSMSG_REQUEST_MOVE_FROM_BANK_TO_BANK, 0, Body().U8(0).U8(4).U8(255)));
    EXPECT_TRUE(g_HeldItem.m_bPending);
    // A permit has no body here, so the held item's source kind decides whether it answers the
    // waiting move. One for the other route must change nothing, or the item would land without
    // its own permit.
    Receive_TS_PermitMoveFromInvenToBank(nullptr, 0);  // the hand came from the bank
    EXPECT_TRUE(g_HeldItem.m_bHolding);
    Receive_TS_PermitMoveFromBankToBank(nullptr, 0);
    EXPECT_FALSE(g_HeldItem.m_bHolding);
    EXPECT_FALSE(g_HeldItem.m_bPending);
    // The item reaches its new cell with the permit, not with the press; until then it stays in
    // the hand, marked pending.
    EXPECT_EQ(Bank().Item(4).m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 1));

    HoldWeaponFromInventory();
    Press(Cell(7, 1));
    sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Payload(TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK, 0, Body().U8(5).U8(7).U8(255)));
    Receive_TS_PermitMoveFromBankToBank(nullptr, 0);  // the hand came from the inventory
    EXPECT_TRUE(g_HeldItem.m_bPending);
    Receive_TS_PermitMoveFromInvenToBank(nullptr, 0);
    EXPECT_EQ(Bank().Item(7).m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 0));
}

TEST_F(BankTest, ASwapLeavesTheDisplacedItemInTheHandAtTheBuffer)
{
    Store(0, ITEM_CAT_WEAPON, 1);
    HoldWeaponFromInventory();
    Press(Cell(0, 1));
    const std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    // From slot 5 to index 0, covering the item at index 0. The last byte is 0 and not 255, which
    // tells the server that an item is displaced.
    EXPECT_EQ(sent[0], Payload(TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK, 0, Body().U8(5).U8(0).U8(0)));
    Receive_TS_PermitMoveFromInvenToBank(nullptr, 0);
    EXPECT_EQ(Bank().Item(0).m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 0));
    EXPECT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_FALSE(g_HeldItem.m_bPending);
    EXPECT_EQ(g_HeldItem.m_nSourceKind, HELD_BANK);
    // The displaced item no longer has a cell, so its source is the hand's own index. Its next
    // move then names that index instead of the cell it came from.
    EXPECT_EQ(g_HeldItem.m_nSourceIndex, BANK_HAND_INDEX);
    EXPECT_EQ(g_HeldItem.m_Item.m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 1));
}

TEST_F(BankTest, TheBasicConsumableStaysOutAndNothingMovesWhilePending)
{
    Put(5, ITEM_CAT_CONSUMABLE, 11, 0, 3);
    Hold(5);
    Press(Cell(3, 3));
    EXPECT_TRUE(m_Sent.Take().empty());
    // The refusal is made on the client: no request goes out, and the player gets a chat line in
    // its own colour.
    EXPECT_EQ(ChatLines().back(), "L1334");
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0x00BAFFu);
    HoldWeaponFromInventory();
    // Pending is set by hand here, in place of a real request. The same cell and a permitted item
    // are used, so the flag alone holds the press back.
    g_HeldItem.m_bPending = 1;
    Press(Cell(3, 3));
    EXPECT_TRUE(m_Sent.Take().empty());
}

TEST_F(BankTest, CloseSendsNothingWhileARequestWaits)
{
    Store(0, ITEM_CAT_WEAPON, 1);
    Bank().m_dwGold = 500;
    g_HeldItem.m_bPending = 1;
    Bank().Close();
    // Closing still clears the gold and the cells while a request waits; only the message is held
    // back. A cell state of -1 is an empty cell.
    EXPECT_TRUE(m_Sent.Take().empty());
    EXPECT_EQ(Bank().m_dwGold, 0u);
    EXPECT_EQ(Bank().m_Cells[0].m_nState, -1);
    g_HeldItem.m_bPending = 0;
    Bank().Show(true);
    Bank().Close();
    const std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Payload(TSMSG_BANK_CLOSE, 0));
}

TEST_F(BankTest, Withdrawals)
{
    struct Case {
        const char* text;
        uint32_t bank;
        bool taken;
        uint32_t amount;
    } cases[] = {
        {"0", 1000, false, 0},          {"-5", 1000, false, 0},         {"abc", 1000, false, 0},
        {"4294967296", 0xFFFFFFFFu, true, 0xFFFFFFFFu},                  {"1001", 1000, false, 0},
        {"1000", 1000, true, 1000},     {"250", 1000, true, 250},
    };
    for (const Case& c : cases) {
        Bank().m_dwGold = c.bank;
        // Starting from zero lets the player's gold be compared with the amount itself and leaves
        // room for the largest case.
        m_Me.m_Values.dwGold = 0;
        m_Root.m_InputDlg.Show(true);
        EXPECT_EQ(Bank().Withdraw(c.text), int(c.taken)) << c.text;
        const std::vector<Bytes> sent = m_Sent.Take();
        // A refused text leaves the dialog open for another try; an accepted one closes it.
        EXPECT_EQ(m_Root.m_InputDlg.IsVisible(), !c.taken) << c.text;
        if (!c.taken) {
            EXPECT_TRUE(sent.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.text;
        EXPECT_EQ(sent[0], Payload(TSMSG_BANK_MONEY, 0, Body().U32(c.amount).U32(0)));
        // Both sums change with the request itself; no answer from the server is played in
        // between.
        EXPECT_EQ(Bank().m_dwGold, c.bank - c.amount);
        EXPECT_EQ(m_Me.m_Values.dwGold, c.amount);
    }
}

TEST_F(BankTest, TheServersListFillsTheBankAndDropsWhatDoesNotFit)
{
    itemlist::List list;
    // The second byte of an entry holds the position in its upper seven bits, with the lowest bit
    // set throughout: position 3 is 7. Weapons take three rows, so the one at 20 fills 20, 30 and
    // 40 and leaves no room at 30, and one at 119, in the last row, would need two rows more.
    list.list1 = {
        {MakeItemCode(ITEM_CAT_GENERAL, 9), uint8_t(3 << 1 | 1), 10, 0, 0, 0},
        {MakeItemCode(ITEM_CAT_WEAPON, 0), uint8_t(20 << 1 | 1), 0, 0, 0, 0},
        {MakeItemCode(ITEM_CAT_WEAPON, 1), uint8_t(30 << 1 | 1), 0, 0, 0, 0},    // over the first weapon
        {MakeItemCode(ITEM_CAT_WEAPON, 2), uint8_t(125 << 1 | 1), 0, 0, 0, 0},   // past the buffer
        {MakeItemCode(ITEM_CAT_WEAPON, 3), uint8_t(119 << 1 | 1), 0, 0, 0, 0},   // runs off the bottom
        {MakeItemCode(ITEM_CAT_WEAPON, 4), uint8_t(120 << 1 | 1), 0, 0, 0, 0},   // into the hand
    };
    const std::vector<uint8_t> items = itemlist::Build(list);
    // The gold comes first as four bytes, then the item list.
    Bytes body = Body().U32(777);
    body.insert(body.end(), items.begin(), items.end());
    const Bytes msg = Payload(TSMSG_BANK_ITEM_LIST, 0, body);
    Receive_TS_BankItemList(msg.data(), int(msg.size()));
    EXPECT_EQ(Bank().m_dwGold, 777u);
    EXPECT_EQ(Bank().Item(3).m_ItemData.m_dwCount, 10u);
    EXPECT_EQ(Bank().Item(20).m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 0));
    EXPECT_EQ(Bank().Item(30).m_ItemData.m_wCode, ITEM_CODE_NONE);
    EXPECT_EQ(Bank().Item(119).m_ItemData.m_wCode, ITEM_CODE_NONE);
    // Each covered cell points to the item of the top cell. The dropped weapon must not have taken
    // this one over.
    EXPECT_EQ(Bank().m_Cells[30].m_pItem, &Bank().Item(20));
    EXPECT_TRUE(g_HeldItem.m_bHolding);
    EXPECT_EQ(g_HeldItem.m_nSourceIndex, BANK_HAND_INDEX);
    EXPECT_EQ(g_HeldItem.m_Item.m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 4));
    // Two bytes cannot even hold the gold, so the length has to be checked before anything is
    // stored.
    const Bytes cut = Payload(TSMSG_BANK_ITEM_LIST, 0, Body().U16(1));
    Receive_TS_BankItemList(cut.data(), int(cut.size()));
    EXPECT_EQ(Bank().m_dwGold, 777u) << "a cut message changes nothing";
}

}  // namespace
