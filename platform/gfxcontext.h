#pragma once
// Layer-internal: the GL context of a display, its programs and 2-D drawing helpers, and the rules
// for which thread may use it. Game code never includes this header.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/ddraw.h"

#include <condition_variable>
#include <memory>
#include <unordered_map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct SDL_Window;
class CFfPrograms;

// A program of the vertex and fragment sources, with the attribute slots bound; 0 (logged) when
// it does not compile or link.
GLuint LinkProgram(const char* vs, const char* fs);

// Attribute slots shared by both programs.
enum : GLuint { ATTR_POS = 0, ATTR_NORMAL = 1, ATTR_DIFFUSE = 2, ATTR_SPECULAR = 3, ATTR_TEX0 = 4, ATTR_TEX1 = 5 };

// Modes of the 2-D program.
enum class EQuadMode : int { Texture = 0, TextureKeyed = 1, Solid = 2, Coverage = 3, Gamma = 4, VertexColor = 5 };

// How a 2-D draw meets the target. The colour modes leave the target's alpha alone; the text
// passes use it to hold a line's coverage: AlphaOnly writes it, AlphaMax keeps the larger, and
// UnderDestAlpha blends the colour by it and sets it back to 1.
enum class EQuadBlend : int { None, Alpha, Invert, AlphaOnly, AlphaMax, UnderDestAlpha };

struct QuadDesc {
    float x0, y0, x1, y1;        // target pixels (rows from the top)
    float u0, v0, u1, v1;        // texture coordinates
    GLuint tex = 0, keyTex = 0;  // colour texture and key mask
    EQuadMode mode = EQuadMode::Texture;
    float color[4] = {1, 1, 1, 1};
    EQuadBlend blend = EQuadBlend::None;  // Alpha: source alpha (coverage); Invert: 1 - destination
    bool flip = false;           // onto the window, whose rows run bottom-up
};

class CGfxContext : public std::enable_shared_from_this<CGfxContext> {
public:
    static std::shared_ptr<CGfxContext> Create(SDL_Window* window);
    ~CGfxContext();
    CGfxContext(const CGfxContext&) = delete;
    CGfxContext& operator=(const CGfxContext&) = delete;

    // Every GL call is made inside a scope: it holds the context's lock and makes a context current
    // on this thread when it may (needMain: drawing to framebuffers needs the window's context).
    class Scope {
    public:
        // Text queued for a batch is drawn first, unless keepText (the text path adding to it).
        Scope(CGfxContext* ctx, bool needMain, bool keepText = false);
        ~Scope();
        explicit operator bool() const { return m_bOk; }

    private:
        CGfxContext* m_pCtx;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_bOk = false;
    };

    void Register(IDirectDrawSurface7* s);
    void Unregister(IDirectDrawSurface7* s);
    void DeferDelete(GLuint tex);
    void DeferDeleteFramebuffer(GLuint fbo, GLuint depth);
    void LoseAll();
    // Tests: surfaces made while this is on start lost, as during a mode switch; the live count.
    void SetLoseNew(bool on) { m_bLoseNew = on; }
    size_t SurfaceCount();

    // 2-D drawing into the bound framebuffer of targetW x targetH pixels: one quad, or triangles
    // of (x, y, u, v) vertices drawn with q's mode, texture, colour and blend.
    void DrawQuad(const QuadDesc& q, int targetW, int targetH);
    // rgba: a colour for each vertex (VertexColor mode), else null.
    void DrawTriangles(const QuadDesc& q, const float* xyuv, int vertexCount, int targetW, int targetH,
                       const float* rgba = nullptr);
    // Text onto a framebuffer through the glyph atlas: consecutive lines on one target are queued and drawn as one batch when anything else uses the display (or a line
    // overlaps one queued). False when the line cannot go this way (the caller draws it itself).
    bool QueueText(IDirectDrawSurface7* target, const TextRun& run, COLORREF color);
    void FlushText();
    // A texture for pixels drawn once (text coverage, framebuffer copies). Successive calls hand
    // out different textures from a ring, so refilling one never waits for a draw still queued
    // with the previous.
    GLuint ScratchTexture();
    GLuint WhiteTexture() const { return m_glWhite; }

    // Shows the front framebuffer on the window and swaps: one copy while the gamma ramp is the
    // identity, else one pass through the ramp.
    void ShowFront(GLuint frontFbo, GLuint frontTex, int w, int h, bool paced);
    void SetGamma(const DDGAMMARAMP& r);
    const DDGAMMARAMP& Gamma() const { return m_gamma; }

    // The 3-D device's programs (the context's own, shared by its devices).
    CFfPrograms& FfPrograms() { return *m_pFfPrograms; }
    SDL_Window* Window() const { return m_pWindow; }
    IDirectDrawSurface7* Primary() const { return m_pPrimary; }
    void SetPrimary(IDirectDrawSurface7* p) { m_pPrimary = p; }
    bool HasPresented() const { return m_bPresented; }

    // Thread hand-over (see ddraw.h).
    void BeginThreaded();
    void ReleaseThread();
    void EndThreaded();
    bool OnHelper() const;

    // Which program and GL state the last draw left, so 2-D and 3-D can switch cheaply.
    int m_nLastProgram = 0;  // 0 none, 1 fixed function, 2 2-D
    // Scopes opened so far: a drawer that counts none but its own since its last draw knows
    // the GL state is still as it left it.
    uint64_t m_nScopes = 0;

private:
    CGfxContext() = default;
    bool MakeUsable(bool needMain);
    void DrainDeletes();
    bool BuildPrograms();

    SDL_Window* m_pWindow = nullptr;
    void* m_glMain = nullptr;
    SDL_Window* m_pHelperWindow = nullptr;
    void* m_glHelper = nullptr;
    uint64_t m_id = 0;
    std::recursive_mutex m_mutex;
    std::condition_variable_any m_cv;
    std::thread::id m_mainOwner;
    std::set<IDirectDrawSurface7*> m_surfaces;
    bool m_bLoseNew = false;
    std::vector<GLuint> m_deadTextures, m_deadFbos, m_deadRenderbuffers;
    IDirectDrawSurface7* m_pPrimary = nullptr;

    GLuint m_quadProg = 0;
    std::unique_ptr<CFfPrograms> m_pFfPrograms;
    GLint m_qTargetSize = -1, m_qFlip = -1, m_qMode = -1, m_qColor = -1, m_qTex = -1, m_qKey = -1, m_qGamma = -1;
    GLuint m_glWhite = 0, m_glGamma = 0;
    // The glyph atlas (one byte a texel), filled shelf by shelf; where each glyph lies in it.
    static constexpr int kAtlasSide = 1024;
    GLuint m_glAtlas = 0;
    int m_nShelfX = 0, m_nShelfY = 0, m_nShelfH = 0;
    std::unordered_map<uint64_t, RECT> m_atlasPlaces;
    bool PlaceGlyphs(const TextRun& run, std::vector<RECT>& places);
    // The queued text: its target, the lines' boxes (with their colours), glyph and bar triangles.
    struct TextBatch {
        IDirectDrawSurface7* target = nullptr;
        std::vector<RECT> boxes;
        std::vector<float> boxVerts, boxColors, glyphVerts, barVerts;
    } m_text;
    bool m_bFlushingText = false;
    std::vector<GLuint> m_scratch;
    size_t m_nextScratch = 0;
    DDGAMMARAMP m_gamma{};
    bool m_bGammaDirty = true;
    bool m_bGammaIdentity = true;  // the ramp changes no 8-bit value
    bool m_bPresented = false;
    bool m_bVsync = false;
    bool m_bSwapWaits = false;
};

// Window-space helpers shared by the surfaces and the device.
bool IntersectRect(RECT& r, const RECT& bound);
// Copies colour from one framebuffer object to another (0: the window), src rectangle onto dst
// (edges may be given reversed to turn rows over), nearest pixels; the scissor test, which a
// blit obeys, is off for it and comes back as it was. GL_FRAMEBUFFER is 0 afterwards.
void BlitColor(GLuint from, GLuint to, const RECT& src, const RECT& dst);
