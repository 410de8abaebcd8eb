// Draws one frame through the graphics layer the way the game does (a lit, textured terrain-like
// grid, blended panels with the texture factor, a colour-keyed sprite, GDI text in Korean on the
// back buffer), presents it and saves the presented frame as a 24-bit BMP.
//   quelmar_gfxdemo [output.bmp]      (headless: SDL_VIDEODRIVER=offscreen)

#include "platform/cp949.h"
#include "platform/d3ddevice.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes one straight path through main with no message loop: create surfaces, attach depth, create
// the device, set matrices and lights, draw, add text, present, read back, save. The helpers each
// handle one stage: MakeTexture fills the textures texel by texel, DrawQuadTL draws the
// screen-space panel, and SaveBmp writes the pixels that were read back. Render states carry over
// from one draw to the next, so the order of the draws matters: ground, sprite, then panel. The
// exit status is 0 only when the picture was saved.
constexpr int kWidth = 1024, kHeight = 768;

// The members must stay in this order and tightly packed (32 bytes), because the draw calls pass
// the array raw with D3DFVF_XYZ, NORMAL and TEX1 describing it.
struct Vertex {  // position, normal, one texture coordinate set
    float x, y, z, nx, ny, nz, u, v;
};
// Matches D3DFVF_XYZRHW, DIFFUSE and TEX1, 28 bytes. Positions are already in pixels, so the
// camera matrices and lights do not apply.
struct TLVertex {  // pre-transformed, diffuse, one texture coordinate set
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};

// Expects rgb to hold w * h * 3 bytes, red first and top row first. Returns false if the file
// cannot be opened, written or closed.
bool SaveBmp(const char* path, const std::vector<BYTE>& rgb, int w, int h)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16,
    // while 1024 needs 3072 and takes no padding.
    const int row = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + uint32_t(row) * uint32_t(h);
    BYTE header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = BYTE(v >> (8 * i));
    };
    put32(2, size);
    // Pixels start at 54, after the 14-byte file header and the 40-byte info header whose size
    // goes in next.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    header[26] = 1;
    header[28] = 24;
    put32(34, uint32_t(row) * uint32_t(h));
    bool ok = std::fwrite(header, 1, 54, f) == 54;
    std::vector<BYTE> line(size_t(row), 0);
    for (int y = h - 1; y >= 0 && ok; --y) {  // bottom row first
        for (int x = 0; x < w; ++x) {
            const BYTE* p = &rgb[(size_t(y) * w + x) * 3];
            // BMP stores blue first, so red and blue swap places. Padding bytes at the end of line
            // are never touched and stay zero.
            line[size_t(x) * 3] = p[2];
            line[size_t(x) * 3 + 1] = p[1];
            line[size_t(x) * 3 + 2] = p[0];
        }
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    // fclose comes first in the condition so the file is closed even after a failed write, and so
    // a failure while flushing counts too.
    return std::fclose(f) == 0 && ok;
}

// The caller owns the returned surface and must release it; null means creation failed. pixel
// returns an A1R5G5B5 word, whose top bit is alpha.
IDirectDrawSurface7* MakeTexture(IDirect3DDevice7* dev, DWORD w, DWORD h, WORD (*pixel)(DWORD, DWORD))
{
    D3DX_SURFACEFORMAT fmt = D3DX_SF_A1R5G5B5;
    IDirectDrawSurface7* tex = nullptr;
    if (D3DXCreateTexture(dev, nullptr, &w, &h, &fmt, nullptr, &tex, nullptr) != S_OK)
        return nullptr;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (tex->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) == DD_OK) {
        // Width and height went to D3DXCreateTexture by address, so these loops use whatever size
        // it left there. Rows step by lPitch, in bytes, since a row may be wider than its texels.
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x)
                reinterpret_cast<WORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x] = pixel(x, y);
        tex->Unlock(nullptr);
    }
    return tex;
}

void DrawQuadTL(IDirect3DDevice7* dev, float x0, float y0, float x1, float y1, DWORD color)
{
    TLVertex v[4] = {{x0, y0, 0.1f, 1, color, 0, 0}, {x1, y0, 0.1f, 1, color, 1, 0}, {x1, y1, 0.1f, 1, color, 1, 1},
                     {x0, y1, 0.1f, 1, color, 0, 1}};
    dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, v, 4, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "gfxdemo.bmp";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gfxdemo: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Quelmar graphics demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_OPENGL);
    IDirectDraw7* dd = nullptr;
    if (!window || DirectDrawCreateEx(window, &dd) != DD_OK) {
        std::fprintf(stderr, "gfxdemo: no display\n");
        return 1;
    }
    dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7 *primary = nullptr, *back = nullptr, *z = nullptr;
    dd->CreateSurface(&d, &primary, nullptr);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = kWidth;
    d.dwHeight = kHeight;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    dd->CreateSurface(&d, &back, nullptr);
    // d still carries the back buffer's width and height, so the depth buffer gets the same size.
    d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    dd->CreateSurface(&d, &z, nullptr);
    // The depth buffer has to be attached before CreateDevice, which takes its depth surface from
    // the render target.
    back->AddAttachedSurface(z);
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* dev = nullptr;
    dd->QueryDirect3D(&d3d);
    if (!primary || !back || !d3d || d3d->CreateDevice(IID_IDirect3DHALDevice, back, &dev) != D3D_OK) {
        std::fprintf(stderr, "gfxdemo: no device\n");
        return 1;
    }

    // Camera: 45 degrees, looking down onto the grid.
    const float fov = 0.785398f, zn = 10.0f, zf = 3000.0f, c = std::cos(fov / 2) / std::sin(fov / 2);
    D3DMATRIX proj{};
    // c is the cotangent of half the angle, about 2.414; 0.75 is 768 / 1024, which keeps squares
    // square on the wider axis.
    proj._11 = c * 0.75f;
    proj._22 = c;
    proj._33 = zf / (zf - zn);
    proj._34 = 1.0f;
    // With _33 this maps view depth 10 to 0 and 3000 to 1 after the divide by w, which _34 sets to
    // the view depth.
    proj._43 = -zn * zf / (zf - zn);
    dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    // Eye (0, 500, -700) looking at the origin.
    const float ey = 500, ez = -700, len = std::sqrt(ey * ey + ez * ez);
    const float vy = -ey / len, vz = -ez / len;  // view direction
    D3DMATRIX view{};
    view._11 = 1;
    view._22 = vz;
    view._23 = vy;
    view._32 = -vy;
    view._33 = vz;
    view._42 = -(ey * vz + ez * -vy);
    // The eye's offset along the view direction. It comes to about 860, the eye's distance, so the
    // world origin lands at that depth in the centre of the view; _42 comes to 0.
    view._43 = -(ey * vy + ez * vz);
    view._44 = 1;
    dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);

    D3DLIGHT7 sun{};
    sun.dltType = D3DLIGHT_DIRECTIONAL;
    sun.dcvDiffuse = {0.5f, 0.5f, 0.6f, 0};
    sun.dvDirection = {0.3f, -1, 0.5f};
    D3DLIGHT7 torch{};
    torch.dltType = D3DLIGHT_POINT;
    torch.dcvDiffuse = {1.0f, 0.6f, 0.3f, 0};
    torch.dvPosition = {-150, 80, 50};
    torch.dvRange = 600;
    // Brightness falls as 1 / (0.3 + 0.004 * distance): about 1.43 at 100 units and 0.37 at 600,
    // where the range cuts it off.
    torch.dvAttenuation0 = 0.3f;
    torch.dvAttenuation1 = 0.004f;
    dev->SetLight(0, &sun);
    dev->LightEnable(0, TRUE);
    dev->SetLight(1, &torch);
    dev->LightEnable(1, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00202020);
    D3DMATERIAL7 mat{};
    mat.dcvDiffuse = {1, 1, 1, 1};
    mat.dcvAmbient = {1, 1, 1, 1};
    dev->SetMaterial(&mat);

    IDirectDrawSurface7* grass = MakeTexture(dev, 32, 32, [](DWORD x, DWORD y) {
        // An 8-texel checker of two greens, opaque through 0x8000. Both colours have their low
        // bits clear, so the last term adds 0 to 3 of blue as grain.
        return WORD(0x8000 | (((x / 8 + y / 8) & 1) ? 0x0A40 : 0x1280) | ((x * y) & 3));
    });
    IDirectDrawSurface7* panel = MakeTexture(dev, 8, 8, [](DWORD, DWORD) { return WORD(0xFFFF); });
    IDirectDrawSurface7* sprite = MakeTexture(dev, 16, 16, [](DWORD x, DWORD y) {
        int dx = int(x) - 8, dy = int(y) - 8;
        return WORD(dx * dx + dy * dy < 49 ? 0xFE60 : 0x0000);  // a yellow disc on the key colour
    });
    // Low and high bounds are both 0, so only texels of exactly 0x0000 are keyed out; the disc's
    // 0xFE60 has its alpha bit set and stays.
    DDCOLORKEY key{0, 0};
    sprite->SetColorKey(DDCKEY_SRCBLT, &key);

    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203050u, 1.0f, 0);
    dev->BeginScene();
    // The ground: a 16 x 16 grid of lit, textured quads.
    std::vector<Vertex> grid;
    std::vector<WORD> idx;
    const int n = 16;
    // Makes 17 x 17 vertices spanning -320 to 320 on x and z. Texture coordinates run from 0 to 8,
    // so the texture repeats every two cells.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid.push_back({float(i - n / 2) * 40, 0, float(j - n / 2) * 40, 0, 1, 0, float(i) / 2, float(j) / 2});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            WORD a = WORD(j * (n + 1) + i), b = WORD(a + 1), cc = WORD(a + n + 1), dd2 = WORD(cc + 1);
            // Two triangles, clockwise seen from above, so the default culling keeps them. The
            // first cell gives 17, 18, 1 and 17, 1, 0.
            for (WORD w : {cc, dd2, b, cc, b, a})
                idx.push_back(w);
        }
    dev->SetTexture(0, grass);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, grid.data(), DWORD(grid.size()),
                              idx.data(), DWORD(idx.size()), 0);
    // A colour-keyed sprite standing on the ground.
    Vertex board[4] = {{-40, 80, 0, 0, 0, -1, 0, 0}, {40, 80, 0, 0, 0, -1, 1, 0}, {40, 0, 0, 0, 0, -1, 1, 1},
                       {-40, 0, 0, 0, 0, -1, 0, 1}};
    dev->SetTexture(0, sprite);
    dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    // Lighting goes off after the ground is drawn, so the sprite shows its plain texture colours.
    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, board, 4, 0);
    // A translucent panel for the text: texture alpha times the texture factor.
    dev->SetTexture(0, panel);
    // The panel is an overlay: without the depth test, nothing already drawn can hide it.
    dev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Only the alpha byte matters here: 0x90 is 144 / 255, so the panel covers about 56% and the
    // scene shows through at 44%. The alpha in the quad's own colour is not used.
    dev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x90000000u);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    DrawQuadTL(dev, 40, 600, 984, 730, 0xFF101828u);
    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    dev->EndScene();

    // Korean text under the scene's panel through the back buffer's device context.
    HFONT title = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, HANGUL_CHARSET, 3, 2, NONANTIALIASED_QUALITY, 50,
                              Cp949("굴림").c_str());
    HFONT body = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGUL_CHARSET, 3, 2, NONANTIALIASED_QUALITY, 50,
                             Cp949("돋움").c_str());
    HDC dc = nullptr;
    if (back->GetDC(&dc) == DD_OK) {
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, title);
        SetTextColor(dc, RGB(255, 230, 120));
        RECT r{40, 610, 984, 640};
        const std::string t1 = Cp949("퀠마르에 오신 것을 환영합니다");
        DrawTextA(dc, t1.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        SelectObject(dc, body);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT r2{60, 650, 964, 720};
        const std::string t2 = Cp949("횃불 옆 풀밭 위에 노란 표지가 서 있습니다. 이 화면은 조명, 텍스처, 혼합과 "
                                     "한글 글꼴을 한 장면에 그립니다.");
        DrawTextA(dc, t2.c_str(), -1, &r2, DT_WORDBREAK | DT_CENTER);
        // The context must be released before the blit below, as the surface stays locked while it
        // is held.
        back->ReleaseDC(dc);
    }
    primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr);

    std::vector<BYTE> rgb;
    int w = 0, h = 0;
    // SaveBmp runs only if the read-back succeeded, so it never sees an unfilled size.
    bool ok = ReadPresentedFrame(dd, rgb, &w, &h) && SaveBmp(out, rgb, w, h);
    std::printf(ok ? "gfxdemo: saved %s (%d x %d)\n" : "gfxdemo: could not save %s\n", out, w, h);

    DeleteObject(title);
    DeleteObject(body);
    // MakeTexture can return null, hence the check. Textures go before the device, and the
    // DirectDraw object goes after its surfaces.
    for (IDirectDrawSurface7* s : {grass, panel, sprite})
        if (s)
            s->Release();
    dev->Release();
    d3d->Release();
    z->Release();
    back->Release();
    primary->Release();
    dd->Release();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}
