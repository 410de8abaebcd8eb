// The minimap end to end: the client runs in its own process on the sample data against the test
// server; in the world the minimap shows the sample field's area image with the own marker, and
// the marker moves as the character walks; the debug phrase typed in the chat adds the monsters'
// markers. The minimap before and after the walk is saved as artifacts.

#include "platform/winmsg.h"
#include "platform/wintypes.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/injectedclient.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

void Sleep(int nMs) { std::this_thread::sleep_for(std::chrono::milliseconds(nMs)); }

// The minimap's default place and its 180 x 180 view.
constexpr int MAP_LEFT = 833, MAP_TOP = 33;
constexpr int VIEW_LEFT = MAP_LEFT + 6, VIEW_TOP = MAP_TOP + 28, VIEW_SIZE = 180;

struct RGB8 {
    int r, g, b;
};

RGB8 Pixel(const SCREEN& s, int x, int y)
{
    const size_t at = s.nOffset + size_t(s.nHeight - 1 - y) * s.nStride + size_t(x) * 3;
    return {s.data[at + 2], s.data[at + 1], s.data[at]};
}

// The reddish pixels of the view: the monsters' marker (pure red) blended at 120 over its greens.
int CountRed(const SCREEN& s)
{
    int n = 0;
    for (int y = VIEW_TOP; y < VIEW_TOP + VIEW_SIZE; ++y)
        for (int x = VIEW_LEFT; x < std::min(VIEW_LEFT + VIEW_SIZE, s.nWidth); ++x) {
            const RGB8 p = Pixel(s, x, y);
            n += p.r > 90 && p.r > 2 * p.g && p.r > 2 * p.b;
        }
    return n;
}

// The middle of the own marker (the first marker's yellow) in the view; (-1, -1) when none shows.
POINT OwnMarker(const SCREEN& s)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = VIEW_TOP; y < VIEW_TOP + VIEW_SIZE; ++y)
        for (int x = VIEW_LEFT; x < std::min(VIEW_LEFT + VIEW_SIZE, s.nWidth); ++x) {
            const RGB8 p = Pixel(s, x, y);
            if (p.r > 200 && p.g > 200 && p.b < 80) sx += x, sy += y, ++n;
        }
    return n >= 20 ? POINT{LONG(sx / n), LONG(sy / n)} : POINT{-1, -1};
}

// The minimap's part of a screen as a PPM artifact for a person to look at.
void SaveMiniMapArtifact(const SCREEN& s, const char* pszName)
{
    const auto dir = std::filesystem::path(QUELMAR_TEST_BINARY_DIR) / "test-artifacts";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(dir / pszName, std::ios::binary);
    const int w = s.nWidth - MAP_LEFT, h = 240;
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = MAP_TOP; y < MAP_TOP + h; ++y)
        for (int x = MAP_LEFT; x < s.nWidth; ++x) {
            const RGB8 p = Pixel(s, x, y);
            const char px[3] = {char(p.r), char(p.g), char(p.b)};
            out.write(px, 3);
        }
}

}  // namespace

TEST(MiniMapEndToEnd, TheOwnMarkerMovesAsTheCharacterWalks)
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
    ASSERT_TRUE(WaitForField(client, dir.Path(), "minimap_field.bmp", screen, true)) << "the field did not show";
    SaveMiniMapArtifact(screen, "minimap_before_walk.ppm");
    const POINT before = OwnMarker(screen);
    ASSERT_GE(before.x, 0) << "no own marker on the minimap";

    // Hold the button below and left of the character: it walks toward the pointer.
    client.Command("move 300 600");
    Sleep(300);
    client.Command("down 300 600");
    Sleep(1500);
    client.Command("up 300 600");
    EXPECT_TRUE(server.WaitLine("RECV game TSMSG_MOVE ok", 8000)) << "no walk";
    // The walk takes a while on a loaded machine: look until the marker has moved, at most 10 s.
    POINT after = before;
    for (int i = 0; i < 10 && after.x == before.x && after.y == before.y; ++i) {
        Sleep(1000);
        ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "minimap_walked.bmp", screen));
        after = OwnMarker(screen);
    }
    SaveMiniMapArtifact(screen, "minimap_after_walk.ppm");
    ASSERT_GE(after.x, 0) << "the own marker went off the minimap";
    // Down the screen is down the area image (the camera looks north), left is left.
    EXPECT_LT(after.x, before.x) << "from " << before.x << "," << before.y << " to " << after.x << "," << after.y;
    EXPECT_GT(after.y, before.y) << "from " << before.x << "," << before.y << " to " << after.x << "," << after.y;

    // The debug phrase: every monster shows with the fifth marker (red), translucent over the view.
    const int nRedBefore = CountRed(screen);
    client.Command("key " + std::to_string(VK_RETURN));
    client.Command("text /별 찾아도 볼 길 모르는 나침");
    client.Command("key " + std::to_string(VK_RETURN));
    Sleep(800);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "minimap_debug_markers.bmp", screen));
    SaveMiniMapArtifact(screen, "minimap_debug_markers.ppm");
    EXPECT_EQ(nRedBefore, 0);
    EXPECT_GT(CountRed(screen), 0) << "no monster marker";

    for (const std::string& l : server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    client.Command("quit");
    EXPECT_EQ(client.Wait(15000), 0);
}
