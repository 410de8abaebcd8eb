#pragma once
// The four side planes of the current view. Map objects test their boxes against it before they
// insert themselves into the render list; distance is culled by the view-distance table instead,
// so there are no near and far planes.

#include "shell/gfx/Math3D.h"

class IDirect3DDevice7;

struct FrustumPlane {
    D3DVECTOR n;  // points into the frustum
    float d;      // a point p is inside when n . p + d >= 0
};

class CFrustum {
public:
    enum { PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM };
    enum { CORNER_TOP_LEFT, CORNER_TOP_RIGHT, CORNER_BOTTOM_LEFT, CORNER_BOTTOM_RIGHT };
    static constexpr float FAR_DISTANCE = 3000.0f;

    // Runs Init(); without a device it starts from the start-up projection (45 degrees, 0.75, 10,
    // 3000) and an identity view.
    CFrustum();
    virtual ~CFrustum() = default;

    // From the graphics device's current transforms and the camera's eye (without a camera, the
    // eye the view holds); nothing without a device.
    void Init();
    // The view as the device and the camera hold it: projection and view transforms, camera eye.
    void Init(const D3DMATRIX& projection, const D3DMATRIX& view, const D3DVECTOR& cameraEye);
    // The same from the device's projection and view transforms as last set.
    void Init(IDirect3DDevice7* pDevice, const D3DVECTOR& cameraEye);
    // A turned or zoomed camera: the corner directions follow the device's new view.
    void UpdateFromView();
    void UpdateFromView(const D3DMATRIX& view);
    void UpdateFromView(IDirect3DDevice7* pDevice);
    // Every world frame: moves the frustum to the camera's eye without turning it.
    void Update();
    void Update(const D3DVECTOR& cameraEye);
    void ComputeFarCorners(const D3DVECTOR& cameraEye);
    void BuildPlanes(const D3DVECTOR& cameraEye);

    // 1 when the box may be visible, 0 when it lies wholly outside one side plane. corners are the
    // box's 8 points; leftRight[0..3] are tested against the left plane and [4..7] the right one,
    // topBottom[4..7] against the top and [0..3] the bottom.
    int IsBoxVisible(const D3DVECTOR corners[8], const int leftRight[8], const int topBottom[8]) const;

    const FrustumPlane& GetPlane(int i) const { return m_Planes[i]; }
    const D3DVECTOR& GetFarCorner(int i) const { return m_vFarCorners[i]; }
    const D3DVECTOR& GetEye() const { return m_vEye; }

private:
    // g_pCamera's eye; without a camera the eye of the view last read.
    D3DVECTOR CameraEye() const;
    // The view-space corner directions of a projection.
    void SetCorners(const D3DMATRIX& projection);

    FrustumPlane m_Planes[4];
    D3DMATRIX m_matView;
    D3DMATRIX m_matInvView;
    D3DVECTOR m_vEye;
    D3DVECTOR m_vCornerDirView[4];
    D3DVECTOR m_vFarCorners[4];
    D3DVECTOR m_vCornerDirWorld[4];
};

extern CFrustum* g_pFrustum;
