/*
 * Draws the animated cursor out of one picture surface, keeps the background it covers, and turns
 * the cursor position into a world-space pick ray. Draw advances the frame by the frame clock,
 * copies the pixels it is about to cover into a spare part of the same picture, then blits the
 * cursor cell over them. DrawFront relies on that copy: RestoreUnder puts it back at the previous
 * position, so an earlier Draw and one SetPosition must come before it. With the back cursor
 * configured, nothing is saved and Draw goes to the back buffer alone.
 */
#include "shell/gfx/Mouse.h"

#include "shell/core/frameglobals.h"
#include "shell/config/config.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"

#include <algorithm>

CMouse* g_pMouse = nullptr;

namespace {

// Frames and ms per frame of each cursor shape; entry 7 also times the busy animation.
constexpr MouseAnimation kAnimation[MOUSE_SHAPE_COUNT] = {
    {10, 150}, {10, 80}, {15, 20}, {10, 60}, {10, 60}, {10, 60}, {10, 80}, {8, 60},
};

// Where the background under the cursor is kept inside the cursor picture.
constexpr int kSaveX = 599;
// Row 0 holds the ten frames of shape 0 and ends at x = 400, so a 40 x 40 patch at (599, 0)
// overwrites no frame.
constexpr int kSaveY = 0;
// The one shape that plays once and then gives way to shape 0.
constexpr int kShapeOnce = 2;
constexpr int kBusyCellW = 160;
constexpr int kBusyTop = 400;

}  // namespace

CMouse::CMouse()
    : m_bShow(0),
      m_byShape(0),
      m_byFrame(0),
      m_nX(0),
      m_nY(0),
      m_nPrevX(0),
      m_nPrevY(0),
      m_nSavedWidth(0),
      m_nSavedHeight(0),
      m_nRightLimit(0),
      m_nBottomLimit(0),
      m_dwFrameTick(0),
      m_dwBusyFrameTick(0),
      m_byBusyFrame(0),
      m_dwLButtonDownTime(0),
      m_bLButtonHeld(0),
      m_bRButtonHeld(0),
      m_dwHoverId(0),
      m_dwHeldId(0),
      m_dwLastPickUpId(0),
      m_dwLeftLockTarget(0),
      m_dwRightLockTarget(0),
      m_byLockKind(0),
      m_byHoverKind(0),
      m_byHeldKind(0),
      m_byUIPress(0),
      m_nActionMode(0),
      m_byActionItem(0),
      m_nPressCell(0),
      m_bWalkEnabled(0),
      m_dwLastLeftAction(0),
      m_dwLastRightAction(0),
      m_dwLastCursorUpdate(0),
      m_dwLastPickUpTime(0),
      m_nSelectionId(-1),
      m_bBusy(0),
      m_pAnimation(kAnimation),
      m_vPickDir{},
      m_vPickOrigin{},
      m_pSurface(nullptr)
{
    if (g_pGraphics && !g_pGraphics->LoadImage(MOUSE_IMAGE_FILE, &m_pSurface, nullptr, nullptr, 1, BackCursor() ? 1 : 0))
        m_pSurface = nullptr;
}

CMouse::~CMouse() { Release(); }

void CMouse::Release()
{
    if (m_pSurface) {
        m_pSurface->Release();
        m_pSurface = nullptr;
    }
}

bool CMouse::BackCursor() const { return g_pConfig && g_pConfig->m_byBackCursor; }

// The limits are the last pixel, not the size: 1024 x 768 gives 1023 and 767.
void CMouse::SetLimits(int nWidth, int nHeight)
{
    m_nRightLimit = nWidth - 1;
    m_nBottomLimit = nHeight - 1;
}

void CMouse::SetPosition(int nX, int nY)
{
    m_nPrevX = m_nX;
    m_nPrevY = m_nY;
    m_nX = nX;
    m_nY = nY;
}

void CMouse::GetPosition(int* pnX, int* pnY) const
{
    if (pnX) *pnX = m_nX;
    if (pnY) *pnY = m_nY;
}

void CMouse::SetShape(int nShape)
{
    if (nShape < 0 || nShape >= MOUSE_SHAPE_COUNT) return;  // a row the picture does not have
    m_byShape = BYTE(nShape);
    // The running frame is kept but wrapped into the new row: frame 12 of shape 2 becomes frame 2
    // of a ten-frame shape.
    m_byFrame = BYTE(m_byFrame % m_pAnimation[nShape].nFrameCount);
}

RECT CMouse::GetFrameRect() const
{
    // One wider and taller than the cell: ClipRect takes one off each.
    const LONG nLeft = MOUSE_CELL * m_byFrame, nTop = MOUSE_CELL * m_byShape;
    return RECT{nLeft, nTop, nLeft + MOUSE_CELL + 1, nTop + MOUSE_CELL + 1};
}

int CMouse::Draw(int bFront)
{
    if (!m_bShow) return 0;
    const MouseAnimation& anim = m_pAnimation[m_byShape];
    // The unsigned difference stays right when the clock wraps. A call advances one frame at most,
    // so a long pause does not skip frames.
    if (g_dwFrameTime - m_dwFrameTick > DWORD(anim.nFrameTime)) {
        m_dwFrameTick = g_dwFrameTime;
        if (++m_byFrame >= anim.nFrameCount) {
            m_byFrame = 0;
            if (m_byShape == kShapeOnce) m_byShape = 0;
        }
    }
    if (!m_pSurface || !g_pGraphics) return 0;
    if (BackCursor()) {
        bFront = 0;
    } else {
        // Cut at the limits so the copy stays on the surface: with a right limit of 1023, a cursor
        // at x = 1000 saves 23 columns. A size of zero or less skips the copy here and stops
        // DrawFront and RestoreUnder.
        RECT rcSave{m_nX, m_nY, std::min(m_nX + MOUSE_CELL, m_nRightLimit), std::min(m_nY + MOUSE_CELL, m_nBottomLimit)};
        m_nSavedWidth = rcSave.right - rcSave.left;
        m_nSavedHeight = rcSave.bottom - rcSave.top;
        IDirectDrawSurface7* pFrom = bFront ? g_pGraphics->GetPrimary() : g_pGraphics->GetBackBuffer();
        if (m_nSavedWidth > 0 && m_nSavedHeight > 0 && pFrom)
            m_pSurface->BltFast(kSaveX, kSaveY, pFrom, &rcSave, DDBLTFAST_WAIT);
    }
    RECT rcSrc = GetFrameRect();
    int nX = m_nX, nY = m_nY;
    if (!CGraphics::ClipRect(&nX, &nY, &rcSrc, 0, 0, m_nRightLimit, m_nBottomLimit)) return 0;
    return bFront ? g_pGraphics->BltFront(nX, nY, m_pSurface, &rcSrc, 1)
                  : g_pGraphics->BltFast(nX, nY, m_pSurface, &rcSrc, 1);
}

int CMouse::DrawFront()
{
    if (BackCursor() || !m_bShow || !m_pSurface || m_nSavedWidth <= 0 || m_nSavedHeight <= 0) return 0;
    RestoreUnder();
    return Draw(1);
}

void CMouse::RestoreUnder()
{
    if (!m_pSurface || !g_pGraphics || m_nSavedWidth <= 0 || m_nSavedHeight <= 0) return;
    RECT rc{kSaveX, kSaveY, kSaveX + m_nSavedWidth, kSaveY + m_nSavedHeight};
    g_pGraphics->BltFront(m_nPrevX, m_nPrevY, m_pSurface, &rc, 0);
}

void CMouse::DrawWaitAnimation()
{
    const MouseAnimation& anim = m_pAnimation[MOUSE_SHAPE_COUNT - 1];
    if (g_dwFrameTime - m_dwBusyFrameTick > DWORD(anim.nFrameTime)) {
        m_dwBusyFrameTick = g_dwFrameTime;
        if (++m_byBusyFrame >= MOUSE_BUSY_FRAMES) m_byBusyFrame = 0;
    }
    if (!m_pSurface || !g_pGraphics) return;
    // Four busy cells to a row: frame 5 is column 1 of row 1, at (160, 440).
    const LONG nLeft = kBusyCellW * (m_byBusyFrame % 4), nTop = kBusyTop + MOUSE_CELL * (m_byBusyFrame / 4);
    RECT rcSrc{nLeft, nTop, nLeft + kBusyCellW - 1, nTop + MOUSE_CELL - 1};
    int nX = (m_nRightLimit - kBusyCellW) / 2, nY = (m_nBottomLimit - MOUSE_CELL) / 2;
    if (!CGraphics::ClipRect(&nX, &nY, &rcSrc, 0, 0, m_nRightLimit, m_nBottomLimit)) return;
    g_pGraphics->BltFront(nX, nY, m_pSurface, &rcSrc, 1);
}

// Undoes the projection for a view-space direction (vx, vy, 1), then turns it by the rotation rows
// of the inverse view, whose fourth row is the camera position. Window y grows downwards, hence
// the negation: pixel (768, 192) gives 0.5 on both axes before the projection terms are taken out.
// The outputs stay untouched on failure.
int ComputePickRay(int nX, int nY, const D3DMATRIX& mProj, const D3DMATRIX& mView, D3DVECTOR* pDir,
                   D3DVECTOR* pOrigin)
{
    const float vx = (float(nX) * 2.0f / 1024.0f - 1.0f - mProj._31) / mProj._11;
    const float vy = (-(float(nY) * 2.0f / 768.0f - 1.0f) - mProj._32) / mProj._22;
    D3DMATRIX w;
    if (FAILED(MatrixInverseAffine(&w, &mView))) return 0;
    pDir->x = vx * w._11 + vy * w._21 + w._31;
    pDir->y = vx * w._12 + vy * w._22 + w._32;
    pDir->z = vx * w._13 + vy * w._23 + w._33;
    pOrigin->x = w._41;
    pOrigin->y = w._42;
    pOrigin->z = w._43;
    return 1;
}

// Without matrices, or with a view that cannot be inverted, the ray of the last successful call
// stays in place.
void CMouse::UpdatePickRay()
{
    D3DMATRIX mProj, mView;
    if (!g_pGraphics || !g_pGraphics->GetViewProjection(&mProj, &mView)) return;
    ComputePickRay(m_nX, m_nY, mProj, mView, &m_vPickDir, &m_vPickOrigin);
}

void CMouse::ReloadSurface()
{
    if (BackCursor() || !g_pGraphics) return;
    Release();
    if (!g_pGraphics->LoadImage("Interface\\MOUSE.DAT", &m_pSurface, nullptr, nullptr, 1, 0)) {
        m_pSurface = nullptr;
        return;
    }
    SetRawColorKey(m_pSurface, 0);
}
