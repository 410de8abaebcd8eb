#include <benchmark/benchmark.h>

#include "platform/random.h"
#include "shell/gfx/RenderList.h"
#include "world/objects/WorldObject.h"

#include <algorithm>
#include <chrono>
#include <vector>

// A full frame of the render list (4999 objects inserted in random depth order, each moving a
// step right after its insertion, as walking characters and monsters do) read against sorting
// the same objects once with std::sort (the counter "x_std_sort" is the ratio, measured in this
// process). The insertion walk is quadratic in the entries, so a frame of the world's full load
// (500 characters and 200 effects of a few parts each, about 1000 entries) is measured too.

namespace {

struct Placement {
    float z, x;    // where the object stands when the frame starts
    float dz, dx;  // its step after inserting itself
};

struct FrameSet {
    std::vector<CWorldObject> objects;
    std::vector<Placement> placements;
};

FrameSet MakeFrame(size_t count)
{
    FrameSet s;
    s.objects.resize(count);
    SRand(99);
    for (size_t i = 0; i < s.objects.size(); ++i) {
        Placement p;
        p.z = float(Rand() % 6000) - 3000.0f;
        p.x = float(Rand() % 6000) - 3000.0f;
        p.dz = float(Rand() % 17) - 8.0f;
        p.dx = float(Rand() % 17) - 8.0f;
        s.placements.push_back(p);
    }
    return s;
}

FrameSet& Frame(size_t count)
{
    static FrameSet full = MakeFrame(CRenderList::MAX_ENTRIES);
    static FrameSet world = MakeFrame(1000);
    return count == full.objects.size() ? full : world;
}

void Place(FrameSet& s)
{
    for (size_t i = 0; i < s.objects.size(); ++i) {
        s.objects[i].m_matWorld._43 = s.placements[i].z;
        s.objects[i].m_matWorld._41 = s.placements[i].x;
    }
}

// One frame's update: each object inserts itself, then takes its step.
void InsertAll(CRenderList& list, FrameSet& s)
{
    list.Reset();
    for (size_t i = 0; i < s.objects.size(); ++i) {
        CWorldObject& o = s.objects[i];
        list.Insert(&o);
        o.m_matWorld._43 += s.placements[i].dz;
        o.m_matWorld._41 += s.placements[i].dx;
    }
    benchmark::DoNotOptimize(list.GetHead());
}

// Far to near, equal depths left to right.
void SortAll(std::vector<CWorldObject>& objects, std::vector<CWorldObject*>& order)
{
    for (size_t i = 0; i < objects.size(); ++i) order[i] = &objects[i];
    std::sort(order.begin(), order.end(), [](const CWorldObject* a, const CWorldObject* b) {
        if (a->m_matWorld._43 != b->m_matWorld._43) return a->m_matWorld._43 > b->m_matWorld._43;
        return a->m_matWorld._41 < b->m_matWorld._41;
    });
    benchmark::DoNotOptimize(order.data());
}

double SortSeconds(std::vector<CWorldObject>& objects)
{
    std::vector<CWorldObject*> order(objects.size());
    SortAll(objects, order);  // warm
    constexpr int kRuns = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) SortAll(objects, order);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRuns;
}

void InsertFrames(benchmark::State& state, size_t count)
{
    FrameSet& s = Frame(count);
    static CRenderList list;
    double dSeconds = 0;
    for (auto _ : state) {
        Place(s);
        const auto t0 = std::chrono::steady_clock::now();
        InsertAll(list, s);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Place(s);
    state.counters["x_std_sort"] = dSeconds / double(state.iterations()) / SortSeconds(s.objects);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.objects.size()));
}
void BM_RenderList_Insert4999(benchmark::State& state)
{
    InsertFrames(state, CRenderList::MAX_ENTRIES);
}
BENCHMARK(BM_RenderList_Insert4999)->Unit(benchmark::kMicrosecond);

void BM_RenderList_Insert1000(benchmark::State& state)
{
    InsertFrames(state, 1000);
}
BENCHMARK(BM_RenderList_Insert1000)->Unit(benchmark::kMicrosecond);

void BM_RenderList_StdSortBaseline(benchmark::State& state)
{
    FrameSet& s = Frame(CRenderList::MAX_ENTRIES);
    Place(s);
    std::vector<CWorldObject*> order(s.objects.size());
    for (auto _ : state) SortAll(s.objects, order);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.objects.size()));
}
BENCHMARK(BM_RenderList_StdSortBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
