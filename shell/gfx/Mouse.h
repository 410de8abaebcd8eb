#pragma once
// The client's own animated cursor (40 x 40 cells of "Interface\Mouse.dat": eight shapes as rows
// of frames, the busy animation below them, and a save-under cell), the world pick ray, and the
// mouse input state the world scene and the window system share.

#include "platform/d3dtypes.h"
#include "platform/ddraw.h"

constexpr int MOUSE_CELL = 40;
constexpr int MOUSE_SHAPE_COUNT = 8;
constexpr int MOUSE_BUSY_FRAMES = 8;
constexpr const char* MOUSE_IMAGE_FILE = "Interface\\Mouse.dat";

struct MouseAnimation {
    int nFrameCount;
    int nFrameTime;  // ms per frame
};

class CMouse {
public:
    CMouse();
    ~CMouse();
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    void SetLimits(int nWidth, int nHeight);
    void SetPosition(int nX, int nY);
    void GetPosition(int* pnX, int* pnY) const;
    void SetShape(int nShape);
    RECT GetFrameRect() const;
    int Draw(int bFront);
    int DrawFront();
    void RestoreUnder();
    void DrawWaitAnimation();
    void UpdatePickRay();
    void ReloadSurface();
    void ClearHeldButtons() { m_bLButtonHeld = m_bRButtonHeld = 0; }

    int m_bShow;
    BYTE m_byShape;
    BYTE m_byFrame;
    int m_nX, m_nY;
    int m_nPrevX, m_nPrevY;
    int m_nSavedWidth, m_nSavedHeight;
    int m_nRightLimit, m_nBottomLimit;
    DWORD m_dwFrameTick;
    DWORD m_dwBusyFrameTick;
    BYTE m_byBusyFrame;

    // Shared input state (the world scene's mouse handlers and the window system).
    DWORD m_dwLButtonDownTime;
    int m_bLButtonHeld;
    int m_bRButtonHeld;
    DWORD m_dwHoverId;
    DWORD m_dwHeldId;
    DWORD m_dwLastPickUpId;
    DWORD m_dwLeftLockTarget;
    DWORD m_dwRightLockTarget;
    BYTE m_byLockKind;
    BYTE m_byHoverKind;
    BYTE m_byHeldKind;
    BYTE m_byUIPress;
    int m_nActionMode;
    BYTE m_byActionItem;
    int m_nPressCell;
    int m_bWalkEnabled;
    DWORD m_dwLastLeftAction;
    DWORD m_dwLastRightAction;
    DWORD m_dwLastCursorUpdate;
    DWORD m_dwLastPickUpTime;
    int m_nSelectionId;
    int m_bBusy;
    // A teleport scroll's effect is running: set when one is used, cleared when the own character
    // appears at the destination; no second scroll starts meanwhile.
    int m_bTeleporting = 0;

    const MouseAnimation* m_pAnimation;
    D3DVECTOR m_vPickDir;
    D3DVECTOR m_vPickOrigin;
    IDirectDrawSurface7* m_pSurface;

private:
    bool BackCursor() const;
    void Release();
};

extern CMouse* g_pMouse;

// The world-space ray through window pixel (x, y) of a 1024 x 768 view with projection P and
// view V: direction not normalised, origin the camera position. 0 when V cannot be inverted.
int ComputePickRay(int nX, int nY, const D3DMATRIX& mProj, const D3DMATRIX& mView, D3DVECTOR* pDir,
                   D3DVECTOR* pOrigin);
