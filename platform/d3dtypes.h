#pragma once
// The device's value types: matrices, vectors, colours, lights and materials, with the layouts
// the game's files and calls rely on (row-major 4x4 floats, row vectors, translation in _41.._43).

#include "platform/wintypes.h"

#include <cstdint>

typedef int32_t HRESULT;
#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057)
#endif

#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005)
#endif
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

typedef uint32_t ULONG;
typedef DWORD D3DCOLOR;  // 0xAARRGGBB

struct GUID {
    uint32_t Data1;
    uint16_t Data2, Data3;
    uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

struct D3DVECTOR {
    float x, y, z;
};

// Position, normal and one texture coordinate pair (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1).
struct D3DVERTEX {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};

struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

// Stored as w, x, y, z (the scene model files depend on this order).
struct QUATERNION {
    float w, x, y, z;
};

struct D3DCOLORVALUE {
    float r, g, b, a;
};

enum D3DLIGHTTYPE : int32_t {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT7 {
    D3DLIGHTTYPE dltType;
    D3DCOLORVALUE dcvDiffuse;
    D3DCOLORVALUE dcvSpecular;
    D3DCOLORVALUE dcvAmbient;
    D3DVECTOR dvPosition;
    D3DVECTOR dvDirection;
    float dvRange;
    float dvFalloff;
    float dvAttenuation0;
    float dvAttenuation1;
    float dvAttenuation2;
    float dvTheta;
    float dvPhi;
};

// 68 bytes; "Material.lst" is 256 of these back to back.
struct D3DMATERIAL7 {
    D3DCOLORVALUE dcvDiffuse;
    D3DCOLORVALUE dcvAmbient;
    D3DCOLORVALUE dcvSpecular;
    D3DCOLORVALUE dcvEmissive;
    float dvPower;
};

struct D3DVIEWPORT7 {
    DWORD dwX, dwY, dwWidth, dwHeight;
    float dvMinZ, dvMaxZ;
};

static_assert(sizeof(D3DVECTOR) == 12);
static_assert(sizeof(D3DMATRIX) == 64);
static_assert(sizeof(QUATERNION) == 16);
static_assert(sizeof(D3DLIGHT7) == 104);
static_assert(sizeof(D3DMATERIAL7) == 68);
