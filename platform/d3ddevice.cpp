/*
 * Runs a Direct3D 7 style device on OpenGL. State setters only store values and give the touched
 * group a new generation number; the real work happens in a draw. A draw checks its arguments,
 * opens a context scope, copies vertices and indices into a streamed buffer, then has ApplyState
 * derive matrices and lights, choose a program variant, upload the uniform groups that program
 * lacks and set the GL state that differs. The draw state remembers what GL held after the last
 * draw, and that memory counts only if no other scope ran in between. The enumeration and texture
 * helper code around it reports limits that match what a draw can do.
 */
#include "platform/d3ddevice.h"

#include "platform/ffprogram.h"
#include "platform/gfxcontext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

const GUID IID_IDirect3DHALDevice = {0x51474C01, 0x4844, 0x0001, {'Q', 'G', 'L', 'H', 'A', 'L', 0, 1}};
const GUID IID_IDirect3DTnLHalDevice = {0x51474C01, 0x4844, 0x0002, {'Q', 'G', 'L', 'T', 'N', 'L', 0, 2}};
const GUID IID_IDirect3DRGBDevice = {0x51474C01, 0x4844, 0x0003, {'Q', 'G', 'L', 'R', 'G', 'B', 0, 3}};

namespace {

// Reported as the texture limit in the device caps and used as the clamp in D3DXCreateTexture, so
// the two agree.
constexpr DWORD kMaxTextureSide = 4096;
// As many vertices as a 16-bit index can name: 0 to 65535.
constexpr DWORD kMaxVertices = 65536;

void Identity(D3DMATRIX* m)
{
    std::memset(m, 0, sizeof *m);
    m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

// Vectors are rows, so in the product a is applied first and b second; world times view takes a
// model point to camera space. The result is built in a local, so the caller may assign it over
// either input.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// The inverse transpose of the upper 3 x 3 block, row-major (normals are row vectors too).
void NormalMatrix(const D3DMATRIX& m, float out[9])
{
    float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, k = m._33;
    // The determinant, expanded along the first row.
    float det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    // A matrix with no usable inverse gives nine zeros instead of a division by zero. For a
    // uniform scale of 2 the determinant is 8 and each diagonal cofactor 4, so the diagonal comes
    // out as 0.5, the inverse scale that normals need.
    float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // inverse(M)[i][j] = cofactor(M)[j][i] / det; its transpose is cofactor(M)[i][j] / det.
    out[0] = (e * k - f * h) * inv;
    out[1] = -(d * k - f * g) * inv;
    out[2] = (d * h - e * g) * inv;
    out[3] = -(b * k - c * h) * inv;
    out[4] = (a * k - c * g) * inv;
    out[5] = -(a * h - b * g) * inv;
    out[6] = (b * f - c * e) * inv;
    out[7] = -(a * f - c * d) * inv;
    out[8] = (a * e - b * d) * inv;
}

// Unpacks a D3DCOLOR, alpha in the top byte and then red, green, blue, into floats in the order r,
// g, b, a that GL takes. 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ColorOf(D3DCOLOR c, float out[4])
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

// The table is indexed by the D3DBLEND value itself: 5, source alpha, gives GL_SRC_ALPHA. Entry 0
// is no Direct3D value and, like anything past the end, falls back to GL_ONE. The two BOTH values
// stand for a pair of factors, so ApplyState splits them before calling this.
GLenum BlendFactor(DWORD b)
{
    static const GLenum kMap[] = {GL_ONE,       GL_ZERO,      GL_ONE,
                                  GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                  GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
    return b < sizeof kMap / sizeof kMap[0] ? kMap[b] : GL_ONE;
}

// Indexed by the D3DCMP value, 1 (never) to 8 (always). 0 and values above 8 give GL_LEQUAL, which
// matches the device's default depth function.
GLenum CompareFunc(DWORD f)
{
    static const GLenum kMap[] = {GL_LEQUAL, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 9 ? kMap[f] : GL_LEQUAL;
}

// The device's Get and Set of a whole value: a null pointer is refused.
template <class T, class U> HRESULT CopyOut(const T& held, U* out)
{
    // The cast below lets the held type differ from the caller's: GetLightEnable hands out a bool
    // as a BOOL this way.
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = U(held);
    return D3D_OK;
}

// A refused pointer leaves the held value unchanged, so a caller need only mark its group as
// changed on D3D_OK, as SetMaterial does.
template <class T> HRESULT CopyIn(T& held, const T* in)
{
    if (!in)
        return DDERR_INVALIDPARAMS;
    held = *in;
    return D3D_OK;
}

// Wrap, and a value not listed here, repeats the texture.
GLint AddressMode(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// GL_INVALID_ENUM marks a type with no GL counterpart; Draw turns it into
// D3DERR_INVALIDPRIMITIVETYPE before touching GL.
GLenum PrimitiveMode(D3DPRIMITIVETYPE t)
{
    switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_INVALID_ENUM;
    }
}

// Byte offsets of a flexible vertex format's parts; -1 for a part it lacks.
struct VertexLayout {
    // The position comes first, so its offset stays 0; posSize counts floats, while the offsets
    // and the stride are in bytes. Only two texture coordinate sets have a place, as the device
    // runs two stages.
    int pos = 0, posSize = 3, normal = -1, diffuse = -1, specular = -1, tex[2] = {-1, -1}, stride = 0;
    bool preTransformed = false;
};

// Walks the parts in the fixed order in which the format stores them, adding each size to the
// stride, so the stride so far is the next part's offset. Position, normal and one coordinate set
// give normal 12, tex[0] 24 and stride 32. On false the layout may be half filled and must not be
// used.
bool LayoutOf(DWORD fvf, VertexLayout* l)
{
    const DWORD known = D3DFVF_XYZ | D3DFVF_XYZRHW | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    // An unknown part would shift the offsets of what follows it, so the whole format is refused.
    if (fvf & ~known)
        return false;
    // Exactly one kind of position is accepted: with neither bit or with both, the comparisons
    // below fail and the format is refused.
    DWORD pos = fvf & (D3DFVF_XYZ | D3DFVF_XYZRHW);
    if (pos == D3DFVF_XYZ)
        l->stride = 12;
    else if (pos == D3DFVF_XYZRHW) {
        l->stride = 16;
        l->posSize = 4;
        l->preTransformed = true;
    } else {
        return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        // Vertices already in screen space are not lit, so a normal has no meaning there.
        if (l->preTransformed)
            return false;
        l->normal = l->stride;
        l->stride += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        l->diffuse = l->stride;
        l->stride += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l->specular = l->stride;
        l->stride += 4;
    }
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8)
        return false;
    for (DWORD i = 0; i < sets; ++i) {
        // Sets past the second are not read, but they still take 8 bytes each in the vertex and
        // must widen the stride.
        if (i < 2)
            l->tex[i] = l->stride;
        l->stride += 8;
    }
    return true;
}

}  // namespace

// ---- the GL side of the device ----

namespace {

// The stream buffer's segments: a segment is refilled only after the draws of its last fill
// have finished, so writes never wait for the GPU and never need fresh storage.
constexpr int kStreamSegments = 4;
// One MiB per segment, four MiB for the buffer, until a larger draw makes Reserve allocate more.
constexpr GLsizeiptr kSegmentBytes = GLsizeiptr(1) << 20;

// The largest of n indices, in lanes the compiler can run side by side.
WORD MaxIndex(const WORD* p, DWORD n)
{
    // Lanes start at 0, so the result for no indices is 0. With 19 indices the first loop takes
    // two rounds of 8 and the second folds the last 3 into lane 0.
    WORD lanes[8] = {};
    DWORD i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] = std::max(lanes[k], p[i + k]);
    for (; i < n; ++i)
        lanes[0] = std::max(lanes[0], p[i]);
    return *std::max_element(lanes, lanes + 8);
}

// The camera-space values of the transform group.
struct TransformValues {
    // The matrices keep Direct3D's row-major order. viewport is x, y, width, height in pixels, and
    // pixel holds 1 / width and 1 / height.
    float worldView[16], proj[16], normalMat[9], viewport[4], pixel[2];
};

// The lights lit (the first kMaxLights set and enabled), in camera space.
struct LightValues {
    float globalAmbient[4];
    // Entries from count on are not read as lights; they may be left over from an earlier, longer
    // list.
    int count = 0;
    uint8_t type[kMaxLights] = {};
    float diffuse[kMaxLights][4], specular[kMaxLights][4], ambient[kMaxLights][4];
    // att is the three attenuation factors and then the range. spot is the cosine of half the
    // inner cone angle, the cosine of half the outer one, and the falloff.
    float pos[kMaxLights][3], dir[kMaxLights][3], att[kMaxLights][4], spot[kMaxLights][3];
};

// The fixed-function GL state a draw sets. Depth function and mask stay as they were while the
// depth test is off, the blend function while blending is off, as GL ignores them then; a draw
// that cannot trust what GL holds sets them all the same, as others may have changed them.
struct FixedState {
    bool depthTest = false, depthMask = true, blend = false;
    GLenum depthFunc = GL_LESS, src = GL_ONE, dst = GL_ZERO;
    GLenum cull = 0;  // the face culled, 0 for none
    GLint viewport[4] = {};
};

// The settings one GL sampler object is made from. Stages with equal keys share a sampler, so a
// new setting must also be added here, or two different states would get the same object.
struct SamplerKey {
    GLint mag, min, wrapS, wrapT;
    DWORD border;
    bool operator==(const SamplerKey&) const = default;
};

}  // namespace

// The GL half of one device: the generation of each state group, values derived from them, the
// stream buffer, and a record of what GL was last told. It is created with the device, but its GL
// objects appear only at the first draw, when a context is current.
struct IDirect3DDevice7::CDrawState {
    // Each group's generation, unique among all devices: a program that holds a generation holds
    // exactly those values.
    uint64_t gen[FF_GROUPS] = {};
    // The generations from which transform and lights below were computed. Numbers handed out
    // start at 1, so 0 matches none and the first use computes them.
    uint64_t transformGen = 0, lightsGen = 0;
    TransformValues transform{};
    LightValues lights{};

    // One vertex array object over one stream buffer: each draw's vertices and indices go
    // after the previous draw's, a segment at a time.
    GLuint vao = 0, buffer = 0;
    // pos is the first free byte counted from the start of the buffer, not of the segment.
    // segmentBytes is 0 until storage exists, which sends the first Reserve into its allocating
    // branch.
    GLsizeiptr segmentBytes = 0, pos = 0;
    int segment = 0;
    // A segment's fence is set when writing moves on from it and cleared when it is entered again,
    // so the current segment has none.
    GLsync fences[kStreamSegments] = {};
    DWORD layoutFvf = 0;  // the vertex format the attributes describe (0: none yet)
    std::vector<std::pair<SamplerKey, GLuint>> samplers;

    // What GL holds since this device's last draw; trusted only while no other scope has run.
    bool glValid = false;
    // The context's scope count at the end of the last draw. Draw expects it to have grown by
    // exactly one, its own scope.
    uint64_t scopesSeen = 0;
    GLuint program = 0;
    IDirectDrawSurface7* target = nullptr;
    GLuint stageSampler[2] = {};
    FixedState fixed;
    // The variant last drawn with and its program, which spare a lookup when the next draw wants
    // the same. The program comes from the context's collection, so DeleteGl does not delete it.
    FfVariant variant{};
    FfProgram* pProgram = nullptr;

    // Finds the sampler for a key by a linear search and creates it on first use. Samplers stay
    // until DeleteGl, so the list grows with the number of different settings used, not with the
    // number of draws.
    GLuint Sampler(const SamplerKey& k)
    {
        for (const auto& [key, s] : samplers)
            if (key == k)
                return s;
        GLuint s = 0;
        glGenSamplers(1, &s);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, k.mag);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, k.min);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, k.wrapS);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, k.wrapT);
        float border[4];
        ColorOf(k.border, border);
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
        samplers.emplace_back(k, s);
        return s;
    }

    // Where bytes of a draw go in the stream buffer (bound as the element array), at a multiple
    // of stride.
    GLsizeiptr Reserve(GLsizeiptr bytes, GLsizeiptr stride)
    {
        // Rounds up to a multiple of the stride, so that the offset is a whole number of vertices
        // and can be given to GL as a base vertex. With pos 100 and stride 32 the result is 128,
        // vertex 4.
        GLsizeiptr at = (pos + stride - 1) / stride * stride;
        if (at + bytes <= (segment + 1) * segmentBytes) {
            pos = at + bytes;
            return at;
        }
        // The extra stride leaves room for rounding up at the start of a segment, so a draw that
        // passes this test fits in whichever segment it gets.
        if (bytes + stride > segmentBytes) {
            // More than a segment holds: new storage, large enough, its segments all free.
            DropFences();
            segmentBytes = std::max(kSegmentBytes, bytes + stride);
            // GL keeps the old storage alive for draws still using it, so replacing it needs no
            // wait, and the old fences guard nothing any more. The buffer's name stays the same,
            // so the attribute pointers in the vertex array object stay valid.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, segmentBytes * kStreamSegments, nullptr, GL_STREAM_DRAW);
            segment = 0;
        } else {
            // Placed after the last draw that reads the segment being left, so once it is
            // signalled that segment's draws are done.
            fences[segment] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            segment = (segment + 1) % kStreamSegments;
            if (GLsync& f = fences[segment]) {
                // The flush bit sends the fence to the GPU if it is still queued; without it the
                // wait could be for something never submitted. The timeout is in nanoseconds: one
                // second.
                glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
                glDeleteSync(f);
                f = nullptr;
            }
        }
        // A segment's start need not be a multiple of the stride. Segment 1 starts at 1048576, and
        // for a stride of 24 the first usable offset is 1048584, vertex 43691.
        at = (segment * segmentBytes + stride - 1) / stride * stride;
        pos = at + bytes;
        return at;
    }

    // Used when the storage the fences guard is replaced or deleted. Like the other GL calls here,
    // it needs the context current.
    void DropFences()
    {
        for (GLsync& f : fences)
            if (f) {
                glDeleteSync(f);
                f = nullptr;
            }
    }

    // Needs the device's context current; the destructor opens a scope for it. The names are
    // zeroed, so a second call finds nothing to delete.
    void DeleteGl()
    {
        DropFences();
        for (const auto& [key, s] : samplers)
            glDeleteSamplers(1, &s);
        samplers.clear();
        if (vao)
            glDeleteVertexArrays(1, &vao);
        if (buffer)
            glDeleteBuffers(1, &buffer);
        vao = buffer = 0;
    }
};

namespace {
// Shared by the devices, so a program used by two of them can tell their values apart by number
// alone. Starts at 1, which leaves 0 free to mean that nothing is held.
std::atomic<uint64_t> g_nextGeneration{1};
}

// ---- Direct3D ----

HRESULT IDirectDraw7::QueryDirect3D(IDirect3D7** out)
{
    if (!out || !m_pCtx)
        return DDERR_INVALIDPARAMS;
    *out = new IDirect3D7(this);
    return DD_OK;
}

// Keeps the DirectDraw object alive for as long as this one exists; the destructor gives the
// reference back.
IDirect3D7::IDirect3D7(IDirectDraw7* dd) : m_pDD(dd) { m_pDD->AddRef(); }
IDirect3D7::~IDirect3D7() { m_pDD->Release(); }

// Shared by EnumDevices and GetCaps, so a program sees the same device before and after creating
// it. The figures have to follow the code: two stages as in ApplyState's loop, kMaxLights lights
// as in its light list, and the operations StageOp lets through.
static void FillCaps(D3DDEVICEDESC7* d)
{
    *d = D3DDEVICEDESC7{};
    d->dwDevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    for (D3DPRIMCAPS* p : {&d->dpcLineCaps, &d->dpcTriCaps}) {
        p->dwSize = sizeof *p;
        p->dwRasterCaps = D3DPRASTERCAPS_ZTEST;
        p->dwZCmpCaps = p->dwAlphaCmpCaps = 0xFF;
        p->dwSrcBlendCaps = p->dwDestBlendCaps = 0x1FFF;
    }
    d->dwDeviceRenderBitDepth = 0x400;   // 16 bits
    d->dwDeviceZBufferBitDepth = 0x600;  // 16 and 24 bits
    d->dwMinTextureWidth = d->dwMinTextureHeight = 1;
    d->dwMaxTextureWidth = d->dwMaxTextureHeight = kMaxTextureSide;
    d->dwTextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
                         D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED |
                         D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_ADDSMOOTH |
                         D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                         D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA;
    d->wMaxTextureBlendStages = 2;
    d->wMaxSimultaneousTextures = 2;
    d->dwMaxActiveLights = kMaxLights;
    d->dwVertexProcessingCaps = D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    d->deviceGUID = IID_IDirect3DHALDevice;
}

// There is one device to offer, so the callback runs once and its answer to continue or stop makes
// no difference. The strings and the description live on the stack, so the callback must copy what
// it wants to keep.
HRESULT IDirect3D7::EnumDevices(LPD3DENUMDEVICESCALLBACK7 cb, void* context)
{
    if (!cb)
        return DDERR_INVALIDPARAMS;
    D3DDEVICEDESC7 d;
    FillCaps(&d);
    char description[] = "OpenGL fixed-function device";
    char name[] = "Direct3D HAL";
    cb(description, name, &d, context);
    return D3D_OK;
}

HRESULT IDirect3D7::EnumZBufferFormats(const GUID&, LPD3DENUMPIXELFORMATSCALLBACK cb, void* context)
{
    if (!cb)
        return DDERR_INVALIDPARAMS;
    for (DWORD bits : {16u, 24u}) {
        DDPIXELFORMAT pf{};
        pf.dwSize = sizeof pf;
        pf.dwFlags = DDPF_ZBUFFER;
        pf.dwZBufferBitDepth = bits;
        pf.dwGBitMask = bits == 16 ? 0xFFFFu : 0xFFFFFFu;  // the z mask
        // Stopping early is the caller's choice and still counts as success.
        if (cb(&pf, context) == D3DENUMRET_CANCEL)
            break;
    }
    return D3D_OK;
}

// The device GUID is not looked at: whichever is asked for, the same device is made. The target
// has to be a framebuffer surface, since draws and clears bind it as the render target.
HRESULT IDirect3D7::CreateDevice(const GUID&, IDirectDrawSurface7* target, IDirect3DDevice7** out)
{
    if (!out || !target || target->Kind() != ESurfaceKind::Framebuffer)
        return DDERR_INVALIDPARAMS;
    *out = new IDirect3DDevice7(m_pDD, target);
    return D3D_OK;
}

// ---- the device ----

IDirect3DDevice7::IDirect3DDevice7(IDirectDraw7* dd, IDirectDrawSurface7* target)
    : m_pDD(dd), m_pCtx(dd->Context()), m_pTarget(target)
{
    // The device holds its own references to both objects; the destructor releases them.
    m_pDD->AddRef();
    m_pTarget->AddRef();
    SetDefaults(target->Width(), target->Height(), target->HasZBuffer());
}

// A device with no DirectDraw object, context or target. State can be set and read back as usual,
// with 1024 x 768 as the assumed size, while Clear and Draw return DDERR_GENERIC for lack of a
// target.
IDirect3DDevice7::IDirect3DDevice7() { SetDefaults(1024, 768, true); }

void IDirect3DDevice7::SetDefaults(DWORD width, DWORD height, bool hasZ)
{
    // Must come before the first Touch, which writes into it.
    m_pGl = std::make_unique<CDrawState>();
    // Gives each group a real generation, so the first draw computes and uploads its values.
    for (int g = 0; g < FF_GROUPS; ++g)
        Touch(g);
    Identity(&m_world);
    Identity(&m_view);
    Identity(&m_proj);
    m_viewport = {0, 0, width, height, 0.0f, 1.0f};
    // Direct3D 7's defaults.
    m_rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    // Without a z-buffer on the target, depth testing starts switched off.
    m_rs[D3DRENDERSTATE_ZENABLE] = hasZ ? D3DZB_TRUE : D3DZB_FALSE;
    m_rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    m_rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    m_rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    m_rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    m_rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    m_rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    m_rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    m_rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRENDERSTATE_SPECULARENABLE] = TRUE;
    m_rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_rs[D3DRENDERSTATE_CLIPPING] = TRUE;
    m_rs[D3DRENDERSTATE_LIGHTING] = TRUE;
    m_rs[D3DRENDERSTATE_COLORVERTEX] = TRUE;
    m_rs[D3DRENDERSTATE_LOCALVIEWER] = TRUE;
    m_rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    m_rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    for (DWORD s = 0; s < 8; ++s) {
        DWORD* t = m_tss[s];
        // Stage 0 multiplies the texture colour by the current colour and takes its alpha from the
        // texture. The other stages start disabled, so a draw stops after stage 0.
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_ADDRESS] = t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        t[D3DTSS_MINFILTER] = D3DTFN_POINT;
        t[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    }
}

IDirect3DDevice7::~IDirect3DDevice7()
{
    // The vertex array is made at the start of the first draw, before any sampler, so without one
    // there are no GL objects to delete and no need for a context.
    if (m_pGl && m_pGl->vao) {
        CGfxContext::Scope scope(m_pCtx.get(), true);
        if (scope)
            m_pGl->DeleteGl();
    }
    for (IDirectDrawSurface7*& t : m_pTextures)
        if (t)
            t->Release();
    if (m_pTarget)
        m_pTarget->Release();
    // Surfaces and then the context are let go before the DirectDraw object they came from.
    m_pCtx.reset();
    if (m_pDD)
        m_pDD->Release();
}

HRESULT IDirect3DDevice7::GetCaps(D3DDEVICEDESC7* desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    FillCaps(desc);
    return D3D_OK;
}

HRESULT IDirect3DDevice7::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK cb, void* context)
{
    if (!cb)
        return DDERR_INVALIDPARAMS;
    // The same four formats D3DXCreateTexture can make.
    for (EPixelFormat f : {EPixelFormat::R5G6B5, EPixelFormat::X1R5G5B5, EPixelFormat::A1R5G5B5, EPixelFormat::A4R4G4B4}) {
        DDPIXELFORMAT pf = PixelFormatOf(f);
        if (cb(&pf, context) == D3DENUMRET_CANCEL)
            break;
    }
    return D3D_OK;
}

// Only the pairing of BeginScene and EndScene is tracked; Draw does not ask for an open scene.
HRESULT IDirect3DDevice7::BeginScene()
{
    if (m_bInScene)
        return D3DERR_SCENE_IN_SCENE;
    m_bInScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice7::EndScene()
{
    if (!m_bInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    m_bInScene = false;
    return D3D_OK;
}

// Clears the viewport, or the parts of the given rectangles inside it, through the scissor,
// because glClear ignores the GL viewport. Its scope also makes the next draw set its GL state
// afresh, so the masks and clear values changed here need not be restored.
HRESULT IDirect3DDevice7::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD)
{
    if (!m_pTarget)
        return DDERR_GENERIC;
    if (m_pTarget->IsLost() != DD_OK)
        return DDERR_SURFACELOST;
    RECT vp{LONG(m_viewport.dwX), LONG(m_viewport.dwY), LONG(m_viewport.dwX + m_viewport.dwWidth),
            LONG(m_viewport.dwY + m_viewport.dwHeight)};
    // A whole-target colour clear: what the target held before need not be brought in first.
    const bool whole = (flags & D3DCLEAR_TARGET) && !rects && vp.left == 0 && vp.top == 0 &&
                       vp.right == LONG(m_pTarget->Width()) && vp.bottom == LONG(m_pTarget->Height());
    CGfxContext::Scope scope(m_pCtx.get(), true);
    if (!scope || !m_pTarget->BindAsTarget(whole))
        return DDERR_GENERIC;
    float c[4];
    ColorOf(color, c);
    // Alpha is cleared to 1 whatever the colour says, the value draws then preserve by masking
    // alpha writes.
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClearDepth(z);
    // glClear obeys the write masks, and an earlier draw may have left alpha or depth writes off.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    GLbitfield mask = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) | ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0);
    glEnable(GL_SCISSOR_TEST);
    // Without rectangles count is ignored and the loop runs once for the whole viewport; with
    // rectangles and a count of 0 nothing is cleared.
    for (DWORD i = 0; i < (rects ? count : 1); ++i) {
        RECT r = vp;
        if (rects && !IntersectRect(r, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}))
            continue;
        // Skips empty rectangles, as GL raises an error for a negative scissor size.
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

// Null for a transform this device does not hold; the callers answer that with
// DDERR_INVALIDPARAMS.
D3DMATRIX* IDirect3DDevice7::TransformOf(D3DTRANSFORMSTATETYPE type)
{
    switch (type) {
    case D3DTRANSFORMSTATE_WORLD: return &m_world;
    case D3DTRANSFORMSTATE_VIEW: return &m_view;
    case D3DTRANSFORMSTATE_PROJECTION: return &m_proj;
    default: return nullptr;
    }
}

HRESULT IDirect3DDevice7::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* m)
{
    D3DMATRIX* t = TransformOf(type);
    if (!t || !m)
        return DDERR_INVALIDPARAMS;
    // Setting the same matrix again keeps the generation, which saves recomputing the derived
    // matrices and uploading them.
    if (std::memcmp(t, m, sizeof *m) != 0) {
        *t = *m;
        Touch(FF_TRANSFORM);
        if (type == D3DTRANSFORMSTATE_VIEW)
            Touch(FF_LIGHTS);  // lit in camera space
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* m)
{
    const D3DMATRIX* t = TransformOf(type);
    return t ? CopyOut(*t, m) : DDERR_INVALIDPARAMS;
}

HRESULT IDirect3DDevice7::MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* m)
{
    D3DMATRIX cur;
    HRESULT hr = GetTransform(type, &cur);
    if (FAILED(hr) || !m)
        return DDERR_INVALIDPARAMS;
    // The new matrix goes on the left, so with row vectors it acts before the current one. Storing
    // through SetTransform keeps the generations right.
    D3DMATRIX r = Multiply(*m, cur);
    return SetTransform(type, &r);
}

HRESULT IDirect3DDevice7::SetViewport(const D3DVIEWPORT7* vp)
{
    DWORD w = m_pTarget ? m_pTarget->Width() : 1024, h = m_pTarget ? m_pTarget->Height() : 768;
    // A zero width or height has to be refused here because ApplyState divides by both.
    if (!vp || vp->dwWidth == 0 || vp->dwHeight == 0 || vp->dwX + vp->dwWidth > w || vp->dwY + vp->dwHeight > h)
        return DDERR_INVALIDPARAMS;
    m_viewport = *vp;
    // The viewport is uploaded with the matrices, so it shares their group.
    Touch(FF_TRANSFORM);
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetViewport(D3DVIEWPORT7* vp) { return CopyOut(m_viewport, vp); }
HRESULT IDirect3DDevice7::SetMaterial(const D3DMATERIAL7* m)
{
    HRESULT hr = CopyIn(m_material, m);
    if (hr == D3D_OK)
        Touch(FF_MATERIAL);
    return hr;
}
HRESULT IDirect3DDevice7::GetMaterial(D3DMATERIAL7* m) { return CopyOut(m_material, m); }

// Makes room for a light index. The slots are dense: lights 0 and 100 alone take 101 of them, and
// the limit of 65535 keeps a stray index from asking for a huge array. The pointer holds only
// until the next growth.
IDirect3DDevice7::LightSlot* IDirect3DDevice7::GrowLight(DWORD index)
{
    if (index > 0xFFFF)
        return nullptr;
    if (index >= m_lights.size())
        m_lights.resize(index + 1);
    return &m_lights[index];
}

// A lookup despite its name: the slot of a light that has been set, or null. Unlike GrowLight it
// does not add slots, so the getters leave the list as it was.
const IDirect3DDevice7::LightSlot* IDirect3DDevice7::SetLightSlot(DWORD index) const
{
    return index < m_lights.size() && m_lights[index].set ? &m_lights[index] : nullptr;
}

HRESULT IDirect3DDevice7::SetLight(DWORD index, const D3DLIGHT7* light)
{
    if (!light || light->dltType < D3DLIGHT_POINT || light->dltType > D3DLIGHT_DIRECTIONAL)
        return DDERR_INVALIDPARAMS;
    LightSlot* s = GrowLight(index);
    if (!s)
        return DDERR_INVALIDPARAMS;
    s->light = *light;
    // The enabled flag is left alone: setting a light does not switch it on, and changing a lit
    // one keeps it lit.
    s->set = true;
    Touch(FF_LIGHTS);
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetLight(DWORD index, D3DLIGHT7* light)
{
    const LightSlot* s = SetLightSlot(index);
    return s ? CopyOut(s->light, light) : DDERR_INVALIDPARAMS;
}

HRESULT IDirect3DDevice7::LightEnable(DWORD index, BOOL enable)
{
    LightSlot* s = GrowLight(index);
    if (!s)
        return DDERR_INVALIDPARAMS;
    if (!s->set) {
        // Enabling a light never set makes Direct3D's default light: white, directional, down +z.
        s->light = D3DLIGHT7{};
        s->light.dltType = D3DLIGHT_DIRECTIONAL;
        s->light.dcvDiffuse = {1, 1, 1, 0};
        s->light.dvDirection = {0, 0, 1};
        s->set = true;
    }
    // The light's values stay in place when it is switched off, so enabling it again brings them
    // back.
    s->enabled = enable != FALSE;
    Touch(FF_LIGHTS);
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetLightEnable(DWORD index, BOOL* enable)
{
    const LightSlot* s = SetLightSlot(index);
    return s ? CopyOut(s->enabled, enable) : DDERR_INVALIDPARAMS;
}

HRESULT IDirect3DDevice7::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3DRENDERSTATE_COUNT)
        return DDERR_INVALIDPARAMS;
    m_rs[state] = value;
    // Most states are read straight from the array at each draw. Only these three feed uniforms
    // and need a new generation; another state turned into a uniform needs its Touch here, or
    // programs would keep the old value.
    if (state == D3DRENDERSTATE_AMBIENT)
        Touch(FF_LIGHTS);
    else if (state == D3DRENDERSTATE_TEXTUREFACTOR || state == D3DRENDERSTATE_ALPHAREF)
        Touch(FF_CONSTANTS);
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    return state < D3DRENDERSTATE_COUNT ? CopyOut(m_rs[state], value) : DDERR_INVALIDPARAMS;
}

HRESULT IDirect3DDevice7::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // Eight stages can be set and read back, though a draw uses only the first two.
    if (stage >= 8 || type >= D3DTSS_COUNT)
        return DDERR_INVALIDPARAMS;
    m_tss[stage][type] = value;
    // The combined address mode overwrites both axes; setting one axis afterwards changes that
    // axis alone.
    if (type == D3DTSS_ADDRESS)
        m_tss[stage][D3DTSS_ADDRESSU] = m_tss[stage][D3DTSS_ADDRESSV] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    return stage < 8 && type < D3DTSS_COUNT ? CopyOut(m_tss[stage][type], value) : DDERR_INVALIDPARAMS;
}

HRESULT IDirect3DDevice7::SetTexture(DWORD stage, IDirectDrawSurface7* texture)
{
    if (stage >= 8)
        return DDERR_INVALIDPARAMS;
    HoldSurface(m_pTextures[stage], texture);
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetTexture(DWORD stage, IDirectDrawSurface7** texture)
{
    if (stage >= 8 || !texture)
        return DDERR_INVALIDPARAMS;
    *texture = m_pTextures[stage];
    // The caller gets a reference of its own to release. An empty stage gives null and still
    // succeeds.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice7::SetRenderTarget(IDirectDrawSurface7* target, DWORD)
{
    if (!target || target->Kind() != ESurfaceKind::Framebuffer)
        return DDERR_INVALIDPARAMS;
    HoldSurface(m_pTarget, target);
    // A new target resets the viewport to its full size, so a program that wants a smaller one
    // must set it again afterwards.
    m_viewport = {0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    Touch(FF_TRANSFORM);
    return D3D_OK;
}

HRESULT IDirect3DDevice7::GetRenderTarget(IDirectDrawSurface7** target)
{
    if (!target || !m_pTarget)
        return DDERR_INVALIDPARAMS;
    m_pTarget->AddRef();
    *target = m_pTarget;
    return D3D_OK;
}

HRESULT IDirect3DDevice7::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount, DWORD)
{
    return Draw(type, fvf, vertices, vertexCount, nullptr, 0);
}

HRESULT IDirect3DDevice7::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount,
                                               const WORD* indices, DWORD indexCount, DWORD)
{
    // Refusing an empty index list here means that Draw, when it gets indices, has at least one.
    if (!indices || indexCount == 0)
        return DDERR_INVALIDPARAMS;
    return Draw(type, fvf, vertices, vertexCount, indices, indexCount);
}

// Gives the group a number not used before, so each holder of the old one, the derived values here
// or a program's uniforms, sees a mismatch and refreshes. Call it after any change to a value the
// group is built from.
void IDirect3DDevice7::Touch(int group) { m_pGl->gen[group] = g_nextGeneration++; }

namespace {

// An operation outside the supported set is drawn as its first argument alone. A disabled stage is
// handled by ApplyState before it gets here.
uint8_t StageOp(DWORD op)
{
    const bool known = (op >= D3DTOP_SELECTARG1 && op <= D3DTOP_BLENDFACTORALPHA) || op == D3DTOP_BLENDCURRENTALPHA;
    return uint8_t(known ? op : D3DTOP_SELECTARG1);
}

// Keeps the two modifier bits and limits the source to the known ones: selector 7 becomes
// D3DTA_SPECULAR, while a complemented texture passes unchanged.
uint8_t StageArg(DWORD a)
{
    const DWORD sel = std::min<DWORD>(a & 0x0F, D3DTA_SPECULAR);
    return uint8_t(sel | (a & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)));
}

// An operation and its arguments, those it does not read left zero.
void StageOperation(DWORD op, DWORD arg1, DWORD arg2, uint8_t* outOp, uint8_t* outArg1, uint8_t* outArg2)
{
    *outOp = StageOp(op);
    *outArg1 = *outOp == D3DTOP_SELECTARG2 ? 0 : StageArg(arg1);
    *outArg2 = *outOp == D3DTOP_SELECTARG1 ? 0 : StageArg(arg2);
}

// Calls the setter when the value differs from what GL is known to hold, or in any case when force
// says that this knowledge is stale, and then records the new value.
template <class T, class Set> void Update(bool force, T& held, const T& want, Set set)
{
    if (force || !(held == want)) {
        set(want);
        held = want;
    }
}

}  // namespace

// Brings GL in line with the device's state for one draw: derived values first, then the variant
// and its program, the uniforms, and last the fixed state. Draw calls it with the context current
// and a target present. On false some GL state may already have changed; Draw has cleared glValid
// by then, so the next draw sets everything again.
bool IDirect3DDevice7::ApplyState(DWORD fvf, bool glValid)
{
    CDrawState& g = *m_pGl;
    const bool pre = (fvf & D3DFVF_XYZRHW) != 0;
    // Vertices already transformed carry final colours and skip lighting whatever the render state
    // says.
    const bool lighting = !pre && m_rs[D3DRENDERSTATE_LIGHTING];

    if (g.transformGen != g.gen[FF_TRANSFORM]) {
        TransformValues& t = g.transform;
        // World first, then view: row vectors are multiplied from the left.
        D3DMATRIX wv = Multiply(m_world, m_view);
        std::memcpy(t.worldView, &wv, 64);
        std::memcpy(t.proj, &m_proj, 64);
        NormalMatrix(wv, t.normalMat);
        t.viewport[0] = float(m_viewport.dwX);
        t.viewport[1] = float(m_viewport.dwY);
        t.viewport[2] = float(m_viewport.dwWidth);
        t.viewport[3] = float(m_viewport.dwHeight);
        t.pixel[0] = 1.0f / float(m_viewport.dwWidth);
        t.pixel[1] = 1.0f / float(m_viewport.dwHeight);
        g.transformGen = g.gen[FF_TRANSFORM];
    }
    // Brought up to date only for lit draws. An unlit draw leaves the old generation in place, so
    // the next lit one still notices the change.
    if (lighting && g.lightsGen != g.gen[FF_LIGHTS]) {
        LightValues& l = g.lights;
        l.count = 0;
        ColorOf(m_rs[D3DRENDERSTATE_AMBIENT], l.globalAmbient);
        for (const LightSlot& s : m_lights) {
            if (!s.set || !s.enabled)
                continue;
            // Lights are taken in index order; enabled ones past the limit have no effect.
            if (l.count == int(kMaxLights))
                break;
            const int n = l.count++;
            const D3DLIGHT7& lt = s.light;
            l.type[n] = uint8_t(lt.dltType);
            std::memcpy(l.diffuse[n], &lt.dcvDiffuse, 16);
            std::memcpy(l.specular[n], &lt.dcvSpecular, 16);
            std::memcpy(l.ambient[n], &lt.dcvAmbient, 16);
            // Lights are given in world space and lit in camera space.
            const D3DMATRIX& v = m_view;
            const D3DVECTOR& p = lt.dvPosition;
            // A position counts as having w = 1, so the view matrix's fourth row, its translation,
            // is added. The direction below leaves it out.
            l.pos[n][0] = p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41;
            l.pos[n][1] = p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42;
            l.pos[n][2] = p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43;
            const D3DVECTOR& d = lt.dvDirection;
            float dir[3] = {d.x * v._11 + d.y * v._21 + d.z * v._31, d.x * v._12 + d.y * v._22 + d.z * v._32,
                            d.x * v._13 + d.y * v._23 + d.z * v._33};
            float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            // A zero direction stays zero instead of becoming a division by zero.
            for (int k = 0; k < 3; ++k)
                l.dir[n][k] = len > 0 ? dir[k] / len : dir[k];
            l.att[n][0] = lt.dvAttenuation0;
            l.att[n][1] = lt.dvAttenuation1;
            l.att[n][2] = lt.dvAttenuation2;
            l.att[n][3] = lt.dvRange;
            // Theta and phi are full cone angles, while the angle to the cone's axis is measured
            // from its middle, hence the half. A phi of 90 degrees gives cos 45, about 0.707.
            l.spot[n][0] = std::cos(lt.dvTheta * 0.5f);
            l.spot[n][1] = std::cos(lt.dvPhi * 0.5f);
            l.spot[n][2] = lt.dvFalloff;
        }
        g.lightsGen = g.gen[FF_LIGHTS];
    }

    // The variant: what the draw's state makes the program do.
    FfVariant v{};
    v.preTransformed = pre;
    // Vertex colours stand in for the material only as the material-source states say.
    v.hasDiffuse = (fvf & D3DFVF_DIFFUSE) && (pre || !m_rs[D3DRENDERSTATE_LIGHTING] ||
                                             (m_rs[D3DRENDERSTATE_COLORVERTEX] &&
                                              m_rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1));
    v.hasSpecular = (fvf & D3DFVF_SPECULAR) != 0;
    v.lighting = lighting;
    v.specular = m_rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    if (lighting) {
        // The normal and the light list enter the variant only when lighting is on, so unlit draws
        // that differ in them alone share one program.
        v.hasNormal = (fvf & D3DFVF_NORMAL) != 0;
        v.lightCount = uint8_t(g.lights.count);
        std::memcpy(v.lightType, g.lights.type, kMaxLights);
    }
    // Stages 0 and 1, each with its texture and key mask; a stage runs only after a running one.
    const bool colorKey = m_rs[D3DRENDERSTATE_COLORKEYENABLE] != 0;
    for (int s = 0; s < 2; ++s) {
        const DWORD* ts = m_tss[s];
        // Leaves the remaining stages zeroed and uncounted, so settings on a stage that does not
        // run cannot lead to a different program.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        FfStage& st = v.stage[s];
        StageOperation(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], &st.colorOp, &st.colorArg1,
                       &st.colorArg2);
        if (ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE)
            st.alphaOp = D3DTOP_DISABLE;
        else
            StageOperation(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], &st.alphaOp, &st.alphaArg1,
                           &st.alphaArg2);
        // Stage 0 reads the second set only when told; stage 1 the first only when told.
        const DWORD set = ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        st.texSet = s == 0 ? set == 1 : set != 0;
        bool hasMask = false;
        IDirectDrawSurface7* tex = m_pTextures[s];
        // The target is not used as a texture, because GL leaves reading a surface while drawing
        // to it undefined. The texture goes to the stage's colour unit and its key mask to the
        // matching key unit; a failed bind is drawn as a stage without a texture.
        const bool bound = tex && tex != m_pTarget && tex->BindTexture(int(kFfUnitTex0) + s, int(kFfUnitKey0) + s, &hasMask);
        st.hasTex = bound;
        st.keyed = bound && hasMask && colorKey;
        // Counted before the texture test: a stage without a texture still runs its operation on
        // the other arguments.
        ++v.stageCount;
        if (!bound)
            continue;
        const SamplerKey key{ts[D3DTSS_MAGFILTER] == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR,
                             ts[D3DTSS_MINFILTER] == D3DTFN_POINT ? GL_NEAREST : GL_LINEAR,
                             AddressMode(ts[D3DTSS_ADDRESSU]), AddressMode(ts[D3DTSS_ADDRESSV]),
                             ts[D3DTSS_BORDERCOLOR]};
        // The colour and the key mask are read through the same sampler, so filtering and
        // addressing agree between them.
        Update(!glValid, g.stageSampler[s], g.Sampler(key), [s](GLuint sampler) {
            glBindSampler(kFfUnitTex0 + s, sampler);
            glBindSampler(kFfUnitKey0 + s, sampler);
        });
    }
    if (m_rs[D3DRENDERSTATE_ALPHATESTENABLE]) {
        const DWORD f = m_rs[D3DRENDERSTATE_ALPHAFUNC];
        // 0 means no alpha test. The always function is folded into it, as it passes everything,
        // and so shares the program of a draw without the test.
        v.alphaFunc = uint8_t(f >= D3DCMP_NEVER && f < D3DCMP_ALWAYS ? f : 0);
    }

    // Draws often repeat the previous variant, and comparing it is cheaper than a lookup.
    if (!g.pProgram || !(v == g.variant)) {
        g.pProgram = m_pCtx->FfPrograms().Get(v);
        g.variant = v;
    }
    FfProgram* p = g.pProgram;
    if (!p)
        return false;
    Update(!glValid, g.program, p->program, [](GLuint prog) { glUseProgram(prog); });
    m_pCtx->m_nLastProgram = 1;

    // The program keeps its uniforms: upload only the groups whose values it does not hold.
    const FfUniforms& u = p->u;
    // Tells whether the program lacks the group's current values and at once records them as held,
    // so a true result must be followed by the upload.
    auto stale = [&](int group) {
        if (p->gen[group] == g.gen[group])
            return false;
        p->gen[group] = g.gen[group];
        return true;
    };
    if (stale(FF_TRANSFORM)) {
        const TransformValues& t = g.transform;
        // Not transposed: a row-major matrix for row vectors has the same bytes as the
        // column-major one GL expects for column vectors.
        glUniformMatrix4fv(u.worldView, 1, GL_FALSE, t.worldView);
        glUniformMatrix4fv(u.proj, 1, GL_FALSE, t.proj);
        glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, t.normalMat);
        glUniform4fv(u.viewport, 1, t.viewport);
        glUniform2fv(u.pixel, 1, t.pixel);
    }
    // The order of the test matters: stale must not run for an unlit draw, or the group would be
    // marked as uploaded without being so.
    if (v.lighting && stale(FF_LIGHTS)) {
        const LightValues& l = g.lights;
        glUniform4fv(u.globalAmbient, 1, l.globalAmbient);
        if (l.count) {
            glUniform4fv(u.lightDiffuse, l.count, l.diffuse[0]);
            glUniform4fv(u.lightSpecular, l.count, l.specular[0]);
            glUniform4fv(u.lightAmbient, l.count, l.ambient[0]);
            glUniform3fv(u.lightPos, l.count, l.pos[0]);
            glUniform3fv(u.lightDir, l.count, l.dir[0]);
            glUniform4fv(u.lightAtt, l.count, l.att[0]);
            glUniform3fv(u.lightSpot, l.count, l.spot[0]);
        }
    }
    if (v.lighting && stale(FF_MATERIAL)) {
        glUniform4fv(u.matDiffuse, 1, &m_material.dcvDiffuse.r);
        glUniform4fv(u.matAmbient, 1, &m_material.dcvAmbient.r);
        glUniform4fv(u.matSpecular, 1, &m_material.dcvSpecular.r);
        glUniform4fv(u.matEmissive, 1, &m_material.dcvEmissive.r);
        glUniform1f(u.matPower, m_material.dvPower);
    }
    if (stale(FF_CONSTANTS)) {
        float tfactor[4];
        ColorOf(m_rs[D3DRENDERSTATE_TEXTUREFACTOR], tfactor);
        glUniform4fv(u.tfactor, 1, tfactor);
        // The reference is passed on the 0 to 255 scale; only its low byte counts.
        glUniform1f(u.alphaRef, float(m_rs[D3DRENDERSTATE_ALPHAREF] & 0xFF));
    }

    // Fixed-function GL state.
    if (!glValid || g.target != m_pTarget) {
        m_pTarget->BindAsTarget();
        g.target = m_pTarget;
    }
    if (!glValid) {
        glDisable(GL_SCISSOR_TEST);
        // The target has no alpha of its own: keep it at 1, as a 16-bit back buffer reads.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        // Rows run top-down in the framebuffer, which keeps screen-clockwise faces GL-counter-clockwise.
        glFrontFace(GL_CCW);
    }
    // Starting from what GL holds keeps the depth and blend details unchanged while their feature
    // is off, so they cause no calls.
    FixedState want = g.fixed;
    want.viewport[0] = GLint(m_viewport.dwX);
    want.viewport[1] = GLint(m_viewport.dwY);
    want.viewport[2] = GLint(m_viewport.dwWidth);
    want.viewport[3] = GLint(m_viewport.dwHeight);
    want.depthTest = m_rs[D3DRENDERSTATE_ZENABLE] != 0;
    if (want.depthTest) {
        want.depthFunc = CompareFunc(m_rs[D3DRENDERSTATE_ZFUNC]);
        want.depthMask = m_rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    }
    want.blend = m_rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    if (want.blend) {
        DWORD src = m_rs[D3DRENDERSTATE_SRCBLEND], dst = m_rs[D3DRENDERSTATE_DESTBLEND];
        // These two source values set both factors, and the destination state is ignored.
        if (src == D3DBLEND_BOTHSRCALPHA) {
            src = D3DBLEND_SRCALPHA;
            dst = D3DBLEND_INVSRCALPHA;
        } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
            src = D3DBLEND_INVSRCALPHA;
            dst = D3DBLEND_SRCALPHA;
        }
        want.src = BlendFactor(src);
        want.dst = BlendFactor(dst);
    }
    const DWORD cull = m_rs[D3DRENDERSTATE_CULLMODE];
    // A screen-clockwise face is GL's front face here, so culling clockwise means GL_FRONT. The
    // default, D3DCULL_CCW, gives GL_BACK.
    want.cull = cull == D3DCULL_NONE ? 0 : cull == D3DCULL_CW ? GL_FRONT : GL_BACK;

    FixedState& have = g.fixed;
    const bool all = !glValid;
    if (all || !std::equal(want.viewport, want.viewport + 4, have.viewport))
        glViewport(want.viewport[0], want.viewport[1], want.viewport[2], want.viewport[3]);
    Update(all, have.depthTest, want.depthTest, [](bool on) { on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); });
    // With the test off, both fields still equal what is held, so they are sent only when nothing
    // can be trusted.
    if (want.depthTest || all) {
        Update(all, have.depthFunc, want.depthFunc, [](GLenum f) { glDepthFunc(f); });
        Update(all, have.depthMask, want.depthMask, [](bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); });
    }
    Update(all, have.blend, want.blend, [](bool on) { on ? glEnable(GL_BLEND) : glDisable(GL_BLEND); });
    if ((want.blend || all) && (all || have.src != want.src || have.dst != want.dst)) {
        glBlendFunc(want.src, want.dst);
        have.src = want.src;
        have.dst = want.dst;
    }
    // Switching culling on or off and choosing the face are separate calls. Going from back to
    // front faces needs just the second; coming from none needs both.
    if (all || (have.cull != 0) != (want.cull != 0))
        want.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    if (want.cull && (all || have.cull != want.cull))
        glCullFace(want.cull);
    have.cull = want.cull;
    std::copy(want.viewport, want.viewport + 4, have.viewport);
    return true;
}

// The single path for both kinds of draw; null indices mean a plain one. Arguments are checked
// before any GL call, then the data is copied, the attributes and state are set, and the draw is
// issued. The caller's arrays are free for reuse on return, as GL reads the copy.
HRESULT IDirect3DDevice7::Draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount,
                               const WORD* indices, DWORD indexCount)
{
    VertexLayout l;
    if (!LayoutOf(fvf, &l))
        return D3DERR_INVALIDVERTEXFORMAT;
    GLenum mode = PrimitiveMode(type);
    if (mode == GL_INVALID_ENUM)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if (!vertices || vertexCount == 0 || vertexCount > kMaxVertices)
        return DDERR_INVALIDPARAMS;
    // Indices come from model files: one past the vertex array would read outside it.
    if (indices && MaxIndex(indices, indexCount) >= vertexCount)
        return DDERR_INVALIDPARAMS;
    if (!m_pTarget)
        return DDERR_GENERIC;
    if (m_pTarget->IsLost() != DD_OK)
        return DDERR_SURFACELOST;
    CGfxContext::Scope scope(m_pCtx.get(), true);
    if (!scope)
        return DDERR_GENERIC;
    CDrawState& g = *m_pGl;
    // This draw's own scope accounts for one step of the count. A larger step means that someone
    // else has used the context, and GL's state is set in full.
    const bool glValid = g.glValid && m_pCtx->m_nScopes == g.scopesSeen + 1;
    // Cleared until the draw has succeeded, so that an early return makes the next draw set
    // everything.
    g.glValid = false;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.buffer);
        glBindVertexArray(g.vao);
        // The element array binding is part of the vertex array object, so binding that object
        // brings the buffer back. This is also the binding that Reserve and the mapping work
        // through.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffer);
    }
    glBindVertexArray(g.vao);
    struct UnbindArrays {  // others draw with the default vertex array
        ~UnbindArrays() { glBindVertexArray(0); }
    } unbind;

    // The vertices at a multiple of the stride (drawn from a base vertex), the indices after them.
    const GLsizeiptr stride = l.stride, vertexBytes = GLsizeiptr(vertexCount) * stride;
    // 100 vertices of 32 bytes with 150 indices take 3200 + 300 = 3500 bytes. The stride is a
    // multiple of 4, so the indices start at an even offset, as 16-bit ones must.
    const GLsizeiptr bytes = vertexBytes + GLsizeiptr(indexCount) * 2;
    const GLsizeiptr at = g.Reserve(bytes, stride);
    // Unsynchronised, so GL does not stall for draws in flight; keeping clear of the data they
    // read is the job of Reserve's segments and fences.
    auto* dst = static_cast<BYTE*>(glMapBufferRange(
        GL_ELEMENT_ARRAY_BUFFER, at, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT));
    if (!dst)
        return DDERR_GENERIC;
    std::memcpy(dst, vertices, size_t(vertexBytes));
    if (indices)
        std::memcpy(dst + vertexBytes, indices, size_t(indexCount) * 2);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);

    // The attribute setup lives in the vertex array object and is redone only when the format
    // changes. Offsets count from the start of the buffer; the base vertex of each draw moves them
    // to its own data.
    if (g.layoutFvf != fvf) {
        // glVertexAttribPointer takes the buffer bound as GL_ARRAY_BUFFER at the time of the call,
        // and that binding is not part of the vertex array object.
        glBindBuffer(GL_ARRAY_BUFFER, g.buffer);
        auto attrib = [&](GLuint slot, int offset, GLint size, GLenum t, GLboolean norm) {
            if (offset < 0) {
                glDisableVertexAttribArray(slot);
                return;
            }
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, size, t, norm, l.stride, reinterpret_cast<const void*>(intptr_t(offset)));
        };
        attrib(ATTR_POS, l.pos, l.posSize, GL_FLOAT, GL_FALSE);
        attrib(ATTR_NORMAL, l.normal, 3, GL_FLOAT, GL_FALSE);
        // Normalised: a byte of 255 reads as 1.0 in the program. The four bytes keep their order
        // in memory, which for a little-endian D3DCOLOR is blue first.
        attrib(ATTR_DIFFUSE, l.diffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE);
        attrib(ATTR_SPECULAR, l.specular, 4, GL_UNSIGNED_BYTE, GL_TRUE);
        attrib(ATTR_TEX0, l.tex[0], 2, GL_FLOAT, GL_FALSE);
        // A single coordinate set serves both stages.
        attrib(ATTR_TEX1, l.tex[1] >= 0 ? l.tex[1] : l.tex[0], 2, GL_FLOAT, GL_FALSE);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        g.layoutFvf = fvf;
    }

    if (!ApplyState(fvf, glValid))
        return DDERR_GENERIC;
    const DWORD fill = m_rs[D3DRENDERSTATE_FILLMODE];
    // Between draws the polygons are filled over the whole depth range, as others draw them.
    if (fill == D3DFILL_POINT || fill == D3DFILL_WIREFRAME)
        glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : GL_LINE);
    else if (!glValid)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const bool depthRange = m_viewport.dvMinZ != 0.0f || m_viewport.dvMaxZ != 1.0f;
    if (depthRange || !glValid)
        glDepthRange(m_viewport.dvMinZ, m_viewport.dvMaxZ);
    // Exact, since Reserve returned a multiple of the stride: offset 128 with 32-byte vertices is
    // vertex 4.
    const GLint first = GLint(at / stride);
    if (indices)
        // The range, checked above, spares GL a pass over the indices of its own.
        glDrawRangeElementsBaseVertex(mode, 0, GLuint(vertexCount - 1), GLsizei(indexCount), GL_UNSIGNED_SHORT,
                                      reinterpret_cast<const void*>(intptr_t(at + vertexBytes)), first);
    else
        glDrawArrays(mode, first, GLsizei(vertexCount));
    // Puts back what a special fill mode or depth range changed, so the next draw can rely on the
    // usual values without setting them.
    if (fill == D3DFILL_POINT || fill == D3DFILL_WIREFRAME)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (depthRange)
        glDepthRange(0.0, 1.0);
    // Reached only after a complete draw: from here on the recorded state matches GL until another
    // scope opens.
    g.glValid = true;
    g.scopesSeen = m_pCtx->m_nScopes;
    return D3D_OK;
}
// ---- the texture helper ----

HRESULT D3DXInitialize() { return S_OK; }
// The helper keeps no state, so there is nothing to set up or release.
HRESULT D3DXUninitialize() { return S_OK; }

// Creates a texture surface and writes back what was really chosen: sides are clamped, so 0
// becomes 1 and 8192 becomes 4096, and a format it cannot make becomes A1R5G5B5. The caller has to
// read these values again before filling the texture.
HRESULT D3DXCreateTexture(IDirect3DDevice7* device, DWORD*, DWORD* width, DWORD* height, D3DX_SURFACEFORMAT* format,
                          void*, IDirectDrawSurface7** texture, DWORD* mipMaps)
{
    if (!device || !width || !height || !texture)
        return DDERR_INVALIDPARAMS;
    if (!device->DirectDraw())
        return DDERR_GENERIC;  // a test double without a display
    *width = std::clamp<DWORD>(*width, 1, kMaxTextureSide);
    *height = std::clamp<DWORD>(*height, 1, kMaxTextureSide);
    // Also the format used when the caller passes none.
    EPixelFormat fmt = EPixelFormat::A1R5G5B5;
    if (format) {
        switch (*format) {
        case D3DX_SF_R5G6B5: fmt = EPixelFormat::R5G6B5; break;
        case D3DX_SF_R5G5B5: fmt = EPixelFormat::X1R5G5B5; break;
        case D3DX_SF_A4R4G4B4: fmt = EPixelFormat::A4R4G4B4; break;
        default: *format = D3DX_SF_A1R5G5B5; break;
        }
    }
    // Whatever count was asked for, the texture has a single level, and the caller is told so.
    if (mipMaps)
        *mipMaps = 1;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = *width;
    d.dwHeight = *height;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    d.ddpfPixelFormat = PixelFormatOf(fmt);
    return device->DirectDraw()->CreateSurface(&d, texture, nullptr);
}
