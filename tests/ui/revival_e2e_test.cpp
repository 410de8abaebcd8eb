// Death, revival, the Mist and the way out end to end: the client runs in its own process on the
// sample data against the test server. A whispered "die" opens the resurrection window; the start
// point, the town (its map loads) and the potion each bring the character back; "mist" fills the
// journal; Esc opens the system menu, whose main-menu button goes back to the log-in server. The
// screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/injectedclient.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

void Sleep(int nMs) { std::this_thread::sleep_for(std::chrono::milliseconds(nMs)); }

void Say(CClientProcess& client, const std::string& text)
{
    client.Command("key " + std::to_string(VK_RETURN));
    Sleep(300);
    client.Command("text /@ Echo " + text);
    Sleep(300);
    client.Command("key " + std::to_string(VK_RETURN));
}

void Click(CClientProcess& client, int x, int y)
{
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y);
    client.Command("move" + at);
    Sleep(200);
    client.Command("down" + at);
    Sleep(150);
    client.Command("up" + at);
}

// The resurrection window is centred: 440 x 175 on the sample skin; choice k's button at
// (6, 24 + 36 k), 34 x 34.
constexpr int RES_LEFT = (1024 - 440) / 2, RES_TOP = (768 - 175) / 2;
void Choose(CClientProcess& client, int k) { Click(client, RES_LEFT + 23, RES_TOP + 41 + 36 * k); }

}  // namespace

TEST(RevivalEndToEnd, DieComeBackThreeWaysWatchTheMistAndLeaveByTheMenu)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    CTestServerProcess server({});
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(PrepareSampleRun(dir.Path(), server));

    CClientProcess client(dir.Path());
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(StartFirstCharacterAsDemo(client, server)) << "Alpha did not enter the world";
    SCREEN screen;
    ASSERT_TRUE(WaitForField(client, dir.Path(), "revival_field.bmp", screen, false)) << "the field did not show";

    Say(client, "die");
    ASSERT_TRUE(server.WaitLine("MISC whisper die", 10000));
    Sleep(1500);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "revival_window.bmp", screen));
    EXPECT_GT(screen.LitShare(RES_LEFT + 45, RES_TOP + 24, RES_LEFT + 250, RES_TOP + 130), 0.01) << "the choices' texts";
    Choose(client, 0);
    EXPECT_TRUE(server.WaitLine("RECV game TSMSG_REQUEST_REVIVAL ok", 10000)) << "no revival request";
    EXPECT_TRUE(server.WaitLine("MISC revival at the start point", 5000));

    Sleep(1500);
    Say(client, "die");
    ASSERT_TRUE(server.WaitLine("MISC whisper die", 10000));
    Sleep(1500);
    Choose(client, 1);
    EXPECT_TRUE(server.WaitLine("MISC revival in town", 15000)) << "no revival in town";
    Sleep(2500);  // the town's map, the loading screen's second
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "revival_town.bmp", screen));
    EXPECT_GT(screen.LitShare(0, 150, 1024, 768), 0.5) << "the town's map";

    Say(client, "die");
    ASSERT_TRUE(server.WaitLine("MISC whisper die", 10000));
    Sleep(1500);
    Choose(client, 3);
    EXPECT_TRUE(server.WaitLine("MISC potion taken", 10000)) << "the potion was not used";

    Say(client, "mist");
    ASSERT_TRUE(server.WaitLine("MISC whisper mist", 10000));
    Sleep(4500);  // two journal entries
    client.Command("key " + std::to_string('J'));
    Sleep(800);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "revival_journal.bmp", screen));
    client.Command("key " + std::to_string('J'));
    Sleep(300);

    // Esc opens the menu in the middle (250 x 345); its main-menu button at (51, 168), 144 x 36.
    client.Command("key " + std::to_string(VK_ESCAPE));
    Sleep(800);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "revival_system_menu.bmp", screen));
    const int nMenuLeft = (1024 - 250) / 2, nMenuTop = (768 - 345) / 2;
    Click(client, nMenuLeft + 51 + 72, nMenuTop + 168 + 18);
    EXPECT_TRUE(server.WaitLine("RECV game TSMSG_MIGRATION_REQUEST ok", 10000)) << "no way back to the server list";
    EXPECT_TRUE(server.WaitLine("ACCEPT login", 20000)) << "the client did not go back to the log-in server";

    for (const std::string& l : server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    client.Command("quit");
    EXPECT_EQ(client.Wait(15000), 0);
}
