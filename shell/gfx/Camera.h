#pragma once
// The one 3-D camera: projection parameters, the main view with two fixed framing views for 3-D
// pictures drawn inside windows, the matrices last sent to the device, and a timed random shake
// that effects start. Shake times are g_dwFrameTime values.

#include "platform/d3ddevice.h"

constexpr int CAMERA_PRESET_MAIN = 0;
constexpr int CAMERA_PRESET_COUNT = 3;  // 0 the main view, 1 and 2 the framing views

class CCamera {
public:
    CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // Stores the parameters; the aspect is the device viewport's height / width. Nothing is sent.
    void SetProjection(IDirect3DDevice7* pDevice, float fFovDegrees, float fNear, float fFar);
    // Rebuilds and sends the projection, takes eye and target, steps a running shake, then builds
    // and sends the view.
    void SetView(IDirect3DDevice7* pDevice, const D3DVECTOR& vEye, const D3DVECTOR& vTarget);
    // Sends the stored projection and the view rebuilt from the main eye and target.
    void Apply(IDirect3DDevice7* pDevice);
    // 0: the main view (stepping a running shake); 1, 2: that framing view; any other number
    // re-sends the stored view. The view is sent in every case.
    void ApplyPreset(IDirect3DDevice7* pDevice, int nPreset);
    // Moves eye and target together; the view is rebuilt and sent.
    void Move(IDirect3DDevice7* pDevice, float dx, float dy, float dz);
    // Projects (x, y, z) through the stored view and projection to 1024 x 768 screen pixels. On
    // E_INVALIDARG (the point lies in the eye plane) x and y are left as they were.
    HRESULT WorldToScreen(float* pX, float* pY, float z) const;
    // Starts (duration not 0) or stops (duration 0) a shake; 1 when one was running.
    int Shake(DWORD dwDuration, DWORD dwAmplitude);
    // One shake step at g_dwFrameTime; E_FAIL when no shake runs.
    HRESULT UpdateShake(IDirect3DDevice7* pDevice);

    float m_fFov;
    float m_fAspect;
    float m_fNear;
    float m_fFar;
    float m_fZoomOffset;  // eye height above the target minus 660
    D3DVECTOR m_vEye;
    D3DVECTOR m_vTarget;
    D3DVECTOR m_vUp;
    D3DVECTOR m_avPresetEye[CAMERA_PRESET_COUNT - 1];
    D3DVECTOR m_avPresetTarget[CAMERA_PRESET_COUNT - 1];
    D3DMATRIX m_matProjection;
    D3DMATRIX m_matView;
    D3DMATRIX m_matSpare;  // kept identity; nothing of the camera uses it
    DWORD m_dwShakeStart;
    DWORD m_dwShakeEnd;
    int m_bShaking;
    DWORD m_dwShakeAmplitude;
    D3DVECTOR m_vShakeOffset;
    DWORD m_dwLastShakeStep;

private:
    void RemoveShakeOffset();
    // Builds the view from eye and target into the stored view (left as it was for a degenerate
    // pair) and sends it.
    void SendView(IDirect3DDevice7* pDevice, const D3DVECTOR& vEye, const D3DVECTOR& vTarget);
    void SendProjection(IDirect3DDevice7* pDevice);
};

extern CCamera* g_pCamera;
