// The inventory end to end: the client runs in its own process on the sample data against the test
// server, and every move is made with the injected mouse. Two stacks of one potion merge, the worn
// sword comes off onto the grid and goes back on, mana potions are dropped on the ground and picked up again.
// Each permit shows in the server's log and its model, and on the client's screen (an icon where
// the item now lies, none where it left). The screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/support/screenprojection.h"
#include "tests/support/worldsession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sample's window at its place (583, 372): the grid of 6 x 8 cells of 32 at (230, 45), the
// right-hand weapon's slot at (19, 110)-(84, 239); the sample icons fill the middle of a cell.
constexpr int WINDOW_X = 583, WINDOW_Y = 372, GRID_X = WINDOW_X + 230, GRID_Y = WINDOW_Y + 45;
constexpr int CELL = 32, COLUMNS = 6, CELLS_PER_PAGE = 48;
constexpr POINT WEAPON_SLOT = {WINDOW_X + (19 + 84) / 2, WINDOW_Y + (110 + 239) / 2};

// The test server's sample: potions 20 and 15 at 0 and 1, four mana potions at 12 and three more
// at 19, the sword (1 x 3) worn in slot 6; cells 22, 28 and 34 are free.
constexpr int POTIONS_20 = 0, POTIONS_15 = 1, MANA = 12, MANA_STACK = 19, FREE_COLUMN_TOP = 22;

POINT CellCentre(int nIndex)
{
    const int n = nIndex % CELLS_PER_PAGE;
    return {GRID_X + CELL * (n % COLUMNS) + CELL / 2, GRID_Y + CELL * (n / COLUMNS) + CELL / 2};
}

// The sample icons are drawn in the middle of an item's cells (a 1 x 3 sword's in its second cell).
// An icon's middle against the grid's dark translucent ground: the sample's potions are
// bright, the sword is black.
int IconBrightness(const SCREEN& screen, POINT at) { return screen.MeanBrightness(at.x - 4, at.y - 4, at.x + 4, at.y + 4); }
constexpr int BRIGHT_ICON = 400, BLACK_ICON = 60;

// Whether the count drawn over an icon's upper left changed between two screens.
bool CountRedrawn(const SCREEN& before, const SCREEN& after, POINT c)
{
    int nChanged = 0;
    for (int y = c.y - 16; y < c.y - 4; ++y)
        for (int x = c.x - 16; x < c.x + 4; ++x) nChanged += std::abs(after.Brightness(x, y) - before.Brightness(x, y)) > 150;
    return nChanged > 5;
}

// Where a point of the ground shows while the own character stands at (3, 4).
POINT GroundPoint(int nX, int nY)
{
    const float fX = 3 * 120.0f + 64.0f, fZ = -(4 * 120.0f + 94.0f);
    return ScreenPointOf({{fX, 660.0f, fZ - 590.0f}, {fX, 0.0f, fZ}, 45.0f, 3000.0f},
                         {float(nX) * 120.0f + 60.0f, 5.0f, -(float(nY) * 120.0f + 60.0f)});
}

void ClickAt(CClientSession& s, POINT at) { s.Click(int(at.x), int(at.y)); }

// The server's model as its "items" line lists it ("<index>:<code>x<count>", "e<slot>:...").
std::string ServerItems(CClientSession& s)
{
    const int nBefore = s.CountLines("INVENTORY items");
    s.Whisper("Echo", "items");
    if (!s.WaitCount("INVENTORY items", nBefore + 1)) return {};
    std::string last;
    for (const std::string& l : s.Lines())
        if (l.rfind("INVENTORY items", 0) == 0) last = l + " ";
    return last;
}

}  // namespace

TEST(InventoryEndToEnd, StacksMergeTheSwordComesOffAndOnAndPotionsAreDroppedAndPickedUp)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.EnterField("inventory_field.bmp"));
    ASSERT_NE(ServerItems(s).find(" 0:4x20 1:4x15 "), std::string::npos);
    s.Key('I');
    s.Pause(800);
    ASSERT_TRUE(s.Shot("inventory_window.bmp"));
    EXPECT_GT(IconBrightness(s.Screen(), CellCentre(MANA)), BRIGHT_ICON) << "the mana potions' icon";
    EXPECT_LT(IconBrightness(s.Screen(), WEAPON_SLOT), BLACK_ICON) << "the worn sword's icon";
    const SCREEN before = s.Screen();

    // The 15 onto the 20: the merge's permit leaves 30 there and 5 in the hand, put back at once.
    ClickAt(s, CellCentre(POTIONS_15));
    ClickAt(s, CellCentre(POTIONS_20));
    EXPECT_TRUE(s.WaitLine("INVENTORY 1319 1 0")) << "no merge request";
    EXPECT_TRUE(s.WaitLine("SEND game TSMSG_PERMIT_MERGE_ITEM_FROM_INVEN_MSG")) << "no merge permit";
    s.Pause(500);
    ClickAt(s, CellCentre(POTIONS_15));
    s.Pause(500);
    ASSERT_TRUE(s.Shot("inventory_merged.bmp"));
    // The counts are drawn over the icons' upper left: "20" became "30" and "15" became " 5".
    for (int nIndex : {POTIONS_20, POTIONS_15}) {
        EXPECT_TRUE(CountRedrawn(before, s.Screen(), CellCentre(nIndex))) << "the count of cell " << nIndex;
        EXPECT_GT(IconBrightness(s.Screen(), CellCentre(nIndex)), BRIGHT_ICON) << "cell " << nIndex;
    }
    EXPECT_NE(ServerItems(s).find(" 0:4x30 1:4x5 "), std::string::npos);

    // The sword off the right hand onto the free column (the middle of its three cells), its
    // permit, then back on: the second permit. Each time the black icon moves with it.
    const POINT column = CellCentre(FREE_COLUMN_TOP + COLUMNS);
    const std::string slot = "12", cell = std::to_string(FREE_COLUMN_TOP * 2 + 1);
    const struct {
        POINT from, to;
        std::string request;
        const char* pszShot;
    } swordMoves[] = {{WEAPON_SLOT, column, slot + " " + cell, "inventory_sword_off.bmp"},
                      {column, WEAPON_SLOT, cell + " " + slot, "inventory_sword_on.bmp"}};
    int nPermits = 0;
    for (const auto& move : swordMoves) {
        ClickAt(s, move.from);
        ClickAt(s, move.to);
        EXPECT_TRUE(s.WaitLine("INVENTORY 1289 " + move.request + " 255")) << "no request for " << move.pszShot;
        EXPECT_TRUE(s.WaitCount("SEND game TSMSG_PERMIT_ITEM_CHANGE", ++nPermits)) << "no permit for " << move.pszShot;
        s.Pause(500);
        ASSERT_TRUE(s.Shot(move.pszShot));
        EXPECT_LT(IconBrightness(s.Screen(), move.to), BLACK_ICON) << "no sword where it went: " << move.pszShot;
        EXPECT_GT(IconBrightness(s.Screen(), move.from), BLACK_ICON) << "the sword where it was: " << move.pszShot;
    }
    EXPECT_NE(ServerItems(s).find(" e6:64x1 "), std::string::npos);

    // The mana potions onto the ground beside the window: their permit, the item on the ground
    // beside the own character; a click on it picks it up onto the other mana stack.
    ClickAt(s, CellCentre(MANA));
    s.Click(300, 600);
    EXPECT_TRUE(s.WaitLine("INVENTORY 1287 1 " + std::to_string(MANA))) << "no drop request";
    EXPECT_TRUE(s.WaitLine("SEND game TSMSG_PERMIT_ITEM_TO_FIELD")) << "no drop permit";
    s.Pause(800);
    ASSERT_TRUE(s.Shot("inventory_dropped.bmp"));
    const SCREEN dropped = s.Screen();
    EXPECT_LT(IconBrightness(s.Screen(), CellCentre(MANA)), BRIGHT_ICON) << "the potions are still in the grid";
    // A walker passing over the item or a slow frame takes the click: a player clicks again.
    const POINT ground = GroundPoint(2, 5);
    bool bPicked = false;
    for (int nTry = 0; nTry < 4 && !bPicked; ++nTry) {
        s.Move(int(ground.x) + 40, int(ground.y) - 40);
        ClickAt(s, ground);
        bPicked = s.WaitLine("INVENTORY picked up 7000 into " + std::to_string(MANA_STACK), 5000);
    }
    EXPECT_TRUE(bPicked) << "no pick-up (clicked at " << ground.x << "," << ground.y << ")";
    EXPECT_TRUE(s.WaitLine("SEND game TSMSG_STACK_ITEM_PERMIT_FROM_FIELD_TO_INVEN")) << "no pick-up permit";
    s.Pause(800);
    ASSERT_TRUE(s.Shot("inventory_picked_up.bmp"));
    EXPECT_TRUE(CountRedrawn(dropped, s.Screen(), CellCentre(MANA_STACK))) << "the stack's count did not change";
    EXPECT_LT(IconBrightness(s.Screen(), CellCentre(MANA)), BRIGHT_ICON) << "the potions came back to their old cell";
    EXPECT_NE(ServerItems(s).find(" 19:196x7 "), std::string::npos);

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
