#pragma once
// Where a world point shows on the 1024 x 768 screen under a scene's camera, so an end-to-end test
// can point the injected mouse at what the scene draws.

#include "platform/winmsg.h"
#include "shell/gfx/Math3D.h"

#include <cmath>

struct SCREEN_CAMERA {
    D3DVECTOR eye, target;
    float fFovDegrees;
    float fFar;
};

inline POINT ScreenPointOf(const SCREEN_CAMERA& camera, D3DVECTOR at)
{
    const D3DVECTOR up = {0, 1, 0};
    D3DMATRIX view, proj, both;
    MatrixLookAt(&view, &camera.eye, &camera.target, &up);
    // The cameras' aspect is height over width.
    MatrixPerspective(&proj, camera.fFovDegrees * 3.14159265f / 180.0f, 768.0f / 1024.0f, 10.0f, camera.fFar);
    MatrixMultiply(&both, &view, &proj);
    D3DVECTOR p;
    Vec3TransformCoord(&p, &at, &both);
    return POINT{LONG(std::lround((p.x + 1) * 512)), LONG(std::lround((1 - p.y) * 384))};
}
