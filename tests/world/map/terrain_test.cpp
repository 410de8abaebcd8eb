// Height, cell, sight, window and pick queries of the terrain on maps built in memory.

#include "tests/world/map/map_fixture.h"

#include "platform/clock.h"
#include "shell/core/frameglobals.h"

namespace {

TEST(TerrainHeight, TriangleChoiceDependsOnXAlone)
{
    CTerrain t;
    // Tile (0, 0) with only its SE corner raised: the NW half is flat at 0, the SE half is
    // h = x - z - 60.
    FillTerrain(t, 2, 2, [](int i, int j) { return i == 1 && j == 1 ? 60.0f : 0.0f; });
    struct Case {
        float x, z, expected;
    } cases[] = {
        {30.0f, -50.0f, 0.0f},     // exactly 30 units in: the left triangle
        {30.01f, -50.0f, 20.01f},  // beyond: the right one, though z lies deep in the tile
        {59.0f, -1.0f, 0.0f},
        {10.0f, -59.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(t.GetHeight(c.x, c.z), c.expected, 1e-3f) << c.x << ", " << c.z;
    EXPECT_EQ(t.GetHeight(130.0f, -10.0f), 0.0f);  // column 2 is past the map
    EXPECT_EQ(t.GetHeight(10.0f, 10.0f - 181.0f), 0.0f);
}

TEST(TerrainHeight, CellCentreAndEdgeVertices)
{
    CTerrain t;
    FillTerrain(t, 4, 4, [](int i, int j) { return float(i * 10 + j); });
    EXPECT_EQ(t.GetCellHeight(1, 0), 31.0f);  // vertex (3, 1)
    const float expected[8] = {10, 0, 1, 2, 12, 22, 21, 20};  // N NW W SW S SE E NE of cell (0, 0)
    for (int side = 0; side < 8; ++side) EXPECT_EQ(t.GetCellEdgeHeight(0, 0, side), expected[side]) << side;
    EXPECT_EQ(t.GetCellEdgeHeight(0, 0, 8), 0.0f);
    EXPECT_EQ(t.GetCellHeight(2, 0), 0.0f);
    EXPECT_EQ(t.GetCellEdgeHeight(-1, 0, 0), 0.0f);
}

TEST(TerrainCells, OutsideTheGridIsBlocked)
{
    CTerrain t;
    EXPECT_EQ(t.GetCellBlocked(0, 0), 1);  // no map at all
    FillCells(t, {"..", ".."});
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {100000, 5}}) {
        EXPECT_EQ(t.GetCellBlocked(x, y), 1) << x << "," << y;
        EXPECT_EQ(t.GetCellZone(x, y), 0);
        EXPECT_EQ(t.GetCellPtr(x, y), nullptr);
    }
    EXPECT_EQ(t.GetCellBlocked(1, 1), 0);
}

TEST(TerrainCells, LineOfSight)
{
    CTerrain t;
    FillCells(t, {".....",
                  ".#.+.",
                  "....."});
    struct Case {
        int x0, y0, x1, y1, expected;
    } cases[] = {
        {0, 1, 2, 1, 0},  // through the wall
        {2, 1, 0, 1, 0},  // and back
        {2, 1, 4, 1, 1},  // a fence (2) stops walking only
        {1, 1, 1, 1, 1},  // to itself
        {1, 1, 2, 1, 1},  // the start cell is never tested
        {1, 1, 0, 1, 1},  // not even when the walk runs from the far end
        {0, 1, 1, 1, 0},  // the end cell is
        {0, 0, 2, 2, 0},  // diagonal through the wall
        {0, 0, 4, 0, 1},
        {0, 2, 4, 0, 1},  // x-major, passing (2, 1)
        {0, 0, -1, 0, 0}, // outside the map blocks sight
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.HasLineOfSight(c.x0, c.y0, c.x1, c.y1), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << ","
                                                                         << c.y1;
    EXPECT_EQ(GetCellDistance(3, 4, -2, 6), 5);
    EXPECT_EQ(GetCellDistance(1, 1, 1, 1), 0);
}

TEST(TerrainWindows, VisibleTileAndCellWindows)
{
    CTerrain t;
    struct Case {
        int w, h;
        float eyeX, eyeHeight, targetZ;
        TerrainWindow tiles, cells;
    } cases[] = {
        // Camera at tile 5 of a wide map: the window starts at column 1, not 0.
        {100, 100, 300, 0, -300, {1, 1, 24, 20}, {0, 0, 13, 11}},
        // Near the east and south edges: the window keeps its width inside the map.
        {100, 100, 95 * 60, 0, -95 * 60, {77, 81, 100, 100}, {37, 39, 50, 50}},
        // A raised camera (two steps of 66 above 604) widens the window.
        {100, 100, 300, 736, -300, {0, 0, 28, 25}, {0, 0, 15, 13}},
        // A lower one (one step below 604) takes less than a camera at 604.
        {100, 100, 1200, 538, -1200, {8, 5, 32, 27}, {3, 1, 17, 14}},
        {100, 100, 1200, 604, -1200, {7, 4, 33, 28}, {2, 1, 17, 15}},
        // A map smaller than the window.
        {16, 16, 300, 0, -300, {0, 1, 16, 16}, {0, 0, 8, 8}},
    };
    for (const Case& c : cases) {
        FillTerrain(t, c.w, c.h);
        t.ComputeVisibleWindows(c.eyeX, c.eyeHeight, c.targetZ);
        const TerrainWindow& a = t.m_TileWindow;
        const TerrainWindow& b = t.m_CellWindow;
        EXPECT_EQ((std::vector<int>{a.left, a.top, a.right, a.bottom}),
                  (std::vector<int>{c.tiles.left, c.tiles.top, c.tiles.right, c.tiles.bottom}))
            << c.eyeX << " " << c.eyeHeight;
        EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}),
                  (std::vector<int>{c.cells.left, c.cells.top, c.cells.right, c.cells.bottom}))
            << c.eyeX << " " << c.eyeHeight;
    }
    const TerrainWindow v = t.GetVisibleVertexWindow();
    EXPECT_EQ(v.right, 17);  // tiles 0..15 use vertex columns 0..16
    EXPECT_EQ(v.bottom, 17);
}

TEST(TerrainPick, RaysAgainstBlocksThenCells)
{
    CTerrain t;
    // 20 x 20 cells, flat, with a plateau of height 200 over vertex rows 12-18 (cells 6-8).
    FillTerrain(t, 40, 40, [](int, int j) { return j >= 12 && j <= 18 ? 200.0f : 0.0f; });
    t.m_CellWindow = {0, 0, 20, 20};
    const D3DVECTOR down{0, -1, 0};
    EXPECT_EQ(t.PickCell(down, D3DVECTOR{7 * 120 + 60, 1000, -(3 * 120 + 60)}), 3 * 20 + 7);
    EXPECT_EQ(t.m_nPickedX, 7);
    EXPECT_EQ(t.m_nPickedY, 3);
    EXPECT_EQ(t.PickCell(down, D3DVECTOR{19 * 120 + 1, 1000, -(19 * 120 + 1)}), 19 * 20 + 19);
    // From below, the ground faces away: no hit.
    EXPECT_EQ(t.PickCell(D3DVECTOR{0, 1, 0}, D3DVECTOR{7 * 120 + 60, -1000, -420}), -1);
    EXPECT_EQ(t.m_nPickedCell, -1);
    // Outside the map nothing is found.
    EXPECT_EQ(t.PickCell(down, D3DVECTOR{-500, 1000, 500}), -1);

    // A slanting ray that passes the nearer plateau (cells 6-8) before it reaches the ground at
    // cell row 2: the earlier block row answers.
    D3DVECTOR origin{660, 300, -1440}, target{660, 0, -300}, dir;
    Vec3Subtract(&dir, &target, &origin);
    Vec3Normalize(&dir, &dir);
    EXPECT_EQ(t.PickCell(dir, origin), 2 * 20 + 5);
    // With only the window's later rows, the coarse block quad there lies flat at 0 under the
    // ray, so the plateau is not found either.
    t.m_CellWindow = {0, 5, 20, 20};
    EXPECT_EQ(t.PickCell(dir, origin), -1);
}

TEST(TerrainBanner, AlphaScheduleAndLifetime)
{
    struct Case {
        DWORD t;
        int alpha;
    } cases[] = {{0, 0}, {875, 127}, {1749, 254}, {1750, 255}, {5250, 255}, {5251, 254}, {6125, 127}, {7000, 0}};
    for (const Case& c : cases) EXPECT_EQ(CTerrain::GetBannerAlpha(c.t), c.alpha) << c.t;

    CTerrain t;
    t.m_bBannerActive = 1;
    t.m_nBannerEnd = 0;
    g_dwFrameTime = 1000;
    t.RenderBanner();  // the first frame fixes the end
    EXPECT_EQ(t.m_nBannerEnd, 8000);
    g_dwFrameTime = 8000;
    t.RenderBanner();
    EXPECT_EQ(t.m_bBannerActive, 1);
    g_dwFrameTime = 8001;
    t.RenderBanner();
    EXPECT_EQ(t.m_bBannerActive, 0);
    g_dwFrameTime = 0;
}

}  // namespace

namespace {

TEST(TerrainBuild, KeepAliveTimesAdvanceOncePerIntervalDuringTheBuild)
{
    CTerrain t;
    FillTerrain(t, 4, 3);
    // Tick count and frame clock of each build, and the last-alive times it leaves. Within the
    // intervals (more than 5000 and 8000 ms) nothing is sent again.
    struct Case {
        DWORD tick, frame, lastAlive, lastCharacterAlive;
    } cases[] = {{20000, 9000, 20000, 9000}, {24000, 16000, 20000, 9000}, {25001, 17001, 25001, 17001}};
    for (const Case& c : cases) {
        SetTestClock(c.tick);
        g_dwFrameTime = c.frame;
        t.m_Tiles.assign(12, TerrainTile{0, 1, 0});
        t.BuildTileMeshes();
        EXPECT_EQ(t.m_dwLastAlive, c.lastAlive) << c.tick;
        EXPECT_EQ(t.m_dwLastCharacterAlive, c.lastCharacterAlive) << c.tick;
        EXPECT_EQ(t.m_TileRecords.size(), 12u);
    }
    ClearTestClock();
    g_dwFrameTime = 0;
    // The tiles are dropped after a build: a second build without a load builds nothing.
    t.BuildTileMeshes();
    EXPECT_TRUE(t.m_TileRecords.empty());
}

}  // namespace
