// Monster forms of players on a small grid under a frame time moved by hand: the form's set-up
// and release, the seeded choice of attack motions, line-of-sight refusals, path and free walking
// over blocked cells, warps and occupied cells, scripted attacks and deaths, stamina and removal.

#include "tests/world/objects/actor_fixture.h"
#include "tests/world/objects/player_fixture.h"

#include "platform/random.h"
#include "shell/config/accountinfo.h"
#include "shell/gfx/Mouse.h"
#include "world/objects/UserMob.h"

#include <cmath>

namespace {

using Codes = std::vector<uint16_t>;

constexpr int KIND_SPECIAL = 58;  // 30 % of plain attacks become motion 5
constexpr int KIND_SKILL = 17;    // attack types 2 and 3 use motion 5

class UserMobTest : public ActorWorld {
protected:
    void SetUp() override
    {
        ActorWorld::SetUp();
        m_pOldServices = g_pPlayerServices;
        g_pPlayerServices = &m_Services;
        MapSet& set = m_Config.m_aMapSets[0];
        set.m_maps.assign(1, MapInfo{});
        set.m_warps.assign(1, {});
        set.m_warps[0] = {WarpInfo{0, 0, 3, 3, 1}, WarpInfo{0, 0, 4, 4, 0}};  // zone 1 warps, zone 2 disabled
        g_pConfig = &m_Config;
        m_Account.m_byRegion = 0;
        m_Account.m_byMap = 0;
        g_pAccountInfo = &m_Account;
        m_Mouse.m_nX = 512;
        m_Mouse.m_nY = 384;
        g_pMouse = &m_Mouse;
    }
    void TearDown() override
    {
        m_Me.EndUserMobForm();
        m_Objects.ClearPlayers();
        g_pMouse = nullptr;
        g_pAccountInfo = nullptr;
        g_pPlayerServices = m_pOldServices;
        ActorWorld::TearDown();
    }
    // The grid from rows: 'W' a cell of zone 1 (an enabled warp), 'w' of zone 2 (a disabled one).
    void Grid(const std::vector<std::string>& rows)
    {
        FillCells(m_Terrain, rows, [&](char ch, int x, int y) {
            if (ch == 'W') m_Terrain.GetCellPtr(x, y)->m_bZone = 1;
            if (ch == 'w') m_Terrain.GetCellPtr(x, y)->m_bZone = 2;
        });
    }
    CUserMob& MyForm(int nKind = KIND_SPORE, int bSmall = 1)
    {
        m_Me.BeginUserMobForm(nKind, 0, bSmall);
        return *m_Me.m_pUserMob;
    }
    COtherPlayer& Other(int32_t nId, int x, int y)
    {
        return *static_cast<COtherPlayer*>(m_Objects.CreatePlayer(nId, x, y, 0, "other"));
    }
    void Walk(CUserMob& form, std::initializer_list<std::array<int, 3>> steps)
    {
        form.m_StepList.Create(PLAYER_STEP_CAPACITY);
        for (const auto& s : steps) form.m_StepList.Push(s[0], s[1], uint8_t(s[2]));
    }
    // Frames every 20 ms for a while; the walk uses its own time per cell.
    void Frames(CUserMob& form, DWORD dwFor, float fStepTime = 500)
    {
        const DWORD dwUntil = g_dwFrameTime + dwFor;
        while (g_dwFrameTime < dwUntil) {
            g_dwFrameTime = std::min<DWORD>(g_dwFrameTime + 20, dwUntil);
            form.m_fStepTime = fStepTime;
            form.Update();
        }
    }
    int Count(const std::string& sent) const { return int(std::count(m_Services.m_Sent.begin(), m_Services.m_Sent.end(), sent)); }

    CFakePlayerServices m_Services;
    IPlayerServices* m_pOldServices = nullptr;
    CAccountInfo m_Account;
    CMouse m_Mouse;
};

TEST_F(UserMobTest, TransformSetsTheFormUpAndTheReleaseUndoesIt)
{
    m_Me.SetDirection(90);
    CUserMob& form = MyForm(KIND_SPORE, 1);
    EXPECT_EQ(form.m_bType, OT_USER_MOB);
    EXPECT_EQ(m_Objects.FindObject(999), &form);  // the form is found before the player
    EXPECT_EQ(form.m_nTileX, 10);
    EXPECT_FLOAT_EQ(form.GetX(), m_Me.GetX());
    EXPECT_FLOAT_EQ(form.m_fHeading, 90.0f);
    EXPECT_FLOAT_EQ(form.m_fScaleX, USERMOB_SMALL_SCALE);
    EXPECT_EQ(form.m_wState & USERMOB_GRADE4_STATE, 0);
    ASSERT_NE(form.m_pModel, nullptr);
    // The sample list {1, 2}: the aura of code 1; code 2 would read past the list and ends the walk.
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{10008, MEFFECT_AURA}));
    EXPECT_EQ(form.m_bSkillAttack, 0);
    EXPECT_EQ(form.m_bSpecialAttack, 0);
    m_Me.EndUserMobForm();
    EXPECT_EQ(m_Objects.FindObject(999), &m_Me);
    EXPECT_FALSE(m_Objects.m_MonsterModels[KIND_SPORE].IsLoaded());

    // Without the small flag: the kind's top-grade scale and state; the kind lists set the flags.
    const MonsterInfo* pInfo = m_Config.GetMonsterInfo(KIND_SPECIAL);
    ASSERT_NE(pInfo, nullptr);
    CUserMob& big = MyForm(KIND_SPECIAL, 0);
    EXPECT_NE(big.m_wState & USERMOB_GRADE4_STATE, 0);
    EXPECT_FLOAT_EQ(big.m_fScaleY, pInfo->afScaleTop[1]);
    EXPECT_EQ(big.m_bSpecialAttack, 1);
    m_Me.BeginUserMobForm(KIND_SKILL, 0, 0);  // a second form is refused while one exists
    EXPECT_EQ(m_Me.m_pUserMob, &big);
    m_Me.EndUserMobForm();
    EXPECT_EQ(MyForm(KIND_SKILL).m_bSkillAttack, 1);
}

TEST_F(UserMobTest, TheOwnFormClosesTheWindowsAndKeepsItsTimerForItsLifetime)
{
    MyForm();
    EXPECT_EQ(m_Services.m_Calls, (std::vector<std::string>{"close windows", "form mark 1", "form timer 1"}));
    m_Services.m_Calls.clear();
    m_Me.EndUserMobForm();
    EXPECT_EQ(m_Services.m_Calls, (std::vector<std::string>{"form mark 0", "form timer 0"}));

    // Another player's form touches neither the windows nor the timer.
    m_Services.m_Calls.clear();
    COtherPlayer& other = Other(77, 12, 12);
    other.BeginUserMobForm(KIND_SPORE, 0, 1);
    other.EndUserMobForm();
    EXPECT_TRUE(m_Services.m_Calls.empty());
}

TEST_F(UserMobTest, AttackMotionsFollowTheSeededGenerator)
{
    Spawn(7, 11, 10);
    struct Case {
        int nKind, nAttackType, bForced;
        int nMin5, nMax5;  // motion-5 share in percent over 1000 attacks
    } cases[] = {
        {KIND_SPORE, 0, 0, 0, 0},
        {KIND_SPECIAL, 0, 0, 25, 35},
        {KIND_SKILL, 2, 0, 100, 100},
        {KIND_SKILL, 1, 0, 0, 0},
        {KIND_SPORE, 3, 1, 100, 100},
    };
    for (const Case& c : cases) {
        m_Me.EndUserMobForm();
        CUserMob& form = MyForm(c.nKind);
        for (uint32_t seed : {1u, 2u}) {
            SRand(seed);
            std::vector<int> motions;
            for (int i = 0; i < 1000; ++i) {
                ASSERT_EQ(form.Attack(7, 0, 0, c.nAttackType, 0, c.bForced), 1);
                motions.push_back(form.m_wAnimationId);
            }
            const int n5 = int(std::count(motions.begin(), motions.end(), 5));
            EXPECT_GE(n5 * 100, c.nMin5 * 1000) << c.nKind << " " << c.nAttackType;
            EXPECT_LE(n5 * 100, c.nMax5 * 1000) << c.nKind << " " << c.nAttackType;
            for (int m : motions) EXPECT_TRUE(m >= 3 && m <= 5);
            // The same seed gives the same attacks.
            SRand(seed);
            for (int i = 0; i < 20; ++i) {
                form.Attack(7, 0, 0, c.nAttackType, 0, c.bForced);
                EXPECT_EQ(form.m_wAnimationId, motions[size_t(i)]);
            }
        }
    }
}

TEST_F(UserMobTest, ABlockedLineOfSightRefusesTheOwnFormOnly)
{
    Grid({"..........", "..........", "...#......", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."});
    m_Me.SetCell(3, 1);
    CUserMob& form = MyForm();
    const uint32_t dwBehind = 3u | (3u << 16);
    m_Me.m_dwTargetId = 0;
    EXPECT_EQ(form.Attack(dwBehind, USERMOB_TARGET_CELL, 5, 0, 0, 0), 0);
    EXPECT_EQ(m_Me.m_dwTargetId, 0u);
    EXPECT_NE(form.m_wAnimationId, 5);
    // An object behind the wall is refused too; one in the open is attacked.
    Spawn(8, 3, 3);
    Spawn(9, 4, 1);
    EXPECT_EQ(form.Attack(8, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(form.Attack(9, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(m_Me.m_dwTargetId, 9u);
    EXPECT_EQ(form.Attack(4242, 0, 0, 0, 0, 1), 0);  // nobody there, even when forced

    // Another player's form plays what the server says.
    COtherPlayer& other = Other(60, 3, 1);
    other.BeginUserMobForm(KIND_SPORE, 0, 1);
    ASSERT_NE(other.m_pUserMob, nullptr);
    EXPECT_EQ(other.m_pUserMob->Attack(dwBehind, USERMOB_TARGET_CELL, 5, 0, 0, 0), 1);
    EXPECT_EQ(other.m_dwTargetId, dwBehind);
    EXPECT_EQ(other.m_bTargetKind, USERMOB_TARGET_CELL);
    EXPECT_EQ(other.m_pUserMob->m_wAnimationId, 5);
}

TEST_F(UserMobTest, PathWalkingStopsAtClosedZonesAndOccupiedEnds)
{
    // Row 1: a disabled warp (w) is walked, the enabled warp (W) is refused with the message once.
    Grid({"..........", ".w.W......", "...o......", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."});
    m_Me.SetCell(0, 1);
    m_Me.SetPosition(CellCenterX(0), CellCenterZ(1), 0);
    CUserMob& form = MyForm();
    Walk(form, {{1, 1, 6}, {2, 1, 6}, {3, 1, 6}, {4, 1, 6}});
    Frames(form, 3000);
    EXPECT_EQ(Count("path 0 1 4"), 1);
    EXPECT_EQ(m_Services.m_Lines, (std::vector<int>{USERMOB_MESSAGE_CLOSED_ZONE}));
    EXPECT_FALSE(form.m_StepList.HasSteps());
    EXPECT_EQ(form.m_nTileX, 2);
    EXPECT_EQ(m_Me.m_nTileX, 2);  // the player stays where its form is
    EXPECT_FLOAT_EQ(m_Me.GetX(), CellCenterX(2));
    EXPECT_NE(form.m_wAnimationId, MONSTER_MOTION_WALK);

    // A path whose last cell is occupied ends one cell early.
    m_Services.m_Sent.clear();
    Walk(form, {{2, 2, 4}, {3, 2, 6}});
    Frames(form, 2000);
    EXPECT_EQ(form.m_nTileX, 2);
    EXPECT_EQ(form.m_nTileY, 2);
    EXPECT_FALSE(form.m_StepList.HasSteps());
}

TEST_F(UserMobTest, ADiagonalStepMovesAFullCellOnBothAxesInItsTime)
{
    Grid(std::vector<std::string>(10, ".........."));
    m_Me.SetCell(2, 2);
    m_Me.SetPosition(CellCenterX(2), CellCenterZ(2), 0);
    CUserMob& form = MyForm();
    Walk(form, {{3, 3, 5}});
    const float x0 = form.GetX(), z0 = form.GetZ();
    form.m_fStepTime = 500;
    form.StepPath(500);  // the step begins
    Frames(form, 250);
    EXPECT_NEAR(form.GetX() - x0, 60.0f, 0.01f);
    Frames(form, 250);
    EXPECT_NEAR(form.GetX() - x0, 120.0f, 0.01f);
    EXPECT_NEAR(form.GetZ() - z0, -120.0f, 0.01f);
    // No time per cell ends the step without dividing by zero.
    Walk(form, {{4, 4, 5}});
    form.m_StepList.Rewind();
    form.StepPath(500);
    form.StepPath(0);
    EXPECT_NEAR(form.GetX() - x0, 240.0f, 0.01f);
    EXPECT_TRUE(std::isfinite(form.GetZ()));
}

TEST_F(UserMobTest, FreeWalkingFollowsThePointerAndStopsAtBlockedCells)
{
    Grid({"..........", "..........", "..#.......", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."});
    m_Me.SetCell(2, 3);
    m_Me.SetPosition(CellCenterX(2), CellCenterZ(3), 0);
    CUserMob& form = MyForm();
    m_Mouse.m_nX = 512;
    m_Mouse.m_nY = 100;  // straight above the centre: away from the camera
    m_Me.BeginFreeMove();
    EXPECT_EQ(form.m_bStepping, 1);
    EXPECT_EQ(form.m_wAnimationId, MONSTER_MOTION_WALK);
    Frames(form, 1000);
    EXPECT_FLOAT_EQ(form.m_fHeading, 180.0f);
    EXPECT_EQ(form.m_nTileY, 3);  // the wall at (2, 2) holds it in its cell
    EXPECT_EQ(Count("step 0"), 0);
    // Toward the camera it walks and reports each new cell.
    m_Mouse.m_nY = 700;
    Frames(form, 1000);
    EXPECT_FLOAT_EQ(form.m_fHeading, 0.0f);
    EXPECT_GT(form.m_nTileY, 3);
    EXPECT_GE(Count("step 4"), 1);
    EXPECT_EQ(m_Me.m_nTileY, form.m_nTileY);
}

TEST_F(UserMobTest, ScriptedAttackAndDeathRunTheirClipsAndEffects)
{
    CUserMob& form = MyForm();
    form.m_pModel->m_List = {0, 5, 2, 9};
    Spawn(7, 11, 10);
    m_Me.m_dwAttackDelay = 300;
    m_Me.m_dwLastAttack = 0;
    EXPECT_EQ(form.CanAttack(), 1);
    Forget();
    m_Me.m_dwTargetId = 7;
    form.SetAction(MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_EQ(m_Services.m_Sent, (std::vector<std::string>{"action 3 31 0 0 0"}));
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{MEFFECT_ATTACK}));
    EXPECT_EQ(m_PointEffects.Types(), (Codes{2}));
    EXPECT_FLOAT_EQ(form.m_fHeading, 270.0f);
    EXPECT_EQ(form.CanAttack(), 0);
    // Motion 5 adds the code-2 entry; a skill-attack kind would send index 3.
    Forget();
    form.SetAction(MONSTER_MOTION_SPECIAL);
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{MEFFECT_ATTACK, 10002}));
    const AnimationClip* pClip = form.m_pModel->GetClip(MONSTER_MOTION_SPECIAL);
    ASSERT_NE(pClip, nullptr);
    Frames(form, pClip->m_dwDuration + 40);
    EXPECT_LE(form.m_wAnimationId, MONSTER_MOTION_IDLE2);
    EXPECT_NE(m_Me.m_dwLastAttack, 0u);
    EXPECT_EQ(form.CanAttack(), 0);
    Frames(form, 320);
    EXPECT_EQ(form.CanAttack(), 1);

    // Death with a variant beyond the kind's: the regular clip, logged; then dead on its last frame.
    m_Mouse.m_bLButtonHeld = 1;
    form.Die(9);
    EXPECT_EQ(form.m_wAnimationId, MONSTER_MOTION_DEATH);
    EXPECT_EQ(form.m_cDeathVariant, -1);
    form.OnHit();
    form.SetAction(MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_EQ(form.m_wAnimationId, MONSTER_MOTION_DEATH);
    Frames(form, 5000);
    EXPECT_TRUE(form.IsDead());
    EXPECT_EQ(m_Mouse.m_bLButtonHeld, 0);
    EXPECT_NE(form.m_dwDeathTime, 0u);
    EXPECT_EQ(form.BeginMove(), 0);
}

TEST_F(UserMobTest, DeathVariantAndPendingMotionsWhileWalking)
{
    CUserMob& form = MyForm();
    Forget();
    form.Die(1);
    EXPECT_EQ(form.m_cDeathVariant, 0);
    EXPECT_EQ(m_PointEffects.Types(), (Codes{0}));
    m_Me.EndUserMobForm();

    CUserMob& walker = MyForm();
    Walk(walker, {{11, 10, 6}, {12, 10, 6}});
    walker.SetAction(MONSTER_MOTION_HIT);
    EXPECT_EQ(walker.m_bPendingAction, MONSTER_MOTION_HIT);
    // A second wish while one waits: the older plays now, the newer waits.
    walker.SetAction(MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_EQ(walker.m_wAnimationId, MONSTER_MOTION_HIT);
    EXPECT_EQ(walker.m_bPendingAction, MONSTER_MOTION_ATTACK_FIRST);
}

TEST_F(UserMobTest, RunningDrainsStaminaAndStopsAtZero)
{
    CUserMob& form = MyForm();
    m_Me.m_wState |= GOSTATE_RUNNING;
    m_Me.m_bStamina = 1;
    m_Me.m_dwLastStaminaTick = g_dwFrameTime;
    Frames(form, 240);
    EXPECT_EQ(m_Me.m_bStamina, 1);
    Frames(form, 20);
    EXPECT_EQ(m_Me.m_bStamina, 0);
    EXPECT_FALSE(m_Me.IsRunning());
    Frames(form, 260);
    EXPECT_EQ(m_Me.m_bStamina, 2);
}

TEST_F(UserMobTest, AnotherPlayersFormOutOfViewQueuesItsRemoval)
{
    COtherPlayer& other = Other(61, 11, 10);
    other.BeginUserMobForm(KIND_SPORE, 3, 1);
    CUserMob* pForm = other.m_pUserMob;
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(pForm->m_wKillCount, 3);
    m_Objects.UpdateAll();
    EXPECT_EQ(pForm->m_bRemoval, 0);
    pForm->m_nTileX = 39;  // far outside the own player's view window
    m_Objects.UpdateAll();
    EXPECT_EQ(pForm->m_bRemoval, 1);
    EXPECT_EQ(other.m_bRemoveMark, 1);
    EXPECT_EQ(m_View.GetQueueSize(), 1u);
    // Removing the player ends its form with it.
    EXPECT_EQ(m_Objects.RemovePlayer(61), 1);
    EXPECT_EQ(m_Objects.FindObject(61), nullptr);
}

}  // namespace
