// The minimap end to end: the client runs in its own process on the sample data against the test
// server; in the world the minimap shows the sample field's area image with the own marker, and
// the marker moves as the character walks; a drag pans the view and it glides back, the M key
// steps its zoom and hides it, its buttons make it translucent and small; the debug phrase typed in the chat adds the monsters' markers.
// The minimap's part of the screens is saved as artifacts.

#include "tests/support/worldsession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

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

// The mean difference (0-765 a pixel) of the view's square between two screens.
double ViewDifference(const SCREEN& a, const SCREEN& b)
{
    double sum = 0;
    int n = 0;
    for (int y = VIEW_TOP; y < VIEW_TOP + VIEW_SIZE; ++y)
        for (int x = VIEW_LEFT; x < std::min(VIEW_LEFT + VIEW_SIZE, a.nWidth); ++x, ++n) {
            const RGB8 p = Pixel(a, x, y), q = Pixel(b, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return n ? sum / n : 0;
}

bool Near(POINT a, POINT b, int nTolerance)
{
    return std::abs(a.x - b.x) <= nTolerance && std::abs(a.y - b.y) <= nTolerance;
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

TEST(MiniMapEndToEnd, TheOwnMarkerFollowsTheWalkAndTheViewPansAndToggles)
{
    CClientSession session;
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.EnterField("minimap_field.bmp", true));
    const SCREEN& screen = session.Screen();
    SaveMiniMapArtifact(screen, "minimap_before_walk.ppm");
    const POINT before = OwnMarker(screen);
    ASSERT_GE(before.x, 0) << "no own marker on the minimap";

    // Hold the button below and left of the character: it walks toward the pointer.
    session.Move(300, 600);
    session.Pause(300);
    session.Press(300, 600);
    session.Pause(1500);
    session.Release(300, 600);
    EXPECT_TRUE(session.WaitLine("RECV game TSMSG_MOVE ok", 8000)) << "no walk";
    // The walk takes a while on a loaded machine: look until the marker has moved, at most 10 s.
    POINT after = before;
    for (int i = 0; i < 10 && after.x == before.x && after.y == before.y; ++i) {
        session.Pause(1000);
        ASSERT_TRUE(session.Shot("minimap_walked.bmp"));
        after = OwnMarker(screen);
    }
    SaveMiniMapArtifact(screen, "minimap_after_walk.ppm");
    ASSERT_GE(after.x, 0) << "the own marker went off the minimap";
    // Down the screen is down the area image (the camera looks north), left is left.
    EXPECT_LT(after.x, before.x) << "from " << before.x << "," << before.y << " to " << after.x << "," << after.y;
    EXPECT_GT(after.y, before.y) << "from " << before.x << "," << before.y << " to " << after.x << "," << after.y;

    // Once the character stands still, a drag on the view from its lower right toward its upper
    // left pans the picture by the mouse's way (zoom 180: one view pixel is one picture pixel);
    // while it is held the own point stands at the view's middle, and after the release the view
    // glides back to the character within a few frames.
    POINT still = after;
    for (int i = 0; i < 10; ++i) {
        session.Pause(700);
        ASSERT_TRUE(session.Shot("minimap_walked.bmp"));
        const POINT now = OwnMarker(screen);
        if (now.x == still.x && now.y == still.y) break;
        still = now;
    }
    session.Move(1000, 220);
    session.Press(1000, 220);
    for (int i = 1; i <= 4; ++i) session.Move(1000 - 35 * i, 220 - 35 * i);
    ASSERT_TRUE(session.Shot("minimap_panned.bmp"));
    SaveMiniMapArtifact(screen, "minimap_panned.ppm");
    const POINT middle = {MAP_LEFT + 91 + 5, MAP_TOP + 109 + 5}, held = OwnMarker(screen);
    EXPECT_TRUE(Near(held, middle, 2)) << "held pan: the own point at " << held.x << "," << held.y;
    session.Release(860, 80);
    session.Pause(1000);
    ASSERT_TRUE(session.Shot("minimap_glided.bmp"));
    const POINT glided = OwnMarker(screen);
    EXPECT_TRUE(Near(glided, still, 1)) << "after the glide: " << glided.x << "," << glided.y << ", before the pan "
                                        << still.x << "," << still.y;

    const SCREEN opaque = screen;

    // M steps the views: zoom 360, then 540 (the picture shrinks toward the clamped corner, and the
    // own point with it), then hides the minimap; the next M shows it at zoom 180 again.
    session.Key('M');
    session.Pause(500);
    ASSERT_TRUE(session.Shot("minimap_view2.bmp"));
    SaveMiniMapArtifact(screen, "minimap_view2.ppm");
    const POINT wide = OwnMarker(screen);
    EXPECT_LT(wide.y, still.y) << "zoom 360";
    EXPECT_LE(wide.x, still.x) << "zoom 360";
    session.Key('M');
    session.Pause(500);
    ASSERT_TRUE(session.Shot("minimap_view3.bmp"));
    SaveMiniMapArtifact(screen, "minimap_view3.ppm");
    EXPECT_LT(OwnMarker(screen).y, wide.y) << "zoom 540";
    session.Key('M');
    session.Pause(500);
    ASSERT_TRUE(session.Shot("minimap_hidden.bmp"));
    EXPECT_GT(ViewDifference(screen, opaque), 40) << "the third M hides it";
    session.Key('M');
    session.Pause(500);
    ASSERT_TRUE(session.Shot("minimap_shown_again.bmp"));
    EXPECT_TRUE(Near(OwnMarker(screen), still, 1)) << "the fourth M shows it at zoom 180";

    // The translucency button lets the field show through the view; the minimise button leaves
    // only the title and the label, so the field shows where the view was. Each toggles back.
    const POINT translucent = {MAP_LEFT + 6 + 7, MAP_TOP + 3 + 6}, minimise = {MAP_LEFT + 23 + 7, MAP_TOP + 3 + 6};
    for (const auto& [button, name] :
         {std::pair{translucent, "minimap_translucent.ppm"}, std::pair{minimise, "minimap_minimised.ppm"}}) {
        session.Click(button.x, button.y);
        session.Pause(500);
        ASSERT_TRUE(session.Shot("minimap_button.bmp"));
        SaveMiniMapArtifact(screen, name);
        EXPECT_GT(ViewDifference(screen, opaque), 40) << name;
        session.Click(button.x, button.y);
        session.Pause(500);
        ASSERT_TRUE(session.Shot("minimap_button.bmp"));
        EXPECT_LT(ViewDifference(screen, opaque), 10) << name << " toggled back";
    }

    // The debug phrase: every monster shows with the fifth marker (red), translucent over the view.
    EXPECT_EQ(CountRed(screen), 0);
    session.Say("/별 찾아도 볼 길 모르는 나침");
    session.Pause(800);
    ASSERT_TRUE(session.Shot("minimap_debug_markers.bmp"));
    SaveMiniMapArtifact(screen, "minimap_debug_markers.ppm");
    EXPECT_GT(CountRed(screen), 0) << "no monster marker";

    EXPECT_TRUE(session.NoBadLines());
    EXPECT_TRUE(session.Quit());
}
