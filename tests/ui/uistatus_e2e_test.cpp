// The status window and the skill book end to end: the client runs in its own process on the
// sample data against the test server; in the world S shows the status window with its raise
// buttons (the character has three unspent points), a click on the strength button reaches the
// server as a stat raise, and T shows the skill book, whose tabs turn its pages and whose learned
// skill is dragged from its row onto the quick-slot bar. The screens are saved as artifacts.

#include "tests/support/worldsession.h"
#include "tools/writers/book_map_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The status window's default place and its strength button's middle.
constexpr int STATUS_LEFT = 0, STATUS_TOP = 105;
constexpr POINT STRENGTH_BUTTON = {STATUS_LEFT + 80 + 7, STATUS_TOP + 202 + 7};
// The skill book is centred (its default place runs off the screen): 350 x 645.
constexpr int BOOK_LEFT = (1024 - 350) / 2, BOOK_TOP = (768 - 645) / 2;
// The quick-slot bar's first slot (the bar at (392, 0), slots of 34 x 34 from x = 18).
constexpr POINT QUICK_SLOT_0 = {392 + 18 + 17, 17};
POINT BookTab(int i) { return {BOOK_LEFT + 12 + 40 * i + 20, BOOK_TOP + 28 + 19}; }

// Whether a screen pixel shows a 15-bit sample colour.
bool ShowsColour(const SCREEN& s, int x, int y, uint16_t c)
{
    const size_t at = s.nOffset + size_t(s.nHeight - 1 - y) * s.nStride + size_t(x) * 3;
    const auto near = [](int a, int n5) { return std::abs(a - n5 * 255 / 31) < 24; };
    return near(s.data[at + 2], c >> 10 & 31) && near(s.data[at + 1], c >> 5 & 31) && near(s.data[at], c & 31);
}

// The near-white pixels of a rectangle (text).
int BrightPixels(const SCREEN& s, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.Brightness(x, y) > 600;
    return n;
}

}  // namespace

TEST(StatusWindowEndToEnd, AClickOnARaiseButtonReachesTheServerAndTheBookTurnsItsPages)
{
    CClientSession session;
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.EnterField("status_field.bmp", true));

    // S: the window with its values and the raise buttons.
    session.Key('S');
    session.Pause(800);
    ASSERT_TRUE(session.Shot("status_window.bmp"));

    // A click on the strength button: the raise goes out with index 3 and the constant 1.
    const char* pszStrength = "WORLD stat raise 3 to ";
    session.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    EXPECT_TRUE(session.WaitLine("RECV game TSMSG_REQUEST_STAT_RAISE ok")) << "no stat raise was sent";
    EXPECT_TRUE(session.WaitLine(pszStrength, 2000)) << "the raise was not for strength";
    session.Pause(500);
    ASSERT_TRUE(session.Shot("status_after_raise.bmp"));

    // Two more points, then the buttons are gone: a fourth click sends nothing.
    session.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    session.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    EXPECT_TRUE(session.WaitCount(pszStrength, 3));
    session.Click(STRENGTH_BUTTON.x, STRENGTH_BUTTON.y);
    session.Pause(1000);
    EXPECT_EQ(session.CountLines(pszStrength), 3) << "a raise without points";
    ASSERT_TRUE(session.Shot("status_no_points.bmp"));
    session.Key('S');

    // T: the skill book's pages by their tabs.
    session.Key('T');
    session.Pause(800);
    ASSERT_TRUE(session.Shot("skillbook_page0.bmp"));
    EXPECT_GT(session.Screen().LitShare(BOOK_LEFT + 20, BOOK_TOP + 85, BOOK_LEFT + 70, BOOK_TOP + 135), 0.5)
        << "no icon on the first row of page 0";
    for (int nPage : {1, 3}) {
        const POINT tab = BookTab(nPage);
        session.Click(tab.x, tab.y);
        session.Pause(800);
        ASSERT_TRUE(session.Shot(("skillbook_page" + std::to_string(nPage) + ".bmp").c_str()));
    }

    // Back on page 1 (the dagger group), a press on the first row's learned skill 23 starts the
    // drag: its icon follows the mouse at 28 x 28.
    const POINT tab = BookTab(1), icon = {BOOK_LEFT + 17 + 28, BOOK_TOP + 98 + 28};
    session.Click(tab.x, tab.y);
    session.Pause(500);
    session.Move(icon.x, icon.y);
    session.Press(icon.x, icon.y);
    session.Move(200, 600);
    session.Pause(300);
    ASSERT_TRUE(session.Shot("skillbook_drag.bmp"));
    session.Release(200, 600);
    // Above and left of the pointer, inside the square (186-214, 586-614), away from its number.
    EXPECT_TRUE(ShowsColour(session.Screen(), 190, 590, SampleIconColour(23, false))) << "the dragged icon is not at the mouse";

    // A click on the quick-slot bar's first slot takes the dragged skill.
    const SCREEN dragging = session.Screen();
    session.Click(QUICK_SLOT_0.x, QUICK_SLOT_0.y);
    session.Move(600, 400);
    session.Pause(500);
    ASSERT_TRUE(session.Shot("skillbook_dropped_on_quick_slot.bmp"));
    // A filled slot carries its key's name ("F1") in its top-left corner.
    EXPECT_EQ(BrightPixels(dragging, QUICK_SLOT_0.x - 17, 0, QUICK_SLOT_0.x, 16), 0) << "the slot was not empty";
    EXPECT_GT(BrightPixels(session.Screen(), QUICK_SLOT_0.x - 17, 0, QUICK_SLOT_0.x, 16), 5) << "the slot took nothing";

    EXPECT_TRUE(session.NoBadLines());
    EXPECT_TRUE(session.Quit());
}
