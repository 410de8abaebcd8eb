#include <benchmark/benchmark.h>

#include "bench/bench_display.h"
#include "bench/bench_scratch.h"
#include "bench/bench_timing.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/DeviceState.h"
#include "tools/writers/room_skins.h"
#include "ui/UIRoomMng.h"
#include "world/objects/ObjectManager.h"

#include <chrono>
#include <memory>
#include <string>

// The room sign boards at full load on the real device: 200 boards (five on each of 40 cells,
// the stacks five boards high) drawn and hit-tested once per frame, read against the same frame
// without boards (counter "x_no_boards"), both measured in this process.

namespace {

class CRoomBoardRig {
public:
    CRoomBoardRig()
    {
        skinfile::WriteRoomSkins(".");
        m_pDisplay = std::make_unique<CBenchDisplay>("QuelmarRoomBench");
        if (!m_pDisplay->Ok()) return;
        g_pCamera = new CCamera();
        InitDirect3DState();
        g_pCamera->SetView(g_pGraphics->GetDevice(), D3DVECTOR{480.0f, 1100.0f, -900.0f}, D3DVECTOR{480.0f, 0.0f, 300.0f});
        g_pObjectManager = &m_objects;
        g_pUIRoomMng = &m_rooms;
        int nId = 1000;
        for (int nCell = 0; nCell < 40; ++nCell)
            for (int i = 0; i < 5; ++i, ++nId) {
                m_objects.CreatePlayer(nId, nCell % 8 * 2, nCell / 8 * 2, 0, "owner");
                const std::string title = i % 2 ? "A room for everybody " + std::to_string(nId)
                                                : "\xBE\xEE\xBC\xAD \xBF\xC0\xBC\xBC\xBF\xE4 " + std::to_string(nId);
                m_rooms.AddRoom(i == 4 ? static_cast<IRoom*>(new CShopRoom(nId, title.c_str()))
                                       : new CChatRoom(nId, title.c_str(), i == 2));
            }
        m_bOk = m_rooms.GetCount() == 200;
    }
    ~CRoomBoardRig()
    {
        m_rooms.DeleteAll();
        g_pUIRoomMng = nullptr;
        m_objects.ClearPlayers();
        g_pObjectManager = nullptr;
        delete g_pCamera;
        g_pCamera = nullptr;
        m_pDisplay.reset();
    }
    bool Ok() const { return m_bOk; }
    // The world frame's part of the boards: the hover test of the mouse, then the drawing.
    void Frame(int nMouse)
    {
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        pDevice->BeginScene();
        m_rooms.m_pHovered = m_rooms.HitTest(200 + nMouse % 600, 150 + nMouse % 400);
        m_rooms.Render();
        pDevice->EndScene();
    }

private:
    CBenchScratchDir m_dir{"quelmar-room-bench"};
    std::unique_ptr<CBenchDisplay> m_pDisplay;
    CObjectManager m_objects;
    CUIRoomMng m_rooms;
    bool m_bOk = false;
};

void BM_Rooms_200BoardsDrawnAndHitTested(benchmark::State& state)
{
    CRoomBoardRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display or boards");
        return;
    }
    double dSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.Frame(n++ * 37);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_no_boards"] = dSeconds / double(state.iterations()) / SecondsPerRun([&] { ClearBenchFrame(); }, 20);
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(BM_Rooms_200BoardsDrawnAndHitTested)->Unit(benchmark::kMillisecond);

}  // namespace
