#pragma once
// The device's start state, set once by start-up after the item database is loaded: transforms,
// lights, texture-stage and render states, the default material and the display gamma.

#include "platform/ddraw.h"

// Every entry of the ramp times gamma, kept within 0..0xFFFF.
void ScaleGammaRamp(DDGAMMARAMP* pRamp, float fGamma);
// Scales the primary surface's current ramp; a surface without gamma control is left alone.
// 1 when the ramp was set.
int ApplyGamma(IDirectDrawSurface7* pPrimary, float fGamma);
