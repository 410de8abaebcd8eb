// The client started on the sample-data maker's folder, seen through its own screenshots: the
// splash centred on the screen while start-up runs, then the frame with the animated cursor, and
// the music track playing.

#include "tests/shell/app/app_fixture.h"

#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "shell/audio/SoundManager.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/ScreenShot.h"
#include "shell/scenes/Scene.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A saved 24-bit screenshot as top-first RGB triples with the marker bits cleared.
struct Shot {
    int nWidth = 0, nHeight = 0;
    std::vector<BYTE> rgb;
    const BYTE* At(int x, int y) const { return &rgb[(size_t(y) * size_t(nWidth) + size_t(x)) * 3]; }
};

bool ReadShot(const std::string& path, Shot* pShot)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes) || bytes.size() < 54) return false;
    auto U32 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    pShot->nWidth = int(U32(18));
    pShot->nHeight = int(U32(22));
    const size_t nRow = (size_t(pShot->nWidth) * 3 + 3) & ~size_t(3);
    if (bytes.size() < 54 + nRow * size_t(pShot->nHeight)) return false;
    pShot->rgb.resize(size_t(pShot->nWidth) * size_t(pShot->nHeight) * 3);
    for (int y = 0; y < pShot->nHeight; ++y) {
        const uint8_t* pSrc = &bytes[54 + size_t(pShot->nHeight - 1 - y) * nRow];
        for (int x = 0; x < pShot->nWidth; ++x)
            for (int c = 0; c < 3; ++c)
                pShot->rgb[(size_t(y) * size_t(pShot->nWidth) + size_t(x)) * 3 + size_t(c)] =
                    BYTE(pSrc[x * 3 + 2 - c] & 0xFE);
    }
    return true;
}

// The screenshot the frame saved last, read back.
bool LastShot(Shot* pShot)
{
    return g_szScreenShotName[0] && ReadShot(std::string("ScreenShot/") + g_szScreenShotName, pShot);
}

bool IsBlack(const BYTE* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

class SampleRunTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        const std::string tool =
            std::string(QUELMAR_TEST_BINARY_DIR) + "/tools/make-sample-data/quelmar_make_sample_data";
        ASSERT_EQ(std::system((tool + " " + m_dir.Path()).c_str()), 0);
        FlushPathCache();
    }
    void TearDown() override
    {
        ShutdownApplication(m_hWnd);
        Drain();
        AppTest::TearDown();
    }
    CTempDir m_dir{true};
};

TEST_F(SampleRunTest, SplashThenTheAnimatedCursorWithTheMusicPlaying)
{
    ASSERT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);

    // Start-up leaves the splash on the front surface: the 640 x 480 picture centred, black around.
    {
        CScreenShot shot;
        ASSERT_EQ(shot.SaveScreenShot(nullptr), S_OK);
    }
    Shot splash;
    ASSERT_TRUE(LastShot(&splash));
    ASSERT_EQ(splash.nWidth, 1024);
    ASSERT_EQ(splash.nHeight, 768);
    EXPECT_TRUE(IsBlack(splash.At(191, 400)));
    EXPECT_TRUE(IsBlack(splash.At(832, 400)));
    EXPECT_TRUE(IsBlack(splash.At(500, 143)));
    const BYTE* pGold = splash.At(192 + 20, 144 + 200);  // the picture's gold frame
    EXPECT_GT(pGold[0], 200);
    EXPECT_GT(pGold[1], 150);
    EXPECT_LT(pGold[2], 64);
    const BYTE* pQ = splash.At(512 - 65, 384);  // the light letter in the middle
    EXPECT_GT(pQ[2], 240);
    const BYTE* pField = splash.At(192 + 100, 144 + 240);  // the dark blue field
    EXPECT_GT(pField[2], pField[0]);

    // The music track loops on the first channel.
    ASSERT_NE(g_pSoundManager, nullptr);
    HSAMPLE hMusic = g_pSoundManager->GetChannel(0);
    EXPECT_EQ(AIL_sample_status(hMusic), SMP_PLAYING);
    EXPECT_EQ(AIL_sample_loop_count(hMusic), 0);

    // The frames draw the cursor where the mouse is; the frame's own screenshot step saves it.
    ChangeScene(SCENE_LOGIN);
    ASSERT_NE(g_pMouse, nullptr);
    g_pMouse->SetPosition(300, 200);
    SetTestClock(50000);
    RunFrame();
    const int nFrameBefore = g_pMouse->m_byFrame;
    AdvanceTestClock(400);
    g_bScreenShotRequest = 1;
    RunFrame();
    EXPECT_EQ(g_bScreenShotRequest, 0);
    EXPECT_NE(g_pMouse->m_byFrame, nFrameBefore);  // the cursor animates with the frame clock
    Shot frame;
    ASSERT_TRUE(LastShot(&frame));
    EXPECT_STRNE(g_szScreenShotName, "");
    // Shape 0's white arrow body below its tip, its dark outline on the left edge.
    int nWhite = 0;
    for (int y = 206; y < 222; ++y)
        for (int x = 301; x < 306; ++x) nWhite += frame.At(x, y)[0] >= 0xF8 && frame.At(x, y)[1] >= 0xF8;
    EXPECT_GT(nWhite, 40);
    const BYTE* pOutline = frame.At(300, 215);
    EXPECT_LT(pOutline[0], 32);
    // The splash's gold frame is gone: the scene drew its own picture.
    EXPECT_NE(std::memcmp(frame.At(212, 344), splash.At(212, 344), 3), 0);
    EXPECT_EQ(AIL_sample_status(hMusic), SMP_PLAYING);
}

}  // namespace
