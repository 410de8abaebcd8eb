// The sample map drawn on the real device from a camera above it, with the map-name banner.

#include "tests/world/map/sample_map_fixture.h"

#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/SceneLighting.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/mapinfo_mif.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The back buffer as a picture under test-artifacts, for a person to look at.
void SaveShot(IDirectDrawSurface7* pBack, const char* pszName)
{
    SaveSurfaceArtifact(pBack, (std::string(pszName) + ".ppm").c_str());
}

TEST(TerrainRender, SampleMapFromAbove)
{
    CSampleMapOnDevice sample;
    ASSERT_TRUE(sample.Open());
    IDirect3DDevice7* dev = sample.m_pDevice;
    CTerrain& terrain = sample.m_Terrain;
    GraphicsFixture& gfx = sample.m_Gfx;
    {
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
        // The light map's shade under the bright grey preset, as the world frame lights it.
        CSceneLighting lighting;
        lighting.SetCurrent(2);
        lighting.LightTerrain();
        EXPECT_NEAR(terrain.m_VertexLight[0].g, 0.9f * terrain.m_BaseLight[0], 1e-4f);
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
    }
}

}  // namespace

namespace {

// Records the strips the ground draws and the lighting switch around them.
class CGroundRecordingDevice : public IDirect3DDevice7 {
public:
    struct Strip {
        float x, z;
        uint32_t color[4];
    };
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        if (state == D3DRENDERSTATE_LIGHTING) m_lighting.push_back(value);
        return IDirect3DDevice7::SetRenderState(state, value);
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* v, DWORD vertexCount, const WORD* idx,
                                 DWORD indexCount, DWORD) override
    {
        EXPECT_EQ(type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        EXPECT_EQ(vertexCount, 4u);
        EXPECT_EQ(indexCount, 4u);
        EXPECT_EQ(idx[3], 3);
        const TileVertex* t = static_cast<const TileVertex*>(v);
        m_strips.push_back({t[0].x, t[0].z, {t[0].color, t[1].color, t[2].color, t[3].color}});
        return D3D_OK;
    }
    std::vector<DWORD> m_lighting;
    std::vector<Strip> m_strips;
};

TEST(TerrainRender, DrawsTheVisibleWindowsDrawnTilesLitByTheirVertices)
{
    CTerrain t;
    FillTerrain(t, 4, 4);
    t.m_Tiles.assign(16, TerrainTile{0, 1, 0});
    t.m_Tiles[5].m_bDraw = 0;  // row 1, column 1
    t.m_LoadGrids[0].assign(25, 0.0f);
    t.BuildTileMeshes();
    EXPECT_TRUE(t.m_LoadGrids[0].empty());
    for (size_t i = 0; i < t.m_VertexLight.size(); ++i) t.m_VertexLight[i] = {0.5f, 1.5f, float(i) / 100.0f};
    t.m_TileWindow = {1, 0, 3, 2};
    CGroundRecordingDevice* dev = new CGroundRecordingDevice();
    t.Render(dev);
    ASSERT_EQ(dev->m_strips.size(), 3u);  // (1,0) (2,0) (2,1); (1,1) is not drawn
    EXPECT_EQ(dev->m_strips[0].x, 60.0f);
    EXPECT_EQ(dev->m_strips[2].x, 120.0f);
    EXPECT_EQ(dev->m_strips[2].z, -60.0f);
    // NW of tile (2, 1) is vertex 7: r = trunc(127.5), g clamped at 255, b = trunc(255 x 0.07).
    EXPECT_EQ(dev->m_strips[2].color[0], 0xFF7FFF00u | uint32_t(255.0f * 0.07f));
    EXPECT_EQ(dev->m_lighting, (std::vector<DWORD>{FALSE, TRUE}));
    dev->Release();
}

}  // namespace
