// The world end to end: the client runs in its own process on the sample data against the test
// server; Alpha is started from the character list, the loading screen passes and the sample field
// shows with the status bar; a press and release on a cell walks there, and holding the button on
// a monster walks up to it and strikes until it dies. The screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/support/screenprojection.h"
#include "tests/support/worldsession.h"

#include <gtest/gtest.h>

namespace {

// Where a world point shows on the 1024 x 768 screen while the own character stands on a cell
// (the world camera follows it from above and behind).
POINT ScreenOf(int nOwnX, int nOwnY, D3DVECTOR at)
{
    const float fX = float(nOwnX) * 120.0f + 64.0f, fZ = -(float(nOwnY) * 120.0f + 94.0f);
    return ScreenPointOf({{fX, 660.0f, fZ - 590.0f}, {fX, 0.0f, fZ}, 45.0f, 3000.0f}, at);
}

// The middle of a cell, a little above the ground.
D3DVECTOR CellPoint(int nX, int nY, float fHeight) { return {float(nX) * 120.0f + 60.0f, fHeight, -(float(nY) * 120.0f + 60.0f)}; }

}  // namespace

TEST(WorldSceneEndToEnd, AlphaEntersTheFieldWalksAndFellsAMonster)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    // The field with the status bar once the loading screen has gone (a loaded machine takes
    // longer); the own character stands in the middle of the screen.
    ASSERT_TRUE(s.LogIn());
    ASSERT_TRUE(s.StartFirstCharacter());
    EXPECT_TRUE(s.WaitForField("world_field.bmp", true)) << "the field and the status bar";

    // Hold the button on the monster at (4, 2): the own character walks up to it (the walk is
    // sent) and strikes until it falls.
    const POINT monster = ScreenOf(3, 4, CellPoint(4, 2, 40.0f));
    s.Move(monster.x, monster.y);
    s.Pause(1000);
    s.Press(monster.x, monster.y);
    const bool bDied = s.WaitLine("WORLD monster 9201 died", 30000);
    s.Release(monster.x, monster.y);
    EXPECT_TRUE(bDied) << "the monster did not fall (aimed at " << monster.x << "," << monster.y << ")";
    EXPECT_TRUE(s.WaitLine("RECV game TSMSG_MOVE ok", 1000)) << "no walk to the monster";
    s.Pause(500);
    ASSERT_TRUE(s.Shot("world_after_fight.bmp"));

    // A click on open ground beside the own character walks (toward the pointer while held). The
    // server's walkers pass near the spawn, and a press on one aims at that player instead of the
    // ground; on a loaded machine a frame can also pass without the pointer's pick, or the last
    // strike's motion still runs when the press comes. A player then clicks again elsewhere, and so
    // does the test (three spots of open ground).
    const int nMoves = s.CountLines("RECV game TSMSG_MOVE ok");
    const POINT spots[] = {{300, 600}, {180, 540}, {440, 660}};
    bool bWalked = false;
    for (const POINT& p : spots) {
        s.Move(p.x, p.y);
        s.Pause(1000);
        s.Press(p.x, p.y);
        s.Pause(1500);
        s.Release(p.x, p.y);
        if ((bWalked = s.WaitCount("RECV game TSMSG_MOVE ok", nMoves + 1, 5000))) break;
    }
    EXPECT_TRUE(bWalked) << "no walk on the ground";
    ASSERT_TRUE(s.Shot("world_walked.bmp"));

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
