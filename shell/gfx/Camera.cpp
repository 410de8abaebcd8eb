/*
 * Keeps the camera's eye, target and matrices and sends them to the device. SetProjection only
 * stores parameters; the projection matrix is built from them by the next SetView, and Apply sends
 * whatever matrix was built last. A shake is added straight into eye and target, and its offset is
 * remembered so that it can be taken out again before the next step or at the end. WorldToScreen
 * works with the stored matrices, so it follows the view built last, a framing view included.
 */
#include "shell/gfx/Camera.h"

#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Math3D.h"

CCamera* g_pCamera = nullptr;

namespace {

constexpr float kDegreesToRadians = 0.017453289f;
constexpr float kHalfScreenWidth = 512.0f;
constexpr float kHalfScreenHeight = 384.0f;

// Wrap-safe "a is later than b" for 32-bit millisecond times.
bool IsAfter(DWORD a, DWORD b)
{
    // The unsigned difference is read as signed, so the order holds across the wrap: 5 against
    // 0xFFFFFFFB gives 10, which is later. The two times must lie less than 2^31 ms apart.
    return int32_t(a - b) > 0;
}

}  // namespace

CCamera::CCamera()
    : m_fFov(0.0f),
      m_fAspect(0.0f),
      m_fNear(0.0f),
      m_fFar(0.0f),
      m_fZoomOffset(0.0f),
      m_vEye{0.0f, 0.0f, -1000.0f},
      m_vTarget{0.0f, 0.0f, 0.0f},
      m_vUp{0.0f, 1.0f, 0.0f},
      m_avPresetEye{{0.0f, 0.0f, -928.0f}, {0.0f, 0.0f, -590.0f}},
      m_avPresetTarget{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      m_dwShakeStart(0),
      m_dwShakeEnd(0),
      m_bShaking(0),
      m_dwShakeAmplitude(0),
      m_vShakeOffset{0.0f, 0.0f, 0.0f},
      m_dwLastShakeStep(0)
{
    MatrixIdentity(&m_matProjection);
    MatrixIdentity(&m_matView);
    MatrixIdentity(&m_matSpare);
}

void CCamera::SetProjection(IDirect3DDevice7* pDevice, float fFovDegrees, float fNear, float fFar)
{
    m_fFov = fFovDegrees * kDegreesToRadians;
    m_fNear = fNear;
    m_fFar = fFar;
    D3DVIEWPORT7 vp{};
    // Without a viewport to measure the aspect stays as it was.
    if (pDevice && pDevice->GetViewport(&vp) == D3D_OK && vp.dwWidth)
        m_fAspect = float(vp.dwHeight) / float(vp.dwWidth);
}

void CCamera::SetView(IDirect3DDevice7* pDevice, const D3DVECTOR& vEye, const D3DVECTOR& vTarget)
{
    MatrixPerspective(&m_matProjection, m_fFov, m_fAspect, m_fNear, m_fFar);
    SendProjection(pDevice);
    m_vEye = vEye;
    m_vTarget = vTarget;
    // Stepped before the view is built, so that this frame's offset is already in it.
    if (m_bShaking) UpdateShake(pDevice);
    SendView(pDevice, m_vEye, m_vTarget);
}

void CCamera::Apply(IDirect3DDevice7* pDevice)
{
    SendProjection(pDevice);
    SendView(pDevice, m_vEye, m_vTarget);
}

void CCamera::ApplyPreset(IDirect3DDevice7* pDevice, int nPreset)
{
    if (nPreset == CAMERA_PRESET_MAIN) {
        if (m_bShaking) UpdateShake(pDevice);
        SendView(pDevice, m_vEye, m_vTarget);
    } else if (nPreset > CAMERA_PRESET_MAIN && nPreset < CAMERA_PRESET_COUNT) {
        // Presets 1 and 2 are entries 0 and 1. This replaces the stored view matrix but not the
        // main eye and target, so preset 0 can bring the main view back.
        SendView(pDevice, m_avPresetEye[nPreset - 1], m_avPresetTarget[nPreset - 1]);
    } else if (pDevice) {
        pDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &m_matView);
    }
}

void CCamera::Move(IDirect3DDevice7* pDevice, float dx, float dy, float dz)
{
    D3DMATRIX matMove;
    MatrixTranslation(&matMove, dx, dy, dz);
    // Eye and target move by the same amount, which keeps the viewing direction. A shake offset in
    // them stays intact and can still be subtracted later.
    Vec3TransformPoint(&m_vEye, &m_vEye, &matMove);
    Vec3TransformPoint(&m_vTarget, &m_vTarget, &matMove);
    SendView(pDevice, m_vEye, m_vTarget);
}

HRESULT CCamera::WorldToScreen(float* pX, float* pY, float z) const
{
    D3DVECTOR v{*pX, *pY, z};
    Vec3TransformPoint(&v, &v, &m_matView);
    // Projected x and y run from -1 to 1 across the screen with y upwards: (0, 0) becomes pixel
    // (512, 384) and (-1, 1) becomes (0, 0).
    const HRESULT hr = Vec3TransformPoint(&v, &v, &m_matProjection);
    if (hr != S_OK) return hr;
    *pX = (v.x + 1.0f) * kHalfScreenWidth;
    *pY = kHalfScreenHeight - v.y * kHalfScreenHeight;
    return hr;
}

int CCamera::Shake(DWORD dwDuration, DWORD dwAmplitude)
{
    const int bWasShaking = m_bShaking;
    // The old offset must come out before it is zeroed below, or eye and target would stay
    // displaced by it for good.
    if (m_bShaking) RemoveShakeOffset();
    if (dwDuration) {
        m_bShaking = 1;
        m_vShakeOffset = {0.0f, 0.0f, 0.0f};
        m_dwShakeStart = g_dwFrameTime;
        m_dwLastShakeStep = 0;
        m_dwShakeEnd = m_dwShakeStart + dwDuration;
        m_dwShakeAmplitude = dwAmplitude;
    } else {
        m_bShaking = 0;
    }
    return bWasShaking;
}

HRESULT CCamera::UpdateShake(IDirect3DDevice7*)
{
    if (!m_bShaking) return E_FAIL;
    if (IsAfter(g_dwFrameTime, m_dwShakeEnd)) {
        RemoveShakeOffset();
        m_bShaking = 0;
        return S_OK;
    }
    // SetView and ApplyPreset can both get here in one frame; the offset is drawn once per frame
    // time, so both show the same displacement.
    if (g_dwFrameTime == m_dwLastShakeStep) return S_OK;
    RemoveShakeOffset();
    // From -amplitude / 2 up to below amplitude / 2 on each axis, x then y then z.
    const DWORD a = m_dwShakeAmplitude;
    // An amplitude of 10 gives whole steps from -5 to 4. Zero is handled apart because the
    // remainder would divide by it.
    auto axis = [a]() { return a ? float(DWORD(Rand()) % a) - float(a) * 0.5f : 0.0f; };
    m_vShakeOffset.x = axis();
    m_vShakeOffset.y = axis();
    m_vShakeOffset.z = axis();
    Vec3AddInPlace(&m_vTarget, &m_vShakeOffset);
    Vec3AddInPlace(&m_vEye, &m_vShakeOffset);
    m_dwLastShakeStep = g_dwFrameTime;
    return S_OK;
}

void CCamera::RemoveShakeOffset()
{
    Vec3SubInPlace(&m_vTarget, &m_vShakeOffset);
    Vec3SubInPlace(&m_vEye, &m_vShakeOffset);
}

void CCamera::SendView(IDirect3DDevice7* pDevice, const D3DVECTOR& vEye, const D3DVECTOR& vTarget)
{
    MatrixLookAt(&m_matView, &vEye, &vTarget, &m_vUp);
    if (pDevice) pDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &m_matView);
}

void CCamera::SendProjection(IDirect3DDevice7* pDevice)
{
    if (pDevice) pDevice->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &m_matProjection);
}
