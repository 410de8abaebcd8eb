// NPCs: made from the map's NPC table, idling with an occasional variant, walking one cell per
// walk cycle, keeping a motion asked for while walking, and giving back their cell and model.

#include "tests/world/objects/actor_fixture.h"

#include "platform/random.h"

namespace {

class NpcTest : public ActorWorld {
protected:
    void SetUp() override
    {
        ActorWorld::SetUp();
        NfcNpc smith;
        smith.name = "Smith";
        smith.kind = 0x0100;  // kind 0 by its low byte
        NfcNpc banker;
        banker.name = "Banker";
        banker.kind = 1;
        ASSERT_EQ(m_Objects.ReadNpcTable(BuildNfc({smith, banker})), 1);
    }
    CNpc* Make(int32_t nId, int x, int y, int nIndex = 0)
    {
        EXPECT_EQ(m_Objects.CreateNpc(nId, x, y, nIndex), 1);
        return m_Objects.FindNpc(nId);
    }
};

TEST_F(NpcTest, TakesKindAndNameFromTheTableAndGivesBackCellAndModel)
{
    CNpc* pNpc = Make(70, 3, 3, 1);
    ASSERT_NE(pNpc, nullptr);
    EXPECT_EQ(pNpc->m_bKind, 1);
    EXPECT_STREQ(pNpc->m_szName, "Banker");
    EXPECT_EQ(pNpc->m_bType, OT_NPC);
    EXPECT_EQ(pNpc->IsTargetable(), 0);
    EXPECT_EQ(Occupancy(3, 3), 1);
    ASSERT_NE(pNpc->m_pModel, nullptr);
    EXPECT_EQ(pNpc->m_pModel->m_nRefCount, 1);
    // The box comes from the NPC model (190 high in the sample).
    EXPECT_FLOAT_EQ(pNpc->m_vWorldBox[4].y - pNpc->m_vWorldBox[0].y, 190.0f);
    m_Objects.RemoveNpc(70);
    EXPECT_EQ(Occupancy(3, 3), 0);
    EXPECT_FALSE(m_Objects.m_NpcModels[1].IsLoaded());
}

TEST_F(NpcTest, WalksOneCellPerWalkCycleAndPlaysTheMotionAskedForOnArrival)
{
    CNpc* pNpc = Make(70, 3, 3);
    pNpc->m_StepList.Push(4, 3, 6);
    pNpc->m_StepList.Push(5, 3, 6);
    const DWORD dwStart = g_dwFrameTime;
    pNpc->Update();
    EXPECT_EQ(pNpc->m_wAnimationId, NPC_MOTION_WALK);
    EXPECT_EQ(Occupancy(4, 3), 1);
    EXPECT_EQ(Occupancy(3, 3), 0);
    // Asked for while walking: kept for the end of the walk.
    pNpc->SetMotion(NPC_MOTION_IDLE_VARIANT);
    EXPECT_EQ(pNpc->m_wAnimationId, NPC_MOTION_WALK);
    EXPECT_EQ(pNpc->m_bPendingAction, NPC_MOTION_IDLE_VARIANT);
    // The sample walk clip: 4 frames in 600 ms, one cell per cycle.
    RunUntil(*pNpc, dwStart + 300);
    EXPECT_EQ(pNpc->m_bCurFrame, 2);
    EXPECT_NEAR(pNpc->GetX(), CellCenterX(3) + 60.0f, 0.01f);
    RunUntil(*pNpc, dwStart + 600);
    EXPECT_FLOAT_EQ(pNpc->GetX(), CellCenterX(4));
    RunUntil(*pNpc, dwStart + 1260);
    EXPECT_EQ(pNpc->m_nTileX, 5);
    EXPECT_EQ(pNpc->m_wAnimationId, NPC_MOTION_IDLE_VARIANT);
    EXPECT_EQ(pNpc->m_bPendingAction, 0);
    EXPECT_EQ(Occupancy(5, 3), 1);
    EXPECT_EQ(Occupancy(4, 3), 0);
}

TEST_F(NpcTest, AboutOneIdleEndInFifteenPlaysTheVariant)
{
    CNpc* pNpc = Make(70, 3, 3);
    SRand(12345);
    int nVariants = 0;
    const int kEnds = 3000;
    for (int i = 0; i < kEnds; ++i) {
        pNpc->EndAction();
        nVariants += pNpc->m_wAnimationId == NPC_MOTION_IDLE_VARIANT;
        EXPECT_EQ(pNpc->m_bCurFrame, 0);
    }
    EXPECT_GT(nVariants, kEnds / 15 * 7 / 10);
    EXPECT_LT(nVariants, kEnds / 15 * 13 / 10);
    // An idle clip that ends starts the next idle: the idle lasts 1000 ms, the variant 900 ms.
    pNpc->SetMotion(NPC_MOTION_IDLE);
    const DWORD dwStart = g_dwFrameTime;
    const DWORD dwLength = pNpc->m_wAnimationId == NPC_MOTION_IDLE_VARIANT ? 900 : 1000;
    RunUntil(*pNpc, dwStart + dwLength - 20);
    EXPECT_EQ(pNpc->m_dwAnimationStart, dwStart);
    RunUntil(*pNpc, dwStart + dwLength);
    EXPECT_EQ(pNpc->m_dwAnimationStart, dwStart + dwLength);
}

}  // namespace
