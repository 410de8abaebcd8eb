// Monsters on a small grid under a frame time moved by hand: creation effects, scripted attacks
// with their numbers and effects, deaths with and without variants, the fade and the removal,
// large-cell marks, status groups, walking and clips without frames.

#include "tests/world/objects/actor_fixture.h"

#include "platform/random.h"

#include <cmath>

namespace {

using Codes = std::vector<uint16_t>;

TEST(MonsterList, EntriesSpanTheirWordsAndNeverRunPastTheList)
{
    struct Case {
        std::vector<uint16_t> list;
        std::vector<std::pair<uint16_t, int>> entries;  // code, index
    } cases[] = {
        {{2, 9, 0, 5}, {{2, 0}, {0, 2}}},
        {{0, 1, 0, 7}, {{0, 0}}},             // the word two after the code is 0: four words
        {{0, 1, 3, 1, 6}, {{0, 0}, {3, 2}, {1, 3}, {6, 4}}},
        {{15, 1, 2, 3, 13, 1, 2, 3, 4}, {{15, 0}, {13, 4}}},
        {{13, 1, 2}, {}},                     // five words promised, three there
        {{1, 0}, {{1, 0}}},                   // a lone 0 at the end would need its parameter
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint16_t, int>> got;
        for (const MonsterListEntry& e : SplitMonsterList(c.list)) {
            got.emplace_back(e.wCode, e.nIndex);
            EXPECT_LE(size_t(e.nIndex + e.nLength), c.list.size());
        }
        EXPECT_EQ(got, c.entries) << ::testing::PrintToString(c.list);
    }
}

using MonsterTest = ActorWorld;

TEST_F(MonsterTest, CreationOccupiesItsCellAndShowsItsEffects)
{
    // With the appearance effect; grade 4 glows; the sample list starts with an aura (code 1).
    m_Objects.CreateMonster(5, 3, 4, KIND_SPORE, 0, 7, 4, 0);
    CMonster* m = m_Objects.FindMonster(5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Occupancy(3, 4), 1);
    EXPECT_EQ(m->GetGrade(), 4);
    EXPECT_EQ(m->m_bLevel, 7);
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{MEFFECT_APPEAR, MEFFECT_GLOW, MEFFECT_AURA}));
    EXPECT_EQ(m_MonsterEffects.m_Calls.back().wP2, 0);
    // Announced again while queued: the same monster, its mark cleared, no second effects.
    m->m_bRemoveMark = 1;
    Forget();
    EXPECT_EQ(m_Objects.CreateMonster(5, 3, 4, KIND_SPORE, 0, 7, 4, 0), 1);
    EXPECT_EQ(m_Objects.FindMonster(5), m);
    EXPECT_EQ(m->m_bRemoveMark, 0);
    EXPECT_TRUE(m_MonsterEffects.m_Calls.empty());
    EXPECT_EQ(Occupancy(3, 4), 1);

    // Kind 75 is outside the table: a monster without a model that still updates and dies.
    m_Objects.CreateMonster(6, 1, 1, 75, 1, 1, 0, 0);
    CMonster* pNone = m_Objects.FindMonster(6);
    ASSERT_NE(pNone, nullptr);
    EXPECT_EQ(pNone->m_pModel, nullptr);
    pNone->Update();
    pNone->Die(1);

    m_Objects.ClearMonsters();
    EXPECT_EQ(Occupancy(3, 4), 0);
    EXPECT_FALSE(m_Objects.m_MonsterModels[KIND_SPORE].IsLoaded());
}

TEST_F(MonsterTest, AttackOnAPlayerShowsTheNumberAndTheListEffectsOfItsMotion)
{
    m_Objects.CreatePlayer(50, 11, 10, 2, "target");
    CMonster* m = Spawn(7, 10, 10);
    m->m_pModel->m_List = {2, 9, 0, 5};
    struct Case {
        uint16_t wDamage;
        int nValue, nFlags;
    } cases[] = {{7, 3, DAMAGE_FLAG_BIG}, {8, 4, 0}, {0, 0, DAMAGE_FLAG_SPECIAL}, {DAMAGE_MISS_VALUE, 0x7FFF, DAMAGE_FLAG_MISS}};
    for (const Case& c : cases) {
        Forget();
        m->m_dwTargetId = 50;
        m->m_wDamage = c.wDamage;
        m->SetAction(MONSTER_MOTION_ATTACK_FIRST);
        ASSERT_FALSE(m_Damage.GetDamages().empty());
        EXPECT_EQ(m_Damage.GetDamages().back().m_nValue, c.nValue) << c.wDamage;
        EXPECT_EQ(m_Damage.GetDamages().back().m_nFlags, c.nFlags) << c.wDamage;
        // Motion 3: only the code-0 entry, which gets the motion and its place in the list.
        EXPECT_EQ(m_MonsterEffects.m_Calls, (std::vector<MonsterEffectCall>{{MEFFECT_ATTACK, 7, 50, 3, 2, 3, 0, 0}}));
        ASSERT_EQ(m_PointEffects.Types(), (Codes{2}));
    }
    EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_FLOAT_EQ(m->m_fHeading, 270.0f);  // facing the target to the east
    // The impact lies on the front of the target's box, in its upper quarter band.
    const CGameObject* pTarget = m_Objects.FindPlayer(50);
    const PointEffectCall& hit = m_PointEffects.m_Calls[0];
    EXPECT_GE(hit.fX, pTarget->m_vWorldBox[0].x - 0.01f);
    EXPECT_LE(hit.fX, pTarget->m_vWorldBox[1].x + 0.01f);
    EXPECT_GE(hit.fHeight, pTarget->m_vWorldBox[0].y + 0.5f * (pTarget->m_vWorldBox[4].y - pTarget->m_vWorldBox[0].y) - 0.01f);
    EXPECT_FLOAT_EQ(hit.fZ, pTarget->m_vWorldBox[0].z);

    // Motion 5, the special attack: the code-2 entry too, in list order.
    Forget();
    m->SetAction(MONSTER_MOTION_SPECIAL);
    EXPECT_EQ(m_MonsterEffects.m_Calls, (std::vector<MonsterEffectCall>{{10002, 7, 50, 5, 0, 1, 0, 0},
                                                                         {MEFFECT_ATTACK, 7, 50, 5, 2, 3, 0, 0}}));

    // A target that is not there: the motion plays, nothing else.
    Forget();
    const size_t nDamages = m_Damage.GetDamages().size();
    m->m_dwTargetId = 4242;
    m->SetAction(4);
    EXPECT_EQ(m->m_wAnimationId, 4);
    EXPECT_EQ(m_Damage.GetDamages().size(), nDamages);
    EXPECT_TRUE(m_MonsterEffects.m_Calls.empty());
    EXPECT_TRUE(m_PointEffects.m_Calls.empty());

    // A monster target takes the impact but shows no number.
    Spawn(8, 12, 12);
    m->m_dwTargetId = 8;
    m->SetAction(3);
    EXPECT_EQ(m_Damage.GetDamages().size(), nDamages);
    EXPECT_EQ(m_PointEffects.Types(), (Codes{2}));
}

TEST_F(MonsterTest, TheOwnPlayerDodgesAMissFlinchesAtAHitAndGainsTensionEitherWay)
{
    CMonster* m = Spawn(7, 10, 11);
    m->m_dwTargetId = m_Me.m_dwObjectId;
    m_Me.m_wTension = 0;
    m->m_wDamage = DAMAGE_MISS_VALUE;
    m->SetAction(MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_TRUE(m_Damage.GetDamages().back().IsMiss());
    EXPECT_EQ(m_Me.m_bMotion, ACTION_SPECIAL);
    EXPECT_EQ(m_Me.m_wTension, 4);  // the larger of the two tension raises
    EXPECT_FLOAT_EQ(m->m_fHeading, 180.0f);  // the own player stands to the north

    m_Me.SetAction(ACTION_IDLE, 1);
    m->m_wDamage = 7;
    m->SetAction(MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_EQ(m_Damage.GetDamages().back().m_nValue, 3);
    EXPECT_EQ(m_Damage.GetDamages().back().m_nFlags, DAMAGE_FLAG_BIG);
    EXPECT_EQ(m_Me.m_bMotion, ACTION_HIT);
    EXPECT_EQ(m_Me.m_wTension, 8);
}

TEST_F(MonsterTest, KindsHaveTheirOwnImpactsAndSpecialEffects)
{
    m_Objects.CreatePlayer(50, 11, 10, 0, "target");
    struct Case {
        int nKind, nMotion;
        Codes points;
        std::vector<MonsterEffectCall> effects;
    } cases[] = {
        {69, 3, {6}, {}},
        {70, 3, {7, 9}, {}},
        {71, 3, {4, 8}, {}},
        {16, 5, {2}, {{10017, 1, 50, 0, 0, 0, 0, 0}}},
        {24, 5, {2}, {{10024, 1, 50, 5, 0, 0, 0, 0}}},
        // The four-word code-0 entry passes its flag; kind 60 in motion 5 one more.
        {60, 5, {2}, {{MEFFECT_ATTACK, 1, 50, 5, 0, 1, 1, 1}}},
        {60, 3, {2}, {{MEFFECT_ATTACK, 1, 50, 3, 0, 1, 1, 0}}},
        {4, 5, {2}, {{10005, 1, 0, 5, 0, 1, 0, 0}}},  // code 4 has no target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKind);
        CMonster* m = Spawn(1, 10, 10, c.nKind);
        m->m_pModel->m_List = c.nKind == 60 ? std::vector<uint16_t>{0, 1, 0, 7}
                              : c.nKind == 4 ? std::vector<uint16_t>{4}
                                             : std::vector<uint16_t>{};
        Forget();
        m->m_dwTargetId = 50;
        m->m_wDamage = 10;
        m->SetAction(c.nMotion);
        EXPECT_EQ(m_PointEffects.Types(), c.points);
        EXPECT_EQ(m_MonsterEffects.m_Calls, c.effects);
        m_Objects.RemoveMonster(1);
    }
}

TEST_F(MonsterTest, DeathWithAVariantFadesAndQueuesTheRemovalAtThreeSeconds)
{
    CMonster* m = Spawn(9, 5, 5);
    EXPECT_EQ(Occupancy(5, 5), 1);
    SRand(7);
    m->Die(1);
    EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_DEATH);
    EXPECT_EQ(m->m_cDeathVariant, 0);
    ASSERT_EQ(m_PointEffects.Types(), (Codes{0}));
    EXPECT_FLOAT_EQ(m_PointEffects.m_Calls[0].fHeight, 120.0f - 50.0f);
    EXPECT_EQ(m_PointEffects.m_Calls[0].wP1, 4);
    EXPECT_LT(m_PointEffects.m_Calls[0].wP2, 3);
    EXPECT_TRUE(m->m_pModel->m_DieModels[0].HasClip());
    // Dying again does nothing.
    Forget();
    m->Die(1);
    EXPECT_TRUE(m_PointEffects.m_Calls.empty());
    EXPECT_FALSE(m->IsTargetable());

    // The death clip (4 frames in 800 ms) ends: dead on its last frame, the cell freed.
    const DWORD dwStart = g_dwFrameTime;
    RunUntil(*m, dwStart + 780);
    EXPECT_FALSE(m->IsDead());
    RunUntil(*m, dwStart + 800);
    ASSERT_TRUE(m->IsDead());
    EXPECT_EQ(m->m_bCurFrame, 3);
    EXPECT_EQ(m->m_dwDeathTime, dwStart + 800);
    EXPECT_EQ(Occupancy(5, 5), 0);

    EXPECT_EQ(CMonster::DeathAlpha(1001), 170);
    EXPECT_EQ(CMonster::DeathAlpha(3000), 0);
    EXPECT_EQ(CMonster::DeathAlpha(90000), 0);
    RunUntil(*m, m->m_dwDeathTime + 2999);
    EXPECT_EQ(m_View.GetQueueSize(), 0u);
    RunUntil(*m, m->m_dwDeathTime + 3000);
    EXPECT_EQ(m->m_bRemoveMark, 1);
    RunUntil(*m, m->m_dwDeathTime + 3100);
    EXPECT_EQ(m_View.GetQueueSize(), 1u);  // queued once
    m_View.ProcessRemovals();
    EXPECT_EQ(m_Objects.FindMonster(9), nullptr);
    EXPECT_EQ(Occupancy(5, 5), 0);  // a dead monster's cell is not freed twice
}

TEST_F(MonsterTest, DeathVariantsFromTheServerAreChecked)
{
    struct Case {
        int nVariant;
        int8_t cChosen;
        size_t nBlood;
    } cases[] = {{0, -1, 0}, {-3, -1, 0}, {2, -1, 0}, {255, -1, 0}, {1, 0, 1}};
    int32_t id = 20;
    for (const Case& c : cases) {
        CMonster* m = Spawn(id++, 5, 5);
        Forget();
        m->Die(c.nVariant);
        EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_DEATH) << c.nVariant;
        EXPECT_EQ(m->m_cDeathVariant, c.cChosen) << c.nVariant;
        EXPECT_EQ(m_PointEffects.m_Calls.size(), c.nBlood) << c.nVariant;
        // Whatever the variant, the death plays out without reading past the death models.
        RunUntil(*m, g_dwFrameTime + 1000);
        EXPECT_TRUE(m->IsDead()) << c.nVariant;
    }
    // A chosen variant index past the kind's death models falls back to the first, at frame 0.
    CMonster* m = Spawn(id, 5, 5);
    m->Die(1);
    m->m_cDeathVariant = 9;
    m->m_bCurFrame = 2;
    m->Update();
    EXPECT_EQ(m->m_cDeathVariant, 0);
}

TEST_F(MonsterTest, LargeKindsMarkTheirNeighboursAndMoveTheMarksWithThem)
{
    CMonster* m = Spawn(3, 10, 10, KIND_GOLEM);
    const int around[5][2] = {{10, 10}, {10, 9}, {10, 11}, {9, 10}, {11, 10}};
    for (const auto& c : around) EXPECT_EQ(Occupancy(c[0], c[1]), 1) << c[0] << "," << c[1];
    // Ending actions re-marks at the current cell without stacking.
    m->EndAction();
    m->EndAction();
    for (const auto& c : around) EXPECT_EQ(Occupancy(c[0], c[1]), 1) << c[0] << "," << c[1];

    // A walk east lifts the marks; the end of the step marks around the new cell.
    m->m_StepList.Push(11, 10, 6);
    const DWORD dwStart = g_dwFrameTime;
    m->Update();
    EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_WALK);
    EXPECT_EQ(Occupancy(10, 9), 0);
    EXPECT_EQ(Occupancy(11, 10), 1);  // its own cell moved on the step's first frame
    EXPECT_EQ(Occupancy(10, 10), 0);
    RunUntil(*m, dwStart + 920);  // the golem's 900 ms per cell; the walk ends on the next frame
    EXPECT_EQ(m->m_nTileX, 11);
    const int after[5][2] = {{11, 10}, {11, 9}, {11, 11}, {10, 10}, {12, 10}};
    for (const auto& c : after) EXPECT_EQ(Occupancy(c[0], c[1]), 1) << c[0] << "," << c[1];
    EXPECT_EQ(m->m_wAnimationId == MONSTER_MOTION_IDLE || m->m_wAnimationId == MONSTER_MOTION_IDLE2, true);
    EXPECT_EQ(m->m_dwLastMoved, dwStart + 920);

    m_Objects.RemoveMonster(3);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(Occupancy(x, y), 0) << x << "," << y;

    // At the map's edge the neighbours outside the grid are skipped.
    Spawn(4, 0, 0, KIND_GOLEM);
    EXPECT_EQ(Occupancy(1, 0), 1);
    EXPECT_EQ(Occupancy(0, 1), 1);
}

TEST_F(MonsterTest, PendingMotionsWaitForTheWalkAndHitsWhileWalkingAreDropped)
{
    m_Objects.CreatePlayer(50, 14, 10, 0, "target");
    CMonster* m = Spawn(3, 10, 10);
    m->m_StepList.Push(11, 10, 6);
    m->m_StepList.Push(12, 10, 6);
    const DWORD dwStart = g_dwFrameTime;
    m->Update();
    m->m_dwTargetId = 50;
    m->SetAction(MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_WALK);
    EXPECT_EQ(m->m_bPendingAction, MONSTER_MOTION_ATTACK_FIRST);
    Forget();
    RunUntil(*m, dwStart + 1300);  // each step starts on the frame after the last ended
    EXPECT_EQ(m->m_nTileX, 12);
    EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_ATTACK_FIRST);
    EXPECT_EQ(m_PointEffects.Types(), (Codes{2}));

    // A hit pending while the walk goes on is dropped; OnHit acts only from idle.
    m->m_StepList.Push(13, 10, 6);
    m->m_StepList.Push(14, 10, 6);
    m->Update();
    m->OnHit();
    EXPECT_EQ(m->m_bPendingAction, 0);
    m->SetAction(MONSTER_MOTION_HIT);
    EXPECT_EQ(m->m_bPendingAction, MONSTER_MOTION_HIT);
    m->EndAction();
    EXPECT_EQ(m->m_bPendingAction, 0);
    EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_WALK);
    // Standing, a hit plays at once.
    m->m_StepList.Clear();
    m->EndAction();
    m->m_wAnimationId = MONSTER_MOTION_IDLE;
    m->OnHit();
    EXPECT_EQ(m->m_wAnimationId, MONSTER_MOTION_HIT);
}

TEST_F(MonsterTest, WadingSplashesOnEvenFramesOfTheWalk)
{
    CMonster* m = Spawn(3, 10, 10);
    m_Terrain.GetCellPtr(11, 10)->m_bGround = GROUND_WATER;
    m->m_StepList.Push(11, 10, 6);
    m->m_StepList.Push(12, 10, 6);
    const DWORD dwStart = g_dwFrameTime;
    RunUntil(*m, dwStart + 590);  // the walk clip: 4 frames in 600 ms, all on the wet cell
    // Frames 1, 2 and 3 came; only frame 2 is even.
    EXPECT_EQ(m_PointEffects.Types(), (Codes{5}));
    EXPECT_NEAR(m_PointEffects.m_Calls[0].fX, m->GetX(), 60.0f);
}

TEST_F(MonsterTest, StatusGroupsRefuseAReplacementAndClearingIsAlwaysAccepted)
{
    CMonster* m = Spawn(3, 10, 10);
    Forget();
    m->SetStatusFlags(0x40);
    EXPECT_EQ(m->m_dwStatus, 0x40u);
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{10026}));
    // 0x80 is of the same group: refused whole, even the bit of another group beside it.
    EXPECT_EQ(m->CanApplyStatus(0x80), 0);
    m->SetStatusFlags(0x80 | 0x2000);
    EXPECT_EQ(m->m_dwStatus, 0x40u);
    m->SetStatusFlags(0);
    EXPECT_EQ(m->m_dwStatus, 0u);
    // Bits without an effect are neither stored nor shown; the hold clears the path.
    Forget();
    m->m_StepList.Push(11, 10, 6);
    m->SetStatusFlags(0x1 | MONSTER_STATUS_HELD | 0x4000000);
    EXPECT_EQ(m->m_dwStatus, MONSTER_STATUS_HELD | 0x4000000u);
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{10035, 10032}));
    EXPECT_FALSE(m->m_StepList.HasSteps());
    // Held: the frame stands still.
    m->SetAction(MONSTER_MOTION_IDLE);
    m->m_bCurFrame = 1;
    RunUntil(*m, g_dwFrameTime + 3000);
    EXPECT_EQ(m->m_bCurFrame, 1);
}

TEST_F(MonsterTest, ClipsWithoutFramesOrTimeNeverDivideByZero)
{
    CMonster* bare = Spawn(3, 4, 4, KIND_BARE);
    ASSERT_TRUE(bare->m_pModel->IsLoaded());
    bare->SetAction(MONSTER_MOTION_ATTACK_FIRST);
    bare->m_StepList.Push(5, 4, 6);
    RunUntil(*bare, g_dwFrameTime + 1200);
    EXPECT_EQ(bare->m_nTileX, 5);  // it walks at its kind's step time though it has no clips
    EXPECT_EQ(bare->m_bCurFrame, 0);
    bare->Render();  // no device: nothing, and no crash
    bare->Die(1);
    RunUntil(*bare, g_dwFrameTime + 100);
    EXPECT_FALSE(bare->IsDead());  // no death clip: it stays dying until the server removes it

    // Four frames in 2 ms: one frame per ms.
    CMonster* quick = Spawn(4, 6, 6, KIND_QUICK);
    quick->SetAction(MONSTER_MOTION_IDLE);
    g_dwFrameTime += 3;
    quick->Update();
    EXPECT_EQ(quick->m_bCurFrame, 3);
    // Motions above 9 and motions without frames play motion 0.
    quick->SetAction(42);
    quick->Update();
    EXPECT_EQ(quick->m_wAnimationId, MONSTER_MOTION_IDLE);
}

TEST_F(MonsterTest, OutOfViewAndFormsAndLevels)
{
    CMonster* m = Spawn(3, 5, 5);
    m_Me.SetCell(50, 50);
    m->Update();
    EXPECT_EQ(m->m_bRemoveMark, 1);
    EXPECT_EQ(m_View.GetQueueSize(), 1u);
    m_View.ProcessRemovals();
    EXPECT_EQ(m_Objects.FindMonster(3), nullptr);

    m = Spawn(4, 5, 5);
    Forget();
    m->OnLevelUp();
    EXPECT_EQ(m->m_bLevel, 2);
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{MEFFECT_LEVEL_UP}));

    // Kind 52 in form 1 switches to its alternate set (the sample's special model) with a burst.
    CMonster* split = Spawn(5, 6, 6, 52);
    Forget();
    split->SetForm(1);
    EXPECT_EQ(split->m_bAltSet, 1);
    EXPECT_EQ(m_PointEffects.Types(), (Codes{15}));
    EXPECT_TRUE(split->m_pModel->m_Specials[0].HasClip());
    for (int nMotion : {MONSTER_MOTION_ATTACK_FIRST, -1, 300}) {  // not in the set: idle instead
        split->SetAction(nMotion);
        EXPECT_EQ(split->m_wAnimationId, MONSTER_MOTION_IDLE) << nMotion;
    }
    split->Update();
    split->BuildAltSkinFrame();
    Forget();
    split->SetForm(0);
    EXPECT_EQ(split->m_bAltSet, 0);
    EXPECT_EQ(m_MonsterEffects.Codes(), (Codes{MEFFECT_AURA}));
    // Dying switches it off as well.
    split->SetForm(1);
    split->Die(0);
    EXPECT_EQ(split->m_bAltSet, 0);
    EXPECT_EQ(split->m_wAnimationId, MONSTER_MOTION_DEATH);
}

}  // namespace
