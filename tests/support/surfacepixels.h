#pragma once
// Every pixel of a 16-bit surface written or read through Lock, row by row over its pitch.

#include "platform/ddraw.h"

#include <gtest/gtest.h>

#include <vector>

// f(x, y) gives each pixel's 16-bit value.
template <class F> void PaintSurface(IDirectDrawSurface7* s, F f)
{
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < d.dwHeight; ++y)
        for (DWORD x = 0; x < d.dwWidth; ++x)
            reinterpret_cast<WORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x] = WORD(f(int(x), int(y)));
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// Rows top first; empty when the surface cannot be locked.
inline std::vector<WORD> SurfacePixels(IDirectDrawSurface7* s)
{
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    std::vector<WORD> out;
    if (s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK)
        return out;
    out.resize(size_t(d.dwWidth) * d.dwHeight);
    for (DWORD y = 0; y < d.dwHeight; ++y)
        for (DWORD x = 0; x < d.dwWidth; ++x)
            out[y * d.dwWidth + x] = reinterpret_cast<WORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x];
    s->Unlock(nullptr);
    return out;
}
