// The chat-room and shop-room windows: saying, the flood rule, members and the title count,
// leaving, the stall's goods, purchases and the owner's edits with their echoes.

#include "tests/ui/room_fixture.h"

#include "net/roommessages.h"
#include "ui/UIChatRoom.h"

#include <cstring>

namespace {

// Opens the two windows directly, without a board or a join answer, so the tests can choose owner,
// members and goods freely. Tests that need a board add it themselves.
class RoomWindows : public RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        // The mute and the flood count belong to the system chat, and the room windows obey them.
        // A mute left on would make Say send nothing.
        m_Root.m_SysChat.m_bMuted = 0;
        m_Root.m_SysChat.m_nFloodCount = 0;
    }
    CUIChatRoom& Chat() { return m_Root.m_ChatRoom; }
    CUIShopRoom& Shop() { return m_Root.m_ShopRoom; }
    // Clears the old members first, so a test may call it again with another owner. The title
    // passed to Open says 1/8 whatever the length of the list, which is why the test of the count
    // starts with a single member.
    void OpenChat(int32_t nOwner, std::initializer_list<const char*> members)
    {
        Chat().ClearEntries();
        for (const char* m : members) Chat().AddEntry(m);
        Chat().m_nOwnerId = nOwner;
        Chat().Open("talk (1/8)", 0);
    }
    // Takes the way of a typed line: the text goes into the window's input and Return arrives with
    // that input as its sender, so trimming, mute and flood checks run as in play.
    void Say(CUIRoomWnd& wnd, const char* pszText)
    {
        wnd.m_Input.SetText(pszText);
        wnd.OnKeyDown(&wnd.m_Input, VK_RETURN);
    }
    // A stall of the owner with goods in slots 0 (price 300) and 5 (price 2000).
    void OpenStall(int32_t nOwner)
    {
        Shop().ClearEntries();
        Shop().AddEntry(nOwner == int32_t(OWN_ID) ? "Me" : "Wanderer");
        Shop().m_nOwnerId = nOwner;
        Shop().Open("stall (1/8)");
        // Each tuple holds slot, price and inventory position. Slot 0 gets the item made from
        // index 1 and points to position 4, slot 5 gets index 6 and position 9.
        for (auto [slot, price, pos] : {std::tuple{0, 300u, 4}, std::tuple{5, 2000u, 9}}) {
            SaleRecord rec;
            rec.wCode = MakeItemCode(0, uint16_t(slot + 1));
            rec.bySlot = uint8_t(slot);
            rec.byInvenPos = uint8_t(pos);
            rec.dwPrice = price;
            Shop().RegisterSaleItem(rec);
            // The item is put into the own inventory even when the stall belongs to someone else,
            // so tests of a buyer overwrite the cells before they count on free space.
            g_pMyPlayer->m_aInventory[pos].m_ItemData.m_wCode = rec.wCode;
        }
        BindInventory();
    }
    // Aims 3 pixels inside the cell. The press goes straight to the window and passes by the
    // root's hit test and modal mode, so when it is refused, the stall itself refused it.
    void PressSlot(int nSlot)
    {
        const RECT rc = Shop().m_Grid.CellRect(Shop().m_rcAbsolute.left, Shop().m_rcAbsolute.top, nSlot);
        Shop().OnLButtonDown(&Shop(), rc.left + 3, rc.top + 3);
    }
    void RightPressSlot(int nSlot)
    {
        const RECT rc = Shop().m_Grid.CellRect(Shop().m_rcAbsolute.left, Shop().m_rcAbsolute.top, nSlot);
        Shop().OnRButtonDown(&Shop(), rc.left + 3, rc.top + 3);
    }
};

// The room is named by its owner's id, and the buyer by name. Comparing that name with the own one
// is how a client learns whether it was the buyer.
Bytes Sold(uint32_t dwRoom, uint8_t bySlot, const char* pszBuyer)
{
    return Payload(TSMSG_TRADE_ROOM_ITEM_SOLD, 0, Body().U32(dwRoom).U8(bySlot).Text(pszBuyer, 19).U8(1));
}

}  // namespace

TEST_F(RoomWindows, SayingIsFilteredTrimmedAndRefusedWhileMuted)
{
    OpenChat(20, {"Wanderer", "Me"});
    Say(Chat(), "   hello");
    Say(Chat(), "    ");
    // "Me : " and "hello" have 5 bytes each, hence the length 10 with no closing zero. The single
    // entry also shows that the line of blanks was dropped. Reading the sent messages empties the
    // list, so the next check starts fresh.
    EXPECT_EQ(Sent(), std::vector<Bytes>{Payload(TSMSG_CHAT_ROOM_SAY, OWN_ID, Body().U32(20).U8(10).Text("Me : hello", 10))});
    m_Root.m_SysChat.m_bMuted = 1;
    Say(Chat(), "quiet");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RoomWindows, TenLinesWithinFiveSecondsMuteForFiveSeconds)
{
    struct Case {
        DWORD dwStep;
        bool bMuted;
    };
    // Ten lines have nine gaps between them. At 500 ms they span 4,500 ms, inside the five
    // seconds, and at 660 ms they span 5,940 ms, outside them.
    for (const Case& c : {Case{500, true}, Case{660, false}}) {
        SCOPED_TRACE(c.dwStep);
        // The first row ends muted, so without this reset the second one couldn't send a line.
        m_Root.m_SysChat.m_bMuted = 0;
        m_Root.m_SysChat.m_nFloodCount = 0;
        OpenChat(20, {"Wanderer", "Me"});
        const int nLinesBefore = Chat().m_Log.m_nLineCount;
        for (int i = 0; i < ROOM_FLOOD_LINES; ++i) {
            if (i) AdvanceTestClock(c.dwStep);
            Say(Chat(), "line");
        }
        // The line that triggers the mute is still sent; the mute applies from the next one on.
        EXPECT_EQ(Sent().size(), size_t(ROOM_FLOOD_LINES));
        EXPECT_EQ(m_Root.m_SysChat.m_bMuted, c.bMuted ? 1 : 0);
        // Saying a line doesn't add it to the log here, so in this loop growth comes from the mute
        // notice alone.
        EXPECT_EQ(Chat().m_Log.m_nLineCount > nLinesBefore, c.bMuted) << "line 1316 in the room's own log";
        Say(Chat(), "one more");
        EXPECT_EQ(Sent().size(), c.bMuted ? 0u : 1u);
    }
    // Timer 1125 lifts the mute.
    m_Root.m_SysChat.m_bMuted = 1;
    // The timer procedure is called directly, since moving the test clock doesn't by itself show
    // that this timer fires.
    CUISysChat::OnMuteTimer(nullptr, 0, ROOM_MUTE_TIMER_ID, 0);
    EXPECT_EQ(m_Root.m_SysChat.m_bMuted, 0);
}

TEST_F(RoomWindows, TitleCountFollowsTheMembersAndTheOwnerLeavingClosesTheRoom)
{
    OpenChat(20, {"Wanderer"});
    EXPECT_STREQ(Chat().m_szTitle, "talk (1/8)");
    Chat().AddEntry("Me");
    Chat().AddEntry("Runner");
    Chat().AddEntry("Runner");
    // Four calls give three members because the second "Runner" is a duplicate and isn't counted
    // again. Deleting an unknown name is likewise ignored, so the two deletions below lower the
    // count by one, to 2.
    EXPECT_STREQ(Chat().m_szTitle, "talk (3/8)");
    Chat().DeleteEntry("Runner");
    Chat().DeleteEntry("Nobody");
    EXPECT_STREQ(Chat().m_szTitle, "talk (2/8)");
    // A member enters through the server and is named in the log.
    Deliver(Receive_TS_ChatRoomMemberEnter, Payload(TSMSG_CHAT_ROOM_MEMBER_ENTER, 0, Body().U32(21)));
    // The message holds just the id 21; the name is looked up from the player with that id and put
    // at the end of the list.
    EXPECT_EQ(Chat().m_Members, (std::vector<std::string>{"Wanderer", "Me", "Runner"}));
    EXPECT_STREQ(Chat().m_szTitle, "talk (3/8)");
    // The owner's name leaving ends the room.
    Deliver(Receive_TS_ChatRoomMemberLeave, Payload(TSMSG_CHAT_ROOM_MEMBER_LEAVE, 0, Body().U32(20)));
    EXPECT_FALSE(Chat().IsVisible());
    EXPECT_TRUE(LogHas(MessageLine(1319)));
}

TEST_F(RoomWindows, VisitorLeavesAtOnceOwnerAfterTheQuestion)
{
    OpenChat(20, {"Wanderer", "Me"});
    Chat().OnKeyDown(&Chat().m_Input, VK_ESCAPE);
    // A visitor doesn't wait for the server: the request is sent and the window closes in the same
    // step.
    EXPECT_EQ(Sent(), std::vector<Bytes>{Payload(TSMSG_LEAVE_CHAT_ROOM, OWN_ID, Body().U32(20))});
    EXPECT_FALSE(Chat().IsVisible());

    // The owner's case needs a real board, because leaving has to remove it as well, and that is
    // checked at the end.
    ASSERT_EQ(m_Rooms.AddRoom(new CChatRoom(int32_t(OWN_ID), "talk", 0)), 1);
    OpenChat(int32_t(OWN_ID), {"Me", "Wanderer"});
    Chat().OnKeyDown(&Chat().m_Input, VK_ESCAPE);
    CUICommDlg& dlg = m_Root.m_CommDlg;
    ASSERT_TRUE(dlg.IsVisible());
    EXPECT_EQ(m_Root.m_pModal, &dlg);
    EXPECT_STREQ(dlg.m_szText, MessageLine(1318));
    EXPECT_TRUE(Sent().empty());
    // Cancel: the question goes, modal mode ends, the room takes presses again.
    dlg.OnKeyDown(&dlg, VK_ESCAPE);
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_EQ(m_Root.m_bModalMode, 0);
    EXPECT_TRUE(Chat().IsVisible());
    // A point inside the room, used to check that input reaches it again. If modal mode were still
    // on after the cancel, the hit test couldn't be relied on to return a control of the room.
    const int x = Chat().m_rcAbsolute.left + 30, y = Chat().m_rcAbsolute.top + 60;
    m_Root.OnMouseMove(x, y);
    EXPECT_EQ(m_Root.HitTest(x, y)->GetOwner(), &Chat());
    EXPECT_NE(m_Root.m_pHovered, nullptr);
    // OK: the leave goes out and the own board with it.
    Chat().OnKeyDown(&Chat().m_Input, VK_ESCAPE);
    dlg.OnKeyDown(&dlg, VK_RETURN);
    EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_LEAVE_CHAT_ROOM});
    EXPECT_EQ(m_Rooms.FindRoom(int32_t(OWN_ID)), nullptr);
    // Unlike a visitor's window, the owner's is marked as leaving and its end is checked after the
    // server has reported the leave of the own id.
    EXPECT_EQ(Chat().m_bLeaving, 1);
    Deliver(Receive_TS_ChatRoomMemberLeave, Payload(TSMSG_CHAT_ROOM_MEMBER_LEAVE, 0, Body().U32(OWN_ID)));
    EXPECT_FALSE(Chat().IsVisible());
}

TEST_F(RoomWindows, ItemSoldOnTheOwnersTheBuyersAndAThirdClientsSide)
{
    // Owner: the item leaves the inventory and the price is added (saturating).
    OpenStall(int32_t(OWN_ID));
    // 4,294,967,000 plus the price of 300 is 5 above the largest 32-bit value. The sum has to stop
    // at 4,294,967,295; plain unsigned addition would wrap to 4 and wipe out the player's gold.
    g_pMyPlayer->m_Values.dwGold = 4294967000u;
    Deliver(Receive_TS_TradeRoomItemSold, Sold(OWN_ID, 0, "Wanderer"));
    EXPECT_EQ(g_pMyPlayer->m_Values.dwGold, 4294967295u);
    // Codes from ITEM_CODE_NONE upwards count as empty, so an empty cell is tested with a
    // comparison and not with equality.
    EXPECT_GE(g_pMyPlayer->m_aInventory[4].m_ItemData.m_wCode, ITEM_CODE_NONE);
    EXPECT_FALSE(Shop().m_Grid.IsTaken(0));
    // A free slot sells nothing.
    Deliver(Receive_TS_TradeRoomItemSold, Sold(OWN_ID, 0, "Wanderer"));
    EXPECT_EQ(g_pMyPlayer->m_Values.dwGold, 4294967295u);

    // Buyer: the purchase question, OK, the request with the chosen cell, then the sale.
    OpenStall(20);
    // Frees all 96 cells, so the first free one is cell 0. That is the second byte of the purchase
    // request below and the place where the item must appear.
    for (int i = 0; i < 96; ++i) g_pMyPlayer->m_aInventory[i].m_ItemData.m_wCode = ITEM_CODE_NONE;
    BindInventory();
    g_pMyPlayer->m_Values.dwGold = 2500;
    PressSlot(5);
    ASSERT_TRUE(m_Root.m_CommDlg.IsVisible());
    EXPECT_STREQ(m_Root.m_CommDlg.m_szText, "2,000 \xB0\xF1\xB5\xE5\xC0\xD4\xB4\xCF\xB4\xD9. \xB1\xB8\xC0\xD4\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?");
    g_pfnCommDlgOk();
    EXPECT_EQ(Sent(), std::vector<Bytes>{Payload(TSMSG_TRADE_ROOM_BUY, OWN_ID, Body().U8(5).U8(0).U32(20))});
    // Two flags guard the purchase: one on the stall against a second purchase, and the held
    // item's flag, which the owner's edits use as well. The sale message has to clear both, or the
    // player couldn't buy again.
    EXPECT_EQ(Shop().m_bPurchasePending, 1);
    EXPECT_EQ(g_HeldItem.m_bPending, 1);
    // Slot 0 costs 300 and the player could pay for it, so the pending purchase is what stops the
    // question from opening.
    PressSlot(0);
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible()) << "no second purchase while one is pending";
    EXPECT_TRUE(Sent().empty());
    Deliver(Receive_TS_TradeRoomItemSold, Sold(20, 5, "Me"));
    EXPECT_EQ(Shop().m_bPurchasePending, 0);
    EXPECT_EQ(g_HeldItem.m_bPending, 0);
    // 2,500 less the price of 2,000. The item below has index 6 because the goods are numbered by
    // slot plus one.
    EXPECT_EQ(g_pMyPlayer->m_Values.dwGold, 500u);
    EXPECT_EQ(g_pMyPlayer->m_aInventory[0].m_ItemData.m_wCode, MakeItemCode(0, 6));

    // A third client had the sold slot selected: its question goes.
    PressSlot(0);
    ASSERT_TRUE(m_Root.m_CommDlg.IsVisible());
    // The buyer's name isn't the own one, so gold stays at 500 while the slot is emptied. The open
    // question must close too, as it would ask about goods that are gone, and modal mode has to
    // end with it.
    Deliver(Receive_TS_TradeRoomItemSold, Sold(20, 0, "Runner"));
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
    EXPECT_EQ(m_Root.m_bModalMode, 0);
    EXPECT_EQ(g_pMyPlayer->m_Values.dwGold, 500u);
    EXPECT_EQ(Shop().m_Grid.Count(), 0);
}

TEST_F(RoomWindows, PurchaseRefusalsStayInsideTheQuestion)
{
    OpenStall(20);
    g_pMyPlayer->m_Values.dwGold = 100;
    PressSlot(0);
    // The refusal is added to the question as a further line and the dialog stays open. That is
    // why OK can be called again below without another press on the slot.
    g_pfnCommDlgOk();
    EXPECT_TRUE(m_Root.m_CommDlg.IsVisible());
    EXPECT_NE(std::strstr(m_Root.m_CommDlg.m_szText, "\n\xBC\xD2\xC1\xF6\xB1\xDD\xC0\xCC"), nullptr);
    EXPECT_TRUE(Sent().empty());
    g_pMyPlayer->m_Values.dwGold = 5000;
    // Gold is now enough but no cell is free, so this time the second condition refuses. The
    // search for a leading line break makes sure the reason stands on a line of its own.
    for (int i = 0; i < 96; ++i) g_pMyPlayer->m_aInventory[i].m_ItemData.m_wCode = MakeItemCode(3, 1);
    BindInventory();
    g_pfnCommDlgOk();
    EXPECT_NE(std::strstr(m_Root.m_CommDlg.m_szText, "\n\xC0\xCE\xBA\xA5\xC5\xE4\xB8\xAE"), nullptr);
    EXPECT_TRUE(Sent().empty());
    // A refused purchase must leave no pending flag behind, since no answer will come from the
    // server to clear it.
    EXPECT_EQ(Shop().m_bPurchasePending, 0);
}

TEST_F(RoomWindows, NoPurchaseWhileTheOwnerEditsAndTheNoticeIsDrawn)
{
    OpenStall(20);
    Deliver(Receive_TS_TradeRoomEditMode, Payload(TSMSG_TRADE_ROOM_EDIT_MODE, 0, Body().U8(1)));
    EXPECT_EQ(Shop().m_bEditing, 1);
    PressSlot(0);
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
    RenderFrame("shoproom_editing.ppm");
    // The darkened grid: a point inside the inset stays dark, one in the inset margin is lit.
    const RECT rc = Shop().m_Grid.Area(Shop().m_rcAbsolute.left, Shop().m_rcAbsolute.top);
    const std::vector<WORD> px = GraphicsFixture::Pixels(m_Gfx.Back());
    // Adds up the three colours of a 5-6-5 pixel. Green has 6 bits and is halved to the 0 to 31
    // range of the others, so the result runs from 0 to 93. The rows of the picture are 1024
    // pixels wide.
    auto lum = [&](int x, int y) {
        const WORD p = px[size_t(y) * 1024 + size_t(x)];
        return (p >> 11) + ((p >> 5) & 63) / 2 + (p & 31);
    };
    EXPECT_LT(lum(rc.left + 30, rc.top + 45), lum(rc.left + 5, rc.top + 1) + 1);
    Deliver(Receive_TS_TradeRoomEditMode, Payload(TSMSG_TRADE_ROOM_EDIT_MODE, 0, Body().U8(0)));
    // The same press that did nothing during editing now opens the question, so the edit mode was
    // the reason for the refusal.
    PressSlot(0);
    EXPECT_TRUE(m_Root.m_CommDlg.IsVisible());
}

TEST_F(RoomWindows, OwnersEditsAreRequestsEndedByTheirEchoes)
{
    OpenStall(int32_t(OWN_ID));
    EXPECT_TRUE(Shop().m_EditButton.IsVisible());
    // The argument is a position in the inventory, not a slot of the stall: 9 is where the goods
    // of slot 5 lie, and nothing at 8 is for sale.
    EXPECT_EQ(Shop().IsRegistered(9), 1);
    EXPECT_EQ(Shop().IsRegistered(8), 0);
    Deliver(Receive_TS_TradeRoomEditMode, Payload(TSMSG_TRADE_ROOM_EDIT_MODE, 0, Body().U8(1)));
    RightPressSlot(5);
    EXPECT_EQ(Sent(), std::vector<Bytes>{Payload(TSMSG_TRADE_ROOM_DELETE_ITEM, OWN_ID, Body().U32(OWN_ID).U8(5))});
    // The slot is freed as soon as the request is sent. The echo then ends the pending state, and
    // it has to cope with a slot that is already empty.
    EXPECT_FALSE(Shop().m_Grid.IsTaken(5));
    EXPECT_EQ(g_HeldItem.m_bPending, 1);
    RightPressSlot(0);
    EXPECT_TRUE(Sent().empty()) << "one request at a time";
    Deliver(Receive_TS_TradeRoomDeleteItem, Payload(TSMSG_TRADE_ROOM_DELETE_ITEM, 0, Body().U32(OWN_ID).U8(5)));
    EXPECT_EQ(g_HeldItem.m_bPending, 0);

    // A price change through the shop input dialog, ended by the price echo.
    PressSlot(0);
    // On the own stall in edit mode a left press asks for a new price, where a visitor would get
    // the purchase question.
    ASSERT_TRUE(m_Root.m_ShopInputDlg.IsVisible());
    m_Root.m_ShopInputDlg.m_Edit.SetText("750");
    g_pfnInputDlgOk();
    // The length before the memo counts its closing zero, so an empty memo is sent as length 1 and
    // a zero byte, and "ok" further down has length 3.
    EXPECT_EQ(Sent(), std::vector<Bytes>{Payload(TSMSG_TRADE_ROOM_PRICE, OWN_ID, Body().U32(750).U32(OWN_ID).U8(0).U8(1).U8(0))});
    // The new price shows before the server has confirmed it; the echo is needed to allow the next
    // request.
    EXPECT_EQ(Shop().m_Grid.m_aSlots[0].dwPrice, 750u);
    EXPECT_EQ(g_HeldItem.m_bPending, 1);
    Deliver(Receive_TS_TradeRoomPrice, Payload(TSMSG_TRADE_ROOM_PRICE, 0, Body().U32(750).U32(OWN_ID).U8(0).U8(1).U8(0)));
    EXPECT_EQ(g_HeldItem.m_bPending, 0);

    // Another owner's echo leaves this stall alone; a visitor's copy follows the owner's edits.
    OpenStall(20);
    Deliver(Receive_TS_TradeRoomPrice, Payload(TSMSG_TRADE_ROOM_PRICE, 0, Body().U32(9).U32(21).U8(0).U8(1).U8(0)));
    // The echo named owner 21 while the open stall belongs to 20. Without that comparison the
    // price in slot 0 would have become 9.
    EXPECT_EQ(Shop().m_Grid.m_aSlots[0].dwPrice, 300u);
    Deliver(Receive_TS_TradeRoomPrice, Payload(TSMSG_TRADE_ROOM_PRICE, 0, Body().U32(9).U32(20).U8(0).U8(3).Text("ok", 3)));
    EXPECT_EQ(Shop().m_Grid.m_aSlots[0].dwPrice, 9u);
    EXPECT_STREQ(Shop().m_Grid.m_aSlots[0].szMemo, "ok");
    Deliver(Receive_TS_TradeRoomDeleteItem, Payload(TSMSG_TRADE_ROOM_DELETE_ITEM, 0, Body().U32(20).U8(5)));
    EXPECT_FALSE(Shop().m_Grid.IsTaken(5));
    Deliver(Receive_TS_TradeRoomAddItem,
            Cat({Payload(TSMSG_TRADE_ROOM_ADD_ITEM, 0, Body().U16(0x0C).U8(2).U8(7).U8(12).U32(40).U8(3).U32(20).Text("hp", 3)),
                 Bytes{0}}));
    // Slot 12 and the count of 2 are both read from the message, whose owner id again has to match
    // the open stall.
    EXPECT_TRUE(Shop().m_Grid.IsTaken(12));
    EXPECT_EQ(Shop().m_Grid.m_aItems[12].m_ItemData.m_dwCount, 2u);
}

TEST_F(RoomWindows, RoomMessagesForClosedWindowsChangeNothing)
{
    struct Case {
        const char* name;
        void (*handler)(const BYTE*, int);
        Bytes payload;
    };
    const Case cases[] = {
        {"say", Receive_TS_ChatRoomSay, Payload(TSMSG_CHAT_ROOM_SAY, 0, Body().U32(20).U8(2).Text("hi", 2))},
        {"member leave", Receive_TS_ChatRoomMemberLeave, Payload(TSMSG_CHAT_ROOM_MEMBER_LEAVE, 0, Body().U32(20))},
        {"member enter", Receive_TS_ChatRoomMemberEnter, Payload(TSMSG_CHAT_ROOM_MEMBER_ENTER, 0, Body().U32(21))},
        {"trade leave", Receive_TS_TradeRoomMemberLeave, Payload(TSMSG_TRADE_ROOM_MEMBER_LEAVE, 0, Body().U32(20))},
        {"trade enter", Receive_TS_TradeRoomMemberEnter, Payload(TSMSG_TRADE_ROOM_MEMBER_ENTER, 0, Body().U32(21))},
        {"trade say", Receive_TS_TradeRoomSay, Payload(TSMSG_TRADE_ROOM_SAY, 0, Body().U32(20).U8(2).Text("hi", 2))},
        {"add item", Receive_TS_TradeRoomAddItem,
         Cat({Payload(TSMSG_TRADE_ROOM_ADD_ITEM, 0, Body().U16(0x0C).U8(1).U8(7).U8(1).U32(40).U8(1).U32(20).U8(0)), Bytes{0}})},
        {"add upgraded", Receive_TS_TradeRoomAddUpgradedItem,
         Payload(TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM, 0, Body().U16(0x41).U32(2).U8(7).U8(1).U32(40).U8(1).U32(20).U8(0))},
        {"sold", Receive_TS_TradeRoomItemSold, Sold(20, 0, "Runner")},
        {"edit mode", Receive_TS_TradeRoomEditMode, Payload(TSMSG_TRADE_ROOM_EDIT_MODE, 0, Body().U8(1))},
        {"price", Receive_TS_TradeRoomPrice, Payload(TSMSG_TRADE_ROOM_PRICE, 0, Body().U32(9).U32(20).U8(0).U8(1).U8(0))},
        {"delete", Receive_TS_TradeRoomDeleteItem, Payload(TSMSG_TRADE_ROOM_DELETE_ITEM, 0, Body().U32(20).U8(0))},
        {"away", Receive_TS_TradeRoomAway, Payload(TSMSG_TRADE_ROOM_AWAY, 0, Body().U32(20).U8(1))},
    };
    // Both windows are filled and then hidden, and the room messages name owner 20 where they
    // carry an owner. So it is the closed window that must reject them, and a handler that forgets
    // to check it would change something the loop looks at.
    OpenStall(20);
    OpenChat(20, {"Wanderer"});
    Chat().Show(false);
    Shop().Show(false);
    // The lines already in the logs are the base for the comparison. Nothing is reset between the
    // rows, so a change made by one message would also fail the rows after it.
    const int nChatLines = Chat().m_Log.m_nLineCount, nShopLines = Shop().m_Log.m_nLineCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(c.handler, c.payload);
        EXPECT_FALSE(Chat().IsVisible());
        EXPECT_FALSE(Shop().IsVisible());
        EXPECT_EQ(Chat().m_Members, std::vector<std::string>{"Wanderer"});
        EXPECT_EQ(Shop().m_Members, std::vector<std::string>{"Wanderer"});
        EXPECT_EQ(Chat().m_Log.m_nLineCount, nChatLines);
        EXPECT_EQ(Shop().m_Log.m_nLineCount, nShopLines);
        EXPECT_EQ(Shop().m_Grid.Count(), 2);
        EXPECT_EQ(Shop().m_Grid.m_aSlots[0].dwPrice, 300u);
        EXPECT_EQ(Shop().m_bEditing + Shop().m_bAway, 0);
        EXPECT_TRUE(Sent().empty());
    }
}

namespace {

// The layout is written relative to the room, while windows keep absolute rectangles. Subtracting
// the corners makes the check independent of where the room stands on the screen.
POINT RelativeTo(const CUIWnd& parent, const CUIWnd& child)
{
    return POINT{child.m_rcAbsolute.left - parent.m_rcAbsolute.left, child.m_rcAbsolute.top - parent.m_rcAbsolute.top};
}

}  // namespace

TEST_F(RoomWindows, ChatRoomResizesFromItsBottomLeftCornerAndLaysOutItsControls)
{
    OpenChat(20, {"Wanderer", "Me"});
    CUIChatRoom& c = Chat();
    // These two edges must stay put while the size changes, so growth goes upwards and to the
    // right.
    const int nLeft = c.m_rcAbsolute.left, nBottom = c.m_rcAbsolute.bottom;
    const int nLogWidth = c.m_Log.Width(), nLogHeight = c.m_Log.Height();
    const int dx = 100, dy = 60;
    c.ResizeTo(c.Width() + dx, c.Height() + dy);
    const int w = c.Width(), h = c.Height();
    EXPECT_EQ(c.m_rcAbsolute.left, nLeft);
    EXPECT_EQ(c.m_rcAbsolute.bottom, nBottom);
    EXPECT_EQ(c.m_Log.Width(), nLogWidth + dx) << "the log piece stretches";
    EXPECT_EQ(c.m_Log.Height(), nLogHeight + dy);
    struct Place {
        const CUIWnd* pWnd;
        POINT at;
    };
    // Controls on the right or at the bottom are measured back from the new width and height, and
    // those at the top keep their distance. The thumb's track runs from 34 to h - 35, which at the
    // smallest height of 180 leaves 111 pixels.
    for (const Place& p : {Place{&c.m_ExitButton, {w - 112, h - 55}}, Place{&c.m_Input, {6, h - 21}},
                           Place{&c.m_UpArrow, {w - 144, 21}}, Place{&c.m_DownArrow, {w - 144, h - 35}},
                           Place{&c.m_ResizeButton, {w - 18, 3}}, Place{&c.m_Thumb, {w - 142, 34}}}) {
        const POINT at = RelativeTo(c, *p.pWnd);
        EXPECT_EQ(at.x, p.at.x);
        EXPECT_EQ(at.y, p.at.y);
    }
    EXPECT_EQ(c.m_Input.Width(), w - 95);
    EXPECT_EQ(c.m_Thumb.Height(), h - 35 - 34) << "everything fits: the whole track";

    // Never below 300 x 180.
    c.ResizeTo(10, 10);
    EXPECT_EQ(c.Width(), ROOM_MIN_WIDTH);
    EXPECT_EQ(c.Height(), ROOM_MIN_HEIGHT);
    EXPECT_EQ(c.m_rcAbsolute.bottom, nBottom);
    // Shrunk and grown back, the skin and the log are as they were.
    c.ResizeTo(w, h);
    EXPECT_EQ(c.m_Log.Width(), nLogWidth + dx);
    EXPECT_EQ(c.m_Log.Height(), nLogHeight + dy);
}

TEST_F(RoomWindows, ChatRoomLogScrollsThreeLinesAStepAndItsThumbKeepsTenPixels)
{
    OpenChat(20, {"Wanderer", "Me"});
    CUIChatRoom& c = Chat();
    for (int i = 0; i < 1000; ++i) c.AddChatLine(("line " + std::to_string(i)).c_str(), 0);
    ASSERT_GT(c.m_Log.m_nVisibleLines, 0);
    EXPECT_EQ(c.m_Thumb.Height(), ROOM_THUMB_MIN) << "1000 lines on a short track";
    // New lines keep the log at its end, so this is the largest top line, and the limit for
    // scrolling down.
    const int nEnd = c.m_Log.m_nTopLine;

    // The arrows act when the button is released, with the arrow as sender and a point inside it.
    const auto release = [&](CUIButton& b) { c.OnLButtonUp(&b, b.m_rcAbsolute.left + 2, b.m_rcAbsolute.top + 2); };
    release(c.m_UpArrow);
    EXPECT_EQ(c.m_Log.m_nTopLine, nEnd - 3);
    c.OnMouseWheel(&c, 120);
    EXPECT_EQ(c.m_Log.m_nTopLine, nEnd - 6);
    // One notch of 120 moves three lines, so -240 moves six and brings the log from nEnd - 6 back
    // to nEnd. The down arrow after it must not go further.
    c.OnMouseWheel(&c, -240);
    EXPECT_EQ(c.m_Log.m_nTopLine, nEnd) << "cut at the end";
    release(c.m_DownArrow);
    EXPECT_EQ(c.m_Log.m_nTopLine, nEnd);

    // A drag of the thumb by d pixels moves d x lines / track height lines; the anchor follows.
    for (int i = 0; i < 400; ++i) c.OnMouseWheel(&c, 120);
    ASSERT_EQ(c.m_Log.m_nTopLine, 0);
    const int nTrack = c.Height() - 35 - 34, y0 = c.m_Thumb.m_rcAbsolute.top + 2;
    c.OnLButtonDown(&c.m_Thumb, c.m_Thumb.m_rcAbsolute.left + 2, y0);
    c.OnMouseMove(&c, 0, y0 + 10);
    // Whole-number division, multiplied first to keep precision: 1,000 lines on a track of 111
    // pixels would give 10000 / 111 = 90 lines for 10 pixels. The log's own count is used because
    // it may hold more than the lines added here.
    EXPECT_EQ(c.m_Log.m_nTopLine, 10 * c.m_Log.m_nLineCount / nTrack);
    const int nAfterFirst = c.m_Log.m_nTopLine;
    // The same position again must not scroll. If the anchor had stayed at y0, the 10 pixels would
    // be counted a second time.
    c.OnMouseMove(&c, 0, y0 + 10);
    EXPECT_EQ(c.m_Log.m_nTopLine, nAfterFirst) << "no movement since the anchor";
    c.OnMouseMove(&c, 0, y0 - 100);
    EXPECT_EQ(c.m_Log.m_nTopLine, 0) << "cut at the start";
    // Ends the drag; until then moves of the mouse over the window would go on scrolling the log.
    c.OnLButtonUp(&c, 0, 0);
}
