#include <benchmark/benchmark.h>

#include "platform/random.h"
#include "shell/gfx/RenderList.h"
#include "world/objects/WorldObject.h"

#include <algorithm>
#include <vector>

// A full frame of the render list (4999 objects in random depth order) read against sorting the
// same objects once with std::sort: the ratio of the two is the figure.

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

void BM_RenderList_Insert4999(benchmark::State& state)
{
    std::vector<CWorldObject>& objects = Objects();
    static CRenderList list;
    for (auto _ : state) {
        list.Reset();
        for (CWorldObject& o : objects) list.Insert(&o);
        benchmark::DoNotOptimize(list.GetHead());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(objects.size()));
}
BENCHMARK(BM_RenderList_Insert4999);

void BM_RenderList_StdSortBaseline(benchmark::State& state)
{
    std::vector<CWorldObject>& objects = Objects();
    std::vector<CWorldObject*> order(objects.size());
    for (auto _ : state) {
        for (size_t i = 0; i < objects.size(); ++i) order[i] = &objects[i];
        std::sort(order.begin(), order.end(), [](const CWorldObject* a, const CWorldObject* b) {
            if (a->m_matWorld._43 != b->m_matWorld._43) return a->m_matWorld._43 > b->m_matWorld._43;
            return a->m_matWorld._41 < b->m_matWorld._41;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(objects.size()));
}
BENCHMARK(BM_RenderList_StdSortBaseline);

}  // namespace
