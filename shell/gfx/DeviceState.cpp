/*
 * Puts the device into its start state from two tables and the lights its capability bits allow,
 * and scales the display's gamma ramp. ApplyGamma reads the ramp the primary surface has at that
 * moment, runs it through ScaleGammaRamp and writes it back. No unscaled ramp is kept, so a second
 * call scales the result of the first.
 */
#include "shell/gfx/DeviceState.h"

#include "shell/gfx/Math3D.h"

namespace {

// The number is a texture-stage state in kStage0 and a render state in kRenderStates, so each
// table has to go through its own device call.
struct StateValue {
    DWORD m_dwState;
    DWORD m_dwValue;
};

// Colour is texture times diffuse, but alpha comes from the texture alone, so vertex alpha has no
// effect in this stage.
const StateValue kStage0[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE},    {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {D3DTSS_MAGFILTER, D3DTFG_POINT},     {D3DTSS_MINFILTER, D3DTFN_POINT},  {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
};

const StateValue kRenderStates[] = {
    {D3DRENDERSTATE_DITHERENABLE, TRUE},     {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
    {D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},    {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE},
    {D3DRENDERSTATE_COLORKEYENABLE, TRUE},  // colour-keyed textures are transparent from here on
};

}  // namespace

void InitDeviceState(IDirect3DDevice7* pDevice, DWORD dwVertexProcessingCaps, const D3DMATERIAL7* pMaterial)
{
    if (!pDevice) return;
    D3DMATRIX identity;
    MatrixIdentity(&identity);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);

    if (dwVertexProcessingCaps & D3DVTXPCAPS_POSITIONALLIGHTS) {
        D3DLIGHT7 light;
        InitLight(&light, D3DLIGHT_POINT, 1137.0f, 100.0f, -1170.0f);
        // These fields are set after InitLight so that they replace whatever it put there.
        light.dvDirection = {0.0f, 1.0f, 0.0f};
        light.dvRange = 7000.0f;
        light.dvAttenuation0 = 0.2f;
        light.dcvDiffuse.r = 0.9f;
        light.dcvDiffuse.g = 0.5f;
        light.dcvDiffuse.b = 0.5f;
        pDevice->SetLight(0, &light);
        pDevice->LightEnable(0, TRUE);
        pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    } else {
        pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00505050);
    }
    if (dwVertexProcessingCaps & D3DVTXPCAPS_DIRECTIONALLIGHTS) {
        D3DLIGHT7 light;
        InitLight(&light, D3DLIGHT_DIRECTIONAL, 0.0f, -1.0f, 1.0f);
        light.dcvAmbient.r = light.dcvAmbient.g = light.dcvAmbient.b = 0.3f;
        light.dvDirection = {0.0f, -1.0f, 1.0f};
        pDevice->SetLight(1, &light);
        pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    }

    for (const StateValue& s : kStage0) pDevice->SetTextureStageState(0, s.m_dwState, s.m_dwValue);
    for (const StateValue& s : kRenderStates) pDevice->SetRenderState(s.m_dwState, s.m_dwValue);
    if (pMaterial) pDevice->SetMaterial(pMaterial);
}

void ScaleGammaRamp(DDGAMMARAMP* pRamp, float fGamma)
{
    for (WORD* channel : {pRamp->red, pRamp->green, pRamp->blue})
        for (int i = 0; i < 256; ++i) {
            float v = float(channel[i]) * fGamma;
            // The limits are tested before the cast, as converting a float outside the WORD range
            // is undefined. With gamma 2, 40000 becomes 65535; with gamma 0.5, 1001 becomes 500.
            channel[i] = v >= 65535.0f ? WORD(0xFFFF) : v <= 0.0f ? WORD(0) : WORD(v);
        }
}

int ApplyGamma(IDirectDrawSurface7* pPrimary, float fGamma)
{
    IDirectDrawGammaControl* pControl = nullptr;
    if (!pPrimary || pPrimary->QueryGammaControl(&pControl) != DD_OK || !pControl) return 0;
    DDGAMMARAMP ramp;
    int result = 0;
    // The ramp is uninitialised until this call succeeds, so a failed read skips both the scaling
    // and the write.
    if (pControl->GetGammaRamp(0, &ramp) == DD_OK) {
        ScaleGammaRamp(&ramp, fGamma);
        result = pControl->SetGammaRamp(0, &ramp) == DD_OK;
    }
    // Reached whether or not the ramp was set, so the control obtained above is released on both
    // paths.
    pControl->Release();
    return result;
}
