/*
 * Holds the drawing, lighting and cell occupancy helpers for actors, followed by the NPC built on
 * them. An NPC takes a share of its cell and a model by kind when it is created and gives them
 * back when it is destroyed. Each frame Update decides whether it is drawn, advances the motion
 * and the walk, and prepares the skin that Render draws. SetMotion defers a motion requested
 * during a walk until the steps have run out.
 */
#include "world/objects/Npc.h"

#include "platform/random.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "world/items/ItemTable.h"
#include "world/map/Light.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"
#include "world/map/ViewRange.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {


IDirect3DDevice7* Device()
{
    return g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
}

void SetLightColour(D3DCOLORVALUE& out, const float* rgb, float fScale)
{
    out = {rgb[0] * fScale, rgb[1] * fScale, rgb[2] * fScale, 0.0f};
}

}  // namespace

// Occupancy is a count, so several objects can share a cell. It stops at 0 and 255 instead of
// wrapping, as a removal from 0 would otherwise leave the cell occupied 255 times.
void ChangeCellOccupancy(int nX, int nY, int nDelta)
{
    MapCell* pCell = g_pTerrain ? g_pTerrain->GetCellPtr(nX, nY) : nullptr;
    if (pCell) pCell->m_bOccupancy = uint8_t(std::clamp(int(pCell->m_bOccupancy) + nDelta, 0, 255));
}

// The result does not wrap at the clip's end; a value at or past the frame count tells the caller
// that the clip is over. A duration of 1000 with 8 frames gives 125 per frame, so 300 elapsed is
// frame 2 and 1000 is frame 8, past the last.
int AnimationFrame(const AnimationClip& clip, DWORD dwStart)
{
    if (clip.m_bFrameCount == 0) return 0;
    // At least 1, since a clip with fewer time units than frames would divide by zero below.
    const DWORD dwPerFrame = std::max<DWORD>(clip.m_dwDuration / clip.m_bFrameCount, 1);
    return int(std::min<DWORD>((g_dwFrameTime - dwStart) / dwPerFrame, 0x7FFFFFFF));
}

bool IsHovered(const CGameObject& object)
{
    return g_pMouse && g_pMouse->m_dwHoverId == object.m_dwObjectId;
}

void RenderActorShadow(const CGameObject& object)
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice) return;
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, object.m_WorldShadow, 4,
                                  CObjectManager::s_awShadowIndices, SHADOW_INDEX_COUNT, 0);
}

void UpdateActorLighting(CGameObject& object)
{
    const float x = object.GetX(), h = object.GetHeight(), z = object.GetZ();
    object.m_bLightCount = 0;
    if (g_pMapObjectManager) {
        // Sectors are numbered row by row, so the tile's sector row is multiplied by the sectors
        // in a row before the column is added.
        const int nSector = (object.m_nTileY / SECTOR_CELLS) * g_pMapObjectManager->m_nSectorsX +
                            object.m_nTileX / SECTOR_CELLS;
        g_pMapObjectManager->GetLightsAt(nSector, x, h, z, object.m_NearbyLights, object.m_bLightCount);
    }
    // Map object lights come first; the light list is asked only while one of the two places is
    // still free.
    if (object.m_bLightCount < 2 && g_pLightList)
        g_pLightList->GetLightAt(x, h, z, object.m_NearbyLights, object.m_bLightCount);
}

void ApplyActorLights(IDirect3DDevice7* pDevice, CGameObject& object)
{
    // The scene's ambient is switched off because each light brings its own ambient part at half
    // its colour.
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    for (DWORD k = 0; k < 2; ++k) {
        if (k >= object.m_bLightCount) {
            // Device lights stay on between draws, so an unused one is disabled or this actor
            // would be lit by the previous actor's light.
            pDevice->LightEnable(k, FALSE);
            continue;
        }
        const NearbyLight& l = object.m_NearbyLights[k];
        SetLightColour(object.m_Light.dcvDiffuse, l.m_fColor, 1.0f);
        SetLightColour(object.m_Light.dcvAmbient, l.m_fColor, 0.5f);
        object.m_Light.dvDirection = {l.m_fDirection[0], l.m_fDirection[1], l.m_fDirection[2]};
        pDevice->SetLight(k, &object.m_Light);
        pDevice->LightEnable(k, TRUE);
    }
}

void DrawActorSkin(IDirect3DDevice7* pDevice, const SkinnedMesh& mesh, const ActorSkinFrame& frame)
{
    pDevice->SetTexture(0, mesh.m_pTexture);
    // The frame may have been built with a different number of parts than the mesh has, so only
    // the parts present in both are drawn.
    const size_t n = std::min(mesh.m_Parts.size(), frame.m_Parts.size());
    for (size_t p = 0; p < n; ++p) {
        const std::vector<SkinVertex>& v = frame.m_Parts[p];
        const std::vector<uint16_t>& idx = mesh.m_Parts[p].m_Indices;
        // The part's indices were checked against its own vertex count only.
        if (v.empty() || idx.empty() || v.size() != mesh.m_Parts[p].m_Vertices.size()) continue;
        pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, v.data(),
                                      DWORD(v.size()), idx.data(), DWORD(idx.size()), 0);
    }
}

void DrawActorLabel(const CGameObject& object, const char* pszText, COLORREF crText, float fHeight)
{
    DrawWorldLabel(object.GetX(), object.GetHeight() + fHeight, object.GetZ(), pszText, crText);
}

void BeginActorBlend(IDirect3DDevice7* pDevice, DWORD dwSrc, DWORD dwDest, int nAlpha)
{
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, dwSrc);
    pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dwDest);
    // A negative alpha asks for the blend factors alone and leaves the texture's own alpha in use.
    if (nAlpha < 0) return;
    // The alpha sits in the top byte of the factor, so 128 becomes 0x80000000.
    pDevice->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, DWORD(std::clamp(nAlpha, 0, 255)) << 24);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
}

// Restores fixed values rather than saved ones, so it can also be called when no blend was begun,
// as CNpc::Render does.
void EndActorBlend(IDirect3DDevice7* pDevice)
{
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// ---- NPCs ----

CNpc::CNpc(uint8_t type, uint32_t dwId, int nCellX, int nCellY, int nTableIndex)
    : CGameObject(type, dwId, nCellX, nCellY, 0, ""), m_bTableIndex(uint8_t(nTableIndex)), m_pModel(nullptr)
{
    const NpcTableEntry* pEntry = g_pObjectManager ? g_pObjectManager->GetNpcTableEntry(nTableIndex) : nullptr;
    if (pEntry) {
        // Only the low byte of the kind is kept: 0x0102 becomes 2.
        m_bKind = uint8_t(pEntry->wKind & 0xFF);
        // The precision bounds the read, so a table name that fills its field without a terminator
        // is still copied correctly.
        std::snprintf(m_szName, sizeof(m_szName), "%.*s", NPC_NAME_SIZE, pEntry->szName);
    }
    ChangeCellOccupancy(m_nTileX, m_nTileY, +1);
    // Needs the kind set above. The destructor releases the model by the same kind, so m_bKind
    // must not change in between.
    if (g_pObjectManager) m_pModel = g_pObjectManager->AcquireNpcModel(m_bKind);
    SetBounds(1, 1, 1);
}

CNpc::~CNpc()
{
    // A dead NPC no longer holds its cell, so taking the share away again would lower another
    // object's count.
    if (!(m_wState & GOSTATE_DEAD)) ChangeCellOccupancy(m_nTileX, m_nTileY, -1);
    if (g_pObjectManager) g_pObjectManager->ReleaseNpcModel(m_bKind);
}

const AnimationClip* CNpc::CurrentClip() const
{
    if (!m_pModel) return nullptr;
    // A motion the model lacks (often the idle variant) plays the idle clip, so it still ends.
    const AnimationClip* pClip = m_pModel->GetClip(m_wAnimationId);
    return pClip ? pClip : m_pModel->GetClip(NPC_MOTION_IDLE);
}

void CNpc::Update()
{
    m_bInserted = false;
    if (g_pViewRange && g_pMyPlayer && g_pViewRange->IsOutOfRange(g_pMyPlayer->m_nTileX, g_pMyPlayer->m_nTileY, m_nTileX, m_nTileY)) {
        // Removal is only queued; this update still runs to its end on a live object.
        m_bRemoveMark = 1;
        g_pViewRange->QueueRemoval(int32_t(m_dwObjectId));
    } else if (!g_pMapObjectManager || g_pMapObjectManager->IsInViewDistance(this)) {
        m_bInserted = g_pRenderList && g_pRenderList->Insert(this);
    }
    // A dead NPC can still be inserted for drawing, but its motion and walk stand still.
    if (m_wState & GOSTATE_DEAD) return;

    const AnimationClip* pClip = CurrentClip();
    if (pClip) {
        const int nFrame = AnimationFrame(*pClip, m_dwAnimationStart);
        if (nFrame >= pClip->m_bFrameCount) {
            // The walk clip repeats while steps remain; any other finished motion falls back to
            // idle. A clip without frames counts as finished at once.
            if (m_StepList.HasSteps()) {
                m_bCurFrame = 0;
                m_dwAnimationStart = g_dwFrameTime;
            } else {
                SetMotion(NPC_MOTION_IDLE);
            }
        } else {
            m_bCurFrame = uint8_t(nFrame);
        }
    }
    // One walk cycle per cell.
    if (m_StepList.HasSteps()) MoveAlongPath(pClip ? float(pClip->m_dwDuration) : m_fStepTime);
    // Skins are built only for NPCs that will be drawn this frame, which spares the work for those
    // out of view.
    if (m_bInserted && m_SkinCache.IsFrameMissing(m_wAnimationId, m_bCurFrame)) BuildSkinFrame();
}

void CNpc::SetMotion(int nMotion)
{
    if (m_StepList.HasSteps()) {
        // There is one waiting place, so a later request during the same walk replaces the earlier
        // one.
        m_bPendingAction = uint8_t(nMotion);
        return;
    }
    if (nMotion == NPC_MOTION_IDLE) {
        // A request for idle is where a waiting motion gets its turn. Without one, a variant of
        // the idle motion is chosen at random, one time in NPC_IDLE_VARIANT_ODDS.
        if (m_bPendingAction) {
            nMotion = m_bPendingAction;
            m_bPendingAction = 0;
        } else if (Rand() % NPC_IDLE_VARIANT_ODDS == 0) {
            nMotion = NPC_MOTION_IDLE_VARIANT;
        }
    }
    // Repeating the same motion keeps the skins already cached and only restarts the timing.
    if (nMotion != m_wAnimationId) m_SkinCache.SelectAnimation(nMotion);
    m_bCurFrame = 0;
    m_dwAnimationStart = g_dwFrameTime;
    m_wAnimationId = uint16_t(nMotion);
}

// Sets the walk directly, because SetMotion would merely put it in the waiting place once the step
// list is filled.
int CNpc::BeginMove()
{
    m_bCurFrame = 0;
    m_dwAnimationStart = g_dwFrameTime;
    if (m_wAnimationId != NPC_MOTION_WALK) m_SkinCache.SelectAnimation(NPC_MOTION_WALK);
    m_wAnimationId = NPC_MOTION_WALK;
    return 1;
}

void CNpc::EndAction()
{
    m_bCurFrame = 0;
    SetMotion(NPC_MOTION_IDLE);
}

void CNpc::BuildSkinFrame()
{
    if (!m_pModel) return;
    int nFrame = m_bCurFrame;
    BuildActorSkinFrame(m_SkinCache, *m_pModel, CurrentClip(), m_wAnimationId, nFrame);
    // The frame is passed through an int and stored back, so the index used for the cache lookup
    // matches the one the builder settled on.
    m_bCurFrame = uint8_t(nFrame);
}

void CNpc::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice || !m_pModel) return;
    // The motion may have changed since Update, so the skin is checked once more before drawing.
    if (m_SkinCache.IsFrameMissing(m_wAnimationId, m_bCurFrame)) BuildSkinFrame();
    const ActorSkinFrame* pFrame = m_SkinCache.GetFrame(m_wAnimationId, m_bCurFrame);
    if (!pFrame) return;
    ApplyActorLights(pDevice, *this);
    if (const D3DMATERIAL7* pMaterial = g_pItemTable ? g_pItemTable->GetMaterial(0) : nullptr)
        pDevice->SetMaterial(pMaterial);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    // Under the mouse the drawn colour is added to the background multiplied by that same colour,
    // which makes the NPC look brighter.
    if (IsHovered(*this)) BeginActorBlend(pDevice, D3DBLEND_ONE, D3DBLEND_SRCCOLOR);
    DrawActorSkin(pDevice, *m_pModel, *pFrame);
    EndActorBlend(pDevice);
}

void CNpc::DrawLabel()
{
    const NpcKindInfo* pInfo = g_pConfig ? g_pConfig->GetNpcKindInfo(m_bKind) : nullptr;
    // Two more bytes for the spaces around the name; the terminator is already counted in the
    // name's array.
    char szText[sizeof(m_szName) + 2];
    std::snprintf(szText, sizeof(szText), " %s ", m_szName);
    DrawActorLabel(*this, szText, 0xFFFFFF, pInfo ? float(pInfo->wLabelHeight) : 0.0f);
}
