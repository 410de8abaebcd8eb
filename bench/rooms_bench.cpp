#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "bench/bench_worldscene.h"
#include "tools/writers/room_skins.h"
#include "ui/UIRoomMng.h"

#include <chrono>
#include <string>

// A world frame with the room sign boards at full load: the world scene's frame (500 objects
// walking) with 200 boards (five on each of 40 cells near the own player, the stacks five boards
// high) hit-tested at the moving mouse and drawn, read against the same frame without the boards
// (counter "x_no_boards"), both measured in this process.

namespace {

class CRoomBoardRig {
public:
    CRoomBoardRig()
    {
        if (!m_World.Ok() || !skinfile::WriteRoomSkins(".")) return;
        m_World.Populate();
        g_pUIRoomMng = &m_Rooms;
        int nId = 50000;
        for (int nCell = 0; nCell < 40; ++nCell)
            for (int i = 0; i < 5; ++i, ++nId) {
                m_World.Objects().CreatePlayer(uint32_t(nId), nCell % 8, nCell / 8 + 2, 0, "owner");
                const std::string title = i % 2 ? "A room for everybody " + std::to_string(nId)
                                                : "\xBE\xEE\xBC\xAD \xBF\xC0\xBC\xBC\xBF\xE4 " + std::to_string(nId);
                m_Rooms.AddRoom(i == 4 ? static_cast<IRoom*>(new CShopRoom(nId, title.c_str()))
                                       : new CChatRoom(nId, title.c_str(), i == 2));
            }
        m_bOk = m_Rooms.GetCount() == 200;
    }
    ~CRoomBoardRig()
    {
        m_Rooms.DeleteAll();
        g_pUIRoomMng = nullptr;
    }
    bool Ok() const { return m_bOk; }
    // The mouse's hover test over the boards, then the world frame that draws them.
    void Frame(int nMouse)
    {
        if (g_pUIRoomMng) m_Rooms.m_pHovered = m_Rooms.HitTest(200 + nMouse % 600, 150 + nMouse % 400);
        m_World.Frame();
    }
    // The same frame with the boards out of the world.
    double SecondsWithoutBoards(int nRuns)
    {
        g_pUIRoomMng = nullptr;
        int n = 0;
        const double d = SecondsPerRun([&] { Frame(n++ * 37); }, nRuns);
        g_pUIRoomMng = &m_Rooms;
        return d;
    }

private:
    CWorldSceneRig m_World;
    CUIRoomMng m_Rooms;
    bool m_bOk = false;
};

void BM_Rooms_WorldFrameWith200Boards(benchmark::State& state)
{
    CRoomBoardRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display, sample map or boards");
        return;
    }
    double dSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.Frame(n++ * 37);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_no_boards"] = dSeconds / double(state.iterations()) / rig.SecondsWithoutBoards(20);
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(BM_Rooms_WorldFrameWith200Boards)->Unit(benchmark::kMillisecond);

}  // namespace
