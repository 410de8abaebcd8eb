#include <benchmark/benchmark.h>

#include "platform/random.h"
#include "shell/gfx/RenderList.h"
#include "world/objects/WorldObject.h"

#include <algorithm>
#include <chrono>
#include <vector>

// A full frame of the render list (4999 objects inserted in random depth order) read against
// sorting the same objects once with std::sort into the same order (the counter "x_std_sort" is
// the ratio, measured in this process).

namespace {

std::vector<CWorldObject>& Objects()
{
    static std::vector<CWorldObject> objects = [] {
        std::vector<CWorldObject> v(CRenderList::MAX_ENTRIES);
        SRand(99);
        for (CWorldObject& o : v) {
            o.m_matWorld._43 = float(Rand() % 6000) - 3000.0f;
            o.m_matWorld._41 = float(Rand() % 6000) - 3000.0f;
        }
        return v;
    }();
    return objects;
}

void InsertAll(CRenderList& list, std::vector<CWorldObject>& objects)
{
    list.Reset();
    for (CWorldObject& o : objects) list.Insert(&o);
    benchmark::DoNotOptimize(list.GetHead());
}

// Far to near, equal depths left to right: the list's order.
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

void BM_RenderList_Insert4999(benchmark::State& state)
{
    std::vector<CWorldObject>& objects = Objects();
    static CRenderList list;
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        InsertAll(list, objects);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_std_sort"] = dSeconds / double(state.iterations()) / SortSeconds(objects);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(objects.size()));
}
BENCHMARK(BM_RenderList_Insert4999)->Unit(benchmark::kMicrosecond);

void BM_RenderList_StdSortBaseline(benchmark::State& state)
{
    std::vector<CWorldObject>& objects = Objects();
    std::vector<CWorldObject*> order(objects.size());
    for (auto _ : state) SortAll(objects, order);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(objects.size()));
}
BENCHMARK(BM_RenderList_StdSortBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
