#include "tests/shell/app/app_fixture.h"

#include "shell/audio/SoundManager.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

// Start-up on the sample data: the camera gives the device its first projection and view, the
// sound manager has its 16 channels and the tables, and music track 0 loops.
class StartupCameraSoundTest : public SampleDataAppTest {
protected:
    StartupCameraSoundTest() : SampleDataAppTest(true) {}
};

TEST_F(StartupCameraSoundTest, TheCameraSendsTheFirstViewAndMusicTrackZeroPlays)
{
    ASSERT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);
    ASSERT_NE(g_pCamera, nullptr);
    EXPECT_NEAR(g_pCamera->m_fFov, 0.785398f, 1e-6f);
    EXPECT_FLOAT_EQ(g_pCamera->m_fAspect, 0.75f);
    EXPECT_EQ(g_pCamera->m_vEye.y, 1460.0f);
    D3DMATRIX proj, view;
    ASSERT_TRUE(g_pGraphics && g_pGraphics->GetViewProjection(&proj, &view));
    EXPECT_EQ(std::memcmp(&proj, &g_pCamera->m_matProjection, sizeof proj), 0);
    EXPECT_EQ(std::memcmp(&view, &g_pCamera->m_matView, sizeof view), 0);

    ASSERT_NE(g_pSoundManager, nullptr);
    ASSERT_NE(g_pSoundManager->m_hDriver, nullptr);
    EXPECT_EQ(g_pSoundManager->GetChannelCount(), SOUND_CHANNEL_COUNT);
    EXPECT_EQ(g_pSoundManager->GetMusicCount(), 4);
    HSAMPLE hMusic = g_pSoundManager->GetChannel(0);
    EXPECT_EQ(AIL_sample_status(hMusic), SMP_PLAYING);
    EXPECT_EQ(AIL_sample_loop_count(hMusic), 0);
    ShutdownApplication(m_hWnd);
    EXPECT_EQ(g_pSoundManager, nullptr);
    EXPECT_EQ(AIL_sample_status(hMusic), SMP_FREE);
}
