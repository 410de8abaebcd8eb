// The sample map's objects on the real device, seen from a camera above as the world frame
// updates and draws them.

#include "tests/world/map/sample_map_fixture.h"

#include "shell/gfx/Camera.h"
#include "shell/gfx/Frustum.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "tests/support/artifacts.h"
#include "world/map/Light.h"
#include "world/map/MapObjectManager.h"

#include <algorithm>

TEST(MapObjectsRender, SampleMapObjectsFromAbove)
{
    CLightTemplateTable templates;
    g_pLightTemplates = &templates;  // the map load reads the sample's ".lcm" into it
    CSampleMapOnDevice sample;
    const bool bOpen = sample.Open();
    g_pLightTemplates = nullptr;
    ASSERT_TRUE(bOpen);
    ASSERT_NE(g_pMapObjectManager, nullptr);
    IDirect3DDevice7* dev = sample.m_pDevice;
    CTerrain& terrain = sample.m_Terrain;
    CMapObjectManager& mgr = *g_pMapObjectManager;
    const MapSector& sector = mgr.m_Sectors[0];
    ASSERT_EQ(sector.m_StaticObjects.size(), 3u);
    ASSERT_EQ(sector.m_PointLights.size(), 2u);
    EXPECT_GT(sector.m_PointLights[0].m_fRadius, 0.0f);
    EXPECT_TRUE(mgr.GetSurfaceSlot(1)->m_bPrepared);  // the pond's two-texture water

    CCamera camera;
    camera.SetProjection(dev, 45.0f, 10.0f, 3000.0f);
    camera.SetView(dev, {480, 900, -1260}, {480, 0, -480});
    CCamera* pOldCamera = g_pCamera;
    g_pCamera = &camera;
    CFrustum frustum;
    frustum.Init(dev, D3DVECTOR{480, 900, -1260});
    g_pFrustum = &frustum;
    CRenderList list;
    g_pRenderList = &list;
    CSceneLighting lighting;
    lighting.SetCurrent(2);
    g_pSceneLighting = &lighting;

    terrain.ComputeVisibleWindows(480, 900, -480);
    terrain.UpdateVisibleArea();
    EXPECT_EQ(mgr.m_nVisibleRight, 1);
    // A few world frames: lighting, then the map objects (the water scrolls from the second on).
    for (DWORD t = 20000; t <= 20600; t += 200) {
        g_dwFrameTime = t;
        list.Reset();
        lighting.LightTerrain();
        mgr.Update();
    }
    EXPECT_EQ(list.GetCount(), 4);  // three statics and the flag; the effect draws nothing itself
    EXPECT_GT(mgr.GetSurfaceSlot(1)->m_fUOffset, 0.01f);

    dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    terrain.Render(dev);
    list.ForEach([](CWorldObject* p) { p->Render(); });
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    SaveSurfaceArtifact(sample.m_Gfx.Back(), "map_objects_from_above.ppm");

    // The house's projected centre shows its brown checker, not the grass under it.
    const std::vector<WORD> px = GraphicsFixture::Pixels(sample.m_Gfx.Back());
    float sx = 180, sy = sector.m_StaticObjects[0].m_matWorld._42 + 45;
    ASSERT_EQ(camera.WorldToScreen(&sx, &sy, -180), D3D_OK);
    ASSERT_TRUE(sx >= 0 && sx < 1024 && sy >= 0 && sy < 768);
    const WORD house = px[size_t(sy) * 1024 + size_t(sx)];
    EXPECT_GT((house >> 11) & 31, (house >> 5 & 63) / 2) << std::hex << house;

    // The hovered house's name above it, white.
    sector.m_StaticObjects[0].DrawLabel();
    SaveSurfaceArtifact(sample.m_Gfx.Back(), "map_objects_label.ppm");
    const std::vector<WORD> labelled = GraphicsFixture::Pixels(sample.m_Gfx.Back());
    int nWhite = 0;
    for (int y = std::max(0, int(sy) - 140); y < int(sy); ++y)
        for (int x = std::max(0, int(sx) - 60); x < std::min(1024, int(sx) + 60); ++x)
            nWhite += labelled[size_t(y) * 1024 + size_t(x)] >= 0xE700 && (labelled[size_t(y) * 1024 + size_t(x)] & 0x7FF) >= 0x79C;
    EXPECT_GT(nWhite, 20);

    g_pSceneLighting = nullptr;
    g_pRenderList = nullptr;
    g_pFrustum = nullptr;
    g_pCamera = pOldCamera;
}
