// Game objects: the direction and facing tables, headings, walking a path on a small grid under a
// test clock (position, height profile, occupancy, occupied last cells), targetability and the
// mouse pick with a held object.

#include "platform/clock.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Mouse.h"
#include "tests/world/map/map_fixture.h"
#include "world/map/Terrain.h"
#include "world/objects/GameObject.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Takes off one turn at most, which is enough for facings up to 540: 450 becomes 90.
float Wrap(float f)
{
    return f >= 360.0f ? f - 360.0f : f;
}

TEST(GameObjectTables, DirectionCodesAndFacingsAgree)
{
    for (int code = 0; code < DIRECTION_COUNT; ++code) {
        const DirectionInfo& d = *GetDirectionInfo(code);
        // Starting from (5, 5) keeps the neighbour's coordinates positive in each direction.
        const int x = 5 + d.m_nCellX, y = 5 + d.m_nCellY;
        EXPECT_EQ(GetTileDirection(5, 5, x, y), code);
        // The world offset of the step leads to the neighbour's centre.
        EXPECT_EQ(CellCenterX(5) + STEP_LENGTH * d.m_nWorldX, CellCenterX(x)) << code;
        EXPECT_EQ(CellCenterZ(5) + STEP_LENGTH * d.m_nWorldZ, CellCenterZ(y)) << code;
        const float facing = GetFacingAngle(CellCenterX(5), CellCenterZ(5), CellCenterX(x), CellCenterZ(y));
        // The raw facing lies between 180 and 540, while the table holds angles below 360, hence
        // the Wrap before the two are compared.
        EXPECT_GE(facing, 180.0f);
        EXPECT_LE(facing, 540.0f);
        EXPECT_NEAR(Wrap(facing), d.m_fFacing, 0.01f) << code;
    }
    // One column right and one row up is code 7; the longer offset (9, -3) below has the same
    // signs and so the same code.
    EXPECT_EQ(GetTileDirection(5, 5, 6, 4), 7);
    EXPECT_EQ(GetTileDirection(5, 5, 5, 5), DIRECTION_NONE);
    EXPECT_EQ(GetTileDirection(0, 0, 9, -3), 7);  // only the signs count
    EXPECT_EQ(GetFacingAngle(10, 20, 10, 20), FACING_NONE);
    EXPECT_EQ(GetDirectionInfo(8), nullptr);
    EXPECT_EQ(GetDirectionInfo(-1), nullptr);
}

TEST(GameObjectDirection, WrapsOnceKeepsSameAngleAndIgnoresNoDirection)
{
    CGameObject o(OT_MONSTER, 7, 2, 3, 0, "m");
    const float x = o.GetX(), z = o.GetZ();
    // One full turn is added or taken off: -90 + 360 = 270, 370 - 360 = 10, 450 - 360 = 90.
    struct Case {
        float in, heading;
    } cases[] = {{-90, 270}, {370, 10}, {180, 180}, {450, 90}};
    for (const Case& c : cases) {
        o.SetDirection(c.in);
        EXPECT_FLOAT_EQ(o.m_fHeading, c.heading) << c.in;
        EXPECT_NEAR(o.m_matWorld._11, std::cos(c.heading * 3.1415927f / 180.0f), 1e-5f) << c.in;
        // Turning rebuilds the rotation part of the matrix, and the position held beside it must
        // come through unchanged.
        EXPECT_EQ(o.GetX(), x);
        EXPECT_EQ(o.GetZ(), z);
    }
    // The same angle again leaves the matrix as it is.
    o.m_matWorld._12 = 42.0f;
    // The heading is already 90 from the last case. The 42 is a marker that a rebuilt matrix would
    // overwrite, so its survival shows that the call did nothing.
    o.SetDirection(90);
    EXPECT_EQ(o.m_matWorld._12, 42.0f);
    // Facing an equal point gives no direction: the heading stays.
    o.SetDirection(GetFacingAngle(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(o.m_fHeading, 90.0f);
    EXPECT_EQ(o.m_matWorld._12, 42.0f);
}

// A walker that records the end of its actions and may refuse to begin.
struct Walker : CGameObject {
    Walker(uint8_t type, int x, int y) : CGameObject(type, 100, x, y, 0, "walker") {}
    void EndAction() override { ++m_nEnds; }
    // Returning 0 refuses the walk before its first step.
    int BeginMove() override { return m_bAllowBegin; }
    int m_nEnds = 0;
    int m_bAllowBegin = 1;
};

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pTerrain = &m_Terrain;
        // A dot is a free cell and an o an occupied one; here the grid is 6 by 4 and wholly free.
        FillCells(m_Terrain, {"......", "......", "......", "......"});
        SetTestClock(5000);
        Frame(0);
    }
    void TearDown() override
    {
        g_pTerrain = nullptr;
        ClearTestClock();
    }
    // One frame at ms past the start.
    void Frame(DWORD ms)
    {
        // The time is absolute from the start at 5000, not added to the previous frame, so the
        // numbers in the tests read as time since the walk began.
        SetTestClock(5000 + ms);
        g_dwFrameTime = GetTickCount();
    }
    void Walk(CGameObject& o, DWORD ms)
    {
        Frame(ms);
        // The argument is the time for one step in milliseconds: at 500 the walker is halfway, at
        // 1000 it has arrived.
        o.MoveAlongPath(1000.0f);
    }
    uint8_t Occupancy(int x, int y) { return m_Terrain.GetCell(x, y).m_bOccupancy; }

    CTerrain m_Terrain;
};

TEST_F(WalkTest, DiagonalStepCoversOneCellOnBothAxesInOneStepTime)
{
    Walker w(OT_MONSTER, 1, 2);
    // A step names the cell to enter and the direction code leading there; from (1, 2) to (2, 1)
    // that is 7.
    w.m_StepList.Push(2, 1, 7);
    const float x0 = w.GetX(), z0 = w.GetZ();
    Walk(w, 0);
    // The tile changes to the target on the first frame, while the drawn position still has the
    // whole way to go.
    EXPECT_EQ(w.m_nTileX, 2);
    EXPECT_EQ(w.m_nTileY, 1);
    EXPECT_TRUE(w.m_bStepping);
    EXPECT_FLOAT_EQ(w.m_fHeading, 225.0f);
    Walk(w, 500);
    // Half of the 120 units between cell centres. Row 2 to row 1 raises z, so both axes gain 60.
    EXPECT_FLOAT_EQ(w.GetX(), x0 + 60);
    EXPECT_FLOAT_EQ(w.GetZ(), z0 + 60);
    Walk(w, 1000);
    // Arrival ends the step but not yet the action; EndAction comes with the next call, which
    // finds the list empty.
    EXPECT_FALSE(w.m_bStepping);
    EXPECT_FLOAT_EQ(w.GetX(), CellCenterX(2));
    EXPECT_FLOAT_EQ(w.GetZ(), CellCenterZ(1));
    // The next call finds no step: the walk ends.
    Walk(w, 1100);
    EXPECT_EQ(w.m_nEnds, 1);
    EXPECT_FALSE(w.m_StepList.HasSteps());
}

TEST_F(WalkTest, HeightRisesToTheEdgeThenToTheTarget)
{
    // Every vertex height is 10 x its column: cell 1 centre 30, its east edge 40, cell 2 centre 50.
    FillTerrain(m_Terrain, 12, 8, [](int i, int) { return 10.0f * float(i); });
    Walker w(OT_OTHER_PLAYER, 1, 1);
    // A new object takes the height of its cell, which is where the profile starts.
    ASSERT_FLOAT_EQ(w.GetHeight(), m_Terrain.GetCellHeight(1, 1));
    const float ground = w.GetHeight(), edge = m_Terrain.GetCellEdgeHeight(1, 1, 6),
                target = m_Terrain.GetCellHeight(2, 1);
    // Were two of these heights equal, a walker that ignored the edge could still pass.
    ASSERT_NE(edge, ground);
    ASSERT_NE(target, edge);
    w.m_StepList.Push(2, 1, 6);
    Walk(w, 0);
    Walk(w, 250);
    // The first half of the step covers centre to edge, the second edge to target. With 30, 40 and
    // 50 the heights are 35 at 250 ms, 40 at 500, 45 at 750 and 50 at 1000.
    EXPECT_NEAR(w.GetHeight(), ground + (edge - ground) / 2, 1e-3f);
    Walk(w, 500);
    EXPECT_NEAR(w.GetHeight(), edge, 1e-3f);
    Walk(w, 750);
    EXPECT_NEAR(w.GetHeight(), edge + (target - edge) / 2, 1e-3f);
    Walk(w, 1000);
    EXPECT_FLOAT_EQ(w.GetHeight(), target);
    EXPECT_FLOAT_EQ(w.m_fGroundHeight, target);
}

TEST_F(WalkTest, OccupancyMovesWithMonstersOnTheFirstFrameOnly)
{
    struct Case {
        uint8_t type;
        bool moves;
    } cases[] = {{OT_MONSTER, true}, {OT_NPC, true}, {OT_OTHER_PLAYER, false}, {OT_USER_MOB, false}};
    for (const Case& c : cases) {
        FillCells(m_Terrain, {"......", "......"});
        // The start cell is marked by hand, and only for the types that carry occupancy with them;
        // for the others the cells must stay at 0 throughout.
        m_Terrain.GetCellPtr(1, 0)->m_bOccupancy = c.moves ? 1 : 0;
        Walker w(c.type, 1, 0);
        w.m_StepList.Push(2, 0, 6);
        w.m_StepList.Push(3, 0, 6);
        Walk(w, 0);
        EXPECT_EQ(Occupancy(1, 0), 0) << int(c.type);
        EXPECT_EQ(Occupancy(2, 0), c.moves ? 1 : 0) << int(c.type);
        // The frame at 1000 completes the first step, and the one at 1001 starts the second and
        // moves the mark from cell 2 to cell 3.
        Walk(w, 1000);
        Walk(w, 1001);
        EXPECT_EQ(Occupancy(2, 0), 0) << int(c.type);
        EXPECT_EQ(Occupancy(3, 0), c.moves ? 1 : 0) << int(c.type);
    }
}

TEST_F(WalkTest, NobodyEntersAnOccupiedLastCell)
{
    // Players leave no mark of their own, yet they have to respect one just as monsters do.
    for (uint8_t type : {uint8_t(OT_MONSTER), uint8_t(OT_OTHER_PLAYER)}) {
        FillCells(m_Terrain, {"...o..", "......"});
        Walker w(type, 1, 0);
        w.m_StepList.Push(2, 0, 6);
        w.m_StepList.Push(3, 0, 6);
        Walk(w, 0);
        Walk(w, 1000);
        // The second step would enter the occupied cell 3, which is also the last one. The walk
        // ends on cell 2 instead: the remaining step is dropped and EndAction runs once.
        Walk(w, 1001);
        EXPECT_EQ(w.m_nTileX, 2) << int(type);
        EXPECT_FLOAT_EQ(w.GetX(), CellCenterX(2)) << int(type);
        EXPECT_EQ(w.m_nEnds, 1) << int(type);
        EXPECT_FALSE(w.m_StepList.HasSteps()) << int(type);
        EXPECT_EQ(Occupancy(3, 0), 1) << int(type);
    }
}

TEST_F(WalkTest, RefusedOrEmptyWalkNeverMoves)
{
    Walker refused(OT_MONSTER, 1, 1);
    refused.m_bAllowBegin = 0;
    refused.m_StepList.Push(2, 1, 6);
    Walk(refused, 0);
    // A refusal throws the steps away without calling EndAction, unlike the empty walk below,
    // which ends its action at once.
    EXPECT_FALSE(refused.m_StepList.HasSteps());
    EXPECT_EQ(refused.m_nTileX, 1);
    EXPECT_EQ(refused.m_nEnds, 0);

    Walker empty(OT_MONSTER, 1, 1);
    const float x = empty.GetX();
    Walk(empty, 0);
    EXPECT_EQ(empty.m_nEnds, 1);
    EXPECT_EQ(empty.GetX(), x);
    EXPECT_EQ(empty.m_fHeading, 0.0f);
}

// The same motion number counts differently by type: 6 rules out a player but not a monster, 8
// rules out a monster or user mob but not a player. A pending action blocks in the same way as a
// running motion.
TEST(GameObjectTargets, OnlyLivingPlayersMonstersAndFormsAreTargetable)
{
    struct Case {
        uint8_t type;
        uint16_t state, motion;
        uint8_t pending;
        int want;
    } cases[] = {
        {OT_OTHER_PLAYER, 0, 0, 0, 1}, {OT_OTHER_PLAYER, GOSTATE_DEAD, 0, 0, 0}, {OT_MY_PLAYER, 0, 6, 0, 0},
        {OT_OTHER_PLAYER, 0, 0, 6, 0}, {OT_OTHER_PLAYER, 0, 8, 0, 1},           {OT_MONSTER, 0, 0, 0, 1},
        {OT_MONSTER, 0, 8, 0, 0},      {OT_MONSTER, 0, 0, 8, 0},                {OT_MONSTER, 0, 6, 0, 1},
        {OT_USER_MOB, 0, 8, 0, 0},     {OT_USER_MOB, GOSTATE_BATTLE, 1, 0, 1},  {OT_NPC, 0, 0, 0, 0},
        {OT_ITEM, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CGameObject o(c.type, 1, 0, 0, 0, "");
        o.m_wState = c.state;
        o.m_wAnimationId = c.motion;
        o.m_bPendingAction = c.pending;
        EXPECT_EQ(o.IsTargetable(), c.want) << int(c.type) << " " << c.state << " " << c.motion << " " << int(c.pending);
    }
}

class PickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pObjectManager = &m_Objects;
        g_pMouse = &m_Mouse;
        // Box half-depth 20, half-width 30, bottom 0, height 100, shadow 25.
        const float box[MODEL_DIMENSION_COUNT] = {20, 30, 0, 100, 25};
        // Each table gets one row, so kind 0 has a box and a higher kind has none.
        m_Objects.m_MonsterModels.resize(1);
        m_Objects.m_CharacterModels.resize(1);
        std::copy(box, box + MODEL_DIMENSION_COUNT, m_Objects.m_MonsterModels[0].m_afDimensions);
        std::copy(box, box + MODEL_DIMENSION_COUNT, m_Objects.m_CharacterModels[0].m_afDimensions);
    }
    void TearDown() override
    {
        g_pObjectManager = nullptr;
        g_pMouse = nullptr;
    }
    // A ray straight down onto the point (x, z).
    void AimAt(float x, float z)
    {
        m_Mouse.m_vPickOrigin = D3DVECTOR{x, 1000, z};
        // The ray starts at height 1000, well above the boxes, and its x and z alone decide what
        // it meets.
        m_Mouse.m_vPickDir = D3DVECTOR{0, -1, 0};
    }
    CObjectManager m_Objects;
    CMouse m_Mouse;
};

TEST_F(PickTest, BoundsFollowTheModelAndTheMonsterScales)
{
    CGameObject m(OT_MONSTER, 5, 3, 3, 0, "m");
    m.SetBounds(2, 3, 0.5f);
    // d0 x 2 = 40 deep, d1 x 0.5 = 15 wide, height 100 x 3.
    EXPECT_FLOAT_EQ(m.m_vWorldBox[7].x - m.GetX(), 15);
    EXPECT_FLOAT_EQ(m.m_vWorldBox[7].z - m.GetZ(), 40);
    EXPECT_FLOAT_EQ(m.m_vWorldBox[7].y - m.GetHeight(), 300);
    // The shadow stays at the model's 25; none of the three scales is applied to it.
    EXPECT_FLOAT_EQ(m.m_WorldShadow[3].x - m.GetX(), 25);
    EXPECT_EQ(m.m_WorldShadow[3].tu, 1.0f);
    EXPECT_EQ(m.m_WorldShadow[0].tv, 0.0f);
    // Players keep the model's box; a kind the table lacks has none.
    CGameObject p(OT_OTHER_PLAYER, 6, 3, 3, 0, "p");
    p.SetBounds(2, 3, 0.5f);
    // The same arguments as for the monster, but the half-width remains 30 instead of 15.
    EXPECT_FLOAT_EQ(p.m_vWorldBox[7].x - p.GetX(), 30);
    CGameObject unknown(OT_OTHER_PLAYER, 7, 3, 3, 9, "u");
    unknown.SetBounds(1, 1, 1);
    // Kind 9 lies past the one-row table, so the box shrinks onto the object's own position.
    EXPECT_FLOAT_EQ(unknown.m_vWorldBox[7].x, unknown.GetX());
    // The box turns with the object.
    p.SetDirection(90);
    // After a quarter turn the half-depth of 20 lies along x. The absolute value is used because
    // the corner may end up on either side.
    EXPECT_NEAR(std::fabs(p.m_vWorldBox[7].x - p.GetX()), 20, 1e-3f);
    // The scaled matrix scales the rotation rows and keeps the translation.
    D3DMATRIX s;
    p.GetScaledMatrix(&s, 2, 3, 4);
    // Row 1 is multiplied by 2, row 3 by 4, and row 4 with the position is left alone. The turn to
    // 90 matters here: at heading 0 both compared elements would be zero and any factor would
    // pass.
    EXPECT_NEAR(s._13, 2 * p.m_matWorld._13, 1e-5f);
    EXPECT_NEAR(s._31, 4 * p.m_matWorld._31, 1e-5f);
    EXPECT_EQ(s._41, p.m_matWorld._41);
}

TEST_F(PickTest, HeldObjectKeepsThePickAndDyingMonstersAreNeverPicked)
{
    CGameObject near(OT_MONSTER, 11, 3, 3, 0, "near");
    CGameObject held(OT_MONSTER, 12, 6, 3, 0, "held");
    near.SetBounds(1, 1, 1);
    held.SetBounds(1, 1, 1);
    AimAt(near.GetX(), near.GetZ());

    // Only near is tested first, with nothing held, to show that this ray does hit it; the checks
    // below rely on that.
    near.HitTest();
    EXPECT_EQ(m_Mouse.m_dwHoverId, 11u);
    EXPECT_EQ(m_Mouse.m_byHoverKind, OT_MONSTER);

    // A ray beside the box misses.
    m_Mouse.m_dwHoverId = 0;
    // One unit beyond the half-width of 30. The hover id was cleared because a miss leaves the old
    // pick in place.
    AimAt(near.GetX() + 31, near.GetZ());
    near.HitTest();
    EXPECT_EQ(m_Mouse.m_dwHoverId, 0u);

    // With a button held on another object the one under the ray does not take the pick, and the
    // held one keeps it wherever the ray points.
    AimAt(near.GetX(), near.GetZ());
    m_Mouse.m_dwHeldId = 12;
    // The held object stands three cells, 360 units, from the ray and still takes the pick. Near
    // comes second, so it would overwrite the id if it ignored the held one.
    held.HitTest();
    near.HitTest();
    EXPECT_EQ(m_Mouse.m_dwHoverId, 12u);

    m_Mouse.m_dwHeldId = 0;
    m_Mouse.m_dwHoverId = 0;
    // The ray still points at near and nothing is held any more, so the death motion alone keeps
    // it from being picked.
    near.m_wAnimationId = MOTION_MONSTER_DEATH;
    near.HitTest();
    EXPECT_EQ(m_Mouse.m_dwHoverId, 0u);
}

}  // namespace
