// A* on cell grids drawn as text: 'S' start, 'G' goal, '#' and '+' blocked, 'o' occupied (a goal
// drawn 'O' is occupied too).

#include "tests/world/map/map_fixture.h"

#include "world/map/PathFinder.h"

#include <sstream>

namespace {

class PathFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pTerrain = &m_terrain;
        m_out.Create(PLAYER_STEP_CAPACITY);
    }
    void TearDown() override { g_pTerrain = nullptr; }

    void Grid(const std::vector<std::string>& rows)
    {
        FillCells(m_terrain, rows, [this](char c, int x, int y) {
            if (c == 'S') m_start = {x, y};
            if (c == 'G' || c == 'O') m_goal = {x, y};
            if (c == 'O') m_terrain.GetCellPtr(x, y)->m_bOccupancy = 1;
        });
    }
    // "x,y/d" per step.
    std::string Find(int nMode = 0, int bAround = 0)
    {
        if (!m_finder.FindPath(&m_out, m_start.first, m_start.second, m_goal.first, m_goal.second, nMode, bAround))
            return "none";
        std::ostringstream o;
        for (int i = 0; i < m_out.GetCount(); ++i) {
            const PathStep* s = m_out.GetAt(i);
            o << (i ? " " : "") << s->m_sX << ',' << s->m_sY << '/' << int(s->m_bDirection);
        }
        return o.str();
    }

    CTerrain m_terrain;
    CPathFinder m_finder;
    CStepList m_out;
    std::pair<int, int> m_start, m_goal;
};

TEST_F(PathFinderTest, StepListsOfSmallGrids)
{
    struct Case {
        const char* what;
        std::vector<std::string> grid;
        const char* steps;
    } cases[] = {
        {"straight", {"S....G"}, "1,0/6 2,0/6 3,0/6 4,0/6 5,0/6"},
        // Two routes of equal f around the wall: the one added later (south) is expanded first.
        {"tie", {".....", "S.#.G", "....."}, "1,1/6 2,2/5 3,1/7 4,1/6"},
        // A diagonal between two blocked cells is allowed when the diagonal cell is free.
        {"corner cut", {"S#", "#G"}, "1,1/5"},
        {"fence blocks walking", {"S+G"}, "none"},
        {"around a wall", {"S#G", "..."}, "1,1/5 2,0/7"},
        {"blocked goal", {"S.#"}, "none"},
        {"walled in", {"S#.G", "##.."}, "none"},
        {"occupied cell in the way", {"SoG"}, "none"},
    };
    for (const Case& c : cases) {
        Grid(c.grid);
        if (std::string(c.what) == "blocked goal") m_goal = {2, 0};
        EXPECT_EQ(Find(), c.steps) << c.what;
    }
}

TEST_F(PathFinderTest, DepthLimitOfTwentySixSteps)
{
    for (auto [length, found] : {std::pair{26, true}, {27, false}, {30, false}}) {
        std::string row(size_t(length + 1), '.');
        row.front() = 'S';
        row.back() = 'G';
        Grid({row, std::string(row.size(), '.')});
        const std::string steps = Find();
        EXPECT_EQ(steps != "none", found) << length;
        if (found) {
            EXPECT_EQ(m_out.GetCount(), length);
        }
    }
}

TEST_F(PathFinderTest, OccupancyModes)
{
    struct Case {
        std::vector<std::string> grid;
        int mode, around;
        const char* steps;
    } cases[] = {
        {{"S..O"}, 0, 0, "none"},            // a monster on the goal
        {{"S..O"}, 1, 0, "1,0/6 2,0/6 3,0/6"},  // the goal's occupancy lifted
        {{"S..O"}, 1, 1, "1,0/6 2,0/6 3,0/6"},
        {{"S.oO"}, 1, 0, "none"},            // a second monster beside it
        {{"S.oO"}, 1, 1, "1,0/6 2,0/6 3,0/6"},  // the 3 x 3 block around the goal lifted
        {{"So.O"}, 1, 1, "1,0/6 2,0/6 3,0/6"},  // and around the start
        {{"So..O"}, 1, 0, "none"},
    };
    for (const Case& c : cases) {
        Grid(c.grid);
        std::vector<uint8_t> before;
        for (const MapCell& cell : m_terrain.m_Cells) before.push_back(cell.m_bOccupancy);
        // The walker stands on its own cell.
        m_terrain.GetCellPtr(m_start.first, m_start.second)->m_bOccupancy = 1;
        before[size_t(m_start.first)] = 1;
        EXPECT_EQ(Find(c.mode, c.around), c.steps) << c.grid[0] << " " << c.mode << c.around;
        std::vector<uint8_t> after;
        for (const MapCell& cell : m_terrain.m_Cells) after.push_back(cell.m_bOccupancy);
        EXPECT_EQ(after, before) << "occupancy restored";
    }
}

TEST_F(PathFinderTest, StartAtGoalAndShortOutput)
{
    Grid({"S.........G"});
    m_out.Push(9, 9, 1);
    EXPECT_EQ(m_finder.FindPath(&m_out, 3, 0, 3, 0, 0, 0), 1);
    EXPECT_FALSE(m_out.HasSteps());
    CStepList small;
    small.Create(4);
    EXPECT_EQ(m_finder.FindPath(&small, 0, 0, 10, 0, 0, 0), 1);
    EXPECT_EQ(small.GetCount(), 4);  // steps beyond the list's capacity are dropped
    EXPECT_EQ(small.Last()->m_sX, 4);
}

TEST(StepList, CapacityCursorAndCopies)
{
    CStepList l;
    l.Create(3);
    EXPECT_EQ(l.GetAt(0), nullptr);  // empty
    EXPECT_EQ(l.Last(), nullptr);
    l.Pop();  // harmless on an empty list
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.Push(i, 10 + i, uint8_t(i)), 1);
    EXPECT_EQ(l.Push(9, 9, 9), 0);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.GetAt(5), nullptr);  // past the capacity
    l.Pop();
    EXPECT_EQ(l.GetAt(2)->m_sX, 1);  // past the count: the last step
    EXPECT_EQ(l.Begin()->m_sX, 0);
    EXPECT_EQ(l.GetCursor(), 1);
    EXPECT_EQ(l.Next()->m_sY, 11);
    EXPECT_EQ(l.Next(), nullptr);
    CStepList c;
    c.CopyFrom(l);
    EXPECT_EQ(c.GetCapacity(), 3);
    EXPECT_EQ(c.GetCursor(), 2);
    EXPECT_EQ(c.Last()->m_bDirection, 1);
    l.Clear();
    EXPECT_FALSE(l.HasSteps());
    EXPECT_EQ(c.GetCount(), 2);
}

}  // namespace
