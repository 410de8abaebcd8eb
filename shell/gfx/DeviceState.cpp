#include "shell/gfx/DeviceState.h"

void ScaleGammaRamp(DDGAMMARAMP* pRamp, float fGamma)
{
    for (WORD* channel : {pRamp->red, pRamp->green, pRamp->blue})
        for (int i = 0; i < 256; ++i) {
            float v = float(channel[i]) * fGamma;
            channel[i] = v >= 65535.0f ? WORD(0xFFFF) : v <= 0.0f ? WORD(0) : WORD(v);
        }
}

int ApplyGamma(IDirectDrawSurface7* pPrimary, float fGamma)
{
    IDirectDrawGammaControl* pControl = nullptr;
    if (!pPrimary || pPrimary->QueryGammaControl(&pControl) != DD_OK || !pControl) return 0;
    DDGAMMARAMP ramp;
    int result = 0;
    if (pControl->GetGammaRamp(0, &ramp) == DD_OK) {
        ScaleGammaRamp(&ramp, fGamma);
        result = pControl->SetGammaRamp(0, &ramp) == DD_OK;
    }
    pControl->Release();
    return result;
}
