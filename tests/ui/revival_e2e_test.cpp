// Death, revival, the Mist and the way out end to end: the client runs in its own process on the
// sample data against the test server. A whispered "die" opens the resurrection window; the start
// point, the town (its map loads) and the potion each bring the character back; "mist" fills the
// journal; Esc opens the system menu, whose main-menu button goes back to the log-in server. The
// screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/support/worldsession.h"

#include <gtest/gtest.h>

namespace {

// The resurrection window is centred: 440 x 175 on the sample skin; choice k's button at
// (6, 24 + 36 k), 34 x 34.
constexpr int RES_LEFT = (1024 - 440) / 2, RES_TOP = (768 - 175) / 2;
void Choose(CClientSession& s, int k) { s.Click(RES_LEFT + 23, RES_TOP + 41 + 36 * k); }

// A whispered "die" and the resurrection window's time to come up.
::testing::AssertionResult Die(CClientSession& s)
{
    const int nBefore = s.CountLines("MISC whisper die");
    s.Whisper("Echo", "die");
    if (!s.WaitCount("MISC whisper die", nBefore + 1))
        return ::testing::AssertionFailure() << "the whisper did not arrive";
    s.Pause(1500);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(RevivalEndToEnd, DieComeBackThreeWaysWatchTheMistAndLeaveByTheMenu)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.EnterField("revival_field.bmp"));

    ASSERT_TRUE(Die(s));
    ASSERT_TRUE(s.Shot("revival_window.bmp"));
    EXPECT_GT(s.Screen().LitShare(RES_LEFT + 45, RES_TOP + 24, RES_LEFT + 250, RES_TOP + 130), 0.01) << "the choices' texts";
    Choose(s, 0);
    EXPECT_TRUE(s.WaitLine("RECV game TSMSG_REQUEST_REVIVAL ok")) << "no revival request";
    EXPECT_TRUE(s.WaitLine("MISC revival at the start point", 5000));

    s.Pause(1500);
    ASSERT_TRUE(Die(s));
    Choose(s, 1);
    EXPECT_TRUE(s.WaitLine("MISC revival in town", 15000)) << "no revival in town";
    s.Pause(2500);  // the town's map, the loading screen's second
    ASSERT_TRUE(s.Shot("revival_town.bmp"));
    EXPECT_GT(s.Screen().LitShare(0, 150, 1024, 768), 0.5) << "the town's map";

    ASSERT_TRUE(Die(s));
    Choose(s, 3);
    EXPECT_TRUE(s.WaitLine("MISC potion taken")) << "the potion was not used";

    s.Whisper("Echo", "mist");
    ASSERT_TRUE(s.WaitLine("MISC whisper mist"));
    s.Pause(4500);  // two journal entries
    s.Key('J');
    s.Pause(800);
    ASSERT_TRUE(s.Shot("revival_journal.bmp"));
    s.Key('J');
    s.Pause(300);

    // Esc opens the menu in the middle (250 x 345); its main-menu button at (51, 168), 144 x 36.
    s.Key(VK_ESCAPE);
    s.Pause(800);
    ASSERT_TRUE(s.Shot("revival_system_menu.bmp"));
    const int nMenuLeft = (1024 - 250) / 2, nMenuTop = (768 - 345) / 2;
    s.Click(nMenuLeft + 51 + 72, nMenuTop + 168 + 18);
    EXPECT_TRUE(s.WaitLine("RECV game TSMSG_MIGRATION_REQUEST ok")) << "no way back to the server list";
    EXPECT_TRUE(s.WaitLine("ACCEPT login", 20000)) << "the client did not go back to the log-in server";

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
