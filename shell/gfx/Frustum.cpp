/*
 * Builds the four side planes of the view pyramid in world space and tests boxes against them.
 * SetCorners turns a projection into view-space corner directions, UpdateFromView turns those into
 * world directions, ComputeFarCorners extends them from the eye, and BuildPlanes lays planes
 * through the eye and the far corners. Each step reads what the one before it stored. Update
 * repeats only the last two, so after the view turns UpdateFromView has to run first. There is no
 * near or far plane.
 */
#include "shell/gfx/Frustum.h"

#include <cstring>

#include "platform/d3ddevice.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"

CFrustum* g_pFrustum = nullptr;

namespace {

bool AnyInside(const FrustumPlane& p, const D3DVECTOR corners[8], const int* idx)
{
    // One corner on the inner side is enough, and a corner exactly on the plane counts as inside.
    for (int i = 0; i < 4; ++i)
        if (Vec3Dot(&p.n, &corners[idx[i]]) + p.d >= 0.0f) return true;
    return false;
}

// The order of p1 and p2 decides which way the normal points; swapping them would turn inside into
// outside.
FrustumPlane PlaneThrough(const D3DVECTOR& e, const D3DVECTOR& p1, const D3DVECTOR& p2)
{
    D3DVECTOR a, b, c;
    Vec3Subtract(&a, &p1, &e);
    Vec3Subtract(&b, &p2, &e);
    Vec3Cross(&c, &a, &b);
    FrustumPlane plane;
    Vec3Normalize(&plane.n, &c);
    // Chosen so that the eye itself gives zero: the plane passes through it.
    plane.d = -Vec3Dot(&plane.n, &e);
    return plane;
}

}  // namespace

CFrustum::CFrustum()
{
    std::memset(m_Planes, 0, sizeof(m_Planes));
    std::memset(m_vCornerDirView, 0, sizeof(m_vCornerDirView));
    D3DMATRIX projection, view;
    MatrixPerspective(&projection, 45.0f * 3.1415927f / 180.0f, 0.75f, 10.0f, 3000.0f);
    MatrixIdentity(&view);
    MatrixIdentity(&m_matView);
    MatrixIdentity(&m_matInvView);
    // Default matrices give usable planes even without a device; the Init call after this replaces
    // them when the device can supply its own.
    Init(projection, view, D3DVECTOR{0.0f, 0.0f, 0.0f});
    Init();
}

void CFrustum::Init()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->m_pDevice : nullptr;
    D3DMATRIX projection, view;
    // Without a device or either matrix, the planes built earlier stay in use.
    if (!pDevice || pDevice->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection) != D3D_OK ||
        pDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &view) != D3D_OK)
        return;
    SetCorners(projection);
    UpdateFromView(view);
    // Read only after UpdateFromView, because without a camera the eye is the one just taken from
    // the view.
    const D3DVECTOR eye = CameraEye();
    ComputeFarCorners(eye);
    BuildPlanes(eye);
}

D3DVECTOR CFrustum::CameraEye() const
{
    return g_pCamera ? g_pCamera->m_vEye : m_vEye;
}

void CFrustum::SetCorners(const D3DMATRIX& projection)
{
    // A projection without a field of view has no corners; the previous ones stay.
    if (projection._11 == 0.0f || projection._22 == 0.0f) return;
    // The reciprocals are half the view's width and height at depth 1: with _22 = 2, the top edge
    // rises 0.5 for each unit of depth.
    const float sx = 1.0f / projection._11, sy = 1.0f / projection._22;
    Vec3Set(&m_vCornerDirView[CORNER_TOP_LEFT], -sx, sy, 1.0f);
    Vec3Set(&m_vCornerDirView[CORNER_TOP_RIGHT], sx, sy, 1.0f);
    Vec3Set(&m_vCornerDirView[CORNER_BOTTOM_LEFT], -sx, -sy, 1.0f);
    Vec3Set(&m_vCornerDirView[CORNER_BOTTOM_RIGHT], sx, -sy, 1.0f);
}

void CFrustum::Init(const D3DMATRIX& projection, const D3DMATRIX& view, const D3DVECTOR& cameraEye)
{
    SetCorners(projection);
    UpdateFromView(view);
    ComputeFarCorners(cameraEye);
    BuildPlanes(cameraEye);
}

void CFrustum::Init(IDirect3DDevice7* pDevice, const D3DVECTOR& cameraEye)
{
    D3DMATRIX projection, view;
    if (!pDevice || pDevice->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection) != D3D_OK ||
        pDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &view) != D3D_OK)
        return;
    Init(projection, view, cameraEye);
}

void CFrustum::UpdateFromView()
{
    UpdateFromView(g_pGraphics ? g_pGraphics->m_pDevice : nullptr);
}

void CFrustum::UpdateFromView(IDirect3DDevice7* pDevice)
{
    D3DMATRIX view;
    if (pDevice && pDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &view) == D3D_OK) UpdateFromView(view);
}

void CFrustum::UpdateFromView(const D3DMATRIX& view)
{
    m_matView = view;
    MatrixInverseAffine(&m_matInvView, &m_matView);  // a degenerate view keeps the previous inverse
    // The last row of the inverse view is the eye's position in the world.
    Vec3Set(&m_vEye, m_matInvView._41, m_matInvView._42, m_matInvView._43);
    for (int i = 0; i < 4; ++i) {
        const D3DVECTOR& d = m_vCornerDirView[i];
        const D3DMATRIX& r = m_matInvView;
        // Only the rotation part is applied. These are directions, so the translation must stay
        // out; the eye is added in ComputeFarCorners.
        Vec3Set(&m_vCornerDirWorld[i], d.x * r._11 + d.y * r._21 + d.z * r._31,
                d.x * r._12 + d.y * r._22 + d.z * r._32, d.x * r._13 + d.y * r._23 + d.z * r._33);
    }
}

void CFrustum::Update()
{
    Update(CameraEye());
}

void CFrustum::Update(const D3DVECTOR& cameraEye)
{
    ComputeFarCorners(cameraEye);
    BuildPlanes(cameraEye);
}

void CFrustum::ComputeFarCorners(const D3DVECTOR& cameraEye)
{
    for (int i = 0; i < 4; ++i) {
        // The directions have depth 1 rather than length 1, so FAR_DISTANCE is measured along the
        // viewing axis and the corner edges are longer.
        Vec3Scale(&m_vFarCorners[i], &m_vCornerDirWorld[i], FAR_DISTANCE);
        Vec3AddInPlace(&m_vFarCorners[i], &cameraEye);
    }
}

void CFrustum::BuildPlanes(const D3DVECTOR& e)
{
    const D3DVECTOR* c = m_vFarCorners;
    // The corner order in these four calls makes every normal point into the view. For an eye at
    // the origin looking along +z, corners (-1, 1, 1) and (-1, -1, 1) give the left plane a normal
    // along (1, 0, 1).
    m_Planes[PLANE_LEFT] = PlaneThrough(e, c[CORNER_TOP_LEFT], c[CORNER_BOTTOM_LEFT]);
    m_Planes[PLANE_RIGHT] = PlaneThrough(e, c[CORNER_BOTTOM_RIGHT], c[CORNER_TOP_RIGHT]);
    m_Planes[PLANE_TOP] = PlaneThrough(e, c[CORNER_TOP_RIGHT], c[CORNER_TOP_LEFT]);
    m_Planes[PLANE_BOTTOM] = PlaneThrough(e, c[CORNER_BOTTOM_LEFT], c[CORNER_BOTTOM_RIGHT]);
}

int CFrustum::IsBoxVisible(const D3DVECTOR corners[8], const int leftRight[8], const int topBottom[8]) const
{
    // Each index array holds two sets of four corners: left then right here, but bottom then top
    // in topBottom. A box is rejected once all four corners chosen for one plane lie outside it; 1
    // means that no single plane rejected it.
    if (!AnyInside(m_Planes[PLANE_LEFT], corners, leftRight) ||
        !AnyInside(m_Planes[PLANE_RIGHT], corners, leftRight + 4))
        return 0;
    if (!AnyInside(m_Planes[PLANE_TOP], corners, topBottom + 4) ||
        !AnyInside(m_Planes[PLANE_BOTTOM], corners, topBottom))
        return 0;
    return 1;
}
