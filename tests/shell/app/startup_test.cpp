/*
 * Drives start-up, scene changes, single frames and shutdown on the sample data, and checks them
 * through the recorded trace and the global objects. TakeTrace hands over the steps recorded so
 * far and empties the record, so a call to it before an action limits the next trace to that
 * action. A failed InitApplication can leave objects behind, and the tests follow it with
 * ShutdownApplication just as they do after a success. The refused cases differ in how far
 * start-up got, which shows in what is left to delete.
 */
#include "tests/shell/app/app_fixture.h"

#include "net/gameclient.h"
#include "platform/ddraw.h"
#include "platform/files.h"
#include "shell/app/KeyHook.h"
#include "shell/app/Startup.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/config/config.h"
#include "shell/gfx/Graphics.h"
#include "shell/scenes/LoginScene.h"
#include "shell/scenes/Scene.h"
#include "tests/support/tempdir.h"
#include "ui/UIWndMng.h"
#include "world/map/SkillTable.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstdlib>

#include <filesystem>

namespace {

using StartupTest = SampleDataAppTest;

}  // namespace

TEST_F(StartupTest, CreatesEverythingInOrderAndShutsDownInItsOwnOrder)
{
    ASSERT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);
    // Taking the trace here also empties it, so the comparison after the shutdown sees the
    // shutdown steps alone.
    EXPECT_EQ(TakeTrace(), kStartupOrder);
    EXPECT_TRUE(IsApplicationRunning());
    EXPECT_EQ(g_nConnectStage, 0);
    EXPECT_EQ(g_nConnectStep, 3);
    ChangeScene(SCENE_LOGIN);
    // Made by the world scene, the world entry and the character data; shutdown deletes them too.
    g_pSkillTable = new CSkillTable;
    // Shutdown records a delete step for an object only if it exists, so the full kShutdownOrder
    // needs all three of these.
    g_pUIWndMng = new CUIWndMng;
    g_pMyPlayer = new CMyPlayer;
    ShutdownApplication(m_hWnd);
    EXPECT_EQ(TakeTrace(), kShutdownOrder);
    EXPECT_FALSE(IsApplicationRunning());
    EXPECT_EQ(Drain(), 0);
    EXPECT_EQ(g_pConfig, nullptr);
    EXPECT_EQ(g_pNetClient, nullptr);
    EXPECT_EQ(g_pKeyHook, nullptr);
}

namespace {

// nResult is the expected result of InitApplication. When it is 0 the remaining fields are not
// looked at, because neither the graphics device nor the configuration exists then.
struct LINECASE {
    const char* pszLine;
    int nResult;
    BYTE byGraphicsFlags;  // 0: no graphics device
    int bDevelop;
    int nVersionMinor;
};

// The first token must match exactly: a trailing blank or lower case is refused. Both "=" and ","
// end it, so "_QUELMAR_WINDOWS=other" is accepted and its unknown second token leaves the normal
// setup with minor version 193, while _QUELMAR_DEVELOP gives 31 with either display.
const LINECASE kLineCases[] = {
    {"", 0, 0, 0, 0},
    {"_QUELMAR_WINDOWS ", 0, 0, 0, 0},
    {"_quelmar_windows", 0, 0, 0, 0},
    {"_QUELMAR_WINDOWS", 1, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER, 0, 193},
    {"_QUELMAR_WINDOWS=other", 1, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER, 0, 193},
    {"_QUELMAR_WINDOWS,_QUELMAR_DEVELOP", 1, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER, 1, 31},
    {"_QUELMAR_LAUNCHER=_QUELMAR_DEVELOP", 1, GF_FULLSCREEN | GF_3DDEVICE | GF_ZBUFFER, 1, 31},
};

}  // namespace

TEST_F(StartupTest, FirstTokenChoosesTheDisplaySecondTheSetup)
{
    for (const LINECASE& c : kLineCases) {
        SCOPED_TRACE(std::string("line \"") + c.pszLine + "\"");
        EXPECT_EQ(InitApplication(m_hWnd, c.pszLine, SW_SHOW), c.nResult);
        if (c.nResult) {
            ASSERT_NE(g_pGraphics, nullptr);
            EXPECT_EQ(g_pGraphics->m_byFlags, c.byGraphicsFlags);
            ASSERT_NE(g_pConfig, nullptr);
            EXPECT_EQ(g_pConfig->m_bDevelop, c.bDevelop);
            EXPECT_EQ(g_pConfig->m_byVersionMajor, 1);
            EXPECT_EQ(g_pConfig->m_byVersionMinor, c.nVersionMinor);
        } else {
            // The key hook installed before the token test is still there until shutdown.
            EXPECT_EQ(g_pGraphics, nullptr);
            EXPECT_EQ(g_pConfig, nullptr);
            EXPECT_NE(g_pKeyHook, nullptr);
        }
        // Refused lines need the shutdown too, and the next line must start with none of this
        // one's objects.
        ShutdownApplication(m_hWnd);
        EXPECT_EQ(g_pKeyHook, nullptr);
        EXPECT_EQ(Drain(), 0);
        TakeTrace();
    }
}

// A display that refuses the full-screen mode still gets its surfaces, and start-up goes on.
TEST_F(StartupTest, ARefusedDisplayModeStillMakesTheSurfaces)
{
    SetRefuseDisplayModes(true);
    const int nResult = InitApplication(m_hWnd, "_QUELMAR_LAUNCHER", SW_SHOW);
    // Switched back before the first assertion, which could leave the test early and pass the
    // refusal on to later tests. For the same reason the result is kept and checked afterwards.
    SetRefuseDisplayModes(false);
    ASSERT_EQ(nResult, 1);
    ASSERT_NE(g_pGraphics, nullptr);
    EXPECT_NE(g_pGraphics->GetBackBuffer(), nullptr);
    std::vector<uint8_t> log;
    ASSERT_TRUE(ReadWholeFile(LOG_FILE_NAME, log));
    const std::string text(log.begin(), log.end());
    // The two searches tell the failures apart: the refused mode must be logged, but no complaint
    // about the surfaces may follow.
    EXPECT_NE(text.find("The graphics device could not be opened"), std::string::npos);
    EXPECT_EQ(text.find("surfaces could not"), std::string::npos);
}

TEST_F(StartupTest, MissingOrDamagedMapInfoEndsStartUpBeforeAnythingElse)
{
    const std::string mif = m_dir / MAP_INFO_FILE;
    const std::vector<std::vector<uint8_t>> damaged = {{}, {2, 0, 0}};
    // Pass -1 leaves the file missing, pass 0 writes an empty file and pass 1 one of three bytes.
    for (int n = -1; n < int(damaged.size()); ++n) {
        SCOPED_TRACE(n < 0 ? "missing" : "damaged " + std::to_string(n));
        std::filesystem::remove(mif);
        if (n >= 0) {
            ASSERT_TRUE(WriteWholeFile(mif, damaged[size_t(n)].data(), damaged[size_t(n)].size()));
        }
        // The file was removed or rewritten since the last lookup, so remembered paths are dropped
        // before start-up looks for it.
        FlushPathCache();
        EXPECT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 0);
        // Start-up stops right after making the configuration. The key hook does not exist yet,
        // unlike after a refused command line, so the shutdown below has only the configuration to
        // delete.
        EXPECT_EQ(TakeTrace(), std::vector<std::string>{"g_pConfig"});
        EXPECT_FALSE(IsApplicationRunning());
        // What the entry does after a failed start-up: the shutdown order with what exists.
        ShutdownApplication(m_hWnd);
        EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"delete g_pConfig", "quit"}));
        EXPECT_EQ(Drain(), 0);
    }
}

TEST_F(StartupTest, AFailedSceneLeavesTheFrameRunningAndClosingStillShutsDown)
{
    ASSERT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);
    SetSceneFactory([](int) -> CScene* { return nullptr; });
    ChangeScene(SCENE_LOGIN);
    EXPECT_EQ(g_pCurrentScene, nullptr);
    EXPECT_EQ(g_pLoginScene, nullptr);
    // Drops the steps of start-up so that the next trace holds exactly one frame.
    TakeTrace();
    RunFrame();
    const std::vector<std::string> frame = TakeTrace();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "scene"), 0);
    EXPECT_EQ(frame.back(), "send");
    // With no scene every message goes to the default procedure, but closing the window must
    // still run the shutdown order.
    DestroyWindow(m_hWnd);
    const std::vector<std::string> shutdown = TakeTrace();
    // back() on an empty vector is undefined, so the test must stop here if nothing was recorded.
    ASSERT_FALSE(shutdown.empty());
    EXPECT_EQ(shutdown.back(), "quit");
    EXPECT_EQ(g_pConfig, nullptr);
    EXPECT_EQ(Drain(), 0);
}

TEST_F(StartupTest, ChangeSceneMakesTheRequestedSceneAndQuitShutsDown)
{
    ASSERT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);
    struct SCENECASE {
        int nType;
        int nCurrentType;  // -1: none current
    };
    // SCENE_LOADING and the unknown type 7 make no scene but still remove the current one. The row
    // after them shows that a scene can be made again from that state.
    const SCENECASE cases[] = {{SCENE_LOGIN, 0}, {SCENE_CHAR_SELECT, 1}, {SCENE_GAME, 2}, {SCENE_LOGIN, 0},
                               {SCENE_LOADING, -1}, {7, -1}, {SCENE_CHAR_SELECT, 1}};
    for (const SCENECASE& c : cases) {
        SCOPED_TRACE(c.nType);
        // A scene of the same type is built anew: the old one's state does not carry over.
        if (g_pCurrentScene) g_pCurrentScene->m_byMessageBoxResult = 9;
        ChangeScene(c.nType);
        EXPECT_EQ(g_pCurrentScene ? g_pCurrentScene->m_nSceneType : -1, c.nCurrentType);
        // The typed pointers must follow the current scene: the one for its type is set and the
        // other two are null, and without a scene all three are null.
        EXPECT_EQ(g_pLoginScene != nullptr, c.nCurrentType == 0);
        EXPECT_EQ(g_pCharSelectScene != nullptr, c.nCurrentType == 1);
        EXPECT_EQ(g_pGameScene != nullptr, c.nCurrentType == 2);
        if (g_pCurrentScene) {
            EXPECT_EQ(g_pCurrentScene->m_byMessageBoxResult, 0);
        }
    }
    TakeTrace();
    // The whole shutdown runs inside this call, so its last step is in the trace as soon as it
    // returns.
    ChangeScene(SCENE_QUIT);
    EXPECT_EQ(g_pCurrentScene, nullptr);
    EXPECT_EQ(TakeTrace().back(), "quit");
    EXPECT_FALSE(IsApplicationRunning());
    EXPECT_EQ(Drain(), 0);
    // After shutdown a later WM_DESTROY goes to the default procedure.
    DestroyWindow(m_hWnd);
    EXPECT_TRUE(TakeTrace().empty());
}

namespace {

// Pixels of the presented frame in a band of rows that are pure green (the overlay's text colour).
int CountGreenPixels(int nTop, int nBottom)
{
    std::vector<BYTE> rgb;
    int nWidth = 0, nHeight = 0;
    if (!g_pGraphics || !ReadPresentedFrame(g_pGraphics->m_pDirectDraw, rgb, &nWidth, &nHeight)) return -1;
    int n = 0;
    for (int y = nTop; y < nBottom && y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            // Rows are packed at three bytes a pixel without padding: in a frame 1024 wide, x = 2
            // in row 1 starts at (1024 + 2) * 3 = 3078.
            const BYTE* p = &rgb[(size_t(y) * size_t(nWidth) + size_t(x)) * 3];
            // Blended edges of the letters may fall outside these limits; (0, 255, 0) counts and
            // (0, 200, 0) does not.
            n += p[0] < 16 && p[1] > 240 && p[2] < 16;
        }
    return n;
}

}  // namespace

TEST_F(StartupTest, TheFramePresentsTheSceneAndTheDebugOverlayWhenSwitchedOn)
{
    ASSERT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);
    ChangeScene(SCENE_LOGIN);
    g_bShowDebugInfo = 0;
    RunFrame();
    // This baseline shows that the scene has no such green in rows 0 to 199, so the green counted
    // below comes from the overlay.
    EXPECT_EQ(CountGreenPixels(0, 200), 0);
    g_bShowDebugInfo = 1;
    RunFrame();
    // The version line at the top and the counters from row 120 on.
    EXPECT_GT(CountGreenPixels(0, 20), 0);
    EXPECT_GT(CountGreenPixels(120, 180), 0);
    // The switch is a global, so it is put back for the tests that follow.
    g_bShowDebugInfo = 0;
}

TEST_F(AppTest, TheSampleDataMakersFolderStartsTheClient)
{
    CTempDir dir(true);
    const std::string tool = std::string(QUELMAR_TEST_BINARY_DIR) + "/tools/make-sample-data/quelmar_make_sample_data";
    // The tool runs as a separate program, and a result other than 0 ends the test before anything
    // relies on its folder.
    ASSERT_EQ(std::system((tool + " " + dir.Path() + "/data").c_str()), 0);
    std::filesystem::current_path(dir.Path() + "/data");
    FlushPathCache();
    EXPECT_TRUE(FileExists("Quelmar.ico"));
    EXPECT_TRUE(FileExists("Item\\Item.lst"));
    EXPECT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);
    ShutdownApplication(m_hWnd);
    EXPECT_EQ(Drain(), 0);
    std::filesystem::current_path(dir.Path());
}
