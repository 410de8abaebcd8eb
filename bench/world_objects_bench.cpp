#include <benchmark/benchmark.h>

#include "bench/bench_display.h"
#include "bench/bench_scratch.h"
#include "bench/bench_terrain.h"
#include "bench/bench_timing.h"
#include "fx/engine/EffectBank.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "tools/writers/efx_writer.h"
#include "world/map/Terrain.h"
#include "world/map/Weather.h"
#include "world/objects/GameObject.h"
#include "world/objects/MyPlayer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>


// Per-frame world work at full load: the weather's update and draw on the real device with all 400
// drops (and the 100 spores) in play, read against clearing the back buffer the same number of
// frames (counter "x_clear"); and 500 walkers stepping along their paths, read against moving the
// same 500 objects by the same offsets without a path (counter "x_move"). Both in this process.

namespace {

// Start-up's device and camera on a hidden window, the weather's effect data in a scratch folder,
// the effect bank and an own player on a flat 40 x 40-cell map.
class CWeatherRig {
public:
    CWeatherRig()
    {
        WriteWeatherEffectSample(".");
        m_pDisplay = std::make_unique<CBenchDisplay>("QuelmarWeatherBench");
        if (!m_pDisplay->Ok()) return;
        g_pCamera = new CCamera();
        InitDirect3DState();
        g_pCamera->SetView(g_pGraphics->GetDevice(), {2460, 1000, -1400}, {2460, 0, -2460});
        g_pEffectBank = new CEffectBank();
        MakeBenchTerrain(m_Terrain, 40);
        g_pTerrain = &m_Terrain;
        m_Player.SetPosition(2460, -2460, 0);
        g_pMyPlayer = &m_Player;
        SetTestClock(1000);
        m_bOk = true;
    }
    ~CWeatherRig()
    {
        ClearTestClock();
        g_pMyPlayer = nullptr;
        g_pTerrain = nullptr;
        delete g_pEffectBank;
        g_pEffectBank = nullptr;
        delete g_pCamera;
        g_pCamera = nullptr;
        m_pDisplay.reset();
    }
    bool Ok() const { return m_bOk; }

    void Advance(DWORD ms)
    {
        AdvanceTestClock(ms);
        g_dwFrameTime = GetTickCount();
    }
    void WeatherFrame(CWeather& w)
    {
        Advance(16);
        w.Update();
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->BeginScene();
        w.Render();
        pDevice->EndScene();
    }

private:
    CBenchScratchDir m_dir{"quelmar-weather-bench"};
    std::unique_ptr<CBenchDisplay> m_pDisplay;
    CTerrain m_Terrain;
    CMyPlayer m_Player;
    bool m_bOk = false;
};

void RunWeather(benchmark::State& state, int nType)
{
    CWeatherRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    CWeather w;
    w.SetType(nType);
    // Rain fills up over time: play until every drop falls.
    if (auto* pRain = dynamic_cast<Rain*>(w.GetPhenomenon()))
        while (pRain->GetDropsInPlay() < Rain::DROP_COUNT) {
            rig.Advance(1000);
            w.Update();
        }
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.WeatherFrame(w);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_clear"] = dSeconds / double(state.iterations()) / SecondsPerRun([&] { ClearBenchFrame(); }, 20);
}

void BM_Weather_RainFrame(benchmark::State& state)
{
    RunWeather(state, WEATHER_RAIN);
}
BENCHMARK(BM_Weather_RainFrame)->Unit(benchmark::kMillisecond);

void BM_Weather_SporeFrame(benchmark::State& state)
{
    RunWeather(state, WEATHER_SPORE);
}
BENCHMARK(BM_Weather_SporeFrame)->Unit(benchmark::kMillisecond);

// 500 monsters on a 64 x 64-cell map, each walking back and forth along a 20-cell row.
class CWalkRig {
public:
    static constexpr int WALKERS = 500;
    CWalkRig()
    {
        SRand(3);
        MakeBenchTerrain(m_Terrain, 64, [] { return float(Rand() % 40); });
        g_pTerrain = &m_Terrain;
        g_dwFrameTime = 1000;
        for (int i = 0; i < WALKERS; ++i) {
            const int x = (i % 8) * 8, y = i / 8;
            m_Walkers.push_back(std::make_unique<CGameObject>(OT_MONSTER, uint32_t(i + 1), x, y, 0, "w"));
        }
    }
    ~CWalkRig() { g_pTerrain = nullptr; }

    void Frame()
    {
        g_dwFrameTime += 16;
        for (auto& w : m_Walkers) {
            if (!w->m_bStepping && !w->m_StepList.HasSteps()) Repath(*w);
            w->MoveAlongPath(600.0f);
        }
    }
    // The same objects moved by a step's share each frame, without a path.
    void MoveFrame()
    {
        for (auto& w : m_Walkers) w->Move(120.0f * 16 / 600, 0, 0);
    }

private:
    static void Repath(CGameObject& w)
    {
        const int dir = w.m_nTileX < 32 ? 6 : 2;
        const int dx = dir == 6 ? 1 : -1;
        for (int s = 1; s <= 20; ++s) w.m_StepList.Push(w.m_nTileX + dx * s, w.m_nTileY, uint8_t(dir));
    }
    CTerrain m_Terrain;
    std::vector<std::unique_ptr<CGameObject>> m_Walkers;
};

void BM_Objects_500MoveAlongPath(benchmark::State& state)
{
    CWalkRig rig;
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.Frame();
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_move"] = dSeconds / double(state.iterations()) / SecondsPerRun([&] { rig.MoveFrame(); }, 200);
    state.SetItemsProcessed(int64_t(state.iterations()) * CWalkRig::WALKERS);
}
BENCHMARK(BM_Objects_500MoveAlongPath)->Unit(benchmark::kMicrosecond);

}  // namespace
