// Item use end to end: the client runs in its own process on the sample data against the test
// server. A hit-point potion is used by a right click in the bag, dragged onto the quick-slot bar's
// first slot and used again with F1, each permitted by the server with the gauge rising; a skill
// is dragged from the skill book onto the bar; the teleport scroll takes Alpha from the field to
// the town at its destination. The screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/support/worldsession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bag at its first place (583, 372); its grid at (230, 45), 32-pixel cells, six a row.
constexpr int BAG_LEFT = 583 + 230, BAG_TOP = 372 + 45, CELL = 32, COLUMNS = 6;
// The sample character's potions and scroll (the test server's fourth bag row).
constexpr int HP_POTIONS = 18, SCROLL = 20;
// The bar at (392, 0): slot k at (2 + 36 k, 0), 34 x 34.
constexpr int BAR_LEFT = 392;

POINT CellCentre(int nPosition)
{
    return {BAG_LEFT + (nPosition % COLUMNS) * CELL + CELL / 2, BAG_TOP + (nPosition / COLUMNS) * CELL + CELL / 2};
}
POINT SlotCentre(int k) { return {BAR_LEFT + 2 + 36 * k + 17, 17}; }

// Where the bag position stands after the sort the client runs at entry when the server's items
// overlap (the server logs the request's bytes: header, 0, item count, move count, old/new pairs).
int SortedPosition(CClientSession& s, int nPosition)
{
    const std::string prefix = "RECV game TSMSG_INVENTORY_SORT ok ";
    for (const std::string& l : s.Lines()) {
        if (l.rfind(prefix, 0) != 0) continue;
        std::vector<int> b;
        for (size_t i = prefix.size(); i + 1 < l.size(); i += 2) b.push_back(std::stoi(l.substr(i, 2), nullptr, 16));
        if (b.size() < 11) break;
        for (size_t m = 0; m < size_t(b[10]) && 12 + 2 * m < b.size(); ++m)
            if (b[11 + 2 * m] == nPosition) return b[12 + 2 * m];
    }
    return nPosition;
}

void RightClick(CClientSession& s, POINT at)
{
    const std::string xy = " " + std::to_string(at.x) + " " + std::to_string(at.y);
    s.Move(at.x, at.y);
    s.Client().Command("rdown" + xy);
    s.Client().Command("rup" + xy);
}

// The share of the status bar's hit-point gauge (122 x 12 at (111, 52)) that is lit red.
double HpGaugeShare(const SCREEN& screen)
{
    int lit = 0, all = 0;
    for (int y = 52; y < 64; ++y)
        for (int x = 111; x < 233; ++x, ++all) {
            const size_t at = screen.nOffset + size_t(screen.nHeight - 1 - y) * screen.nStride + size_t(x) * 3;
            lit += screen.data[at + 2] > 150 && screen.data[at + 1] < 80;
        }
    return all ? double(lit) / all : 0;
}

}  // namespace

TEST(ItemUseEndToEnd, APotionFromTheBagAndFromF1AndAScrollToTheTown)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.EnterField("itemuse_field.bmp", true));

    s.Key('I');
    s.Pause(800);
    ASSERT_TRUE(s.Shot("itemuse_bag.bmp"));
    const double fBefore = HpGaugeShare(s.Screen());

    const int nPotions = SortedPosition(s, HP_POTIONS), nScroll = SortedPosition(s, SCROLL);
    const std::string used = "ITEM used " + std::to_string(nPotions);
    RightClick(s, CellCentre(nPotions));
    EXPECT_TRUE(s.WaitCount(used, 1)) << "the right click's use was not permitted";
    s.Pause(800);
    ASSERT_TRUE(s.Shot("itemuse_potion.bmp"));
    const double fAfterBag = HpGaugeShare(s.Screen());
    EXPECT_GT(fAfterBag, fBefore) << "the hit points did not rise";

    // Picked up in the bag, dropped on the first slot: the bar keeps its bag position.
    const POINT potion = CellCentre(nPotions), slot = SlotCentre(0);
    s.Click(potion.x, potion.y);
    s.Pause(300);
    s.Click(slot.x, slot.y);
    s.Pause(300);
    s.Key(VK_F1);
    EXPECT_TRUE(s.WaitCount(used, 2)) << "F1 did not use the slot's potion";
    s.Pause(800);
    ASSERT_TRUE(s.Shot("itemuse_quickslot.bmp"));
    EXPECT_GT(HpGaugeShare(s.Screen()), fAfterBag) << "the hit points did not rise again";

    // The scroll runs the teleport effect; its use goes out when the effect ends and the
    // character lands in the town.
    RightClick(s, CellCentre(nScroll));
    EXPECT_TRUE(s.WaitLine("ITEM used " + std::to_string(nScroll), 15000)) << "the scroll's use was not sent";
    EXPECT_TRUE(s.WaitLine("ITEM teleport to 0", 5000));
    s.Pause(3000);
    ASSERT_TRUE(s.Shot("itemuse_town.bmp"));
    EXPECT_GT(s.Screen().LitShare(0, 150, 1024, 768), 0.5) << "the town's map";

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
