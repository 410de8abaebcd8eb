// The NPC shop: its pages, the prices it asks and pays in 64 bits, the items it refuses, and the
// purchase and sale from the question to the permit.

#include "net/msgcatalogue.h"
#include "tests/ui/itemwindow_fixture.h"
#include "tools/writers/nfc_writer.h"
#include "ui/UINpcDlg.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t NPC_ID = 9301;

// Starts a test with the shop already filled: SetUp loads three NPC tables and runs menu 0 of the
// first, so a test begins on table 0, page 0. Use switches to another table, PressCell takes the
// place of the mouse, and the server's permits are handed straight to their receivers.
class NpcShopTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        Make(m_Root.m_NpcDlg, "tradesel.inf");
        Make(m_Root.m_NpcShop, "tradeitm.inf");
        Make(m_Root.m_Inventory, "inventory.inf");
        m_Root.m_NpcShop.Show(false);
        m_Objects = std::make_unique<CObjectManager>();
        g_pObjectManager = m_Objects.get();
        NfcNpc merchant;
        merchant.menuCodes = {0};
        // Page kinds in the order of the pages; -1 ends the list.
        merchant.pageValues = {0, 1, -1};
        merchant.pages[0] = {{ITEM_CAT_WEAPON, 0, 1}, {ITEM_CAT_GENERAL, 9, 10}};
        merchant.pages[1] = {{ITEM_CAT_CONSUMABLE, 3, 20}};
        NfcNpc odd = merchant;
        // The -1 ends the list after kind 5, so the 2 behind it gets no tab.
        odd.pageValues = {5, -1, 2};
        NfcNpc bad = merchant;
        // 9 is no page kind. As the first value it leaves the shop without pages, even though 0
        // and 1 follow it.
        bad.pageValues = {9, 0, 1};
        ASSERT_EQ(m_Objects->ReadNpcTable(BuildNfc({merchant, odd, bad})), 1);
        Use(0);
    }
    void TearDown() override
    {
        // The global is cleared first, so that it doesn't point at a destroyed manager during the
        // rest of the teardown.
        g_pObjectManager = nullptr;
        m_Objects.reset();
        ItemWindowTest::TearDown();
    }
    void Use(int nTable)
    {
        m_Root.m_NpcDlg.SetNpcEntry(NPC_ID, nTable, m_Objects->GetNpcTableEntry(nTable));
        m_Root.m_NpcDlg.RunMenu(0);
    }
    CUINpcShop& Shop() { return m_Root.m_NpcShop; }
    // The flags mean different things by category: 1 on a weapon makes the shop refuse it, while a
    // bounty of ITEM_CAT_SPECIAL keeps its amount there.
    static CItem Item(int nCategory, int nIndex, uint32_t dwCount = 1, uint32_t dwFlags = 0)
    {
        ItemData d;
        d.Reset();
        d.m_wCode = MakeItemCode(nCategory, nIndex);
        d.m_dwCount = dwCount;
        d.m_dwFlags = dwFlags;
        return CItem(d);
    }
    // Presses on the shop grid's cell (column, row).
    void PressCell(int nColumn, int nRow)
    {
        // Cells lie 32 pixels apart across and 33 down, and 5 more puts the point inside. Cell (2,
        // 2) is pressed 69 right and 71 down from the grid's corner.
        const int x = Shop().m_Grid.m_rcAbsolute.left + 32 * nColumn + 5, y = Shop().m_Grid.m_rcAbsolute.top + 33 * nRow + 5;
        Shop().OnLButtonDown(&Shop().m_Grid, x, y);
    }
    std::unique_ptr<CObjectManager> m_Objects;
};

TEST_F(NpcShopTest, PagesFollowTheTablesKinds)
{
    struct Case {
        int table;
        std::vector<int> visible;  // tab kinds shown, in page order
    } cases[] = {{0, {0, 1}}, {1, {5}}, {2, {}}};
    for (const Case& c : cases) {
        Use(c.table);
        std::vector<int> shown;
        for (int k = 0; k < NPC_SHOP_PAGE_KINDS; ++k)
            if (Shop().m_aTabs[k].IsVisible()) shown.push_back(k);
        // m_anPageMap gives the page of a kind, so sorting by it puts the visible kinds into page
        // order.
        std::sort(shown.begin(), shown.end(), [&](int a, int b) { return Shop().m_anPageMap[a] < Shop().m_anPageMap[b]; });
        EXPECT_EQ(shown, c.visible) << "table " << c.table;
        EXPECT_EQ(Shop().m_nPagesShown, int(c.visible.size()));
        for (size_t i = 0; i < c.visible.size(); ++i) {
            const CUIButton& tab = Shop().m_aTabs[c.visible[i]];
            // The place follows the page and the title follows the kind: the lone kind 5 of table
            // 1 stands at 18, where kind 0 stood before, but is titled L488.
            EXPECT_EQ(tab.m_rcAbsolute.left, Shop().m_rcAbsolute.left + 18 + 41 * int(i));
            EXPECT_EQ(tab.m_nPressed, i == 0 ? 1 : 0);
            EXPECT_EQ(std::string(tab.m_szTitle), "L" + std::to_string(483 + c.visible[i]));
        }
    }
    EXPECT_TRUE(m_Root.m_Inventory.IsVisible()) << "the inventory opens beside the shop";
}

TEST_F(NpcShopTest, TabsSwitchPages)
{
    EXPECT_EQ(Shop().m_Grid.m_Cells[0].m_wCode, MakeItemCode(ITEM_CAT_WEAPON, 0));
    // Kind 1 is page 1 in table 0. The press alone switches the page, and the tab is passed as the
    // control, so the coordinates can be 0.
    Shop().OnLButtonDown(&Shop().m_aTabs[1], 0, 0);
    EXPECT_EQ(Shop().m_nPage, 1);
    EXPECT_EQ(Shop().m_aTabs[0].m_nPressed, 0);
    EXPECT_EQ(Shop().m_Grid.m_Cells[0].m_wCode, MakeItemCode(ITEM_CAT_CONSUMABLE, 3));
}

TEST_F(NpcShopTest, SalePricesRefusalsAndBuyPrices)
{
    // An ordinary item brings a quarter of its price, rounded down for one piece before the count
    // multiplies it: 30 / 4 is 7, so 7 pieces bring 49, where a quarter of the whole 210 would be
    // 52. The field line is the catalogue line of the question asked for the sale.
    struct Sale {
        CItem item;
        int64_t price;
        int line;
    } sales[] = {
        {Item(ITEM_CAT_GENERAL, 9, 10), 250, 850},       // a stack of 10 priced 100
        {Item(ITEM_CAT_CONSUMABLE, 3, 7), 7 * 7, 850},   // priced 30: 7 a piece
        {Item(ITEM_CAT_WEAPON, 0), 250, 853},            // priced 1000
        {Item(ITEM_CAT_SPECIAL, 0, 1, 5000), 5000, 851}, // a bounty pays its own amount
    };
    for (const Sale& s : sales) {
        int nLine = 0;
        EXPECT_EQ(GetNpcSalePrice(s.item, &nLine), s.price) << s.item.m_ItemData.m_wCode;
        EXPECT_EQ(nLine, s.line);
    }
    // A line of 0 means that the shop takes the item. Neighbouring cases fix the borders:
    // consumable 11 is refused and 10 accepted, and weapon 0 is refused with flag 1 and accepted
    // without it.
    struct Refusal {
        CItem item;
        int line;
    } refusals[] = {
        {Item(ITEM_CAT_WEAPON, 109), 846}, {Item(ITEM_CAT_WEAPON, 895), 846}, {Item(ITEM_CAT_ARMOUR, 183), 847},
        {Item(ITEM_CAT_ARMOUR, 840), 847}, {Item(ITEM_CAT_CONSUMABLE, 11), 848}, {Item(ITEM_CAT_GENERAL, 85), 848},
        {Item(ITEM_CAT_GENERAL, 86), 848}, {Item(ITEM_CAT_WEAPON, 0, 1, 1), 849}, {Item(ITEM_CAT_WEAPON, 0), 0},
        {Item(ITEM_CAT_CONSUMABLE, 10), 0},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(GetNpcSaleRefusal(r.item), r.line) << r.item.m_ItemData.m_wCode;
    EXPECT_EQ(GetNpcBuyPrice(Item(ITEM_CAT_CONSUMABLE, 3, 20)), 600);
    EXPECT_EQ(GetNpcBuyPrice(Item(ITEM_CAT_WEAPON, 0)), 1000);
    // Counts never wrap: 4294967295 pieces at 100 stay a 64-bit price.
    EXPECT_EQ(GetNpcBuyPrice(Item(ITEM_CAT_GENERAL, 9, 0xFFFFFFFFu)), 429496729500LL);
    // Both ends clamp: the negative sum becomes 0, and 4294967280 + 100 becomes 4294967295, where
    // 32-bit arithmetic would wrap.
    EXPECT_EQ(AddGoldSaturated(10, -429496729500LL), 0u);
    EXPECT_EQ(AddGoldSaturated(0xFFFFFFF0u, 100), 0xFFFFFFFFu);
}

TEST_F(NpcShopTest, APurchaseFromQuestionToPermit)
{
    m_Root.m_Inventory.AutoSort();
    PressCell(1, 0);  // the stack of 10 beside the one-cell-wide, three-cell-high weapon
    ASSERT_TRUE(Shop().m_ConfirmDlg.IsVisible());
    EXPECT_EQ(std::string(Shop().m_ConfirmDlg.m_szText), "L854");
    EXPECT_EQ(g_pfnCommDlgOk, &NpcShopBuyCallback);

    // The gold is checked when the question is answered. One coin short, the answer puts a refusal
    // into the same dialog, whose OK just closes it, and no request goes out.
    m_Me.m_Values.dwGold = 999;  // the stack costs 1000
    NpcShopBuyCallback();
    EXPECT_EQ(std::string(Shop().m_ConfirmDlg.m_szText), "L857");
    EXPECT_EQ(g_pfnCommDlgOk, &NpcShopCloseDialogCallback);
    EXPECT_TRUE(m_Sent.Take().empty());

    m_Me.m_Values.dwGold = 5000;
    // The refusal took over the dialog and its OK callback, so the cell is pressed again to bring
    // the question back.
    PressCell(1, 0);
    NpcShopBuyCallback();
    const std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Payload(TSMSG_REQUEST_COMMON_ITEM_BUY, 0, Body().U32(NPC_ID).U8(0).U8(1).U8(0)));
    // The pending mark holds back further requests until the permit clears it, which is why the
    // second answer below sends nothing.
    EXPECT_TRUE(g_HeldItem.m_bPending);
    EXPECT_TRUE(Shop().m_ConfirmDlg.IsVisible()) << "the question waits with its request";
    NpcShopBuyCallback();
    EXPECT_TRUE(m_Sent.Take().empty()) << "one request at a time";

    const Bytes permit = Payload(TSMSG_PERMIT_COMMON_ITEM_BUY_MSG, 0, Body().U8(0).U8(1));
    Receive_TS_PermitCommonItemBuyMsg(permit.data(), int(permit.size()));
    EXPECT_FALSE(g_HeldItem.m_bPending);
    EXPECT_FALSE(Shop().m_ConfirmDlg.IsVisible());
    // The permit carries no price. The 1000, 10 pieces at 100, is worked out on this side and is
    // gone from the 5000 once the permit is handled.
    EXPECT_EQ(m_Me.m_Values.dwGold, 4000u);
    EXPECT_EQ(m_Me.m_aInventory[0].m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_GENERAL, 9));
    EXPECT_EQ(m_Me.m_aInventory[0].m_ItemData.m_dwCount, 10u);
    EXPECT_EQ(ChatLines().back(), "L336");

    // Nothing waiting: only a log line.
    Receive_TS_PermitCommonItemBuyMsg(permit.data(), int(permit.size()));
    // A second charge for the same permit would leave 3000.
    EXPECT_EQ(m_Me.m_Values.dwGold, 4000u);
}

TEST_F(NpcShopTest, ASaleFromQuestionToPermit)
{
    Put(0, ITEM_CAT_GENERAL, 9, 0, 10);
    m_Root.m_Inventory.AutoSort();
    m_Root.m_Inventory.PickUpItem(m_Root.m_Inventory.m_rcGrid.left + 2, m_Root.m_Inventory.m_rcGrid.top + 2);
    ASSERT_TRUE(g_HeldItem.m_bHolding);
    // With an item in the hand, a press on the shop's grid offers it for sale instead of starting
    // a purchase.
    PressCell(2, 2);
    EXPECT_EQ(std::string(Shop().m_ConfirmDlg.m_szText), "L850");
    EXPECT_EQ(g_pfnCommDlgOk, &NpcShopSellCallback);
    NpcShopSellCallback();
    const std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Payload(TSMSG_REQUEST_ITEM_SELL, 0, Body().U32(NPC_ID).U8(0)));
    // Set after the request went out, so the sum is made when the permit arrives: 4294967280 + 250
    // passes the 32-bit limit and stops at 4294967295.
    m_Me.m_Values.dwGold = 0xFFFFFFF0u;
    // Unlike the permit of a purchase, this one brings the amount, 250, with it.
    const Bytes permit = Payload(TSMSG_PERMIT_ITEM_SELL_MSG, 0, Body().U32(250).U8(0));
    Receive_TS_PermitItemSellMsg(permit.data(), int(permit.size()));
    EXPECT_EQ(m_Me.m_Values.dwGold, 0xFFFFFFFFu) << "gold saturates";
    EXPECT_FALSE(g_HeldItem.m_bHolding);
    EXPECT_FALSE(g_HeldItem.m_bPending);
    EXPECT_FALSE(Shop().m_ConfirmDlg.IsVisible());
    EXPECT_EQ(ChatLines().back(), "L337");

    // A refused item asks nothing: both answers only close the question.
    Put(0, ITEM_CAT_CONSUMABLE, 11, 0, 5);
    Hold(0);
    PressCell(2, 2);
    EXPECT_EQ(std::string(Shop().m_ConfirmDlg.m_szText), "L848");
    EXPECT_EQ(g_pfnCommDlgOk, &NpcShopCloseDialogCallback);
    EXPECT_EQ(g_pfnCommDlgCancel, &NpcShopCloseDialogCallback);
}

}  // namespace
