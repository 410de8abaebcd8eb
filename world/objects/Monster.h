#pragma once
// A monster on the map: a kind with a grade (normal or one of four elite grades) and a level, the
// kind's skinned model with its death variants and alternate motion set, cell occupancy (large
// kinds hold the four orthogonal neighbours too), status effects and the effects of its attacks.
// The server creates, moves and removes monsters; one that leaves the own player's view window,
// stands still for 120 s in full screen or has been dead for 3 s queues its own removal.
//
// Motions: 0 idle, 1 second idle, 2 walk, 3-6 attacks (5 also the special attack), 7 hit,
// 8 death, 9 spare.

#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "world/objects/GameObject.h"
#include "world/objects/SkinCache.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class MonsterModel;
struct MonsterInfo;

constexpr int MONSTER_MOTION_IDLE = 0;
constexpr int MONSTER_MOTION_IDLE2 = 1;
constexpr int MONSTER_MOTION_WALK = 2;
constexpr int MONSTER_MOTION_ATTACK_FIRST = 3;
constexpr int MONSTER_MOTION_SPECIAL = 5;
constexpr int MONSTER_MOTION_ATTACK_LAST = 6;
constexpr int MONSTER_MOTION_HIT = 7;
constexpr int MONSTER_MOTION_DEATH = 8;

constexpr uint16_t GOSTATE_GRADE_MASK = 0xF0;  // 0x10 grade 1 .. 0x80 grade 4
constexpr uint32_t MONSTER_STATUS_HELD = 0x40000;  // the animation stands still
constexpr DWORD MONSTER_IDLE_TIMEOUT = 120000;
constexpr DWORD MONSTER_DEATH_FADE_START = 1000;
constexpr DWORD MONSTER_DEATH_REMOVAL = 3000;
constexpr uint16_t DAMAGE_MISS_VALUE = 0xFFFE;

// Monster-effect codes this class starts.
enum MonsterEffectCode : uint16_t {
    MEFFECT_ATTACK = 10000,
    MEFFECT_AURA = 10001,
    MEFFECT_FORM_AURA = 10015,
    MEFFECT_GLOW = 30000,
    MEFFECT_LEVEL_UP = 30001,
    MEFFECT_APPEAR = 30002,
};

// One entry of a kind's effect list: its code, where it starts and how many words it spans.
struct MonsterListEntry {
    uint16_t wCode;
    int nIndex;
    int nLength;
};
// The entries of a list in order; an entry whose words would run past the list ends the walk.
std::vector<MonsterListEntry> SplitMonsterList(const std::vector<uint16_t>& list);
// Where a blow lands: a random point on the front of the target's box, in its upper part.
D3DVECTOR GetImpactPoint(const CGameObject& target);

// A list code whose entry starts a monster effect on the special attack, and whether that effect
// has no target.
struct ListAttackEffect {
    uint16_t wListCode;
    uint16_t wEffect;
    bool bNoTarget;
};
// Starts a monster effect: code, target id, p1, p2, p3, p4, p5.
using MonsterEffectStarter = std::function<void(uint16_t, uint32_t, uint16_t, uint16_t, uint16_t, int, int)>;
// The effects of an attack motion that the kind's effect list names: every attack entry (code 0)
// starts the attack effect of the motion; on the special attack the entries of the table start
// theirs.
void StartListAttackEffects(const std::vector<uint16_t>& list, int nKind, int nMotion, uint32_t dwTarget,
                            std::span<const ListAttackEffect> table, const MonsterEffectStarter& fnStart);

// A monster-like actor struck while standing idle plays its hit motion.
template <class TActor> void StartIdleHitMotion(TActor& actor)
{
    if ((actor.m_wAnimationId == MONSTER_MOTION_IDLE || actor.m_wAnimationId == MONSTER_MOTION_IDLE2) &&
        !actor.m_bPendingAction)
        actor.SetAction(MONSTER_MOTION_HIT);
}

// A monster-like actor's motion starts now. With the alternate motion set on, a motion the set has
// no clip for plays the idle motion instead.
template <class TActor> void StartMonsterMotion(TActor& actor, int nMotion)
{
    if (actor.m_bAltSet && actor.m_pModel) {
        const auto& specials = actor.m_pModel->m_Specials;
        if (nMotion < 0 || size_t(nMotion) >= specials.size() || !specials[size_t(nMotion)].HasClip()) {
            nMotion = MONSTER_MOTION_IDLE;
            actor.m_SkinCache.SelectAnimation(nMotion);
        }
    }
    actor.m_bCurFrame = 0;
    actor.m_dwAnimationStart = g_dwFrameTime;
    actor.m_wAnimationId = uint16_t(nMotion);
}

// A monster-like actor takes to walking: the walk clip starts over unless it is already walking.
template <class TActor> void StartWalkMotion(TActor& actor)
{
    if (actor.m_wAnimationId != MONSTER_MOTION_WALK) {
        actor.m_bCurFrame = 0;
        actor.m_dwAnimationStart = g_dwFrameTime;
        actor.m_SkinCache.SelectAnimation(MONSTER_MOTION_WALK);
    }
    actor.m_wAnimationId = MONSTER_MOTION_WALK;
}

// The end of a monster-like actor's motion (a monster or a player's monster form): the pending
// action starts (a hit waits while walking), else the walk goes on with its frame kept inside the
// clip, else the idle motion chosen by fnIdle, now and then the second idle.
template <class TActor, class FIdle>
void EndMonsterMotion(TActor& actor, bool bWalking, FIdle fnIdle)
{
    constexpr int nIdle2Odds = 50;
    if (actor.m_bPendingAction && !(actor.m_bPendingAction == MONSTER_MOTION_HIT && bWalking)) {
        const int nPending = actor.m_bPendingAction;
        actor.m_bPendingAction = 0;
        actor.SetAction(nPending);
        return;
    }
    actor.m_bPendingAction = 0;
    const uint16_t wOld = actor.m_wAnimationId;
    if (bWalking) {
        actor.m_wAnimationId = MONSTER_MOTION_WALK;
        const auto* pClip = actor.m_pModel ? actor.m_pModel->GetClip(MONSTER_MOTION_WALK) : nullptr;
        if (!pClip || actor.m_bCurFrame >= pClip->m_bFrameCount) {
            actor.m_bCurFrame = 0;
            actor.m_dwAnimationStart = g_dwFrameTime;
        }
    } else {
        fnIdle();
        if (actor.m_wAnimationId == MONSTER_MOTION_IDLE && !actor.m_bAltSet && Rand() % nIdle2Odds == 0)
            actor.m_wAnimationId = MONSTER_MOTION_IDLE2;
        actor.m_bCurFrame = 0;
        actor.m_dwAnimationStart = g_dwFrameTime;
    }
    if (actor.m_wAnimationId != wOld) actor.m_SkinCache.SelectAnimation(actor.m_wAnimationId);
}

class CMonster : public CGameObject {
public:
    CMonster(uint8_t type, uint32_t dwId, int nCellX, int nCellY, uint8_t bKind, int bNoAppearEffect, uint8_t bLevel,
             int nGrade, uint8_t bForm);
    ~CMonster() override;

    void Update() override;
    void Render() override;
    void RenderShadow() override;
    void UpdateLighting() override;
    void DrawLabel() override;
    void EndAction() override;
    int BeginMove() override;
    void SetAction(int nMotion);

    void OnHit();
    void OnLevelUp();
    void Die(int nVariant);
    void SetForm(uint8_t bForm);
    void SetStatusFlags(uint32_t dwMask);
    int CanApplyStatus(uint32_t dwMask) const;
    // Marks (bLift 0) or lifts (1) the neighbour occupancy of a large kind.
    void MarkLargeCells(int bLift);
    void BuildSkinFrame();
    void BuildDeathSkinFrame();
    void BuildAltSkinFrame();

    int GetGrade() const;
    bool IsDead() const { return (m_wState & GOSTATE_DEAD) != 0; }
    // Alpha of the death fade at a time since the death clip ended.
    static int DeathAlpha(DWORD dwSinceDeath);

    int32_t m_bRemoval = 0;
    uint8_t m_bVisible = 1;
    uint32_t m_dwTargetId = 0;
    uint16_t m_wDamage = 0;
    uint32_t m_dwDeathTime = 0;
    uint8_t m_bLargeMarked = 0;
    int32_t m_nMarkedX = 0, m_nMarkedY = 0;
    ActorSkinCache m_SkinCache;
    int8_t m_cDeathVariant = -1;
    uint32_t m_dwLastMoved = 0;
    uint8_t m_bLevel = 0;
    uint8_t m_bForm = 0;
    uint8_t m_bAltSet = 0;
    uint32_t m_dwStatus = 0;
    MonsterModel* m_pModel = nullptr;  // the kind's model, held while the monster lives

private:
    // Where the current motion's frames come from.
    enum class ClipSource { Regular, Death, Alternate };
    struct ClipChoice {
        const SkinnedMesh* pMesh;
        const AnimationClip* pClip;
        ClipSource source;
        int nKey;  // the skin cache's key of these frames
    };
    ClipChoice ChooseClip();
    void BuildFrom(const ClipChoice& choice);
    const MonsterInfo* Info() const;
    bool IsLarge() const;
    void GradeScale(float* pScale) const;
    void QueueRemoval();
    void AddEffect(uint16_t wCode, uint32_t dwTarget, uint16_t wP1, uint16_t wP2, uint16_t wP3, int nP4 = 0, int nP5 = 0);
    void StrikeTarget(CGameObject& target);
    void UpdateIdleMotion();
};
