/*
 * Builds a small world in memory, fills it with monsters and NPCs, and times whole object-manager
 * frames on a real display. The rig publishes its own members through the shell's global pointers,
 * which stay set until its destructor clears them, so one rig at a time can be alive. After the
 * timed loop the benchmark runs its two yardsticks in the same process and divides the mean frame
 * time by each, which makes the counters ratios rather than absolute times.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_display.h"
#include "bench/bench_scratch.h"
#include "bench/bench_terrain.h"
#include "bench/bench_timing.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/RenderList.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/extra_mcn.h"
#include "tools/writers/model_writers.h"
#include "tools/writers/nfc_writer.h"
#include "tools/writers/objectmanager_images.h"
#include "world/map/Terrain.h"
#include "world/map/ViewRange.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <chrono>
#include <memory>

// The object manager's per-frame passes at full load: 450 monsters (every other one walking a
// cell to and fro, spores and large golems) and 50 NPCs updated, lit and their shadows drawn on the
// real device, read against clearing the back buffer the same number of frames (counter
// "x_clear") and against drawing the same 500 shadow quads bare in one loop (counter "x_quads").

namespace {

// Owns everything a frame needs. Construction can stop early when there is no display, which
// leaves m_bOk false, so callers must check Ok() before Frame() or QuadsFrame(), both of which use
// the device and m_pObjects unconditionally.
class CObjectRig {
public:
    // Placement puts 15 monsters in a row, so 450 fill exactly rows 20-49. A larger number would
    // run past the last row of the view window and the extra monsters would no longer be part of
    // the visible load.
    static constexpr int MONSTERS = 450;
    static constexpr int NPCS = 50;

    CObjectRig()
    {
        modelfiles::WriteSampleModels(".");
        WriteObjectManagerImages(".");
        m_pDisplay = std::make_unique<CBenchDisplay>("QuelmarObjectBench");
        if (!m_pDisplay->Ok()) return;
        g_pCamera = &m_Camera;
        InitDirect3DState();
        // The eye sits 1400 above and 1400 behind cell (35, 35), so the view looks down at 45
        // degrees on the middle of the populated block.
        g_pCamera->SetView(g_pGraphics->GetDevice(), {CellCenterX(35), 1400, CellCenterZ(35) - 1400},
                           {CellCenterX(35), 0, CellCenterZ(35)});
        m_Config.LoadExtra(BuildExtraMcn(SampleExtraMcn()));
        g_pConfig = &m_Config;
        m_pObjects = std::make_unique<CObjectManager>();
        g_pObjectManager = m_pObjects.get();
        m_pObjects->LoadModels();
        NfcNpc smith;
        smith.name = "Smith";
        m_pObjects->ReadNpcTable(BuildNfc({smith}));

        MakeBenchTerrain(m_Terrain, 64);
        g_pTerrain = &m_Terrain;
        m_Me.SetCell(35, 35);  // the view window holds cells 20-49
        g_pMyPlayer = &m_Me;
        g_pViewRange = &m_View;
        g_pRenderList = &m_List;
        g_dwFrameTime = 1000;
        // Monsters on the even cells of 30 rows, NPCs on odd cells of the first rows.
        for (int i = 0; i < MONSTERS; ++i)
            m_pObjects->CreateMonster(i + 1, 20 + 2 * (i % 15), 20 + i / 15, uint8_t(i % 7 == 0), 1, 1, i % 5, 0);
        // Fourteen to a row gives columns 21, 23 up to 47 and rows 20-23. Ids start at 1000, clear
        // of the monsters' 1-450.
        for (int i = 0; i < NPCS; ++i) m_pObjects->CreateNpc(1000 + i, 21 + 2 * (i % 14), 20 + i / 14, 0);
        // A single refused object makes the benchmark skip instead of reporting a time for a
        // lighter load.
        m_bOk = m_pObjects->GetMonsterCount() == MONSTERS && m_pObjects->GetNpcCount() == NPCS;
    }
    ~CObjectRig()
    {
        // The objects go first, while the globals and the display they were created with still
        // exist; the display goes last.
        m_pObjects.reset();
        g_pObjectManager = nullptr;
        g_pRenderList = nullptr;
        g_pViewRange = nullptr;
        g_pMyPlayer = nullptr;
        g_pTerrain = nullptr;
        g_pConfig = nullptr;
        g_pCamera = nullptr;
        m_pDisplay.reset();
    }
    bool Ok() const { return m_bOk; }

    void Frame()
    {
        // The clock advances by a fixed 16 per frame, however long the frame really took, so the
        // amount of walking does not depend on the machine's speed.
        g_dwFrameTime += 16;
        m_List.Reset();
        m_pObjects->ForEachMonster([](CGameObject& o) {
            // Monsters with odd ids stand still, and a walker gets a new step only after finishing
            // the last one, so its step list never piles up here.
            if (o.m_dwObjectId % 2 || o.m_bStepping || o.m_StepList.HasSteps()) return;
            // The parity of the column chooses the direction: a monster starting at column 20
            // steps to 21, and from 21 back to 20, so it never drifts away from its place.
            const int dx = o.m_nTileX % 2 ? -1 : 1;
            o.m_StepList.Push(o.m_nTileX + dx, o.m_nTileY, uint8_t(dx > 0 ? 6 : 2));
        });
        m_pObjects->UpdateAll();
        m_pObjects->UpdateLightingAll();
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->BeginScene();
        m_pObjects->RenderShadows();
        pDevice->EndScene();
    }
    // The same quads, drawn one after another with the shadow texture and nothing else.
    void QuadsFrame()
    {
        // Draws the corners as they stand in m_WorldShadow and computes nothing, so this cost is
        // the drawing alone.
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->BeginScene();
        pDevice->SetTexture(0, m_pObjects->m_pShadowTexture);
        auto draw = [&](CGameObject& o) {
            pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, o.m_WorldShadow, 4,
                                          CObjectManager::s_awShadowIndices, SHADOW_INDEX_COUNT, 0);
        };
        m_pObjects->ForEachMonster(draw);
        m_pObjects->ForEachNpc(draw);
        pDevice->EndScene();
    }

private:
    // Declared first, so the scratch directory exists before the constructor body writes its files
    // and is removed after the other members are gone.
    CBenchScratchDir m_dir{"quelmar-objects-bench"};
    std::unique_ptr<CBenchDisplay> m_pDisplay;
    CCamera m_Camera;
    CConfig m_Config;
    CTerrain m_Terrain;
    CMyPlayer m_Me;
    CViewRange m_View;
    CRenderList m_List;
    std::unique_ptr<CObjectManager> m_pObjects;
    bool m_bOk = false;
};

void BM_ObjectManager_500UpdateLightShadow(benchmark::State& state)
{
    CObjectRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display or objects");
        return;
    }
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.Frame();
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double dFrame = dSeconds / double(state.iterations());
    state.counters["x_clear"] = dFrame / SecondsPerRun([&] { ClearBenchFrame(); }, 20);
    state.counters["x_quads"] = dFrame / SecondsPerRun([&] { rig.QuadsFrame(); }, 20);
    state.SetItemsProcessed(int64_t(state.iterations()) * (CObjectRig::MONSTERS + CObjectRig::NPCS));
}
BENCHMARK(BM_ObjectManager_500UpdateLightShadow)->Unit(benchmark::kMillisecond);

}  // namespace
