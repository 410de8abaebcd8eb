/*
 * Drives a player character, own or remote: its status effects, motions, attacks, skills, pick-ups
 * and equipment. Action requests meet in SetAction, which starts a motion or, while steps remain,
 * parks it in m_bPendingAction for OnActionEnd to start. The running motion is described jointly
 * by m_bMotion, m_wAnimationId, m_bCurFrame and m_dwAnimationStart, from which AdvanceFrame
 * derives the frame shown. Hand items set the weapon kind, and that kind picks the animations and
 * swing effects. Attack and skill messages go out for the own player only; other players run the
 * same code for the visuals. Effects are owned by the player, either in fixed slots or in a list
 * indexed by effect type.
 */
#include "world/objects/Player.h"

#include "platform/random.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Mouse.h"
#include "world/items/ItemTable.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/PlayerServices.h"
#include "world/objects/UserMob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by weapon kind. The group is added to a base animation number when in battle: kind 5 is
// group 3, so idle is 1 + 3 = 4, walk 7 + 3 = 10 and hit 40 + 3 = 43.
constexpr int kWeaponGroups[14] = {1, 1, 2, 2, 2, 3, 2, 3, 4, 4, 5, 3, 1, 2};
// First attack animation of each weapon kind; the second attack uses the next number, so kind 4
// plays 24 and 25. Must have as many entries as kWeaponGroups, because GetAnimationId checks the
// kind through the group alone.
constexpr uint16_t kAttackAnimations[14] = {14, 16, 20, 22, 24, 28, 30, 32, 34, 36, 38, 28, 18, 26};
constexpr int kStackLimit = 30;
constexpr int kMessageNoRoom = 212;
constexpr int kMessageNoStack = 211;
constexpr int kGoldLikeIndexMax = 2;  // general items 0-2 need no inventory cell

// The status bits with a rule of their own and the effect each starts.
enum class StatusRule : uint8_t { Slot, Tension, Status, Glow, Frozen, Stun, Battle };
// nEffect is the effect type to create, except for Tension, where it is the level passed as the
// effect's first parameter, and for Battle, which starts no effect.
struct StatusBitRule {
    uint32_t dwBit;
    StatusRule rule;
    int nEffect;
};
// A status bit without a row here is still stored in m_dwStatus but has no side effect.
constexpr StatusBitRule kStatusRules[] = {
    {PSTATUS_TENSION1, StatusRule::Tension, 1}, {PSTATUS_TENSION2, StatusRule::Tension, 2},
    {PSTATUS_TENSION3, StatusRule::Tension, 3}, {64, StatusRule::Slot, 13},
    {128, StatusRule::Slot, 14},                {PSTATUS_512, StatusRule::Status, CEFFECT_STATUS_512},
    {PSTATUS_1024, StatusRule::Status, CEFFECT_STATUS_1024}, {PSTATUS_2048, StatusRule::Status, CEFFECT_STATUS_2048},
    {8192, StatusRule::Slot, 16},               {0x8000, StatusRule::Slot, 18},
    {PSTATUS_FROZEN, StatusRule::Frozen, 21},   {0x80000, StatusRule::Slot, 22},
    {PSTATUS_GLOW, StatusRule::Glow, CEFFECT_GLOW}, {0x400000, StatusRule::Slot, 30},
    {0x800000, StatusRule::Slot, 23},           {PSTATUS_STUN, StatusRule::Stun, 27},
    {PSTATUS_BATTLE, StatusRule::Battle, 0},
};

// The skills that put a status effect on their target: skill, status bit, fixed slot, effect.
struct StatusSkill {
    int nSkill;
    uint32_t dwBit;
    int nSlot;
    int nEffect;
};
// The bit and effect pairs must agree with kStatusRules: clearing a Status bit there removes the
// effect only if its type matches the row.
constexpr StatusSkill kStatusSkills[] = {
    {88, PSTATUS_512, FIXED_STATUS, CEFFECT_STATUS_512},
    {98, PSTATUS_1024, FIXED_STATUS, CEFFECT_STATUS_1024},
    {108, PSTATUS_2048, FIXED_STATUS, CEFFECT_STATUS_2048},
    {109, PSTATUS_GLOW, FIXED_GLOW, CEFFECT_GLOW},
};

// Takes the pointer by reference so that the slot it came from is empty afterwards. Null is
// accepted, which lets callers pass empty slots.
void DeleteEffect(CCharacterEffect*& pEffect)
{
    if (!pEffect) return;
    pEffect->Release();
    delete pEffect;
    pEffect = nullptr;
}

// Any object by id, as the object manager finds it; the own player alone without one.
CGameObject* FindTarget(uint32_t dwId)
{
    if (g_pObjectManager) return g_pObjectManager->FindObject(int32_t(dwId));
    return g_pMyPlayer && g_pMyPlayer->m_dwObjectId == dwId ? g_pMyPlayer : nullptr;
}

}  // namespace

// Gives 0 when there is no item table, the category is out of range, the record is missing or the
// category's layout has no such field (negative offset). Otherwise the byte is read straight from
// the raw record.
int GetStackableByte(uint16_t wCode)
{
    const int nCategory = GetItemCategory(wCode);
    if (!g_pItemTable || nCategory >= ITEM_CATEGORY_COUNT) return 0;
    const ItemRecordLayout& layout = g_ItemRecordLayouts[nCategory];
    const uint8_t* pRecord = g_pItemTable->GetRecordOfCode(wCode);
    return pRecord && layout.m_sStackable >= 0 ? pRecord[layout.m_sStackable] : 0;
}

namespace {

// Codes from ITEM_CODE_NONE upwards mean an empty item.
bool IsItem(const CItem& item) { return item.m_ItemData.m_wCode < ITEM_CODE_NONE; }

}  // namespace

// Gives -1 outside 0-13. UpdateWeaponKind can produce larger kinds, so callers must handle -1;
// GetAnimationId then keeps the current animation.
int GetWeaponGroup(int nWeaponKind)
{
    return nWeaponKind >= 0 && nWeaponKind < 14 ? kWeaponGroups[nWeaponKind] : -1;
}

// Callers compare the result with FACING_NONE before turning and keep the old direction in that
// case.
float FacingToward(const CGameObject& from, float fX, float fZ)
{
    return GetFacingAngle(from.GetX(), from.GetZ(), fX, fZ);
}

// The kind number packs two values: kind 7 gives class 7 % 3 = 1 and kind group 7 / 3 = 2.
CPlayer::CPlayer(uint8_t type, uint32_t dwObjectId, int32_t nTileX, int32_t nTileY, uint8_t bKind,
                 const char* pszName)
    : CGameObject(type, dwObjectId, nTileX, nTileY, bKind, pszName),
      m_bClass(uint8_t(bKind % 3)),
      m_nKindGroup(bKind / 3),
      m_bMotion(ACTION_IDLE),
      m_bWeaponKind(0),
      m_bSkillId(SKILL_NONE),
      m_bSkillLevel(1),
      m_dwStatus(0),
      m_dwTargetId(0),
      m_bTargetKind(0),
      m_abEquipped{},
      m_szSpeech{},
      m_dwSpeechColor(0),
      m_dwSpeechStart(0),
      m_bSpeechShowing(0),
      m_pUserMob(nullptr),
      m_bVisible(1),
      m_szGuildName{},
      m_bGuildOuterMark(0),
      m_bGuildInnerMark(0),
      m_bGuildGrade(0),
      m_bMemberGrade(0)
{
    for (CItem& item : m_aEquipment) item.m_ItemData.Reset();
}

// The form goes first because it was built with a pointer to this player and needs it still whole.
CPlayer::~CPlayer()
{
    EndUserMobForm();
    ReleaseEffects();
}

// ---- status ---------------------------------------------------------------------------------

int CPlayer::CanApplyStatus(uint32_t dwMask) const
{
    // Any bit in common with the current status accepts the mask before the groups are looked at.
    // Otherwise the mask is refused if it and the current status both have a bit in one group. A
    // zero mask passes.
    if (dwMask & m_dwStatus) return 1;
    for (uint32_t dwGroup : STATUS_GROUPS)
        if ((m_dwStatus & dwGroup) && (dwMask & dwGroup)) return 0;
    return 1;
}

// dwMask is the complete new status, not a change to it: a bit missing from it is cleared. With
// status 64 and mask 192, bit 64 is left alone and bit 128 is switched on. A refused mask changes
// nothing and returns 0, which is also the result of successfully clearing the whole status.
uint32_t CPlayer::SetStatusFlags(uint32_t dwMask)
{
    if (!CanApplyStatus(dwMask)) return 0;
    for (int i = 0; i < 32; ++i) {
        const uint32_t dwBit = 1u << i;
        const bool bSet = (dwMask & dwBit) != 0;
        // Only bits that change run their rule, so a repeated status does not restart effects.
        if (bSet == ((m_dwStatus & dwBit) != 0)) continue;
        ApplyStatusBit(dwBit, bSet);
        if (bSet) SetStatus(dwBit);
        else ClearStatus(dwBit);
    }
    m_dwStatus = dwMask;
    return dwMask;
}

// Carries out the side effects of one changed bit; the bit itself in m_dwStatus is left to the
// caller.
void CPlayer::ApplyStatusBit(uint32_t dwBit, bool bSet)
{
    const auto it = std::find_if(std::begin(kStatusRules), std::end(kStatusRules),
                                 [dwBit](const StatusBitRule& r) { return r.dwBit == dwBit; });
    if (it == std::end(kStatusRules)) return;
    switch (it->rule) {
    case StatusRule::Slot:
        // Clearing leaves the effect to end by itself.
        if (bSet) AddEffectList(MakeEffect(it->nEffect));
        break;
    case StatusRule::Tension: {
        // The slot is shared by the three levels: a level that ends takes only its own effect.
        CCharacterEffect* pTension = m_apFixedEffects[FIXED_TENSION];
        // A new level does not displace an effect still in the slot, so the old level has to be
        // cleared first. SetStatusFlags walks from the lowest bit up, so a lower level's bit is
        // cleared before a higher one is set.
        if (!bSet && pTension && pTension->m_anParams[0] == it->nEffect) ReplaceFixedEffect(FIXED_TENSION, nullptr);
        else if (bSet && !pTension) m_apFixedEffects[FIXED_TENSION] = MakeEffect(CEFFECT_TENSION, it->nEffect);
        break;
    }
    case StatusRule::Status: {
        CCharacterEffect* pStatus = m_apFixedEffects[FIXED_STATUS];
        // A newer status takes over the slot. The type test on clearing keeps the end of an older
        // status from removing the effect of the one that replaced it.
        if (bSet) ReplaceFixedEffect(FIXED_STATUS, MakeEffect(it->nEffect));
        else if (pStatus && pStatus->m_nType == it->nEffect) ReplaceFixedEffect(FIXED_STATUS, nullptr);
        break;
    }
    case StatusRule::Glow:
        // A glow already running, such as one placed by StartSkill, is kept and not restarted.
        if (!bSet) ReplaceFixedEffect(FIXED_GLOW, nullptr);
        else if (!m_apFixedEffects[FIXED_GLOW]) m_apFixedEffects[FIXED_GLOW] = MakeEffect(CEFFECT_GLOW);
        break;
    case StatusRule::Frozen:
        if (!bSet) break;
        StopWalk();
        AddEffectList(MakeEffect(it->nEffect, 0, 0, 0, 0, g_pMyPlayer));
        if (IsOwnPlayer() && g_pMouse) g_pMouse->m_bWalkEnabled = 0;
        break;
    case StatusRule::Stun:
        if (bSet) AddEffectList(MakeEffect(it->nEffect));
        // Other players get just the effect. For the own player, walking by mouse is off while the
        // bit is set and returns when it clears; OnActionEnd also discards the pending action
        // during a stun.
        if (!IsOwnPlayer()) break;
        if (bSet) StopWalk();
        if (g_pMouse) g_pMouse->m_bWalkEnabled = bSet ? 0 : 1;
        break;
    case StatusRule::Battle:
        // The same flag is raised by StartAttack and StartSkill without this status bit, so the
        // flag can be on while the bit is off.
        if (bSet) m_wState |= GOSTATE_BATTLE;
        else m_wState &= uint16_t(~GOSTATE_BATTLE);
        break;
    }
}

// ---- effects --------------------------------------------------------------------------------

CCharacterEffect* CPlayer::MakeEffect(int nType, int nP1, int nP2, int nP3, int nP4, CGameObject* pOwner)
{
    // The effect follows pOwner, or this player when none is given. The caller owns the result and
    // must put it in a slot or delete it; null comes back when Init fails.
    CGameObject* pFollow = pOwner ? pOwner : this;
    auto* pEffect = new CCharacterEffect;
    pEffect->Reset();
    if (!pEffect->Init(nType, &pFollow->m_matWorld, pFollow, nP1, nP2, nP3, nP4)) DeleteEffect(pEffect);
    return pEffect;
}

// Takes ownership. The effect's type is its index, so one effect of a type runs at a time: a
// second effect 13 is deleted while the first goes on. A null from a failed MakeEffect is ignored,
// and a type outside the array is deleted.
void CPlayer::AddEffectList(CCharacterEffect* pEffect)
{
    if (!pEffect) return;
    const int nType = pEffect->m_nType;
    if (nType >= 0 && nType < CHARACTER_EFFECT_SLOTS && !m_apEffects[size_t(nType)]) {
        m_apEffects[size_t(nType)] = pEffect;
        return;
    }
    DeleteEffect(pEffect);
}

// Takes ownership of pEffect, even for a slot out of range, where it is deleted. A null pEffect
// just empties the slot. Never pass the effect already in the slot: it would be deleted and then
// stored again.
void CPlayer::ReplaceFixedEffect(int nSlot, CCharacterEffect* pEffect)
{
    if (nSlot < 0 || nSlot >= FIXED_EFFECT_SLOTS) {
        DeleteEffect(pEffect);
        return;
    }
    DeleteEffect(m_apFixedEffects[size_t(nSlot)]);
    m_apFixedEffects[size_t(nSlot)] = pEffect;
}

void CPlayer::DestroyEffectList()
{
    for (CCharacterEffect*& p : m_apEffects) DeleteEffect(p);
}

// Leaves FIXED_GLOW and the effects listed by type running.
void CPlayer::ReleaseFixedEffects()
{
    for (int nSlot : {FIXED_TELEPORT, FIXED_BLESSING, FIXED_SWING, FIXED_TENSION, FIXED_LEVEL_UP, FIXED_STATUS})
        DeleteEffect(m_apFixedEffects[size_t(nSlot)]);
}

void CPlayer::ReleaseEffects()
{
    for (int nSlot : {FIXED_TELEPORT, FIXED_BLESSING, FIXED_SWING, FIXED_TENSION, FIXED_LEVEL_UP, FIXED_GLOW})
        DeleteEffect(m_apFixedEffects[size_t(nSlot)]);
    // The monster form and the room sign board belong to their own subsystems; the form is
    // ended through EndUserMobForm before the player goes.
    DestroyEffectList();
    m_SkinCache.Free();
}

// An effect whose Update returns 0 has ended and is deleted. bDrawTravelling reaches only the
// teleport, blessing, level-up and swing effects; the others are updated with 1.
void CPlayer::UpdateEffects(int bDrawTravelling)
{
    for (int nSlot = 0; nSlot < FIXED_EFFECT_SLOTS; ++nSlot) {
        CCharacterEffect*& p = m_apFixedEffects[size_t(nSlot)];
        if (!p) continue;
        const bool bTravelling = nSlot == FIXED_TELEPORT || nSlot == FIXED_BLESSING || nSlot == FIXED_LEVEL_UP ||
                                 nSlot == FIXED_SWING;
        if (p->Update(bTravelling ? bDrawTravelling : 1)) continue;
        // The type is read before the effect is deleted because the teleport hook needs it. The
        // slot is already empty when the hook runs, so the hook may start another effect there.
        const int nType = p->m_nType;
        DeleteEffect(p);
        if (nSlot == FIXED_TELEPORT) OnTeleportEffectEnded(nType);
    }
    for (CCharacterEffect*& p : m_apEffects)
        if (p && !p->Update(1)) DeleteEffect(p);
}

// Remaining steps are dropped so that the player does not walk on from the old place.
void CPlayer::StartTeleportEffect(int nParameter)
{
    ReplaceFixedEffect(FIXED_TELEPORT, MakeEffect(CEFFECT_TELEPORT, nParameter));
    StopWalk();
}

// The own player's tension counter is reset before the status test, so it goes to 0 even when no
// tension level is showing.
void CPlayer::ClearTension()
{
    if (auto* pMe = dynamic_cast<CMyPlayer*>(this)) pMe->m_wTension = 0;
    if (!HasStatus(PSTATUS_TENSION_ANY)) return;
    ClearStatus(PSTATUS_TENSION_ANY);
    ReplaceFixedEffect(FIXED_TENSION, nullptr);
}

// Leaves m_bMotion as it is; with the list empty, ResumeMotion turns a walk or run into idle at
// the end of the motion.
void CPlayer::StopWalk()
{
    m_bStepping = 0;
    m_StepList.Clear();
}

// ---- speech ---------------------------------------------------------------------------------

void CPlayer::SetSpeech(const char* pszText, uint32_t dwColor)
{
    const size_t n = pszText ? strnlen(pszText, SPEECH_TEXT_SIZE - 1) : 0;
    // A null text becomes an empty speech that still counts as showing. The empty literal stands
    // in because memcpy needs a valid source even for zero bytes.
    std::memcpy(m_szSpeech, pszText ? pszText : "", n);
    m_szSpeech[n] = 0;
    m_dwSpeechColor = dwColor;
    m_dwSpeechStart = g_dwFrameTime;
    m_bSpeechShowing = 1;
}

// ---- actions --------------------------------------------------------------------------------

int CPlayer::GetAnimationId(int nAction) const
{
    // A pure lookup that changes no state. When the weapon kind has no group, the skill is unknown
    // or the action has no entry, it answers with the current animation, so callers see no change.
    // Weapon kind 4 (group 2) in battle gives idle 3, walk 9, hit 42 and attacks 24 and 25.
    const int w = m_bWeaponKind;
    const int g = GetWeaponGroup(w);
    const bool bBattle = IsInBattle();
    switch (nAction) {
    case ACTION_IDLE:
        if (!bBattle) return ANIM_IDLE;
        return g < 0 ? m_wAnimationId : 1 + g;
    case ACTION_WALK:
        if (!bBattle) return 7;
        return g < 0 ? m_wAnimationId : 7 + g;
    case ACTION_RUN: return 13;
    case ACTION_HIT:
        if (!bBattle) return 40;
        return g < 0 ? m_wAnimationId : 40 + g;
    case ACTION_DEATH: return ANIM_DEATH;
    case ACTION_ATTACK1:
    case ACTION_ATTACK2:
        if (g < 0) return m_wAnimationId;
        return kAttackAnimations[w] + (nAction == ACTION_ATTACK2 ? 1 : 0);
    case ACTION_SKILL: {
        PlayerSkillInfo info;
        if (g_pPlayerServices && g_pPlayerServices->GetSkillInfo(m_bSkillId, &info)) return info.nAnimation;
        return m_wAnimationId;
    }
    case ACTION_SPECIAL: return ANIM_SPECIAL;
    default: return m_wAnimationId;
    }
}

int CPlayer::ResumeMotion()
{
    // These motions are left as they are. Apart from death, any other motion becomes run or walk
    // while steps remain, and idle without them. The animation is returned but not selected; that
    // is up to the caller.
    if (m_bMotion == 0 || m_bMotion == ACTION_PICKUP || m_bMotion >= 12) return m_wAnimationId;
    if (m_bMotion == ACTION_DEATH) return ANIM_DEATH;
    m_bMotion = m_StepList.HasSteps() ? (IsRunning() ? ACTION_RUN : ACTION_WALK) : ACTION_IDLE;
    return GetAnimationId(m_bMotion);
}

// The slot needs both the equipped flag and a real item, since taking an item off clears the flag
// but leaves the old data in the slot.
int CPlayer::HandIndex(int nSlot) const
{
    return m_abEquipped[nSlot] && IsItem(m_aEquipment[nSlot]) ? GetItemIndex(m_aEquipment[nSlot].m_ItemData.m_wCode)
                                                                : HAND_EMPTY_INDEX;
}

void CPlayer::ReplaceSwing(int nType)
{
    ReplaceFixedEffect(FIXED_SWING, MakeEffect(nType, HandIndex(EQUIP_RIGHT_HAND), HandIndex(EQUIP_LEFT_HAND),
                                               m_abEquipped[EQUIP_RIGHT_HAND], m_abEquipped[EQUIP_LEFT_HAND]));
}

// Starts an action, or queues it while steps remain. bForce lifts the dead state and skips the
// queue; without it a dead player ignores the call. Death is never queued.
void CPlayer::SetAction(int nAction, int bForce)
{
    for (;;) {
        if (bForce) {
            m_wState &= uint16_t(~GOSTATE_DEAD);
        } else {
            if (IsDead() || m_bMotion == ACTION_DEATH) return;
            if (m_StepList.HasSteps() && nAction != ACTION_DEATH) {
                // While walking the action waits for the end of the motion; a second one takes its
                // place and the first starts now.
                if (!m_bPendingAction) {
                    m_bPendingAction = uint8_t(nAction);
                    return;
                }
                // With a hit pending and an attack arriving, the hit starts now and the attack
                // becomes pending.
                const int nStart = m_bPendingAction;
                m_bPendingAction = uint8_t(nAction);
                nAction = nStart;
            }
        }
        const int nAnimation = GetAnimationId(nAction);
        // Has to come before m_wAnimationId is overwritten below, as the comparison is with the
        // animation still playing.
        if (nAnimation != m_wAnimationId) m_SkinCache.SelectAnimation(nAnimation);

        // If StartAttack or StartSkill gives up, for instance because the target is gone, the
        // motion below still plays.
        if (nAction == ACTION_ATTACK1 || nAction == ACTION_ATTACK2) {
            StartAttack(nAction, nAnimation);
        } else if (nAction == ACTION_SKILL) {
            StartSkill(nAnimation);
        } else if (nAction == ACTION_PICKUP && StartPickUp()) {
            // StartPickUp has dealt with the request, whether it was sent, refused or out of
            // reach, so idle goes through the loop in place of the pick-up motion.
            nAction = ACTION_IDLE;
            continue;
        }
        // Frame and start time are reset together because AdvanceFrame counts frames from
        // m_dwAnimationStart.
        m_bCurFrame = 0;
        m_bMotion = uint8_t(nAction);
        m_wAnimationId = uint16_t(nAnimation);
        m_dwAnimationStart = g_dwFrameTime;
        return;
    }
}

// Battle stance is raised before the target is checked, so an attack on a vanished target still
// draws the weapon.
void CPlayer::StartAttack(int nAction, int nAnimation)
{
    m_wState |= GOSTATE_BATTLE;
    CGameObject* pTarget = FindTarget(m_dwTargetId);
    if (!pTarget || !pTarget->IsTargetable()) return;
    if (IsOwnPlayer()) {
        AddTensionFromAction();
        if (g_pPlayerServices) {
            g_pPlayerServices->AddMasteryExperience(m_bWeaponKind);
            g_pPlayerServices->SendActionMsg(nAnimation, nAction, m_bSkillId,
                                             pTarget->m_bType != OT_MONSTER, 0);
        }
    }
    const float fFacing = FacingToward(*this, pTarget->GetX(), pTarget->GetZ());
    if (fFacing != FACING_NONE) SetDirection(fFacing);
    // A weapon of type 9, the bows of UpdateLinkedItems, gives kind 1 + 9 = 10. It gets an effect
    // between attacker and target, with skill and level 0, in place of a swing.
    if (m_bWeaponKind == 10) {
        m_bCurFrame = 0;
        if (g_pPlayerServices) g_pPlayerServices->AddSkillEffect(0, 0, m_dwObjectId, m_dwTargetId, 0, 0, 0, 0, 0);
    } else if (m_abEquipped[EQUIP_RIGHT_HAND] || m_abEquipped[EQUIP_LEFT_HAND]) {
        ReplaceSwing(CEFFECT_SWING);
    }
}

// Turns to the target, reports and pays for the skill if this is the own player, then starts its
// effects. Returning early leaves SetAction to play the motion alone.
void CPlayer::StartSkill(int nAnimation)
{
    PlayerSkillInfo info;
    if (!g_pPlayerServices || !g_pPlayerServices->GetSkillInfo(m_bSkillId, &info)) return;
    if (info.nTargetType == 3) return;
    const bool bCell = m_bTargetKind == TARGET_KIND_CELL;
    // A cell target is packed in the id, x in the low half and y in the high half: 0x00050003 is x
    // 3, y 5. These values mean nothing for an object target and are used only when bCell is set.
    const int nCellX = int(m_dwTargetId & 0xFFFF), nCellY = int(m_dwTargetId >> 16);
    CGameObject* pTarget = nullptr;
    float fFacing = FACING_NONE;
    if (bCell) {
        fFacing = FacingToward(*this, CellCenterX(nCellX), CellCenterZ(nCellY));
    } else {
        // For a cell target pTarget stays null, so code below must test bCell before using it.
        pTarget = FindTarget(m_dwTargetId);
        if (!pTarget || !pTarget->IsTargetable()) return;
        if (info.nTargetType <= 2) fFacing = FacingToward(*this, pTarget->GetX(), pTarget->GetZ());
    }
    if (IsOwnPlayer()) {
        const int nBit = (m_wState & STATE_PK_MODE) ? 1 : 0;
        // A deferred skill sends nothing now; SendDeferredSkill does so when the motion ends.
        const bool bDefer = info.nDeferred != 0;
        // Cleared first so that nothing from the previous skill is left. The mode bit and target
        // tile are noted now because the target may have moved or gone by the end of the motion.
        m_Deferred = DeferredSkill{};
        m_Deferred.nBit = nBit;
        IPlayerServices& s = *g_pPlayerServices;
        // A cell target sends its cell. For objects, type 0 sends the plain action message, type 1
        // the player's own tile and the remaining types the target's tile.
        if (bCell) {
            if (!bDefer) s.SendActionTargetsMsg(nAnimation, ACTION_SKILL, m_bSkillId, nCellX, nCellY, nBit);
        } else if (info.nTargetType == 0) {
            m_Deferred.bTargetIsPlayer = pTarget->m_bType == OT_OTHER_PLAYER;
            if (!bDefer) s.SendActionMsg(nAnimation, ACTION_SKILL, m_bSkillId, pTarget->m_bType != OT_MONSTER, 0);
        } else if (info.nTargetType == 1) {
            if (!bDefer) s.SendActionTargetsMsg(nAnimation, ACTION_SKILL, m_bSkillId, m_nTileX, m_nTileY, nBit);
        } else {
            m_Deferred.nCellX = pTarget->m_nTileX;
            m_Deferred.nCellY = pTarget->m_nTileY;
            if (!bDefer)
                s.SendActionTargetsMsg(nAnimation, ACTION_SKILL, m_bSkillId, pTarget->m_nTileX, pTarget->m_nTileY, nBit);
        }
        // Tension, experience and mana are settled at the start of the skill, even when its
        // message is deferred.
        AddTensionFromAction();
        s.AddUseExperience(m_bSkillId);
        s.PayMana(m_bSkillId);
    }
    m_wState |= GOSTATE_BATTLE;
    if (fFacing != FACING_NONE) SetDirection(fFacing);

    const auto addSkillEffect = [&] {
        g_pPlayerServices->AddSkillEffect(m_bSkillId, m_bSkillLevel, m_dwObjectId, m_dwTargetId, info.nTargetMode,
                                          HandIndex(EQUIP_RIGHT_HAND), HandIndex(EQUIP_LEFT_HAND),
                                          m_abEquipped[EQUIP_RIGHT_HAND], m_abEquipped[EQUIP_LEFT_HAND]);
    };
    // These skills end in this branch with either a status effect or a skill effect, and never
    // reach the swing below.
    if (info.bRestart || (m_bSkillId >= 47 && m_bSkillId <= 50)) {
        m_bCurFrame = 0;
        m_wAnimationId = uint16_t(nAnimation);
        const auto it = std::find_if(std::begin(kStatusSkills), std::end(kStatusSkills),
                                     [this](const StatusSkill& s) { return s.nSkill == m_bSkillId; });
        if (it == std::end(kStatusSkills)) {
            addSkillEffect();
            return;
        }
        // Only a player target carries the status effect.
        auto* pPlayer = dynamic_cast<CPlayer*>(pTarget);
        // Also ends the branch for a cell target: the cast of a null target is null.
        if (!pPlayer) return;
        // MakeEffect is called on the target so that the effect follows it and not the caster.
        pPlayer->ReplaceFixedEffect(it->nSlot, pPlayer->MakeEffect(it->nEffect));
        // The bit is set directly because the effect has just been created. When the same bit then
        // arrives through SetStatusFlags, it counts as unchanged and the effect is not started
        // twice.
        pPlayer->SetStatus(it->dwBit);
        return;
    }
    if (info.bAlwaysEffect == 1) addSkillEffect();
    // Skill 32 has its own swing effect, and AddHitEffect gives it a different hit effect by the
    // same number.
    if (m_abEquipped[EQUIP_RIGHT_HAND] || m_abEquipped[EQUIP_LEFT_HAND])
        ReplaceSwing(m_bSkillId == 32 ? CEFFECT_SKILL_SWING : CEFFECT_SWING);
}

// Returns 0 when there are no services or a request is already pending, and SetAction then plays
// the pick-up motion. Any other outcome returns 1, including an item that is gone or too far away.
int CPlayer::StartPickUp()
{
    IPlayerServices* s = g_pPlayerServices;
    if (!s || s->IsItemRequestPending()) return 0;
    const CItem* pItem = s->FindLandItem(m_dwTargetId);
    // Reach is one tile on each axis, diagonals included: from (10, 10) the item at (11, 9) can be
    // taken, the one at (12, 10) cannot.
    if (!pItem || std::abs(pItem->m_nTileX - m_nTileX) > 1 || std::abs(pItem->m_nTileY - m_nTileY) > 1) return 1;
    const uint16_t wCode = pItem->m_ItemData.m_wCode;
    const int nCategory = GetItemCategory(wCode);
    const bool bGoldLike = nCategory == ITEM_CAT_GENERAL && GetItemIndex(wCode) <= kGoldLikeIndexMax;
    const bool bStacks = nCategory == ITEM_CAT_CONSUMABLE || (nCategory == ITEM_CAT_GENERAL && GetStackableByte(wCode) == 1);
    // The low flag bit is passed on only for categories up to accessories; other categories send
    // 0.
    const int nFlag = nCategory <= ITEM_CAT_ACCESSORY ? int(pItem->m_ItemData.m_dwFlags & 1) : 0;
    int nCell = s->FindFreeCell(*pItem);
    bool bRequested = false;
    if (nCell >= 0) {
        // 255 takes the place of a cell number for the items that occupy none; the branch for a
        // full inventory sends the same value.
        if (bGoldLike) nCell = 255;
        // An existing stack is preferred even though a free cell was found.
        const int nStack = bStacks ? FindStack(*pItem) : -1;
        if (nStack >= 0) s->SendStackItemFromFieldToInvenMsg(nStack);
        else s->SendItemFromFieldToInvenMsg(nCell, nFlag);
        bRequested = true;
    } else if (bGoldLike) {
        s->SendItemFromFieldToInvenMsg(255, 0);
        bRequested = true;
    } else if (nCategory == ITEM_CAT_CONSUMABLE || bStacks) {
        // With no free cell, a stacking item can still join a stack it fits; without one, nothing
        // is requested.
        const int nStack = FindStack(*pItem);
        if (nStack >= 0) s->SendStackItemFromFieldToInvenMsg(nStack);
        else s->WriteSystemMessage(kMessageNoStack);
        bRequested = nStack >= 0;
    } else {
        s->WriteSystemMessage(kMessageNoRoom);
    }
    // Marked only when a message really went out. Marking a refused pick-up would block later
    // ones, since StartPickUp does nothing while a request is pending.
    if (bRequested) s->SetItemRequestPending();
    return 1;
}

// Sends what StartSkill held back, with the mode bit and target tile noted then; type 1 uses the
// player's tile as it is now. It must run before the next action starts, because it reads the
// skill and animation from the current state.
void CPlayer::SendDeferredSkill()
{
    PlayerSkillInfo info;
    if (!IsOwnPlayer() || !g_pPlayerServices || !g_pPlayerServices->GetSkillInfo(m_bSkillId, &info)) return;
    if (info.nDeferred != 1) return;
    IPlayerServices& s = *g_pPlayerServices;
    const int nAnimation = m_wAnimationId;
    if (m_bTargetKind == TARGET_KIND_CELL)
        s.SendActionTargetsMsg(nAnimation, ACTION_SKILL, m_bSkillId, int(m_dwTargetId & 0xFFFF), int(m_dwTargetId >> 16),
                               m_Deferred.nBit);
    else if (info.nTargetType == 0)
        s.SendActionMsg(nAnimation, ACTION_SKILL, m_bSkillId, m_Deferred.bTargetIsPlayer, 0);
    else if (info.nTargetType == 1)
        s.SendActionTargetsMsg(nAnimation, ACTION_SKILL, m_bSkillId, m_nTileX, m_nTileY, m_Deferred.nBit);
    else if (info.nTargetType == 2)
        s.SendActionTargetsMsg(nAnimation, ACTION_SKILL, m_bSkillId, m_Deferred.nCellX, m_Deferred.nCellY,
                               m_Deferred.nBit);
}

// Finishes the motion that just ended and picks the next: first the pending action, then walking
// on if steps remain, else a resting motion. Attack and skill are closed first, while their motion
// and animation are still current.
void CPlayer::OnActionEnd()
{
    if (IsDead() || m_bMotion == ACTION_DEATH) return;
    // A stun replaces whatever was waiting, so a queued attack does not start.
    if (HasStatus(PSTATUS_STUN)) m_bPendingAction = ACTION_IDLE;
    if (m_bMotion == ACTION_ATTACK1 || m_bMotion == ACTION_ATTACK2) {
        OnAttackEnded(0);
    } else if (m_bMotion == ACTION_SKILL) {
        OnAttackEnded(1);
        SendDeferredSkill();
    }
    const bool bWalking = m_bMotion == ACTION_WALK || m_bMotion == ACTION_RUN;
    // A hit queued during a walk is dropped so that it does not interrupt the steps.
    if (m_bPendingAction == ACTION_HIT && bWalking) m_bPendingAction = 0;
    if (m_bPendingAction) {
        // The pending action is cleared only after the call. With steps left, an unforced
        // SetAction starts a waiting action only if m_bPendingAction is set; cleared first, the
        // action would be queued again.
        SetAction(m_bPendingAction);
        m_bPendingAction = 0;
        return;
    }
    if (m_StepList.HasSteps()) {
        SetAction(IsRunning() ? ACTION_RUN : ACTION_WALK);
        if (m_bCurFrame >= GetClipFrameCount()) {
            m_bCurFrame = 0;
            m_dwAnimationStart = g_dwFrameTime;
        }
        return;
    }
    int nAnimation = ResumeMotion();
    // Out of battle, one idle end in 50 on average switches to the second idle motion.
    if (m_bMotion == ACTION_IDLE && !IsInBattle() && !m_bPendingAction && Rand() % 50 == 0) {
        m_bMotion = ACTION_IDLE2;
        nAnimation = ANIM_IDLE2;
    }
    if (nAnimation != m_wAnimationId) m_SkinCache.SelectAnimation(nAnimation);
    m_wAnimationId = uint16_t(nAnimation);
    m_bCurFrame = 0;
    m_dwAnimationStart = g_dwFrameTime;
}

void CPlayer::EndAction()
{
    if (IsTransformed()) return;  // the form ends its own actions
    OnActionEnd();
}

// Returns 0 only for a dead player. A transformed player returns 1 untouched, as the form handles
// its own motion.
int CPlayer::BeginMove()
{
    if (IsTransformed()) return 1;
    if (IsDead() || m_bMotion == ACTION_DEATH) return 0;
    m_bMotion = IsRunning() ? ACTION_RUN : ACTION_WALK;
    const int nAnimation = GetAnimationId(m_bMotion);
    // The animation restarts only if it differs, so the walk cycle runs on smoothly from one step
    // to the next.
    if (nAnimation != m_wAnimationId) {
        m_SkinCache.SelectAnimation(nAnimation);
        m_wAnimationId = uint16_t(nAnimation);
        m_bCurFrame = 0;
        m_dwAnimationStart = g_dwFrameTime;
    }
    UpdateStepTime(&m_fStepTime);
    return 1;
}

// Running uses the step time two entries lower, but not below entry 0: index 5 becomes 3 and index
// 1 becomes 0. Without kind data or a positive time, *pfStepTime keeps its value.
void CPlayer::UpdateStepTime(float* pfStepTime) const
{
    const CharacterKindInfo* pKind = g_pConfig ? g_pConfig->GetCharacterKindInfo(m_bKind) : nullptr;
    if (!pKind) return;
    const int nIndex = std::max(0, int(pKind->byStepTimeIndex) - (IsRunning() ? 2 : 0));
    if (const int nTime = g_pConfig->GetCharacterStepTime(nIndex); nTime > 0) *pfStepTime = float(nTime);
}

// Returns 1 once the request is handed to SetAction, which may still queue or ignore it, and 0
// when refused here. bForce only lifts the refusal while another attack or skill is waiting; it is
// not passed on to SetAction.
int CPlayer::Attack(uint32_t dwTargetId, uint8_t bTargetKind, int nAction, int nSkill, int nLevel, int bForce)
{
    if (IsTransformed()) return 0;  // the form attacks in its own way
    if (!bForce && m_bPendingAction >= ACTION_ATTACK1 && m_bPendingAction <= ACTION_SKILL) return 0;
    const auto inSight = [this](int nX, int nY) {
        return !g_pTerrain || g_pTerrain->HasLineOfSight(m_nTileX, m_nTileY, nX, nY);
    };
    if (bTargetKind == TARGET_KIND_CELL) {
        // Line of sight is checked for the own player only; without terrain it counts as clear.
        if (IsOwnPlayer() && !inSight(int(dwTargetId & 0xFFFF), int(dwTargetId >> 16))) return 0;
        m_bSkillId = uint8_t(nSkill);
        m_bSkillLevel = uint8_t(nLevel);
        m_dwTargetId = dwTargetId;
        m_bTargetKind = TARGET_KIND_CELL;
        SetAction(nAction);
        return 1;
    }
    CGameObject* pTarget = FindTarget(dwTargetId);
    if (!pTarget || !pTarget->IsTargetable()) return 0;
    if (IsOwnPlayer() && !inSight(pTarget->m_nTileX, pTarget->m_nTileY)) return 0;
    m_dwTargetId = dwTargetId;
    // The stored kind is the type of the object found; the bTargetKind argument only decides
    // between cell and object.
    m_bTargetKind = pTarget->m_bType;
    if (nAction == ACTION_SKILL) {
        m_bSkillId = uint8_t(nSkill);
        m_bSkillLevel = uint8_t(nLevel);
    }
    SetAction(nAction);
    return 1;
}

// Unlike Attack, this checks neither that the target exists nor that it is in sight, and leaves
// m_bTargetKind alone. The target id is stored before the refusal test, so it changes even when 0
// is returned.
int CPlayer::SetTargetAction(uint32_t dwTargetId, int nAction, int nSkill, int nLevel, int bForce)
{
    m_dwTargetId = dwTargetId;
    if (!bForce && m_bPendingAction >= ACTION_ATTACK1 && m_bPendingAction <= ACTION_SKILL) return 0;
    if (nAction == ACTION_SKILL) {
        m_bSkillId = uint8_t(nSkill);
        m_bSkillLevel = uint8_t(nLevel);
    }
    SetAction(nAction);
    return 1;
}

// A hit shows only from the motions up to ACTION_IDLE2 with nothing waiting, so it does not break
// into an attack or displace a queued action.
void CPlayer::OnHit()
{
    if (m_bMotion <= ACTION_IDLE2 && !m_bPendingAction) SetAction(ACTION_HIT);
}

// Puts the player straight into the last frame of the death animation without playing it,
// bypassing SetAction.
void CPlayer::SetDeadPose()
{
    // A monster form shows its own death once forms exist.
    m_wState |= GOSTATE_DEAD;
    m_bMotion = ACTION_DEATH;
    if (m_wAnimationId != ANIM_DEATH) m_SkinCache.SelectAnimation(ANIM_DEATH);
    m_wAnimationId = ANIM_DEATH;
    ClearTension();
    // Must follow the change of m_wAnimationId, because the frame count is that of the current
    // animation. A clip of 20 frames gives frame 19.
    m_bCurFrame = uint8_t(GetClipFrameCount() - 1);
}

// Does nothing if a form already exists or the kind does not fit a byte. The player owns the new
// form until EndUserMobForm deletes it.
void CPlayer::BeginUserMobForm(int nMonsterKind, int nFormParameter, int nTransformParameter)
{
    if (m_pUserMob || nMonsterKind < 0 || nMonsterKind > 0xFF) return;
    m_pUserMob = new CUserMob(m_dwObjectId, m_nTileX, m_nTileY, uint8_t(nMonsterKind), m_szName, this);
    // The server's form value is the kill count the label shows.
    m_pUserMob->m_wKillCount = uint16_t(std::clamp(nFormParameter, 0, 0xFFFF));
    m_pUserMob->Transform(nTransformParameter != 0);
    // What follows concerns the own player's mouse, windows and form timer; other players only get
    // the form.
    if (!IsOwnPlayer()) return;
    if (g_pMouse) g_pMouse->m_bWalkEnabled = 1;
    ClearTension();
    if (!g_pPlayerServices) return;
    g_pPlayerServices->CloseAllWindows();
    g_pPlayerServices->MarkOwnForm(1);
    g_pPlayerServices->SetOwnFormTimer(1);
}

void CPlayer::EndUserMobForm()
{
    if (!m_pUserMob) return;
    SetBounds(1, 1, 1);
    if (IsOwnPlayer() && g_pPlayerServices) g_pPlayerServices->MarkOwnForm(0);
    CUserMob* pForm = m_pUserMob;
    // The member is cleared before the delete so that the player no longer counts the form as
    // present while it is being destroyed.
    m_pUserMob = nullptr;
    delete pForm;
}

// Starts walking without a step list, so m_bStepping is set by hand. A running attack or skill
// motion is not interrupted.
void CPlayer::BeginFreeMove()
{
    if (IsTransformed()) {
        m_pUserMob->BeginFreeMove();
        return;
    }
    if (m_bMotion >= ACTION_ATTACK1 && m_bMotion <= ACTION_SKILL) return;
    m_StepList.Clear();
    m_bStepping = 1;
    m_dwStepStart = g_dwFrameTime;
    BeginMove();
}

// A waiting attack or skill blocks a new one just as a running one does. After that, the ready
// delay since the last attack must have passed.
int CPlayer::CanAttack() const
{
    if (IsTransformed()) return m_pUserMob->CanAttack();
    const auto attacking = [](int n) { return n >= ACTION_ATTACK1 && n <= ACTION_SKILL; };
    if (attacking(m_bMotion) || attacking(m_bPendingAction)) return 0;
    return g_dwFrameTime - GetLastAttackTime() >= GetAttackReadyDelay();
}

// ---- equipment ------------------------------------------------------------------------------

int CPlayer::EquipItem(CItem* pItem, int nSlot, int bPutOn)
{
    if (!pItem || nSlot < 0 || nSlot >= EQUIP_SLOT_COUNT) return 0;
    CItem& slot = m_aEquipment[size_t(nSlot)];
    if (bPutOn) {
        const uint16_t wCode = pItem->m_ItemData.m_wCode;
        const int nCategory = GetItemCategory(wCode), nIndex = GetItemIndex(wCode);
        const int nRecords = g_pItemTable ? g_pItemTable->GetRecordCount(nCategory) : 0;
        // Weapons and armour of other players are checked against the item table and the slot they
        // belong in; the own player's items skip these tests.
        if (nCategory == ITEM_CAT_WEAPON && !IsOwnPlayer() &&
            (nIndex >= nRecords || (nSlot != EQUIP_RIGHT_HAND && nSlot != EQUIP_LEFT_HAND)))
            return 0;
        if (nCategory == ITEM_CAT_ARMOUR && !IsOwnPlayer() && (nIndex >= nRecords || nSlot != GetArmourSlot(wCode)))
            return 0;
        // An empty item or one of a later category is not put on, yet the call still goes on and
        // returns 1.
        if (IsItem(*pItem) && nCategory <= ITEM_CAT_ACCESSORY) {
            m_abEquipped[nSlot] = 1;
            slot.m_ItemData = pItem->m_ItemData;
            if (nCategory == ITEM_CAT_ARMOUR) m_SkinCache.Free();
        }
    } else {
        m_abEquipped[nSlot] = 0;
        pItem->m_ItemData = slot.m_ItemData;
        if (nSlot < EQUIP_SKINNED_SLOTS) m_SkinCache.Free();
    }
    if (nSlot == EQUIP_RIGHT_HAND || nSlot == EQUIP_LEFT_HAND) {
        // The weapon kind must be updated before the animation is looked up, because in battle the
        // animation depends on it. The current frame is kept, so the motion continues in the new
        // stance.
        UpdateWeaponKind();
        const int nAnimation = GetAnimationId(m_bMotion);
        if (nAnimation != m_wAnimationId) {
            m_SkinCache.SelectAnimation(nAnimation);
            m_wAnimationId = uint16_t(nAnimation);
        }
        OnWeaponChanged();
    }
    return 1;
}

// Gives -1 when the code is not armour or no slot fits. Body kind 5 goes to the carried slot
// whatever its mask says; otherwise the highest mask bit among the skinned slots wins.
int GetArmourSlot(uint16_t wCode)
{
    if (!g_pItemTable || GetItemCategory(wCode) != ITEM_CAT_ARMOUR) return -1;
    const ShieldItemInfo* pInfo = g_pItemTable->GetShieldItem(GetItemIndex(wCode));
    if (pInfo && pInfo->m_Body[ShieldBody::KIND] == 5) return EQUIP_CARRIED;
    const ItemGraphic* pGraphic = g_pItemTable->GetGraphicOfCode(wCode);
    if (!pGraphic) return -1;
    for (int nSlot = EQUIP_SKINNED_SLOTS - 1; nSlot >= 0; --nSlot)
        if (pGraphic->m_bSlotMask & (1 << nSlot)) return nSlot;
    return -1;
}

// Gives -1 for an empty item, a non-weapon or a missing record. Type 0 is a valid weapon type, so
// callers must test for >= 0.
int GetWeaponType(const CItem& item)
{
    if (!g_pItemTable || !IsItem(item) || GetItemCategory(item.m_ItemData.m_wCode) != ITEM_CAT_WEAPON) return -1;
    const AttackItemInfo* pInfo = g_pItemTable->GetAttackItem(GetItemIndex(item.m_ItemData.m_wCode));
    return pInfo ? pInfo->m_Body[AttackBody::WEAPON_TYPE] : -1;
}

// Kind 0 is empty hands and a single weapon gives 1 + its type. With both hands filled, left type
// 0 gives 12 and left type 3 gives 13; otherwise the right hand decides. Right 4 with left 0 is
// 12, right 4 with left 6 is 5.
void CPlayer::UpdateWeaponKind()
{
    const int nRight = m_abEquipped[EQUIP_RIGHT_HAND] ? GetWeaponType(m_aEquipment[EQUIP_RIGHT_HAND]) : -1;
    const int nLeft = m_abEquipped[EQUIP_LEFT_HAND] ? GetWeaponType(m_aEquipment[EQUIP_LEFT_HAND]) : -1;
    int nKind = 0;
    if (nRight >= 0 && nLeft >= 0) nKind = nLeft == 0 ? 12 : nLeft == 3 ? 13 : 1 + nRight;
    else if (nRight >= 0) nKind = 1 + nRight;
    else if (nLeft >= 0) nKind = 1 + nLeft;
    m_bWeaponKind = uint8_t(std::min(nKind, 255));
}

// ---- per-frame helpers shared by both player classes ------------------------------------------

const CharacterModel* CPlayer::GetModel() const
{
    return g_pObjectManager ? g_pObjectManager->GetCharacterModel(m_bKind) : nullptr;
}

namespace {

// The clip an animation plays: its own, or clip 0 for one the model lacks.
const AnimationClip* PlayedClip(const CharacterModel* pModel, int nAnimation)
{
    if (!pModel) return nullptr;
    if (const AnimationClip* p = pModel->GetClip(nAnimation)) return p;
    return pModel->GetClip(0);
}

}  // namespace

// Gives 1 without a clip, so that subtracting 1 for the last frame yields 0.
int CPlayer::GetClipFrameCount() const
{
    const AnimationClip* pClip = PlayedClip(GetModel(), m_wAnimationId);
    return pClip ? pClip->m_bFrameCount : 1;
}

// Works the frame out from elapsed time, so slow rendering skips frames and does not lengthen the
// motion. With 20 frames over 1000 ms a frame lasts 50 ms: at 430 ms it is frame 8, at 950 ms
// frame 19. bEnded is reported as soon as the last frame is reached, and also when bHold keeps the
// player on it. A clip needs at least one frame, as the count is a divisor.
CPlayer::FrameStep CPlayer::AdvanceFrame(int bHold)
{
    FrameStep step;
    const AnimationClip* pClip = PlayedClip(GetModel(), m_wAnimationId);
    // Without a clip the bind pose stands for a second per motion.
    const uint32_t dwCount = pClip ? pClip->m_bFrameCount : 1;
    const uint32_t dwDuration = pClip ? pClip->m_dwDuration : 1000;
    const uint32_t dwPerFrame = std::max<uint32_t>(1, dwDuration / dwCount);
    uint32_t dwFrame = bHold ? m_bCurFrame : (g_dwFrameTime - m_dwAnimationStart) / dwPerFrame;
    if (dwFrame >= dwCount - 1) {
        dwFrame = dwCount - 1;
        step.bEnded = 1;
    }
    step.bChanged = dwFrame != m_bCurFrame;
    m_bCurFrame = uint8_t(dwFrame);
    return step;
}

// Adds a hit effect when the current frame is marked in the mask for this kind and animation;
// frame 5 needs bit 32. It keeps no record of frames already handled, so calling it twice on one
// frame adds two effects.
void CPlayer::AddHitEffect()
{
    if (m_bMotion < ACTION_ATTACK1 || m_bMotion > ACTION_SKILL || !m_dwTargetId || !g_pObjectManager) return;
    const HitFrameRow* pRow = g_pObjectManager->m_HitFrames.GetRow(m_bKind, m_wAnimationId);
    if (!pRow || !pRow->bHitCount || m_bCurFrame >= 32 || !(pRow->dwFrameMask & (1u << m_bCurFrame))) return;
    CGameObject* pTarget = FindTarget(m_dwTargetId);
    if (!pTarget || !g_pPlayerServices) return;
    // Half the height of the target's box above its base, so the effect appears at mid-body.
    const float fHeight = pTarget->GetHeight() + (pTarget->m_vLocalBox[4].y - pTarget->m_vLocalBox[0].y) / 2.0f;
    if (m_bMotion == ACTION_SKILL && m_bSkillId == 32)
        g_pPlayerServices->AddPointEffect(10, pTarget->GetX(), fHeight, pTarget->GetZ(), m_bWeaponKind, 0, 0, 0);
    else
        g_pPlayerServices->AddPointEffect(1, pTarget->GetX(), fHeight, pTarget->GetZ(), m_bWeaponKind, 0, m_dwObjectId, 0);
}

// Plays when the current frame is the clip's sound frame, on each call while that frame lasts;
// sound id -1 means none.
void CPlayer::PlayClipSound(bool bAtCell)
{
    const AnimationClip* pClip = PlayedClip(GetModel(), m_wAnimationId);
    if (!pClip || pClip->m_sSoundId == -1 || m_bCurFrame != pClip->m_bSoundFrame) return;
    if (bAtCell) PlaySoundAtCell(pClip->m_sSoundId, m_nTileX, m_nTileY);
    else if (g_pSoundManager) g_pSoundManager->PlayEffect(pClip->m_sSoundId);
}

// Hangs the hand and carried items on the bones of the current frame.
void CPlayer::UpdateLinkedItems(const D3DMATRIX& matOwner)
{
    const AnimationClip* pClip = PlayedClip(GetModel(), m_wAnimationId);
    if (!pClip || !pClip->HasFrames()) return;
    // The frame is limited to the clip because a change of animation can keep the old m_bCurFrame,
    // as EquipItem does, and the new clip may be shorter.
    const D3DMATRIX* pFrame = pClip->GetFrame(std::min<int>(m_bCurFrame, pClip->m_bFrameCount - 1));
    for (int nSlot = EQUIP_RIGHT_HAND; nSlot <= EQUIP_CARRIED; ++nSlot) {
        CItem& item = m_aEquipment[size_t(nSlot)];
        if (!m_abEquipped[nSlot] || !IsItem(item)) continue;
        // Out of battle stance weapons are sheathed: bows (type 9) on bone 4, other types on bone 3.
        int nAttachment = nSlot - EQUIP_RIGHT_HAND;
        if (nSlot != EQUIP_CARRIED && !IsInBattle()) {
            const int nType = GetWeaponType(item);
            // Type 0 and an unknown type (-1) match neither test and stay on the hand's own bone.
            if (nType == 9) nAttachment = 4;
            else if (nType > 0) nAttachment = 3;
        }
        // An item whose bone the clip does not have is left unlinked, which keeps the index inside
        // the frame's matrices.
        if (nAttachment < pClip->m_bBoneCount) item.LinkProcess(matOwner, pFrame[nAttachment], nAttachment);
    }
}
