#include "shell/gfx/SceneLighting.h"

#include "platform/clock.h"
#include "shell/core/frameglobals.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/WorldObject.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// The frame clock from the test clock, as the frame loop samples it.
class SceneLightingTest : public ::testing::Test {
protected:
    void SetUp() override { At(100000); }
    void TearDown() override
    {
        ClearTestClock();
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
    }
    void At(DWORD ms)
    {
        SetTestClock(ms);
        g_dwFrameTime = GetTickCount();
    }
    void Advance(DWORD ms) { At(GetTickCount() + ms); }

    static void ExpectGrey(const std::array<float, 3>& c, float v) { ExpectGrey(c.data(), v); }
    static void ExpectGrey(const float* c, float v)
    {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], v, 1e-5) << "channel " << i;
    }

    CSceneLighting m_Light;
};

// A terrain patch of W x H vertices with one shade everywhere.
struct Patch {
    Patch(int w, int h, float shade) : light(size_t(w) * h, VertexLight{-1, -1, -1}), shade(size_t(w) * h, shade)
    {
        view = {light.data(), this->shade.data(), w, 0, 0, w - 1, h - 1};
    }
    std::array<float, 3> At(int u, int i) const
    {
        const VertexLight& v = light[size_t(i) * view.nRowLength + u];
        return {v.r, v.g, v.b};
    }
    std::vector<VertexLight> light;
    std::vector<float> shade;
    TerrainLightView view;
};

}  // namespace

TEST_F(SceneLightingTest, ConstructionAndPresets)
{
    EXPECT_EQ(m_Light.m_byCurrentPreset, 0);
    EXPECT_EQ(m_Light.m_nScreenFadeMode, SF_OFF);
    EXPECT_EQ(m_Light.m_pFadeSurface, nullptr);
    EXPECT_FLOAT_EQ(m_Light.m_Records[3].fColor[2], 0.4f);
    EXPECT_EQ(m_Light.m_Records[5].byKind, LK_AROUND_PLAYER);
    EXPECT_FLOAT_EQ(m_Light.m_Records[5].fHeightOffset, -120.0f);
    ExpectGrey(m_Light.m_Records[LIGHT_RECORD_BLACK].fColor, 0.0f);

    // The map's light byte minus 1 is checked against the nine records.
    m_Light.SetPreset(8);
    EXPECT_EQ(m_Light.m_bMapHold, 1);
    EXPECT_EQ(m_Light.m_byCurrentPreset, 8);
    m_Light.ReleaseHold();
    EXPECT_EQ(m_Light.m_byCurrentPreset, 0);
    for (int bad : {9, 254, -1}) {
        m_Light.SetPreset(bad);
        EXPECT_EQ(m_Light.m_bMapHold, 0);
        EXPECT_EQ(m_Light.m_byCurrentPreset, 0);
    }
    m_Light.SetCurrent(3);
    m_Light.ReleaseHold();  // nothing held: the preset stays
    EXPECT_EQ(m_Light.m_byCurrentPreset, 3);
}

TEST_F(SceneLightingTest, TransitionsRunPerMillisecond)
{
    // 0 -> 2 over 1000 ms: blue 1.0 -> 0.9 and red 0.5 -> 0.9.
    ASSERT_EQ(m_Light.BeginTransition(2, 1000), 1);
    EXPECT_EQ(m_Light.BeginTransition(4, 10), 0);  // a second one is dropped
    EXPECT_EQ(m_Light.m_byTransitionTarget, 2);
    EXPECT_FLOAT_EQ(m_Light.m_fTransitionStep[0], 0.4f / 1000.0f);
    Advance(250);
    m_Light.UpdateTransition();
    EXPECT_NEAR(m_Light.DirectionalColor()[0], 0.6f, 1e-5);
    EXPECT_NEAR(m_Light.DirectionalColor()[2], 0.975f, 1e-5);
    EXPECT_EQ(m_Light.m_byCurrentPreset, 0);
    Advance(749);
    m_Light.UpdateTransition();
    EXPECT_TRUE(m_Light.m_bTransitionRunning);
    Advance(1);
    m_Light.UpdateTransition();
    EXPECT_FALSE(m_Light.m_bTransitionRunning);
    EXPECT_EQ(m_Light.m_byCurrentPreset, 2);
    ExpectGrey(m_Light.DirectionalColor(), 0.9f);

    // A duration of 0 is 1 ms: the next step after 1 ms makes the target current.
    ASSERT_EQ(m_Light.BeginTransition(0, 0), 1);
    EXPECT_EQ(m_Light.m_dwTransitionDuration, 1u);
    EXPECT_TRUE(std::isfinite(m_Light.m_fTransitionStep[0]));
    m_Light.UpdateTransition();
    EXPECT_EQ(m_Light.m_byCurrentPreset, 2);
    Advance(1);
    m_Light.UpdateTransition();
    EXPECT_EQ(m_Light.m_byCurrentPreset, 0);

    // Preset 5 at once, nothing left running.
    ASSERT_EQ(m_Light.BeginTransition(5, 10000), 1);
    EXPECT_EQ(m_Light.m_byCurrentPreset, 5);
    EXPECT_FALSE(m_Light.m_bTransitionRunning);
    EXPECT_EQ(m_Light.BeginTransition(9, 10), 0);
}

TEST_F(SceneLightingTest, MapHoldShowsTheTransitionThenKeepsItsPreset)
{
    m_Light.SetPreset(3);
    ASSERT_EQ(m_Light.BeginTransition(1, 100), 1);
    Advance(50);
    m_Light.UpdateTransition();
    EXPECT_NEAR(m_Light.DirectionalColor()[0], 0.75f, 1e-5);
    EXPECT_NEAR(m_Light.DirectionalColor()[2], 0.55f, 1e-5);
    Advance(50);
    m_Light.UpdateTransition();
    EXPECT_EQ(m_Light.m_byCurrentPreset, 3);
    EXPECT_FLOAT_EQ(m_Light.DirectionalColor()[0], 0.8f);
}

TEST_F(SceneLightingTest, TransitionFromTheTransitionRecordDoesNotFeedOnItself)
{
    // Preset 7 is the transition colour itself; a transition away from it walks from where it
    // started, not from its own last value.
    m_Light.BeginTransition(2, 100);
    Advance(50);
    m_Light.UpdateTransition();  // 0.7, 0.75, 0.95
    Advance(50);
    m_Light.UpdateTransition();
    m_Light.SetCurrent(LIGHT_RECORD_TRANSITION);
    ASSERT_EQ(m_Light.BeginTransition(6, 100), 1);  // to black
    for (int n = 0; n < 5; ++n) {
        Advance(10);
        m_Light.UpdateTransition();
    }
    EXPECT_NEAR(m_Light.DirectionalColor()[0], 0.35f, 1e-5);
    EXPECT_NEAR(m_Light.DirectionalColor()[2], 0.475f, 1e-5);
}

TEST_F(SceneLightingTest, DarkeningRampHoldAndEnd)
{
    m_Light.SetCurrent(2);
    m_Light.StartDarkening(500, 1000, 0.0f);
    EXPECT_FLOAT_EQ(m_Light.m_fDarkenStep[0], 0.0018f);
    struct Case {
        DWORD t;
        float grey;
        bool active;
    };
    const Case cases[] = {{0, 0.9f, true},   {250, 0.45f, true},  {500, 0.0f, true},
                          {900, 0.0f, true}, {1500, 0.0f, true}, {1501, 0.0f, false}};
    const DWORD t0 = g_dwFrameTime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        At(t0 + c.t);
        if (c.t == 250) m_Light.StartDarkening(10, 10, 1.0f);  // ignored while one runs
        m_Light.Update();
        EXPECT_EQ(bool(m_Light.m_bDarkening), c.active);
        EXPECT_EQ(m_Light.m_bDarkeningFlag, m_Light.m_bDarkening);
        if (c.active) ExpectGrey(m_Light.DirectionalColor(), c.grey);
    }
    ExpectGrey(m_Light.DirectionalColor(), 0.9f);

    // A deeper darkening reaches black before its ramp ends; a ramp of 0 never divides by zero.
    m_Light.StartDarkening(100, 0, 0.9f);
    EXPECT_FLOAT_EQ(m_Light.m_fDarkenDepth, -0.9f);
    Advance(50);
    m_Light.Update();
    ExpectGrey(m_Light.DirectionalColor(), 0.0f);
    Advance(100);
    m_Light.Update();
    EXPECT_FALSE(m_Light.m_bDarkening);
    m_Light.StartDarkening(0, 100, 0.0f);
    EXPECT_TRUE(std::isfinite(m_Light.m_fDarkenStep[0]));
    Advance(1);
    m_Light.Update();
    ExpectGrey(m_Light.DirectionalColor(), 0.0f);
}

TEST_F(SceneLightingTest, TerrainVertexColours)
{
    // Directional: the shade times the colour, capped at 1; a darkening paints its colour as it is.
    Patch patch(3, 2, 0.5f);
    patch.shade[1] = 2.0f;
    m_Light.SetCurrent(3);
    m_Light.LightTerrain(patch.view, 0, 0);
    EXPECT_FLOAT_EQ(patch.At(0, 0)[0], 0.4f);
    EXPECT_FLOAT_EQ(patch.At(2, 1)[2], 0.2f);
    EXPECT_FLOAT_EQ(patch.At(1, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(patch.At(1, 0)[2], 0.8f);
    m_Light.StartDarkening(100, 100, 0.0f);
    Advance(50);
    m_Light.Update();
    m_Light.LightTerrain(patch.view, 0, 0);
    EXPECT_NEAR(patch.At(0, 0)[0], 0.4f, 1e-5);
    EXPECT_NEAR(patch.At(1, 0)[0], 0.4f, 1e-5);

    // Only the rectangle is written.
    Patch part(4, 4, 1.0f);
    part.view.nLeft = part.view.nTop = 1;
    part.view.nRight = part.view.nBottom = 2;
    m_Light.LightTerrain(part.view, 0, 0);
    EXPECT_FLOAT_EQ(part.At(0, 0)[0], -1.0f);
    EXPECT_FLOAT_EQ(part.At(3, 2)[0], -1.0f);
    EXPECT_GE(part.At(2, 2)[0], 0.0f);
}

TEST_F(SceneLightingTest, TerrainAroundThePlayer)
{
    // The centre is the camera target moved 120 towards -z: target (300, z -60 + 120) puts it on
    // vertex (5, 1). Vertex (0, 1) lies 300 away, (5, 6) 300 away, (3, 1) 120 inside the inner
    // radius, (5, 8) beyond the outer one.
    m_Light.SetCurrent(5);
    Patch patch(9, 9, 1.0f);
    patch.shade[size_t(1) * 9 + 3] = 0.5f;
    m_Light.LightTerrain(patch.view, 300, 60);
    ExpectGrey(patch.At(5, 1), 1.0f);
    ExpectGrey(patch.At(0, 1), 0.25f);
    ExpectGrey(patch.At(5, 6), 0.25f);
    ExpectGrey(patch.At(3, 1), 0.5f * (1.0f - 120.0f * 0.5f / 200.0f));
    ExpectGrey(patch.At(5, 8), 0.0f);

    // While darkened the near colour is the darkened one and the far colour a third of it.
    m_Light.StartDarkening(1000, 0, 0.0f);
    Advance(400);
    m_Light.Update();  // 0.6
    m_Light.LightTerrain(patch.view, 300, 60);
    ExpectGrey(patch.At(5, 1), 0.6f);
    ExpectGrey(patch.At(0, 1), 0.1f);
}

TEST_F(SceneLightingTest, ObjectLight)
{
    NearbyLight out;
    out.Reset();
    m_Light.SetCurrent(1);
    m_Light.GetLightAt(&out, 10, 20, 30, 1);
    EXPECT_FLOAT_EQ(out.m_fDirection[1], -1.0f);
    EXPECT_FLOAT_EQ(out.m_fDirection[2], 1.0f);
    ExpectGrey(out.m_fColor, 0.7f);

    // Around the player: the player's position with z - 120 is the centre.
    m_Light.SetCurrent(5);
    g_pMyPlayer = new CMyPlayer;
    g_pMyPlayer->SetPosition(600, -600, 50);
    struct Case {
        float x, z;
        int near;
        float grey;
    };
    const Case cases[] = {{600, -720, 1, 1.0f}, {900, -720, 1, 0.25f}, {600, -320, 1, 0.0f},
                          {600, -1121, 1, 0.0f}, {600, -720, 0, 0.4f}, {5000, 0, 0, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z << " near " << c.near);
        m_Light.GetLightAt(&out, c.x, 50, c.z, c.near);
        ExpectGrey(out.m_fColor, c.grey);
    }
    m_Light.GetLightAt(&out, 900, 50, -720, 1);
    EXPECT_FLOAT_EQ(out.m_fDirection[0], 1.0f);
    EXPECT_FLOAT_EQ(out.m_fDirection[2], 0.0f);
    m_Light.GetLightAt(&out, 600, 50, -720, 0);
    EXPECT_FLOAT_EQ(out.m_fDirection[1], -1.0f);

    // Darkened directional light is the darkened colour.
    m_Light.SetCurrent(2);
    m_Light.StartDarkening(100, 0, 0.0f);
    Advance(50);
    m_Light.Update();
    m_Light.GetLightAt(&out, 0, 0, 0, 1);
    ExpectGrey(out.m_fColor, 0.45f);
}

TEST_F(SceneLightingTest, FadeScheduleAndModes)
{
    ASSERT_EQ(m_Light.StartScreenFade(1000, SF_TO_GREY), SF_TO_GREY);
    const DWORD t0 = g_dwFrameTime;
    struct Case {
        DWORD t;
        int mode;  // what it leaves
        float p;
        int width, height;
    };
    const Case toGrey[] = {{0, 0, 0.0f, 512, 384},   {100, 0, 0.1f, 512, 384}, {101, 0, 0.101f, 360, 270},
                           {600, 0, 0.6f, 360, 270}, {601, 0, 0.601f, 240, 180}, {1000, 0, 1.0f, 240, 180},
                           {1001, 2, 1.0f, 240, 180}, {60000, 2, 1.0f, 240, 180}};
    for (const Case& c : toGrey) {
        SCOPED_TRACE(c.t);
        int mode = -1, w = 0, h = 0;
        const float p = m_Light.FadeProgress(t0 + c.t, &mode);
        EXPECT_EQ(mode, c.mode);
        EXPECT_NEAR(p, c.p, 1e-6);
        CSceneLighting::FadeSurfaceSize(p, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }

    // Back from grey counts down and ends itself; a fade of 0 ms is over at once.
    m_Light.StartScreenFade(700, SF_BACK);
    int mode = -1;
    EXPECT_NEAR(m_Light.FadeProgress(t0 + 70, &mode), 0.9f, 1e-6);
    EXPECT_EQ(mode, SF_BACK);
    EXPECT_NEAR(m_Light.FadeProgress(t0 + 700, &mode), 0.0f, 1e-6);
    m_Light.FadeProgress(t0 + 701, &mode);
    EXPECT_EQ(mode, SF_OFF);
    m_Light.StartScreenFade(0, SF_TO_GREY);
    EXPECT_FLOAT_EQ(m_Light.FadeProgress(t0, &mode), 1.0f);
    EXPECT_EQ(mode, SF_GREY);
}

// A 5-6-5 pixel of 5-bit channels, green widened by repeating its top bit.
constexpr WORD P565(int r, int g, int b)
{
    return WORD(r << 11 | (g << 1 | g >> 4) << 5 | b);
}

TEST(ScreenFadePixels, DesaturateFormula)
{
    // 2 x 2 pixels in a 3-pixel pitch; the pad word stays.
    struct Case {
        bool b565;
        float p;
        WORD in, out;
    };
    // 565 (r 31, g top bits 10, b 0) -> grey 13; 555 (r 4, g 20, b 30) -> grey 18.
    const WORD w565 = WORD(31 << 11 | 21 << 5 | 0), w555 = WORD(4 << 10 | 20 << 5 | 30);
    const Case cases[] = {
        {true, 0.0f, w565, P565(31, 10, 0)},  // green keeps its top five bits
        {true, 1.0f, w565, P565(13, 13, 13)},
        {true, 0.5f, w565, P565(22, 11, 6)},  // trunc(22.0), trunc(11.5), trunc(6.5)
        {true, 1.0f, 0xFFFF, 0xFFFF},         // white stays white
        {false, 1.0f, w555, WORD(18 << 10 | 18 << 5 | 18)},
        {false, 0.25f, w555, WORD(7 << 10 | 19 << 5 | 27)},  // 7.5, 19.5, 27.0
        {false, 0.5f, 0xFFFF, 0x7FFF},                      // the unused top bit is cleared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.b565 ? "565 " : "555 ") << c.p);
        WORD buf[6] = {c.in, c.in, 0xABCD, c.in, c.in, 0xABCD};
        CSceneLighting::Desaturate(buf, 2, 2, 6, c.b565, c.p);
        for (int i : {0, 1, 3, 4}) EXPECT_EQ(buf[i], c.out) << i;
        EXPECT_EQ(buf[2], 0xABCD);
        EXPECT_EQ(buf[5], 0xABCD);
    }
}

namespace {

// Colour bars over the back buffer: eight columns of the primaries and their mixes, darker
// towards the bottom.
WORD BarPixel(int x, int y)
{
    const int bar = x / 128;
    const int level = 31 - y * 24 / 768;
    const int r = (bar & 1) ? level : 0, g = (bar & 2) ? level : 0, b = (bar & 4) ? level : 0;
    return WORD(r << 11 | (g << 1) << 5 | b);
}

}  // namespace

TEST_F(SceneLightingTest, RenderScreenFadeOnTheBackBuffer)
{
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5));
    GraphicsFixture::Paint(gfx.Back(), BarPixel);

    // Off: nothing drawn, no surface.
    m_Light.RenderScreenFade();
    EXPECT_EQ(m_Light.m_pFadeSurface, nullptr);
    EXPECT_EQ(GraphicsFixture::Pixels(gfx.Back())[1024 * 10 + 130], BarPixel(130, 10));

    // Half-way to grey: the 360 x 270 work surface, the red bar's pixels half grey.
    m_Light.StartScreenFade(1000, SF_TO_GREY);
    const DWORD t0 = g_dwFrameTime;
    At(t0 + 50);
    m_Light.RenderScreenFade();
    ASSERT_NE(m_Light.m_pFadeSurface, nullptr);
    EXPECT_EQ(m_Light.m_pFadeSurface->Width(), 512u);
    IDirectDrawSurface7* pFirst = m_Light.m_pFadeSurface;
    GraphicsFixture::Paint(gfx.Back(), BarPixel);
    At(t0 + 90);
    m_Light.RenderScreenFade();
    EXPECT_EQ(m_Light.m_pFadeSurface, pFirst);  // same size: kept

    GraphicsFixture::Paint(gfx.Back(), BarPixel);
    At(t0 + 500);
    m_Light.RenderScreenFade();
    EXPECT_EQ(m_Light.m_pFadeSurface->Width(), 360u);
    EXPECT_EQ(m_Light.m_pFadeSurface->Height(), 270u);
    SaveSurfaceArtifact(gfx.Back(), "screen_fade_half.ppm");
    const auto half = GraphicsFixture::Pixels(gfx.Back());
    // Top of the red bar: r 31 -> grey 10: trunc(0.5 x 10 + 0.5 x 31) = 20; g and b 5.
    EXPECT_EQ(half[1024 * 20 + 128 + 40], P565(20, 5, 5));

    // Past its duration the fade is grey and stays grey.
    GraphicsFixture::Paint(gfx.Back(), BarPixel);
    At(t0 + 5000);
    m_Light.RenderScreenFade();
    EXPECT_EQ(m_Light.m_nScreenFadeMode, SF_GREY);
    EXPECT_EQ(m_Light.m_pFadeSurface->Width(), 240u);
    SaveSurfaceArtifact(gfx.Back(), "screen_fade_grey.ppm");
    const auto grey = GraphicsFixture::Pixels(gfx.Back());
    for (int x : {10, 300, 700, 1000}) {
        const WORD v = grey[1024 * 400 + x];
        EXPECT_EQ(v, P565(v & 31, v & 31, v & 31)) << x;
    }

    // Fading back ends by itself and draws nothing once over.
    m_Light.StartScreenFade(700, SF_BACK);
    GraphicsFixture::Paint(gfx.Back(), BarPixel);
    Advance(701);
    m_Light.RenderScreenFade();
    EXPECT_EQ(m_Light.m_nScreenFadeMode, SF_OFF);
    EXPECT_EQ(GraphicsFixture::Pixels(gfx.Back())[1024 * 400 + 300], BarPixel(300, 400));

    // Shutdown deletes the device before the lighting: the work surface is released after it.
    ASSERT_NE(m_Light.m_pFadeSurface, nullptr);
    gfx.Close();
}

TEST_F(SceneLightingTest, LightsTheCurrentMapsVisibleVertices)
{
    // A 4 x 4 map whose visible tiles are 1..2 x 1..2: vertices 1..3 x 1..3 are lit, the rest stay.
    CTerrain terrain;
    terrain.m_nWidth = terrain.m_nHeight = 4;
    terrain.m_nVertexRow = 5;
    terrain.m_Heights.assign(25, 0.0f);
    terrain.m_VertexLight.assign(25, VertexLight{-1, -1, -1});
    terrain.m_BaseLight.assign(25, 1.0f);
    terrain.m_TileWindow = TerrainWindow{1, 1, 3, 3};
    g_pTerrain = &terrain;
    m_Light.SetCurrent(2);
    m_Light.LightTerrain();
    g_pTerrain = nullptr;
    EXPECT_FLOAT_EQ(terrain.m_VertexLight[0].r, -1.0f);
    EXPECT_FLOAT_EQ(terrain.m_VertexLight[terrain.VertexIndex(4, 3)].r, -1.0f);
    EXPECT_FLOAT_EQ(terrain.m_VertexLight[terrain.VertexIndex(1, 1)].r, 0.9f);
    EXPECT_FLOAT_EQ(terrain.m_VertexLight[terrain.VertexIndex(3, 3)].b, 0.9f);
}
