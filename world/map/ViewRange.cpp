/*
 * Turns the own player's cell into a window of blocks, tests other cells against it, and drains a
 * queue of ids whose objects are due for deletion. Window and queue share one lock, and
 * IsOutOfRange holds it while calling UpdateWindow, so the lock has to be re-entrant.
 */
#include "world/map/ViewRange.h"

#include "world/objects/GameObject.h"
#include "world/objects/Monster.h"
#include "world/objects/Npc.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>

CViewRange* g_pViewRange = nullptr;

ViewBlock CViewRange::CellToBlock(int nX, int nY)
{
    return ViewBlock{std::max(nX / VIEW_BLOCK_CELLS, 0), std::max(nY / VIEW_BLOCK_CELLS, 0)};
}

void CViewRange::UpdateWindow(int nX, int nY)
{
    CAutoLock lock(m_Lock);
    const ViewBlock b = CellToBlock(nX, nY);
    // Cell 57 is in block 5, giving blocks 4 to 6 and cells 40 to 69; at block 0 the clamp leaves
    // only blocks 0 and 1.
    m_Window = ViewWindow{std::max(b.x - 1, 0), std::max(b.y - 1, 0), std::min(b.x + 2, VIEW_BLOCK_GRID),
                          std::min(b.y + 2, VIEW_BLOCK_GRID)};
}

bool CViewRange::IsOutOfRange(int nOwnX, int nOwnY, int nX, int nY)
{
    CAutoLock lock(m_Lock);
    UpdateWindow(nOwnX, nOwnY);
    const ViewWindow& w = m_Window;
    return nX < w.left * VIEW_BLOCK_CELLS || nX >= w.right * VIEW_BLOCK_CELLS || nY < w.top * VIEW_BLOCK_CELLS ||
           nY >= w.bottom * VIEW_BLOCK_CELLS;
}

void CViewRange::QueueRemoval(int32_t nId)
{
    CAutoLock lock(m_Lock);
    m_Queue.push_back(nId);
}

void CViewRange::ProcessRemovals()
{
    CAutoLock lock(m_Lock);
    CObjectManager* pManager = g_pObjectManager;
    for (const int32_t nId : m_Queue) {
        if (!pManager) break;
        // The first family that knows the id decides; a mark cleared by a new announcement keeps it.
        auto drain = [&](const CGameObject* pObject, auto remove) {
            if (pObject && pObject->m_bRemoveMark) (pManager->*remove)(nId);
            return pObject != nullptr;
        };
        drain(pManager->FindPlayer(nId), &CObjectManager::RemovePlayer) ||
            drain(pManager->FindMonster(nId), &CObjectManager::RemoveMonster) ||
            drain(pManager->FindNpc(nId), &CObjectManager::RemoveNpc);
    }
    // Cleared even without a manager, so ids do not carry over to a later drain.
    m_Queue.clear();
}
