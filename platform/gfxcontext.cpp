/*
 * Owns a window's OpenGL context and uses it to draw quads, batched text and the picture shown in
 * the window. Work goes through a Scope, which takes the recursive mutex, makes a context current
 * on the calling thread, deletes queued GL names and draws pending text first. Thread-local ids
 * tell what is current on this thread, while m_mainOwner tells which thread holds the window's
 * context. BeginThreaded moves its caller to a shared helper context so that another thread can
 * take the window's; ReleaseThread and EndThreaded bring it back. QueueText gathers lines for one
 * target until FlushText draws them, and ShowFront copies the front surface to the window, paced
 * if asked.
 */
#include "platform/gfxcontext.h"

#include "platform/clock.h"
#include "platform/ffprogram.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

// Ids start at 1 so that 0 in t_currentId can mean that no display is current on the thread.
std::atomic<uint64_t> g_nextContextId{1};
// The context current on this thread: the display's id, and whether it is the helper.
thread_local uint64_t t_currentId = 0;
thread_local bool t_onHelper = false;

// A thread that took a display's context gives it back when it ends, even if it never called
// ReleaseThreadContext: otherwise the main thread would wait for it for ever.
struct ThreadRelease {
    // Weak, so a running thread does not keep the display alive, and one already destroyed is
    // skipped when the thread ends.
    std::weak_ptr<CGfxContext> ctx;
    ~ThreadRelease()
    {
        if (auto c = ctx.lock())
            c->ReleaseThread();
    }
};
thread_local ThreadRelease t_release;

// Atomic because SetPresentBound and GetLastPresentWait touch these two without taking
// g_presentMutex.
std::atomic<bool> g_bPresentBound{true};
std::atomic<DWORD> g_dwLastPresentWait{0};
// The previous present: real time, and the test clock while one is set.
std::chrono::steady_clock::time_point g_lastPresentReal;
DWORD g_dwLastPresentTest = 0;
bool g_bHavePresent = false;
// Guards the three values of the previous present, which all displays of the process share.
std::mutex g_presentMutex;

// Maps target pixels to clip space: on a target 640 wide, x = 320 gives 0 and x = 640 gives 1.
// With uFlip at 1, row 0 lands on the framebuffer's first row, as surfaces keep it; -1 puts row 0
// at the top of the window.
const char* kQuadVertex = R"(
#version 120
attribute vec4 aPos;
attribute vec2 aTex0;
attribute vec4 aDiffuse;
uniform vec2 uTargetSize;
uniform float uFlip;
varying vec2 vUv;
varying vec4 vColor;
void main()
{
    vec2 ndc = aPos.xy / uTargetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y * uFlip, 0.0, 1.0);
    vUv = aTex0;
    vColor = aDiffuse;
}
)";

// The uMode numbers must match EQuadMode, which DrawTriangles casts to int. The gamma branch
// scales each channel to the middle of one of 256 table texels: 0 reads at 0.5/256 and 1.0 at
// 255.5/256, so no value falls on a border between entries.
const char* kQuadFragment = R"(
#version 120
uniform sampler2D uTex;
uniform sampler2D uKey;
uniform sampler2D uGamma;
uniform int uMode;
uniform vec4 uColor;
varying vec2 vUv;
varying vec4 vColor;
void main()
{
    if (uMode == 5) {
        gl_FragColor = vColor;
    } else if (uMode == 2) {
        gl_FragColor = uColor;
    } else if (uMode == 3) {
        gl_FragColor = vec4(uColor.rgb, uColor.a * texture2D(uTex, vUv).a);
    } else if (uMode == 4) {
        vec3 c = texture2D(uTex, vUv).rgb * (255.0 / 256.0) + 0.5 / 256.0;
        gl_FragColor = vec4(texture2D(uGamma, vec2(c.r, 0.5)).r, texture2D(uGamma, vec2(c.g, 0.5)).g,
                            texture2D(uGamma, vec2(c.b, 0.5)).b, 1.0);
    } else {
        if (uMode == 1 && texture2D(uKey, vUv).a > 0.5)
            discard;
        gl_FragColor = vec4(texture2D(uTex, vUv).rgb, 1.0);
    }
}
)";

// obj when its compile or link succeeded; otherwise GL's log goes to stderr and obj is deleted.
template <class GetIv, class GetLog, class Delete>
GLuint Checked(GLuint obj, GLenum status, GetIv getIv, GetLog getLog, Delete del, const char* failure)
{
    // Starts at 0 so that a query GL rejects, for instance on object 0, counts as a failure too.
    GLint ok = 0;
    getIv(obj, status, &ok);
    if (ok)
        return obj;
    char log[2048];
    getLog(obj, sizeof log, nullptr, log);
    std::fprintf(stderr, "graphics: %s: %s\n", failure, log);
    del(obj);
    return 0;
}

GLuint Compile(GLenum type, const char* src)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return Checked(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, "shader does not compile");
}

// fmt serves as both the internal and the pixel format, and the data is one byte per channel. With
// null data the texels are undefined until uploaded. The new texture stays bound on the active
// unit.
GLuint MakeTexture(int w, int h, GLenum fmt, const void* data)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, fmt, w, h, 0, fmt, GL_UNSIGNED_BYTE, data);
    return t;
}

}  // namespace

GLuint LinkProgram(const char* vs, const char* fs)
{
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f)
        return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // The position in this list is the attribute's location, so it must agree with the ATTR_
    // constants DrawTriangles uses: aPos is 0, aTex0 is 4. Bindings take effect only at link time
    // and must come before it; names a shader does not use do no harm.
    const char* names[] = {"aPos", "aNormal", "aDiffuse", "aSpecular", "aTex0", "aTex1"};
    for (GLuint i = 0; i < 6; ++i)
        glBindAttribLocation(p, i, names[i]);
    glLinkProgram(p);
    // An attached shader is only marked here and goes away together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    return Checked(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, "program does not link");
}

// Shrinks r to the common part and tells whether anything is left. r is overwritten even when the
// answer is false, so callers that still need it pass a copy. Right and bottom are exclusive:
// 0..10 and 10..20 give left = right = 10, which is no overlap.
bool IntersectRect(RECT& r, const RECT& b)
{
    r.left = std::max(r.left, b.left);
    r.top = std::max(r.top, b.top);
    r.right = std::min(r.right, b.right);
    r.bottom = std::min(r.bottom, b.bottom);
    return r.right > r.left && r.bottom > r.top;
}

void BlitColor(GLuint from, GLuint to, const RECT& src, const RECT& dst)
{
    // The scissor box would also clip a blit, so the test is off during the copy and put back
    // after. Swapped top and bottom in dst turn the rows over, and rectangles of different size
    // scale with nearest sampling. Framebuffer 0 is bound on return.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(src.left, src.top, src.right, src.bottom, dst.left, dst.top, dst.right, dst.bottom,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

std::shared_ptr<CGfxContext> CGfxContext::Create(SDL_Window* window)
{
    if (!window)
        return nullptr;
    std::shared_ptr<CGfxContext> ctx(new CGfxContext());
    ctx->m_pWindow = window;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    ctx->m_glMain = SDL_GL_CreateContext(window);
    if (!ctx->m_glMain) {
        std::fprintf(stderr, "graphics: no GL context: %s\n", SDL_GetError());
        return nullptr;
    }
    ctx->m_id = g_nextContextId++;
    // The new context is current on the creating thread, so that thread is recorded as its owner
    // without going through MakeUsable.
    ctx->m_mainOwner = std::this_thread::get_id();
    t_currentId = ctx->m_id;
    t_onHelper = false;
    // SDL returns 0 when the interval was accepted. m_bSwapWaits remembers the interval now set,
    // so ShowFront changes it only when it has to.
    ctx->m_bVsync = SDL_GL_SetSwapInterval(1) == 0;
    ctx->m_bSwapWaits = ctx->m_bVsync;
    if (!ctx->BuildPrograms())
        return nullptr;
    // The identity ramp: i * 257 spreads 0..255 over 0..65535 and keeps i in the high byte, for
    // example 128 gives 32896, or 0x8080.
    for (int i = 0; i < 256; ++i)
        ctx->m_gamma.red[i] = ctx->m_gamma.green[i] = ctx->m_gamma.blue[i] = WORD(i * 257);
    return ctx;
}

bool CGfxContext::BuildPrograms()
{
    m_quadProg = LinkProgram(kQuadVertex, kQuadFragment);
    if (!m_quadProg)
        return false;
    m_pFfPrograms = std::make_unique<CFfPrograms>();
    GLuint q = m_quadProg;
    m_qTargetSize = glGetUniformLocation(q, "uTargetSize");
    m_qFlip = glGetUniformLocation(q, "uFlip");
    m_qMode = glGetUniformLocation(q, "uMode");
    m_qColor = glGetUniformLocation(q, "uColor");
    // Sampler units are stored in the program, so setting them once is enough, but the program
    // must be in use for it. Drawing code has to bind to the same units: 0 for the picture, 2 for
    // the key, 4 for the gamma table.
    glUseProgram(q);
    glUniform1i(glGetUniformLocation(q, "uTex"), 0);
    glUniform1i(glGetUniformLocation(q, "uKey"), 2);
    glUniform1i(glGetUniformLocation(q, "uGamma"), 4);
    glUseProgram(0);
    // All bytes are 255, so it reads as opaque white in any byte order. DrawTriangles binds it
    // when a quad has no texture.
    const uint32_t white = 0xFFFFFFFFu;
    m_glWhite = MakeTexture(1, 1, GL_RGBA, &white);
    m_scratch.resize(256);
    glGenTextures(GLsizei(m_scratch.size()), m_scratch.data());
    // These names get parameters but no storage. The filter must be set because GL's default
    // expects mipmaps, without which the texture would be incomplete.
    for (GLuint t : m_scratch) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // One alpha byte per texel, filled glyph by glyph in PlaceGlyphs.
    m_glAtlas = MakeTexture(kAtlasSide, kAtlasSide, GL_ALPHA, nullptr);
    m_glGamma = MakeTexture(256, 1, GL_RGBA, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

CGfxContext::~CGfxContext()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // Framebuffer objects can only be deleted in the window's context, hence true. If another
    // thread holds that context, the GL deletions are skipped, but each surface still gets DropGl.
    bool current = MakeUsable(true);
    for (IDirectDrawSurface7* s : m_surfaces) {
        if (current) {
            // Either name may be 0, which glDeleteTextures ignores.
            GLuint t[2] = {s->m_glTex, s->m_glKeyTex};
            glDeleteTextures(2, t);
            if (s->m_glFbo)
                glDeleteFramebuffers(1, &s->m_glFbo);
            if (s->m_glDepth)
                glDeleteRenderbuffers(1, &s->m_glDepth);
        }
        s->DropGl();
    }
    m_surfaces.clear();
    if (current) {
        DrainDeletes();
        m_pFfPrograms->DeleteAll();
        glDeleteProgram(m_quadProg);
        GLuint t[3] = {m_glWhite, m_glGamma, m_glAtlas};
        glDeleteTextures(3, t);
        glDeleteTextures(GLsizei(m_scratch.size()), m_scratch.data());
    }
    if (m_glHelper)
        SDL_GL_DeleteContext(m_glHelper);
    if (m_pHelperWindow)
        SDL_DestroyWindow(m_pHelperWindow);
    // Only the contexts and the helper window are destroyed here; m_pWindow came from the caller
    // of Create and stays open.
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    if (m_glMain)
        SDL_GL_DeleteContext(m_glMain);
    if (t_currentId == m_id)
        t_currentId = 0;
}

// Makes a context of this display current on the calling thread, or returns false. Callers hold
// m_mutex, since m_mainOwner is read and changed here. A thread on the helper context gets true
// unless it needs the window's own context; it is not switched over.
bool CGfxContext::MakeUsable(bool needMain)
{
    if (t_currentId == m_id)
        return !(t_onHelper && needMain);
    // Nothing of this display is current here: take the window's context when no thread has it.
    if (m_mainOwner != std::thread::id() && m_mainOwner != std::this_thread::get_id())
        return false;
    // This thread may already be the owner: another display can have been made current here since,
    // so the context is bound again.
    if (SDL_GL_MakeCurrent(m_pWindow, m_glMain) != 0)
        return false;
    m_mainOwner = std::this_thread::get_id();
    t_currentId = m_id;
    t_onHelper = false;
    // While the destructor runs there is no shared owner left, so lock() gives null and t_release
    // stays as it was.
    if (auto self = weak_from_this().lock())
        t_release.ctx = self;
    return true;
}

// A null ctx gives a scope that takes no lock. Otherwise the mutex is held for the scope's whole
// life, even when no context could be made current, so callers must look at m_bOk before making GL
// calls.
CGfxContext::Scope::Scope(CGfxContext* ctx, bool needMain, bool keepText) : m_pCtx(ctx)
{
    if (!ctx)
        return;
    m_lock = std::unique_lock<std::recursive_mutex>(ctx->m_mutex);
    m_bOk = ctx->MakeUsable(needMain);
    if (m_bOk) {
        ctx->DrainDeletes();
        // Queued text has to reach its target before anything drawn after it, or the order on
        // screen would change. Callers that only add more text pass keepText. On the helper
        // context the text stays queued, because its target's framebuffer object is not available
        // there.
        if (!keepText && !ctx->m_text.boxes.empty() && !ctx->OnHelper())
            ctx->FlushText();
    }
    // Counts failed scopes as well; a drawer that sees a changed count must assume that GL state
    // was altered.
    ++ctx->m_nScopes;
}

// Only the lock is given up. The context stays current on the thread, so the next scope there
// finds it without a switch.
CGfxContext::Scope::~Scope() = default;

void CGfxContext::Register(IDirectDrawSurface7* s)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The set holds plain pointers and does not own the surfaces, so each must be unregistered
    // before it is destroyed.
    m_surfaces.insert(s);
    if (m_bLoseNew) s->ForceLost();
}

size_t CGfxContext::SurfaceCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_surfaces.size();
}

void CGfxContext::Unregister(IDirectDrawSurface7* s)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_surfaces.erase(s);
    if (m_pPrimary == s)
        m_pPrimary = nullptr;
    if (m_text.target == s)
        m_text = TextBatch{};  // its lines go with it
}

// Needs no current context, so it can be called from any thread; the name is kept until the next
// usable Scope drains the list. Name 0 is ignored.
void CGfxContext::DeferDelete(GLuint tex)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (tex)
        m_deadTextures.push_back(tex);
}

void CGfxContext::DeferDeleteFramebuffer(GLuint fbo, GLuint depth)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (fbo)
        m_deadFbos.push_back(fbo);
    if (depth)
        m_deadRenderbuffers.push_back(depth);
}

// The caller holds m_mutex and has a context current. Textures are shared between the two
// contexts, so either one may delete them.
void CGfxContext::DrainDeletes()
{
    if (!m_deadTextures.empty()) {
        glDeleteTextures(GLsizei(m_deadTextures.size()), m_deadTextures.data());
        m_deadTextures.clear();
    }
    // Framebuffer objects belong to the window's context alone.
    if (t_onHelper)
        return;
    if (!m_deadFbos.empty()) {
        glDeleteFramebuffers(GLsizei(m_deadFbos.size()), m_deadFbos.data());
        m_deadFbos.clear();
    }
    if (!m_deadRenderbuffers.empty()) {
        glDeleteRenderbuffers(GLsizei(m_deadRenderbuffers.size()), m_deadRenderbuffers.data());
        m_deadRenderbuffers.clear();
    }
}

void CGfxContext::LoseAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // ForceLost runs while the set is being walked, so it must not register or unregister
    // surfaces.
    for (IDirectDrawSurface7* s : m_surfaces)
        s->ForceLost();
}

void CGfxContext::DrawQuad(const QuadDesc& q, int targetW, int targetH)
{
    // Six vertices of x, y, u, v: two triangles that share the diagonal from (x0, y0) to (x1, y1).
    const float v[24] = {q.x0, q.y0, q.u0, q.v0, q.x1, q.y0, q.u1, q.v0, q.x1, q.y1, q.u1, q.v1,
                         q.x0, q.y0, q.u0, q.v0, q.x1, q.y1, q.u1, q.v1, q.x0, q.y1, q.u0, q.v1};
    DrawTriangles(q, v, 6, targetW, targetH);
}

// Draws into whatever framebuffer the caller has bound. xyuv holds four floats per vertex, and
// rgba, needed only for VertexColor, another four. Program, viewport, colour mask, blending and
// the disabled tests are left as set here, so other drawers must set their own state again.
void CGfxContext::DrawTriangles(const QuadDesc& q, const float* xyuv, int vertexCount, int targetW, int targetH,
                                const float* rgba)
{
    glUseProgram(m_quadProg);
    m_nLastProgram = 2;
    glUniform2f(m_qTargetSize, float(targetW), float(targetH));
    glUniform1f(m_qFlip, q.flip ? -1.0f : 1.0f);
    glUniform1i(m_qMode, int(q.mode));
    glUniform4fv(m_qColor, 1, q.color);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, targetW, targetH);
    // Alpha is written only by the text passes; the other blends leave the target's alpha as it
    // was, and the two coverage blends leave its colour alone.
    const bool alphaOnly = q.blend == EQuadBlend::AlphaOnly || q.blend == EQuadBlend::AlphaMax;
    const bool all = q.blend == EQuadBlend::UnderDestAlpha;
    glColorMask(GLboolean(!alphaOnly), GLboolean(!alphaOnly), GLboolean(!alphaOnly), GLboolean(alphaOnly || all));
    switch (q.blend) {
    // Gives source * (1 - destination), so a white source turns 0.25 into 0.75.
    case EQuadBlend::Invert:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        break;
    case EQuadBlend::Alpha:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    // GL_MAX ignores the blend factors and keeps the larger alpha: 0.3 over 0.8 stays 0.8, where
    // adding would saturate.
    case EQuadBlend::AlphaMax:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_MAX);
        break;
    // Weights the source colour by the alpha already in the target, and replaces that alpha with
    // the source's own.
    case EQuadBlend::UnderDestAlpha:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_ZERO);
        break;
    default: glDisable(GL_BLEND); break;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, q.tex ? q.tex : m_glWhite);
    if (q.keyTex) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, q.keyTex);
        glActiveTexture(GL_TEXTURE0);
    }
    // An array left enabled by other drawing would still be read through its old pointer.
    for (GLuint a = 0; a < 6; ++a)
        glDisableVertexAttribArray(a);
    // With no buffer bound, the pointers below are addresses in client memory. The arrays
    // therefore need to live only until glDrawArrays returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(ATTR_POS);
    glVertexAttribPointer(ATTR_POS, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), xyuv);
    glEnableVertexAttribArray(ATTR_TEX0);
    glVertexAttribPointer(ATTR_TEX0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), xyuv + 2);
    if (rgba) {
        glEnableVertexAttribArray(ATTR_DIFFUSE);
        glVertexAttribPointer(ATTR_DIFFUSE, 4, GL_FLOAT, GL_FALSE, 0, rgba);
    }
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glDisableVertexAttribArray(ATTR_POS);
    glDisableVertexAttribArray(ATTR_TEX0);
    glDisableVertexAttribArray(ATTR_DIFFUSE);
    if (q.blend == EQuadBlend::AlphaMax)
        glBlendEquation(GL_FUNC_ADD);  // the device never sets the equation
}

namespace {

// Two triangles of (x, y, u, v) for pixel rectangle r sampling atlas texels from (u, v) on.
void AddQuad(std::vector<float>& out, const RECT& r, float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0)
{
    const float x0 = float(r.left), y0 = float(r.top), x1 = float(r.right), y1 = float(r.bottom);
    const float v[24] = {x0, y0, u0, v0, x1, y0, u1, v0, x1, y1, u1, v1, x0, y0, u0, v0, x1, y1, u1, v1, x0, y1, u0, v1};
    out.insert(out.end(), v, v + 24);
}

}  // namespace

// Fills places with one atlas rectangle per glyph, in the run's order, uploading glyphs seen for
// the first time. On false, places is incomplete, but glyphs already stored stay valid in the
// atlas. Needs a current context.
bool CGfxContext::PlaceGlyphs(const TextRun& run, std::vector<RECT>& places)
{
    places.clear();
    for (const TextGlyph& g : run.glyphs) {
        auto it = m_atlasPlaces.find(g.key);
        if (it == m_atlasPlaces.end()) {
            // A new glyph: on the current shelf, or a new one below (one texel apart).
            if (g.w + 1 > kAtlasSide || g.h + 1 > kAtlasSide)
                return false;
            // The next shelf starts below the tallest glyph of the current one.
            if (m_nShelfX + g.w + 1 > kAtlasSide) {
                m_nShelfY += m_nShelfH;
                m_nShelfX = m_nShelfH = 0;
            }
            if (m_nShelfY + g.h + 1 > kAtlasSide)
                return false;
            const RECT at{m_nShelfX, m_nShelfY, m_nShelfX + g.w, m_nShelfY + g.h};
            // The extra texel is the gap: a glyph 10 wide placed at 30 makes the next one start at
            // 41.
            m_nShelfX += g.w + 1;
            m_nShelfH = std::max(m_nShelfH, g.h + 1);
            // A glyph without pixels still gets a place, so that places keeps the same indices as
            // the run's glyphs.
            if (g.w > 0 && g.h > 0) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, m_glAtlas);
                // Coverage rows are packed without padding. Under GL's default alignment of 4, a
                // glyph 10 wide would be read as if its rows were 12 bytes long. The default is
                // put back afterwards.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, at.left, at.top, g.w, g.h, GL_ALPHA, GL_UNSIGNED_BYTE, g.coverage);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            }
            it = m_atlasPlaces.emplace(g.key, at).first;
        }
        places.push_back(it->second);
    }
    return true;
}

// True means the run was queued or has nothing visible; false means nothing was queued and the
// caller has to draw it another way. No lock is taken here, so the caller must be inside a Scope,
// one with keepText if the batch is to grow. Glyphs are uploaded and positions copied at once, so
// run is not needed after the call.
bool CGfxContext::QueueText(IDirectDrawSurface7* target, const TextRun& run, COLORREF color)
{
    if (!target || target->IsPrimary() || target->Kind() != ESurfaceKind::Framebuffer)
        return false;
    RECT box = run.box;
    if (!IntersectRect(box, RECT{0, 0, LONG(target->Width()), LONG(target->Height())}))
        return true;  // nothing of it on the surface
    // Only where glyphs or bars fall is anything drawn: the passes cover that much.
    RECT ink{};
    // Grows ink to the union of the clipped parts: glyphs at 10..18 and 20..28 give 10..28. An ink
    // without width means nothing was added yet.
    auto addInk = [&](RECT r) {
        if (!IntersectRect(r, box))
            return;
        ink = ink.right > ink.left ? RECT{std::min(ink.left, r.left), std::min(ink.top, r.top),
                                          std::max(ink.right, r.right), std::max(ink.bottom, r.bottom)}
                                   : r;
    };
    for (const TextGlyph& g : run.glyphs)
        addInk(RECT{g.x, g.y, g.x + g.w, g.y + g.h});
    for (const RECT& bar : run.bars)
        addInk(bar);
    if (ink.right <= ink.left)
        return true;
    box = ink;
    // A batch holds one target, and lines that do not overlap: each line's passes
    // use the target's alpha over its box.
    bool flush = m_text.target != target;
    for (const RECT& b : m_text.boxes) {
        // A copy, because IntersectRect would shrink the stored box. Boxes that merely touch do
        // not force a flush.
        RECT t = b;
        flush = flush || IntersectRect(t, box);
    }
    if (flush)
        FlushText();
    std::vector<RECT> places;
    if (!PlaceGlyphs(run, places)) {
        // The atlas is full: draw what is queued from it, then start it again.
        FlushText();
        m_atlasPlaces.clear();
        m_nShelfX = m_nShelfY = m_nShelfH = 0;
        // If the run does not fit even an empty atlas it is refused, before any of it has entered
        // the batch.
        if (!PlaceGlyphs(run, places))
            return false;
    }
    m_text.target = target;
    m_text.boxes.push_back(box);
    AddQuad(m_text.boxVerts, box);
    const float rgba[4] = {GetRValue(color) / 255.0f, GetGValue(color) / 255.0f, GetBValue(color) / 255.0f, 1};
    // One colour for each of the box's six vertices, in step with boxVerts. Its alpha of 1 is what
    // the last pass leaves in the target.
    for (int i = 0; i < 6; ++i)
        m_text.boxColors.insert(m_text.boxColors.end(), rgba, rgba + 4);
    const float texel = 1.0f / kAtlasSide;
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const TextGlyph& g = run.glyphs[i];
        RECT r{g.x, g.y, g.x + g.w, g.y + g.h};
        if (!IntersectRect(r, box))
            continue;
        const RECT& at = places[i];
        // Clipping moves the texture coordinates by the same amount: a glyph at x = -3 cut at 0
        // starts three texels into its atlas place.
        AddQuad(m_text.glyphVerts, r, (at.left + (r.left - g.x)) * texel, (at.top + (r.top - g.y)) * texel,
                (at.left + (r.right - g.x)) * texel, (at.top + (r.bottom - g.y)) * texel);
    }
    for (RECT bar : run.bars)
        if (IntersectRect(bar, box))
            AddQuad(m_text.barVerts, bar);
    return true;
}

void CGfxContext::FlushText()
{
    // A nested call during drawing returns here at once, so the batch being drawn is not started a
    // second time.
    if (m_text.boxes.empty() || m_bFlushingText)
        return;
    m_bFlushingText = true;
    ++m_nScopes;  // GL state changes here, inside whichever scope asked: drawers must see it
    TextBatch batch;
    // The member is emptied before drawing, so text queued meanwhile goes into a fresh batch. If
    // the target cannot be bound, the lines taken out here are dropped.
    std::swap(batch, m_text);
    IDirectDrawSurface7* target = batch.target;
    if (target->BindAsTarget()) {
        const int w = int(target->Width()), h = int(target->Height());
        auto pass = [&](const std::vector<float>& verts, EQuadMode mode, EQuadBlend blend, float alpha, GLuint tex,
                        const float* rgba) {
            if (verts.empty())
                return;
            // The corner values stay 0 because DrawTriangles takes its positions from verts.
            QuadDesc q{0, 0, 0, 0, 0, 0, 0, 0};
            q.mode = mode;
            q.blend = blend;
            q.tex = tex;
            q.color[0] = q.color[1] = q.color[2] = 0;
            q.color[3] = alpha;
            DrawTriangles(q, verts.data(), int(verts.size() / 4), w, h, rgba);
        };
        // The lines' coverage into the target's alpha (the larger where glyphs overlap), then
        // each line's colour blended by it; the alpha is 1 again afterwards.
        pass(batch.boxVerts, EQuadMode::Solid, EQuadBlend::AlphaOnly, 0, 0, nullptr);
        pass(batch.glyphVerts, EQuadMode::Coverage, EQuadBlend::AlphaMax, 1, m_glAtlas, nullptr);
        pass(batch.barVerts, EQuadMode::Solid, EQuadBlend::AlphaMax, 1, 0, nullptr);
        // Where coverage is 0.5, red text on black becomes half red; where it is 0, the old colour
        // stays.
        pass(batch.boxVerts, EQuadMode::VertexColor, EQuadBlend::UnderDestAlpha, 1, 0, batch.boxColors.data());
    }
    // The vectors keep their room for the next batch.
    for (auto* v : {&batch.boxVerts, &batch.glyphVerts, &batch.barVerts, &batch.boxColors})
        v->clear();
    batch.boxes.clear();
    batch.target = nullptr;
    // The roomy vectors go back only when nothing was queued in the meantime; otherwise the swap
    // would throw those lines away.
    if (m_text.boxes.empty())
        std::swap(batch, m_text);
    m_bFlushingText = false;
}

// Hands out the names in turn, so one comes round again after 256 calls and its contents must no
// longer be needed by then. The caller supplies size and pixels.
GLuint CGfxContext::ScratchTexture()
{
    GLuint t = m_scratch[m_nextScratch];
    m_nextScratch = (m_nextScratch + 1) % m_scratch.size();
    return t;
}

void CGfxContext::SetGamma(const DDGAMMARAMP& r)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_gamma = r;
    // The upload waits for ShowFront, so no context has to be current here.
    m_bGammaDirty = true;
    m_bGammaIdentity = true;
    // Only high bytes count, because the table texture has 8 bits per channel: 0x80FF at entry 128
    // still passes as identity.
    for (int i = 0; i < 256; ++i)
        if ((r.red[i] >> 8) != i || (r.green[i] >> 8) != i || (r.blue[i] >> 8) != i)
            m_bGammaIdentity = false;
}

void SetPresentBound(bool on) { g_bPresentBound = on; }
// Milliseconds the latest paced present had to wait, 0 when it was not held back.
DWORD GetLastPresentWait() { return g_dwLastPresentWait; }

// Needs the window's context. frontFbo and frontTex must be the same picture: the plain copy reads
// the first, the gamma pass the second.
void CGfxContext::ShowFront(GLuint frontFbo, GLuint frontTex, int w, int h, bool paced)
{
    // The window's drawable can have another size than the front surface; both ways below scale to
    // it.
    int dw = w, dh = h;
    SDL_GL_GetDrawableSize(m_pWindow, &dw, &dh);
    if (m_bGammaIdentity) {
        // Nothing to change on the way: one copy, rows turned over for the window.
        BlitColor(frontFbo, 0, RECT{0, 0, w, h}, RECT{0, dh, dw, 0});
    } else {
        if (m_bGammaDirty) {
            std::vector<uint32_t> lut(256);
            for (int i = 0; i < 256; ++i)
                lut[i] = PackRgba8(m_gamma.red[i] >> 8, m_gamma.green[i] >> 8, m_gamma.blue[i] >> 8, 255);
            glActiveTexture(GL_TEXTURE4);
            glBindTexture(GL_TEXTURE_2D, m_glGamma);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, lut.data());
            glActiveTexture(GL_TEXTURE0);
            m_bGammaDirty = false;
        }
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, m_glGamma);
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        QuadDesc q{0, 0, float(dw), float(dh), 0, 0, 1, 1};
        q.tex = frontTex;
        q.mode = EQuadMode::Gamma;
        q.flip = true;  // the window's rows run bottom-up
        DrawQuad(q, dw, dh);
    }
    if (paced) {
        // Frames closer than 10 ms apart stall the game's integer fades: wait out the rest.
        std::lock_guard<std::mutex> lock(g_presentMutex);
        DWORD wait = 0;
        auto now = std::chrono::steady_clock::now();
        if (g_bPresentBound && g_bHavePresent) {
            // With 4 ms elapsed the wait is 6; from 10 ms on it is 0. The first present never
            // waits. Unsigned tick subtraction stays right when the counter wraps.
            DWORD elapsed;
            if (IsTestClock())
                elapsed = GetTickCount() - g_dwLastPresentTest;
            else
                elapsed = DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(now - g_lastPresentReal).count());
            if (elapsed < 10)
                wait = 10 - elapsed;
        }
        g_dwLastPresentWait = wait;
        if (wait)
            SDL_Delay(wait);
        // Taken again after the delay, so the time spent waiting does not count towards the next
        // frame's interval.
        g_lastPresentReal = std::chrono::steady_clock::now();
        g_dwLastPresentTest = IsTestClock() ? GetTickCount() : 0;
        g_bHavePresent = true;
        m_bPresented = true;
    }
    // Presents wait for the vertical sync; front-surface refreshes between frames (the cursor)
    // must not, or every mouse move would cost a display period.
    if (m_bVsync && paced != m_bSwapWaits) {
        SDL_GL_SetSwapInterval(paced ? 1 : 0);
        m_bSwapWaits = paced;
    }
    SDL_GL_SwapWindow(m_pWindow);
}

// Moves the calling thread to the helper context and leaves the window's context without an owner,
// so another thread's next Scope can take it. Does nothing when this thread is already on the
// helper or another thread has the window's context.
void CGfxContext::BeginThreaded()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    if (!MakeUsable(true))
        return;
    // Finishes the work issued so far, so that the other context sees complete textures.
    glFinish();
    if (!m_glHelper) {
        // Made once and kept for later calls. Sharing works with the context current at creation,
        // which is why MakeUsable(true) had to succeed first; the attribute is reset so that later
        // contexts are not shared by accident.
        m_pHelperWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        m_glHelper = m_pHelperWindow ? SDL_GL_CreateContext(m_pHelperWindow) : nullptr;
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    }
    if (!m_glHelper || SDL_GL_MakeCurrent(m_pHelperWindow, m_glHelper) != 0) {
        std::fprintf(stderr, "graphics: no shared context for the loading thread: %s\n", SDL_GetError());
        // Even without a helper the window's context is given up, so the other thread can still
        // work; this thread then has none.
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        t_currentId = 0;
    } else {
        t_currentId = m_id;
        t_onHelper = true;
    }
    m_mainOwner = std::thread::id();
}

void CGfxContext::ReleaseThread()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // Only the window's context is handed back; a thread on the helper keeps it. GL work is
    // finished first, so the next owner finds it done.
    if (t_currentId == m_id && !t_onHelper) {
        glFinish();
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        t_currentId = 0;
        m_mainOwner = std::thread::id();
    }
    m_cv.notify_all();
}

// Returns the caller from the helper to the window's context, blocking without a time limit until
// the other thread has released it. The wait unlocks the recursive mutex by one level only, so
// calling this inside a Scope would keep the other thread from ever releasing.
void CGfxContext::EndThreaded()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    if (t_currentId == m_id && t_onHelper)
        glFinish();
    m_cv.wait(lock, [this] { return m_mainOwner == std::thread::id() || m_mainOwner == std::this_thread::get_id(); });
    // Cleared first, because MakeUsable would otherwise take the helper for a current context and
    // return without switching.
    t_currentId = 0;
    t_onHelper = false;
    MakeUsable(true);
}

// Answers for the calling thread only, from thread-local values, and so needs no lock.
bool CGfxContext::OnHelper() const { return t_currentId == m_id && t_onHelper; }
