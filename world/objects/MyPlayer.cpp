/*
 * Runs the user's own character each frame: it advances the animation, stamina and footsteps, then
 * moves either along the step list or freely toward the mouse. Both ways of walking pass through
 * TryWarp before entering a new cell, and a warp or teleport ends in a new map. The camera, the
 * terrain's visible area and the view step follow the tile position, so a jump to another cell
 * goes through SetTilePosition. While transformed, the frame and the walking are handed to
 * m_pUserMob instead.
 */
#include "world/objects/MyPlayer.h"

#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Frustum.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"
#include "world/objects/Npc.h"
#include "world/objects/PlayerServices.h"
#include "world/objects/StepWalk.h"
#include "world/objects/UserMob.h"

#include <algorithm>
#include <bit>
#include <cmath>

CMyPlayer* g_pMyPlayer = nullptr;

const uint8_t ATTACK_SPEED_BASE[14][3] = {
    {5, 5, 7}, {7, 5, 7}, {4, 4, 4}, {7, 5, 7}, {5, 7, 7}, {7, 8, 10}, {5, 7, 7},
    {7, 8, 10}, {7, 7, 7}, {8, 7, 5}, {7, 3, 7}, {7, 7, 7}, {7, 5, 7}, {5, 7, 7},
};

namespace {

constexpr float kDegToRad = 3.1415927f * 0.0055555557f;
constexpr float kRadToDeg = 57.295776f;
constexpr int kStackLimit = 30;
constexpr int kScreenCentreX = 512, kScreenCentreY = 384;

IDirect3DDevice7* Device() { return g_pGraphics ? g_pGraphics->GetDevice() : nullptr; }


}  // namespace

CMyPlayer::CMyPlayer(uint32_t dwObjectId, int32_t nTileX, int32_t nTileY, uint8_t bKind, const char* pszName)
    : CPlayer(OT_MY_PLAYER, dwObjectId, nTileX, nTileY, bKind, pszName),
      m_bAttackSpeed(0),
      m_nGroundType(0),
      m_nFootstep(0),
      m_wTension(0),
      m_dwTensionStart(0),
      m_bStamina(STAMINA_MAX),
      m_dwLastStaminaTick(0),
      m_dwAttackDelay(0),
      m_dwLastAttack(0),
      m_wCurrentSkill(0),
      m_adwStatusTimes{},
      m_dwPickUpTarget(0)
{
    for (CItem& item : m_aInventory) item.m_ItemData.Reset();
    SetBounds(1, 1, 1);
    PlaceCamera();
    if (g_pFrustum) g_pFrustum->Init();
    if (g_pTerrain) g_pTerrain->UpdateVisibleArea();
    if (IDirect3DDevice7* pDevice = Device()) pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, SCENE_AMBIENT_PLAYER);
}

CMyPlayer::~CMyPlayer()
{
    ReleaseFixedEffects();
}

// Looks at a point offset from the player's tile, from 660 above and 590 behind plus the zoom
// offset on both axes. The view step comes from the zoom alone, since 660 is subtracted again: a
// zoom of 100 gives 5 - int(-3.33) = 8 and a zoom of -100 gives 2, before the clamp to the valid
// steps.
void CMyPlayer::PlaceCamera()
{
    const float fZoom = g_pCamera ? g_pCamera->m_fZoomOffset : 0.0f;
    const float fX = float(m_nTileX) * STEP_LENGTH + 64.0f;
    const float fZ = -(float(m_nTileY) * STEP_LENGTH + 94.0f);
    const D3DVECTOR vTarget{fX, 0.0f, fZ};
    const D3DVECTOR vEye{fX, fZoom + 660.0f, fZ - fZoom - 590.0f};
    if (g_pCamera) g_pCamera->SetView(Device(), vEye, vTarget);
    const int nStep = 5 - int((vEye.y - 660.0f) * (-1.0f / 30.0f));
    const uint8_t bStep = uint8_t(std::clamp(nStep, 0, VIEW_DISTANCE_STEPS - 1));
    if (g_pTerrain) g_pTerrain->m_bViewStep = bStep;
    if (g_pMapObjectManager) g_pMapObjectManager->m_bViewStep = bStep;
}

// The ground height is read first because SetPosition needs it, and the visible area is updated
// only once the camera stands at the new place. The current step is moved as well, so it does not
// keep a cell from the old position.
void CMyPlayer::SetTilePosition(int nX, int nY)
{
    m_dwPickUpTarget = 0;
    m_nTileX = nX;
    m_nTileY = nY;
    m_fGroundHeight = g_pTerrain ? g_pTerrain->GetCellHeight(nX, nY) : 0.0f;
    SetPosition(CellCenterX(nX), CellCenterZ(nY), m_fGroundHeight);
    PlaceCamera();
    if (g_pTerrain) g_pTerrain->UpdateVisibleArea();
    m_CurrentStep.m_sX = int16_t(nX);
    m_CurrentStep.m_sY = int16_t(nY);
}

void CMyPlayer::SetStatus(uint32_t dwBits)
{
    m_dwStatus |= dwBits;
    // Only a call with exactly one bit set records a start time, in the slot of that bit's number:
    // 0x8 stamps slot 3. A combined mask sets its bits but leaves the times alone.
    if (dwBits && !(dwBits & (dwBits - 1))) m_adwStatusTimes[std::countr_zero(dwBits)] = g_dwFrameTime;
}

// ---- tension and attack speed ---------------------------------------------------------------

void CMyPlayer::AddTension(int bLarge)
{
    // The gauge stands still while a tension status is active.
    if (HasStatus(PSTATUS_TENSION_ANY)) return;
    m_wTension = uint16_t(std::min<int>(TENSION_MAX, m_wTension + (bLarge ? 4 : 1)));
    if (m_wTension >= TENSION_BUTTON_LEVEL && g_pPlayerServices) g_pPlayerServices->EnableTensionButton(1);
    // A full gauge starts level 3 by itself. From 1198 a large gain is capped at 1200, the button
    // is enabled, and StartTension then empties the gauge and disables the button again.
    if (m_wTension >= TENSION_MAX) StartTension(3);
}

void CMyPlayer::StartTension(int nLevel)
{
    nLevel = std::clamp(nLevel, 1, 3);
    if (g_pPlayerServices) g_pPlayerServices->SendTensionMsg(nLevel);
    m_wTension = 0;
    // The level picks the status bit by shifting, so level 1 is PSTATUS_TENSION1 itself and level
    // 3 lies two bits higher. The clamp above keeps the shift within these three.
    SetStatus(PSTATUS_TENSION1 << (nLevel - 1));
    ReplaceFixedEffect(FIXED_TENSION, MakeEffect(CEFFECT_TENSION, nLevel));
    if (g_pPlayerServices) {
        g_pPlayerServices->AddSkillEffect(200, nLevel, m_dwObjectId, m_dwObjectId, 0, 0, 0, 0, 0);
        g_pPlayerServices->EnableTensionButton(0);
    }
    m_dwTensionStart = g_dwFrameTime;
}

void CMyPlayer::UpdateAttackSpeed()
{
    // Weapon kinds beyond the table use row 0. Kind 5 with class 1 starts at 8; without hand items
    // that gives an attack delay of 8 * 150 = 1200.
    const int nRow = m_bWeaponKind < 14 ? m_bWeaponKind : 0;
    int nSpeed = ATTACK_SPEED_BASE[nRow][m_bClass % 3];
    for (int nSlot : {EQUIP_RIGHT_HAND, EQUIP_LEFT_HAND}) {
        const CItem& item = m_aEquipment[size_t(nSlot)];
        // A hand counts only when it is marked as equipped and holds a real item code.
        if (m_abEquipped[nSlot] && item.m_ItemData.m_wCode < ITEM_CODE_NONE) nSpeed += item.GetDelay();
    }
    nSpeed = std::clamp(nSpeed, 0, ATTACK_SPEED_MAX);
    m_bAttackSpeed = uint8_t(nSpeed);
    m_dwAttackDelay = ATTACK_DELAY_PER_SPEED * uint32_t(nSpeed);
}

void CMyPlayer::OnAttackEnded(int bSkill)
{
    m_dwLastAttack = g_dwFrameTime;
    // Remembered so that GetAttackReadyDelay can use the skill's delay after a skill and the
    // weapon's delay after a plain attack.
    m_wCurrentSkill = bSkill ? m_bSkillId : 0;
}

uint32_t CMyPlayer::GetAttackReadyDelay() const
{
    PlayerSkillInfo info;
    // A skill without a record falls back to the weapon delay.
    if (m_wCurrentSkill && g_pPlayerServices && g_pPlayerServices->GetSkillInfo(m_wCurrentSkill, &info))
        return info.dwDelay;
    return m_dwAttackDelay;
}

// Finds the first slot of the same stackable code that can take the whole ground stack, as a stack
// is not split: 20 held and 10 on the ground fit the limit of 30, while 20 and 11 move the search
// on. Returns -1 when no slot fits.
int CMyPlayer::FindStack(const CItem& ground) const
{
    const ItemData& g = ground.m_ItemData;
    for (int i = 0; i < INVENTORY_SIZE; ++i) {
        const ItemData& d = m_aInventory[i].m_ItemData;
        if (d.m_wCode != g.m_wCode || !IsStackableCode(d.m_wCode)) continue;
        if (d.m_dwCount < kStackLimit && d.m_dwCount + g.m_dwCount <= kStackLimit) return i;
    }
    return -1;
}

// ---- the frame ------------------------------------------------------------------------------

void CMyPlayer::Update()
{
    if (IsTransformed()) {
        m_pUserMob->Update();  // the form runs the frame
        return;
    }
    // Inserted before the death check, so a dead player is still drawn; linked items and effects
    // also go on below.
    if (g_pRenderList) g_pRenderList->Insert(this);
    if (!IsDead()) {
        const FrameStep step = AdvanceFrame(HasStatus(PSTATUS_FROZEN));
        if (step.bEnded) {
            // Tested before the stepping case, because a death during a walk would otherwise
            // restart the clip as if it were a walk cycle.
            if (m_wAnimationId == ANIM_DEATH) {
                m_wState |= GOSTATE_DEAD;
                ClearTension();
                m_bPendingAction = 0;
                m_StepList.Clear();
                if (g_pMouse) g_pMouse->m_bWalkEnabled = 0;
            } else if (m_bStepping) {
                // The clip repeats for as long as a step is under way; OnActionEnd is left to
                // motions made standing still.
                m_bCurFrame = 0;
                m_dwAnimationStart = g_dwFrameTime;
            } else {
                OnActionEnd();
            }
        }
        UpdateStamina();
        if (step.bChanged) {
            AddHitEffect();
            PlayClipSound(false);
        }
        // A path takes precedence over free walking when both are active.
        if (m_StepList.HasSteps()) StepPath(m_fStepTime);
        else if (m_bStepping) MoveFree(m_fStepTime);
        UpdateFootsteps(step.bChanged);
        // Done after the frame has advanced, so the skin built is the one for the frame about to
        // be shown.
        if (m_SkinCache.IsFrameMissing(m_bCurFrame)) BuildSkinFrame();
    }
    UpdateLinkedItems(m_matWorld);
    UpdateEffects(1);
}

void CMyPlayer::UpdateStamina()
{
    // The unsigned difference stays right when the frame clock wraps around.
    if (g_dwFrameTime - m_dwLastStaminaTick <= STAMINA_TICK) return;
    m_dwLastStaminaTick = g_dwFrameTime;
    if (!IsRunning()) {
        // Standing or walking regains 2 a tick, while running costs 1, so a full gauge of 255
        // lasts 255 ticks of running.
        m_bStamina = uint8_t(std::min<int>(STAMINA_MAX, m_bStamina + 2));
        return;
    }
    const MapInfo* pMap = g_pConfig && g_pAccountInfo
                              ? g_pConfig->GetMapInfo(g_pAccountInfo->m_byRegion, g_pAccountInfo->m_byMap)
                              : nullptr;
    // Running is free on maps without combat, and also when the map is unknown.
    if (!pMap || !pMap->byCombatAllowed) return;
    if (m_bStamina) --m_bStamina;
    if (m_bStamina) return;
    // The running bit has to go before BeginMove, which starts the motion again from the current
    // state.
    m_wState &= uint16_t(~GOSTATE_RUNNING);
    BeginMove();
}

// Picks a sound from sets of four per ground type: ground 2 with footstep 1 plays 171 + 2 * 4 + 1
// = 180. The count restarts when the player stops or the ground changes.
void CMyPlayer::UpdateFootsteps(int bFrameChanged)
{
    if (!m_StepList.HasSteps() && !m_bStepping) {
        m_nFootstep = 0;
        return;
    }
    const int nGround = g_pTerrain ? g_pTerrain->GetCellGround(m_nTileX, m_nTileY) : 0;
    // Water plays the sets of ground types 5 and 6 in turn, so the two count as one ground here.
    const auto isWater = [](int n) { return n == GROUND_WATER || n == GROUND_WATER_ALT; };
    if (nGround != m_nGroundType && !(isWater(nGround) && isWater(m_nGroundType))) {
        m_nGroundType = nGround;
        m_nFootstep = 0;
    }
    // The ground is followed on every call, but sounds and splashes wait for a new frame, or one
    // frame shown for several updates would repeat them.
    if (!bFrameChanged) return;
    if (m_nFootstep > 3) m_nFootstep = 0;
    if (nGround == GROUND_WATER && m_bCurFrame % 2 == 0) {
        if (g_pPlayerServices) g_pPlayerServices->AddPointEffect(5, GetX(), GetHeight(), GetZ(), 0, 0, 0, 0);
        // Water uses only the first two sounds of a set. The sounding frames 2 and 6 are even, so
        // this wrap comes before each of them.
        if (m_nFootstep > 1) m_nFootstep = 0;
    }
    if (m_bCurFrame != 2 && m_bCurFrame != 6) return;
    // Swapped before the sound is chosen: entering type 5 water plays 171 + 6 * 4 + 0 = 195, the
    // next step 171 + 5 * 4 + 1 = 192, and so on in turn.
    if (isWater(m_nGroundType)) m_nGroundType = m_nGroundType == GROUND_WATER ? GROUND_WATER_ALT : GROUND_WATER;
    if (g_pSoundManager) g_pSoundManager->PlayEffect(FOOTSTEP_SOUND_BASE + m_nGroundType * 4 + m_nFootstep);
    ++m_nFootstep;
}

// ---- walking --------------------------------------------------------------------------------

const WarpInfo* CMyPlayer::GetWarpOfCell(int nCellX, int nCellY, int* pnZone) const
{
    if (!g_pTerrain || !g_pConfig || !g_pAccountInfo || !g_pTerrain->IsCellInside(nCellX, nCellY)) return nullptr;
    const int nZone = g_pTerrain->GetCellZone(nCellX, nCellY);
    // Zone 0 means the cell belongs to no zone.
    if (nZone == 0) return nullptr;
    // The zone byte comes from the map file: the table is asked, never indexed.
    const WarpInfo* pWarp = g_pConfig->GetWarpInfo(g_pAccountInfo->m_byRegion, g_pAccountInfo->m_byMap, nZone);
    if (!pWarp || !pWarp->byEnabled) return nullptr;
    *pnZone = nZone;
    return pWarp;
}

// Returns 0 when the cell is no warp and the caller may step on it. A 1 covers both a finished
// warp and a wait for the pick-up; the step list tells them apart, since only the warp clears it.
int CMyPlayer::TryWarp(int nCellX, int nCellY, bool bFree)
{
    int nZone = 0;
    const WarpInfo* pWarp = GetWarpOfCell(nCellX, nCellY, &nZone);
    if (!pWarp) return 0;
    IPlayerServices* s = g_pPlayerServices;
    if (s && s->IsItemRequestPending()) return 1;  // the walk waits for the pick-up's answer
    const WarpInfo warp = *pWarp;  // the map change replaces the tables' owner state
    // GetWarpOfCell returns a record only when the account info exists, so it needs no check here.
    g_pAccountInfo->m_byRegion = warp.byTargetRegion;
    g_pAccountInfo->m_byMap = warp.byTargetMap;
    if (g_pMouse) {
        g_pMouse->m_bWalkEnabled = 0;
        if (!bFree) g_pMouse->m_bBusy = 1;
    }
    m_nTileX = m_nTileY = 0;
    if (bFree && s) s->BeginMapChangeScreen();
    // Zones count from 1 in the cells but from 0 in the message, so zone 3 is sent as 2.
    if (s) s->SendFieldMoveMsg(nZone - 1);
    if (bFree && g_pSoundManager) g_pSoundManager->StopAll();
    if (g_pTerrain) g_pTerrain->ChangeMap(warp.byTargetRegion, warp.byTargetMap);
    // Must follow ChangeMap, because the target cell's height is read from the new map.
    SetTilePosition(warp.wTargetCellX, warp.wTargetCellY);
    if (g_pTerrain) g_pTerrain->UpdateVisibleArea();
    if (s) s->UpdateMiniMap(warp.byTargetRegion, warp.byTargetMap);
    m_bStepping = 0;
    // Steps left over from the old map would otherwise be walked on the new one.
    m_StepList.Clear();
    EndAction();
    if (bFree) {
        g_nConnectStage = 2;
        g_nConnectStep = 2;
        if (s) s->EndMapChangeScreen();
    }
    return 1;
}

void CMyPlayer::StepPath(float fStepTime)
{
    if (IsTransformed()) {
        m_pUserMob->StepPath(m_pUserMob->m_fStepTime);
        return;
    }
    if (!m_bStepping) {
        const PathStep* pStep = NextPathStep(*this, &m_bWaitingStep);
        if (!pStep) return;
        // Copied because TryWarp can clear the step list while the step is still needed.
        const PathStep step = *pStep;
        if (TryWarp(step.m_sX, step.m_sY, false)) {
            // Still walking: the pick-up is awaited and this step is taken again next frame.
            if (m_StepList.HasSteps()) m_bWaitingStep = 1;
            return;
        }
        TakePathStep(*this, step);
    }
    // Runs in the same frame in which a step is taken, so no frame is lost between two cells.
    AdvancePathStep(*this, fStepTime);
}

// Measures clockwise from straight up. The arc cosine covers only 0 to 180, so the left half is
// mirrored: 100 pixels right of the centre gives 90, and 100 pixels left gives 360 - 90 = 270.
bool CMyPlayer::GetMouseAngle(int nMouseX, int nMouseY, float* pAngle)
{
    const float v = float(kScreenCentreY - nMouseY);
    const float dx = float(nMouseX - kScreenCentreX);
    const float d = std::sqrt(dx * dx + v * v);
    if (d == 0.0f) return false;
    // Rounding can push the ratio just past 1, where acos has no result.
    float fAngle = std::acos(std::clamp(v / d, -1.0f, 1.0f)) * kRadToDeg;
    if (nMouseX < kScreenCentreX) fAngle = 360.0f - fAngle;
    *pAngle = fAngle;
    return true;
}

void CMyPlayer::MoveFree(float fStepTime)
{
    if (IsTransformed()) {
        m_pUserMob->MoveFree(m_pUserMob->m_fStepTime);
        return;
    }
    float fAngle = 0;
    if (g_pMouse && GetMouseAngle(g_pMouse->m_nX, g_pMouse->m_nY, &fAngle)) {
        // A heading points opposite to the mouse angle, which is why the movement below negates
        // sine and cosine. 540 is that half turn plus a full one to keep the sum positive: heading
        // 0 and angle 90 give 630 % 360 = 270, and -sin(270) moves toward +x.
        const int nTurn = int(540.0f - m_fHeading + fAngle) % 360;
        SetDirection(m_fHeading + float(nTurn));
    }
    // The share of a step covered since the clock was last set: a quarter of the step time moves a
    // quarter of STEP_LENGTH. A zero step time moves nothing.
    const float m = fStepTime > 0 ? float(g_dwFrameTime - m_dwStepStart) / fStepTime * STEP_LENGTH : 0.0f;
    const float fHeading = m_fHeading * kDegToRad;
    const float dx = -std::sin(fHeading) * m, dz = -std::cos(fHeading) * m;
    const float fX = GetX() + dx, fZ = GetZ() + dz;
    int nCellX = 0, nCellY = 0;
    const bool bOnGrid = WorldToCell(fX, fZ, &nCellX, &nCellY) && g_pTerrain && g_pTerrain->IsCellInside(nCellX, nCellY);
    // Blocking, warps and the server message matter only on entering another cell, so the player's
    // own occupied cell does not stop it.
    if (!bOnGrid || nCellX != m_nTileX || nCellY != m_nTileY) {
        if (!bOnGrid) {
            m_dwStepStart = g_dwFrameTime;
            return;
        }
        const MapCell& cell = g_pTerrain->GetCell(nCellX, nCellY);
        if (cell.m_bBlocked || cell.m_bOccupancy) {
            // The clock restarts although nothing moved; otherwise the time spent against an
            // obstacle would turn into one long jump once the way is free.
            m_dwStepStart = g_dwFrameTime;
            return;
        }
        if (TryWarp(nCellX, nCellY, true)) return;
        // Sent before the tile members change, since the direction is taken from the old cell to
        // the new one.
        if (g_pPlayerServices)
            g_pPlayerServices->SendMoveStepMsg(GetTileDirection(m_nTileX, m_nTileY, nCellX, nCellY));
    }
    Move(dx, dz, WalkTerrainHeight(fX, fZ) - GetHeight());
    m_nTileX = nCellX;
    m_nTileY = nCellY;
    m_dwStepStart = g_dwFrameTime;
}

// ---- lighting and teleports -----------------------------------------------------------------

void CMyPlayer::UpdateLighting()
{
    if (IsTransformed()) return;
    UpdateActorLighting(*this);
}

void CMyPlayer::OnTeleportEffectEnded(int nType)
{
    if (nType == CEFFECT_APPEARANCE) {
        if (g_pMouse) g_pMouse->m_bWalkEnabled = 1;
        return;
    }
    if (nType != CEFFECT_TELEPORT || !g_pAccountInfo) return;
    if (!g_pAccountInfo->m_byPendingTeleport) {
        if (g_pMouse) g_pMouse->m_bWalkEnabled = 1;
        return;
    }
    // A teleport is pending but its destination is not set, so neither the jump nor walking is
    // released here.
    if (g_pAccountInfo->m_nPendingTeleportDest == -1) return;
    RunTeleport();
}

void CMyPlayer::RunTeleport()
{
    IPlayerServices* s = g_pPlayerServices;
    // Kept in a local because the pending fields are reset before the destination is looked up.
    // The item message goes out ahead of that reset for the same reason.
    const int nDestination = g_pAccountInfo->m_nPendingTeleportDest;
    if (s) {
        s->BeginMapChangeScreen();
        s->SendConsumeItemUseMsg(g_pAccountInfo->m_nPendingTeleportItem);
    }
    g_pAccountInfo->m_byPendingTeleport = 0;
    g_pAccountInfo->m_nPendingTeleportDest = -1;
    if (g_pSoundManager) g_pSoundManager->StopAll();
    int nRegion = 0, nMap = 0, nX = 0, nY = 0;
    // An unknown destination leaves the player on the current map, yet the steps below still run
    // and end the map change screen.
    if (s && s->GetTeleportDestination(nDestination, &nRegion, &nMap, &nX, &nY) && g_pTerrain)
        g_pTerrain->Teleport(nRegion, nMap, nX, nY);
    if (s) s->SendCharacterAliveMsg();
    g_nConnectStage = 2;
    g_nConnectStep = 2;
    if (s) s->EndMapChangeScreen();
}

int PlaySoundAtCell(int nSound, int nCellX, int nCellY)
{
    if (nSound == -1 || !g_pSoundManager || !g_pMyPlayer) return 0;
    return g_pSoundManager->PlayAt(nSound, nCellX, nCellY, g_pMyPlayer->m_nTileX, g_pMyPlayer->m_nTileY);
}
