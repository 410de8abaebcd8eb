/*
 * Moves a game object along its path of cells and keeps its world matrix, picking box and shadow
 * quad in agreement. MoveAlongPath is meant for repeated calls: it takes a step through BeginStep
 * when none is running, turns the elapsed time into a distance and passes the difference to Move.
 * Move, SetPosition and SetDirection change the shared world matrix and then refresh the
 * world-space bounds from the local ones. SetBounds has to run before those bounds have any size,
 * since the constructor leaves them at zero.
 */
#include "world/objects/GameObject.h"

#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kDegToRad = 3.1415927f * 0.0055555557f;
constexpr float kRadToDeg = 57.295776f;
// The edge between two cells lies halfway along a step, at 60 units, where the height changes from
// one slope to the other.
constexpr float kHalfStep = STEP_LENGTH / 2.0f;

// World z falls as cell y grows, so the z sign is opposite to the y sign in each row. Code 4 goes
// to y + 1, moves toward negative z and has facing 0.
const DirectionInfo kDirections[DIRECTION_COUNT] = {
    {0, -1, 0, 1, 180.0f},   {-1, -1, -1, 1, 135.0f}, {-1, 0, -1, 0, 90.0f}, {-1, 1, -1, -1, 45.0f},
    {0, 1, 0, -1, 0.0f},     {1, 1, 1, -1, 315.0f},   {1, 0, 1, 0, 270.0f},  {1, -1, 1, 1, 225.0f},
};

bool MovesOccupancy(uint8_t type)
{
    return type != OT_MY_PLAYER && type != OT_OTHER_PLAYER && type != OT_USER_MOB;
}

void ChangeOccupancy(int nX, int nY, int nDelta)
{
    MapCell* pCell = g_pTerrain ? g_pTerrain->GetCellPtr(nX, nY) : nullptr;
    if (!pCell) return;
    // The sum is made as int and clamped, so taking 1 from an empty cell stays at 0 instead of
    // wrapping to 255.
    pCell->m_bOccupancy = uint8_t(std::clamp(int(pCell->m_bOccupancy) + nDelta, 0, 255));
}

float CellHeight(int nX, int nY)
{
    // Without a map every height is 0.
    return g_pTerrain ? g_pTerrain->GetCellHeight(nX, nY) : 0.0f;
}

}  // namespace

const DirectionInfo* GetDirectionInfo(int nCode)
{
    return nCode >= 0 && nCode < DIRECTION_COUNT ? &kDirections[nCode] : nullptr;
}

int GetTileDirection(int nX1, int nY1, int nX2, int nY2)
{
    // Indexed by (sign dx + 1) * 3 + (sign dy + 1).
    static const int kCodes[9] = {1, 2, 3, 0, DIRECTION_NONE, 4, 7, 6, 5};
    // Only the signs count, not the distance: from (5, 5) to (8, 3) they are 1 and -1, index 6,
    // code 7.
    const int sx = (nX2 > nX1) - (nX2 < nX1), sy = (nY2 > nY1) - (nY2 < nY1);
    return kCodes[(sx + 1) * 3 + (sy + 1)];
}

float GetFacingAngle(float fX1, float fZ1, float fX2, float fZ2)
{
    const float dx = fX2 - fX1, dz = fZ2 - fZ1;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d == 0.0f) return FACING_NONE;
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. The
    // result is the angle from the positive z axis, 0 to 180, without a side; the next test
    // supplies the side.
    float fAngle = std::acos(std::clamp(dz / d, -1.0f, 1.0f)) * kRadToDeg;
    if (fX2 < fX1) fAngle = 360.0f - fAngle;
    // Facing 0 looks toward negative z, so half a turn is added. A target straight along positive
    // x gives 90 + 180 = 270, the facing of direction code 6.
    return fAngle + 180.0f;
}

void SetScaleMatrix(D3DMATRIX* pOut, float sx, float sy, float sz)
{
    MatrixIdentity(pOut);
    pOut->_11 = sx;
    pOut->_22 = sy;
    pOut->_33 = sz;
}

CGameObject::CGameObject(uint8_t type, uint32_t dwObjectId, int32_t nTileX, int32_t nTileY, uint8_t bKind,
                         const char* pszName)
    : CWorldObject(type, nTileX, nTileY),
      m_bKind(bKind),
      m_wAnimationId(0),
      m_bPendingAction(0),
      m_wState(0),
      m_bCurFrame(0),
      m_dwObjectId(dwObjectId),
      m_dwAnimationStart(0),
      m_szName{},
      m_fStepTime(1000.0f),
      m_dwStepStart(0),
      m_fCatchUp(0),
      m_fStepStartHeading(0),
      m_fHeading(0),
      m_bStepping(0),
      m_CurrentStep{int16_t(nTileX), int16_t(nTileY), 4},
      m_vLocalBox{},
      m_vWorldBox{},
      m_LocalShadow{},
      m_WorldShadow{},
      m_fStepProgress(0),
      m_fEdgeHeight(0),
      m_fTargetHeight(0),
      m_fGroundHeight(0),
      m_fHeightStep(0),
      m_bRemoveMark(0)
{
    // At most 23 characters are copied, and the zeroed array keeps its last byte as terminator.
    if (pszName) std::strncpy(m_szName, pszName, sizeof(m_szName) - 1);
    m_StepList.Create(PLAYER_STEP_CAPACITY);
    m_fGroundHeight = CellHeight(nTileX, nTileY);
    // Virtual calls made during construction run this class's versions, not those of a derived
    // class.
    SetPosition(CellCenterX(nTileX), CellCenterZ(nTileY), m_fGroundHeight);
    MatrixIdentity(&m_matRender);
}

CGameObject::~CGameObject()
{
    m_StepList.Destroy();
}

void CGameObject::SetDirection(float fDegrees)
{
    // "No direction" keeps the facing the object has.
    if (fDegrees == FACING_NONE || !std::isfinite(fDegrees)) return;
    // One turn is taken off or added, enough for GetFacingAngle's range: 450 becomes 90.
    if (fDegrees >= 360.0f) fDegrees -= 360.0f;
    else if (fDegrees < 0.0f) fDegrees += 360.0f;
    if (fDegrees == m_fHeading) return;
    // MatrixRotationY rewrites the whole matrix, so the position is saved here and put back
    // afterwards.
    const float x = m_matWorld._41, y = m_matWorld._42, z = m_matWorld._43;
    MatrixRotationY(&m_matWorld, fDegrees * kDegToRad);
    m_matWorld._41 = x;
    m_matWorld._42 = y;
    m_matWorld._43 = z;
    m_fHeading = fDegrees;
    UpdateBounds();
}

void CGameObject::SetPosition(float fX, float fZ, float fHeight)
{
    // Unlike Move, this leaves the camera and the visible terrain area alone, even for the own
    // player.
    m_matWorld._41 = fX;
    m_matWorld._42 = fHeight;
    m_matWorld._43 = fZ;
    UpdateBounds();
}

void CGameObject::Move(float dx, float dz, float dHeight)
{
    m_matWorld._41 += dx;
    m_matWorld._42 += dHeight;
    m_matWorld._43 += dz;
    UpdateBounds();
    // The bounds are refreshed for each object, but only the own player carries the camera and the
    // visible area along, by the same offsets.
    if (!g_pMyPlayer || g_pMyPlayer->m_dwObjectId != m_dwObjectId) return;
    if (g_pCamera) g_pCamera->Move(g_pGraphics ? g_pGraphics->GetDevice() : nullptr, dx, dHeight, dz);
    if (g_pTerrain) g_pTerrain->UpdateVisibleArea();
}

void CGameObject::UpdateBounds()
{
    for (int i = 0; i < 8; ++i) Vec3TransformCoord(&m_vWorldBox[i], &m_vLocalBox[i], &m_matWorld);
    for (int i = 0; i < 4; ++i) {
        // Only positions are transformed. The normals and texture coordinates of the world quad
        // stay as SetBounds copied them.
        const D3DVECTOR local{m_LocalShadow[i].x, m_LocalShadow[i].y, m_LocalShadow[i].z};
        D3DVECTOR world;
        Vec3TransformCoord(&world, &local, &m_matWorld);
        m_WorldShadow[i].x = world.x;
        m_WorldShadow[i].y = world.y;
        m_WorldShadow[i].z = world.z;
    }
}

void CGameObject::SetBounds(float fScale1, float fScale2, float fScale3)
{
    float d[MODEL_DIMENSION_COUNT] = {};
    if (g_pObjectManager) g_pObjectManager->GetModelDimensions(m_bType, m_bKind, d);
    // Only these two types are scaled: the first factor acts on depth, the second on height, the
    // third on width. The bottom and the shadow size stay unscaled.
    if (m_bType == OT_MONSTER || m_bType == OT_USER_MOB) {
        d[0] *= fScale1;
        d[1] *= fScale3;
        d[3] *= fScale2;
    }
    const float hx = d[1], hz = d[0], bottom = d[2], top = d[2] + d[3], s = d[4];
    // Corners 0-3 at the bottom, 4-7 at the top, in the same order on each level.
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of the index picks the x side and bit 1 the z side, so corner 5 is at +hx, -hz on
        // the top level.
        const float x = (i & 1) ? hx : -hx, z = (i & 2) ? hz : -hz;
        m_vLocalBox[i] = D3DVECTOR{x, i < 4 ? bottom : top, z};
    }
    for (int i = 0; i < 4; ++i) {
        const bool right = i & 1, back = i & 2;
        // The quad lies half a unit above the object's origin, with its normal pointing up.
        m_LocalShadow[i] = D3DVERTEX{right ? s : -s, 0.5f, back ? s : -s, 0, 1, 0, right ? 1.0f : 0.0f,
                                     back ? 1.0f : 0.0f};
    }
    std::copy(std::begin(m_vLocalBox), std::end(m_vLocalBox), m_vWorldBox);
    // This copy is what gives the world quad its normals and texture coordinates, as UpdateBounds
    // writes positions only.
    std::copy(std::begin(m_LocalShadow), std::end(m_LocalShadow), m_WorldShadow);
    UpdateBounds();
}

void CGameObject::HitTest()
{
    if (m_bType == OT_MONSTER && !IsTargetable()) return;
    if (!g_pMouse) return;
    const DWORD held = g_pMouse->m_dwHeldId;
    // A held object keeps the hover without a box test, and while it is held no object with
    // another id can take it.
    if (held == m_dwObjectId || (held == 0 && CObjectManager::HitTestBox(m_vWorldBox))) {
        g_pMouse->m_dwHoverId = m_dwObjectId;
        g_pMouse->m_byHoverKind = m_bType;
    }
}

int CGameObject::IsTargetable() const
{
    // The pending action is tested below as well, so an object whose death is queued but not yet
    // playing already stops being a target.
    if (m_wState & GOSTATE_DEAD) return 0;
    switch (m_bType) {
    case OT_MY_PLAYER:
    case OT_OTHER_PLAYER:
        return m_wAnimationId != MOTION_PLAYER_DEATH && m_bPendingAction != MOTION_PLAYER_DEATH;
    case OT_MONSTER:
    case OT_USER_MOB:
        return m_wAnimationId != MOTION_MONSTER_DEATH && m_bPendingAction != MOTION_MONSTER_DEATH;
    default:
        return 0;
    }
}

void CGameObject::GetScaledMatrix(D3DMATRIX* pOut, float sx, float sy, float sz) const
{
    const float scale[3] = {sx, sy, sz};
    *pOut = m_matWorld;
    // Scaling the first three rows stretches the object along its own axes before it is rotated.
    // The fourth row, the position, is untouched.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) pOut->m[r][c] = scale[r] * m_matWorld.m[r][c];
}

void CGameObject::StopWalk()
{
    m_StepList.Clear();
    EndAction();
}

int CGameObject::BeginStep()
{
    PathStep* pStep = nullptr;
    // Cursor 0 means the walk has not started, so BeginMove is asked once per path. Its refusal
    // clears the path without calling EndAction.
    if (m_StepList.GetCursor() == 0) {
        if (!BeginMove()) {
            m_StepList.Clear();
            return 0;
        }
        // A path without steps has nothing to begin.
        if (m_StepList.HasSteps()) pStep = m_StepList.Begin();
        // The start height is looked up for the first step only; later steps take over the target
        // height of the step before.
        m_fGroundHeight = CellHeight(m_nTileX, m_nTileY);
    } else {
        pStep = m_StepList.Next();
    }
    if (!pStep) {
        StopWalk();
        return 0;
    }
    const bool bLast = m_StepList.GetCursor() >= m_StepList.GetCount();
    // Occupancy is tested for the final cell only, so a walk may pass through occupied cells but
    // does not end on one.
    if (bLast && g_pTerrain && g_pTerrain->GetCell(pStep->m_sX, pStep->m_sY).m_bOccupancy != 0) {
        StopWalk();
        return 0;
    }
    m_CurrentStep = *pStep;
    // The edge belongs to the cell being left, so this must come before the tile fields change, as
    // must the occupancy exchange below.
    m_fEdgeHeight = g_pTerrain ? g_pTerrain->GetCellEdgeHeight(m_nTileX, m_nTileY, m_CurrentStep.m_bDirection) : 0.0f;
    m_fTargetHeight = CellHeight(m_CurrentStep.m_sX, m_CurrentStep.m_sY);
    if (MovesOccupancy(m_bType)) {
        ChangeOccupancy(m_nTileX, m_nTileY, -1);
        ChangeOccupancy(m_CurrentStep.m_sX, m_CurrentStep.m_sY, +1);
    }
    // The object counts as being in the new cell from the start of the step, while its position
    // glides there over the step time.
    m_nTileX = m_CurrentStep.m_sX;
    m_nTileY = m_CurrentStep.m_sY;
    m_bStepping = 1;
    m_fStepProgress = 0;
    m_fHeightStep = 0;
    m_dwStepStart = g_dwFrameTime;
    return 1;
}

void CGameObject::MoveAlongPath(float fStepTime)
{
    if (!m_bStepping && !BeginStep()) return;

    // The unsigned difference stays right when the millisecond counter wraps. With 125 ms gone of
    // a 500 ms step, the distance is 125 / 500 * 120 = 30 units.
    const DWORD dwElapsed = g_dwFrameTime - m_dwStepStart;
    // A step time of 0 or less finishes the step at once.
    float d = fStepTime > 0.0f ? float(dwElapsed) / fStepTime * STEP_LENGTH : STEP_LENGTH;
    if (d >= STEP_LENGTH) {
        d = STEP_LENGTH;
        // Time beyond the end is not carried over; the next call begins the next step at its own
        // frame time.
        m_bStepping = 0;
    }
    const DirectionInfo* pDir = GetDirectionInfo(m_CurrentStep.m_bDirection);
    if (d != m_fStepProgress) {
        const float dd = d - m_fStepProgress;
        m_fStepProgress = d;
        // The first half climbs from the ground to the edge, the second from the edge to the
        // target. With the edge 12 above the ground, the first 30 units raise the object by 30 *
        // 12 / 60 = 6.
        m_fHeightStep = d <= kHalfStep ? dd * (m_fEdgeHeight - m_fGroundHeight) / kHalfStep
                                       : dd * (m_fTargetHeight - m_fEdgeHeight) / kHalfStep;
        // A diagonal step covers the full distance on both axes, so it is longer but takes the
        // same time.
        const float dx = pDir ? dd * pDir->m_nWorldX : 0.0f, dz = pDir ? dd * pDir->m_nWorldZ : 0.0f;
        Move(dx, dz, m_fHeightStep);
    }
    if (!m_bStepping) {
        m_fStepProgress = 0;
        m_fHeightStep = 0;
        m_fGroundHeight = m_fTargetHeight;
        // Placing the object exactly on the centre removes what the increments leave over, from
        // rounding or from an update that crossed the edge and used the second slope for its whole
        // length.
        SetPosition(CellCenterX(m_CurrentStep.m_sX), CellCenterZ(m_CurrentStep.m_sY), m_fTargetHeight);
    }
    if (pDir) {
        // This is repeated on each call but costs little, since SetDirection returns early when
        // the heading is unchanged.
        SetDirection(pDir->m_fFacing);
        m_fStepStartHeading = pDir->m_fFacing;
    }
}
