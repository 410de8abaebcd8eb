// The status window and the skill book end to end: the client runs in its own process on the
// sample data against the test server; in the world S shows the status window with its raise
// buttons (the character has three unspent points), a click on the strength button reaches the
// server as a stat raise, and T shows the skill book, whose tabs turn its pages and whose learned
// skill is dragged from its row. The screens are saved as artifacts.

#include "platform/wintypes.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/injectedclient.h"
#include "tests/support/tempdir.h"
#include "tools/writers/book_map_images.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void Sleep(int nMs) { std::this_thread::sleep_for(std::chrono::milliseconds(nMs)); }

// The status window's default place and its strength button's middle.
constexpr int STATUS_LEFT = 0, STATUS_TOP = 105;
constexpr POINT STRENGTH_BUTTON = {STATUS_LEFT + 80 + 7, STATUS_TOP + 202 + 7};
// The skill book is centred (its default place runs off the screen): 350 x 645.
constexpr int BOOK_LEFT = (1024 - 350) / 2, BOOK_TOP = (768 - 645) / 2;
POINT BookTab(int i) { return {BOOK_LEFT + 12 + 40 * i + 20, BOOK_TOP + 28 + 19}; }

int CountLines(CTestServerProcess& server, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : server.Lines()) n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

TEST(StatusWindowEndToEnd, AClickOnARaiseButtonReachesTheServerAndTheBookTurnsItsPages)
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
    ASSERT_TRUE(WaitForField(client, dir.Path(), "status_field.bmp", screen, true)) << "the field did not show";

    // S: the window with its values and the raise buttons.
    client.Command("key " + std::to_string('S'));
    Sleep(800);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "status_window.bmp", screen));

    // A click on the strength button: the raise goes out with index 3 and the constant 1.
    client.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    EXPECT_TRUE(server.WaitLine("RECV game TSMSG_REQUEST_STAT_RAISE ok", 10000)) << "no stat raise was sent";
    EXPECT_TRUE(server.WaitLine("WORLD stat raise 3 to ", 2000)) << "the raise was not for strength";
    Sleep(500);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "status_after_raise.bmp", screen));

    // Two more points, then the buttons are gone: a fourth click sends nothing.
    client.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    client.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    EXPECT_TRUE(server.WaitLine("WORLD stat raise 3 to ", 2000));
    Sleep(1000);
    EXPECT_EQ(CountLines(server, "WORLD stat raise 3 to "), 3);
    client.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    Sleep(1000);
    EXPECT_EQ(CountLines(server, "WORLD stat raise 3 to "), 3) << "a raise without points";
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "status_no_points.bmp", screen));
    client.Command("key " + std::to_string('S'));

    // T: the skill book's pages by their tabs.
    client.Command("key " + std::to_string('T'));
    Sleep(800);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "skillbook_page0.bmp", screen));
    EXPECT_GT(screen.LitShare(BOOK_LEFT + 20, BOOK_TOP + 85, BOOK_LEFT + 70, BOOK_TOP + 135), 0.5)
        << "no icon on the first row of page 0";
    for (int nPage : {1, 3}) {
        const POINT tab = BookTab(nPage);
        client.Click(tab.x, tab.y);
        Sleep(800);
        const std::string name = "skillbook_page" + std::to_string(nPage) + ".bmp";
        ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), name.c_str(), screen));
    }

    // Back on page 1 (the dagger group), a press on the first row's learned skill 23 starts the
    // drag: its icon follows the mouse at 28 x 28.
    const POINT tab = BookTab(1);
    client.Click(tab.x, tab.y);
    Sleep(500);
    const POINT icon = {BOOK_LEFT + 17 + 28, BOOK_TOP + 98 + 28};
    client.Command("move " + std::to_string(icon.x) + " " + std::to_string(icon.y));
    client.Command("down " + std::to_string(icon.x) + " " + std::to_string(icon.y));
    client.Command("move 200 600");
    Sleep(300);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "skillbook_drag.bmp", screen));
    client.Command("up 200 600");
    // Above and left of the pointer, inside the square (186-214, 586-614), away from its number.
    const uint16_t c = SampleIconColour(23, false);
    const auto near = [](int a, int n5) { return std::abs(a - n5 * 255 / 31) < 24; };
    const size_t at = screen.nOffset + size_t(screen.nHeight - 1 - 590) * screen.nStride + size_t(190) * 3;
    EXPECT_TRUE(near(screen.data[at + 2], c >> 10 & 31) && near(screen.data[at + 1], c >> 5 & 31) &&
                near(screen.data[at], c & 31))
        << "the dragged icon is not at the mouse";

    for (const std::string& l : server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    client.Command("quit");
    EXPECT_EQ(client.Wait(15000), 0);
}
