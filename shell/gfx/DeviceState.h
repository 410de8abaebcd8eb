#pragma once
// The device's start state, set once by start-up after the item database is loaded: transforms,
// lights, texture-stage and render states, the default material and the display gamma.
// InitDirect3DState is these steps plus the camera's start projection (45 degrees, near 10, far
// 3000) and view (eye (970, 1460, -2390), target (970, 0, -1000)), which the camera sends.

#include "platform/d3ddevice.h"
#include "platform/ddraw.h"

// World transform identity; light 0 (a point light) when the device has positional lights, else
// a grey ambient; light 1 (directional, left off) when it has directional lights; texture stage 0
// modulating texture by diffuse with point filtering; solid Gouraud z-buffered drawing with colour
// keying on; the material when one is given (the item database's material 0).
void InitDeviceState(IDirect3DDevice7* pDevice, DWORD dwVertexProcessingCaps, const D3DMATERIAL7* pMaterial);

// Every entry of the ramp times gamma, kept within 0..0xFFFF.
void ScaleGammaRamp(DDGAMMARAMP* pRamp, float fGamma);
// Scales the primary surface's current ramp; a surface without gamma control is left alone.
// 1 when the ramp was set.
int ApplyGamma(IDirectDrawSurface7* pPrimary, float fGamma);
