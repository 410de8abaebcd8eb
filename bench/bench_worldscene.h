/*
 * Builds a whole running world scene in one object and steps it a frame at a time. The constructor
 * writes sample files into a scratch folder, loads them and points the program's globals at the
 * rig's own members, so two rigs cannot live side by side. Callers check Ok(), call Populate()
 * once and then Frame() in a loop. A setup step that fails returns early and leaves Ok() false.
 */
#pragma once
// The world scene on the sample map on the real device, for the benchmarks of a world frame: the
// own player in the middle, 500 server objects walking back and forth, one frame an update and a
// present.

#include "bench/bench_display.h"
#include "bench/bench_scratch.h"
#include "bench/bench_timing.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/scenes/GameScene.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/map_sample.h"
#include "tools/writers/mapinfo_mif.h"
#include "tools/writers/model_writers.h"
#include "world/map/PathFinder.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <memory>

class CWorldSceneRig {
public:
    CWorldSceneRig()
    {
        mapfiles::WriteSampleMap(".");
        if (!modelfiles::WriteSampleModels(".")) return;
        // Game paths are resolved from cached directory listings, so these are dropped for the
        // files just written to be found.
        FlushPathCache();
        m_pDisplay = std::make_unique<CBenchDisplay>("QuelmarWorldSceneBench");
        if (!m_pDisplay->Ok()) return;
        m_Config.LoadExtra(BuildExtraMcn(SampleExtraMcn()));
        m_Config.LoadMapInfo(BuildMapInfoMif(SampleMapInfoMif()));
        g_pConfig = &m_Config;
        g_pCamera = new CCamera();
        InitDirect3DState();
        g_pRenderList = &m_List;
        g_pTerrain = &m_Terrain;
        g_pPathFinder = &m_Paths;
        if (m_Terrain.ChangeMap(0, 0) != 1) return;
        m_Paths.SetGridSize(m_Terrain.m_nCellWidth, m_Terrain.m_nCellHeight);
        g_pObjectManager = &m_Objects;
        m_Objects.LoadModels();
        SetTestClock(100000);
        g_dwFrameTime = GetTickCount();
        m_pScene = std::make_unique<CGameScene>();
        m_Terrain.UpdateVisibleArea();
        m_bOk = true;
    }
    ~CWorldSceneRig()
    {
        // The scene goes first and the display last, so the objects are freed while the graphics
        // device still exists. After an early return the scene or display may be null, which
        // reset() accepts.
        m_pScene.reset();
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        m_Objects.ClearPlayers();
        m_Objects.ClearMonsters();
        g_pObjectManager = nullptr;
        m_Terrain.Clear();
        g_pTerrain = nullptr;
        g_pPathFinder = nullptr;
        g_pRenderList = nullptr;
        delete g_pCamera;
        g_pCamera = nullptr;
        g_pConfig = nullptr;
        ClearTestClock();
        m_pDisplay.reset();
    }
    bool Ok() const { return m_bOk; }
    CObjectManager& Objects() { return m_Objects; }

    // The own player in the middle and 500 objects walking back and forth across the map.
    void Populate()
    {
        g_pMyPlayer = new CMyPlayer(1, 3, 4, 0, "Me");
        g_pMyPlayer->SetTilePosition(3, 4);
        for (int i = 0; i < 500; ++i) {
            // Fills the map row by row and wraps to the top when the rows run out. Odd i become
            // monsters and even i players, 250 of each.
            const int x = i % m_Terrain.m_nCellWidth, y = (i / m_Terrain.m_nCellWidth) % m_Terrain.m_nCellHeight;
            if (i % 2) m_Objects.CreateMonster(10000 + i, x, y, uint8_t(i % 2), 1, 1, 0, 0);
            else m_Objects.CreatePlayer(10000 + i, x, y, uint8_t(i % 6), "Walker");
        }
    }
    void Repath()
    {
        const int w = m_Terrain.m_nCellWidth;
        const auto walk = [w](CGameObject& o) {
            if (o.m_StepList.HasSteps()) return;
            // Heads for the far edge, three steps at a time. With w = 20, an object in column 5
            // gets 6, 7, 8 with direction 6, and one in column 12 gets 11, 10, 9 with direction 2.
            const int x = o.m_nTileX < w / 2 ? w - 1 : 0;
            for (int s = 1; s <= 3; ++s) o.m_StepList.Push(x < o.m_nTileX ? o.m_nTileX - s : o.m_nTileX + s, o.m_nTileY, x < o.m_nTileX ? 2 : 6);
        };
        m_Objects.ForEachPlayer(walk);
        m_Objects.ForEachMonster(walk);
    }
    void Frame()
    {
        // A fixed step of 16 keeps movement the same however long a frame really takes. The frame
        // time is read after it, so Update() sees the new time.
        AdvanceTestClock(16);
        g_dwFrameTime = GetTickCount();
        Repath();
        m_pScene->Update();
        g_pGraphics->Present();
    }

private:
    // Declared first, so the folder is entered before the constructor body writes to "." and is
    // removed after the other members are gone.
    CBenchScratchDir m_dir{"quelmar-world-scene-bench"};
    std::unique_ptr<CBenchDisplay> m_pDisplay;
    CConfig m_Config;
    CRenderList m_List;
    CTerrain m_Terrain;
    CPathFinder m_Paths;
    CObjectManager m_Objects;
    std::unique_ptr<CGameScene> m_pScene;
    bool m_bOk = false;
};
