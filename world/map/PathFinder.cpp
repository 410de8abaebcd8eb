/*
 * Finds a walkable route between two map cells with an A*-style search over the terrain grid.
 * FindPath picks one of three wrappers, which lift occupancy counts from the cells that may be
 * ignored, run Search and put the counts back. Search grows from the goal towards the start, so
 * the parent links already lead in walking order when FindPath turns them into steps. Nodes belong
 * to m_Nodes and sit on either the open or the closed list, and FreeLists must empty both before
 * each Search.
 */
#include "world/map/PathFinder.h"

#include "world/map/Terrain.h"
#include "world/objects/GameObject.h"

#include <cstring>

CPathFinder* g_pPathFinder = nullptr;

namespace {

// Neighbour order of the expansion: W, NW, E, NE, N, SW, S, SE.
constexpr int kNeighbourDx[8] = {-1, -1, 1, 1, 0, -1, 0, 1};
// Paired by index with kNeighbourDx. The order decides ties, because InsertOpen puts the newest of
// equal nodes in front.
constexpr int kNeighbourDy[8] = {0, -1, 0, -1, -1, 1, 1, 1};

// Serves as the estimate h, in squared cells, while each step costs 1. Five cells apart on both
// axes gives 50, so the estimate dominates: the search heads straight for the start and does not
// promise the fewest steps.
int SquaredDistance(int x0, int y0, int x1, int y1)
{
    return (y1 - y0) * (y1 - y0) + (x1 - x0) * (x1 - x0);
}

// Fills the first empty slot, so the links stay packed at the front and PropagateDown can stop at
// the first null.
void LinkChild(PathNode* pParent, PathNode* pChild)
{
    for (PathNode*& c : pParent->children)
        if (!c) {
            c = pChild;
            return;
        }
}

}  // namespace

CPathFinder::CPathFinder()
    : m_OpenHead{},
      m_ClosedHead{},
      m_pFound(nullptr),
      m_bFound(0),
      m_nGridHeight(0),
      m_nGridWidth(0),
      m_nGridCount(0),
      m_anSavedStart{},
      m_anSavedGoal{},
      m_nStartX(0),
      m_nStartY(0),
      m_nStartKey(0)
{
}

CPathFinder::~CPathFinder() { Release(); }

void CPathFinder::SetGridSize(int nWidth, int nHeight)
{
    m_nGridWidth = nWidth;
    m_nGridHeight = nHeight;
    m_nGridCount = nWidth * nHeight;
}

void CPathFinder::Release()
{
    FreeLists();
    // Swapping with an empty vector gives the memory back, which clear() in FreeLists does not.
    std::vector<PathNode*>().swap(m_Stack);
}

// The list heads are dummy nodes whose links would dangle once m_Nodes is emptied, so they are
// reset along with m_pFound.
void CPathFinder::FreeLists()
{
    m_Nodes.clear();
    m_OpenHead = PathNode{};
    m_ClosedHead = PathNode{};
    m_Stack.clear();
    m_pFound = nullptr;
}

PathNode* CPathFinder::NewNode()
{
    m_Nodes.emplace_back();
    return &m_Nodes.back();  // value-initialised: every field zero, every link null
}

// Numbers cells row by row: on a terrain 100 cells wide, cell (7, 3) has key 307. Keys are unique
// only for cells inside the map, which IsCellFree ensures before a node is made.
int CPathFinder::CellKey(int x, int y)
{
    return x + y * (g_pTerrain ? g_pTerrain->m_nCellWidth : 0);
}

bool CPathFinder::IsCellFree(int x, int y)
{
    if (!g_pTerrain || !g_pTerrain->IsCellInside(x, y)) return false;
    const MapCell& cell = g_pTerrain->GetCell(x, y);
    return cell.m_bBlocked == 0 && cell.m_bOccupancy == 0;
}

// Returns 0 for a cell outside the map, and SetOccupancy ignores such a cell, so a take and
// restore pair needs no bounds check at map edges.
int CPathFinder::TakeOccupancy(int x, int y)
{
    MapCell* pCell = g_pTerrain ? g_pTerrain->GetCellPtr(x, y) : nullptr;
    if (!pCell) return 0;
    const int n = pCell->m_bOccupancy;
    pCell->m_bOccupancy = 0;
    return n;
}

void CPathFinder::SetOccupancy(int x, int y, int nCount)
{
    if (MapCell* pCell = g_pTerrain ? g_pTerrain->GetCellPtr(x, y) : nullptr) pCell->m_bOccupancy = uint8_t(nCount);
}

void CPathFinder::FreeAround(int x, int y, int32_t (&anSaved)[9])
{
    // k runs row by row through the 3 x 3 block: 0 is (-1, -1), 4 the centre, 8 (1, 1).
    // RestoreAround must use the same mapping.
    for (int k = 0; k < 9; ++k) anSaved[k] = TakeOccupancy(x + k % 3 - 1, y + k / 3 - 1);
}

void CPathFinder::RestoreAround(int x, int y, const int32_t (&anSaved)[9])
{
    for (int k = 0; k < 9; ++k) SetOccupancy(x + k % 3 - 1, y + k / 3 - 1, anSaved[k]);
}

// Returns 1 with an empty list when start and goal are equal, and 0 when no path is found. A null
// pOut just asks whether a path exists. With nMode 0 or below the goal must be unoccupied; above
// that its own count is ignored, and with bAround 1 the counts of both 3 x 3 blocks. s_Found is
// shared by all instances, so calls must not overlap.
int CPathFinder::FindPath(CStepList* pOut, int nStartX, int nStartY, int nGoalX, int nGoalY, int nMode, int bAround)
{
    static CStepList s_Found;
    if (!s_Found.GetCapacity()) s_Found.Create(PATH_STATIC_STEPS);
    if (pOut) pOut->Clear();
    if (nStartX == nGoalX && nStartY == nGoalY) return 1;
    s_Found.Clear();
    // A wrapper that rejects its cells never reaches FreeLists, so m_pFound may still point to the
    // previous result; this flag keeps that from being returned.
    m_bFound = 0;
    if (nMode <= 0)
        SearchFreeStart(nStartX, nStartY, nGoalX, nGoalY);
    else if (bAround == 1)
        SearchFreeAround(nStartX, nStartY, nGoalX, nGoalY);
    else
        SearchFreeEnds(nStartX, nStartY, nGoalX, nGoalY);
    if (!m_bFound || !m_pFound) return 0;

    // Begins at the parent of the found node, so the start cell is left out and the goal is the
    // last step.
    for (const PathNode* p = m_pFound->parent; p; p = p->parent) s_Found.Push(p->x, p->y, STEP_NO_DIRECTION);
    int nPrevX = nStartX, nPrevY = nStartY;
    for (const PathStep* s = s_Found.HasSteps() ? s_Found.Begin() : nullptr; s; s = s_Found.Next()) {
        if (pOut) pOut->Push(s->m_sX, s->m_sY, uint8_t(GetTileDirection(nPrevX, nPrevY, s->m_sX, s->m_sY)));
        nPrevX = s->m_sX;
        nPrevY = s->m_sY;
    }
    return 1;
}

void CPathFinder::SearchFreeStart(int sx, int sy, int ex, int ey)
{
    // Lifted because the mover's own count would make IsCellFree reject the start. The goal keeps
    // its count, so an occupied goal means no search.
    const int nStart = TakeOccupancy(sx, sy);
    if (IsCellFree(ex, ey) && IsCellFree(sx, sy) && (sx != ex || sy != ey)) {
        FreeLists();
        Search(sx, sy, ex, ey);
    }
    SetOccupancy(sx, sy, nStart);
}

void CPathFinder::SearchFreeEnds(int sx, int sy, int ex, int ey)
{
    const int nStart = TakeOccupancy(sx, sy);
    const int nGoal = TakeOccupancy(ex, ey);
    if (IsCellFree(ex, ey) && IsCellFree(sx, sy) && (sx != ex || sy != ey)) {
        FreeLists();
        Search(sx, sy, ex, ey);
    }
    SetOccupancy(ex, ey, nGoal);
    SetOccupancy(sx, sy, nStart);
}

void CPathFinder::SearchFreeAround(int sx, int sy, int ex, int ey)
{
    // Two overlapping blocks: the goal's is lifted second and put back first, so every cell ends
    // with the count it had.
    FreeAround(sx, sy, m_anSavedStart);
    // Take a shared cell with count 1: the start block saves 1 and the goal block 0. Restoring the
    // goal first writes 0, then the start writes 1 back; the other order would lose the count.
    FreeAround(ex, ey, m_anSavedGoal);
    if (IsCellFree(ex, ey) && IsCellFree(sx, sy) && (sx != ex || sy != ey)) {
        FreeLists();
        Search(sx, sy, ex, ey);
    }
    RestoreAround(ex, ey, m_anSavedGoal);
    RestoreAround(sx, sy, m_anSavedStart);
}

void CPathFinder::Search(int sx, int sy, int ex, int ey)
{
    m_bFound = 0;
    m_nStartX = sx;
    m_nStartY = sy;
    m_nStartKey = CellKey(sx, sy);
    PathNode* pFirst = NewNode();
    pFirst->x = ex;
    pFirst->y = ey;
    pFirst->key = CellKey(ex, ey);
    pFirst->h = SquaredDistance(sx, sy, ex, ey);
    pFirst->f = pFirst->h;
    m_OpenHead.next = pFirst;
    for (;;) {
        PathNode* pNode = PopBestOpen();
        if (!pNode) return;  // the open list ran dry: no path
        if (IsAtPathStart(pNode)) {
            m_pFound = pNode;
            m_bFound = 1;
            return;
        }
        // Ends the whole search, not just this branch, once the chosen node is more than
        // PATH_MAX_DEPTH steps from the goal.
        if (pNode->g > PATH_MAX_DEPTH) return;
        ExpandNode(pNode);
    }
}

void CPathFinder::ExpandNode(PathNode* pNode)
{
    // Corners are cut: a diagonal needs only the diagonal cell itself to be free.
    for (int k = 0; k < 8; ++k) {
        const int x = pNode->x + kNeighbourDx[k], y = pNode->y + kNeighbourDy[k];
        if (IsCellFree(x, y)) AddNeighbour(pNode, x, y);
    }
}

// Both lists are searched before a node is made, so a cell has at most one node. The link to pNode
// is recorded even when the route is no better, so that a later improvement of pNode can reach the
// neighbour.
void CPathFinder::AddNeighbour(PathNode* pNode, int x, int y)
{
    const int e = pNode->g + 1;
    const int nKey = CellKey(x, y);
    if (PathNode* pOpen = FindOpen(nKey)) {
        LinkChild(pNode, pOpen);
        if (e < pOpen->g) {  // keeps its place in the open list
            pOpen->parent = pNode;
            pOpen->g = e;
            pOpen->f = pOpen->h + e;
        }
        return;
    }
    if (PathNode* pClosed = FindClosed(nKey)) {
        LinkChild(pNode, pClosed);
        if (e < pClosed->g) {
            pClosed->f = pClosed->h + e;
            pClosed->parent = pNode;
            pClosed->g = e;
            // A closed node is not expanded again, so its shorter distance has to be passed on to
            // the nodes linked below it.
            PropagateDown(pClosed);
        }
        return;
    }
    PathNode* pNew = NewNode();
    pNew->x = x;
    pNew->y = y;
    pNew->key = nKey;
    pNew->h = SquaredDistance(m_nStartX, m_nStartY, x, y);
    pNew->g = e;
    pNew->f = pNew->h + e;
    pNew->parent = pNode;
    InsertOpen(pNew);
    LinkChild(pNode, pNew);
}

// Links can form circles, since a node's parent is also its neighbour. Only strict improvements
// are pushed, so the distances keep falling and the loop ends with m_Stack empty for the next
// call.
void CPathFinder::PropagateDown(PathNode* pNode)
{
    auto relax = [this](PathNode* p) {
        for (PathNode* q : p->children) {
            if (!q) break;
            if (p->g + 1 < q->g) {
                q->g = p->g + 1;
                q->f = q->h + q->g;
                q->parent = p;
                m_Stack.push_back(q);
            }
        }
    };
    relax(pNode);
    while (!m_Stack.empty()) {
        PathNode* p = m_Stack.back();
        m_Stack.pop_back();
        relax(p);
    }
}

void CPathFinder::InsertOpen(PathNode* pNode)
{
    // Before every node of equal f: the later of two equal candidates is expanded first.
    PathNode* pPrev = &m_OpenHead;
    while (pPrev->next && pPrev->next->f < pNode->f) pPrev = pPrev->next;
    pNode->next = pPrev->next;
    pPrev->next = pNode;
}

// The node goes on the closed list before it is expanded, so its neighbours find it there instead
// of creating it again. Both lists use the same next link, so it must leave one before it joins
// the other.
PathNode* CPathFinder::PopBestOpen()
{
    PathNode* pNode = m_OpenHead.next;
    if (!pNode) return nullptr;
    m_OpenHead.next = pNode->next;
    pNode->next = m_ClosedHead.next;
    m_ClosedHead.next = pNode;
    return pNode;
}

PathNode* CPathFinder::FindOpen(int nKey) const
{
    for (PathNode* p = m_OpenHead.next; p; p = p->next)
        if (p->key == nKey) return p;
    return nullptr;
}

PathNode* CPathFinder::FindClosed(int nKey) const
{
    for (PathNode* p = m_ClosedHead.next; p; p = p->next)
        if (p->key == nKey) return p;
    return nullptr;
}
