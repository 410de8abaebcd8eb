#pragma once
// A* over the terrain's cell grid in eight directions, limited to paths of about 26 steps. The
// search runs backward from the goal to the start, so the parent links from the start give the
// steps in walking order. Blocked and occupied cells are obstacles; the search can lift the
// occupancy of the start, the goal, or the 3 x 3 cells around both for its duration.

#include "world/map/StepList.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct PathNode {
    int32_t f;  // g + h
    int32_t h;  // squared distance in cells to the search's end cell
    int32_t g;  // steps from the search's first cell
    int32_t x;
    int32_t y;
    int32_t key;  // x + y x CW
    PathNode* parent;
    PathNode* children[8];  // the neighbours this node reached, in the order visited
    PathNode* next;         // in its list
};

constexpr int PATH_MAX_DEPTH = 25;  // a node with g above this ends the search
constexpr uint16_t PATH_STATIC_STEPS = 40;

class CPathFinder {
public:
    CPathFinder();
    ~CPathFinder();
    CPathFinder(const CPathFinder&) = delete;
    CPathFinder& operator=(const CPathFinder&) = delete;

    void SetGridSize(int nWidth, int nHeight);
    // Mode 0 (or below) lifts the start's occupancy; mode above 0 also the goal's, or with the
    // around flag 1 the 3 x 3 cells around both. 1 with the steps in pOut (none for start = goal),
    // 0 without a path.
    int FindPath(CStepList* pOut, int nStartX, int nStartY, int nGoalX, int nGoalY, int nMode, int bAround);
    void Release();

    // How many nodes the last search made (benchmarks and tests).
    size_t GetNodeCount() const { return m_Nodes.size(); }

private:
    void Search(int sx, int sy, int ex, int ey);
    void SearchFreeStart(int sx, int sy, int ex, int ey);
    void SearchFreeEnds(int sx, int sy, int ex, int ey);
    void SearchFreeAround(int sx, int sy, int ex, int ey);
    void ExpandNode(PathNode* pNode);
    void AddNeighbour(PathNode* pNode, int x, int y);
    void PropagateDown(PathNode* pNode);
    void InsertOpen(PathNode* pNode);
    PathNode* PopBestOpen();
    PathNode* FindOpen(int nKey) const;
    PathNode* FindClosed(int nKey) const;
    void FreeLists();
    static bool IsCellFree(int x, int y);
    static int TakeOccupancy(int x, int y);
    static void SetOccupancy(int x, int y, int nCount);
    static void FreeAround(int x, int y, int32_t (&anSaved)[9]);
    static void RestoreAround(int x, int y, const int32_t (&anSaved)[9]);
    static int CellKey(int x, int y);
    bool IsAtPathStart(const PathNode* pNode) const { return pNode->key == m_nStartKey; }
    PathNode* NewNode();

    PathNode m_OpenHead;    // sorted by f ascending
    PathNode m_ClosedHead;  // newest first
    PathNode* m_pFound;
    std::vector<PathNode*> m_Stack;  // propagation stack
    int32_t m_bFound;
    int32_t m_nGridHeight;
    int32_t m_nGridWidth;
    int32_t m_nGridCount;
    int32_t m_anSavedStart[9];
    int32_t m_anSavedGoal[9];
    // The search's start (the walker's cell): estimates aim at it and reaching it ends the search.
    int32_t m_nStartX;
    int32_t m_nStartY;
    int32_t m_nStartKey;
    std::deque<PathNode> m_Nodes;  // every node of the current search; freed all at once
};

extern CPathFinder* g_pPathFinder;
