// The character-select screen end to end: the client runs in its own process on the sample data
// against the test server; after the log-in the list shows, a character is created with a Korean
// name typed through the input method, deleted again after the question, another is picked by a
// click on its preview and started, and the road runs on to the game server's join. The screens
// are saved as artifacts and checked loosely.

#include "platform/cp949.h"
#include "platform/winmsg.h"
#include "tests/support/screenprojection.h"
#include "tests/support/worldsession.h"

#include <gtest/gtest.h>

namespace {

// Where a world point of the scene shows on the 1024 x 768 screen (the scene's camera).
POINT ScreenOf(D3DVECTOR at)
{
    return ScreenPointOf({{-160.4f, 684.743f, -875.0f}, {66.425f, 423.698f, 627.324f}, 31.0f, 30000.0f}, at);
}

}  // namespace

TEST(CharSelectEndToEnd, CreateDeletePickAndStartACharacter)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.LogIn());

    // The list: Alpha selected, its four lines at x 420; the four buttons of the normal mode.
    ASSERT_TRUE(s.Shot("charselect_list.bmp"));
    const SCREEN& screen = s.Screen();
    EXPECT_GT(screen.LitShare(420, 595, 520, 670), 0.03) << "the selected character's lines";
    for (POINT at : {POINT{825, 455}, POINT{64, 533}, POINT{64, 455}, POINT{825, 533}})
        EXPECT_GT(screen.LitShare(at.x, at.y, at.x + 138, at.y + 34), 0.2) << "button at " << at.x << "," << at.y;

    // New: the create panel; a Korean name through the input method; Confirm.
    s.Click(64 + 69, 455 + 17);
    s.Type("한별");
    s.Pause(500);
    ASSERT_TRUE(s.Shot("charselect_create.bmp"));
    EXPECT_GT(screen.LitShare(64, 472, 64 + 138, 472 + 34), 0.2) << "Confirm";
    EXPECT_GT(screen.LitShare(395, 192, 616, 225), 0.05) << "the name field";
    s.Click(64 + 69, 472 + 17);
    ASSERT_TRUE(s.WaitLine("CREATED " + Cp949("한별"), 10000)) << "no creation";
    s.Pause(800);

    // Delete the new character (it is the selected one): the question, then Yes.
    s.Click(64 + 69, 533 + 17);
    s.Pause(500);
    ASSERT_TRUE(s.Shot("charselect_delete.bmp"));
    s.Click(406, 423);  // Yes
    ASSERT_TRUE(s.WaitLine("DELETED " + Cp949("한별"), 10000)) << "no deletion";
    s.Pause(800);

    // Pick Beta by its preview (slot 1) and start it: the road runs to the game server's join.
    const POINT beta = ScreenOf({-107.94f, 409.428f + 50, 49.051f});
    s.Move(int(beta.x), int(beta.y));
    s.Pause(500);
    ASSERT_TRUE(s.Shot("charselect_hover.bmp")) << beta.x << "," << beta.y;
    s.Click(int(beta.x), int(beta.y));
    s.Click(825 + 69, 455 + 17);
    ASSERT_TRUE(s.WaitLine("RECV world TSMSG_SELECT_CHARACTER", 10000)) << "no start";
    EXPECT_TRUE(s.WaitLine("JOINED demo 5002", 20000)) << "no join of Beta";
    s.Pause(3000);  // the loading screen's second
    ASSERT_TRUE(s.Shot("charselect_world.bmp"));

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_EQ(s.CountLines("REFUSED"), 0);
    EXPECT_TRUE(s.Quit());
}
