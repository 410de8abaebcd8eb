/*
 * Declares a Direct3D 7 style interface whose drawing is done through OpenGL. An IDirect3D7 object
 * lists devices and depth formats and creates an IDirect3DDevice7 for a target surface. The device
 * keeps transforms, lights, material, render states and texture stages as members, set ahead of
 * time by the state calls. A draw call then brings just a primitive type, a vertex format code and
 * the vertices, and the rest of its look comes from that stored state. State numbers double as
 * array indices, so the constants and the array sizes in the device belong together.
 */
#pragma once
// The Direct3D 7 fixed-function device the game draws with, over one GLSL program. Anything never
// set has Direct3D 7's default. Matrices are row-major with row vectors (p' = p x M), left-handed,
// projected depth 0..1; front faces are clockwise on screen.

#include "platform/ddraw.h"

// Results
constexpr HRESULT D3D_OK = 0;
// In these failure codes the top bit marks an error, the bits below it hold the facility 0x876,
// and the low 16 bits hold the error number: 0x88760834 carries 0x0834, which is 2100.
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = HRESULT(0x88760834);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = HRESULT(0x8876083C);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = HRESULT(0x887608B0);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = HRESULT(0x887608B1);
constexpr HRESULT D3DERR_LIGHT_SET_FAILED = HRESULT(0x8876084C);

typedef DWORD D3DRENDERSTATETYPE;
constexpr DWORD D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4;
constexpr DWORD D3DRENDERSTATE_ZENABLE = 7;
constexpr DWORD D3DRENDERSTATE_FILLMODE = 8;
constexpr DWORD D3DRENDERSTATE_SHADEMODE = 9;
constexpr DWORD D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr DWORD D3DRENDERSTATE_ALPHATESTENABLE = 15;
constexpr DWORD D3DRENDERSTATE_SRCBLEND = 19;
constexpr DWORD D3DRENDERSTATE_DESTBLEND = 20;
constexpr DWORD D3DRENDERSTATE_CULLMODE = 22;
constexpr DWORD D3DRENDERSTATE_ZFUNC = 23;
constexpr DWORD D3DRENDERSTATE_ALPHAREF = 24;
constexpr DWORD D3DRENDERSTATE_ALPHAFUNC = 25;
constexpr DWORD D3DRENDERSTATE_DITHERENABLE = 26;
constexpr DWORD D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr DWORD D3DRENDERSTATE_FOGENABLE = 28;
constexpr DWORD D3DRENDERSTATE_SPECULARENABLE = 29;
constexpr DWORD D3DRENDERSTATE_COLORKEYENABLE = 41;
constexpr DWORD D3DRENDERSTATE_TEXTUREFACTOR = 60;
constexpr DWORD D3DRENDERSTATE_CLIPPING = 136;
constexpr DWORD D3DRENDERSTATE_LIGHTING = 137;
constexpr DWORD D3DRENDERSTATE_AMBIENT = 139;
constexpr DWORD D3DRENDERSTATE_COLORVERTEX = 141;
constexpr DWORD D3DRENDERSTATE_LOCALVIEWER = 142;
constexpr DWORD D3DRENDERSTATE_NORMALIZENORMALS = 143;
constexpr DWORD D3DRENDERSTATE_DIFFUSEMATERIALSOURCE = 145;
constexpr DWORD D3DRENDERSTATE_SPECULARMATERIALSOURCE = 146;
constexpr DWORD D3DRENDERSTATE_AMBIENTMATERIALSOURCE = 147;
constexpr DWORD D3DRENDERSTATE_EMISSIVEMATERIALSOURCE = 148;
// Length of m_rs, which is indexed directly by state number. The highest state named above is 148,
// so it fits; a number of 256 or more must be turned away before it is used as an index.
constexpr DWORD D3DRENDERSTATE_COUNT = 256;

constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DZB_TRUE = 1;
constexpr DWORD D3DFILL_POINT = 1;
constexpr DWORD D3DFILL_WIREFRAME = 2;
constexpr DWORD D3DFILL_SOLID = 3;
constexpr DWORD D3DSHADE_FLAT = 1;
constexpr DWORD D3DSHADE_GOURAUD = 2;
// The mode names the winding that is thrown away, not the one that is kept. With clockwise front
// faces, D3DCULL_CCW is the mode that removes back faces.
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;
// The incoming value stands on the left of the comparison and the stored depth or the alpha
// reference on the right. D3DCMP_LESSEQUAL as ZFUNC thus passes a pixel at depth 0.4 over a stored
// 0.5, since smaller is nearer.
constexpr DWORD D3DCMP_NEVER = 1;
constexpr DWORD D3DCMP_LESS = 2;
constexpr DWORD D3DCMP_EQUAL = 3;
constexpr DWORD D3DCMP_LESSEQUAL = 4;
constexpr DWORD D3DCMP_GREATER = 5;
constexpr DWORD D3DCMP_NOTEQUAL = 6;
constexpr DWORD D3DCMP_GREATEREQUAL = 7;
constexpr DWORD D3DCMP_ALWAYS = 8;
// Tells lighting where a material colour comes from: the material itself, the vertex's diffuse
// colour (COLOR1) or its specular colour (COLOR2).
constexpr DWORD D3DMCS_MATERIAL = 0;
constexpr DWORD D3DMCS_COLOR1 = 1;
constexpr DWORD D3DMCS_COLOR2 = 2;

constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCCOLOR = 3;
constexpr DWORD D3DBLEND_INVSRCCOLOR = 4;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DBLEND_DESTALPHA = 7;
constexpr DWORD D3DBLEND_INVDESTALPHA = 8;
constexpr DWORD D3DBLEND_DESTCOLOR = 9;
constexpr DWORD D3DBLEND_INVDESTCOLOR = 10;
constexpr DWORD D3DBLEND_SRCALPHASAT = 11;
// The two BOTH modes are given as the source blend and fix the destination factor too, overriding
// DESTBLEND: BOTHSRCALPHA means source alpha with one minus source alpha.
constexpr DWORD D3DBLEND_BOTHSRCALPHA = 12;
constexpr DWORD D3DBLEND_BOTHINVSRCALPHA = 13;

typedef DWORD D3DTEXTURESTAGESTATETYPE;
constexpr DWORD D3DTSS_COLOROP = 1;
constexpr DWORD D3DTSS_COLORARG1 = 2;
constexpr DWORD D3DTSS_COLORARG2 = 3;
constexpr DWORD D3DTSS_ALPHAOP = 4;
constexpr DWORD D3DTSS_ALPHAARG1 = 5;
constexpr DWORD D3DTSS_ALPHAARG2 = 6;
constexpr DWORD D3DTSS_TEXCOORDINDEX = 11;
// Sets the addressing of u and v together, while the next two states set one axis each.
constexpr DWORD D3DTSS_ADDRESS = 12;
constexpr DWORD D3DTSS_ADDRESSU = 13;
constexpr DWORD D3DTSS_ADDRESSV = 14;
constexpr DWORD D3DTSS_BORDERCOLOR = 15;
constexpr DWORD D3DTSS_MAGFILTER = 16;
constexpr DWORD D3DTSS_MINFILTER = 17;
constexpr DWORD D3DTSS_MIPFILTER = 18;
// Length of the second dimension of m_tss, so a stage state number must stay below 32.
constexpr DWORD D3DTSS_COUNT = 32;

// Disabling the colour operation of a stage ends the texture cascade there: the stages after it
// have no effect either.
constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTOP_MODULATE2X = 5;
constexpr DWORD D3DTOP_MODULATE4X = 6;
constexpr DWORD D3DTOP_ADD = 7;
constexpr DWORD D3DTOP_ADDSIGNED = 8;
constexpr DWORD D3DTOP_ADDSIGNED2X = 9;
constexpr DWORD D3DTOP_SUBTRACT = 10;
constexpr DWORD D3DTOP_ADDSMOOTH = 11;
constexpr DWORD D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr DWORD D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr DWORD D3DTOP_BLENDFACTORALPHA = 14;
constexpr DWORD D3DTOP_BLENDCURRENTALPHA = 16;

// The low bits choose the source and the last two values are modifiers to be ORed in.
// D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12 and reads one minus the texture colour. TFACTOR reads
// the colour held in D3DRENDERSTATE_TEXTUREFACTOR.
constexpr DWORD D3DTA_DIFFUSE = 0x0;
constexpr DWORD D3DTA_CURRENT = 0x1;
constexpr DWORD D3DTA_TEXTURE = 0x2;
constexpr DWORD D3DTA_TFACTOR = 0x3;
constexpr DWORD D3DTA_SPECULAR = 0x4;
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

// Magnification, minification and mip filters have separate numberings, so a value makes sense
// only with its own state: 1 is point sampling for the first two but no mipmapping for
// D3DTSS_MIPFILTER.
constexpr DWORD D3DTFG_POINT = 1;
constexpr DWORD D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1;
constexpr DWORD D3DTFN_LINEAR = 2;
constexpr DWORD D3DTFP_NONE = 1;
constexpr DWORD D3DTADDRESS_WRAP = 1;
constexpr DWORD D3DTADDRESS_MIRROR = 2;
constexpr DWORD D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTADDRESS_BORDER = 4;

typedef DWORD D3DTRANSFORMSTATETYPE;
constexpr DWORD D3DTRANSFORMSTATE_WORLD = 1;
constexpr DWORD D3DTRANSFORMSTATE_VIEW = 2;
constexpr DWORD D3DTRANSFORMSTATE_PROJECTION = 3;

typedef DWORD D3DPRIMITIVETYPE;
// The same vertices give different counts by type: six make two triangles as a list, but four as a
// strip or a fan. In a strip every second triangle has its winding reversed, which culling has to
// allow for.
constexpr DWORD D3DPT_POINTLIST = 1;
constexpr DWORD D3DPT_LINELIST = 2;
constexpr DWORD D3DPT_LINESTRIP = 3;
constexpr DWORD D3DPT_TRIANGLELIST = 4;
constexpr DWORD D3DPT_TRIANGLESTRIP = 5;
constexpr DWORD D3DPT_TRIANGLEFAN = 6;

// Flexible vertex format bits (position, then normal, colours, texture coordinate sets).
constexpr DWORD D3DFVF_XYZ = 0x002;
// An alternative to D3DFVF_XYZ, not an addition. The position is already in screen space with 1/w
// as its fourth float, so such vertices skip the transforms and lighting.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
// The texture coordinate sets are a number in this field, not separate flags: (0x200 & 0xF00) >> 8
// is 2, and ORing TEX1 with TEX2 would mean three sets.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
// Code 0x112: three position floats, three normal floats and two texture floats, 32 bytes in all.
// D3DFVF_TLVERTEX also comes to 32 bytes, from four floats, two packed colours and two floats, so
// size alone can't tell them apart.
constexpr DWORD D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;

struct D3DRECT {
    LONG x1, y1, x2, y2;
};

// Capabilities
constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x00080000;
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x00000010;
constexpr DWORD D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x00008000;
constexpr DWORD D3DVTXPCAPS_DIRECTIONALLIGHTS = 0x00000008;
constexpr DWORD D3DVTXPCAPS_POSITIONALLIGHTS = 0x00000010;
constexpr DWORD D3DVTXPCAPS_LOCALVIEWER = 0x00000020;
// The bit for an operation is 1 << (D3DTOP value - 1). D3DTOP_MODULATE is 4 and gives 0x8;
// D3DTOP_BLENDCURRENTALPHA is 16 and gives 0x8000. A new operation needs its matching bit here.
constexpr DWORD D3DTEXOPCAPS_DISABLE = 0x00000001;
constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = 0x00000002;
constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = 0x00000004;
constexpr DWORD D3DTEXOPCAPS_MODULATE = 0x00000008;
constexpr DWORD D3DTEXOPCAPS_MODULATE2X = 0x00000010;
constexpr DWORD D3DTEXOPCAPS_MODULATE4X = 0x00000020;
constexpr DWORD D3DTEXOPCAPS_ADD = 0x00000040;
constexpr DWORD D3DTEXOPCAPS_ADDSIGNED = 0x00000080;
constexpr DWORD D3DTEXOPCAPS_ADDSIGNED2X = 0x00000100;
constexpr DWORD D3DTEXOPCAPS_SUBTRACT = 0x00000200;
constexpr DWORD D3DTEXOPCAPS_ADDSMOOTH = 0x00000400;
constexpr DWORD D3DTEXOPCAPS_BLENDDIFFUSEALPHA = 0x00000800;
constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x00001000;
constexpr DWORD D3DTEXOPCAPS_BLENDFACTORALPHA = 0x00002000;
constexpr DWORD D3DTEXOPCAPS_BLENDCURRENTALPHA = 0x00008000;

struct D3DPRIMCAPS {
    DWORD dwSize, dwMiscCaps, dwRasterCaps, dwZCmpCaps, dwSrcBlendCaps, dwDestBlendCaps, dwAlphaCmpCaps;
    DWORD dwShadeCaps, dwTextureCaps, dwTextureFilterCaps, dwTextureBlendCaps, dwTextureAddressCaps;
};

// The capability bits above go into different fields: D3DDEVCAPS into dwDevCaps, D3DPRASTERCAPS
// into dwRasterCaps of the line or triangle caps, D3DTEXOPCAPS into dwTextureOpCaps and
// D3DVTXPCAPS into dwVertexProcessingCaps.
struct D3DDEVICEDESC7 {
    DWORD dwDevCaps;
    D3DPRIMCAPS dpcLineCaps, dpcTriCaps;
    DWORD dwDeviceRenderBitDepth, dwDeviceZBufferBitDepth;
    DWORD dwMinTextureWidth, dwMinTextureHeight, dwMaxTextureWidth, dwMaxTextureHeight;
    DWORD dwTextureOpCaps;
    WORD wMaxTextureBlendStages, wMaxSimultaneousTextures;
    DWORD dwMaxActiveLights;
    DWORD dwVertexProcessingCaps;
    GUID deviceGUID;
};

extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DTnLHalDevice;
extern const GUID IID_IDirect3DRGBDevice;

typedef HRESULT (*LPD3DENUMDEVICESCALLBACK7)(char* description, char* name, D3DDEVICEDESC7* desc, void* context);
typedef HRESULT (*LPD3DENUMPIXELFORMATSCALLBACK)(DDPIXELFORMAT* pf, void* context);
// Zero stops an enumeration. D3D_OK is also zero, so a callback that returns it cancels after the
// first item; it must return D3DENUMRET_OK to see the next.
constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;

class IDirect3DDevice7;

// The constructor and destructor are private, so an object comes from IDirectDraw7 and ends
// through its reference count; it can't live on the stack or be deleted directly by callers.
class IDirect3D7 : public CRefCounted<IDirect3D7> {
public:
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 cb, void* context);
    // The device renders into target (a framebuffer surface: the back buffer).
    HRESULT CreateDevice(const GUID& guid, IDirectDrawSurface7* target, IDirect3DDevice7** out);
    HRESULT EnumZBufferFormats(const GUID& guid, LPD3DENUMPIXELFORMATSCALLBACK cb, void* context);

private:
    friend class IDirectDraw7;
    friend class CRefCounted<IDirect3D7>;
    explicit IDirect3D7(IDirectDraw7* dd);
    ~IDirect3D7();
    IDirectDraw7* m_pDD;
};

typedef IDirect3D7* LPDIRECT3D7;

constexpr DWORD kMaxLights = 8;  // lights lit at once; more may be set and enabled

// The calls are virtual so that a subclass can replace the ones it watches and inherit the rest.
class IDirect3DDevice7 : public CRefCounted<IDirect3DDevice7> {
public:
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc);
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK cb, void* context);
    virtual HRESULT BeginScene();
    virtual HRESULT EndScene();
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* m);
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* m);
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* m);
    virtual HRESULT SetViewport(const D3DVIEWPORT7* vp);
    virtual HRESULT GetViewport(D3DVIEWPORT7* vp);
    virtual HRESULT SetMaterial(const D3DMATERIAL7* m);
    virtual HRESULT GetMaterial(D3DMATERIAL7* m);
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT7* light);
    virtual HRESULT GetLight(DWORD index, D3DLIGHT7* light);
    virtual HRESULT LightEnable(DWORD index, BOOL enable);
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable);
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture);
    virtual HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** texture);
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, DWORD flags);
    virtual HRESULT GetRenderTarget(IDirectDrawSurface7** target);
    // No stride is passed, so the vertex size has to follow from fvf. Vertices must be tightly
    // packed in exactly that format; a padded struct would be read out of step from the second
    // vertex on.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount, DWORD flags);
    // Indices are 16 bits wide and so reach vertices 0 to 65535 of the array passed in the same
    // call.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount,
                                 const WORD* indices, DWORD indexCount, DWORD flags);
    // Hands out the plain pointer without adding a reference, so the caller must not release it on
    // the strength of this call.
    IDirectDraw7* DirectDraw() const { return m_pDD; }

protected:
    // A device without a display, for test doubles that record what the game asks of it (they
    // override the calls they watch); the state calls work and keep Direct3D 7's defaults, the
    // drawing calls fail until overridden.
    IDirect3DDevice7();
    // Virtual, so that deleting through a base pointer also runs a subclass's destructor.
    virtual ~IDirect3DDevice7();

private:
    friend class IDirect3D7;
    friend class CRefCounted<IDirect3DDevice7>;
    IDirect3DDevice7(IDirectDraw7* dd, IDirectDrawSurface7* target);
    // The zeros in the member initialisers are not Direct3D 7's defaults: fill mode, for one,
    // starts at D3DFILL_SOLID, which is 3. Some defaults also depend on the target, such as depth
    // testing, which starts on when there is a depth buffer.
    void SetDefaults(DWORD width, DWORD height, bool hasZ);
    HRESULT Draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount, const WORD* indices,
                 DWORD indexCount);
    // The GL side of the device: its programs' inputs, stream buffer, samplers and the GL state
    // its last draw left (d3ddevice.cpp).
    struct CDrawState;
    // Binds the program, textures and GL state of a draw of fvf; false when its program does
    // not build.
    bool ApplyState(DWORD fvf, bool glValid);
    // Marks a uniform group of the programs changed.
    void Touch(int group);
    // Gives a pointer rather than a copy, so a write through it changes the device's own matrix.
    D3DMATRIX* TransformOf(D3DTRANSFORMSTATETYPE type);

    // A slot's position in m_lights is its light index. Growing the vector for index 5 also
    // creates any slots below it that don't exist yet, and set tells those apart from lights that
    // were really given.
    struct LightSlot {
        D3DLIGHT7 light{};
        bool set = false;
        bool enabled = false;
    };
    // The slot of a light index, made when new; null for an index out of range.
    LightSlot* GrowLight(DWORD index);
    // The slot of a light that was set; null otherwise.
    const LightSlot* SetLightSlot(DWORD index) const;

    IDirectDraw7* m_pDD = nullptr;
    std::shared_ptr<CGfxContext> m_pCtx;
    IDirectDrawSurface7* m_pTarget = nullptr;
    // One entry per texture stage, matching the first dimension of m_tss; a stage of 8 or more is
    // outside both.
    IDirectDrawSurface7* m_pTextures[8] = {};
    D3DMATRIX m_world{}, m_view{}, m_proj{};
    D3DVIEWPORT7 m_viewport{};
    D3DMATERIAL7 m_material{};
    // Growing this vector can move its slots, so a LightSlot pointer must not be kept across a
    // call to GrowLight.
    std::vector<LightSlot> m_lights;
    DWORD m_rs[D3DRENDERSTATE_COUNT] = {};
    DWORD m_tss[8][D3DTSS_COUNT] = {};
    bool m_bInScene = false;
    // CDrawState is incomplete here, so the constructors and destructor must be defined where its
    // full definition is visible. Being declared last, this member is destroyed first, while
    // m_pCtx still holds the context.
    std::unique_ptr<CDrawState> m_pGl;
};

typedef IDirect3DDevice7* LPDIRECT3DDEVICE7;

// The texture helper. Sizes are kept as asked (the GL device takes any size), clamped to
// 1..dwMaxTextureWidth; formats are the 16-bit ones the layer has.
enum D3DX_SURFACEFORMAT : DWORD {
    D3DX_SF_UNKNOWN = 0,
    D3DX_SF_R5G6B5 = 4,
    // Same bit layout as A1R5G5B5, but the top bit carries no alpha.
    D3DX_SF_R5G5B5 = 5,
    D3DX_SF_A1R5G5B5 = 8,
    D3DX_SF_A4R4G4B4 = 10,
};
HRESULT D3DXInitialize();
HRESULT D3DXUninitialize();
// Flags, sizes, format and mip count go in through non-const pointers, so a caller should read
// them again afterwards instead of assuming that the values asked for were used.
HRESULT D3DXCreateTexture(IDirect3DDevice7* device, DWORD* flags, DWORD* width, DWORD* height,
                          D3DX_SURFACEFORMAT* format, void* palette, IDirectDrawSurface7** texture, DWORD* mipMaps);
