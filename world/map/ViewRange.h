#pragma once
// The client keeps only the objects near the own player: the map is cut into blocks of 10 x 10
// cells and the view window is the 3 x 3 blocks around the own player's block. An object that
// leaves the window marks itself and queues its id here; it cannot delete itself during its own
// update, so the frame drains the queue after the received messages and before the scene runs.
// An object announced again before the drain has its mark cleared and stays.

#include "platform/sync.h"

#include <cstdint>
#include <list>

constexpr int VIEW_BLOCK_CELLS = 10;
constexpr int VIEW_BLOCK_GRID = 30;

struct ViewBlock {
    int x, y;
};

// Block indices; right and bottom exclusive.
struct ViewWindow {
    int left, top, right, bottom;
};

class CViewRange {
public:
    CViewRange() = default;
    CViewRange(const CViewRange&) = delete;
    CViewRange& operator=(const CViewRange&) = delete;

    static ViewBlock CellToBlock(int nX, int nY);
    void UpdateWindow(int nX, int nY);
    // The window is rebuilt around the own player's cell first.
    bool IsOutOfRange(int nOwnX, int nOwnY, int nX, int nY);
    void QueueRemoval(int32_t nId);
    // Deletes every queued other player, monster or NPC whose removal mark is still set.
    void ProcessRemovals();

    const ViewWindow& GetWindow() const { return m_Window; }
    size_t GetQueueSize() const { return m_Queue.size(); }

private:
    std::list<int32_t> m_Queue;
    ViewWindow m_Window{0, 0, 0, 0};
    CCriticalSection m_Lock;
};

extern CViewRange* g_pViewRange;
