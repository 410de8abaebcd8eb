// The view window around the own player's block at the middle and both edges of the block grid,
// and the drain of the removal queue: marked objects go, re-announced ones stay, twice-queued and
// unknown ids are dropped.

#include "world/map/ViewRange.h"
#include "world/objects/GameObject.h"
#include "world/objects/Monster.h"
#include "world/objects/Npc.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewRangeWindow, ThreeByThreeBlocksCutAtTheGrid)
{
    struct Case {
        int ownX, ownY;
        ViewWindow want;
        int cellIn, cellOut;  // on both axes, -1 for none
    } cases[] = {
        {25, 25, {1, 1, 4, 4}, 39, 40},
        {25, 25, {1, 1, 4, 4}, 10, 9},
        {5, 5, {0, 0, 2, 2}, 19, 20},
        {5, 5, {0, 0, 2, 2}, 0, -1},
        {295, 295, {28, 28, 30, 30}, 299, 279},
        {295, 295, {28, 28, 30, 30}, 280, 300},
        {-15, 3, {0, 0, 2, 2}, 0, 20},  // negative cells count as block 0
    };
    CViewRange range;
    for (const Case& c : cases) {
        EXPECT_FALSE(range.IsOutOfRange(c.ownX, c.ownY, c.cellIn, c.cellIn)) << c.ownX << " " << c.cellIn;
        const ViewWindow& w = range.GetWindow();
        EXPECT_EQ(w.left, c.want.left);
        EXPECT_EQ(w.top, c.want.top);
        EXPECT_EQ(w.right, c.want.right);
        EXPECT_EQ(w.bottom, c.want.bottom);
        EXPECT_TRUE(range.IsOutOfRange(c.ownX, c.ownY, c.cellOut, c.ownY)) << c.ownX << " " << c.cellOut;
        EXPECT_TRUE(range.IsOutOfRange(c.ownX, c.ownY, c.ownX, c.cellOut)) << c.ownX << " " << c.cellOut;
    }
    EXPECT_EQ(CViewRange::CellToBlock(39, 40).x, 3);
    EXPECT_EQ(CViewRange::CellToBlock(39, 40).y, 4);
}

class ViewRangeDrain : public ::testing::Test {
protected:
    void SetUp() override { g_pObjectManager = &m_Objects; }
    void TearDown() override { g_pObjectManager = nullptr; }
    // The object leaves the window during its update: it marks itself and queues its id.
    void Leave(CGameObject* o)
    {
        o->m_bRemoveMark = 1;
        m_Range.QueueRemoval(int32_t(o->m_dwObjectId));
    }
    CObjectManager m_Objects;
    CViewRange m_Range;
};

TEST_F(ViewRangeDrain, MarkedObjectsGoAndReannouncedOnesStay)
{
    Leave(m_Objects.CreatePlayer(1, 3, 3, 0, "far"));
    Leave(m_Objects.CreatePlayer(2, 3, 3, 0, "back"));
    m_Objects.CreateMonster(3, 4, 4, 0);
    Leave(m_Objects.FindMonster(3));
    m_Range.QueueRemoval(3);  // queued twice
    m_Range.QueueRemoval(99);  // nobody
    // The server announces player 2 again in the same frame.
    CGameObject* pBack = m_Objects.CreatePlayer(2, 3, 3, 0, "back");
    EXPECT_EQ(pBack->m_bRemoveMark, 0);
    EXPECT_EQ(m_Objects.GetPlayerCount(), 2);

    // Until the drain every queued object still exists.
    EXPECT_NE(m_Objects.FindPlayer(1), nullptr);
    m_Range.ProcessRemovals();
    EXPECT_EQ(m_Objects.FindPlayer(1), nullptr);
    EXPECT_EQ(m_Objects.FindPlayer(2), pBack);
    EXPECT_EQ(m_Objects.FindMonster(3), nullptr);
    EXPECT_EQ(m_Objects.GetMonsterCount(), 0);
    EXPECT_EQ(m_Range.GetQueueSize(), 0u);

    // A later drain finds nothing to do; the kept player is not touched by an old queue.
    m_Range.ProcessRemovals();
    EXPECT_EQ(m_Objects.FindPlayer(2), pBack);
}

TEST_F(ViewRangeDrain, WithoutObjectManagerTheQueueIsDropped)
{
    g_pObjectManager = nullptr;
    m_Range.QueueRemoval(5);
    m_Range.ProcessRemovals();
    EXPECT_EQ(m_Range.GetQueueSize(), 0u);
}

}  // namespace
