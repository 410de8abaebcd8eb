// The character-select screen end to end: the client runs in its own process on the sample data
// against the test server; after the log-in the list shows, a character is created with a Korean
// name typed through the input method, deleted again after the question, another is picked by a
// click on its preview and started, and the road runs on to the game server's join. The screens
// are saved as artifacts and checked loosely.

#include "platform/cp949.h"
#include "platform/winmsg.h"
#include "shell/gfx/Math3D.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/injectedclient.h"
#include "tests/support/tempdir.h"
#include "tools/writers/config_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Where a world point of the scene shows on the 1024 x 768 screen (the scene's camera).
POINT ScreenOf(D3DVECTOR at)
{
    const D3DVECTOR eye = {-160.4f, 684.743f, -875.0f}, target = {66.425f, 423.698f, 627.324f}, up = {0, 1, 0};
    D3DMATRIX view, proj, both;
    MatrixLookAt(&view, &eye, &target, &up);
    // The camera's aspect is height over width.
    MatrixPerspective(&proj, 31.0f * 3.14159265f / 180.0f, 768.0f / 1024.0f, 10.0f, 30000.0f);
    MatrixMultiply(&both, &view, &proj);
    D3DVECTOR p;
    Vec3TransformCoord(&p, &at, &both);
    return POINT{LONG(std::lround((p.x + 1) * 512)), LONG(std::lround((1 - p.y) * 384))};
}

// Saves the next screenshot as an artifact, removes it from the client's folder, and loads it.
bool TakeShot(CClientProcess& client, const std::string& dir, const char* pszName, SCREEN& screen)
{
    client.Command("shot");
    const std::string shot = WaitForScreenShot(dir, 10000);
    if (shot.empty()) return false;
    const fs::path artifacts = fs::path(QUELMAR_TEST_BINARY_DIR) / "test-artifacts";
    std::error_code ec;
    fs::create_directories(artifacts, ec);
    fs::copy_file(shot, artifacts / pszName, fs::copy_options::overwrite_existing, ec);
    const bool bLoaded = screen.Load(shot);
    fs::remove(shot, ec);
    return bLoaded;
}


}  // namespace

TEST(CharSelectEndToEnd, CreateDeletePickAndStartACharacter)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    CTestServerProcess server({});
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(PrepareSampleRun(dir.Path(), server));

    CClientProcess client(dir.Path());
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(server.WaitLine("SEND login TSMSG_VERSION_RESULT", 20000));
    client.Command("text demo");
    client.Command("key " + std::to_string(VK_TAB));
    client.Command("text demo");
    client.Command("key " + std::to_string(VK_RETURN));
    ASSERT_TRUE(server.WaitLine("SEND world TSMSG_CHARACTER_LIST", 20000)) << "no character list";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // The list: Alpha selected, its four lines at x 420; the four buttons of the normal mode.
    SCREEN screen;
    ASSERT_TRUE(TakeShot(client, dir.Path(), "charselect_list.bmp", screen));
    EXPECT_GT(screen.LitShare(420, 595, 520, 670), 0.03) << "the selected character's lines";
    for (POINT at : {POINT{825, 455}, POINT{64, 533}, POINT{64, 455}, POINT{825, 533}})
        EXPECT_GT(screen.LitShare(at.x, at.y, at.x + 138, at.y + 34), 0.2) << "button at " << at.x << "," << at.y;

    // New: the create panel; a Korean name through the input method; Confirm.
    client.Click(64 + 69, 455 + 17);
    client.Command("text " + std::string("한별"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(TakeShot(client, dir.Path(), "charselect_create.bmp", screen));
    EXPECT_GT(screen.LitShare(64, 472, 64 + 138, 472 + 34), 0.2) << "Confirm";
    EXPECT_GT(screen.LitShare(395, 192, 616, 225), 0.05) << "the name field";
    client.Click(64 + 69, 472 + 17);
    ASSERT_TRUE(server.WaitLine("CREATED " + Cp949("한별"), 10000)) << "no creation";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // Delete the new character (it is the selected one): the question, then Yes.
    client.Click(64 + 69, 533 + 17);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(TakeShot(client, dir.Path(), "charselect_delete.bmp", screen));
    client.Click(406, 423);  // Yes
    ASSERT_TRUE(server.WaitLine("DELETED " + Cp949("한별"), 10000)) << "no deletion";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // Pick Beta by its preview (slot 1) and start it: the road runs to the game server's join.
    const POINT beta = ScreenOf({-107.94f, 409.428f + 50, 49.051f});
    client.Command("move " + std::to_string(beta.x) + " " + std::to_string(beta.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(TakeShot(client, dir.Path(), "charselect_hover.bmp", screen)) << beta.x << "," << beta.y;
    client.Click(int(beta.x), int(beta.y));
    client.Click(825 + 69, 455 + 17);
    ASSERT_TRUE(server.WaitLine("RECV world TSMSG_SELECT_CHARACTER", 10000)) << "no start";
    EXPECT_TRUE(server.WaitLine("JOINED demo 5002", 20000)) << "no join of Beta";
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // the loading screen's second
    ASSERT_TRUE(TakeShot(client, dir.Path(), "charselect_world.bmp", screen));

    const std::vector<std::string> lines = server.Lines();
    for (const std::string& l : lines) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    EXPECT_FALSE(HasLine(lines, "REFUSED"));
    client.Command("quit");
    EXPECT_EQ(client.Wait(15000), 0);
}
