// The sample map drawn on the real device from a camera above it, with the map-name banner.

#include "tests/world/map/map_fixture.h"

#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/mapinfo_mif.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// With QUELMAR_TEST_SHOTS set, the back buffer as a PPM picture in that folder.
void SaveShot(IDirectDrawSurface7* pBack, const char* pszName)
{
    const char* dir = std::getenv("QUELMAR_TEST_SHOTS");
    if (!dir) return;
    const std::vector<WORD> px = GraphicsFixture::Pixels(pBack);
    std::string bytes = "P6\n1024 768\n255\n";
    for (WORD p : px) {
        bytes += char(((p >> 11) & 31) * 255 / 31);
        bytes += char(((p >> 5) & 63) * 255 / 63);
        bytes += char((p & 31) * 255 / 31);
    }
    if (FILE* f = std::fopen((std::string(dir) + "/" + pszName + ".ppm").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

TEST(TerrainRender, SampleMapFromAbove)
{
    CTempDir dir(true);
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    IDirect3DDevice7* dev = g_pGraphics->m_pDevice;
    ASSERT_NE(dev, nullptr);
    {
        CTerrain terrain;
        g_pTerrain = &terrain;
        WriteMapData(mapfiles::BuildSampleMapFiles());
        CConfig config;
        ASSERT_EQ(config.LoadMapInfo(BuildMapInfoMif(SampleMapInfoMif())), 1);
        g_pConfig = &config;
        // The whole change with the program's services (none of their objects exist here).
        ASSERT_EQ(terrain.ChangeMap(0, 0), 1);
        g_pConfig = nullptr;
        ASSERT_NE(terrain.m_pBanner[0], nullptr);
        ASSERT_NE(terrain.m_pBanner[1], nullptr);
        ASSERT_EQ(terrain.GetTileTextureCount(), 4);
        EXPECT_NE(terrain.m_TileTextures[0], nullptr);
        EXPECT_NE(terrain.GetWaterFrame(0, 3), nullptr);

        CCamera camera;
        camera.SetProjection(dev, 45.0f, 10.0f, 3000.0f);
        camera.SetView(dev, {480, 1000, -1560}, {480, 0, -480});
        terrain.ComputeVisibleWindows(480, 1000, -480);
        EXPECT_EQ(terrain.m_TileWindow.right, 16);
        // The light map's shade under a grey preset (the scene lighting does this every frame).
        for (size_t i = 0; i < terrain.m_VertexLight.size(); ++i) {
            const float s = 0.9f * terrain.m_BaseLight[i];
            terrain.m_VertexLight[i] = {s, s, s};
        }
        dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);  // as the start-up device state has it
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        terrain.Render(dev);
        // The banner on its third second: fully shown.
        g_dwFrameTime = 10000;
        terrain.RenderBanner();
        g_dwFrameTime = 13000;
        terrain.RenderBanner();
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        SaveShot(gfx.Back(), "terrain_sample_map");

        const std::vector<WORD> px = GraphicsFixture::Pixels(gfx.Back());
        auto at = [&](int x, int y) { return px[size_t(y) * 1024 + size_t(x)]; };
        const size_t drawn = size_t(std::count_if(px.begin(), px.end(), [](WORD p) { return p != 0; }));
        EXPECT_GT(drawn, px.size() / 5) << "the ground fills much of the screen";
        // Grass in the lower left (green dominates), the banner's gold frame at the screen's middle.
        const WORD grass = at(300, 600);
        EXPECT_GT((grass >> 5) & 63, 2 * ((grass >> 11) & 31)) << std::hex << grass;
        const WORD gold = at(400, 256 + 98);
        EXPECT_GT((gold >> 11) & 31, 20) << std::hex << gold;
        // Above the banner's band its keyed pixels let the ground show through.
        EXPECT_NE(at(512, 300), 0);
        terrain.Clear();
        g_pTerrain = nullptr;
        g_dwFrameTime = 0;
    }
    gfx.Close();
}

}  // namespace
