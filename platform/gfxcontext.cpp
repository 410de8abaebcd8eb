#include "platform/gfxcontext.h"

#include "platform/clock.h"
#include "platform/ffprogram.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

std::atomic<uint64_t> g_nextContextId{1};
// The context current on this thread: the display's id, and whether it is the helper.
thread_local uint64_t t_currentId = 0;
thread_local bool t_onHelper = false;

// A thread that took a display's context gives it back when it ends, even if it never called
// ReleaseThreadContext: otherwise the main thread would wait for it for ever.
struct ThreadRelease {
    std::weak_ptr<CGfxContext> ctx;
    ~ThreadRelease()
    {
        if (auto c = ctx.lock())
            c->ReleaseThread();
    }
};
thread_local ThreadRelease t_release;

std::atomic<bool> g_bPresentBound{true};
std::atomic<DWORD> g_dwLastPresentWait{0};
// The previous present: real time, and the test clock while one is set.
std::chrono::steady_clock::time_point g_lastPresentReal;
DWORD g_dwLastPresentTest = 0;
bool g_bHavePresent = false;
std::mutex g_presentMutex;

const char* kQuadVertex = R"(
#version 120
attribute vec4 aPos;
attribute vec2 aTex0;
uniform vec2 uTargetSize;
uniform float uFlip;
varying vec2 vUv;
void main()
{
    vec2 ndc = aPos.xy / uTargetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y * uFlip, 0.0, 1.0);
    vUv = aTex0;
}
)";

const char* kQuadFragment = R"(
#version 120
uniform sampler2D uTex;
uniform sampler2D uKey;
uniform sampler2D uGamma;
uniform int uMode;
uniform vec4 uColor;
varying vec2 vUv;
void main()
{
    if (uMode == 2) {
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
    const char* names[] = {"aPos", "aNormal", "aDiffuse", "aSpecular", "aTex0", "aTex1"};
    for (GLuint i = 0; i < 6; ++i)
        glBindAttribLocation(p, i, names[i]);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return Checked(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, "program does not link");
}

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
    ctx->m_mainOwner = std::this_thread::get_id();
    t_currentId = ctx->m_id;
    t_onHelper = false;
    ctx->m_bVsync = SDL_GL_SetSwapInterval(1) == 0;
    ctx->m_bSwapWaits = ctx->m_bVsync;
    if (!ctx->BuildPrograms())
        return nullptr;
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
    glUseProgram(q);
    glUniform1i(glGetUniformLocation(q, "uTex"), 0);
    glUniform1i(glGetUniformLocation(q, "uKey"), 2);
    glUniform1i(glGetUniformLocation(q, "uGamma"), 4);
    glUseProgram(0);
    const uint32_t white = 0xFFFFFFFFu;
    m_glWhite = MakeTexture(1, 1, GL_RGBA, &white);
    m_scratch.resize(256);
    glGenTextures(GLsizei(m_scratch.size()), m_scratch.data());
    for (GLuint t : m_scratch) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_glGamma = MakeTexture(256, 1, GL_RGBA, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

CGfxContext::~CGfxContext()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    bool current = MakeUsable(true);
    for (IDirectDrawSurface7* s : m_surfaces) {
        if (current) {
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
        GLuint t[2] = {m_glWhite, m_glGamma};
        glDeleteTextures(2, t);
        glDeleteTextures(GLsizei(m_scratch.size()), m_scratch.data());
    }
    if (m_glHelper)
        SDL_GL_DeleteContext(m_glHelper);
    if (m_pHelperWindow)
        SDL_DestroyWindow(m_pHelperWindow);
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    if (m_glMain)
        SDL_GL_DeleteContext(m_glMain);
    if (t_currentId == m_id)
        t_currentId = 0;
}

bool CGfxContext::MakeUsable(bool needMain)
{
    if (t_currentId == m_id)
        return !(t_onHelper && needMain);
    // Nothing of this display is current here: take the window's context when no thread has it.
    if (m_mainOwner != std::thread::id() && m_mainOwner != std::this_thread::get_id())
        return false;
    if (SDL_GL_MakeCurrent(m_pWindow, m_glMain) != 0)
        return false;
    m_mainOwner = std::this_thread::get_id();
    t_currentId = m_id;
    t_onHelper = false;
    if (auto self = weak_from_this().lock())
        t_release.ctx = self;
    return true;
}

CGfxContext::Scope::Scope(CGfxContext* ctx, bool needMain) : m_pCtx(ctx)
{
    if (!ctx)
        return;
    m_lock = std::unique_lock<std::recursive_mutex>(ctx->m_mutex);
    m_bOk = ctx->MakeUsable(needMain);
    if (m_bOk)
        ctx->DrainDeletes();
    ++ctx->m_nScopes;
}

CGfxContext::Scope::~Scope() = default;

void CGfxContext::Register(IDirectDrawSurface7* s)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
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
}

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
    for (IDirectDrawSurface7* s : m_surfaces)
        s->ForceLost();
}

void CGfxContext::DrawQuad(const QuadDesc& q, int targetW, int targetH)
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
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    if (q.invert) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    } else if (q.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, q.tex ? q.tex : m_glWhite);
    if (q.keyTex) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, q.keyTex);
        glActiveTexture(GL_TEXTURE0);
    }
    const float pos[8] = {q.x0, q.y0, q.x1, q.y0, q.x1, q.y1, q.x0, q.y1};
    const float uv[8] = {q.u0, q.v0, q.u1, q.v0, q.u1, q.v1, q.u0, q.v1};
    for (GLuint a = 0; a < 6; ++a)
        glDisableVertexAttribArray(a);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(ATTR_POS);
    glVertexAttribPointer(ATTR_POS, 2, GL_FLOAT, GL_FALSE, 0, pos);
    glEnableVertexAttribArray(ATTR_TEX0);
    glVertexAttribPointer(ATTR_TEX0, 2, GL_FLOAT, GL_FALSE, 0, uv);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableVertexAttribArray(ATTR_POS);
    glDisableVertexAttribArray(ATTR_TEX0);
}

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
    m_bGammaDirty = true;
    m_bGammaIdentity = true;
    for (int i = 0; i < 256; ++i)
        if ((r.red[i] >> 8) != i || (r.green[i] >> 8) != i || (r.blue[i] >> 8) != i)
            m_bGammaIdentity = false;
}

void SetPresentBound(bool on) { g_bPresentBound = on; }
DWORD GetLastPresentWait() { return g_dwLastPresentWait; }

void CGfxContext::ShowFront(GLuint frontFbo, GLuint frontTex, int w, int h, bool paced)
{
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

void CGfxContext::BeginThreaded()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    if (!MakeUsable(true))
        return;
    glFinish();
    if (!m_glHelper) {
        m_pHelperWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        m_glHelper = m_pHelperWindow ? SDL_GL_CreateContext(m_pHelperWindow) : nullptr;
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    }
    if (!m_glHelper || SDL_GL_MakeCurrent(m_pHelperWindow, m_glHelper) != 0) {
        std::fprintf(stderr, "graphics: no shared context for the loading thread: %s\n", SDL_GetError());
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
    if (t_currentId == m_id && !t_onHelper) {
        glFinish();
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        t_currentId = 0;
        m_mainOwner = std::thread::id();
    }
    m_cv.notify_all();
}

void CGfxContext::EndThreaded()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    if (t_currentId == m_id && t_onHelper)
        glFinish();
    m_cv.wait(lock, [this] { return m_mainOwner == std::thread::id() || m_mainOwner == std::this_thread::get_id(); });
    t_currentId = 0;
    t_onHelper = false;
    MakeUsable(true);
}

bool CGfxContext::OnHelper() const { return t_currentId == m_id && t_onHelper; }
