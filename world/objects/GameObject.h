#pragma once
// A movable, animated world object: what players, monsters, NPCs and monster forms share. It
// walks a path of cells at a fixed time per cell, keeps a bounding box for mouse picking and a
// shadow quad, and marks itself when it has queued its own removal.
//
// Placement: cell (x, y) has its centre at x = 120 x + 60, z = -(120 y) - 60. Positions are passed
// as (x, z, height); the world matrix keeps them as x, height, z in its translation row. Facing is
// degrees about the vertical axis in 0-360.
//
// Direction codes between neighbouring cells: 0 (x, y-1), 1 (x-1, y-1), 2 (x-1, y), 3 (x-1, y+1),
// 4 (x, y+1), 5 (x+1, y+1), 6 (x+1, y), 7 (x+1, y-1); 8 for the same cell.

#include "platform/d3dtypes.h"
#include "world/map/StepList.h"
#include "world/objects/WorldObject.h"

#include <cstdint>

constexpr int DIRECTION_COUNT = 8;
constexpr int DIRECTION_NONE = 8;
constexpr float STEP_LENGTH = 120.0f;  // units of one step, also on each axis of a diagonal
// GetFacingAngle's answer for two equal points: no direction at all.
constexpr float FACING_NONE = -10005.0f;

// State flags of a game object.
constexpr uint16_t GOSTATE_BATTLE = 1;
constexpr uint16_t GOSTATE_DEAD = 2;
constexpr uint16_t GOSTATE_RUNNING = 4;

constexpr uint16_t MOTION_PLAYER_DEATH = 6;
constexpr uint16_t MOTION_MONSTER_DEATH = 8;

// The step of one direction code: the neighbour cell, the world offset per unit (dx, dz) and the
// facing it gives.
struct DirectionInfo {
    int8_t m_nCellX, m_nCellY;
    int8_t m_nWorldX, m_nWorldZ;
    float m_fFacing;
};
// Null for codes outside 0-7.
const DirectionInfo* GetDirectionInfo(int nCode);

// The direction code from cell 1 toward cell 2 by the signs of the differences.
int GetTileDirection(int nX1, int nY1, int nX2, int nY2);
// The facing from point 1 toward point 2, in 180-540 (SetDirection wraps it once); FACING_NONE for
// equal points.
float GetFacingAngle(float fX1, float fZ1, float fX2, float fZ2);
// Identity with the diagonal sx, sy, sz.
void SetScaleMatrix(D3DMATRIX* pOut, float sx, float sy, float sz);
// The world position of a cell's centre.
inline float CellCenterX(int nX) { return float(nX) * STEP_LENGTH + 60.0f; }
inline float CellCenterZ(int nY) { return -(float(nY) * STEP_LENGTH) - 60.0f; }

class CGameObject : public CWorldObject {
public:
    CGameObject(uint8_t type, uint32_t dwObjectId, int32_t nTileX, int32_t nTileY, uint8_t bKind, const char* pszName);
    ~CGameObject() override;
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    void HitTest() override;
    virtual void SetDirection(float fDegrees);
    virtual void Move(float dx, float dz, float dHeight);
    virtual void SetPosition(float fX, float fZ, float fHeight);
    virtual void UpdateBounds();
    virtual void SetBounds(float fScale1, float fScale2, float fScale3);
    virtual void MoveAlongPath(float fStepTime);
    virtual int IsTargetable() const;
    virtual void GetScaledMatrix(D3DMATRIX* pOut, float sx, float sy, float sz) const;
    virtual void DrawLabel() {}
    virtual void SetMotion(int /*nMotion*/) {}
    virtual void EndAction() {}
    // 0 refuses the walk that is about to begin.
    virtual int BeginMove() { return 1; }

    float GetX() const { return m_matWorld._41; }
    float GetHeight() const { return m_matWorld._42; }
    float GetZ() const { return m_matWorld._43; }

    uint8_t m_bKind;
    uint16_t m_wAnimationId;
    uint8_t m_bPendingAction;
    uint16_t m_wState;
    uint8_t m_bCurFrame;
    uint32_t m_dwObjectId;
    uint32_t m_dwAnimationStart;
    char m_szName[24];
    float m_fStepTime;
    uint32_t m_dwStepStart;
    float m_fCatchUp;
    float m_fStepStartHeading;
    float m_fHeading;
    int32_t m_bStepping;
    PathStep m_CurrentStep;
    CStepList m_StepList;
    D3DVECTOR m_vLocalBox[8];
    D3DVECTOR m_vWorldBox[8];
    D3DVERTEX m_LocalShadow[4];
    D3DVERTEX m_WorldShadow[4];
    D3DMATRIX m_matRender;
    float m_fStepProgress;
    float m_fEdgeHeight;
    float m_fTargetHeight;
    float m_fGroundHeight;
    float m_fHeightStep;
    int32_t m_bRemoveMark;

private:
    // Takes the next step of the path into the current step; 0 when the walk ends here.
    int BeginStep();
    void StopWalk();
};
