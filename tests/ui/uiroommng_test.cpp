// The sign boards and the room manager: order and stacking, the hit test, the join wait and the
// join answers, and the title split of the boards.

#include "tests/ui/room_fixture.h"

#include "net/roommessages.h"

#include <cstring>

namespace {

using RoomManager = RoomFixture;

// The count byte is taken from the list itself, so the number of names and the names sent can't
// disagree. The capacity of 8 is what later shows as the second number of a window title, as in
// "room (2/8)".
Bytes ChatJoin(uint8_t byResult, uint32_t dwRoom, std::initializer_list<const char*> names, uint8_t byCapacity = 8)
{
    Body b;
    b.U8(byResult).U32(dwRoom).U8(byCapacity).U8(uint8_t(names.size()));
    for (const char* n : names) b.Text(n, 20);
    return Payload(TSMSG_PERMIT_JOIN_CHAT_ROOM, 0, b);
}

// The member count sits behind the capacity and two more bytes here, not directly behind the
// capacity as in the chat answer, so the two builders can't be merged by swapping the message
// code.
Bytes TradeJoin(uint8_t byResult, uint32_t dwRoom, std::initializer_list<const char*> names)
{
    Body b;
    b.U8(byResult).U32(dwRoom).U8(8).U8(0).U8(0).U8(uint8_t(names.size())).U8(0).U8(0);
    for (const char* n : names) b.Text(n, 20);
    return Payload(TSMSG_PERMIT_JOIN_TRADE_ROOM, 0, b);
}

}  // namespace

TEST_F(RoomManager, BoardsSortByCellStackPerCellAndTheLastHitWins)
{
    // 20 and 21 stand on (5, 3), the own player on (3, 4), 22 on (2, 6).
    ASSERT_EQ(m_Rooms.AddRoom(new CChatRoom(20, "first", 0)), 1);
    // This board is added second but has to land between "far" and "first", which shows that the
    // place in the list comes from the cell and not from the order of adding.
    ASSERT_EQ(m_Rooms.AddRoom(new CChatRoom(int32_t(OWN_ID), "mine", 0)), 1);
    ASSERT_EQ(m_Rooms.AddRoom(new CShopRoom(21, "stall")), 1);
    ASSERT_EQ(m_Rooms.AddRoom(new CChatRoom(22, "far", 1)), 1);
    ASSERT_EQ(m_Rooms.AddRoom(new CChatRoom(20, "again", 0)), 1);  // a second board of an owner on that cell

    // Joining title and level into one string lets a single comparison check both. The three
    // boards on (5, 3) get levels 0, 1 and 2 in the order they were added, while the boards alone
    // on a cell stay at 0.
    std::vector<std::string> order;
    for (const auto& r : m_Rooms.m_Rooms) order.push_back(std::string(r->m_szTitle) + ":" + std::to_string(r->m_nLevel));
    EXPECT_EQ(order, (std::vector<std::string>{"far:0", "mine:0", "first:0", "stall:1", "again:2"}));
    // The stall has level 1, yet its world height holds no share for the level: stacking happens
    // in screen pixels, as the 38-pixel check below shows.
    EXPECT_FLOAT_EQ(m_Rooms.FindRoom(21)->m_fY, m_Objects.FindPlayer(21)->GetHeight() + ROOM_BOARD_RAISE);

    // The stacked boards stand 38 pixels apart; a point on the top board finds it, one on the
    // lowest finds the lowest, and one between two boards finds the upper (last) one.
    const IRoom& low = *m_Rooms.FindRoom(20);
    // Owner 20 has two boards by now, and FindRoom(20) above has to return the earlier one at
    // level 0, or the offsets below would start from the top of the stack.
    const IRoom& mid = *m_Rooms.FindRoom(21);
    int sx = 0, sy = 0;
    ASSERT_TRUE(low.GetScreenPos(&sx, &sy));
    EXPECT_EQ(BoardPoint(mid).y, BoardPoint(low).y - ROOM_BOARD_HEIGHT);
    EXPECT_EQ(m_Rooms.HitTest(sx, sy + 5), &low);
    EXPECT_EQ(m_Rooms.HitTest(BoardPoint(mid).x, BoardPoint(mid).y), &mid);
    // Two levels of 38 pixels put the third board's origin at sy - 76, so sy - 75 is one pixel
    // below it. The title is compared because FindRoom(20) can't reach this second board of the
    // same owner.
    EXPECT_STREQ(m_Rooms.HitTest(sx + 100, sy - 2 * ROOM_BOARD_HEIGHT + 1)->m_szTitle, "again");
    // At sx + 100 a board was still hit and at sx + 111 none is, which pins the right edge between
    // the two.
    EXPECT_EQ(m_Rooms.HitTest(sx + 111, sy + 5), nullptr);

    EXPECT_EQ(m_Rooms.DeleteRoom(21), 1);
    // Deleting an owner without a board is allowed and reported by 0, so callers needn't look
    // first.
    EXPECT_EQ(m_Rooms.DeleteRoom(21), 0);
    m_Rooms.DeleteAll();
    EXPECT_EQ(m_Rooms.GetCount(), 0);
    EXPECT_EQ(g_nRoomCount, 0);
    EXPECT_EQ(g_pRoomSignMesh, nullptr) << "the last board frees the shared skin";
}

TEST_F(RoomManager, BoardOfAnUnknownOwnerIsRefusedAndClearingPlayersClearsBoards)
{
    EXPECT_EQ(m_Rooms.AddRoom(new CChatRoom(999, "nobody", 0)), 0);
    EXPECT_EQ(m_Rooms.GetCount(), 0);
    // The test keeps no pointer to the refused board, so a global count of zero means that AddRoom
    // destroyed it. A caller must not use or delete a board after a 0.
    EXPECT_EQ(g_nRoomCount, 0);
    ASSERT_EQ(m_Rooms.AddRoom(new CShopRoom(20, "stall")), 1);
    ASSERT_NE(g_pRoomSignMesh, nullptr);
    EXPECT_EQ(g_pRoomSignMesh->GetShapeCount(), 1);
    m_Objects.ClearPlayers();
    EXPECT_EQ(m_Rooms.GetCount(), 0);
}

TEST_F(RoomManager, TitleFirstLineWalksCharactersFromTheStart)
{
    struct Case {
        const char* name;
        std::string title;
        // Expected length of the first line in bytes, not characters: at most 28, and less when a
        // two-byte character would cross that limit.
        int nFirst;
    };
    const std::string ga = "\xB0\xA1";  // 가
    std::string korean;
    for (int i = 0; i < 20; ++i) korean += ga;
    // 27 ASCII bytes, then a character whose trail byte 0x41 looks like 'A': it would pass 28.
    const std::string trail = std::string(27, 'x') + "\x81\x41" + "tail";
    // The Korean title is cut after 14 characters of 2 bytes, which is 28. In the trail byte case
    // the lead byte is at offset 27 and the character would end at 29, so the cut falls back to
    // 27. Looking just at byte 28 would take 0x41 for a letter and split the character.
    const Case cases[] = {
        {"short", "hello", 5},
        {"30 ASCII bytes", std::string(30, 'a'), 28},
        {"40-byte Korean title", korean, 28},
        {"trail byte in the ASCII range across byte 28", trail, 27},
        {"exactly 28", std::string(26, 'b') + ga, 28},
    };
    for (const Case& c : cases) EXPECT_EQ(RoomTitleFirstLine(c.title.c_str()), c.nFirst) << c.name;
}

TEST_F(RoomManager, JoinWaitHoldsBackASecondDoubleClickUntilTheAnswerOrTenSeconds)
{
    ASSERT_EQ(m_Rooms.AddRoom(new CChatRoom(20, "open", 0)), 1);
    const POINT p = BoardPoint(*m_Rooms.FindRoom(20));
    Advance(ROOM_JOIN_WAIT_MS + 1);

    // Empty ground does not set the wait.
    EXPECT_EQ(m_Rooms.OnLButtonDblClk(5, 5), 0);
    // A click on nothing and a click held back by the wait both return 0, so the flag has to be
    // checked to tell them apart.
    EXPECT_EQ(m_Rooms.m_bJoinWait, 0);
    EXPECT_EQ(m_Rooms.OnLButtonDblClk(p.x, p.y), 1);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // A public board is joined without a dialog, and the request still carries the 5-byte password
    // field, left empty.
    EXPECT_EQ(sent[0], Payload(TSMSG_REQUEST_JOIN_CHAT_ROOM, OWN_ID, Body().U32(20).Text("", 5)));

    Advance(3000);
    EXPECT_EQ(m_Rooms.OnLButtonDblClk(p.x, p.y), 0);
    EXPECT_TRUE(Sent().empty());
    // The answer (a refusal here) clears the wait.
    Deliver(Receive_TS_PermitJoinChatRoom, ChatJoin(1, 20, {}));
    // The clock hasn't moved since the refused click, so it is the answer and not the passing of
    // time that frees the next join.
    EXPECT_EQ(m_Rooms.OnLButtonDblClk(p.x, p.y), 1);
    EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_REQUEST_JOIN_CHAT_ROOM});
    // Without an answer the wait ends 10 s after the join.
    Advance(ROOM_JOIN_WAIT_MS);
    // The limit itself still belongs to the wait: 10,000 ms after the join the click is held back,
    // and at 10,001 ms it goes out.
    EXPECT_EQ(m_Rooms.OnLButtonDblClk(p.x, p.y), 0);
    Advance(1);
    EXPECT_EQ(m_Rooms.OnLButtonDblClk(p.x, p.y), 1);
    EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_REQUEST_JOIN_CHAT_ROOM});
}

TEST_F(RoomManager, PrivateBoardAsksForTheFourDigitPassword)
{
    ASSERT_EQ(m_Rooms.AddRoom(new CChatRoom(22, "secret", 1)), 1);
    // For a private board RequestJoin just opens the dialog. The request leaves from the OK
    // callback, which is why nothing may have been sent before it runs.
    m_Rooms.FindRoom(22)->RequestJoin();
    CUIInputDlg& dlg = m_Root.m_InputDlg;
    EXPECT_TRUE(dlg.IsVisible());
    EXPECT_EQ(m_Root.m_pModal, &dlg);
    EXPECT_TRUE(Sent().empty());
    dlg.m_Edit.SetText("1234");
    ASSERT_TRUE(g_pfnInputDlgOk);
    g_pfnInputDlgOk();
    EXPECT_EQ(Sent(), std::vector<Bytes>{Payload(TSMSG_REQUEST_JOIN_CHAT_ROOM, OWN_ID, Body().U32(22).Text("1234", 5))});
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_EQ(m_Root.m_bModalMode, 0);
    // The typed password must not stay in the edit field, or it would be there when the dialog
    // opens for another board.
    char szText[16] = {};
    dlg.m_Edit.GetText(szText, sizeof szText);
    EXPECT_STREQ(szText, "");

    m_Rooms.FindRoom(22)->RequestJoin();
    g_pfnInputDlgCancel();
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RoomManager, JoinAnswersTable)
{
    struct Case {
        const char* name;
        bool bTrade;
        uint8_t byResult;
        // Whether the board still stands when the answer comes. The owner may have closed it in
        // between, and then a successful join has no title to open a window with.
        bool bBoard;
        const char* pszRefusal;  // null: none
        int nLeaveCode;          // 0: nothing sent
        bool bBoardStays;
        bool bOpens;
    };
    const char* const FULL = "\xB9\xE6 \xC1\xA4\xBF\xF8\xC0\xCC \xC3\xCA\xB0\xFA\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";
    const char* const GONE = "\xB9\xE6\xC0\xCC \xBB\xE7\xB6\xF3\xC1\xB3\xBD\xC0\xB4\xCF\xB4\xD9";
    const char* const VANISHED = "\xC0\xCC\xB9\xCC \xBB\xE7\xB6\xF3\xC1\xF8 \xB9\xE6\xC0\xD4\xB4\xCF\xB4\xD9.";
    // A join that succeeds without a board has to be undone with a leave message, since the server
    // already counts the player as a member. A refusal without a board needs nothing, so it passes
    // silently.
    const Case cases[] = {
        {"chat joined", false, 0, true, nullptr, 0, true, true},
        {"chat full", false, 1, true, FULL, 0, true, false},
        {"chat wrong password", false, 2, true, MessageLine(1275), 0, true, false},
        {"chat gone", false, 3, true, VANISHED, 0, false, false},
        {"chat joined without a board", false, 0, false, GONE, TSMSG_LEAVE_CHAT_ROOM, false, false},
        {"chat refused without a board", false, 1, false, nullptr, 0, false, false},
        {"trade joined", true, 0, true, nullptr, 0, true, true},
        {"trade full", true, 1, true, FULL, 0, true, false},
        {"trade gone", true, 3, true, VANISHED, 0, false, false},
        {"trade joined without a board leaves the trade room", true, 0, false, GONE, TSMSG_LEAVE_TRADE_ROOM, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so boards, log, message box and windows are reset first.
        // Otherwise a box or window left by the row before would satisfy or break the checks of
        // this one.
        m_Rooms.DeleteAll();
        m_Root.m_SysChat.m_log.clear();
        m_Box.m_bVisible = 0;
        m_Root.m_ChatRoom.Show(false);
        m_Root.m_ShopRoom.Show(false);
        if (c.bBoard) {
            // The cast gives both branches the type IRoom*. The two board classes have no common
            // pointer type that the conditional operator would find by itself.
            IRoom* p = c.bTrade ? static_cast<IRoom*>(new CShopRoom(20, "room")) : new CChatRoom(20, "room", 0);
            ASSERT_EQ(m_Rooms.AddRoom(p), 1);
        }
        // Set by hand in place of a double click. Refusals have to clear it too, or the player
        // would be locked out of further joins until the time ran out.
        m_Rooms.m_bJoinWait = 1;
        Deliver(c.bTrade ? Receive_TS_PermitJoinTradeRoom : Receive_TS_PermitJoinChatRoom,
                c.bTrade ? TradeJoin(c.byResult, 20, {"Wanderer", "Me"}) : ChatJoin(c.byResult, 20, {"Wanderer", "Me"}));
        EXPECT_EQ(m_Rooms.m_bJoinWait, 0);
        if (c.pszRefusal) {
            EXPECT_TRUE(m_Box.m_bVisible);
            EXPECT_STREQ(m_Box.m_szText, c.pszRefusal);
            EXPECT_STREQ(m_Box.m_szTitle, "\xB9\xE6 \xC2\xFC\xB0\xA1 \xBF\xC0\xB7\xF9");
            ASSERT_FALSE(m_Root.m_SysChat.m_log.empty());
            EXPECT_EQ(m_Root.m_SysChat.m_log.back().text, c.pszRefusal);
            EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0x0101FFu);
        } else {
            EXPECT_FALSE(m_Box.m_bVisible);
        }
        const std::vector<int> sent = SentCodes();
        // The braces build a list with one element. With parentheses the code would be taken as a
        // length and give that many zeros.
        EXPECT_EQ(sent, c.nLeaveCode ? std::vector<int>{c.nLeaveCode} : std::vector<int>{});
        EXPECT_EQ(m_Rooms.FindRoom(20) != nullptr, c.bBoardStays);
        const CUIRoomWnd& wnd = c.bTrade ? static_cast<const CUIRoomWnd&>(m_Root.m_ShopRoom) : m_Root.m_ChatRoom;
        EXPECT_EQ(wnd.IsVisible(), c.bOpens);
        if (c.bOpens) {
            // The name comes from the board, the 2 from the member list and the 8 from the
            // capacity in the answer.
            EXPECT_STREQ(wnd.m_szTitle, "room (2/8)");
            EXPECT_EQ(wnd.m_Members, (std::vector<std::string>{"Wanderer", "Me"}));
            EXPECT_EQ(wnd.m_nOwnerId, 20);
        }
    }
}
