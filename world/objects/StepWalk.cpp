/*
 * Moves an object cell by cell along its step list, with the state of the walk kept in the object
 * itself. While no step is in progress the caller asks NextPathStep for one and hands it to
 * TakePathStep; AdvancePathStep then runs once a frame until it clears m_bStepping. The object's
 * cell changes when a step starts, its world position only as the step progresses.
 */
#include "world/objects/StepWalk.h"

#include "shell/core/frameglobals.h"
#include "world/map/Terrain.h"
#include "world/objects/PlayerServices.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 3.1415927f * 0.0055555557f;
constexpr float kAxisDeadZone = 0.01f;

// Sign of an axis component, 0 inside the dead zone.
float AxisSign(float f)
{
    return f > kAxisDeadZone ? 1.0f : f < -kAxisDeadZone ? -1.0f : 0.0f;
}

}  // namespace

PathStep* NextPathStep(CGameObject& object, int* pbRepeat)
{
    CStepList& steps = object.m_StepList;
    PathStep* pStep = nullptr;
    if (steps.GetCursor() == 0) {
        if (!object.BeginMove()) {
            steps.Clear();
            return nullptr;
        }
        if (g_pPlayerServices) g_pPlayerServices->SendMovePathMsg(object.m_nTileX, object.m_nTileY, steps);
        pStep = steps.Begin();
    } else if (pbRepeat && *pbRepeat) {
        pStep = steps.GetAt(steps.GetCursor() - 1);
    } else {
        pStep = steps.Next();
    }
    if (pbRepeat) *pbRepeat = 0;
    const bool bPastEnd = !pStep || steps.GetCursor() > steps.GetCount();
    // Only the last cell is tested for an occupant; a path may lead through occupied cells before
    // it.
    const bool bOntoOccupied = !bPastEnd && steps.GetCursor() == steps.GetCount() && g_pTerrain &&
                               g_pTerrain->GetCell(pStep->m_sX, pStep->m_sY).m_bOccupancy;
    if (bPastEnd || bOntoOccupied) {
        steps.Clear();
        object.EndAction();
        return nullptr;
    }
    return pStep;
}

float WalkTerrainHeight(float fX, float fZ)
{
    return g_pTerrain ? g_pTerrain->GetHeight(fX, fZ) : 0.0f;
}

bool WorldToCell(float fX, float fZ, int* pnX, int* pnY)
{
    if (fX < 0.0f || fZ > 0.0f) return false;
    *pnX = int(fX / STEP_LENGTH);
    *pnY = int(fZ / -STEP_LENGTH);
    return true;
}

void TakePathStep(CGameObject& o, const PathStep& step)
{
    o.m_fStepProgress = 0;
    o.m_bStepping = 1;
    o.m_dwStepStart = g_dwFrameTime;
    o.m_CurrentStep = step;
    if (const DirectionInfo* pDirection = GetDirectionInfo(step.m_bDirection)) o.SetDirection(pDirection->m_fFacing);
    o.m_nTileX = step.m_sX;
    o.m_nTileY = step.m_sY;
}

void AdvancePathStep(CGameObject& o, float fStepTime)
{
    // Measured from the step's start, not from the last frame, so uneven frames add up no error:
    // half of fStepTime gives half of STEP_LENGTH.
    float d = fStepTime > 0 ? float(g_dwFrameTime - o.m_dwStepStart) / fStepTime * STEP_LENGTH : STEP_LENGTH;
    if (d >= STEP_LENGTH) {
        d = STEP_LENGTH;
        o.m_bStepping = 0;
    }
    if (d != o.m_fStepProgress) {
        const float dd = d - o.m_fStepProgress;
        o.m_fStepProgress = d;
        const float fHeading = o.m_fHeading * kDegToRad;
        // Signs replace the sine and cosine so that a diagonal covers a whole cell on both axes:
        // at 45 degrees -0.707 becomes -1.
        const float dx = AxisSign(-std::sin(fHeading)) * dd, dz = AxisSign(-std::cos(fHeading)) * dd;
        o.Move(dx, dz, WalkTerrainHeight(o.GetX() + dx, o.GetZ() + dz) - o.GetHeight());
    }
    if (!o.m_bStepping) o.m_fStepProgress = 0;
}
