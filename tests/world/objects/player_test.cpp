// Players: action sequences with their pending rules, animations by weapon kind, status words and
// their effects, attacks, skills (sent now or when the motion ends), pick-ups, speech, and the own
// player's stamina, tension, attack speed, path and free walking, warps on a fixture grid, and
// other players leaving the view window.

#include "tests/world/objects/player_fixture.h"

#include "shell/gfx/RenderList.h"
#include "world/map/ViewRange.h"
#include "world/objects/PlayerLabel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace playerfix;

// ---- actions ----------------------------------------------------------------------------------

TEST_F(PlayerTest, ActionSequencesKeepTheirPendingRules)
{
    // A row is the request and then the expected state. Rows of one case run on the same player,
    // so each starts from what the row before left: {5, 0, 7, 5} asks for 5 while 7 is waiting,
    // which starts 7 and leaves 5 waiting.
    struct Step {
        int action, force;
        int motion, pending;
    };
    struct Case {
        const char* name;
        bool walking, dead;
        std::vector<Step> steps;
    } cases[] = {
        {"walking: queued, swapped, death at once", true, false, {{7, 0, 1, 7}, {5, 0, 7, 5}, {6, 0, 6, 5}}},
        {"standing: each starts at once", false, false, {{7, 0, 7, 0}, {5, 0, 5, 0}, {1, 0, 1, 0}}},
        {"dead: refused unless forced", false, true, {{1, 0, 6, 0}, {1, 1, 1, 0}}},
        {"death motion refuses further actions", false, false, {{6, 0, 6, 0}, {5, 0, 6, 0}}},
    };
    for (const Case& c : cases) {
        CMyPlayer& me = MakeMe();
        // A queued step is enough to count as walking: the motion is still 1 when action 7 is made
        // to wait.
        if (c.walking) me.m_StepList.Push(3, 2, 6);
        if (c.dead) {
            me.m_wState |= GOSTATE_DEAD;
            me.m_bMotion = ACTION_DEATH;
        }
        // Death skips the queue but does not empty it, so the last walking row still expects 5 as
        // the pending action.
        for (const Step& s : c.steps) {
            me.SetAction(s.action, s.force);
            EXPECT_EQ(me.m_bMotion, s.motion) << c.name << " after " << s.action;
            EXPECT_EQ(me.m_bPendingAction, s.pending) << c.name << " after " << s.action;
        }
        if (c.dead) {
            EXPECT_FALSE(me.IsDead()) << "a forced action revives";
        }
    }
}

TEST_F(PlayerTest, AnimationsFollowWeaponKindAndBattleStance)
{
    // The second column is the weapon kind, not a weapon type. The battle stance matters for some
    // actions: action 1 with kind 0 gives animation 0 at rest and 2 in battle.
    struct Case {
        int action, weapon;
        bool battle;
        int animation;
    } cases[] = {
        {1, 0, false, 0},  {1, 0, true, 2},   {1, 10, true, 6},  {3, 4, false, 7}, {3, 5, true, 10},
        {4, 7, true, 13},  {5, 0, false, 40}, {5, 8, true, 44},  {6, 3, true, 46}, {7, 0, false, 14},
        {7, 12, false, 18}, {8, 12, false, 19}, {7, 13, true, 26}, {7, 11, false, 28}, {11, 0, false, 99},
        {2, 0, false, 33}, {10, 0, true, 33}, {1, 14, true, 33}, {7, 200, false, 33},  // kept: the current id
    };
    CMyPlayer& me = MakeMe();
    for (const Case& c : cases) {
        // 33 is a marker that no table row produces. Getting it back shows that a combination
        // without an animation of its own, such as kind 14 or 200, returns the current id instead
        // of reading past a table.
        me.m_wAnimationId = 33;
        me.m_bWeaponKind = uint8_t(c.weapon);
        me.m_wState = c.battle ? GOSTATE_BATTLE : 0;
        EXPECT_EQ(me.GetAnimationId(c.action), c.animation) << c.action << " w" << c.weapon << " b" << c.battle;
    }
}

TEST_F(PlayerTest, WeaponKindComesFromBothHands)
{
    // A single weapon's kind is its type plus one, so a type-0 sword gives 1, and 0 is left for
    // bare hands. Kinds 12 and 13 exist just for pairs. The last column checks that the kind
    // reaches the animation choice.
    struct Case {
        uint16_t right, left;
        int kind, attack;
    } cases[] = {
        {kSword, kDagger, 12, 18},        // two type-0 weapons
        {kSword, kShield, 13, 26},        // a type-3 left hand
        {kSword, kBow, 1, 16},            // any other left type keeps the right hand's kind
        {ITEM_CODE_NONE, kDagger, 1, 16},  // the left hand alone
        {ITEM_CODE_NONE, ITEM_CODE_NONE, 0, 14},
    };
    for (const Case& c : cases) {
        // A new player for each case, so that no weapon of the case before stays in a hand.
        CMyPlayer& me = MakeMe();
        if (c.right != ITEM_CODE_NONE) Equip(me, c.right, EQUIP_RIGHT_HAND);
        if (c.left != ITEM_CODE_NONE) Equip(me, c.left, EQUIP_LEFT_HAND);
        EXPECT_EQ(me.m_bWeaponKind, c.kind) << c.right << "/" << c.left;
        EXPECT_EQ(me.GetAnimationId(ACTION_ATTACK1), c.attack) << c.right << "/" << c.left;
    }
    // Taking the left weapon off gives the right hand's kind back.
    CMyPlayer& me = MakeMe();
    // The pair makes kind 12; without the dagger the sword alone must give 1 again.
    Equip(me, kSword, EQUIP_RIGHT_HAND);
    Equip(me, kDagger, EQUIP_LEFT_HAND);
    CItem out;
    // With 0 as the last argument EquipItem takes the item off and hands it back through the first
    // one.
    EXPECT_EQ(me.EquipItem(&out, EQUIP_LEFT_HAND, 0), 1);
    EXPECT_EQ(out.m_ItemData.m_wCode, kDagger);
    EXPECT_EQ(me.m_bWeaponKind, 1);
}

TEST_F(PlayerTest, OtherPlayersRefuseEquipmentOutsideItsSlotOrTable)
{
    COtherPlayer& other = MakeOther(9, 3, 3);
    // The refusals cover a wrong slot (the sword on 0, the helmet on 3), rows the tables do not
    // have (weapon 40, armour 900), and the slot numbers just outside the range on both sides.
    struct Case {
        uint16_t code;
        int slot, result;
    } cases[] = {
        {kSword, EQUIP_RIGHT_HAND, 1}, {kSword, 0, 0},  {uint16_t(40 << 6 | 0), EQUIP_LEFT_HAND, 0},
        {kHelmet, 0, 1},               {kHelmet, 3, 0}, {kCloak, 5, 1},
        {uint16_t(900 << 6 | 1), 0, 0}, {kRing, 9, 1},  {kSword, EQUIP_SLOT_COUNT, 0}, {kSword, -1, 0},
    };
    for (const Case& c : cases) {
        CItem item = MakeItem(c.code);
        EXPECT_EQ(other.EquipItem(&item, c.slot, 1), c.result) << c.code << " slot " << c.slot;
    }
    // All cases ran on one player, so this also shows that refusing armour 900 on slot 0 left the
    // helmet there.
    EXPECT_EQ(other.m_abEquipped[0], 1);
    EXPECT_EQ(other.m_abEquipped[3], 0);
    // The own player takes what the server puts on it.
    CMyPlayer& me = MakeMe();
    // The same sword on the same slot was refused for the other player above.
    CItem sword = MakeItem(kSword);
    EXPECT_EQ(me.EquipItem(&sword, 0, 1), 1);
}

// ---- status -----------------------------------------------------------------------------------

TEST_F(PlayerTest, StatusMasksAreRefusedAcrossAGroupAndStartTheirEffects)
{
    CMyPlayer& me = MakeMe();
    // The return value is the status word now in force when the change is accepted.
    EXPECT_EQ(me.SetStatusFlags(PSTATUS_1024), PSTATUS_1024);
    ASSERT_NE(me.m_apFixedEffects[FIXED_STATUS], nullptr);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_STATUS]->m_nType, CEFFECT_STATUS_1024);
    // 512 while 1024 is set and nothing shared: refused as a whole.
    EXPECT_EQ(me.SetStatusFlags(PSTATUS_512 | 64), 0u);
    EXPECT_EQ(me.m_dwStatus, PSTATUS_1024);
    EXPECT_EQ(me.m_apEffects[13], nullptr);
    // Sharing a bit lets the group change.
    EXPECT_EQ(me.SetStatusFlags(PSTATUS_1024 | PSTATUS_512), PSTATUS_1024 | PSTATUS_512);
    // 1024 ending does not take the effect 512 put in the shared slot.
    EXPECT_EQ(me.SetStatusFlags(PSTATUS_512), PSTATUS_512);
    ASSERT_NE(me.m_apFixedEffects[FIXED_STATUS], nullptr);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_STATUS]->m_nType, CEFFECT_STATUS_512);
    // Clearing everything is accepted even though 0 shares no bit with 512.
    EXPECT_EQ(me.SetStatusFlags(0), 0u);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_STATUS], nullptr);

    // Tension: one effect however often the bit comes; clearing deletes it.
    EXPECT_EQ(me.SetStatusFlags(PSTATUS_TENSION1), PSTATUS_TENSION1);
    // The address is kept to prove later that the same effect object lives on, not an equal new
    // one.
    CCharacterEffect* pFirst = me.m_apFixedEffects[FIXED_TENSION];
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_anParams[0], 1);
    // An unrelated bit changes the word while the tension bit stays set, so the running effect
    // must not be started again.
    me.SetStatusFlags(PSTATUS_TENSION1 | 0x80000000u);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_TENSION], pFirst);
    EXPECT_TRUE(me.IsInBattle());
    me.SetStatusFlags(0);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_TENSION], nullptr);
    EXPECT_FALSE(me.IsInBattle());

    // Slot effects start on set; clearing the bit leaves them to end by themselves.
    me.SetStatusFlags(64 | 0x8000);
    ASSERT_NE(me.m_apEffects[13], nullptr);
    ASSERT_NE(me.m_apEffects[18], nullptr);
    me.SetStatusFlags(0);
    EXPECT_NE(me.m_apEffects[13], nullptr);
    // Times are indexed by bit number: 64 is bit 6. The clock has not moved since the bit was set,
    // so this does not tell setting and clearing apart.
    EXPECT_EQ(me.m_adwStatusTimes[6], g_dwFrameTime);
}

TEST_F(PlayerTest, StunAndFreezeStopTheOwnWalkOnly)
{
    CMyPlayer& me = MakeMe();
    COtherPlayer& other = MakeOther(9, 4, 4);
    // A step is queued first, so the test can see whether a status drops it.
    other.m_StepList.Push(4, 5, 4);
    other.SetStatusFlags(PSTATUS_STUN);
    EXPECT_EQ(m_Mouse.m_bWalkEnabled, 1) << "another player's stun leaves the own walk alone";
    EXPECT_TRUE(other.m_StepList.HasSteps());
    ASSERT_NE(other.m_apEffects[27], nullptr);

    // Both the queue and the flag are set, because a stun must end the step under way as well as
    // the ones to come.
    me.m_StepList.Push(3, 2, 6);
    me.m_bStepping = 1;
    me.SetStatusFlags(PSTATUS_STUN);
    EXPECT_EQ(m_Mouse.m_bWalkEnabled, 0);
    EXPECT_FALSE(me.m_StepList.HasSteps());
    EXPECT_EQ(me.m_bStepping, 0);
    me.m_bMotion = ACTION_HIT;
    me.OnActionEnd();  // a stunned player's motions end in idle
    EXPECT_EQ(me.m_bMotion, ACTION_IDLE);
    // Ending the stun must switch the mouse walk on again, otherwise the player could not move any
    // more.
    me.SetStatusFlags(0);
    EXPECT_EQ(m_Mouse.m_bWalkEnabled, 1);

    // Unlike the stun, a freeze does drop another player's steps, but it leaves the own mouse walk
    // alone.
    other.SetStatusFlags(PSTATUS_FROZEN);
    EXPECT_FALSE(other.m_StepList.HasSteps());
    ASSERT_NE(other.m_apEffects[21], nullptr);
    EXPECT_EQ(other.m_apEffects[21]->m_pOwner, &me) << "the freeze effect follows the own player";
    EXPECT_EQ(m_Mouse.m_bWalkEnabled, 1);
}

TEST_F(PlayerTest, EffectSlotsKeepTheFirstOfAType)
{
    CMyPlayer& me = MakeMe();
    me.AddEffectList(me.MakeEffect(13));
    CCharacterEffect* pFirst = me.m_apEffects[13];
    // The later effect gives way to the one in the slot; the comparison of addresses shows that
    // the first was not replaced.
    me.AddEffectList(me.MakeEffect(13));
    EXPECT_EQ(me.m_apEffects[13], pFirst);
    // None of these three calls may write outside the slots or fail on a null effect.
    me.AddEffectList(me.MakeEffect(33));  // beyond the slots: released and deleted
    me.AddEffectList(me.MakeEffect(-1));
    me.AddEffectList(nullptr);
    me.DestroyEffectList();
    EXPECT_EQ(me.m_apEffects[13], nullptr);
    // Effects that end by themselves are gone after one update; the tension stays.
    me.AddEffectList(me.MakeEffect(16));
    // The tension sits in the fixed slots, not in the numbered ones, and runs until its status is
    // cleared.
    me.StartTension(2);
    me.Update();
    EXPECT_EQ(me.m_apEffects[16], nullptr);
    EXPECT_NE(me.m_apFixedEffects[FIXED_TENSION], nullptr);
}

// ---- attacks and skills -----------------------------------------------------------------------

TEST_F(PlayerTest, AttackSendsFacesAndSwings)
{
    CMyPlayer& me = MakeMe(2, 2);
    // Two cells to the right of the player, which leaves cell (3, 2) between them for the wall
    // further down.
    MakeMonster(50, 4, 2);
    Equip(me, kSword, EQUIP_RIGHT_HAND);
    ASSERT_EQ(me.Attack(50, OT_MONSTER, ACTION_ATTACK1, 0, 0, 0), 1);
    EXPECT_EQ(me.m_bMotion, ACTION_ATTACK1);
    EXPECT_TRUE(me.IsInBattle());
    ASSERT_EQ(m_Services.m_Sent.size(), 1u);
    // The first number is the animation, 16 for a single sword, and the second the action. The
    // third is 255 here, where a skill request carries the skill number.
    EXPECT_EQ(m_Services.m_Sent[0], "action 16 7 255 0 0");
    EXPECT_EQ(m_Services.m_Calls[0], "mastery 1");
    EXPECT_EQ(me.m_wTension, 1);
    // 270 degrees faces towards growing x, so the player turned to the monster before swinging.
    EXPECT_NEAR(me.m_fHeading, 270.0f, 0.01f);
    ASSERT_NE(me.m_apFixedEffects[FIXED_SWING], nullptr);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_SWING]->m_nType, CEFFECT_SWING);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_SWING]->m_anParams[1], HAND_EMPTY_INDEX);

    // A missing target or one behind a wall is refused; while 7 is pending a second attack too.
    EXPECT_EQ(me.Attack(51, OT_MONSTER, ACTION_ATTACK1, 0, 0, 0), 0);
    // Cell (3, 2) lies on the straight line between the player and the monster.
    m_Terrain.GetCellPtr(3, 2)->m_bBlocked = 1;
    EXPECT_EQ(me.Attack(50, OT_MONSTER, ACTION_ATTACK1, 0, 0, 0), 0);
    me.m_bPendingAction = ACTION_ATTACK2;
    EXPECT_EQ(me.SetTargetAction(50, ACTION_ATTACK1, 0, 0, 0), 0);
    // The last argument forces the action past the pending attack that refused it one line above.
    EXPECT_EQ(me.SetTargetAction(50, ACTION_ATTACK1, 0, 0, 1), 1);
}

TEST_F(PlayerTest, SkillRequestsGoNowOrWhenTheMotionEnds)
{
    // The first value is the animation and the last the wait in ms before the next attack. Skills
    // 6 and 7 have a 1 in the fifth place, which holds the request back until the motion ends; the
    // second value 2 of skill 7 aims it at a cell.
    m_Services.m_Skills[5] = PlayerSkillInfo{60, 0, 0, 0, 0, 0, 800};
    m_Services.m_Skills[6] = PlayerSkillInfo{60, 0, 0, 0, 1, 0, 800};
    m_Services.m_Skills[7] = PlayerSkillInfo{60, 2, 0, 1, 1, 1, 800};
    m_Services.m_Skills[88] = PlayerSkillInfo{60, 0, 1, 0, 0, 0, 800};
    CMyPlayer& me = MakeMe(2, 2);
    COtherPlayer& other = MakeOther(9, 3, 3);

    ASSERT_EQ(me.Attack(9, OT_OTHER_PLAYER, ACTION_SKILL, 5, 2, 0), 1);
    EXPECT_EQ(m_Services.m_Sent, std::vector<std::string>{"action 60 9 5 1 0"});
    EXPECT_EQ(m_Services.m_Calls, (std::vector<std::string>{"use 5", "mana 5"}));
    EXPECT_EQ(me.m_wAnimationId, 60);
    // The request already went out at the start, so the end of the motion must not send it a
    // second time.
    me.OnActionEnd();
    EXPECT_EQ(m_Services.m_Sent.size(), 1u);
    EXPECT_EQ(me.m_wCurrentSkill, 5);
    EXPECT_EQ(me.m_dwLastAttack, g_dwFrameTime);
    EXPECT_FALSE(me.CanAttack());
    // The wait ends at exactly 800 ms, not one later.
    Advance(800);
    EXPECT_TRUE(me.CanAttack());

    // Deferred: nothing at the start, the stored request at the end of the motion.
    m_Services.m_Sent.clear();
    ASSERT_EQ(me.Attack(9, OT_OTHER_PLAYER, ACTION_SKILL, 6, 1, 0), 1);
    EXPECT_TRUE(m_Services.m_Sent.empty());
    // OnActionEnd is called by hand here; no time has to pass for the stored request to go out.
    me.OnActionEnd();
    EXPECT_EQ(m_Services.m_Sent, std::vector<std::string>{"action 60 9 6 1 0"});

    // Type 2 aims at the target's cell; the effect shows at once (byte 422).
    m_Services.m_Sent.clear();
    m_Services.m_Effects.clear();
    me.m_wState |= STATE_PK_MODE;
    ASSERT_EQ(me.Attack(9, OT_OTHER_PLAYER, ACTION_SKILL, 7, 1, 0), 1);
    EXPECT_EQ(m_Services.m_Effects, std::vector<std::string>{"skill 7 1 77 9 1"});
    // Moving the target between start and end tells the two possible cells apart: the request must
    // still say 3 3, not 5 3.
    other.m_nTileX = 5;  // the stored cell is the one of the start
    me.OnActionEnd();
    EXPECT_EQ(m_Services.m_Sent, std::vector<std::string>{"targets 60 9 7 3 3 1"});

    // A map cell within sight.
    m_Services.m_Sent.clear();
    // A cell target packs x into the low 16 bits and y into the high ones: 4 | 2 << 16 is cell (4,
    // 2), seen again as "4 2" in the request.
    ASSERT_EQ(me.Attack(uint32_t(4 | (2 << 16)), TARGET_KIND_CELL, ACTION_SKILL, 5, 1, 0), 1);
    EXPECT_EQ(m_Services.m_Sent, std::vector<std::string>{"targets 60 9 5 4 2 1"});
    EXPECT_NEAR(me.m_fHeading, 270.0f, 0.01f);

    // Skill 88 puts its status on the target player.
    ASSERT_EQ(me.Attack(9, OT_OTHER_PLAYER, ACTION_SKILL, 88, 1, 0), 1);
    EXPECT_TRUE(other.HasStatus(PSTATUS_512));
    ASSERT_NE(other.m_apFixedEffects[FIXED_STATUS], nullptr);
    EXPECT_EQ(other.m_apFixedEffects[FIXED_STATUS]->m_nType, CEFFECT_STATUS_512);

    // A skill the table does not hold plays its motion and asks nothing.
    m_Services.m_Sent.clear();
    // Skill 120 was never added to the services, so GetSkillInfo returns 0 for it.
    ASSERT_EQ(me.Attack(9, OT_OTHER_PLAYER, ACTION_SKILL, 120, 1, 0), 1);
    EXPECT_TRUE(m_Services.m_Sent.empty());
    EXPECT_EQ(me.m_bMotion, ACTION_SKILL);
}

TEST_F(PlayerTest, PickUpsAskForTheRightCellOrSayWhyNot)
{
    // dx is how far right of the player the item lies, and stackAt the inventory cell that already
    // holds ten potions, or -1. Five more make 15 and join the stack; 25 more would make 35 and
    // need a free cell. Gold asks for cell 255 with or without room, and joining a stack needs no
    // free cell either.
    struct Case {
        const char* name;
        uint16_t code;
        uint32_t count;
        int dx, freeCell, pending, stackAt;
        std::vector<std::string> sent;
        std::vector<int> lines;
        int motion;
    } cases[] = {
        {"two cells away", kPotion, 1, 2, 3, 0, -1, {}, {}, ACTION_IDLE},
        {"gold without room", kGold, 100, 1, -1, 0, -1, {"pickup 255 0"}, {}, ACTION_IDLE},
        {"gold with room", kGold, 100, 0, 4, 0, -1, {"pickup 255 0"}, {}, ACTION_IDLE},
        {"ring into a cell", kRing, 1, 1, 3, 0, -1, {"pickup 3 0"}, {}, ACTION_IDLE},
        {"potion onto its stack", kPotion, 5, 0, 3, 0, 5, {"stack 5"}, {}, ACTION_IDLE},
        {"potion, stack too full", kPotion, 25, 0, 3, 0, 5, {"pickup 3 0"}, {}, ACTION_IDLE},
        {"potion, no room, no stack", kPotion, 1, 0, -1, 0, -1, {}, {211}, ACTION_IDLE},
        {"potion, no room, stack", kPotion, 1, 0, -1, 0, 5, {"stack 5"}, {}, ACTION_IDLE},
        {"ring, no room", kRing, 1, 0, -1, 0, -1, {}, {212}, ACTION_IDLE},
        {"request pending", kRing, 1, 0, 3, 1, -1, {}, {}, ACTION_PICKUP},
    };
    for (const Case& c : cases) {
        // Assigned into the same object, so the global pointer stays valid while requests, lines
        // and ground items of the last case are dropped.
        m_Services = CFakePlayerServices{};
        m_Services.m_nFreeCell = c.freeCell;
        m_Services.m_bPending = c.pending;
        CMyPlayer& me = MakeMe(2, 2);
        if (c.stackAt >= 0) me.m_aInventory[c.stackAt] = MakeItem(kPotion, 10);
        CItem ground = MakeItem(c.code, c.count, 2 + c.dx, 2);
        m_Services.m_LandItems[900] = &ground;
        // The target must be set first: the whole pick-up is decided inside SetAction, without an
        // Update.
        me.m_dwTargetId = 900;
        me.SetAction(ACTION_PICKUP);
        EXPECT_EQ(m_Services.m_Sent, c.sent) << c.name;
        EXPECT_EQ(m_Services.m_Lines, c.lines) << c.name;
        EXPECT_EQ(me.m_bMotion, c.motion) << c.name;
        // The pending flag must rise exactly when a request went out, or stay up if it was up
        // before. A refusal that raised it would block later pick-ups.
        EXPECT_EQ(m_Services.m_bPending, c.pending || !c.sent.empty()) << c.name;
    }
}

TEST_F(PlayerTest, PendingHitDuringAWalkIsDroppedAndTheWalkGoesOn)
{
    CMyPlayer& me = MakeMe();
    // The step still in the list is what makes the end of the motion go on walking instead of
    // playing the hit.
    me.m_StepList.Push(3, 2, 6);
    me.m_bMotion = ACTION_WALK;
    me.m_bPendingAction = ACTION_HIT;
    me.OnActionEnd();
    EXPECT_EQ(me.m_bMotion, ACTION_WALK);
    EXPECT_EQ(me.m_bPendingAction, ACTION_WALK) << "the walk waits for the next end of motion";
    // With no steps left the same call falls back to idle, and either idle motion will do.
    me.m_StepList.Clear();
    me.m_bPendingAction = 0;
    me.m_bMotion = ACTION_HIT;
    me.OnActionEnd();
    EXPECT_TRUE(me.m_bMotion == ACTION_IDLE || me.m_bMotion == ACTION_IDLE2);
}

TEST_F(PlayerTest, SpeechShowsForEightSecondsAndHidesTheLabel)
{
    CMyPlayer& me = MakeMe();
    // Longer than the buffer on purpose: 120 letters are cut to 79, which leaves room for the
    // closing zero.
    const std::string longText(120, 'a');
    me.SetSpeech(longText.c_str(), 0xFFFF);
    EXPECT_EQ(std::strlen(me.m_szSpeech), 79u);
    // The last millisecond of the duration still shows the text and the next one hides it. The
    // flag is brought up to date by RenderSpeech, so each check needs a call first.
    Advance(SPEECH_DURATION);
    me.RenderSpeech();
    EXPECT_EQ(me.m_bSpeechShowing, 1);
    Advance(1);
    me.RenderSpeech();
    EXPECT_EQ(me.m_bSpeechShowing, 0);
}

TEST_F(PlayerTest, DeadPoseShowsTheLastDeathFrame)
{
    CMyPlayer& me = MakeMe();
    me.m_StepList.Push(3, 2, 6);
    // Steps, tension status and gauge are all filled, so the pose has something to clear.
    me.SetStatus(PSTATUS_TENSION2);
    me.m_wTension = 500;
    me.SetDeadPose();
    EXPECT_TRUE(me.IsDead());
    EXPECT_EQ(me.m_wAnimationId, ANIM_DEATH);
    // The fixture's death clip has five frames, counted from 0.
    EXPECT_EQ(me.m_bCurFrame, 4);
    EXPECT_EQ(me.m_wTension, 0);
    EXPECT_FALSE(me.HasStatus(PSTATUS_TENSION_ANY));
}

// ---- the own player -----------------------------------------------------------------------------

TEST_F(PlayerTest, StaminaDrainsOnlyOnCombatMapsAndRefills)
{
    // A tick takes 1 from a running player and gives 2 to a resting one. From 255, 254 ticks leave
    // 1 and one more ends the run; from 0, 128 ticks would give 256 and stop at 255. Ten ticks
    // turn 100 into 120.
    struct Case {
        int map;
        int ticks;
        bool running;
        int staminaBefore, staminaAfter;
        bool stillRunning;
    } cases[] = {
        {1, 254, true, 255, 1, true},   {1, 255, true, 255, 0, false},  // drops to walking
        {0, 300, true, 255, 255, true},                                  // a town: no change
        {0, 300, true, 40, 40, true},   {1, 128, false, 0, 255, false},  // refilled
        {1, 10, false, 100, 120, false},
    };
    for (const Case& c : cases) {
        m_Account.m_byMap = BYTE(c.map);
        CMyPlayer& me = MakeMe();
        me.m_bStamina = uint8_t(c.staminaBefore);
        if (c.running) me.m_wState |= GOSTATE_RUNNING;
        for (int i = 0; i < c.ticks; ++i) {
            // One millisecond above the 250 ms interval, so each Update is exactly one tick.
            Advance(251);
            me.Update();
        }
        EXPECT_EQ(me.m_bStamina, c.staminaAfter) << c.map << " " << c.ticks;
        EXPECT_EQ(me.IsRunning(), c.stillRunning) << c.map << " " << c.ticks;
    }
    // 250 ms exactly is no tick.
    CMyPlayer& me = MakeMe();
    me.m_bStamina = 10;
    // Stamped with the current time, so that exactly 250 ms have passed at the next Update.
    me.m_dwLastStaminaTick = g_dwFrameTime;
    Advance(250);
    me.Update();
    EXPECT_EQ(me.m_bStamina, 10);
}

TEST_F(PlayerTest, TensionStopsAt1200AndStartsLevelThreeOnce)
{
    CMyPlayer& me = MakeMe();
    // 399 calls leave the button untouched at -1, and call 400 enables it.
    for (int i = 0; i < 399; ++i) me.AddTension(0);
    EXPECT_EQ(m_Services.m_nTensionButton, -1);
    me.AddTension(0);
    EXPECT_EQ(m_Services.m_nTensionButton, 1);
    // Calls with 1 fill the gauge faster, by 2 or more each, since 400 of them must carry it from
    // 400 to 1200. Once level 3 has started, further calls add nothing, so there is one request
    // and the gauge stays at 0.
    for (int i = 0; i < 400; ++i) me.AddTension(1);
    EXPECT_EQ(m_Services.m_Sent, std::vector<std::string>{"tension 3"});
    EXPECT_EQ(me.m_wTension, 0);
    EXPECT_TRUE(me.HasStatus(PSTATUS_TENSION3));
    EXPECT_EQ(m_Services.m_nTensionButton, 0);
    ASSERT_NE(me.m_apFixedEffects[FIXED_TENSION], nullptr);
    EXPECT_EQ(me.m_apFixedEffects[FIXED_TENSION]->m_anParams[0], 3);
    // The effect runs from player 77 to the same player, at level 3.
    EXPECT_EQ(m_Services.m_Effects, std::vector<std::string>{"skill 200 3 77 77 0"});

    // While a level is active the gauge stands still.
    CMyPlayer& other = MakeMe();
    other.SetStatus(PSTATUS_TENSION1);
    other.m_wTension = 10;
    other.AddTension(1);
    EXPECT_EQ(other.m_wTension, 10);
    other.ClearStatus(PSTATUS_TENSION1);
    // One below the limit: the next gain would pass 1200, and the overshoot must still start the
    // level.
    other.m_wTension = 1199;
    other.AddTension(1);
    EXPECT_EQ(other.m_wTension, 0) << "capped at 1200, which starts level 3";
}

TEST_F(PlayerTest, AttackSpeedIsClampedToItsTable)
{
    // The delay is the speed times 150 ms: 12 gives 1800. A sum of 17 is held at 15, which gives
    // 2250, and the bow's -13 is held at 0 with no delay at all.
    struct Case {
        uint16_t right, left;
        int speed;
        uint32_t delay;
    } cases[] = {
        {kSword, kDagger, 15, 2250},               // 7 + 5 + 5 = 17
        {kBow, ITEM_CODE_NONE, 0, 0},              // 7 - 20
        {kSword, ITEM_CODE_NONE, 12, 1800},        // 7 + 5
        {ITEM_CODE_NONE, ITEM_CODE_NONE, 5, 750},  // bare hands of class 0
    };
    for (const Case& c : cases) {
        CMyPlayer& me = MakeMe();
        if (c.right != ITEM_CODE_NONE) Equip(me, c.right, EQUIP_RIGHT_HAND);
        if (c.left != ITEM_CODE_NONE) Equip(me, c.left, EQUIP_LEFT_HAND);
        me.UpdateAttackSpeed();
        EXPECT_EQ(me.m_bAttackSpeed, c.speed) << c.right << "/" << c.left;
        EXPECT_EQ(me.m_dwAttackDelay, c.delay) << c.right << "/" << c.left;
    }
}

TEST_F(PlayerTest, StepPathSendsOnceAndWalksCellByCell)
{
    CMyPlayer& me = MakeMe(2, 2);
    // The third number is the direction: 6 is one cell right, 4 one cell down and 5 the diagonal
    // between them. It must match the cells, as each step starts where the last one ended.
    me.m_StepList.Push(3, 2, 6);
    me.m_StepList.Push(4, 3, 5);
    me.Update();
    EXPECT_EQ(m_Services.m_Sent, std::vector<std::string>{"path 2 2 2"});
    EXPECT_EQ(me.m_nTileX, 3) << "the tile is the step's at its start";
    EXPECT_EQ(me.m_bMotion, ACTION_WALK);
    const float fStep = me.m_fStepTime;
    EXPECT_EQ(fStep, 800.0f) << "speed class 4 of the kind";
    // Half of 800 ms covers half of a cell, 60 of its 120 units.
    Advance(uint32_t(fStep / 2));
    me.Update();
    EXPECT_NEAR(me.GetX(), CellCenterX(2) + 60.0f, 0.5f);
    Advance(uint32_t(fStep / 2));
    me.Update();
    EXPECT_NEAR(me.GetX(), CellCenterX(3), 0.5f);
    // A new step starts on an Update after the previous one has arrived.
    Advance(1);
    me.Update();  // the diagonal step
    // A diagonal step takes as long as a straight one, although it is the longer way.
    Advance(uint32_t(fStep));
    me.Update();
    EXPECT_NEAR(me.GetX(), CellCenterX(4), 0.5f);
    EXPECT_NEAR(me.GetZ(), CellCenterZ(3), 0.5f);
    // The finished step leaves the list on the Update after the arrival.
    Advance(1);
    me.Update();
    EXPECT_FALSE(me.m_StepList.HasSteps());
    EXPECT_EQ(m_Services.m_Sent.size(), 1u);

    // The last step onto an occupied cell is not taken.
    m_Terrain.GetCellPtr(5, 3)->m_bOccupancy = 1;
    me.m_StepList.Push(5, 3, 6);
    me.Update();
    EXPECT_FALSE(me.m_StepList.HasSteps());
    EXPECT_EQ(me.m_nTileX, 4);
}

TEST_F(PlayerTest, WarpZonesChangeTheMapUnlessAPickUpIsAwaited)
{
    struct Case {
        uint8_t zone;
        bool warps;
    } cases[] = {{1, true}, {2, false}, {3, false}, {255, false}};  // enabled, disabled, beyond the list
    for (const Case& c : cases) {
        // Redrawn for each case, so that the zone set in the case before is gone.
        FillCells(m_Terrain, {"........", "........", "........", "........", "........", "........"});
        m_Account.m_byMap = 0;
        // A warp leaves the mouse busy and its walk switched off, so both are put back before each
        // case.
        m_Mouse.m_bWalkEnabled = 1;
        m_Mouse.m_bBusy = 0;
        m_Services = CFakePlayerServices{};
        CMyPlayer& me = MakeMe(2, 2);
        m_Terrain.GetCellPtr(3, 2)->m_bZone = c.zone;
        me.m_StepList.Push(3, 2, 6);
        // The second step shows that a warp throws away the rest of the path; zones without a warp
        // let the walk go on.
        me.m_StepList.Push(4, 2, 6);
        me.Update();
        if (!c.warps) {
            EXPECT_EQ(me.m_nTileX, 3) << int(c.zone);
            EXPECT_EQ(m_Account.m_byMap, 0) << int(c.zone);
            continue;
        }
        EXPECT_EQ(m_Services.m_Sent, (std::vector<std::string>{"path 2 2 2", "field 0"}));
        EXPECT_EQ(m_Account.m_byMap, 1);
        // The target cell comes from the first warp of the fixture, not from the path.
        EXPECT_EQ(me.m_nTileX, 7);
        EXPECT_EQ(me.m_nTileY, 8);
        EXPECT_EQ(m_Mouse.m_bWalkEnabled, 0);
        EXPECT_EQ(m_Mouse.m_bBusy, 1);
        EXPECT_FALSE(me.m_StepList.HasSteps());
        EXPECT_EQ(m_Services.m_Calls.back(), "minimap 0 1");
    }

    // A pending pick-up holds the walk on the warp step, then the warp goes.
    FillCells(m_Terrain, {"........", "........", "........", "........", "........", "........"});
    m_Account.m_byMap = 0;
    m_Services = CFakePlayerServices{};
    m_Services.m_bPending = 1;
    CMyPlayer& me = MakeMe(2, 2);
    m_Terrain.GetCellPtr(3, 2)->m_bZone = 1;
    me.m_StepList.Push(3, 2, 6);
    // The three rounds last 1500 ms, nearly twice a step's 800, so the step would have been done
    // long ago if it were not held back. It must stay in the list, because the warp needs it
    // later.
    for (int i = 0; i < 3; ++i) {
        me.Update();
        Advance(500);
    }
    EXPECT_EQ(me.m_nTileX, 2);
    EXPECT_TRUE(me.m_StepList.HasSteps());
    EXPECT_EQ(m_Account.m_byMap, 0);
    m_Services.m_bPending = 0;
    me.Update();
    EXPECT_EQ(m_Account.m_byMap, 1);
    EXPECT_EQ(me.m_nTileX, 7);
}

TEST_F(PlayerTest, FreeWalkStopsAtBlockedCellsAndTheGridEdge)
{
    FillCells(m_Terrain, {"........", "...#....", "........", "........"});
    // The wall at (3, 1) is the next cell to the right.
    CMyPlayer& me = MakeMe(2, 1);
    me.m_fStepTime = 1000;
    m_Mouse.m_nX = 1000;  // right of the centre: east
    m_Mouse.m_nY = 384;
    me.BeginFreeMove();
    // Half of the 1000 ms step would carry the player 60 units, up to the wall's cell.
    Advance(500);
    me.MoveFree(1000);
    EXPECT_NEAR(me.m_fHeading, 270.0f, 0.01f);
    EXPECT_NEAR(me.GetX(), CellCenterX(2), 0.01f) << "the step into the wall is refused";
    // A refused move also restarts the step's clock. Otherwise the 500 ms spent against the wall
    // would be added to the next move as a jump.
    EXPECT_EQ(me.m_dwStepStart, g_dwFrameTime);
    m_Mouse.m_nX = 512;
    m_Mouse.m_nY = 700;  // below: south, and the turn goes on while blocked
    Advance(200);
    me.MoveFree(1000);
    EXPECT_NEAR(me.m_fHeading, 0.0f, 0.01f);
    // 200 of 1000 ms make 24 of the cell's 120 units. Z falls while the cell's y grows, hence the
    // minus.
    EXPECT_NEAR(me.GetZ(), CellCenterZ(1) - 24.0f, 0.01f);
    // With the 24 units from before, 400 ms more make 72, past the 60 that separate the centre
    // from the next cell. The tile changes there, and the one "step 4" is sent at that crossing.
    Advance(400);
    me.MoveFree(1000);
    EXPECT_EQ(me.m_nTileY, 2);
    EXPECT_EQ(m_Services.m_Sent, std::vector<std::string>{"step 4"});

    // At the grid's edges nothing outside is read and nothing moves.
    struct Edge {
        int x, y, mouseX, mouseY;
    } edges[] = {{0, 1, 0, 384}, {7, 1, 1023, 384}, {2, 0, 512, 0}, {2, 3, 512, 767}};
    for (const Edge& e : edges) {
        CMyPlayer& p = MakeMe(e.x, e.y);
        m_Mouse.m_nX = e.mouseX;
        m_Mouse.m_nY = e.mouseY;
        p.BeginFreeMove();
        // 900 ms would cover 108 units, well past the cell's border, so a missing edge check would
        // show.
        Advance(900);
        const float x = p.GetX(), z = p.GetZ();
        p.MoveFree(1000);
        EXPECT_EQ(p.GetX(), x) << e.x << "," << e.y;
        EXPECT_EQ(p.GetZ(), z) << e.x << "," << e.y;
        EXPECT_EQ(p.m_nTileX, e.x);
    }
    // The mouse on the centre keeps the heading.
    float fAngle = 0;
    EXPECT_FALSE(CMyPlayer::GetMouseAngle(512, 384, &fAngle));
}

TEST_F(PlayerTest, FootstepsAlternateTheWaterSetsAndSplash)
{
    // SetUp gave this walking clip four frames; with eight the loop reaches frame 6 without
    // wrapping round.
    AddClip(m_Objects.m_CharacterModels[0], 7, 8);
    FillCells(m_Terrain, {"........", "........", "........"});
    for (int x = 0; x < 8; ++x) m_Terrain.GetCellPtr(x, 1)->m_bGround = GROUND_WATER;
    CMyPlayer& me = MakeMe(1, 1);
    // The mouse on the centre gives no direction, so the heading stays as it was.
    m_Mouse.m_nX = 512;
    m_Mouse.m_nY = 384;
    me.BeginFreeMove();
    // With such a long step time the player hardly moves, so it stays on the same water cell while
    // the frames run on.
    me.m_fStepTime = 1e9f;  // walking on the spot
    std::vector<int> sets;
    for (int f = 1; f <= 6; ++f) {
        Advance(100);
        me.Update();
        ASSERT_EQ(me.m_bCurFrame, f);
        // The ground type is sampled on the two frames where a foot comes down; the second must
        // use the other set.
        if (f == 2 || f == 6) sets.push_back(me.m_nGroundType);
    }
    EXPECT_EQ(sets, (std::vector<int>{GROUND_WATER_ALT, GROUND_WATER}));
    // The recorded text holds no position, so equal strings can be counted. Six frames give three
    // splashes.
    EXPECT_EQ(std::count(m_Services.m_Effects.begin(), m_Services.m_Effects.end(), "point 5 0 0"), 3);
    me.m_bStepping = 0;
    Advance(100);
    me.Update();
    EXPECT_EQ(me.m_nFootstep, 0) << "standing still";
}

TEST_F(PlayerTest, TeleportRunsWhenItsEffectEnds)
{
    CMyPlayer& me = MakeMe(2, 2);
    // Destination 2 is the index the fake services know; the item number 17 comes back in the
    // consume request.
    m_Account.m_byPendingTeleport = 1;
    m_Account.m_nPendingTeleportDest = 2;
    m_Account.m_nPendingTeleportItem = 17;
    me.m_StepList.Push(3, 2, 6);
    // Starting the effect stops the walk at once, but the teleport itself waits for the Update in
    // which the effect ends.
    me.StartTeleportEffect(0);
    EXPECT_FALSE(me.m_StepList.HasSteps());
    me.Update();
    EXPECT_EQ(m_Services.m_Sent, (std::vector<std::string>{"consume 17", "alive"}));
    EXPECT_EQ(m_Account.m_byPendingTeleport, 0);
    // Put back to -1, so that the next effect does not teleport again.
    EXPECT_EQ(m_Account.m_nPendingTeleportDest, -1);
    EXPECT_EQ(g_nConnectStage, 2);
    EXPECT_EQ(m_Services.m_nScreens, 1);
    // Without a pending teleport the walk is given back.
    m_Mouse.m_bWalkEnabled = 0;
    me.StartTeleportEffect(0);
    me.Update();
    EXPECT_EQ(m_Mouse.m_bWalkEnabled, 1);
    // TearDown does not touch this global, so the test resets it itself.
    g_nConnectStage = 0;
}

// ---- other players ------------------------------------------------------------------------------

TEST_F(PlayerTest, OtherPlayerBeyondTheViewWindowIsQueuedOnceAndNotDrawn)
{
    CViewRange range;
    CRenderList list;
    g_pViewRange = &range;
    g_pRenderList = &list;
    MakeMe(2, 2);
    COtherPlayer& near = MakeOther(9, 5, 5);
    // 43 cells from the own player along both axes, against three for the near one.
    COtherPlayer& far = MakeOther(10, 45, 45);
    // The second round shows that the mark keeps a player from being queued twice, while a visible
    // one joins the render list on each update.
    for (int i = 0; i < 2; ++i) {
        near.Update();
        far.Update();
    }
    EXPECT_EQ(far.m_bRemoveMark, 1);
    EXPECT_EQ(near.m_bRemoveMark, 0);
    EXPECT_EQ(range.GetQueueSize(), 1u);
    EXPECT_EQ(list.GetCount(), 2) << "the near player, once per update";
    // Cleared before the two local objects they point at go out of scope.
    g_pViewRange = nullptr;
    g_pRenderList = nullptr;
}

TEST_F(PlayerTest, OtherPlayerWalksTheServerPathWithCatchUp)
{
    MakeMe(2, 2);
    COtherPlayer& other = MakeOther(9, 2, 3);
    other.m_fStepTime = 1000;
    // The catch-up shortens the step: 1000 - 200 = 800 ms, so the player has arrived after the 800
    // ms below.
    other.m_fCatchUp = 200;
    other.m_StepList.Push(3, 3, 6);
    other.Update();
    Advance(800);
    other.Update();
    EXPECT_NEAR(other.GetX(), CellCenterX(3), 0.5f);
    EXPECT_EQ(other.m_nTileX, 3);
}

// ---- the label ----------------------------------------------------------------------------------

TEST(PlayerLabel, LayoutWithAndWithoutAGuild)
{
    // A fixed measure, 7 wide per letter and 12 high, makes the layout independent of fonts:
    // "Hero" is 28 wide and " Hero " 42.
    const auto measure = [](const char* psz) { return SIZE{LONG(7 * std::strlen(psz)), 12}; };
    const PlayerLabelLayout bare = LayoutPlayerLabel(500, 300, " Hero ", "Hero", nullptr, measure);
    EXPECT_EQ(bare.rcName.left, 500 - 21);
    EXPECT_EQ(bare.rcName.right, 500 - 21 + 42);
    EXPECT_EQ(bare.rcName.top, 300 - 12 - 4 - 2);
    EXPECT_EQ(bare.rcName.bottom, 300);
    // The label " Hero " (6) is longer than "[Ab]" (4): the bare name's width counts.
    const PlayerLabelLayout guild = LayoutPlayerLabel(500, 300, " Hero ", "Hero", "[Ab]", measure);
    // The text width 28 and a margin of 10 make 38. The name then starts at 500 - 19 + 22 = 503,
    // moved right by half of the 44 that the marks take.
    const int w = 28 + 10;
    EXPECT_EQ(guild.rcName.left, 500 - w / 2 + 22);
    EXPECT_EQ(guild.rcName.right, guild.rcName.left + w);
    EXPECT_EQ(guild.rcName.bottom, 318);
    EXPECT_EQ(guild.rcGuild.top, guild.rcName.top - 20);
    // Marks and name are centred as one block: 38 + 44 = 82, so it begins 41 left of 500, at 459.
    EXPECT_EQ(guild.ptMarks.x, 500 - (w + 44) / 2);
    EXPECT_EQ(guild.ptMarks.y, 300 - (12 + 44) / 2);
    const PlayerLabelLayout longGuild = LayoutPlayerLabel(500, 300, " Hero ", "Hero", "[Knights]", measure);
    // "[Knights]" has nine letters against six in the label, so here the guild sets the width: 63
    // + 10 = 73.
    EXPECT_EQ(longGuild.rcName.right - longGuild.rcName.left, 63 + 10);
    EXPECT_EQ(GuildGradeColor(1), 0x00FFFFu);
    EXPECT_EQ(GuildGradeColor(5), 0xFFFFFFu);
}

}  // namespace
