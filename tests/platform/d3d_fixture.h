/*
 * Builds a 3-D device on top of the surfaces that GfxTest provides and offers helpers to clear,
 * draw and read back. SetUp attaches the z-buffer to the back buffer before it creates the device
 * there, then sets a projection that lets tests place vertices in pixels. A test draws through
 * m_pDev, fetches a pixel with Px and compares it with ExpectNear.
 */
#pragma once
// A display with a 3-D device on its back buffer (z-buffer attached) and the vertex layouts the
// game draws with, for the reference-picture tests.

#include "tests/platform/gfx_fixture.h"

#include "platform/d3ddevice.h"

#include <array>

struct TLVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
struct LVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z;
    DWORD diffuse;
    float u, v;
};
struct NVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
    float x, y, z, nx, ny, nz, u, v;
};
struct N2Vertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2
    float x, y, z, nx, ny, nz, u, v, u2, v2;
};
// Vertices are handed over as raw memory described only by the FVF flags, so padding would shift
// every field after it. TLVertex, for example, has seven 4-byte fields: 28 bytes.
static_assert(sizeof(TLVertex) == 28 && sizeof(LVertex) == 24 && sizeof(NVertex) == 32 && sizeof(N2Vertex) == 40);

constexpr DWORD kFvfTL = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfL = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfN = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kFvfN2 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;

struct Rgb {
    int r, g, b;
};

class D3DTest : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = kW;
        d.dwHeight = kH;
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
        d.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
        d.ddpfPixelFormat.dwZBufferBitDepth = 16;
        ASSERT_EQ(m_pDirectDraw->CreateSurface(&d, &m_pZ, nullptr), DD_OK);
        ASSERT_EQ(m_pBack->AddAttachedSurface(m_pZ), DD_OK);
        ASSERT_EQ(m_pDirectDraw->QueryDirect3D(&m_pD3D), DD_OK);
        ASSERT_EQ(m_pD3D->CreateDevice(IID_IDirect3DHALDevice, m_pBack, &m_pDev), DD_OK);
        // Pixels as world units: x right, y down, z into the screen over 0..1000.
        D3DMATRIX p{};
        // x = 0 lands on -1 and x = kW on 2 - 1 = 1. The negative y scale puts y = 0 at the top,
        // +1, and y = kH at -1.
        p._11 = 2.0f / kW;
        p._22 = -2.0f / kH;
        p._33 = 1.0f / 1000.0f;
        p._41 = -1.0f;
        p._42 = 1.0f;
        p._44 = 1.0f;
        m_pDev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
    }

    // Releases in reverse order of creation. The null checks are needed because TearDown also runs
    // after an ASSERT has ended SetUp early.
    void TearDown() override
    {
        if (m_pDev)
            m_pDev->Release();
        if (m_pD3D)
            m_pD3D->Release();
        if (m_pZ)
            m_pZ->Release();
        GfxTest::TearDown();
    }

    void ClearAll(D3DCOLOR c)
    {
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c, 1.0f, 0), D3D_OK);
    }

    // Copies the whole back buffer for each call. Red is in the low byte: 0x00FF8040 gives r 64, g
    // 128, b 255. x and y must lie within kW by kH.
    Rgb Px(int x, int y)
    {
        std::vector<uint32_t> all;
        EXPECT_TRUE(m_pBack->ReadRgba(all));
        uint32_t v = all[size_t(y) * kW + x];
        return {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)};
    }

    // A screen-space rectangle as two pre-transformed triangles (clockwise on screen).
    void DrawTLRect(float x0, float y0, float x1, float y1, DWORD color, float z = 0.5f, float u1 = 1, float v1 = 1)
    {
        // Corners run clockwise from the top left, and both triangles share the diagonal from 0 to
        // 2. An rhw of 1 everywhere means no perspective in the texture mapping.
        TLVertex v[4] = {{x0, y0, z, 1, color, 0, 0}, {x1, y0, z, 1, color, u1, 0}, {x1, y1, z, 1, color, u1, v1},
                         {x0, y1, z, 1, color, 0, v1}};
        const WORD idx[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfTL, v, 4, idx, 6, 0), D3D_OK);
    }

    // A texture of the given 16-bit format from rows of pixels.
    IDirectDrawSurface7* MakeTexture(int w, int h, EPixelFormat fmt, const std::vector<WORD>& px)
    {
        // px needs at least w * h values, already packed in fmt.
        IDirectDrawSurface7* t = MakeSurface(w, h, &fmt, DDSCAPS_TEXTURE);
        Paint(t, [&](int x, int y) { return px[size_t(y) * w + x]; });
        return t;
    }

    IDirectDrawSurface7* m_pZ = nullptr;
    IDirect3D7* m_pD3D = nullptr;
    IDirect3DDevice7* m_pDev = nullptr;
};

inline void ExpectNear(const Rgb& got, float r, float g, float b, int tol, const char* what)
{
    auto f = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    EXPECT_NEAR(got.r, f(r), tol) << what << " red";
    EXPECT_NEAR(got.g, f(g), tol) << what << " green";
    EXPECT_NEAR(got.b, f(b), tol) << what << " blue";
}
