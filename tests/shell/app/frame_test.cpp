/*
 * Runs single frames against a hand-built set of globals and a test clock, and compares the
 * recorded trace with the expected steps. It covers the order of the steps, the frame rate, the
 * loss of activation and a quit from inside the scene's update. The recording scene and the tests
 * talk through two file-level variables, since RunFrame reaches the scene only through
 * g_pCurrentScene.
 */
#include "tests/shell/app/app_fixture.h"

#include "net/gameclient.h"
#include "shell/app/Startup.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/scenes/LoadingScene.h"
#include "shell/scenes/Scene.h"
#include "world/map/ViewRange.h"

#include "platform/cp949.h"
#include "platform/files.h"
#include "shell/core/log.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cmath>

namespace {

DWORD g_dwSceneFrameTime = 0;
bool g_bQuitInUpdate = false;

// A scene that notes the frame clock it ran at and may quit from inside its update.
class CRecordingScene : public CScene {
public:
    CRecordingScene() : CScene(SCENE_LOGIN) {}
    int Update() override
    {
        // Noted before a possible quit. After ChangeScene(SCENE_QUIT) the scene may already be
        // deleted, so nothing below that call may use a member.
        g_dwSceneFrameTime = g_dwFrameTime;
        if (g_bQuitInUpdate) ChangeScene(SCENE_QUIT);
        return SCENE_LOGIN;
    }
};

// Creates just the objects these frames need instead of running InitApplication. They are raw
// globals that ShutdownApplication deletes, also when a test has already quit and left them null.
class FrameTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        g_pNetClient = new DT_CGameClient(1);
        g_pViewRange = new CViewRange;
        g_pSceneLighting = new CSceneLighting;
        g_pMouse = new CMouse;
        g_pGraphics = new CGraphics(1024, 768, 16, GF_WINDOWED);
        g_pCurrentScene = new CRecordingScene;
        // The clock is fixed before the frame rate is reset, so the first measuring window starts
        // in test time and not in real time.
        SetTestClock(50000);
        ResetFrameRate();
        g_bQuitInUpdate = false;
    }
    void TearDown() override
    {
        ShutdownApplication(m_hWnd);
        // The shutdown order has no step for the loading scene, so it is deleted here. The pointer
        // and the two flags outlive the fixture and would change the next test's frames if left
        // set.
        delete g_pLoadingScene;
        g_pLoadingScene = nullptr;
        g_bShowDebugInfo = 0;
        g_bScreenShotRequest = 0;
        AppTest::TearDown();
    }
};

const std::vector<std::string> kFrame = {"frame time", "receive", "view range", "scene lighting", "scene",
                                         "frame rate", "mouse",   "present",    "send"};

}  // namespace

TEST_F(FrameTest, StepsRunInTheirFixedOrderWithTheClockSampledFirst)
{
    struct FRAMECASE {
        const char* pszName;
        void (*pfnPrepare)();
        std::vector<std::string> steps;
    };
    // The cases run in order and build on each other: "loading" leaves the mouse busy, and "busy
    // only" removes just the loading scene. Reordering them changes what they test.
    const FRAMECASE cases[] = {
        {"plain", [] {}, kFrame},
        {"debug overlay", [] { g_bShowDebugInfo = 1; },
         {"frame time", "receive", "view range", "scene lighting", "scene", "frame rate", "debug overlay", "mouse",
          "present", "send"}},
        {"screenshot", [] { g_bScreenShotRequest = 1; },
         {"frame time", "receive", "view range", "scene lighting", "scene", "frame rate", "mouse", "present",
          "screenshot", "send"}},
        // While a map loads the loading thread presents.
        {"loading",
         [] {
             g_pMouse->m_bBusy = 1;
             g_pLoadingScene = new CLoadingScene;
         },
         {"frame time", "receive", "view range", "scene lighting", "scene", "frame rate", "mouse", "send"}},
        // Busy alone (no loading screen) still presents.
        {"busy only",
         [] {
             delete g_pLoadingScene;
             g_pLoadingScene = nullptr;
         },
         kFrame},
    };
    for (const FRAMECASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        g_bShowDebugInfo = 0;
        c.pfnPrepare();
        // Each case gets a new time, 50016 for the first and 50032 for the second, so a scene that
        // saw the previous frame's clock would fail the comparison below.
        AdvanceTestClock(16);
        RunFrame();
        EXPECT_EQ(TakeTrace(), c.steps);
        EXPECT_EQ(g_dwSceneFrameTime, GetTickCount());
        // RunFrame clears the request itself, which is why the loop resets only the debug flag.
        EXPECT_EQ(g_bScreenShotRequest, 0);
    }
}

TEST_F(FrameTest, FramesPerSecondNeedMoreThanAThousandMilliseconds)
{
    struct FPSCASE {
        std::vector<DWORD> steps;  // ms before each frame after the first
        float fExpected;
    };
    // The frame at the start counts: 250 + 250 + 250 + 251 is 1001 ms with five frames, giving 5 /
    // 1.001. In the last case the frame at 1001 closes its window and is not counted again, so the
    // next one holds two frames in 1002 ms.
    const FPSCASE cases[] = {
        {{1000}, 0.f},
        {{1001}, 2.f / 1.001f},
        {{250, 250, 250, 250}, 0.f},
        {{250, 250, 250, 251}, 5.f / 1.001f},
        // A new window starts at the frame that computed the value.
        {{1001, 500, 502}, 2.f / 1.002f},
    };
    for (const FPSCASE& c : cases) {
        // Also has to set the value back to 0, or the third case would still read the second's
        // result.
        ResetFrameRate();
        RunFrame();
        for (DWORD dw : c.steps) {
            AdvanceTestClock(dw);
            RunFrame();
        }
        // The tolerance is tight enough to tell 2 / 1.001 (1.9980) from 2 / 1.002 (1.9960), so a
        // stale value fails the last case.
        EXPECT_NEAR(GetFramesPerSecond(), c.fExpected, 1e-3) << "case with " << c.steps.size() << " steps";
    }
}

TEST_F(FrameTest, LosingActivationLogsAndRefocusesOnce)
{
    // The log is read by its bare name, so the test works in a fresh directory where no earlier
    // log can satisfy the search.
    CTempDir dir(true);
    g_bAppActive = 1;
    g_pMouse->m_bLButtonHeld = g_pMouse->m_bRButtonHeld = 1;
    SendMessage(m_hWnd, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(g_bAppActive, 0);
    EXPECT_EQ(g_pMouse->m_bLButtonHeld + g_pMouse->m_bRButtonHeld, 0);
    std::vector<uint8_t> log;
    ASSERT_TRUE(ReadWholeFile(LOG_FILE_NAME, log));
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find(" -> " + Cp949("포커스를 잃었다.") + "\r\n"), std::string::npos) << Utf8(text);
    // The refocus timer is due after 500 ms and kills itself.
    AdvanceTestClock(499);
    // KillTimer succeeds only if the timer exists, so this proves it was set. It also removes it,
    // and the next message starts a full 500 ms again.
    EXPECT_TRUE(KillTimer(m_hWnd, REFOCUS_TIMER_ID));
    SendMessage(m_hWnd, WM_ACTIVATEAPP, 0, 0);
    AdvanceTestClock(500);
    // The timer arrives as a queued message, so it runs only when the queue is dispatched.
    Drain();
    EXPECT_FALSE(KillTimer(m_hWnd, REFOCUS_TIMER_ID)) << "the timer ran once and is gone";
    // Any nonzero wParam means active, and the flag becomes 1 even for 2.
    for (WPARAM w : {WPARAM(1), WPARAM(2)}) {
        g_bAppActive = 0;
        SendMessage(m_hWnd, WM_ACTIVATEAPP, w, 0);
        EXPECT_EQ(g_bAppActive, 1);
    }
}

TEST_F(FrameTest, QuitInsideTheFrameEndsItWithoutTouchingDeletedObjects)
{
    g_bQuitInUpdate = true;
    RunFrame();
    const std::vector<std::string> trace = TakeTrace();
    // The frame stops after the scene's step: the shutdown runs and nothing of the frame follows.
    const auto scene = std::find(trace.begin(), trace.end(), "scene");
    ASSERT_NE(scene, trace.end());
    EXPECT_EQ(trace.back(), "quit");
    // Searches from the scene's step onward, so a later frame step would be found even among the
    // shutdown's entries.
    for (const char* pszLater : {"frame rate", "mouse", "present", "send"})
        EXPECT_EQ(std::find(scene, trace.end(), pszLater), trace.end()) << pszLater;
    EXPECT_EQ(g_pCurrentScene, nullptr);
    EXPECT_EQ(g_pGraphics, nullptr);
    EXPECT_EQ(g_pNetClient, nullptr);
    // 0 is the exit code carried by WM_QUIT; Drain gives -1 if none was queued.
    EXPECT_EQ(Drain(), 0);
    // The next frame (before the loop sees WM_QUIT) touches nothing.
    RunFrame();
    // With the objects gone, just the two steps that need none of them remain.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"frame time", "frame rate"}));
}
