/*
 * Builds a synthetic world in memory, with no map files, and times two stages of its frame. World
 * points the engine's global pointers at its own members, and Frame sets the clock, empties the
 * render list and runs the object manager's update. The update benchmark times Frame itself, while
 * the render benchmark calls it once and then draws the filled list repeatedly. Both read the
 * clock themselves, so that the mean iteration can be divided by a baseline that Seconds measures
 * on the same world.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_display.h"
#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"

#include <chrono>
#include <cstring>
#include <vector>

// The map objects' world frame with a full view of sectors (4 x 3, every object in the frustum):
// 12 sectors of 36 static and 6 animated objects (504), 4 surface types, 2 point lights each.
// The update (surfaces, point lights on the terrain, per-object lights, fade, render-list insert)
// is read against inserting the same objects into the render list alone ("x_insert"); the render
// against drawing the same meshes with one draw call each and no state ("x_draw").

namespace {

constexpr int kSectorsX = 4, kSectorsY = 3;
constexpr int kStatics = 36, kAnimated = 6;

// A box of 24 vertices and 36 indices around the origin.
void AppendBox(std::vector<MapModelVertex>& v, std::vector<uint16_t>& idx, float s)
{
    static const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        // Indices count from the vertices already in v, so a second box appended to the same array
        // starts at 24 instead of pointing back at the first.
        const uint16_t base = uint16_t(v.size());
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the side along the first free axis and bit 1 along the second: k =
            // 0 to 3 gives (-s,-s), (s,-s), (-s,s), (s,s). The two triangles below share the
            // diagonal from corner 1 to corner 2.
            const float a = (k & 1) ? s : -s, b = (k & 2) ? s : -s;
            MapModelVertex p{};
            p.nx = n[f][0], p.ny = n[f][1], p.nz = n[f][2];
            // The one non-zero normal component decides the side: +s for a positive normal, -s for
            // a negative one.
            const float c = n[f][0] + n[f][1] + n[f][2] > 0 ? s : -s;
            if (n[f][0] != 0) p.x = c, p.y = a, p.z = b;
            else if (n[f][1] != 0) p.x = a, p.y = c, p.z = b;
            else p.x = a, p.y = b, p.z = c;
            p.u = (k & 1) ? 1.0f : 0.0f;
            p.v = (k & 2) ? 1.0f : 0.0f;
            v.push_back(p);
        }
        for (uint16_t i : {0, 1, 2, 1, 3, 2}) idx.push_back(uint16_t(base + i));
    }
}

// The globals hold addresses of this object's members, so a World must not be copied or moved, and
// only one may exist at a time.
struct World {
    World()
    {
        // A fixed seed gives both benchmarks the same object layout.
        SRand(11);
        terrain.m_nWidth = 2 * 16 * kSectorsX;
        terrain.m_nHeight = 2 * 16 * kSectorsY;
        terrain.m_nVertexRow = terrain.m_nWidth + 1;
        // Light sits on vertices, one more than the steps in each direction: 129 x 97 for a
        // terrain of 128 x 96.
        terrain.m_VertexLight.assign(size_t(terrain.m_nWidth + 1) * (terrain.m_nHeight + 1), VertexLight{0.5f, 0.5f, 0.5f});
        g_pTerrain = &terrain;
        g_pMapObjectManager = &mgr;
        templates.m_Templates = {LightTemplate{240, 0, {255, 200, 120}, {0, 0, 0}, 1, 0, 100},
                                 LightTemplate{180, 1, {60, 90, 255}, {255, 60, 40}, 8, 0, 800}};
        g_pLightTemplates = &templates;
        g_pSceneLighting = &lighting;
        lighting.SetCurrent(2);
        g_pRenderList = &list;

        for (int m = 0; m < 4; ++m) {
            StaticModelDef def{};
            std::snprintf(def.m_szName, sizeof def.m_szName, "Model%d", m);
            def.m_Box = {20, 40, 20, -20, 0, 20};
            AppendBox(def.m_Vertices, def.m_Indices, 20);
            // Only model 0 fades, which makes 9 of the 36 static objects in each sector.
            def.m_bFade = m == 0;
            mgr.m_StaticModels.push_back(def);
        }
        AnimatedModelDef anim{};
        std::strcpy(anim.m_szName, "Flag");
        anim.m_Box = {20, 40, 20, -20, 0, 20};
        anim.m_bFrameCount = 4;
        for (int f = 0; f < 4; ++f) {
            std::vector<uint16_t> idx;
            AppendBox(anim.m_Vertices, idx, 10.0f + 2 * f);
            anim.m_Indices = idx;
        }
        // The four boxes, of half-size 10, 12, 14 and 16, lie one after another in one vertex
        // array of 96; this is the length of a single frame.
        anim.m_nFrameVertices = 24;
        mgr.m_AnimatedModels.push_back(anim);

        mgr.m_nSectorsX = kSectorsX;
        mgr.m_nSectorsY = kSectorsY;
        mgr.m_Sectors.resize(kSectorsX * kSectorsY);
        const uint8_t surfaces[4] = {0, 1, 3, 10};
        for (int sy = 0; sy < kSectorsY; ++sy)
            for (int sx = 0; sx < kSectorsX; ++sx) {
                MapSector& s = mgr.m_Sectors[size_t(sy * kSectorsX + sx)];
                // Sectors are 1920 units wide and extend towards negative z. The braces evaluate
                // left to right, so x takes its random number before z and the layout stays
                // reproducible.
                auto spot = [&] { return std::pair{float(sx * 1920 + Rand() % 1920), -float(sy * 1920 + Rand() % 1920)}; };
                for (int i = 0; i < kStatics; ++i) {
                    StaticObjectPlacement p{};
                    const auto [x, z] = spot();
                    MatrixTranslation(&p.m_matWorld, x, 0, z);
                    p.m_bModel = uint8_t(i % 4);
                    p.m_bSurfaceType = surfaces[i % 4];
                    p.m_bSpecial = p.m_bSurfaceType != 0;
                    p.m_bAlpha = 200;
                    p.m_bBlendSrc = D3DBLEND_SRCALPHA;
                    p.m_bBlendDest = D3DBLEND_INVSRCALPHA;
                    s.m_StaticPlacements.push_back(p);
                    // The light lists run parallel to the placements, so an object without lights
                    // still needs an empty entry. Odd objects get none; even ones name a sector
                    // and a light in it: in sector (1, 2), object 2 refers to sector 2 x 4 + 1 = 9
                    // and light 2 / 2 = 1.
                    s.m_StaticLightRefs.push_back(i % 2 ? std::vector<MapLightRef>{} : std::vector<MapLightRef>{{int16_t(sy * kSectorsX + sx), int16_t(i % 4 / 2), {0, -1, 0}}});
                }
                for (int i = 0; i < kAnimated; ++i) {
                    AnimatedObjectPlacement p{};
                    const auto [x, z] = spot();
                    MatrixTranslation(&p.m_matWorld, x, 0, z);
                    p.m_bFrameCount = 4;
                    p.m_dwPeriod = 400;
                    s.m_AnimatedPlacements.push_back(p);
                    s.m_AnimatedLightRefs.emplace_back();
                }
                for (int k = 0; k < 2; ++k) {
                    CMapPointLight l;
                    const auto [x, z] = spot();
                    l.m_bTemplate = uint8_t(k);
                    l.m_fX = x;
                    l.m_fZ = z;
                    s.m_PointLights.push_back(l);
                }
            }
        // Comes after all models, placements and lights are filled in; the object lists that
        // ForEachObject walks are not filled by hand here.
        mgr.BuildObjects();
        mgr.m_nVisibleLeft = mgr.m_nVisibleTop = 0;
        mgr.m_nVisibleRight = kSectorsX;
        mgr.m_nVisibleBottom = kSectorsY;
    }
    ~World()
    {
        // Runs before the members are destroyed, so no global is left pointing at a dead one.
        g_pMapObjectManager = nullptr;
        g_pTerrain = nullptr;
        g_pLightTemplates = nullptr;
        g_pSceneLighting = nullptr;
        g_pRenderList = nullptr;
    }
    // Every model object of the visible sectors.
    template <class F> void ForEachObject(F f)
    {
        for (MapSector& s : mgr.m_Sectors) {
            for (auto& o : s.m_AnimatedObjects) f(o);
            for (auto& o : s.m_StaticObjects) f(o);
        }
    }
    void Frame(DWORD t)
    {
        g_dwFrameTime = t;
        // Emptied before the update inserts again, otherwise the objects of earlier frames would
        // pile up.
        list.Reset();
        mgr.Update();
    }

    CTerrain terrain;
    CMapObjectManager mgr;
    CLightTemplateTable templates;
    CSceneLighting lighting;
    CRenderList list;
};

template <class F> double Seconds(F f)
{
    // One unmeasured call first keeps first-use costs out of the mean of the 50 that follow.
    f();
    constexpr int kRuns = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRuns;
}

void BM_MapObjects_Update504(benchmark::State& state)
{
    World w;
    DWORD t = 10000;
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w.Frame(t += 16);
        benchmark::DoNotOptimize(w.list.GetCount());
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double dInsert = Seconds([&] {
        w.list.Reset();
        w.ForEachObject([&](CWorldObject& o) { w.list.Insert(&o); });
        benchmark::DoNotOptimize(w.list.GetCount());
    });
    state.counters["x_insert"] = dSeconds / double(state.iterations()) / dInsert;
    // Read after the baseline, whose last run reset and refilled the list, so this counts the
    // directly inserted objects.
    state.counters["objects"] = double(w.list.GetCount());
    g_dwFrameTime = 0;
}
BENCHMARK(BM_MapObjects_Update504)->Unit(benchmark::kMicrosecond);

void BM_MapObjects_Render504(benchmark::State& state)
{
    // Declared before the world, so the device outlives it; a failed display returns before any
    // global is set.
    CBenchDisplay display("MapObjectsBench");
    if (!display.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    IDirect3DDevice7* dev = display.Graphics()->GetDevice();
    World w;
    CCamera camera;
    camera.SetProjection(dev, 45.0f, 10.0f, 12000.0f);
    // The target is the middle of the map: x = 4 x 1920 / 2 and z = -3 x 1920 / 2. Seen from the
    // eye, the ground lies at depths of about 6,000 to 9,800, inside the 10 to 12,000 range.
    camera.SetView(dev, {3840, 6000, -8000}, {3840, 0, -2880});
    w.Frame(10000);
    // Both sides of the ratio go through this, so clearing and scene calls weigh on each alike.
    auto frame = [&](auto draw) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev->BeginScene();
        w.list.ForEach(draw);
        dev->EndScene();
    };
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame([](CWorldObject* p) { p->Render(); });
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const MapModelVertex* pVertices = w.mgr.m_StaticModels[1].m_Vertices.data();
    const std::vector<uint16_t>& indices = w.mgr.m_StaticModels[1].m_Indices;
    const double dDraw = Seconds([&] {
        // Every object, animated ones included, is drawn as model 1's box. The counts still match,
        // as each box has 24 vertices and 36 indices. The vertex format flags must agree with the
        // layout of MapModelVertex.
        frame([&](CWorldObject* p) {
            dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &p->m_matWorld);
            dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, pVertices, 24,
                                      reinterpret_cast<const WORD*>(indices.data()), DWORD(indices.size()), 0);
        });
    });
    state.counters["x_draw"] = dSeconds / double(state.iterations()) / dDraw;
    state.counters["objects"] = double(w.list.GetCount());
    g_dwFrameTime = 0;
}
BENCHMARK(BM_MapObjects_Render504)->Unit(benchmark::kMicrosecond);

}  // namespace
