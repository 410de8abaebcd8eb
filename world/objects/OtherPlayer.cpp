/*
 * Runs the frame of a player controlled by the server. Update hands a transformed player to its
 * form, queues one that is out of range for removal, and otherwise queues it for drawing, advances
 * its animation, moves it along its path and refreshes skin, items and effects. The visibility it
 * decides is what UpdateLighting reads afterwards.
 */
#include "world/objects/OtherPlayer.h"

#include "shell/core/frameglobals.h"
#include "shell/gfx/RenderList.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"
#include "world/map/ViewRange.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/Npc.h"
#include "world/objects/PlayerServices.h"
#include "world/objects/UserMob.h"

COtherPlayer::COtherPlayer(uint32_t dwObjectId, int32_t nTileX, int32_t nTileY, uint8_t bKind, const char* pszName)
    : CPlayer(OT_OTHER_PLAYER, dwObjectId, nTileX, nTileY, bKind, pszName)
{
    SetBounds(1, 1, 1);
    m_bVisible = 1;
}

COtherPlayer::~COtherPlayer()
{
    ReleaseFixedEffects();
}

void COtherPlayer::Update()
{
    m_bVisible = 1;
    if (IsTransformed()) {
        m_pUserMob->UpdateForOther();  // the form runs the frame
        return;
    }
    if (g_pMyPlayer && g_pViewRange &&
        g_pViewRange->IsOutOfRange(g_pMyPlayer->m_nTileX, g_pMyPlayer->m_nTileY, m_nTileX, m_nTileY)) {
        // The mark keeps the removal from being queued again each frame. CObjectManager::Announce
        // clears it when the server names the player again.
        if (!m_bRemoveMark) {
            m_bRemoveMark = 1;
            g_pViewRange->QueueRemoval(int32_t(m_dwObjectId));
        }
        return;
    }
    if (!g_pMapObjectManager || g_pMapObjectManager->IsInViewDistance(this)) {
        if (g_pRenderList) g_pRenderList->Insert(this);
    } else {
        // A hidden player still animates and moves below; only drawing work is saved.
        m_bVisible = 0;
    }
    if (!IsDead()) {
        const FrameStep step = AdvanceFrame(0);
        if (step.bEnded) {
            // The end of the death clip sets the flag that makes the manager's lighting and shadow
            // passes skip this player. While stepping, the clip restarts at frame 0 instead of
            // ending the action.
            if (m_wAnimationId == ANIM_DEATH) m_wState |= GOSTATE_DEAD;
            else if (m_bStepping) {
                m_bCurFrame = 0;
                m_dwAnimationStart = g_dwFrameTime;
            } else {
                OnActionEnd();
            }
        }
        if (step.bChanged) {
            AddHitEffect();
            PlayClipSound(true);
        }
        if (m_StepList.HasSteps()) {
            MoveAlongPath(m_fStepTime - m_fCatchUp);
            const bool bWater = g_pTerrain && g_pTerrain->GetCellGround(m_nTileX, m_nTileY) == GROUND_WATER;
            // Testing bChanged gives one splash per new even frame, not one per rendered frame.
            if (bWater && step.bChanged && m_bCurFrame % 2 == 0 && g_pPlayerServices)
                g_pPlayerServices->AddPointEffect(5, GetX(), GetHeight(), GetZ(), 0, 0, 0, 0);
        }
        if (m_bVisible && m_SkinCache.IsFrameMissing(m_bCurFrame)) BuildSkinFrame();
    }
    if (m_bVisible) UpdateLinkedItems(m_matWorld);
    UpdateEffects(m_bVisible);
}

void COtherPlayer::UpdateLighting()
{
    if (IsTransformed() || !m_bVisible) return;
    UpdateActorLighting(*this);
}

void COtherPlayer::StartTension(int nLevel)
{
    if (nLevel < 1 || nLevel > 3) return;
    // Levels 1 to 3 select consecutive status bits: level 3 shifts PSTATUS_TENSION1 by 2.
    SetStatus(PSTATUS_TENSION1 << (nLevel - 1));
    ReplaceFixedEffect(FIXED_TENSION, MakeEffect(CEFFECT_TENSION, nLevel));
    if (g_pPlayerServices) g_pPlayerServices->AddSkillEffect(200, nLevel, m_dwObjectId, m_dwObjectId, 0, 0, 0, 0, 0);
}
