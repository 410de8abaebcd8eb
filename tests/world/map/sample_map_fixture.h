#pragma once
// The sample map on the real device: a 1024 x 768 5-6-5 display with a 3-D device, the sample map
// files in a temporary working directory, and the terrain (as g_pTerrain) changed to map 0 of
// region 0 through the program's own map change.

#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/world/map/map_fixture.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/mapinfo_mif.h"

class CSampleMapOnDevice {
public:
    // false (with a failure recorded) when the device or the map change failed.
    bool Open()
    {
        if (!m_Gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER)) return false;
        m_pDevice = g_pGraphics->m_pDevice;
        EXPECT_NE(m_pDevice, nullptr);
        if (!m_pDevice) return false;
        g_pTerrain = &m_Terrain;
        WriteMapData(mapfiles::BuildSampleMapFiles());
        CConfig config;
        EXPECT_EQ(config.LoadMapInfo(BuildMapInfoMif(SampleMapInfoMif())), 1);
        g_pConfig = &config;
        const int nChanged = m_Terrain.ChangeMap(0, 0);
        g_pConfig = nullptr;
        EXPECT_EQ(nChanged, 1);
        return nChanged == 1;
    }

    ~CSampleMapOnDevice()
    {
        m_Terrain.Clear();
        g_pTerrain = nullptr;
        g_dwFrameTime = 0;
        m_Gfx.Close();
    }

    CTempDir m_Dir{true};
    GraphicsFixture m_Gfx;
    IDirect3DDevice7* m_pDevice = nullptr;
    CTerrain m_Terrain;
};
