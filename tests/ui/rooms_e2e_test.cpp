// Player rooms end to end: the client runs in its own process on the sample data against the test
// server, whose three room owners stand on one cell beside the spawn. Their three boards stack;
// a double click on one joins its chat room, where a line said comes back; the private room asks
// for its password; the stall sells an item into the inventory; after a revival in the town the
// player opens a chat room of its own, which a peer visits. The screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/support/screenprojection.h"
#include "tests/support/worldsession.h"
#include "tools/writers/room_skins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The top-left of the first 12 x 11 block of one colour (each channel within 24) below the status
// bar and the top bar, or (-1, -1).
POINT FindBlock(const SCREEN& screen, int r, int g, int b)
{
    const auto near = [&](int x, int y) {
        const size_t at = screen.nOffset + size_t(screen.nHeight - 1 - y) * screen.nStride + size_t(x) * 3;
        return std::abs(screen.data[at + 2] - r) <= 24 && std::abs(screen.data[at + 1] - g) <= 24 &&
               std::abs(screen.data[at] - b) <= 24;
    };
    for (int y = 150; y + 11 <= screen.nHeight; ++y)
        for (int x = 0; x + 12 <= screen.nWidth; ++x) {
            bool bAll = true;
            for (int dy = 0; dy < 11 && bAll; ++dy)
                for (int dx = 0; dx < 12 && bAll; ++dx) bAll = near(x + dx, y + dy);
            if (bAll) return {x, y};
        }
    return {-1, -1};
}

// The middle of board k of the stack (0 the lowest), found from the trade room's icon on the top
// board (level 2): a board is 220 x 38, the icon's colour begins about 8 pixels right of the board's
// left edge and 6 below its top.
POINT BoardCentre(POINT tradeIcon, int nLevel) { return {tradeIcon.x + 100, tradeIcon.y - 6 + 19 + 38 * (2 - nLevel)}; }

// Two presses and releases at one point in one batch of input, inside the double-click time.
void DoubleClick(CClientSession& s, POINT p)
{
    const std::string at = " " + std::to_string(p.x) + " " + std::to_string(p.y);
    s.Move(p.x, p.y);
    s.Client().Command("down" + at + "\nup" + at + "\ndown" + at + "\nup" + at);
}

// The room windows and the dialogs are centred on the screen: the buy question's OK button, the
// creation window (290 x 270 on its first page) and the resurrection window (440 x 175, choice k's
// button at (6, 24 + 36 k), 34 x 34).
constexpr int CHAT_ROOM_LEFT = (1024 - skinfile::CHAT_ROOM_SKIN_WIDTH) / 2, CHAT_ROOM_TOP = (768 - skinfile::CHAT_ROOM_SKIN_HEIGHT) / 2;
constexpr int SHOP_LEFT = (1024 - skinfile::SHOP_ROOM_SKIN_WIDTH) / 2, SHOP_TOP = (768 - skinfile::SHOP_ROOM_SKIN_HEIGHT) / 2;
constexpr int OK_X = 512 - 42, OK_Y = 384 + 44;
constexpr int CREATE_LEFT = (1024 - 290) / 2, CREATE_TOP = (768 - 270) / 2;
constexpr int RES_LEFT = (1024 - 440) / 2, RES_TOP = (768 - 175) / 2;

}  // namespace

TEST(RoomsEndToEnd, JoinTalkBuyAndOpenAnOwnRoom)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.EnterField("rooms_boards.bmp", true));
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("rooms_boards.bmp"));
    // Three boards one above the other, each with its kind's icon: the stall's (blue) on top, the
    // private room's (gold) and the public room's (green) each 38 pixels lower.
    const POINT stall = FindBlock(s.Screen(), 48, 96, 240);
    ASSERT_GE(stall.x, 0) << "no trade-room icon";
    const POINT locked = FindBlock(s.Screen(), 224, 192, 32);
    EXPECT_EQ(locked.x, stall.x);
    EXPECT_EQ(locked.y, stall.y + 38);

    // The public chat room (the lowest board): joined, a line said comes back from the room.
    DoubleClick(s, BoardCentre(stall, 0));
    ASSERT_TRUE(s.WaitLine("ROOM join 9601 result 0")) << "no join of the public room";
    s.Pause(1000);
    s.Type("hello room");
    s.Key(VK_RETURN);
    EXPECT_TRUE(s.WaitLine("ROOM say Alpha : hello room")) << "the line did not reach the room";
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("rooms_chat_room.bmp"));
    s.Key(VK_ESCAPE);
    EXPECT_TRUE(s.WaitLine("ROOM left 9601")) << "the visitor did not leave";
    s.Pause(500);

    // The private room asks for its password.
    DoubleClick(s, BoardCentre(stall, 1));
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("rooms_password.bmp"));
    s.Type("1234");
    s.Key(VK_RETURN);
    ASSERT_TRUE(s.WaitLine("ROOM join 9602 result 0")) << "no join of the private room";
    s.Pause(500);
    s.Key(VK_ESCAPE);
    EXPECT_TRUE(s.WaitLine("ROOM left 9602"));
    s.Pause(500);

    // The stall: its first item bought into the inventory.
    DoubleClick(s, BoardCentre(stall, 2));
    ASSERT_TRUE(s.WaitLine("ROOM join 9603 result 0")) << "no join of the stall";
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("rooms_shop_room.bmp"));
    s.Click(SHOP_LEFT + 15 + 16, SHOP_TOP + 26 + 16);
    s.Pause(800);
    ASSERT_TRUE(s.Shot("rooms_buy_question.bmp"));
    s.Click(OK_X, OK_Y);
    EXPECT_TRUE(s.WaitLine("ROOM bought slot 0")) << "no purchase";
    s.Pause(800);
    ASSERT_TRUE(s.Shot("rooms_bought.bmp"));
    s.Key(VK_ESCAPE);
    EXPECT_TRUE(s.WaitLine("ROOM left 9603"));
    s.Pause(500);

    // Rooms open only in a town: a revival there first (the resurrection window's second choice).
    s.Whisper("Echo", "die");
    ASSERT_TRUE(s.WaitLine("MISC whisper die"));
    s.Pause(1500);
    s.Click(RES_LEFT + 23, RES_TOP + 41 + 36);
    ASSERT_TRUE(s.WaitLine("MISC revival in town", 15000)) << "no revival in town";
    s.Pause(3000);

    // A peer is asked to visit the next own chat room (the open room window will have the keyboard).
    s.Whisper("Chatter", "visit");
    ASSERT_TRUE(s.WaitLine("ROOM whisper visit"));
    s.Pause(500);

    // The creation window by its chat command: both pages, then a chat room of eight.
    s.Say("/\xEB\xB0\xA9\xEA\xB0\x9C\xEC\x84\xA4");  // 방개설
    s.Pause(800);
    ASSERT_TRUE(s.Shot("rooms_create_chat.bmp"));
    s.Click(CREATE_LEFT + 140 + 40, CREATE_TOP + 30 + 14);
    s.Pause(800);
    ASSERT_TRUE(s.Shot("rooms_create_shop.bmp"));
    s.Click(CREATE_LEFT + 20 + 40, CREATE_TOP + 30 + 14);
    s.Pause(500);
    s.Type("my room");
    s.Key(VK_RETURN);
    ASSERT_TRUE(s.WaitLine("ROOM own chat room of 8")) << "no own chat room";
    s.Pause(800);
    EXPECT_TRUE(s.WaitLine("ROOM visit by Chatter")) << "the peer did not visit";
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("rooms_own_chat_room.bmp"));
    // The visitor's name under the owner's in the member list (white at (right - 130, top + 40)).
    EXPECT_GT(s.Screen().LitShare(CHAT_ROOM_LEFT + 270, CHAT_ROOM_TOP + 40, CHAT_ROOM_LEFT + 330, CHAT_ROOM_TOP + 54), 0.05)
        << "the visitor is not listed";
    // The owner leaves after the question and the room ends.
    s.Click(CHAT_ROOM_LEFT + 288 + 40, CHAT_ROOM_TOP + 215 + 14);
    s.Pause(800);
    ASSERT_TRUE(s.Shot("rooms_owner_leaves.bmp"));
    s.Click(OK_X, OK_Y);
    EXPECT_TRUE(s.WaitLine("ROOM closed 5001")) << "the own room did not close";

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
