#include <benchmark/benchmark.h>

#include "platform/files.h"
#include "platform/random.h"
#include "tools/writers/map_sample.h"
#include "world/map/MapObjectManager.h"
#include "world/map/PathFinder.h"
#include "world/map/Terrain.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

// Map load of the sample map (read against reading the same files and copying their bytes into
// typed buffers), and 10,000 path searches on a 256 x 256 cell grid with random obstacles (read
// against the line-of-sight walk between the same cell pairs).

namespace {

// The sample map under the temp directory, entered while a benchmark runs.
class CMapDataDir {
public:
    CMapDataDir()
    {
        m_old = std::filesystem::current_path();
        std::filesystem::create_directories(m_dir);
        mapfiles::WriteSampleMap(m_dir.string());
        for (const auto& file : mapfiles::BuildSampleMapFiles()) m_names.push_back("MapData\\" + file.first);
        std::filesystem::current_path(m_dir);
        FlushPathCache();
    }
    ~CMapDataDir()
    {
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::vector<std::string>& Names() const { return m_names; }

private:
    std::filesystem::path m_dir = std::filesystem::temp_directory_path() / "quelmar-bench-map";
    std::filesystem::path m_old;
    std::vector<std::string> m_names;
};

void BM_Map_LoadSample(benchmark::State& state)
{
    CMapDataDir dir;
    CTerrain terrain;
    g_pTerrain = &terrain;
    for (auto _ : state) {
        terrain.Clear();
        benchmark::DoNotOptimize(terrain.Load(mapfiles::SAMPLE_MAP_NAME));
    }
    terrain.Clear();
    g_pTerrain = nullptr;
}
BENCHMARK(BM_Map_LoadSample);

void BM_Map_ReadRawBaseline(benchmark::State& state)
{
    CMapDataDir dir;
    std::vector<uint8_t> bytes;
    std::vector<float> typed;
    for (auto _ : state) {
        for (const std::string& name : dir.Names()) {
            ReadWholeFile(name, bytes);
            typed.resize(bytes.size() / 4);
            std::memcpy(typed.data(), bytes.data(), typed.size() * 4);
            benchmark::DoNotOptimize(typed.data());
        }
    }
}
BENCHMARK(BM_Map_ReadRawBaseline);

constexpr int kGrid = 256;
constexpr int kSearches = 10000;

// A 256 x 256 cell grid, one cell in eight blocked and one in sixteen occupied, and 10,000
// start and goal pairs up to 20 cells apart on free cells.
struct CPathGrid {
    CTerrain terrain;
    std::vector<std::array<int, 4>> pairs;
    CPathGrid()
    {
        SRand(15);
        terrain.m_nWidth = terrain.m_nHeight = 2 * kGrid;
        terrain.m_nCellWidth = terrain.m_nCellHeight = kGrid;
        terrain.m_nVertexRow = 2 * kGrid + 1;
        terrain.m_Cells.resize(size_t(kGrid) * kGrid);
        for (MapCell& c : terrain.m_Cells) {
            const int r = Rand() % 16;
            c = MapCell{0, uint8_t(r < 2 ? 1 : 0), uint8_t(r == 2 ? 1 : 0), 0};
        }
        auto free = [&](int x, int y) {
            const MapCell& c = terrain.GetCell(x, y);
            return !c.m_bBlocked && !c.m_bOccupancy;
        };
        while (pairs.size() < size_t(kSearches)) {
            const int sx = Rand() % kGrid, sy = Rand() % kGrid;
            const int ex = sx + Rand() % 41 - 20, ey = sy + Rand() % 41 - 20;
            if (free(sx, sy) && free(ex, ey)) pairs.push_back({sx, sy, ex, ey});
        }
    }
};

CPathGrid& PathGrid()
{
    static CPathGrid grid;
    return grid;
}

void BM_Map_FindPath10000(benchmark::State& state)
{
    CPathGrid& grid = PathGrid();
    g_pTerrain = &grid.terrain;
    CPathFinder finder;
    CStepList out;
    out.Create(PLAYER_STEP_CAPACITY);
    int64_t found = 0;
    for (auto _ : state)
        for (const auto& p : grid.pairs) found += finder.FindPath(&out, p[0], p[1], p[2], p[3], 0, 0);
    state.counters["found"] = double(found) / double(state.iterations());
    g_pTerrain = nullptr;
}
BENCHMARK(BM_Map_FindPath10000)->Unit(benchmark::kMillisecond);

void BM_Map_LineOfSight10000Baseline(benchmark::State& state)
{
    CPathGrid& grid = PathGrid();
    int64_t clear = 0;
    for (auto _ : state)
        for (const auto& p : grid.pairs) clear += grid.terrain.HasLineOfSight(p[0], p[1], p[2], p[3]);
    benchmark::DoNotOptimize(clear);
}
BENCHMARK(BM_Map_LineOfSight10000Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
