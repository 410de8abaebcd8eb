/*
 * Measures drawing through a Direct3D 7 style device in two ways, as whole frames and as batches
 * of one repeated call. A frame benchmark builds a CFrameRig, then clears, runs its lambda and
 * presents in each iteration, while RunCalls clears once and times batches that end in glFinish.
 * The draw methods share one device, so they put back render states that a later method relies on
 * without setting. The raw GL baseline leans on the same sharing, since it draws with the program
 * a device call left bound.
 */
#include "bench/bench_frames.h"
#include "platform/cp949.h"
#include "platform/d3ddevice.h"
#include "shell/gfx/Math3D.h"

// Must stand before the GL headers, which declare the buffer and vertex array functions used by
// CRawMesh only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The field order has to match kFvf and the byte offsets in CRawMesh: position at 0, normal at 12,
// texture coordinates at 24, 32 bytes in all.
struct Vertex {  // position, normal, one texture coordinate set
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// A gently curved grid of cols x rows vertices, size world units across, as a triangle list.
struct Mesh {
    std::vector<Vertex> vertices;
    // Sixteen-bit indices limit a mesh to 65,536 vertices.
    std::vector<WORD> indices;
};

// Needs at least 2 columns and 2 rows, because u and v divide by one less than each. A 10 x 10
// grid gives 100 vertices and 9 x 9 cells of two triangles, so 486 indices.
Mesh GridMesh(int cols, int rows, float size)
{
    Mesh m;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float u = float(c) / float(cols - 1), v = float(r) / float(rows - 1);
            // The normal leans outwards with the distance from the middle, and z grows with it, so
            // the sheet bulges towards the viewer at negative z. At a corner nx and ny are 0.4 in
            // size, which puts z at 0.064 of the mesh size.
            float nx = (u - 0.5f) * 0.8f, ny = (v - 0.5f) * 0.8f, nz = -1.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            m.vertices.push_back({(u - 0.5f) * size, (0.5f - v) * size, (nx * nx + ny * ny) * size * 0.2f, nx / len,
                                  ny / len, nz / len, u, v});
        }
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            // a and b are the upper corners of a cell, d and e the lower ones. In a 10-column grid
            // the first cell gives 0, 1, 11 and 0, 11, 10, both clockwise seen from the front, the
            // winding D3DCULL_CCW keeps.
            WORD a = WORD(r * cols + c), b = WORD(a + 1), d = WORD(a + cols), e = WORD(d + 1);
            m.indices.insert(m.indices.end(), {a, b, e, a, e, d});
        }
    return m;
}

D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX w;
    MatrixTranslation(&w, x, y, z);
    return w;
}

constexpr int kTextures = 64;

// A 1024 x 768 display with a lit device, 64 textures of 64 x 64, meshes of 50 to 200 vertices,
// a Korean font and a keyed 640 x 480 cursor sheet.
class CFrameRig {
public:
    CFrameRig()
    {
        // The last argument 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_pWindow = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Returning here leaves the remaining pointers null and m_bOk false, which the destructor
        // and Ok() are ready for.
        if (!m_pWindow || DirectDrawCreateEx(m_pWindow, &m_pDD) != DD_OK)
            return;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
        m_pDD->CreateSurface(&d, &m_pPrimary, nullptr);
        // The descriptor is reused: the primary surface was made without a size, while the back
        // buffer and the depth buffer take 1024 x 768 from here.
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = 1024;
        d.dwHeight = 768;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        m_pDD->CreateSurface(&d, &m_pBack, nullptr);
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
        m_pDD->CreateSurface(&d, &m_pZ, nullptr);
        // The depth buffer is attached before CreateDevice, since a Direct3D 7 device takes its
        // depth buffer from the render target it is created on.
        m_pBack->AddAttachedSurface(m_pZ);
        m_pDD->QueryDirect3D(&m_pD3D);
        m_pD3D->CreateDevice(IID_IDirect3DHALDevice, m_pBack, &m_pDev);
        for (int i = 0; i < kTextures; ++i)
            m_textures.push_back(MakeTexture(i));
        MakeCursorSheet();
        // An orthographic projection with the origin in the middle of the screen: one world unit
        // is one pixel, x runs from -512 to 512 and y from -384 to 384. Depths 0 to 1000 map to 0
        // to 1, so the draw methods choose z inside that span.
        D3DMATRIX p{};
        p._11 = 2.0f / 1024;
        p._22 = 2.0f / 768;
        p._33 = 1.0f / 1000;
        p._44 = 1.0f;
        m_pDev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_POINT;
        light.dcvDiffuse = {1, 1, 1, 0};
        light.dvPosition = {0, 0, -300};
        light.dvRange = 3000;
        // Brightness falls off as 1 / (0.5 + 0.001 d): a surface 500 units from the light gets a
        // factor of 1, one at 1,500 gets 0.5.
        light.dvAttenuation0 = 0.5f;
        light.dvAttenuation1 = 0.001f;
        m_pDev->SetLight(0, &light);
        m_pDev->LightEnable(0, TRUE);
        D3DLIGHT7 sun{};
        sun.dltType = D3DLIGHT_DIRECTIONAL;
        sun.dcvDiffuse = {0.6f, 0.55f, 0.5f, 0};
        sun.dvDirection = {0.3f, -0.5f, 1.0f};
        m_pDev->SetLight(1, &sun);
        m_pDev->LightEnable(1, TRUE);
        // DrawQuads and the single-call benchmarks set no material of their own and are lit with
        // this one.
        SetMaterial(0);
        m_pDev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00404040);
        m_hFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGUL_CHARSET, 3, 2, NONANTIALIASED_QUALITY, 50,
                              Cp949("굴림").c_str());
        m_text = Cp949("아이템 상점 HP 1234/5678");
        for (const char* s : {"전사", "Lv 12", "마법사 Kim", "상인", "Guard", "궁수 34", "Orc", "촌장"})
            m_labels.push_back(Cp949(s));
        m_meshes = {GridMesh(5, 10, 12), GridMesh(10, 10, 16), GridMesh(10, 15, 18), GridMesh(10, 20, 20)};
        // Small on screen, so the per-call comparison measures the calls rather than the pixels.
        m_mesh100 = GridMesh(10, 10, 4);
        // This setting lives outside the rig, so the destructor turns it back on for whatever runs
        // next.
        SetPresentBound(false);
        m_bOk = m_pDev && m_hFont && m_pCursor && m_textures.back();
    }

    // Releases in order of dependence: textures and surfaces, then the device, the Direct3D and
    // DirectDraw objects, and the window last. The null checks cover a constructor that returned
    // early.
    ~CFrameRig()
    {
        SetPresentBound(true);
        DeleteObject(m_hFont);
        for (IDirectDrawSurface7* s : m_textures)
            if (s)
                s->Release();
        for (IDirectDrawSurface7* s : {m_pCursor, m_pZ, m_pBack, m_pPrimary})
            if (s)
                s->Release();
        if (m_pDev)
            m_pDev->Release();
        if (m_pD3D)
            m_pD3D->Release();
        if (m_pDD)
            m_pDD->Release();
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
    }

    bool Ok() const { return m_bOk; }
    IDirect3DDevice7* Device() const { return m_pDev; }
    // The reference is good only while the rig lives; the call built in RunCalls keeps hold of it.
    const Mesh& Mesh100() const { return m_mesh100; }

    void Clear() { m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0); }
    // Only copies the back buffer to the primary surface. The rig has no Finish(), so RunRigFrames
    // does not wait for GL after it.
    void Present() { m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr); }

    void SetMaterial(int i)
    {
        D3DMATERIAL7 mat{};
        // Gives 21 different materials before repeating, as the colour cycles by 7 and the
        // highlight by 3. For i = 3, t is 3/7, red is about 0.87, blue about 0.83 and the power is
        // 8.
        float t = float(i % 7) / 7.0f;
        mat.dcvDiffuse = {1.0f - 0.3f * t, 1, 0.7f + 0.3f * t, 1};
        mat.dcvAmbient = {1, 1, 1, 1};
        mat.dcvSpecular = {0.5f, 0.5f, 0.5f, 1};
        mat.dvPower = i % 3 == 0 ? 8.0f : 0.0f;
        m_pDev->SetMaterial(&mat);
    }

    // Textured, lit, blended quads over the 64 textures; the blend and alpha stage change every
    // few quads, as effects and interface pieces of several kinds interleave.
    void DrawQuads(int count)
    {
        static const WORD kIdx[6] = {0, 1, 2, 0, 2, 3};
        const Vertex quad[4] = {{-12, 12, 0, 0, 0, -1, 0, 0}, {12, 12, 0, 0, 0, -1, 1, 0},
                                {12, -12, 0, 0, 0, -1, 1, 1}, {-12, -12, 0, 0, 0, -1, 0, 1}};
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        for (int i = 0; i < count; ++i) {
            // Since 7 and 64 share no factor, neighbouring quads get different textures and all 64
            // are used before one comes round again.
            m_pDev->SetTexture(0, m_textures[size_t(i * 7) % m_textures.size()]);
            if (i % 4 == 0) {
                // The settings repeat every 16 quads: 0 to 3 blend normally, 4 to 7 add, and 8 to
                // 15 do the same with MODULATE2X. Setting them at i = 0 also means nothing is
                // inherited from an earlier frame.
                const bool additive = (i / 4) % 2 != 0;
                m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
                m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
                m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, additive ? 0x80FFFFFFu : 0xBE000000u);
                m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, (i / 8) % 2 ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
            }
            // The ranges keep the 24-unit quads on screen: x runs from -500 to 499 and y from -370
            // to 369. For i = 30 the position is -390, -260, 30.
            D3DMATRIX w = Translation(float((i * 37) % 1000 - 500), float((i * 53) % 740 - 370), float(i % 100));
            m_pDev->SetTransform(D3DTRANSFORMSTATE_WORLD, &w);
            m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvf, quad, 4, kIdx, 6, 0);
        }
        // Blending must go off again because DrawMeshes does not set it. The blend factors may
        // stay, since DrawQuads and DrawEffects choose their own before drawing.
        m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    }

    // The world's meshes: lit, one texture each, with the state changes of a scene's nodes
    // between them (material, alpha test on foliage, two-sided parts, a texture factor stage,
    // decals that do not write depth).
    void DrawMeshes(int count)
    {
        // Alpha comes from the texture alone here. Its single alpha bit reads as 0 or 255, so with
        // the reference 0x80 the alpha test drops exactly the holes made in MakeTexture.
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0x80);
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        for (int i = 0; i < count; ++i) {
            const Mesh& m = m_meshes[size_t(i) % m_meshes.size()];
            m_pDev->SetTexture(0, m_textures[size_t(i * 13) % m_textures.size()]);
            if (i % 5 == 0)
                SetMaterial(i / 5);
            if (i % 8 == 0) {
                // The kind changes every 8 meshes and repeats after 32: plain, alpha-tested and
                // two-sided, doubled with a factor stage, then without depth writes. Each group
                // sets all of these states, which also undoes the group before it.
                const int kind = (i / 8) % 4;
                m_pDev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, kind == 1);
                m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, kind == 1 ? D3DCULL_NONE : D3DCULL_CCW);
                m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, kind != 3);
                m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, kind == 2 ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
                m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, kind == 2 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
                m_pDev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
                m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFC0C0FFu);
            }
            // Depths from 200 to 899 put the meshes behind the effects, which lie at 100 to 149.
            D3DMATRIX w = Translation(float((i * 41) % 980 - 490), float((i * 67) % 720 - 360), float(200 + i % 700));
            m_pDev->SetTransform(D3DTRANSFORMSTATE_WORLD, &w);
            m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvf, m.vertices.data(), DWORD(m.vertices.size()),
                                         m.indices.data(), DWORD(m.indices.size()), 0);
        }
        // The last group's state is still set here. With 3,000 meshes that is group 374, kind 2,
        // so without this reset the effects would inherit MODULATE2X and the second stage.
        m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
        m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    }

    // Effects: unlit, alpha-blended additive quads over the textures, no depth writes.
    void DrawEffects(int count)
    {
        static const WORD kIdx[6] = {0, 1, 2, 0, 2, 3};
        const Vertex quad[4] = {{-16, 16, 0, 0, 0, -1, 0, 0}, {16, 16, 0, 0, 0, -1, 1, 0},
                                {16, -16, 0, 0, 0, -1, 1, 1}, {-16, -16, 0, 0, 0, -1, 0, 1}};
        // These vertices carry no diffuse colour, so with lighting off they count as white and the
        // texture shows unshaded.
        m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
        // Overlapping effects all add to the picture, whatever their order, because none of them
        // writes a depth that could hide another.
        m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x90FFFFFFu);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        for (int i = 0; i < count; ++i) {
            m_pDev->SetTexture(0, m_textures[size_t(i * 3) % m_textures.size()]);
            D3DMATRIX w = Translation(float((i * 89) % 1000 - 500), float((i * 31) % 740 - 370), float(100 + i % 50));
            m_pDev->SetTransform(D3DTRANSFORMSTATE_WORLD, &w);
            m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvf, quad, 4, kIdx, 6, 0);
        }
        // DrawMeshes sets neither blending nor lighting, so without these lines the next frame's
        // meshes would be drawn blended and unlit.
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
        m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
        m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    }

    void DrawTexts(int count)
    {
        HDC dc = nullptr;
        if (m_pBack->GetDC(&dc) != DD_OK)
            return;
        SelectObject(dc, m_hFont);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        for (int i = 0; i < count; ++i) {
            RECT r{(i * 97) % 900, (i * 41) % 740, (i * 97) % 900 + 200, (i * 41) % 740 + 16};
            DrawTextA(dc, m_text.c_str(), int(m_text.size()), &r, DT_SINGLELINE | DT_LEFT);
        }
        // The surface is locked while its device context is out, so the context goes back before
        // any further drawing or Present().
        m_pBack->ReleaseDC(dc);
    }

    // Overhead names: short Korean and Latin labels in a few colours, each with a dark shadow.
    void DrawLabels(int count)
    {
        HDC dc = nullptr;
        if (m_pBack->GetDC(&dc) != DD_OK)
            return;
        SelectObject(dc, m_hFont);
        SetBkMode(dc, TRANSPARENT);
        static const COLORREF kColors[] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(120, 255, 120)};
        for (int i = 0; i < count; ++i) {
            // Eight labels against three colours give 24 different pairs before the first one
            // returns.
            const std::string& s = m_labels[size_t(i) % m_labels.size()];
            int x = (i * 131) % 960, y = (i * 59) % 750;
            SetTextColor(dc, kColors[i % 3]);
            TextOutA(dc, x, y, s.c_str(), int(s.size()));
        }
        m_pBack->ReleaseDC(dc);
    }

    // The cursor as the game draws it: the rectangle under it saved into the sheet's save cell,
    // then the keyed cell copied onto the back buffer.
    void DrawCursor(int frame)
    {
        // BltFast does not clip, so the whole 40 x 40 square has to stay inside the back buffer: x
        // ends at 499 and y at 349.
        const DWORD x = DWORD(300 + frame % 200), y = DWORD(200 + frame % 150);
        RECT under{LONG(x), LONG(y), LONG(x + 40), LONG(y + 40)};
        // Saving comes before the copy, or the cursor itself would be saved. The save cell spans x
        // 599 to 639 in the top row of the sheet, clear of the frames, which are read from the row
        // below at x 0 to 320. Frame 10 draws at 310, 210 from the cell starting at x = 80.
        m_pCursor->BltFast(599, 0, m_pBack, &under, DDBLTFAST_WAIT);
        RECT cell{40 * (frame % 8), 40, 40 * (frame % 8) + 40, 80};
        m_pBack->BltFast(x, y, m_pCursor, &cell, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    }

    // The order matters: opaque meshes first, then the effects blended over them, then labels and
    // cursor, which write straight to the surface without a depth test. The cursor comes last, so
    // its saved background includes the labels.
    void DrawWorld(int frame)
    {
        DrawMeshes(3000);
        DrawEffects(200);
        DrawLabels(300);
        DrawCursor(frame);
    }

private:
    IDirectDrawSurface7* MakeTexture(int seed)
    {
        DWORD w = 64, h = 64;
        D3DX_SURFACEFORMAT fmt = D3DX_SF_A1R5G5B5;
        IDirectDrawSurface7* t = nullptr;
        // Size and format are passed by pointer and can come back adjusted, so the loops below use
        // the returned w and h.
        D3DXCreateTexture(m_pDev, nullptr, &w, &h, &fmt, nullptr, &t, nullptr);
        if (!t)
            return nullptr;
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        t->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
        // One colour is full red with some blue, the other full green with some red, both varied
        // by the seed. Seed 10 gives 0x7C0A and 0x4BE0.
        const WORD a = WORD(0x7C00 | (seed & 31)), b = WORD(0x03E0 | ((seed * 5) & 31) << 10);
        for (DWORD yy = 0; yy < h; ++yy)
            for (DWORD xx = 0; xx < w; ++xx) {
                // Checks of 4, 8 or 16 texels, depending on the seed.
                const bool on = ((xx ^ yy) & (4 << (seed % 3))) != 0;
                // Every eleventh diagonal has its alpha bit clear, which gives the alpha test and
                // the blending transparent texels to work on.
                const bool hole = (xx + yy + DWORD(seed)) % 11 == 0;
                reinterpret_cast<WORD*>(static_cast<BYTE*>(l.lpSurface) + yy * l.lPitch)[xx] =
                    WORD((hole ? 0 : 0x8000) | (on ? a : b));
            }
        t->Unlock(nullptr);
        return t;
    }

    void MakeCursorSheet()
    {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = 640;
        d.dwHeight = 480;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        // On failure m_pCursor stays null, and the constructor then reports the rig as not Ok().
        if (m_pDD->CreateSurface(&d, &m_pCursor, nullptr) != DD_OK)
            return;
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        m_pCursor->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
        for (DWORD yy = 0; yy < 480; ++yy)
            for (DWORD xx = 0; xx < 640; ++xx) {
                const int cx = int(xx % 40), cy = int(yy % 40);
                // A triangle at most 20 wide and 30 high in each 40 x 40 cell. Its shade darkens
                // to the right, from 0xFFFF to 0xB18C at cx = 19, so no arrow pixel has the value
                // 0, which is the colour key.
                const bool arrow = cx < 20 && cy < 30 && cx <= cy;
                reinterpret_cast<WORD*>(static_cast<BYTE*>(l.lpSurface) + yy * l.lPitch)[xx] =
                    arrow ? WORD(0xFFFF - cx * 0x0421) : WORD(0);
            }
        m_pCursor->Unlock(nullptr);
        DDCOLORKEY key{0, 0};
        m_pCursor->SetColorKey(DDCKEY_SRCBLT, &key);
    }

    SDL_Window* m_pWindow = nullptr;
    IDirectDraw7* m_pDD = nullptr;
    IDirectDrawSurface7 *m_pPrimary = nullptr, *m_pBack = nullptr, *m_pZ = nullptr, *m_pCursor = nullptr;
    std::vector<IDirectDrawSurface7*> m_textures;
    IDirect3D7* m_pD3D = nullptr;
    IDirect3DDevice7* m_pDev = nullptr;
    HFONT m_hFont = nullptr;
    std::string m_text;
    std::vector<std::string> m_labels;
    std::vector<Mesh> m_meshes;
    Mesh m_mesh100;
    bool m_bOk = false;
};

template <class Frame> void RunFrames(benchmark::State& state, Frame frame)
{
    RunRigFrames<CFrameRig>(state, frame);
}

// Large enough to spread the cost of the one glFinish per batch thinly over the calls.
constexpr int kCallsPerBatch = 1000;

}  // namespace

// One interface-heavy frame: 2,000 textured, lit, blended quads over 64 textures with their blend
// and stage changing, and 200 text strings, presented.
static void BM_Gfx_Frame2000Quads200Texts(benchmark::State& state)
{
    RunFrames(state, [](CFrameRig& rig, int) {
        rig.DrawQuads(2000);
        rig.DrawTexts(200);
    });
}
BENCHMARK(BM_Gfx_Frame2000Quads200Texts)->Unit(benchmark::kMillisecond);

// A world-like frame: 3,000 lit meshes of 50 to 200 vertices across 64 textures with state
// changes between them, 200 additive effect quads, 300 labels and the cursor, presented.
static void BM_Gfx_WorldFrame(benchmark::State& state)
{
    RunFrames(state, [](CFrameRig& rig, int n) { rig.DrawWorld(n); });
}
BENCHMARK(BM_Gfx_WorldFrame)->Unit(benchmark::kMillisecond);

// The frames' baseline: clear and present only.
static void BM_Gfx_EmptyFrameBaseline(benchmark::State& state)
{
    RunFrames(state, [](CFrameRig&, int) {});
}
BENCHMARK(BM_Gfx_EmptyFrameBaseline)->Unit(benchmark::kMillisecond);

namespace {

// Calls of one 100-vertex mesh on a fresh, cleared rig: setup(rig, mesh) returns the call, made
// 1,000 times an iteration and finished.
template <class Setup> void RunCalls(benchmark::State& state, Setup setup)
{
    CFrameRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    rig.Clear();
    // Setup runs once, outside the timed loop. The call is declared after the rig and so destroyed
    // before it, which lets a CRawMesh delete its GL objects while the context still exists.
    auto call = setup(rig, rig.Mesh100());
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerBatch; ++i)
            call();
        // Waiting inside the loop counts the GL work of the batch in the time, not just the
        // issuing of the calls.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerBatch);
}

void DrawMesh(IDirect3DDevice7* dev, const Mesh& m)
{
    dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvf, m.vertices.data(), DWORD(m.vertices.size()), m.indices.data(),
                              DWORD(m.indices.size()), 0);
}

// A mesh in buffer objects filled once, with the attributes of kFvf, bound while it lives.
class CRawMesh {
public:
    explicit CRawMesh(const Mesh& m) : m_vertexCount(GLuint(m.vertices.size())), m_indexCount(GLsizei(m.indices.size()))
    {
        glGenVertexArrays(1, &m_vao);
        // Bound first, because the vertex array records the index buffer binding and the attribute
        // pointers set below.
        glBindVertexArray(m_vao);
        glGenBuffers(2, m_buffers);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 2), m.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        // The mesh has a single texture coordinate set, so both inputs read the same two floats at
        // offset 24.
        for (GLuint a : {4u, 5u}) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
        }
    }
    // A copy would hold the same GL names and delete them a second time.
    CRawMesh(const CRawMesh&) = delete;
    CRawMesh& operator=(const CRawMesh&) = delete;
    ~CRawMesh()
    {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(2, m_buffers);
    }

    void Draw() const
    {
        // Uses whatever vertex array and program are bound, so nothing else may bind its own
        // between construction and this call. The range end is inclusive, hence the minus one: 0
        // to 99 for 100 vertices. The null pointer is an offset into the bound index buffer.
        glDrawRangeElements(GL_TRIANGLES, 0, m_vertexCount - 1, m_indexCount, GL_UNSIGNED_SHORT, nullptr);
    }

private:
    GLuint m_vao = 0, m_buffers[2] = {};
    GLuint m_vertexCount;
    GLsizei m_indexCount;
};

}  // namespace

// DrawIndexedPrimitive of one lit 100-vertex mesh, a batch of 1,000 calls an iteration, finished.
static void BM_Gfx_DrawIndexed100Vertices(benchmark::State& state)
{
    RunCalls(state, [](CFrameRig& rig, const Mesh& m) { return [dev = rig.Device(), &m] { DrawMesh(dev, m); }; });
}
BENCHMARK(BM_Gfx_DrawIndexed100Vertices)->Unit(benchmark::kMillisecond);

// Its baseline: the same vertices and indices drawn by one raw GL call each, from buffer objects
// filled once, through the device's own program and state (left bound by a first device draw).
static void BM_Gfx_RawGl100VerticesBaseline(benchmark::State& state)
{
    RunCalls(state, [](CFrameRig& rig, const Mesh& m) {
        // The device draws first to leave its program and state bound. The raw mesh is made
        // afterwards, so its vertex array is the one bound when the timing starts.
        DrawMesh(rig.Device(), m);
        // The shared pointer keeps the buffers alive exactly as long as the returned call and its
        // copies.
        return [raw = std::make_shared<CRawMesh>(m)] { raw->Draw(); };
    });
}
BENCHMARK(BM_Gfx_RawGl100VerticesBaseline)->Unit(benchmark::kMillisecond);
