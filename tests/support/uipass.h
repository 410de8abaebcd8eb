#pragma once
// The device state of the world scene's UI pass for drawing windows outside the scene: start-up's
// device state with a white material, the camera's framing view (one unit one pixel), depth test
// off and a full-white ambient light.

#include "shell/gfx/Camera.h"
#include "shell/gfx/DeviceState.h"

inline void SetUpUIPass(IDirect3DDevice7* pDevice, CCamera& camera)
{
    D3DMATERIAL7 white{};
    white.dcvDiffuse = white.dcvAmbient = {1, 1, 1, 1};
    InitDeviceState(pDevice, 0, &white);
    camera.SetProjection(pDevice, 45.0f, 10.0f, 3000.0f);
    camera.SetView(pDevice, {0, 0, -1000}, {0, 0, 0});
    camera.ApplyPreset(pDevice, 1);
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFFFF);
    pDevice->LightEnable(0, FALSE);
}
