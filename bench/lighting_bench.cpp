#include <benchmark/benchmark.h>

#include "platform/random.h"
#include "shell/gfx/SceneLighting.h"
#include "world/map/Light.h"
#include "world/map/Terrain.h"
#include "world/objects/WorldObject.h"

#include <algorithm>
#include <chrono>
#include <vector>

// A world frame's lighting at full load on a 256 x 256 map: the scene lighting over a widened
// visible window (32 x 28 vertices, directional and around the player), then 200 dynamic lights
// adding themselves to the terrain and 500 objects asking for their light. Each is read against
// filling the same vertices with one colour (the counter "x_fill" is the ratio, measured in this
// process).

namespace {

constexpr int kMap = 256;
constexpr int kRow = kMap + 1;

struct Map {
    Map() : light(size_t(kRow) * kRow, VertexLight{0, 0, 0}), shade(light.size(), 0.8f) {}
    std::vector<VertexLight> light;
    std::vector<float> shade;
};

Map& TheMap()
{
    static Map m;
    return m;
}

TerrainLightView Window(Map& m)
{
    return {m.light.data(), m.shade.data(), kRow, 100, 100, 131, 127};
}

template <class F> double Seconds(F f)
{
    f();  // warm
    constexpr int kRuns = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRuns;
}

void FillWindow(Map& m)
{
    const TerrainLightView v = Window(m);
    for (int i = v.nTop; i <= v.nBottom; ++i)
        std::fill_n(m.light.begin() + ptrdiff_t(i) * kRow + v.nLeft, v.nRight - v.nLeft + 1, VertexLight{0.5f, 0.5f, 0.5f});
    benchmark::DoNotOptimize(m.light.data());
}

void LightTerrainFrames(benchmark::State& state, int nPreset)
{
    Map& m = TheMap();
    CSceneLighting lighting;
    lighting.SetCurrent(nPreset);
    const TerrainLightView v = Window(m);
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        lighting.LightTerrain(v, 60.0f * 115, -60.0f * 112);
        benchmark::DoNotOptimize(m.light.data());
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_fill"] = dSeconds / double(state.iterations()) / Seconds([&] { FillWindow(m); });
    state.SetItemsProcessed(int64_t(state.iterations()) * (v.nRight - v.nLeft + 1) * (v.nBottom - v.nTop + 1));
}

void BM_Lighting_TerrainDirectional(benchmark::State& state)
{
    LightTerrainFrames(state, 2);
}
BENCHMARK(BM_Lighting_TerrainDirectional)->Unit(benchmark::kMicrosecond);

void BM_Lighting_TerrainAroundPlayer(benchmark::State& state)
{
    LightTerrainFrames(state, LIGHT_PRESET_AROUND_PLAYER);
}
BENCHMARK(BM_Lighting_TerrainAroundPlayer)->Unit(benchmark::kMicrosecond);

// 200 effect lights of radius 100-250 spread over the visible part of the map, and 500 objects.
void BM_Lighting_LightList200(benchmark::State& state)
{
    Map& m = TheMap();
    const VertexLightGrid grid{m.light.data(), kMap, kMap};
    CLightList list;
    SRand(7);
    for (int i = 0; i < 200; ++i)
        list.Add(0, float(6000 + Rand() % 2000), 0, -float(6000 + Rand() % 1800), uint8_t(Rand()), uint8_t(Rand()),
                 uint8_t(Rand()), float(100 + Rand() % 150));
    std::vector<CWorldObject> objects(500);
    for (CWorldObject& o : objects) {
        o.m_matWorld._41 = float(6000 + Rand() % 2000);
        o.m_matWorld._43 = -float(6000 + Rand() % 1800);
    }
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        list.Update(grid);
        for (CWorldObject& o : objects) {
            o.m_bLightCount = 1;
            list.GetLightAt(o.m_matWorld._41, 0, o.m_matWorld._43, o.m_NearbyLights, o.m_bLightCount);
        }
        benchmark::DoNotOptimize(m.light.data());
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_fill"] = dSeconds / double(state.iterations()) / Seconds([&] { FillWindow(m); });
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(BM_Lighting_LightList200)->Unit(benchmark::kMicrosecond);

}  // namespace
