// Map objects on hand-built sectors: visible sectors, surface animation, fading, animation
// frames and the lights of a point.

#include "world/map/MapObjectManager.h"

#include "platform/clock.h"
#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "world/map/Light.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

// A manager of SX x SY empty sectors installed as g_pMapObjectManager, with the test clock.
struct Manager {
    Manager(int sx = 1, int sy = 1)
    {
        SetTestClock(1000);
        g_dwFrameTime = 1000;
        mgr.m_nSectorsX = sx;
        mgr.m_nSectorsY = sy;
        mgr.m_Sectors.resize(size_t(sx) * size_t(sy));
        mgr.m_dwSurfaceStart = 1000;
        g_pMapObjectManager = &mgr;
    }
    ~Manager()
    {
        g_pMapObjectManager = nullptr;
        g_pMyPlayer = nullptr;
        g_dwFrameTime = 0;
        ClearTestClock();
    }
    // A static model: a quad whose (u, v) run 0..1, with the given name and flags.
    int AddStaticModel(const char* pszName, uint8_t bFade = 0)
    {
        StaticModelDef def{};
        std::strncpy(def.m_szName, pszName, MODEL_NAME_SIZE);
        def.m_Box = {50, 100, 45, -50, 0, 45};
        def.m_Vertices = {{-50, 0, -50, 0, 1, 0, 0, 1}, {-50, 0, 50, 0, 1, 0, 0, 0}, {50, 0, 50, 0, 1, 0, 1, 0}, {50, 0, -50, 0, 1, 0, 1, 1}};
        def.m_Indices = {0, 1, 2, 0, 2, 3};
        def.m_bFade = bFade;
        mgr.m_StaticModels.push_back(def);
        return int(mgr.m_StaticModels.size() - 1);
    }
    int AddAnimatedModel(const char* pszName, uint8_t bFrames)
    {
        AnimatedModelDef def{};
        std::strncpy(def.m_szName, pszName, MODEL_NAME_SIZE);
        def.m_Box = {10, 20, 10, -10, 0, 10};
        def.m_bFrameCount = bFrames;
        def.m_nFrameVertices = 3;
        def.m_Vertices.resize(size_t(bFrames) * 3);
        def.m_Indices = {0, 1, 2};
        mgr.m_AnimatedModels.push_back(def);
        return int(mgr.m_AnimatedModels.size() - 1);
    }
    static D3DMATRIX At(float x, float y, float z)
    {
        D3DMATRIX m;
        MatrixTranslation(&m, x, y, z);
        return m;
    }
    void AddStatic(int nSector, int nModel, uint8_t bSurface, float x, float y, float z)
    {
        StaticObjectPlacement p{};
        p.m_matWorld = At(x, y, z);
        p.m_bModel = uint8_t(nModel);
        p.m_bSurfaceType = bSurface;
        p.m_bAlpha = 200;
        mgr.m_Sectors[size_t(nSector)].m_StaticPlacements.push_back(p);
        mgr.m_Sectors[size_t(nSector)].m_StaticLightRefs.emplace_back();
    }
    void AddAnimated(int nSector, int nModel, uint8_t bFrames, uint32_t dwPeriod)
    {
        AnimatedObjectPlacement p{};
        p.m_matWorld = At(300, 0, -300);
        p.m_bModel = uint8_t(nModel);
        p.m_bFrameCount = bFrames;
        p.m_dwPeriod = dwPeriod;
        p.m_dwCycleStart = g_dwFrameTime;
        mgr.m_Sectors[size_t(nSector)].m_AnimatedPlacements.push_back(p);
        mgr.m_Sectors[size_t(nSector)].m_AnimatedLightRefs.emplace_back();
    }
    CStaticMapObject& Static(int nSector, int i) { return mgr.m_Sectors[size_t(nSector)].m_StaticObjects[size_t(i)]; }
    CAnimatedMapObject& Animated(int i) { return mgr.m_Sectors[0].m_AnimatedObjects[size_t(i)]; }
    void SetTime(DWORD t)
    {
        SetTestClock(t);
        g_dwFrameTime = t;
    }

    CMapObjectManager mgr;
};

}  // namespace

TEST(MapObjectManager, VisibleSectorsFollowThePlayerCell)
{
    Manager m(8, 6);
    CMyPlayer me;
    g_pMyPlayer = &me;
    struct Case {
        int cx, cy, left, top, right, bottom;
    };
    // Four across and three down from two sectors left and one up, clipped at the map.
    for (const Case& c : {Case{5, 0, 0, 0, 4, 3}, Case{40, 0, 0, 0, 4, 3}, Case{64, 0, 2, 0, 6, 3},
                          Case{127, 95, 5, 4, 8, 6}, Case{0, 40, 0, 1, 4, 4}}) {
        me.SetCell(c.cx, c.cy);
        m.mgr.UpdateVisibleSectors();
        EXPECT_EQ(m.mgr.m_nVisibleLeft, c.left) << c.cx;
        EXPECT_EQ(m.mgr.m_nVisibleTop, c.top) << c.cy;
        EXPECT_EQ(m.mgr.m_nVisibleRight, c.right) << c.cx;
        EXPECT_EQ(m.mgr.m_nVisibleBottom, c.bottom) << c.cy;
    }
}

TEST(MapObjectManager, ViewDistanceTableAndStep)
{
    Manager m;
    EXPECT_EQ(m.mgr.IsInViewDistance(100000, 100000), 1);  // no own player: everything is in view
    CMyPlayer me;
    me.SetPosition(0, 0, 0);
    g_pMyPlayer = &me;
    const float afExpected[] = {600, 660, 660, 720, 720, 680, 680, 840, 840};
    for (int step = 0; step < VIEW_DISTANCE_STEPS; ++step) {
        m.mgr.m_bViewStep = uint8_t(step);
        EXPECT_FLOAT_EQ(m.mgr.GetViewDistance(), afExpected[step]);
        // Measured from 200 units ahead of the player.
        EXPECT_EQ(m.mgr.IsInViewDistance(0, 200 + afExpected[step]), 1);
        EXPECT_EQ(m.mgr.IsInViewDistance(0, 201 + afExpected[step]), 0);
        EXPECT_EQ(m.mgr.IsInViewDistance(0, 201 + afExpected[step], 200), 1);
    }
    m.mgr.m_bViewStep = 200;  // a broken step reads the last entry, never past the table
    EXPECT_FLOAT_EQ(m.mgr.GetViewDistance(), 840);
}

TEST(MapObjectManager, SetupLowersSurfacesAndChoosesPointLights)
{
    Manager m;
    const int nPlain = m.AddStaticModel("Rock");
    const int nSwamp = m.AddStaticModel("\xB4\xCB\xC1\xF6\xB9\xB0");  // "늪지물"
    struct Case {
        int model;
        uint8_t surface;
        float drop;
        int receives;
    };
    const Case cases[] = {{nPlain, 0, 0, 1},  {nPlain, 3, 0, 0},  {nSwamp, 0, 0, 0}, {nPlain, 11, 600, 0},
                          {nPlain, 12, 600, 0}, {nPlain, 13, 60, 0}, {nPlain, 19, 60, 0}, {nPlain, 10, 0, 0}};
    for (const Case& c : cases) m.AddStatic(0, c.model, c.surface, 240, 100, -360);
    m.mgr.BuildObjects();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CStaticMapObject& o = m.Static(0, int(i));
        EXPECT_FLOAT_EQ(o.m_matWorld._42, 100 - cases[i].drop) << i;
        EXPECT_EQ(o.m_bReceivePointLights, cases[i].receives) << i;
        EXPECT_EQ(o.m_nTileX, 2);
        EXPECT_EQ(o.m_nTileY, 3);
        EXPECT_EQ(o.GetKey(), DWORD(i));
    }
    // Box corners: x min for 0-3, low y for 0, 1, 4, 5, near z for even corners; radius from 0 and 3.
    const CStaticMapObject& o = m.Static(0, 0);
    EXPECT_FLOAT_EQ(o.m_vCorners[0].x, 190);
    EXPECT_FLOAT_EQ(o.m_vCorners[4].x, 290);
    EXPECT_FLOAT_EQ(o.m_vCorners[0].y, 100);
    EXPECT_FLOAT_EQ(o.m_vCorners[2].y, 190);
    EXPECT_FLOAT_EQ(o.m_vCorners[0].z, -310);
    EXPECT_FLOAT_EQ(o.m_vCorners[1].z, -410);
    EXPECT_FLOAT_EQ(o.m_fRadius, 50);
    EXPECT_GE(o.m_vCorners[o.m_anOrderX[0]].x, o.m_vCorners[o.m_anOrderX[7]].x);
    EXPECT_EQ(o.m_anOrderZ[0] % 2, 0);  // the near-z corners come first
    EXPECT_EQ(o.m_dwAlphaFactor, 200u << 24);
}

TEST(MapObjectManager, SurfaceScrollByType)
{
    struct Case {
        uint8_t type;
        uint8_t kind;
        DWORD interval;
        float du, dv;  // signed step per interval
    };
    const Case cases[] = {{1, SK_WATER, 50, -0.003f, -0.003f},          {2, SK_SCROLL_FRAMES, 50, -0.005f, 0.005f},
                          {5, SK_SCROLL_FRAMES, 50, 0, -0.02f},         {10, SK_SCROLL, 100, 0.01f, -0.01f},
                          {11, SK_SCROLL, 100, 0.01f, 0},               {15, SK_WATER, 50, 0, -0.015f},
                          {17, SK_SCROLL_FRAMES, 50, 0.00255f, -0.002545f}, {19, SK_SCROLL, 100, 0.01f, 0}};
    for (const Case& c : cases) {
        Manager m;
        const int nModel = m.AddStaticModel("Water");
        m.AddStatic(0, nModel, c.type, 0, 0, 0);
        m.mgr.BuildObjects();
        SurfaceCacheSlot& slot = *m.mgr.GetSurfaceSlot(c.type);
        ASSERT_TRUE(slot.m_bPrepared) << int(c.type);
        EXPECT_EQ(slot.m_bKind, c.kind);
        EXPECT_EQ(slot.m_nVertexCount, 4u);
        // Not drawn last frame: nothing moves.
        m.mgr.UpdateSurfaceScroll(1000 + 5 * c.interval);
        EXPECT_FLOAT_EQ(slot.m_fUOffset, 0.01f);
        // Steps only once more than the interval has passed; the offsets start at 0.01.
        slot.m_bUsed = 1;
        m.mgr.UpdateSurfaceScroll(1000 + c.interval);
        EXPECT_FLOAT_EQ(slot.m_fUOffset, 0.01f) << int(c.type);
        EXPECT_EQ(slot.m_bUsed, 0);
        for (int k = 1; k <= 3; ++k) {
            slot.m_bUsed = 1;
            m.mgr.UpdateSurfaceScroll(1000 + k * (c.interval + 1));
        }
        const float uOff = 0.01f + 3 * std::fabs(c.du), vOff = 0.01f + 3 * std::fabs(c.dv);
        EXPECT_NEAR(slot.m_fUOffset, uOff, 1e-6) << int(c.type);
        EXPECT_NEAR(slot.m_fVOffset, vOff, 1e-6) << int(c.type);
        const float su = c.du > 0 ? 1.0f : c.du < 0 ? -1.0f : 0.0f, sv = c.dv > 0 ? 1.0f : c.dv < 0 ? -1.0f : 0.0f;
        // Vertex 2 of the quad has (u, v) = (1, 0).
        if (c.kind == SK_WATER) {
            EXPECT_FLOAT_EQ(slot.m_WaterVertices[2].u, 1.0f);  // the first pair never moves
            EXPECT_NEAR(slot.m_WaterVertices[2].u2, 1 + su * uOff, 1e-6) << int(c.type);
            EXPECT_NEAR(slot.m_WaterVertices[2].v2, sv * vOff, 1e-6) << int(c.type);
        } else {
            EXPECT_NEAR(slot.m_Vertices[2].u, 1 + su * uOff, 1e-6) << int(c.type);
            EXPECT_NEAR(slot.m_Vertices[2].v, sv * vOff, 1e-6) << int(c.type);
        }
    }
}

TEST(MapObjectManager, FirstModelDefinesTheSharedSurface)
{
    Manager m;
    const int nQuad = m.AddStaticModel("Pond");
    const int nBig = m.AddStaticModel("Lake");
    m.mgr.m_StaticModels[size_t(nBig)].m_Vertices.resize(8);
    m.mgr.m_StaticModels[size_t(nBig)].m_Indices = {0, 6, 7};
    m.AddStatic(0, nQuad, 2, 0, 0, 0);
    m.AddStatic(0, nBig, 2, 0, 0, 0);
    m.AddStatic(0, nQuad, 0, 0, 0, 0);
    m.mgr.BuildObjects();
    EXPECT_EQ(m.mgr.GetSurfaceSlot(2)->m_nModel, nQuad);
    EXPECT_EQ(m.mgr.GetSurfaceSlot(2)->m_nVertexCount, 4u);
    EXPECT_EQ(m.Static(0, 0).m_bCacheFits, 1);
    // Indices 6 and 7 lie past the shared four vertices: that object keeps drawing its own.
    EXPECT_EQ(m.Static(0, 1).m_bCacheFits, 0);
    EXPECT_FALSE(m.mgr.GetSurfaceSlot(0)->m_bPrepared);
}

TEST(MapObjectManager, WaterAndShipFrames)
{
    Manager m;
    std::set<int> ships;
    int nWaterMax = 0;
    for (DWORD t = 1000; t < 1000 + 3 * 2220 + 50; t += 7) {
        m.mgr.UpdateSurfaceFrames(t);
        ships.insert(m.mgr.m_bShipFrame);
        nWaterMax = std::max<int>(nWaterMax, m.mgr.m_bWaterFrame);
    }
    EXPECT_EQ(nWaterMax, 9);
    EXPECT_EQ(*ships.rbegin(), 17);  // the water restarts the shared clock first
    EXPECT_EQ(ships.size(), 18u);
    m.mgr.UpdateSurfaceFrames(1000 + 3 * 2220 + 100);
    // 2220 ms after a restart the water frame is 10 > 9: both restart.
    Manager n;
    n.mgr.UpdateSurfaceFrames(1000 + 2219);
    EXPECT_EQ(n.mgr.m_bWaterFrame, 9);
    EXPECT_EQ(n.mgr.m_bShipFrame, 17);
    n.mgr.UpdateSurfaceFrames(1000 + 2220);
    EXPECT_EQ(n.mgr.m_bWaterFrame, 0);
    EXPECT_EQ(n.mgr.m_dwSurfaceStart, 1000u + 2220u);
}

TEST(MapObjectManager, AnimatedFramesAndGlowPauses)
{
    Manager m;
    const int nTen = m.AddAnimatedModel("Mill", 10);
    const int nGlow = m.AddAnimatedModel("\xB9\xB0\xBC\xD3\xB9\xDF\xB1\xA4", 4);  // "물속발광"
    const int nShip = m.AddAnimatedModel("\xB9\xFC\xBC\xB1\x32", 2);               // "범선2"
    m.AddAnimated(0, nTen, 10, 1000);
    m.AddAnimated(0, nGlow, 4, 400);
    m.AddAnimated(0, nShip, 2, 100);
    m.AddAnimated(0, nTen, 0, 1000);  // no frames: never divides, stays on frame 0
    m.AddAnimated(0, nTen, 10, 5);    // 5 / 10 = 0 ms per frame
    m.mgr.BuildObjects();
    EXPECT_EQ(m.Animated(0).m_dwFrameTime, 100u);
    EXPECT_EQ(m.Animated(2).m_bShip, 1);
    EXPECT_EQ(m.Animated(1).m_bGlow, 1);
    EXPECT_EQ(m.Animated(3).m_dwFrameTime, 0u);
    EXPECT_EQ(m.Animated(4).m_dwFrameTime, 0u);

    // Ten frames show 0-8, then the cycle restarts.
    std::set<int> shown;
    for (DWORD t = 1000; t < 2900; t += 10) {
        m.Animated(0).AdvanceFrame(t);
        shown.insert(m.Animated(0).m_pPlacement->m_bFrame);
    }
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int i : {3, 4}) {
        m.Animated(i).AdvanceFrame(5000);
        EXPECT_EQ(m.Animated(i).m_pPlacement->m_bFrame, 0) << i;
    }

    // The ship takes the manager's ship frame.
    m.mgr.m_bShipFrame = 13;
    m.Animated(2).AdvanceFrame(1234);
    EXPECT_EQ(m.Animated(2).m_pPlacement->m_bFrame, 13);

    // A glow object pauses 3-12 s after each cycle, frame 0 meanwhile.
    SRand(7);
    CAnimatedMapObject& glow = m.Animated(1);
    glow.AdvanceFrame(1200);
    EXPECT_EQ(glow.m_pPlacement->m_bFrame, 2);
    glow.AdvanceFrame(1300);  // frame 3 of 4: the cycle ends
    EXPECT_EQ(glow.m_pPlacement->m_bFrame, 0);
    ASSERT_EQ(glow.m_bGlowPausing, 1);
    EXPECT_GE(glow.m_dwGlowPause, 3000u);
    EXPECT_LE(glow.m_dwGlowPause, 12000u);
    EXPECT_EQ(glow.m_dwGlowPause % 1000, 0u);
    glow.AdvanceFrame(1300 + glow.m_dwGlowPause);
    EXPECT_EQ(glow.m_bGlowPausing, 1);
    glow.AdvanceFrame(1301 + glow.m_dwGlowPause);
    EXPECT_EQ(glow.m_bGlowPausing, 0);
    EXPECT_EQ(glow.m_pPlacement->m_dwCycleStart, 1301 + glow.m_dwGlowPause);
}

TEST(MapObjectManager, FadeWhileThePlayerStandsBehind)
{
    Manager m;
    const int nHouse = m.AddStaticModel("House", 1);
    m.AddStatic(0, nHouse, 0, 600, 90, -600);
    m.mgr.BuildObjects();
    CStaticMapObject& house = m.Static(0, 0);
    CMyPlayer me;
    g_pMyPlayer = &me;
    CRenderList list;
    g_pRenderList = &list;
    // The zone: |px - x| <= radius 50, z <= pz <= z + the world height of corner 4 (90).
    me.SetPosition(620, -550, 0);
    std::vector<int> alphas;
    DWORD t = 1000;
    for (int k = 0; k < 8; ++k, t += 80) {
        m.SetTime(t);
        house.Update();
        alphas.push_back(house.m_bFadeAlpha);
    }
    EXPECT_EQ(house.m_bFadeState, FADE_OUT);
    EXPECT_EQ(alphas, (std::vector<int>{240, 215, 190, 165, 140, 120, 120, 120}));

    me.SetPosition(620, -700, 0);  // in front of it: fades back in, a step at most every 80 ms
    alphas.clear();
    for (int k = 0; k < 6; ++k, t += 80) {
        m.SetTime(t);
        house.Update();
        alphas.push_back(house.m_bFadeAlpha);
        m.SetTime(t + 79);
        house.Update();
        alphas.push_back(house.m_bFadeAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{145, 145, 170, 170, 195, 195, 220, 220, 240, 240, 240, 240}));
    EXPECT_EQ(house.m_bFadeState, FADE_NONE);
    EXPECT_GT(list.GetCount(), 0);  // drawn every frame meanwhile
    g_pRenderList = nullptr;
}

TEST(MapObjectManager, LightsAtAPoint)
{
    Manager m(2, 1);
    CLightTemplateTable templates;
    templates.m_Templates = {LightTemplate{200, 0, {255, 0, 0}, {0, 0, 0}, 0, 0, 0},
                             LightTemplate{100, 1, {0, 0, 255}, {0, 255, 0}, 0, 0, 0}};
    g_pLightTemplates = &templates;
    CSceneLighting lighting;
    g_pSceneLighting = &lighting;
    auto addLight = [&](int nSector, uint8_t bTemplate, float x, float z) {
        CMapPointLight l;
        l.m_bTemplate = bTemplate;
        l.m_fX = x;
        l.m_fZ = z;
        m.mgr.m_Sectors[size_t(nSector)].m_PointLights.push_back(l);
    };
    addLight(0, 9, 0, 0);         // no such template: dark, never in range
    addLight(0, 0, 1000, -1000);  // radius 200, red
    addLight(0, 1, 1100, -1000);  // radius 100, cycling, period 0 taken as 100
    addLight(1, 0, 0, 0);
    m.mgr.BuildObjects();
    const CMapPointLight& dark = m.mgr.m_Sectors[0].m_PointLights[0];
    EXPECT_FLOAT_EQ(dark.m_fRadius, 0);
    const CMapPointLight& cycling = m.mgr.m_Sectors[0].m_PointLights[2];
    EXPECT_EQ(cycling.m_dwCyclePeriod, 100u);
    EXPECT_EQ(cycling.m_byCycleSteps, 1);
    EXPECT_FLOAT_EQ(cycling.m_fInnerRadius, 20);

    NearbyLight out[2];
    uint8_t byCount = 0;
    // The first light in range wins: red, (200 - 100) / (200 - 40) of full, pointing from it.
    m.mgr.GetLightsAt(0, 1100, 0, -1000, out, byCount);
    ASSERT_EQ(byCount, 2);
    EXPECT_NEAR(out[1].m_fColor[0], 100.0f / 160.0f, 1e-5);
    EXPECT_FLOAT_EQ(out[1].m_fColor[2], 0);
    EXPECT_NEAR(out[1].m_fDirection[0], 1.0f, 1e-5);
    // Beyond every light of the sector (and the dark one at the origin): the sun alone.
    m.mgr.GetLightsAt(0, 0, 0, 0, out, byCount);
    EXPECT_EQ(byCount, 1);
    m.mgr.GetLightsAt(1, 10, 0, 0, out, byCount);  // another sector's light
    EXPECT_EQ(byCount, 2);
    m.mgr.GetLightsAt(7, 10, 0, 0, out, byCount);  // no such sector: the sun only
    EXPECT_EQ(byCount, 1);

    // Colour of one light by index; unknown ones answer the reset light, never read past.
    const NearbyLight c = m.mgr.GetPointLightColor(0, 1, 1000, 0, -1040);
    EXPECT_FLOAT_EQ(c.m_fColor[0], 1.0f);  // inside the inner radius: clamped
    EXPECT_EQ(m.mgr.GetPointLightColor(0, 3, 0, 0, 0).m_fColor[0], 1.0f);
    EXPECT_EQ(m.mgr.GetPointLightColor(-1, 0, 0, 0, 0).m_sLightIndex, 0);

    // A static object lends its ".pli" reference the light's colour but keeps the file's direction.
    const int nRock = m.AddStaticModel("Rock");
    m.AddStatic(0, nRock, 0, 1000, 0, -1100);
    m.mgr.m_Sectors[0].m_StaticLightRefs.back() = {MapLightRef{0, 1, {0.5f, -0.5f, 0}}};
    m.mgr.BuildObjects();
    CRenderList list;
    g_pRenderList = &list;
    m.Static(0, 0).Update();
    const auto& lights = m.Static(0, 0).m_Lights;
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_NEAR(lights[1].m_fColor[0], 100.0f / 160.0f, 1e-5);
    EXPECT_FLOAT_EQ(lights[1].m_fDirection[0], 0.5f);
    g_pRenderList = nullptr;
    g_pSceneLighting = nullptr;
    g_pLightTemplates = nullptr;
}

TEST(MapObjectManager, MouseRayPicksPickableModels)
{
    Manager m;
    const int nPickable = m.AddStaticModel("Sign");
    m.mgr.m_StaticModels[size_t(nPickable)].m_bPick = 2;
    m.mgr.m_StaticModels[size_t(nPickable)].m_bPickMode = 3;
    const int nWrongMode = m.AddStaticModel("Wall");
    m.mgr.m_StaticModels[size_t(nWrongMode)].m_bPick = 2;
    m.mgr.m_StaticModels[size_t(nWrongMode)].m_bPickMode = 1;
    const int nFlag = m.AddAnimatedModel("Flag", 2);
    m.mgr.m_AnimatedModels[size_t(nFlag)].m_bPick = 1;
    m.AddStatic(0, nPickable, 0, 600, 0, -600);
    m.AddStatic(0, nWrongMode, 0, 600, 0, -600);
    m.AddStatic(0, nPickable, 0, 1500, 0, -1500);
    m.AddAnimated(0, nFlag, 2, 100);  // at (300, 0, -300)
    m.mgr.BuildObjects();
    CMouse mouse;
    g_pMouse = &mouse;
    struct Case {
        float x, z;
        DWORD held;
        DWORD hover;  // 0xFFFF: nothing hovered
        uint8_t kind;
    };
    // Straight down onto the box tops; a held key wins even where the ray misses. Key 0 (sector 0,
    // placement 0) is no held key: it never makes the first objects hovered by itself.
    for (const Case& c : {Case{610, -590, 0, 0, OT_MAP_OBJECT}, Case{300, -300, 0, 0, OT_ANIMATED_MAP_OBJECT},
                          Case{900, -900, 0, 0xFFFF, 0}, Case{900, -900, 2, 2, OT_MAP_OBJECT}}) {
        mouse.m_dwHoverId = 0xFFFF;
        mouse.m_byHoverKind = 0;
        mouse.m_dwHeldId = c.held;
        mouse.m_vPickOrigin = {c.x, 1000, c.z};
        mouse.m_vPickDir = {0, -1, 0};
        m.Static(0, 0).HitTest();
        m.Static(0, 1).HitTest();
        m.Static(0, 2).HitTest();
        m.Animated(0).HitTest();
        EXPECT_EQ(mouse.m_dwHoverId, c.hover) << c.x << " held " << c.held;
        EXPECT_EQ(mouse.m_byHoverKind, c.kind) << c.x;
    }
    g_pMouse = nullptr;
    EXPECT_EQ(m.mgr.FindObject(OT_ANIMATED_MAP_OBJECT, 0), &m.Animated(0));
    EXPECT_EQ(m.mgr.FindObject(OT_MAP_OBJECT, 1), &m.Static(0, 1));
    EXPECT_EQ(m.mgr.FindObject(OT_MAP_OBJECT, 3), nullptr);
    EXPECT_EQ(m.mgr.FindObject(OT_MAP_OBJECT, 1u << 16), nullptr);
}
