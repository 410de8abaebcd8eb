/*
 * Runs the monster form that a player takes: its motions, walking, attacks, death, drawing and
 * name label. Transform has to come first, as it acquires the model and puts the form at its
 * owner's place. After that Update, or UpdateForOther for another player's form, advances the
 * animation frame, walks and skins the frame if the cache lacks it, and Render draws from the same
 * cache. The owner keeps the target, the speech balloon and a copy of the form's position, while
 * stamina, footsteps and the attack delay are read from the own player.
 */
#include "world/objects/UserMob.h"

#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "platform/random.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "world/items/ItemTable.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"
#include "world/map/ViewRange.h"
#include "world/objects/DeathVariant.h"
#include "world/objects/Monster.h"
#include "world/objects/MonsterModel.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/Npc.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/PlayerServices.h"
#include "world/objects/StepWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kDegToRad = 3.1415927f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.1415927f;
constexpr int kScreenCentreX = 512, kScreenCentreY = 384;
constexpr int kSpecialOdds = 30;  // percent of plain attacks that become motion 5
constexpr int kActionSkillId = 31;
constexpr int kKindStill = 64;   // a kind that never walks
constexpr int kKindFormBase = 69;
constexpr uint8_t kStaminaMax = STAMINA_MAX;

// Transform turns these two lists into m_bSkillAttack and m_bSpecialAttack. The first kinds take
// the special motion when the attack type asks for it; the second roll for it on an unforced
// attack. No kind stands in both.
constexpr int kSkillAttackKinds[] = {17, 19, 20, 21, 54, 56, 57};
constexpr int kSpecialAttackKinds[] = {52, 58, 60, 63, 64, 69, 70, 71, 72};

template <size_t N> bool KindIn(const int (&kinds)[N], int nKind)
{
    return std::find(std::begin(kinds), std::end(kinds), nKind) != std::end(kinds);
}

bool IsAttackMotion(int n)
{
    return n >= MONSTER_MOTION_ATTACK_FIRST && n <= MONSTER_MOTION_ATTACK_LAST;
}

// The effect a list code starts in the form's motion 5 (code 0 acts in every attack).
constexpr ListAttackEffect kFormListEffects[] = {
    {2, 10002, false}, {3, 10003, false}, {4, 10005, true}, {5, 10006, false},
    {7, 10010, false}, {8, 10011, false}, {10, 10016, false},
};

// Any other conversion would make snprintf read an argument that is not passed, so %s must come
// before %d and no further percent sign may follow or precede them. "%s: %d" passes; "%d %s" and
// "%s 100%% %d" do not.
bool IsNameCountFormat(const char* psz)
{
    if (!psz) return false;
    const char* pS = std::strstr(psz, "%s");
    const char* pD = pS ? std::strstr(pS + 2, "%d") : nullptr;
    return pD && std::count(psz, psz + std::strlen(psz), '%') == 2;
}

IDirect3DDevice7* Device()
{
    return g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
}

}  // namespace

// The owner may be null, so the methods test it before use. The model stays unset until Transform.
CUserMob::CUserMob(uint32_t dwId, int nCellX, int nCellY, uint8_t bKind, const char* pszName, CPlayer* pOwner)
    : CGameObject(OT_USER_MOB, dwId, nCellX, nCellY, bKind, pszName ? pszName : ""), m_pOwner(pOwner)
{
    InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, -1.0f, 1.0f);
}

CUserMob::~CUserMob()
{
    m_SkinCache.Free();
    // IsOwnForm reads the owner, so an owner that is set has to outlive its form.
    if (IsOwnForm() && g_pPlayerServices) g_pPlayerServices->SetOwnFormTimer(0);
    if (g_pObjectManager) {
        // The release goes by kind, so m_bKind must still be the one Transform acquired the model
        // with.
        if (m_pModel) g_pObjectManager->ReleaseMonsterModel(m_bKind);
        g_pObjectManager->UnregisterUserMob(int32_t(m_dwObjectId));
    }
}

bool CUserMob::IsOwnForm() const
{
    return m_pOwner && m_pOwner->IsOwnPlayer();
}

const MonsterInfo* CUserMob::Info() const
{
    return g_pConfig ? g_pConfig->GetMonsterInfo(m_bKind) : nullptr;
}

void CUserMob::AddEffect(uint16_t wCode, uint32_t dwTarget, uint16_t wP1, uint16_t wP2, uint16_t wP3, int nP4, int nP5)
{
    if (g_pMonsterEffectList) g_pMonsterEffectList->Add(wCode, this, m_dwObjectId, dwTarget, wP1, wP2, wP3, nP4, nP5);
}

void CUserMob::Transform(int bSmall)
{
    // Acquired only while none is held, so a second call takes no second reference for the
    // destructor's single release.
    if (g_pObjectManager && !m_pModel) m_pModel = g_pObjectManager->AcquireMonsterModel(m_bKind);
    if (m_pOwner) {
        m_nTileX = m_pOwner->m_nTileX;
        m_nTileY = m_pOwner->m_nTileY;
        SetPosition(m_pOwner->GetX(), m_pOwner->GetZ(), m_pOwner->GetHeight());
    }
    if (g_pObjectManager) g_pObjectManager->RegisterUserMob(int32_t(m_dwObjectId), this);
    AddEffect(10008, 0, 0, 0, 0);
    if (m_pModel)
        for (const MonsterListEntry& e : SplitMonsterList(m_pModel->m_List)) {
            // The two auras get their variant differently: code 1 passes the entry's own index,
            // code 6 the kind counted from 69, so kind 71 passes 2.
            if (e.wCode == 1) AddEffect(MEFFECT_AURA, 0, 0, uint16_t(e.nIndex), 0);
            if (e.wCode == 6) AddEffect(MEFFECT_FORM_AURA, 0, uint16_t(m_bKind - kKindFormBase), 0, 0);
        }
    const MonsterInfo* pInfo = Info();
    // A kind without a record is shown at the small scale too, and does not get the grade 4 state.
    if (bSmall || !pInfo) {
        m_fScaleX = m_fScaleY = m_fScaleZ = USERMOB_SMALL_SCALE;
    } else {
        m_wState |= USERMOB_GRADE4_STATE;
        m_fScaleX = pInfo->afScaleTop[0];
        m_fScaleY = pInfo->afScaleTop[1];
        m_fScaleZ = pInfo->afScaleTop[2];
    }
    SetBounds(m_fScaleX, m_fScaleY, m_fScaleZ);
    if (m_pOwner) SetDirection(m_pOwner->m_fHeading);
    m_bSkillAttack = KindIn(kSkillAttackKinds, m_bKind);
    m_bSpecialAttack = KindIn(kSpecialAttackKinds, m_bKind);
    m_SkinCache.Free();
}

// ---- per frame ----

CUserMob::Clip CUserMob::ChooseClip()
{
    // Without a mesh BuildFrom does nothing and Render draws nothing.
    if (!m_pModel) return {nullptr, nullptr, 0};
    // A death variant comes first, then the alternative set, then the ordinary model. The high
    // bits of the key tell these sources apart: death variant 1 gives 0x101, motion 3 gives 0x203
    // from the alternative set and 3 from the model. Frames skinned from one mesh are therefore
    // never drawn with another.
    if (m_cDeathVariant >= 0 && size_t(m_cDeathVariant) < m_pModel->m_DieModels.size()) {
        const MonsterDieModel& die = m_pModel->m_DieModels[size_t(m_cDeathVariant)];
        if (die.HasClip()) return {&die, &die.m_Clip, 0x100 | m_cDeathVariant};
    }
    // The motion indexes m_Specials below, so an id past the slots is first replaced by idle, and
    // the change stays in the object.
    if (m_wAnimationId >= MONSTER_CLIP_SLOTS) m_wAnimationId = MONSTER_MOTION_IDLE;
    if (m_bAltSet) {
        const MonsterSpecialModel& special = m_pModel->m_Specials[m_wAnimationId];
        if (special.HasClip()) return {&special, &special.m_Clip, 0x200 | m_wAnimationId};
    }
    // The clip may be null here; the skinning then shows the bind pose as a single frame.
    return {m_pModel, m_pModel->GetClip(m_wAnimationId), m_wAnimationId};
}

void CUserMob::BuildFrom(const Clip& clip)
{
    if (!clip.pMesh) return;
    int nFrame = m_bCurFrame;
    // The frame comes back reduced modulo the clip's length and is stored, so that a later lookup
    // finds what was built: frame 9 of an 8-frame clip becomes 1.
    BuildActorSkinFrame(m_SkinCache, *clip.pMesh, clip.pClip, clip.nKey, nFrame);
    m_bCurFrame = uint8_t(nFrame);
}

// Derives the frame from the time since the motion began and settles what follows the last one:
// death holds it, a path walk starts over, anything else ends through OnActionEnd. With 800 ms
// over 8 frames each lasts 100 ms, so after 250 ms frame 2 shows. The result tells whether the
// frame changed, which paces splashes and footsteps.
int CUserMob::AdvanceFrame(bool bOwn)
{
    const uint8_t bOld = m_bCurFrame;
    const Clip clip = ChooseClip();
    // A clip without frames counts as one, so the frame length never divides by zero; a motion
    // the model lacks ends at once instead of holding the form in it (idle and walk just stay).
    const int nFrames = clip.pClip ? std::max<int>(1, clip.pClip->m_bFrameCount) : 1;
    int nFrame = 0;
    if (clip.pClip) {
        const DWORD dwPerFrame = std::max<DWORD>(clip.pClip->m_dwDuration / DWORD(nFrames), 1);
        // The cap keeps a long pause from overflowing the int or wrapping the byte that stores the
        // frame.
        nFrame = int(std::min<DWORD>((g_dwFrameTime - m_dwAnimationStart) / dwPerFrame, 0xFF));
    } else if (m_wAnimationId > MONSTER_MOTION_WALK) {
        nFrame = nFrames;
    }
    if (nFrame >= nFrames) {
        if (m_wAnimationId == MONSTER_MOTION_DEATH) {
            // The dead state is set only when the death motion has run out. From then on both
            // update methods return before they get here, so the last frame stays.
            m_wState |= GOSTATE_DEAD;
            m_bCurFrame = uint8_t(nFrames - 1);
            m_dwDeathTime = g_dwFrameTime;
            if (bOwn) {
                if (g_pMouse) g_pMouse->ClearHeldButtons();
                char szLine[32];
                std::snprintf(szLine, sizeof(szLine), "m_bCurFrame = %d \n", m_bCurFrame);
                ModelLog("%s", szLine);
            }
        } else if (m_StepList.HasSteps()) {
            m_bCurFrame = 0;
            m_dwAnimationStart = g_dwFrameTime;
        } else {
            OnActionEnd();
        }
    } else {
        m_bCurFrame = uint8_t(nFrame);
    }
    const int bChanged = m_bCurFrame != bOld;
    // Tied to the change of frame, so a sound frame that lasts several updates is heard once.
    if (bChanged && clip.pClip && m_bCurFrame == clip.pClip->m_bSoundFrame && clip.pClip->m_sSoundId != -1)
        PlaySoundAtCell(clip.pClip->m_sSoundId, m_nTileX, m_nTileY);
    return bChanged;
}

void CUserMob::Update()
{
    // Inserted before the test for death, so a dead form is still drawn, lying in its last frame.
    if (g_pRenderList) g_pRenderList->Insert(this);
    GetScaledMatrix(&m_matRender, m_fScaleX, m_fScaleY, m_fScaleZ);
    if (IsDead()) return;
    const int bChanged = AdvanceFrame(true);
    UpdateStamina();
    if ((m_StepList.HasSteps() || m_bStepping) && m_bKind != kKindStill) {
        // The step list stays filled until NextPathStep runs past its end. A stepping flag without
        // steps therefore belongs to the mouse walk that BeginFreeMove starts.
        if (m_StepList.HasSteps()) StepPath(m_fStepTime);
        else MoveFree(m_fStepTime);
        UpdateFootsteps(bChanged);
    }
    // Chosen again because the calls above may have changed the motion or the frame.
    const Clip clip = ChooseClip();
    if (!IsDead() && m_SkinCache.IsFrameMissing(clip.nKey, m_bCurFrame)) BuildFrom(clip);
}

void CUserMob::UpdateForOther()
{
    const CGameObject* pReference = g_pMyPlayer;
    // While the own player is transformed too, its form is the point the view range is measured
    // from.
    if (g_pMyPlayer && g_pMyPlayer->m_pUserMob) pReference = g_pMyPlayer->m_pUserMob;
    if (pReference && g_pViewRange &&
        g_pViewRange->IsOutOfRange(pReference->m_nTileX, pReference->m_nTileY, m_nTileX, m_nTileY)) {
        // The flag lets the removal be queued once, however many updates the form stays out of
        // range.
        if (!m_bRemoval) {
            m_bRemoval = 1;
            // The owner is what the view range removes; its removal ends the form.
            if (m_pOwner) m_pOwner->m_bRemoveMark = 1;
            g_pViewRange->QueueRemoval(int32_t(m_dwObjectId));
        }
        return;
    }
    // A form outside the view distance still advances and walks, so its position stays right, but
    // it is neither drawn nor skinned. Without a map object manager it counts as visible.
    const bool bInserted = !g_pMapObjectManager || g_pMapObjectManager->IsInViewDistance(this);
    if (bInserted && g_pRenderList) g_pRenderList->Insert(this);
    GetScaledMatrix(&m_matRender, m_fScaleX, m_fScaleY, m_fScaleZ);
    if (IsDead()) return;
    const int bChanged = AdvanceFrame(false);
    if ((m_StepList.HasSteps() || m_bStepping) && m_bKind != kKindStill) {
        MoveAlongPath(m_fStepTime);
        Splash(bChanged);
        SyncOwner();
    }
    const Clip clip = ChooseClip();
    if (bInserted && !IsDead() && m_SkinCache.IsFrameMissing(clip.nKey, m_bCurFrame)) BuildFrom(clip);
}

void CUserMob::UpdateStamina()
{
    CMyPlayer* pMe = g_pMyPlayer;
    if (!IsOwnForm() || !pMe || g_dwFrameTime - pMe->m_dwLastStaminaTick < STAMINA_TICK) return;
    // One tick costs a running player 1 point and gives any other 2, up to the maximum. Reaching 0
    // ends the run, so the next tick already restores.
    pMe->m_dwLastStaminaTick = g_dwFrameTime;
    if (pMe->IsRunning()) {
        if (pMe->m_bStamina) --pMe->m_bStamina;
        if (!pMe->m_bStamina) pMe->m_wState &= uint16_t(~GOSTATE_RUNNING);
    } else {
        // The sum is taken as an int, so the cap applies before the byte could wrap.
        pMe->m_bStamina = uint8_t(std::min<int>(kStaminaMax, pMe->m_bStamina + 2));
    }
}

void CUserMob::Splash(int bFrameChanged)
{
    // The change flag limits this to one splash for each even frame shown, not one per update.
    if (bFrameChanged && m_bCurFrame % 2 == 0 && g_pTerrain &&
        g_pTerrain->GetCellGround(m_nTileX, m_nTileY) == GROUND_WATER && g_pPointEffectList)
        g_pPointEffectList->Add(5, GetX(), 0, GetZ(), 0, 0, 0, 0);
}

void CUserMob::UpdateFootsteps(int bFrameChanged)
{
    CMyPlayer* pMe = g_pMyPlayer;
    if (!pMe || !IsOwnForm()) return;
    const int nGround = g_pTerrain ? g_pTerrain->GetCellGround(m_nTileX, m_nTileY) : 0;
    // New ground restarts the cycle, so its first sound is the one numbered 0.
    if (nGround != pMe->m_nGroundType) {
        pMe->m_nGroundType = nGround;
        pMe->m_nFootstep = 0;
    }
    if (!bFrameChanged) return;
    if (pMe->m_nFootstep >= 4) pMe->m_nFootstep = 0;
    // Water uses only the first two of its four sounds: the steps that sound fall on frames 2 and
    // 6, both even, so the counter always passes this reset.
    if (nGround == GROUND_WATER && m_bCurFrame % 2 == 0) {
        Splash(bFrameChanged);
        if (pMe->m_nFootstep >= 2) pMe->m_nFootstep = 0;
    }
    if (m_bCurFrame != 2 && m_bCurFrame != 6) return;
    // Each ground type owns four sounds in a row: ground 3 with step 2 plays the base plus 14.
    if (g_pSoundManager) g_pSoundManager->PlayEffect(FOOTSTEP_SOUND_BASE + 4 * nGround + pMe->m_nFootstep);
    ++pMe->m_nFootstep;
}

// ---- motions ----

void CUserMob::StartAttackEffects(int nMotion, CGameObject& target)
{
    // Only the own form sends the request; the turn and the effects below are for every form.
    if (IsOwnForm() && g_pPlayerServices) {
        // Plain attacks are numbered from 0 by their motion, while the special motion of a
        // skill-attack kind is always sent as 3.
        const int nIndex = m_bSkillAttack && nMotion == MONSTER_MOTION_SPECIAL ? 3 : nMotion - MONSTER_MOTION_ATTACK_FIRST;
        g_pPlayerServices->SendActionMsg(nMotion, kActionSkillId, nIndex, target.m_bType == OT_OTHER_PLAYER, 0);
    }
    SetDirection(GetFacingAngle(GetX(), GetZ(), target.GetX(), target.GetZ()));
    if (g_pPointEffectList) {
        const D3DVECTOR v = GetImpactPoint(target);
        g_pPointEffectList->Add(2, v.x, v.y, v.z, 0, 0, 0, 0);
    }
    if (!m_pModel) return;
    // Attack stores the target in the owner before it calls SetAction, so this is the current one.
    const uint32_t dwTarget = m_pOwner ? m_pOwner->m_dwTargetId : 0;
    StartListAttackEffects(m_pModel->m_List, m_bKind, nMotion, dwTarget, kFormListEffects,
                           [this](uint16_t wCode, uint32_t dwTargetId, uint16_t wP1, uint16_t wP2, uint16_t wP3,
                                  int nP4, int nP5) { AddEffect(wCode, dwTargetId, wP1, wP2, wP3, nP4, nP5); });
}

void CUserMob::SetAction(int nMotion)
{
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) return;
    // Motions other than death wait while a path is walked, and 0 in m_bPendingAction means that
    // none is waiting. The first wish is only stored; a second one releases it.
    if (m_StepList.HasSteps() && nMotion != MONSTER_MOTION_DEATH) {
        const int nEarlier = m_bPendingAction;
        m_bPendingAction = uint8_t(nMotion);
        if (!nEarlier) return;
        nMotion = nEarlier;  // the older wish plays now, the new one waits
    }
    // The bare motion number is the ordinary model's key. If another mesh is chosen, BuildFrom
    // sets the key again.
    if (nMotion != m_wAnimationId) m_SkinCache.SelectAnimation(nMotion);
    // If the target can't be found the motion still starts, just without the request, the turn and
    // the effects.
    if (IsAttackMotion(nMotion) && m_pOwner && g_pObjectManager)
        if (CGameObject* pTarget = g_pObjectManager->FindObject(int32_t(m_pOwner->m_dwTargetId)))
            StartAttackEffects(nMotion, *pTarget);
    StartMonsterMotion(*this, nMotion);
}

void CUserMob::OnActionEnd()
{
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) return;
    if (m_wAnimationId > 9) m_wAnimationId = MONSTER_MOTION_IDLE;
    // The attack delay that CanAttack tests runs from the end of the attack motion, not from its
    // start.
    if (IsAttackMotion(m_wAnimationId) && IsOwnForm() && g_pMyPlayer) g_pMyPlayer->m_dwLastAttack = g_dwFrameTime;
    const bool bWalking = m_StepList.HasSteps();
    EndMonsterMotion(*this, bWalking, [this] { UpdateMoveMotion(); });
}

// NextPathStep calls this for the first step of a path and drops the path on 0, so a dead or dying
// form never sets off.
int CUserMob::BeginMove()
{
    if (m_wAnimationId > 9) m_wAnimationId = MONSTER_MOTION_IDLE;
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) return 0;
    StartWalkMotion(*this);
    if (m_pOwner) m_pOwner->UpdateStepTime(&m_fStepTime);
    return 1;
}

// Returns 1 for an accepted attack, which may still wait in m_bPendingAction until the walk allows
// it, and 0 for a refused one, which leaves the owner's target as it was. Forcing skips the tests
// for a waiting attack and for a targetable object, but the own form always needs a line of sight.
int CUserMob::Attack(uint32_t dwTargetId, uint8_t bTargetKind, int nSkillMotion, int nAttackType, int /*nReserved*/,
                     int bForced)
{
    if (!m_pOwner) return 0;
    const auto pendingAttack = [this] {
        return m_bPendingAction >= MONSTER_MOTION_ATTACK_FIRST && m_bPendingAction <= MONSTER_MOTION_SPECIAL;
    };
    if (!bForced && pendingAttack()) return 0;
    if (bTargetKind == USERMOB_TARGET_CELL) {
        // A cell target is packed into the id, x in the low and y in the high 16 bits: 0x00200010
        // is cell 16, 32.
        const int nX = int(dwTargetId & 0xFFFF), nY = int(dwTargetId >> 16);
        if (IsOwnForm() && !(g_pTerrain && g_pTerrain->HasLineOfSight(m_nTileX, m_nTileY, nX, nY))) return 0;
        m_pOwner->m_dwTargetId = dwTargetId;
        m_pOwner->m_bTargetKind = USERMOB_TARGET_CELL;
        SetAction(nSkillMotion);
        return 1;
    }
    CGameObject* pTarget = g_pObjectManager ? g_pObjectManager->FindObject(int32_t(dwTargetId)) : nullptr;
    if (!pTarget || (!bForced && !pTarget->IsTargetable())) return 0;
    if (IsOwnForm() &&
        !(g_pTerrain && g_pTerrain->HasLineOfSight(m_nTileX, m_nTileY, pTarget->m_nTileX, pTarget->m_nTileY)))
        return 0;
    m_pOwner->m_dwTargetId = dwTargetId;
    m_pOwner->m_bTargetKind = bTargetKind;
    int nMotion = MONSTER_MOTION_ATTACK_FIRST + Rand() % 2;
    // A forced attack or a skill-attack kind follows the given attack type and never rolls.
    // Otherwise a special-attack kind rolls 0 to 99 and takes the special motion on 0 to 29; the
    // rest keep one of the two plain attacks.
    if (bForced || m_bSkillAttack) {
        if (nAttackType == 2 || nAttackType == 3) nMotion = MONSTER_MOTION_SPECIAL;
    } else if (m_bSpecialAttack && Rand() % 100 < kSpecialOdds) {
        nMotion = MONSTER_MOTION_SPECIAL;
    }
    SetAction(nMotion);
    return 1;
}

void CUserMob::Die(int nVariant)
{
    // A repeated death would start the motion over and could change the variant, so it is only
    // logged.
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) {
        ModelLog("monster form %u: death while dead or dying", m_dwObjectId);
        return;
    }
    SetAction(MONSTER_MOTION_DEATH);
    StartDeathVariant(*this, m_pModel, &m_cDeathVariant, nVariant);
}

void CUserMob::OnHit() { StartIdleHitMotion(*this); }

// ---- walking ----

int CUserMob::IsClosedZone(int nCellX, int nCellY)
{
    // A cell outside the map, or a missing table, counts as open; callers do their own test for
    // the grid.
    if (!g_pTerrain || !g_pConfig || !g_pAccountInfo || !g_pTerrain->IsCellInside(nCellX, nCellY)) return 0;
    const int nZone = g_pTerrain->GetCellZone(nCellX, nCellY);
    if (nZone == 0) return 0;
    // The zone byte comes from the map file: the table is asked, never indexed.
    const WarpInfo* pWarp = g_pConfig->GetWarpInfo(g_pAccountInfo->m_byRegion, g_pAccountInfo->m_byMap, nZone);
    // It is the enabled warp that closes a zone to the form; a zone without a record stays open.
    return pWarp && pWarp->byEnabled;
}

void CUserMob::SyncOwner()
{
    if (!m_pOwner) return;
    // Only the translation and the cell are copied; the owner keeps its own rotation.
    m_pOwner->m_matWorld._41 = m_matWorld._41;
    m_pOwner->m_matWorld._42 = m_matWorld._42;
    m_pOwner->m_matWorld._43 = m_matWorld._43;
    m_pOwner->m_nTileX = m_nTileX;
    m_pOwner->m_nTileY = m_nTileY;
}

void CUserMob::StepPath(float fStepTime)
{
    if (!m_bStepping) {
        const PathStep* pStep = NextPathStep(*this, nullptr);
        // NextPathStep has already cleared the list and ended the action where that was due.
        if (!pStep) return;
        const PathStep step = *pStep;
        // Tested before TakePathStep, which would at once make the closed cell the form's own.
        if (IsClosedZone(step.m_sX, step.m_sY)) {
            if (g_pPlayerServices) g_pPlayerServices->WriteSystemMessage(USERMOB_MESSAGE_CLOSED_ZONE);
            m_StepList.Clear();
            EndAction();
            return;
        }
        TakePathStep(*this, step);
    }
    AdvancePathStep(*this, fStepTime);
    SyncOwner();
}

void CUserMob::MoveFree(float fStepTime)
{
    if (g_pMouse) {
        // The walk heads from the middle of the screen toward the cursor, so the form is taken to
        // stand there.
        const float a = float(kScreenCentreX - g_pMouse->m_nX), b = float(kScreenCentreY - g_pMouse->m_nY);
        const float r = std::sqrt(a * a + b * b);
        // On the centre itself the heading stays.
        if (r > 0.0f) {
            // The angle from straight up, clockwise: a cursor 100 pixels to the right gives 90,
            // and one to the left is mirrored from 90 to 270. The clamp keeps rounding from taking
            // acos out of its range.
            float d = std::acos(std::clamp(b / r, -1.0f, 1.0f)) * kRadToDeg;
            if (g_pMouse->m_nX < kScreenCentreX) d = 360.0f - d;
            // Adds the turn to the present heading, which gives 180 + d up to whole turns. Heading
            // 30 with d 90 makes 600 % 360 = 240, plus 30 is 270, and that heading moves toward
            // positive x, to the cursor's side.
            SetDirection(float(int(360.0f - m_fHeading + 180.0f + d) % 360) + m_fHeading);
        }
    }
    // m_dwStepStart is renewed at every way out of this method, so this is the distance since the
    // last update, unlike the progress in AdvancePathStep. A step time of 0 gives no movement.
    const float m = fStepTime > 0 ? float(g_dwFrameTime - m_dwStepStart) / fStepTime * STEP_LENGTH : 0.0f;
    const float h = m_fHeading * kDegToRad;
    const float dx = -std::sin(h) * m, dz = -std::cos(h) * m;
    const float fX = GetX() + dx, fZ = GetZ() + dz;
    int nCellX = 0, nCellY = 0;
    const bool bOnGrid = WorldToCell(fX, fZ, &nCellX, &nCellY) && g_pTerrain && g_pTerrain->IsCellInside(nCellX, nCellY);
    if (!bOnGrid) {
        // The clock restarts on a refused move as well; otherwise the time spent against an
        // obstacle would add up to one long leap.
        m_dwStepStart = g_dwFrameTime;
        return;
    }
    // Obstacles are tested and the server is told only when the move enters another cell. The
    // direction needs the old cell, so the message goes before m_nTileX and m_nTileY change.
    if (nCellX != m_nTileX || nCellY != m_nTileY) {
        const MapCell& cell = g_pTerrain->GetCell(nCellX, nCellY);
        if (cell.m_bOccupancy || cell.m_bBlocked || IsClosedZone(nCellX, nCellY)) {
            m_dwStepStart = g_dwFrameTime;
            return;
        }
        if (g_pPlayerServices)
            g_pPlayerServices->SendMoveStepMsg(GetTileDirection(m_nTileX, m_nTileY, nCellX, nCellY));
    }
    Move(dx, dz, WalkTerrainHeight(fX, fZ) - GetHeight());
    m_nTileX = nCellX;
    m_nTileY = nCellY;
    m_dwStepStart = g_dwFrameTime;
    SyncOwner();
}

void CUserMob::BeginFreeMove()
{
    if (m_wAnimationId > 9) m_wAnimationId = MONSTER_MOTION_IDLE;
    // An attack motion is not broken off by walking; the call is then without effect.
    if (m_wAnimationId >= MONSTER_MOTION_ATTACK_FIRST && m_wAnimationId <= MONSTER_MOTION_SPECIAL) return;
    // With an empty list and the stepping flag set, Update chooses MoveFree instead of the path.
    m_StepList.Clear();
    m_bStepping = 1;
    m_dwStepStart = g_dwFrameTime;
    BeginMove();
}

void CUserMob::UpdateMoveMotion()
{
    if (m_wAnimationId > 9) m_wAnimationId = MONSTER_MOTION_IDLE;
    // Motions numbered above the hit play on untouched; only idle, walk and hit give way to what
    // the feet are doing.
    if (m_wAnimationId <= MONSTER_MOTION_HIT)
        m_wAnimationId = m_StepList.HasSteps() || m_bStepping ? MONSTER_MOTION_WALK : MONSTER_MOTION_IDLE;
}

int CUserMob::CanAttack()
{
    if (m_wAnimationId > 9) m_wAnimationId = MONSTER_MOTION_IDLE;
    // A waiting attack counts like a running one, so no second one is let in behind it.
    if (IsAttackMotion(m_wAnimationId) || IsAttackMotion(m_bPendingAction)) return 0;
    if (!g_pMyPlayer) return 0;
    // The times are the own player's, so the answer holds for the own form only. With a delay of
    // 1000 ms it is still 0 at exactly 1000 and turns 1 at 1001; the unsigned difference also
    // survives a wrap of the timer.
    return g_dwFrameTime - g_pMyPlayer->m_dwLastAttack > g_pMyPlayer->m_dwAttackDelay;
}

// ---- drawing ----

void CUserMob::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (pDevice && m_pModel) {
        ApplyActorLights(pDevice, *this);
        const Clip clip = ChooseClip();
        // The updates leave a form unskinned when it has just died, so a missing frame is built
        // here before the lookup.
        if (m_SkinCache.IsFrameMissing(clip.nKey, m_bCurFrame)) BuildFrom(clip);
        const ActorSkinFrame* pFrame = m_SkinCache.GetFrame(clip.nKey, m_bCurFrame);
        if (pFrame && clip.pMesh) {
            if (m_pModel->m_bBlended) BeginActorBlend(pDevice, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR);
            // Set after the model's own blend, so the hover look wins when both apply.
            if (IsHovered(*this)) BeginActorBlend(pDevice, D3DBLEND_ONE, D3DBLEND_SRCCOLOR);
            // Grade 4 and the plain look share material 0.
            if (const D3DMATERIAL7* pMaterial = g_pItemTable ? g_pItemTable->GetMaterial(0) : nullptr)
                pDevice->SetMaterial(pMaterial);
            pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matRender);
            DrawActorSkin(pDevice, *clip.pMesh, *pFrame);
            EndActorBlend(pDevice);
        }
    }
    // The speech balloon ends after its time; the window layer draws its text above the form.
    if (m_pOwner && m_pOwner->m_bSpeechShowing && g_dwFrameTime - m_pOwner->m_dwSpeechStart >= USERMOB_SPEECH_TIME)
        m_pOwner->m_bSpeechShowing = 0;
}

void CUserMob::RenderShadow()
{
    if (!IsDead()) RenderActorShadow(*this);
}

void CUserMob::UpdateLighting()
{
    UpdateActorLighting(*this);
}

void CUserMob::DrawLabel()
{
    // The balloon takes the label's place while it shows.
    if (m_pOwner && m_pOwner->m_bSpeechShowing) return;
    const MonsterInfo* pInfo = Info();
    if (!pInfo) return;
    // The extra zero byte ends a name that fills its whole field.
    char szName[sizeof(pInfo->szName[0]) + 1] = {};
    std::memcpy(szName, pInfo->szName[0], sizeof(pInfo->szName[0]));
    char szText[128];
    // This text stands whenever the table's line is missing or does not fit the two arguments.
    std::snprintf(szText, sizeof(szText), "미스트 : %s %d Kill", szName, m_wKillCount);
    // The table's line is used as the format only when it is exactly a %s then a %d.
    if (IsNameCountFormat(MessageLine(USERMOB_MESSAGE_LABEL)))
        std::snprintf(szText, sizeof(szText), MessageLine(USERMOB_MESSAGE_LABEL), szName, m_wKillCount);
    DrawActorLabel(*this, szText, 0xFFFFFF, float(pInfo->wLabelHeight));
}
