#include "shell/scenes/LoadingScene.h"

#include "platform/clock.h"
#include "platform/random.h"
#include "shell/config/config.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/world/map/map_fixture.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/loading_pictures.h"
#include "tools/writers/mapinfo_mif.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LoadingScene, FrameHoldsBothEndsForTwoSteps)
{
    SetTestClock(1000);
    CLoadingScene scene;  // no display: every picture stays null
    scene.m_dwLastFrameStep = 1000;
    std::vector<int> seen;
    for (int i = 0; i < 14; ++i) {
        AdvanceTestClock(100);
        scene.StepFrame();  // exactly 100 ms: not yet
        AdvanceTestClock(1);
        scene.StepFrame();
        seen.push_back(scene.m_byFrame);
    }
    ClearTestClock();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0, 0, 1, 2}));
}

class LoadingSceneOnDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
        ASSERT_TRUE(WriteLoadingScreenSample("."));
        FlushPathCache();
    }
    void TearDown() override
    {
        m_Terrain.Clear();
        g_pTerrain = nullptr;
        m_Gfx.Close();
    }

    // The background the next loading screen picks.
    static int NextBackground(uint32_t dwSeed)
    {
        SRand(dwSeed);
        const int n = Rand() % LOADING_BACKGROUND_COUNT;
        SRand(dwSeed);
        return n;
    }

    CTempDir m_Dir{true};
    GraphicsFixture m_Gfx;
    CTerrain m_Terrain;
};

// The thread draws and presents while the main thread loads the sample map on the shared display;
// after done and the delete the main thread draws again.
TEST_F(LoadingSceneOnDevice, ThreadPresentsWhileTheMapLoads)
{
    WriteMapData(mapfiles::BuildSampleMapFiles());
    CConfig config;
    ASSERT_EQ(config.LoadMapInfo(BuildMapInfoMif(SampleMapInfoMif())), 1);
    g_pConfig = &config;
    g_pTerrain = &m_Terrain;
    const int nBackground = NextBackground(7);

    auto* pScene = new CLoadingScene();
    g_pLoadingScene = pScene;
    ASSERT_NE(pScene->m_pBackground, nullptr);
    pScene->Render();
    EXPECT_EQ(pScene->m_bThreadStarted.load(), 1);
    pScene->Render();  // a second call starts nothing
    EXPECT_EQ(m_Terrain.ChangeMap(0, 0), 1);
    pScene->Finish();
    delete pScene;  // joins the thread before the pictures go
    g_pLoadingScene = nullptr;
    g_pConfig = nullptr;

    EXPECT_TRUE(m_Terrain.IsLoaded());
    std::vector<BYTE> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPresentedFrame(m_Gfx.m_pGraphics->m_pDirectDraw, rgb, &w, &h));
    const uint16_t c = LoadingBackgroundColor(nBackground);
    const BYTE* px = &rgb[(size_t(600) * size_t(w) + 700) * 3];
    EXPECT_NEAR(px[0], ((c >> 10) & 31) << 3, 8);
    EXPECT_NEAR(px[1], ((c >> 5) & 31) << 3, 8);
    EXPECT_NEAR(px[2], (c & 31) << 3, 8);
    const BYTE* bar = &rgb[(size_t(680) * size_t(w) + 118 + 50) * 3];
    EXPECT_GT(bar[0], 200) << "an animation frame is drawn at (118, 73)";
    SaveSurfaceArtifact(m_Gfx.m_pGraphics->m_pBackBuffer, "loading_screen.ppm");

    // The main thread has the display back.
    RECT rc{0, 0, 1024, 768};
    EXPECT_EQ(m_Gfx.m_pGraphics->FillRect(m_Gfx.m_pGraphics->m_pBackBuffer, &rc, RGB(0, 255, 0)), 1);
    EXPECT_EQ(m_Gfx.m_pGraphics->Present(), 1);
    ASSERT_TRUE(ReadPresentedFrame(m_Gfx.m_pGraphics->m_pDirectDraw, rgb, &w, &h));
    EXPECT_GT(rgb[(size_t(10) * size_t(w) + 10) * 3 + 1], 200);
}

// A loading screen deleted without done set still stops its thread first; one whose thread never
// started frees only its pictures.
TEST_F(LoadingSceneOnDevice, DeleteWithoutDoneJoinsTheThread)
{
    auto* pStarted = new CLoadingScene();
    pStarted->Render();
    Sleep(30);
    delete pStarted;
    delete new CLoadingScene();
    RECT rc{0, 0, 4, 4};
    EXPECT_EQ(m_Gfx.m_pGraphics->FillRect(m_Gfx.m_pGraphics->m_pBackBuffer, &rc, 0), 1);
}
