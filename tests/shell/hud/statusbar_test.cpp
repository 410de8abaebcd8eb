// The status bar: its bar, tension-fan and blink arithmetic as tables, the experience display and
// its blessing-bonus requests with a test frame clock and a recording sender, and the whole panel
// drawn on a real device from the sample pictures.

#include "shell/hud/StatusBar.h"

#include "shell/core/frameglobals.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tools/writers/statusbar_images.h"
#include "world/objects/ExpTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Radians per degree, so the angle tables can be written and reported in degrees.
constexpr float kDegree = 3.14159265f / 180.0f;

TEST(StatusBarArithmetic, BarsNeverDivideByZeroNorReadPastTheTable)
{
    // Plain proportion with clamping: 120 * 15 / 100 = 18, while 150 of 100 stays at 120. A
    // maximum of 0 and a negative value both give an empty bar.
    const struct {
        int64_t nValue, nMax;
        int nWidth;
    } bars[] = {{0, 100, 0}, {15, 100, 18}, {100, 100, 120}, {150, 100, 120}, {5, 0, 0}, {0, 0, 0}, {-5, 100, 0}};
    for (const auto& b : bars) EXPECT_EQ(BarWidth(120, b.nValue, b.nMax), b.nWidth) << b.nValue << "/" << b.nMax;

    // 110 at level 1 is half, so that level's row is 220. Level 0 and levels from 99 on have no
    // usable row and give 0. The value 4000000000 does not fit a signed 32-bit integer and checks
    // that it still counts as large.
    const struct {
        uint32_t dwExp;
        int nLevel;
        float fRatio;
    } ratios[] = {{110, 1, 0.5f}, {500, 1, 1.0f}, {0, 12, 0.0f}, {5, 0, 0.0f},
                  {12345, 99, 0.0f}, {12345, 100, 0.0f}, {12345, 255, 0.0f}, {4000000000u, 98, 1.0f}};
    for (const auto& r : ratios) EXPECT_FLOAT_EQ(ExpRatio(r.dwExp, r.nLevel), r.fRatio) << r.nLevel;

    EXPECT_EQ(FineBarWidth(180, 0.0f), 0);
    // The fine bar shows the progress inside the current tenth: 0.35 is halfway from 0.3 to 0.4,
    // so 90 of 180. One pixel of tolerance covers the float rounding.
    EXPECT_NEAR(FineBarWidth(180, 0.35f), 90, 1);
    EXPECT_LE(FineBarWidth(180, 1.0f), 180);
    EXPECT_EQ(FineBarWidth(0, 0.5f), 0);

    // Ten pips span 255 points, 25.5 each: 25 falls just short of the first, 26 reaches it, and
    // 128 gives five. Values over 255 stay at ten.
    const int pips[][2] = {{0, 0}, {25, 0}, {26, 1}, {128, 5}, {255, 10}, {300, 10}};
    for (const auto& p : pips) EXPECT_EQ(StaminaPips(p[0]), p[1]) << p[0];
}

TEST(StatusBarArithmetic, TensionStagesFillInTurnAndABoundaryShowsTheStageFull)
{
    // Each stage covers 400 points. At 600 the first is full and the second holds (600 - 400) /
    // 400 = 0.5. At exactly 400 the second stage is already drawn, but with fill 0.
    const struct {
        int nTension;
        float afFill[3];  // -1: the stage is not drawn
    } cases[] = {
        {0, {0.0f, -1, -1}},     {200, {0.5f, -1, -1}}, {399, {399 / 400.0f, -1, -1}},
        {400, {1, 0, -1}},       {600, {1, 0.5f, -1}},  {799, {1, 399 / 400.0f, -1}},
        {800, {1, 1, 0}},        {1200, {1, 1, 1}},     {1500, {1, 1, 1}},
    };
    for (const auto& c : cases)
        for (int s = 0; s < 3; ++s) {
            // No fill can be -2, so a stage reported as drawn without its value being written
            // fails the comparison below.
            float f = -2.0f;
            const bool bDrawn = TensionStageFill(c.nTension, s, &f);
            EXPECT_EQ(bDrawn, c.afFill[s] >= 0) << c.nTension << " stage " << s;
            if (bDrawn) {
                EXPECT_FLOAT_EQ(f, c.afFill[s]) << c.nTension << " stage " << s;
            }
        }
    // The angle runs linearly from 12 to 167 degrees: 12 + 155 * 0.5 = 89.5 at half fill.
    EXPECT_NEAR(TensionAngle(0.0f) / kDegree, 12.0f, 0.01f);
    EXPECT_NEAR(TensionAngle(0.5f) / kDegree, 89.5f, 0.01f);
    EXPECT_NEAR(TensionAngle(1.0f) / kDegree, 167.0f, 0.01f);
}

TEST(StatusBarArithmetic, FanRowsOpenFromTheRightEdgeAndTheUpperHalfOnlyPastTheHorizontal)
{
    const float kRight = 3.14159265f / 2.0f;
    // Rows count from the fan's horizontal middle, positive downwards, and columns run from nBegin
    // up to but not including nEnd. Lower rows fill from nBegin to the right edge, upper rows from
    // 0 to nEnd; equal ends mean an empty row.
    const struct {
        float fTheta;
        int nWidth, nRow, nBegin, nEnd;
    } cases[] = {
        {12 * kDegree, 45, 0, 45, 45},    // the middle row of a nearly empty fan is empty
        {12 * kDegree, 45, 10, 42, 45},   // 45 - 10 tan 12 = 42.9
        {12 * kDegree, 45, -10, 0, 0},
        {89.5f * kDegree, 45, 1, 0, 45},  // tan 89.5 = 114.6: the row is whole
        {89.5f * kDegree, 45, -1, 0, 0},
        {kRight, 45, 0, 0, 45},           // exactly the horizontal: lower half whole,
        {kRight, 45, -1, 0, 0},           // upper half none, and no tan(0) divide
        {kRight, 45, -45, 0, 0},
        {167 * kDegree, 45, -10, 0, 42},  // 45 - 10 / tan 77 = 42.7
        {167 * kDegree, 45, -45, 0, 34},  // 45 - 45 / tan 77 = 34.6
        {167 * kDegree, 45, 44, 0, 45},
        {167 * kDegree, 0, 3, 0, 0},      // a missing picture
    };
    for (const auto& c : cases) {
        // Both start at -1, which is no valid column, so a span left unwritten is noticed even
        // where the expected result is 0.
        int b = -1, e = -1;
        FanRowSpan(c.fTheta, c.nWidth, c.nRow, &b, &e);
        EXPECT_EQ(b, c.nBegin) << c.fTheta / kDegree << " row " << c.nRow;
        EXPECT_EQ(e, c.nEnd) << c.fTheta / kDegree << " row " << c.nRow;
    }
}

TEST(StatusBarArithmetic, LowManaAndTheNewTenthBlink)
{
    // The bar hides only when the ratio is below 0.2 and the phase has reached 640 of the 800 ms
    // cycle. A ratio of exactly 0.2 no longer counts as low.
    const struct {
        float fRatio;
        DWORD dwPhase;
        bool bShown;
    } mana[] = {{0.15f, 0, true}, {0.15f, 639, true}, {0.15f, 640, false}, {0.15f, 799, false},
                {0.2f, 700, true}, {0.0f, 700, false}, {1.0f, 700, true}};
    for (const auto& m : mana) EXPECT_EQ(ManaBarShown(m.fRatio, m.dwPhase), m.bShown) << m.fRatio << " " << m.dwPhase;
    // The digit is visible up to 249 ms, hidden from 250 to 500, visible from 501 to 749, hidden
    // up to 999 and steady from 1000 on. Note that 500 itself is still hidden.
    const struct {
        DWORD dwSince;
        bool bShown;
    } tenths[] = {{0, true},   {249, true},  {250, false}, {500, false}, {501, true},
                  {749, true}, {750, false}, {999, false}, {1000, true}, {5000, true}};
    for (const auto& t : tenths) EXPECT_EQ(TenthsDigitShown(t.dwSince), t.bShown) << t.dwSince;
}

// The experience display, advanced frame by frame without drawing; the requests are counted.
class StatusBarExperience : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_nRequests = 0;
        g_dwFrameTime = 50000;
        m_pBar = std::make_unique<CStatusBar>();
        // The hook is a plain function pointer, so Record has to be static and its counter too;
        // SetUp therefore resets the counter for each test.
        m_pBar->m_pfnSendBless = &Record;
    }
    void TearDown() override { g_dwFrameTime = 0; }
    static int Record() { return ++s_nRequests, 1; }

    // One frame of the display at the fraction of the level's row (the row itself at 1).
    void Frame(int nLevel, double fFraction, DWORD dwStep = 100)
    {
        // The clock moves before the update, so dwStep is the time this frame sees as elapsed.
        g_dwFrameTime += dwStep;
        StatusBarValues v;
        v.nLevel = nLevel;
        // Experience counts within the level, from 0 up to the level's row, so the fraction is
        // taken of that row and cut to a whole number.
        v.dwExp = uint32_t(double(ExpToNextLevel(nLevel)) * fFraction);
        m_pBar->UpdateExperience(v, false);
    }
    // Frames until the display stops moving.
    void Settle(int nLevel, double fFraction)
    {
        // 1000 frames of 100 ms are 100 seconds. At 1/30000 per ms a whole bar takes 30, so any
        // target in these tests is reached.
        for (int i = 0; i < 1000; ++i) Frame(nLevel, fFraction);
    }
    static const ExpDisplayState& Shown() { return GetExpDisplayState(); }

    static int s_nRequests;
    std::unique_ptr<CStatusBar> m_pBar;
};
int StatusBarExperience::s_nRequests = 0;

TEST_F(StatusBarExperience, AGainAcrossATenthAtLevelTwelveAsksOnceAndJumpsToTheRealTenth)
{
    // The first frame of a new bar takes the value over at once instead of growing up from zero.
    Frame(12, 0.35);
    EXPECT_NEAR(Shown().fRatio, 0.35f, 1e-4f);
    EXPECT_EQ(Shown().nTenth, 3);
    // 1/30000 per ms: from 35 % to 40 % takes 1500 ms.
    for (int i = 0; i < 14; ++i) Frame(12, 0.58);
    EXPECT_EQ(s_nRequests, 0);
    EXPECT_NEAR(Shown().fRatio, 0.35f + 14 * 100 / 30000.0f, 1e-4f);
    // The boundary is due on the next frame; the two spare ones allow for float rounding.
    for (int i = 0; i < 3 && s_nRequests == 0; ++i) Frame(12, 0.58);
    EXPECT_EQ(s_nRequests, 1);
    // On crossing 0.4 the display skips ahead to the tenth of the real value, 0.58, so it lands on
    // 5 and exactly 0.5. One request covers both tenths passed.
    EXPECT_EQ(Shown().nTenth, 5);
    EXPECT_FLOAT_EQ(Shown().fRatio, 0.5f);
    EXPECT_EQ(Shown().dwLastTenthChange, g_dwFrameTime);
    Settle(12, 0.58);
    EXPECT_EQ(s_nRequests, 1);
    EXPECT_NEAR(Shown().fRatio, 0.58f, 1e-4f);
}

TEST_F(StatusBarExperience, EachTenthReachedAboveLevelNineAsksOnceAndBelowNever)
{
    const struct {
        int nLevel;
        int nRequests;
    } cases[] = {{1, 0}, {9, 0}, {10, 3}, {50, 3}, {98, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLevel);
        // The display state is shared outside the bar object, and constructing a new bar is what
        // resets it between rows.
        m_pBar = std::make_unique<CStatusBar>();  // a new bar starts the display afresh
        m_pBar->m_pfnSendBless = &Record;
        s_nRequests = 0;
        Frame(c.nLevel, 0.05);
        Settle(c.nLevel, 0.08);  // within the tenth: nothing
        // Each target lies one tenth above the last and is settled before the next, giving three
        // crossings and so three requests from level 10 on.
        for (double f : {0.15, 0.25, 0.35}) Settle(c.nLevel, f);
        EXPECT_EQ(s_nRequests, c.nRequests);
    }
}

TEST_F(StatusBarExperience, TheLastLevelAndLevelsPastTheTableShowNothingAndNeverAsk)
{
    for (int nLevel : {99, 100, 200, 255}) {
        SCOPED_TRACE(nLevel);
        m_pBar = std::make_unique<CStatusBar>();
        m_pBar->m_pfnSendBless = &Record;
        s_nRequests = 0;
        StatusBarValues v;
        v.nLevel = nLevel;
        // The raw values are set here directly because these levels have no row to take a fraction
        // of, as Frame does.
        for (uint32_t dwExp : {0u, 1000u, 4000000000u}) {
            v.dwExp = dwExp;
            for (int i = 0; i < 50; ++i) {
                g_dwFrameTime += 100;
                m_pBar->UpdateExperience(v, false);
            }
        }
        EXPECT_EQ(s_nRequests, 0);
        EXPECT_FLOAT_EQ(Shown().fRatio, 0.0f);
    }
}

TEST_F(StatusBarExperience, ALevelUpWrapsTheBarAndAsksAtTheWrapFromLevelTenOn)
{
    Frame(12, 0.92);
    Settle(13, 0.15);
    // The growth passes the end of level 12 and the first tenth of level 13, but the jump at the
    // wrap takes in both, so a single request goes out.
    EXPECT_EQ(s_nRequests, 1);
    EXPECT_EQ(Shown().nLevel, 13);
    EXPECT_NEAR(Shown().fRatio, 0.15f, 1e-4f);

    m_pBar = std::make_unique<CStatusBar>();
    m_pBar->m_pfnSendBless = &Record;
    s_nRequests = 0;
    Frame(9, 0.95);
    // From 0.95 to the end is 0.05, about 1500 ms or 15 frames; the limit of 30 only keeps a
    // failure from looping on. The loop stops on the frame of the wrap so that its state can be
    // checked.
    for (int i = 0; i < 30 && s_nRequests == 0; ++i) Frame(10, 0.02);  // to the end of level 9's bar
    EXPECT_EQ(Shown().nLevel, 10);
    EXPECT_EQ(s_nRequests, 1);  // the display now stands at level 10
    EXPECT_EQ(Shown().bWrap, 1);
    Frame(10, 0.02, 1000);
    EXPECT_EQ(Shown().bWrap, 0);  // the wrap digit lasts one second
}

TEST_F(StatusBarExperience, APauseOfOverThirtySecondsRestartsTheGrowth)
{
    Frame(12, 0.12);
    // At normal speed 30 seconds would cover the whole way to 0.18. The long gap is not counted as
    // growth, so the display stays at 0.12 and the next 300 ms add 300 / 30000 = 0.01.
    Frame(12, 0.18, 30001);
    EXPECT_NEAR(Shown().fRatio, 0.12f, 1e-4f);
    Frame(12, 0.18, 300);
    EXPECT_NEAR(Shown().fRatio, 0.13f, 1e-4f);
    Frame(12, 0.11);  // experience lost within the tenth: the bar follows at once
    EXPECT_NEAR(Shown().fRatio, 0.11f, 1e-4f);
    EXPECT_EQ(s_nRequests, 0);
}

// The panel on a real device from the sample pictures.
class StatusBarDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteStatusBarImages(m_dir.Path()));
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5));
        // A multiple of 800, so the mana blink starts at phase 0 and the low bar is visible in the
        // first picture.
        g_dwFrameTime = 100000;
        m_bar.m_pfnSendBless = nullptr;
        ASSERT_EQ(m_bar.Load(4), 1);
    }
    void TearDown() override
    {
        // The bar lets go of its pictures while the graphics device is still open.
        m_bar.Release();
        m_gfx.Close();
        g_dwFrameTime = 0;
    }
    std::vector<WORD> Draw(const StatusBarValues& v, bool bFull = true)
    {
        m_gfx.ClearBack(0);
        m_bar.Render(v, bFull);
        return GraphicsFixture::Pixels(m_gfx.Back());
    }
    static WORD At(const std::vector<WORD>& px, int x, int y) { return px[size_t(y) * 1024 + size_t(x)]; }
    // Red and green move up one bit together and the new lowest green bit stays 0, so 5-5-5 white
    // 0x7FFF becomes 0xFFDF.
    static WORD C(uint16_t w555) { return WORD(((w555 >> 5) << 6) | (w555 & 0x1F)); }
    static StatusBarValues Sample()
    {
        StatusBarValues v;
        v.nHp = 50, v.nHpMax = 100;
        // 15 % lies under the 20 % limit, so the sample always takes part in the blink.
        v.nMp = 15, v.nMpMax = 100;
        v.nLevel = 12;
        v.dwExp = ExpToNextLevel(12) / 2;
        v.dwGold = 1234567;
        v.nStamina = 128;
        v.nTension = 600;
        v.nKind = 4;
        return v;
    }

    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
    CStatusBar m_bar;
};

TEST_F(StatusBarDevice, ThePanelShowsBarsPipsTensionAndPortraitWhereTheyBelong)
{
    const std::vector<WORD> px = Draw(Sample());
    SaveSurfaceArtifact(m_gfx.Back(), "statusbar.ppm");
    EXPECT_EQ(At(px, 280, 20), C(STATUSBAR_SAMPLE_FRAME_FILL));
    // Hit points half of 120, mana 15 % of 120 (shown at this point of its blink cycle).
    EXPECT_EQ(At(px, 112 + 59, 55), C(STATUSBAR_SAMPLE_HP));
    // Half of 120 is 60 pixels, so offset 59 is the last lit one and 61 lies beyond. The mana
    // checks bracket 18 and the experience checks 75 in the same way.
    EXPECT_NE(At(px, 112 + 61, 55), C(STATUSBAR_SAMPLE_HP));
    EXPECT_EQ(At(px, 112 + 17, 70), C(STATUSBAR_SAMPLE_MP));
    EXPECT_NE(At(px, 112 + 19, 70), C(STATUSBAR_SAMPLE_MP));
    // Experience half of 150.
    EXPECT_EQ(At(px, 111 + 72, 85), C(STATUSBAR_SAMPLE_EXP));
    EXPECT_NE(At(px, 111 + 77, 85), C(STATUSBAR_SAMPLE_EXP));
    // Stamina 128: five pips.
    EXPECT_EQ(At(px, 107 + 16 * 4 + 3, 97), C(STATUSBAR_SAMPLE_PIP));
    EXPECT_NE(At(px, 107 + 16 * 5 + 3, 97), C(STATUSBAR_SAMPLE_PIP));
    // Tension 600: stage 1 whole (its top), stage 2 only below the middle, no lamp.
    EXPECT_EQ(At(px, 25 + 20, 28 + 10), C(StatusBarSampleTensionColor(0)));
    EXPECT_EQ(At(px, 25 + 10, 28 + 60), C(StatusBarSampleTensionColor(1)));
    EXPECT_NE(At(px, 25 + 10, 28 + 30), C(StatusBarSampleTensionColor(1)));
    EXPECT_NE(At(px, 70, 25), C(STATUSBAR_SAMPLE_LAMP));
    // The portrait of kind 4: column 1, row 1 of the sheet; its face sits at (40 + 29, 40 + 24).
    EXPECT_EQ(At(px, 69, 64), C(Rgb555(30, 24, 18)));

    StatusBarValues full = Sample();
    full.nTension = 1200;
    const std::vector<WORD> px2 = Draw(full);
    // The same point that stayed free of stage 2 at 600 now shows the third stage, since a full
    // gauge draws all three and the last lies on top.
    EXPECT_EQ(At(px2, 25 + 10, 28 + 30), C(StatusBarSampleTensionColor(2)));
    EXPECT_EQ(At(px2, 70, 25), C(STATUSBAR_SAMPLE_LAMP));
}

TEST_F(StatusBarDevice, LowManaHidesForTheLastFifthOfEachCycleAndDeathDrawsNothing)
{
    StatusBarValues v = Sample();
    std::vector<WORD> px = Draw(v);
    EXPECT_EQ(At(px, 113, 70), C(STATUSBAR_SAMPLE_MP));
    // Phase 700 is past 640 and hides the bar. Another 150 ms make 850, which is phase 50 of the
    // next cycle.
    g_dwFrameTime += 700;
    px = Draw(v);
    EXPECT_NE(At(px, 113, 70), C(STATUSBAR_SAMPLE_MP));
    g_dwFrameTime += 150;  // a new cycle
    px = Draw(v);
    EXPECT_EQ(At(px, 113, 70), C(STATUSBAR_SAMPLE_MP));

    v.bDeadWithoutForm = true;
    px = Draw(v);
    EXPECT_EQ(At(px, 280, 20), 0);
    px = Draw(Sample(), false);  // the compact panel is the scene's
    EXPECT_EQ(At(px, 280, 20), 0);
}

TEST_F(StatusBarDevice, FloatingValuesRiseForOneSecondAndGoldHasItsCommas)
{
    m_bar.AddFloatingValue(25);
    EXPECT_EQ(m_bar.m_FloatingValues.size(), 1u);
    std::vector<WORD> px = Draw(Sample());
    // Counts white pixels in one 10 x 15 character cell whose top left corner is (x0, y0).
    auto Lit = [&](int x0, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 15; ++y)
            for (int x = x0; x < x0 + 10; ++x) n += At(px, x, y) == C(Rgb555(31, 31, 31));
        return n;
    };
    EXPECT_GT(Lit(148, 120), 0);  // "+"
    EXPECT_GT(Lit(158, 120), 0);  // "2"
    EXPECT_GT(Lit(168, 120), 0);  // "5"
    // At exactly 1000 ms the value is still drawn, 30 pixels higher at y 90. One millisecond later
    // the next Render removes it from the list.
    g_dwFrameTime += 1000;
    px = Draw(Sample());
    EXPECT_EQ(Lit(158, 120), 0);
    EXPECT_GT(Lit(158, 90), 0);
    g_dwFrameTime += 1;
    Draw(Sample());
    EXPECT_TRUE(m_bar.m_FloatingValues.empty());

    // 1,234,567: a digit advances 9, a comma 6: the commas' cells start at 155 and 188, their
    // dots 6 pixels into the cell and 8 down.
    const WORD wGold = C(Rgb555(31, 26, 6));
    // The comma cells are 33 pixels apart, one comma of 6 and three digits of 9: 155 + 33 = 188.
    EXPECT_EQ(At(px, 155 + 7, 32 + 8), wGold);
    EXPECT_EQ(At(px, 188 + 7, 32 + 8), wGold);
}

TEST_F(StatusBarDevice, TheAnnouncementShowsForThreeHundredFramesYellowOnRed)
{
    m_bar.SetNotice("Server notice", true);
    std::vector<WORD> px = Draw(Sample());
    int nRed = 0;
    for (int x = 300; x < 724; ++x) nRed += At(px, x, 55) == C(Rgb555(31, 0, 0));
    EXPECT_GT(nRed, 0);
    EXPECT_EQ(m_bar.m_nNoticeFrames, STATUSBAR_NOTICE_FRAMES - 1);
    SaveSurfaceArtifact(m_gfx.Back(), "statusbar_notice.ppm");
    // Starts at 1 because the Draw above already used the first frame. The notice counts rendered
    // frames, not time, as the clock stands still here.
    for (int i = 1; i < STATUSBAR_NOTICE_FRAMES; ++i) m_bar.Render(Sample(), true);
    EXPECT_EQ(m_bar.m_nNoticeFrames, 0);
    EXPECT_EQ(m_bar.m_nNoticeDecoration, 0);
    px = Draw(Sample());
    nRed = 0;
    for (int x = 300; x < 724; ++x) nRed += At(px, x, 55) == C(Rgb555(31, 0, 0));
    EXPECT_EQ(nRed, 0);
}

}  // namespace
