// The sample map lit as the world frame lights it at night: preset 5 around the camera target and
// two effect lights, drawn on the real device.

#include "tests/world/map/sample_map_fixture.h"

#include "shell/gfx/Camera.h"
#include "shell/gfx/SceneLighting.h"
#include "tests/support/artifacts.h"
#include "world/map/Light.h"

TEST(TerrainLighting, SampleMapAroundThePlayerWithEffectLights)
{
    CSampleMapOnDevice sample;
    ASSERT_TRUE(sample.Open());
    IDirect3DDevice7* dev = sample.m_pDevice;
    CTerrain& terrain = sample.m_Terrain;

    CCamera camera;
    camera.SetProjection(dev, 45.0f, 10.0f, 3000.0f);
    camera.SetView(dev, {480, 1000, -1560}, {480, 0, -480});
    terrain.ComputeVisibleWindows(480, 1000, -480);
    CCamera* pOldCamera = g_pCamera;
    g_pCamera = &camera;

    // The world frame: scene lighting first, the effect lights after the effects.
    CSceneLighting lighting;
    lighting.SetCurrent(LIGHT_PRESET_AROUND_PLAYER);
    lighting.LightTerrain();
    CLightList lights;
    lights.Add(0, 180, 0, -300, 255, 60, 40, 200);
    lights.Add(0, 780, 0, -780, 60, 90, 255, 200);
    lights.Update();
    g_pCamera = pOldCamera;

    auto light = [&](int i, int j) { return terrain.m_VertexLight[terrain.VertexIndex(i, j)]; };
    // The centre (480, -600) is vertex (8, 10); beyond 400 units only the effect lights shine.
    EXPECT_NEAR(light(8, 10).g, terrain.m_BaseLight[terrain.VertexIndex(8, 10)], 1e-5);
    EXPECT_FLOAT_EQ(light(15, 1).g, 0.0f);
    EXPECT_GT(light(3, 5).r, 0.9f);  // under the red light, outside the circle
    EXPECT_LT(light(3, 5).b, light(3, 5).r);
    EXPECT_GT(light(13, 13).b, light(13, 13).r);

    dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    terrain.Render(dev);
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    SaveSurfaceArtifact(sample.m_Gfx.Back(), "terrain_lighting_night.ppm");

    // A lit ring in the middle, darkness in the far corners.
    const std::vector<WORD> px = GraphicsFixture::Pixels(sample.m_Gfx.Back());
    // Mean 5-bit channel sum over a 40 x 40 box.
    auto lum = [&](int x0, int y0) {
        int sum = 0;
        for (int y = y0; y < y0 + 40; ++y)
            for (int x = x0; x < x0 + 40; ++x) {
                const WORD p = px[size_t(y) * 1024 + size_t(x)];
                sum += ((p >> 11) & 31) + ((p >> 6) & 31) + (p & 31);
            }
        return sum / 1600;
    };
    EXPECT_GT(lum(420, 420), 8);
    EXPECT_EQ(lum(940, 60), 0);
    EXPECT_GT(lum(420, 420), 2 * lum(260, 620));
}
