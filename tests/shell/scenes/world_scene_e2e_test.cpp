// The world end to end: the client runs in its own process on the sample data against the test
// server; Alpha is started from the character list, the loading screen passes and the sample field
// shows with the status bar; a press and release on a cell walks there, and holding the button on
// a monster walks up to it and strikes until it dies. The screens are saved as artifacts.

#include "platform/winmsg.h"
#include "shell/gfx/Math3D.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/injectedclient.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Where a world point shows on the 1024 x 768 screen while the own character stands on a cell
// (the world camera follows it from above and behind).
POINT ScreenOf(int nOwnX, int nOwnY, D3DVECTOR at)
{
    const float fX = float(nOwnX) * 120.0f + 64.0f, fZ = -(float(nOwnY) * 120.0f + 94.0f);
    const D3DVECTOR eye = {fX, 660.0f, fZ - 590.0f}, target = {fX, 0.0f, fZ}, up = {0, 1, 0};
    D3DMATRIX view, proj, both;
    MatrixLookAt(&view, &eye, &target, &up);
    MatrixPerspective(&proj, 45.0f * 3.14159265f / 180.0f, 768.0f / 1024.0f, 10.0f, 3000.0f);
    MatrixMultiply(&both, &view, &proj);
    D3DVECTOR p;
    Vec3TransformCoord(&p, &at, &both);
    return POINT{LONG(std::lround((p.x + 1) * 512)), LONG(std::lround((1 - p.y) * 384))};
}

// The middle of a cell, a little above the ground.
D3DVECTOR CellPoint(int nX, int nY, float fHeight) { return {float(nX) * 120.0f + 60.0f, fHeight, -(float(nY) * 120.0f + 60.0f)}; }

void Sleep(int nMs) { std::this_thread::sleep_for(std::chrono::milliseconds(nMs)); }

}  // namespace

TEST(WorldSceneEndToEnd, AlphaEntersTheFieldWalksAndFellsAMonster)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    CTestServerProcess server({});
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(PrepareSampleRun(dir.Path(), server));

    CClientProcess client(dir.Path());
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(StartFirstCharacterAsDemo(client, server)) << "Alpha did not enter the world";

    // The field with the status bar once the loading screen has gone (a loaded machine takes
    // longer); the own character stands in the middle of the screen.
    SCREEN screen;
    EXPECT_TRUE(WaitForField(client, dir.Path(), "world_field.bmp", screen, true)) << "the field and the status bar";

    // Hold the button on the monster at (4, 2): the own character walks up to it (the walk is
    // sent) and strikes until it falls.
    const POINT monster = ScreenOf(3, 4, CellPoint(4, 2, 40.0f));
    const std::string at = " " + std::to_string(monster.x) + " " + std::to_string(monster.y);
    client.Command("move" + at);
    Sleep(1000);
    client.Command("down" + at);
    const bool bDied = server.WaitLine("WORLD monster 9201 died", 30000);
    client.Command("up" + at);
    EXPECT_TRUE(bDied) << "the monster did not fall (aimed at " << monster.x << "," << monster.y << ")";
    EXPECT_TRUE(server.WaitLine("RECV game TSMSG_MOVE ok", 1000)) << "no walk to the monster";
    Sleep(500);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "world_after_fight.bmp", screen));

    // A click on open ground beside the own character walks (toward the pointer while held).
    const auto moves = [&server] {
        const std::vector<std::string> lines = server.Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("RECV game TSMSG_MOVE ok", 0) == 0; });
    };
    const auto nMoves = moves();
    client.Command("move 300 600");
    Sleep(300);
    client.Command("down 300 600");
    Sleep(1500);
    client.Command("up 300 600");
    // A loaded machine sends the walk late: wait for it up to 8 s.
    bool bWalked = false;
    for (int i = 0; i < 16 && !bWalked; ++i) {
        Sleep(500);
        bWalked = moves() > nMoves;
    }
    EXPECT_TRUE(bWalked) << "no walk on the ground";
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "world_walked.bmp", screen));

    const std::vector<std::string> lines = server.Lines();
    for (const std::string& l : lines) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    client.Command("quit");
    EXPECT_EQ(client.Wait(15000), 0);
}
