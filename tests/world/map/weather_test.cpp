// Weather: type changes, seeded spore respawns around the own player, rain landing with and
// without a splash, the shrinking spawn interval, the effect bank's mesh files, and rain and
// spores drawn over the sample map on the real device.

#include "fx/engine/EffectBank.h"
#include "platform/bytereader.h"
#include "platform/clock.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "tests/support/artifacts.h"
#include "tests/world/map/map_fixture.h"
#include "tests/world/map/sample_map_fixture.h"
#include "tools/writers/efx_writer.h"
#include "world/map/Weather.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The own player stands on cell (12, 12) of a free 26 x 26-cell map; the clock is a test clock.
class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test clock and the global frame time start at the same value, and Tick keeps them
        // equal from then on.
        SetTestClock(7000);
        g_dwFrameTime = 7000;
        FillTerrain(m_Terrain, 52, 52);
        g_pTerrain = &m_Terrain;
        // Cell 12 begins at 12 * 120 = 1440 and its centre lies 60 further, so the player stands
        // at x 1500 and z -1500; z falls as the cell row rises.
        m_Player.SetPosition(12 * 120 + 60, -(12 * 120) - 60, 0);
        g_pMyPlayer = &m_Player;
    }
    void TearDown() override
    {
        g_pMyPlayer = nullptr;
        g_pTerrain = nullptr;
        g_dwFrameTime = 0;
        ClearTestClock();
    }
    // Time moves before the weather sees it: the frame time is copied from the advanced clock, so
    // code reading either one during Update gets the same value.
    void Tick(CWeather& w, DWORD ms)
    {
        AdvanceTestClock(ms);
        g_dwFrameTime = GetTickCount();
        w.Update();
    }
    // True within 19 * 60 = 1140 units of the player on x and on z, edges included, which is nine
    // and a half cells of 120 units each way. Height plays no part.
    bool InSquare(const D3DVECTOR& p) const
    {
        return std::fabs(p.x - m_Player.GetX()) <= 19 * 60 && std::fabs(p.z - m_Player.GetZ()) <= 19 * 60;
    }
    CTerrain m_Terrain;
    CMyPlayer m_Player;
};

TEST_F(WeatherTest, TypeChangesReplaceRemoveOrKeepThePhenomenon)
{
    CWeather w;
    w.SetType(WEATHER_SPORE);
    ASSERT_NE(w.GetPhenomenon(), nullptr);
    EXPECT_STREQ(w.GetPhenomenon()->GetName(), "Spore");
    Phenomenon* pFirst = w.GetPhenomenon();
    w.SetType(WEATHER_SPORE);
    // The pointer is compared rather than the name, because a rebuilt phenomenon would carry the
    // same name.
    EXPECT_EQ(w.GetPhenomenon(), pFirst);
    w.SetType(WEATHER_RAIN);
    ASSERT_NE(w.GetPhenomenon(), nullptr);
    EXPECT_STREQ(w.GetPhenomenon()->GetName(), "Rain");
    w.SetType(WEATHER_NONE);
    EXPECT_EQ(w.GetPhenomenon(), nullptr);
    // With no phenomenon both calls have nothing to work on and must simply return.
    w.Update();
    w.Render();

    // Without an own player the type is kept and made when the player's data arrives.
    g_pMyPlayer = nullptr;
    w.SetType(WEATHER_RAIN);
    EXPECT_EQ(w.GetPhenomenon(), nullptr);
    EXPECT_EQ(w.GetType(), WEATHER_RAIN);
    g_pMyPlayer = &m_Player;
    // Create takes no type: it builds from the one SetType stored while there was no player.
    w.Create();
    EXPECT_NE(w.GetPhenomenon(), nullptr);
}

TEST_F(WeatherTest, SporesSinkToFortyAndComeBackAboveThePlayerUnseen)
{
    // The empty list is installed so that a spore adding itself to the render list would be
    // counted at the end of the test.
    CRenderList list;
    g_pRenderList = &list;
    m_Player.SetPosition(m_Player.GetX(), m_Player.GetZ(), 30);
    CWeather w;
    w.SetType(WEATHER_SPORE);
    Phenomenon& p = *w.GetPhenomenon();
    ASSERT_EQ(p.GetCount(), Spore::PARTICLE_COUNT);
    for (int i = 0; i < p.GetCount(); ++i) {
        // The player was lifted to 30, so a start height of 150 is 120 above him and 110 above the
        // level of 40 at which a spore turns back.
        EXPECT_FLOAT_EQ(p.Base(i).y, 150.0f);
        EXPECT_TRUE(InSquare(p.Base(i)));
        EXPECT_EQ(p.Element(i).m_bAlpha, 0);
        EXPECT_EQ(p.Element(i).m_dwZEnable, 0u);
    }
    int nRespawns = 0, nBrightened = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // The heights are taken before the update because they decide what it must do: a spore
        // already at 40 or lower is put back up by this very update, while one that only now sinks
        // below 40 waits for the next.
        std::vector<float> before(size_t(p.GetCount()));
        for (int i = 0; i < p.GetCount(); ++i) before[size_t(i)] = p.Element(i).m_vPos.y;
        Tick(w, 16);
        for (int i = 0; i < p.GetCount(); ++i) {
            const CEffectElement& e = p.Element(i);
            if (before[size_t(i)] <= 40.0f) {
                ++nRespawns;
                EXPECT_FLOAT_EQ(e.m_vPos.y, 150.0f);
                EXPECT_EQ(e.m_bAlpha, 0);
                EXPECT_TRUE(InSquare(e.m_vPos));
            } else if (e.m_bAlpha > 0) {
                ++nBrightened;
                EXPECT_LE(e.m_bAlpha, 180);
            }
        }
    }
    // The checks in the loop sit behind conditions, so these counts prove that both branches were
    // reached in the 400 * 16 = 6400 ms.
    EXPECT_GT(nRespawns, 0);
    EXPECT_GT(nBrightened, 0);
    // The spores are drawn by the weather, never through the render list.
    EXPECT_EQ(list.GetCount(), 0);
    g_pRenderList = nullptr;
}

TEST_F(WeatherTest, TheSameSeedGivesTheSameWeather)
{
    // Each run winds the clock back to 4242 before the weather is made. The global frame time is
    // not wound back, so SetType sees 7000 in the first run and 4242 + 50 * 16 = 5042 in the
    // second; the equal results show that this does not matter.
    auto run = [&](std::vector<float>& out) {
        SetTestClock(4242);
        CWeather w;
        w.SetType(WEATHER_SPORE);
        for (int f = 0; f < 50; ++f) Tick(w, 16);
        for (int i = 0; i < w.GetPhenomenon()->GetCount(); ++i) {
            out.push_back(w.GetPhenomenon()->Element(i).m_vPos.x);
            out.push_back(w.GetPhenomenon()->Element(i).m_vPos.y);
        }
    };
    std::vector<float> a, b;
    run(a);
    run(b);
    EXPECT_EQ(a, b);
}

// Runs rain until the first drops have landed; reports whether any splash was shown.
struct Landing {
    int nLanded = 0;
    // Added up per drop and frame, so a splash visible for several frames counts several times;
    // only zero or more than zero is meaningful.
    int nShown = 0;
    bool bHeightsRight = true;
};

// Runs exactly nFrames updates through the given tick. Landings are not reported by the rain, so
// they are found by comparing the splash positions before and after each update.
Landing RunRain(Rain& rain, const std::function<void()>& tick, int nFrames)
{
    Landing l;
    for (int f = 0; f < nFrames; ++f) {
        // A landing moves the drop's splash onto the ground, shown or not.
        std::vector<D3DVECTOR> before(Rain::DROP_COUNT);
        for (int i = 0; i < Rain::DROP_COUNT; ++i) before[size_t(i)] = rain.Splash(i).m_vPos;
        tick();
        for (int i = 0; i < Rain::DROP_COUNT; ++i) {
            const D3DVECTOR& p = rain.Splash(i).m_vPos;
            if (p.x != before[size_t(i)].x || p.z != before[size_t(i)].z) {
                ++l.nLanded;
                // Once one landing has the wrong height the flag stays false, whatever the later
                // ones do.
                l.bHeightsRight = l.bHeightsRight && p.y == 2.0f;
            }
            l.nShown += rain.IsSplashShown(i);
        }
    }
    return l;
}

TEST_F(WeatherTest, RainSplashesOnFreeGroundAndFallsAgainAtOnceOnBlockedCells)
{
    for (bool bBlocked : {false, true}) {
        // A fresh fill for each pass, so that the blocked flags depend on this pass alone.
        FillTerrain(m_Terrain, 52, 52);
        if (bBlocked)
            for (MapCell& c : m_Terrain.m_Cells) c.m_bBlocked = 1;
        CWeather w;
        w.SetType(WEATHER_RAIN);
        // The cast holds because SetType has just made the rain phenomenon.
        Rain& rain = static_cast<Rain&>(*w.GetPhenomenon());
        // 300 frames of 100 ms give the rain 30 seconds of test time.
        const Landing l = RunRain(rain, [&] { Tick(w, 100); }, 300);
        EXPECT_GT(l.nLanded, 0) << bBlocked;
        if (bBlocked) {
            EXPECT_EQ(l.nShown, 0);
            // A landed drop is falling again by the end of the same update.
            for (int i = 0; i < Rain::DROP_COUNT; ++i) EXPECT_NE(rain.GetState(i), DROP_SPLASHING);
        } else {
            EXPECT_GT(l.nShown, 0);
            EXPECT_TRUE(l.bHeightsRight);
        }
        w.SetType(WEATHER_NONE);
    }
}

TEST_F(WeatherTest, TheSecondRainFillsFasterThanTheFirst)
{
    // The interval is shared by successive Rain objects and shrinks as they run, so it is reset
    // here; otherwise the result would depend on the tests that ran earlier.
    Rain::SpawnInterval() = 500.0f;  // as at program start
    auto updatesToFill = [&] {
        Rain rain;
        rain.Init();
        int n = 0;
        // The limit ends the loop if the rain never fills; the exact check on the second count
        // would then fail.
        while (rain.GetDropsInPlay() < Rain::DROP_COUNT && n < 100000) {
            AdvanceTestClock(10);
            g_dwFrameTime = GetTickCount();
            rain.Update();
            ++n;
        }
        rain.Release();
        return n;
    };
    // Only the interval carries over between the two calls, since each one makes and releases its
    // own Rain.
    const int nFirst = updatesToFill();
    const int nSecond = updatesToFill();
    EXPECT_EQ(nSecond, Rain::DROP_COUNT);  // one drop per update once the interval is tiny
    EXPECT_GT(nFirst, 3 * nSecond);
    EXPECT_LT(Rain::SpawnInterval(), 0.01f);
}

TEST(EffectBankMeshes, FilesRoundTripAndDamagedOnesStayEmpty)
{
    EfxMesh m = MakeFlatMesh(1);
    m.frames = 3;
    m.cycle = 0;
    const std::vector<EfxVertex> one = m.vertices;
    // Frame f is a copy of the first one raised by f units, so a vertex tells by its height which
    // frame it came from.
    for (int f = 1; f < 3; ++f)
        for (EfxVertex v : one) {
            v.y += float(f);
            m.vertices.push_back(v);
        }
    std::vector<uint8_t> bytes = BuildEfx(m);
    // Five leading bytes, 3 frames of 4 vertices at 32 bytes (384), 4 bytes, two bytes per index,
    // then 4 and 64 more. The indices therefore start at 5 + 384 + 4 = 393.
    EXPECT_EQ(bytes.size(), 5 + 3 * 4 * 32 + 4 + 2 * m.indices.size() + 4 + 64);
    CEffectMesh mesh;
    CByteReader r(bytes.data(), bytes.size());
    ASSERT_EQ(mesh.Read(r), 1);
    EXPECT_EQ(mesh.m_bFrameCount, 3);
    EXPECT_EQ(mesh.m_dwVertexCount, 4u);
    // Frames lie one after another in a single array, so frame 2 starts at vertex 2 * 4 = 8.
    EXPECT_EQ(mesh.GetFrame(2), mesh.m_Vertices.data() + 8);
    EXPECT_FLOAT_EQ(mesh.GetFrame(2)->y, one[0].y + 2);

    // Cut short, or an index past the frame's vertices: refused whole.
    struct Case {
        // Number of bytes kept from the front. 5 + 100 ends inside the fourth vertex. The last
        // case keeps the whole file but uses index 4, which exists among the 12 stored vertices
        // yet not within a frame, where 0 to 3 are valid.
        size_t cut;
        int badIndex;
    } cases[] = {{bytes.size() - 1, -1}, {5 + 100, -1}, {bytes.size(), 4}};
    for (const Case& c : cases) {
        std::vector<uint8_t> b(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.cut));
        // Overwrites the low byte of the first index, at offset 393.
        if (c.badIndex >= 0) b[5 + 3 * 4 * 32 + 4] = uint8_t(c.badIndex);
        CEffectMesh damaged;
        CByteReader rd(b.data(), b.size());
        EXPECT_EQ(damaged.Read(rd), 0) << c.cut;
        EXPECT_TRUE(damaged.IsEmpty());
    }
    EXPECT_STREQ(GetEffectMeshName(21), "Big Ball");
    EXPECT_EQ(GetEffectTextureSetFile(21).m_bFrameCount, 10);
    EXPECT_EQ(GetEffectTextureSetFile(21).m_dwCycle, 350u);
    EXPECT_STREQ(GetEffectTextureSetFile(76).m_pszName, "boil0%d.dat");
}

// Rain and spores over the sample map as the world frame draws them: terrain, then the weather.
TEST(WeatherPicture, RainAndSporesOverTheSampleMap)
{
    CSampleMapOnDevice sample;
    ASSERT_TRUE(sample.Open());
    ASSERT_TRUE(WriteWeatherEffectSample("."));
    FlushPathCache();
    IDirect3DDevice7* dev = sample.m_pDevice;
    CEffectBank bank;
    // Checked up front, so that missing effect files fail here and not later as a puzzling pixel
    // count.
    ASSERT_FALSE(bank.GetMesh(EFFECT_MESH_PLANE)->IsEmpty());
    ASSERT_NE(bank.GetTextureSet(66)->GetSurface(0), nullptr);
    g_pEffectBank = &bank;

    CCamera camera;
    camera.SetProjection(dev, 45.0f, 10.0f, 3000.0f);
    camera.SetView(dev, {480, 1000, -1560}, {480, 0, -480});
    sample.m_Terrain.ComputeVisibleWindows(480, 1000, -480);
    // Day light over the ground, as the world frame lights it.
    CCamera* pOldCamera = g_pCamera;
    g_pCamera = &camera;
    CSceneLighting lighting;
    lighting.SetCurrent(0);
    lighting.LightTerrain();
    g_pCamera = pOldCamera;
    CMyPlayer me;
    me.SetPosition(480, -600, sample.m_Terrain.GetHeight(480, -600));
    g_pMyPlayer = &me;
    SetTestClock(90000);

    std::vector<WORD> shots[2];
    for (int kind : {WEATHER_RAIN, WEATHER_SPORE}) {
        CWeather w;
        w.SetType(kind);
        // Rain fills over time; both kinds move for a while.
        for (int f = 0; f < 700; ++f) {
            // Rain gets 700 * 60 ms = 42 s to fill, the spores 700 * 16 ms = 11.2 s.
            AdvanceTestClock(kind == WEATHER_RAIN ? 60 : 16);
            g_dwFrameTime = GetTickCount();
            w.Update();
        }
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000, 1.0f, 0), D3D_OK);
        dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        sample.m_Terrain.Render(dev);
        // Read after the terrain but before the weather, in the same scene, so that the later
        // difference holds only what the weather drew.
        const std::vector<WORD> ground = GraphicsFixture::Pixels(sample.m_Gfx.Back());
        w.Render();
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        SaveSurfaceArtifact(sample.m_Gfx.Back(), kind == WEATHER_RAIN ? "weather_rain.ppm" : "weather_spores.ppm");
        const std::vector<WORD> px = GraphicsFixture::Pixels(sample.m_Gfx.Back());
        int nChanged = 0;
        for (size_t i = 0; i < px.size(); ++i) nChanged += px[i] != ground[i];
        // Many particles show, none fill the screen.
        EXPECT_GT(nChanged, 500) << kind;
        EXPECT_LT(nChanged, int(px.size()) / 3) << kind;
    }
    // The player and the bank are locals, so the globals must let go of them before they are
    // destroyed.
    ClearTestClock();
    g_pMyPlayer = nullptr;
    g_pEffectBank = nullptr;
}

}  // namespace
