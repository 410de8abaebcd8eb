#include "platform/gfxcontext.h"

#include "platform/clock.h"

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

const char* kFfVertex = R"(
#version 120
attribute vec4 aPos;
attribute vec3 aNormal;
attribute vec4 aDiffuse;
attribute vec4 aSpecular;
attribute vec2 aTex0;
attribute vec2 aTex1;
uniform mat4 uWorldView;
uniform mat4 uProj;
uniform mat3 uNormalMat;
uniform int uPreTransformed;
uniform vec4 uViewport;
uniform vec2 uPixel;
uniform int uHasNormal;
uniform int uHasDiffuse;
uniform int uHasSpecular;
uniform int uLighting;
uniform int uSpecularEnable;
uniform vec4 uGlobalAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform int uNumLights;
uniform int uLightType[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightAtt[8];
uniform vec3 uLightSpot[8];
uniform int uTexIndex0;
uniform int uTexIndex1;
varying vec4 vDiffuse;
varying vec4 vSpecular;
varying vec2 vTex0;
varying vec2 vTex1;
void main()
{
    vec4 diffuse = uHasDiffuse == 1 ? aDiffuse.bgra : vec4(1.0);
    vec4 specular = uHasSpecular == 1 ? aSpecular.bgra : vec4(0.0);
    if (uPreTransformed == 1) {
        float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
        vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z, (aPos.y + 0.5 - uViewport.y) / uViewport.w) * 2.0 - 1.0;
        gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);
        vDiffuse = diffuse;
        vSpecular = specular;
    } else {
        vec3 P = (uWorldView * vec4(aPos.xyz, 1.0)).xyz;
        vec4 c = uProj * vec4(P, 1.0);
        c.z = 2.0 * c.z - c.w;
        c.y = -c.y;
        c.xy += c.w * uPixel;
        gl_Position = c;
        if (uLighting == 1) {
            vec3 N = uHasNormal == 1 ? uNormalMat * aNormal : vec3(0.0);
            vec4 cd = uHasDiffuse == 1 ? diffuse : uMatDiffuse;
            vec4 cs = uHasSpecular == 1 ? specular : uMatSpecular;
            vec3 amb = vec3(0.0);
            vec3 dif = vec3(0.0);
            vec3 spe = vec3(0.0);
            for (int i = 0; i < 8; ++i) {
                if (i >= uNumLights)
                    break;
                vec3 L;
                float f = 1.0;
                if (uLightType[i] == 3) {
                    L = -uLightDir[i];
                } else {
                    vec3 d = uLightPos[i] - P;
                    float dist = length(d);
                    if (dist > uLightAtt[i].w)
                        continue;
                    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
                    float den = uLightAtt[i].x + uLightAtt[i].y * dist + uLightAtt[i].z * dist * dist;
                    f = den > 0.0 ? 1.0 / den : 1.0;
                    if (uLightType[i] == 2) {
                        float rho = dot(-L, uLightDir[i]);
                        if (rho <= uLightSpot[i].y)
                            f = 0.0;
                        else if (rho <= uLightSpot[i].x)
                            f *= pow((rho - uLightSpot[i].y) / (uLightSpot[i].x - uLightSpot[i].y), uLightSpot[i].z);
                    }
                }
                amb += uLightAmbient[i].rgb * f;
                float nl = max(dot(N, L), 0.0);
                dif += uLightDiffuse[i].rgb * nl * f;
                if (uSpecularEnable == 1 && uMatPower > 0.0 && nl > 0.0) {
                    vec3 H = normalize(normalize(-P) + L);
                    spe += uLightSpecular[i].rgb * pow(max(dot(N, H), 0.0), uMatPower) * f;
                }
            }
            vDiffuse = vec4(clamp(uMatEmissive.rgb + uMatAmbient.rgb * (uGlobalAmbient.rgb + amb) + cd.rgb * dif, 0.0, 1.0), cd.a);
            vSpecular = vec4(clamp(cs.rgb * spe, 0.0, 1.0), cs.a);
        } else {
            vDiffuse = diffuse;
            vSpecular = specular;
        }
    }
    vTex0 = uTexIndex0 == 1 ? aTex1 : aTex0;
    vTex1 = uTexIndex1 == 0 ? aTex0 : aTex1;
}
)";

const char* kFfFragment = R"(
#version 120
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uKey0;
uniform sampler2D uKey1;
uniform int uHasTex0;
uniform int uHasTex1;
uniform int uHasKey0;
uniform int uHasKey1;
uniform int uColorKeyEnable;
uniform int uColorOp[2];
uniform int uColorArg1[2];
uniform int uColorArg2[2];
uniform int uAlphaOp[2];
uniform int uAlphaArg1[2];
uniform int uAlphaArg2[2];
uniform vec4 uTFactor;
uniform int uSpecularEnable;
uniform int uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
varying vec4 vDiffuse;
varying vec4 vSpecular;
varying vec2 vTex0;
varying vec2 vTex1;

vec4 Arg(int a, vec4 cur, vec4 tex)
{
    int sel = int(mod(float(a), 16.0));
    vec4 v = sel == 0 ? vDiffuse : sel == 1 ? cur : sel == 2 ? tex : sel == 3 ? uTFactor : vSpecular;
    if (mod(floor(float(a) / 32.0), 2.0) == 1.0)
        v = v.aaaa;
    if (mod(floor(float(a) / 16.0), 2.0) == 1.0)
        v = vec4(1.0) - v;
    return v;
}

vec4 Op(int op, vec4 a1, vec4 a2, vec4 cur, vec4 tex)
{
    vec4 r;
    if (op == 2) r = a1;
    else if (op == 3) r = a2;
    else if (op == 4) r = a1 * a2;
    else if (op == 5) r = 2.0 * a1 * a2;
    else if (op == 6) r = 4.0 * a1 * a2;
    else if (op == 7) r = a1 + a2;
    else if (op == 8) r = a1 + a2 - 0.5;
    else if (op == 9) r = 2.0 * (a1 + a2 - 0.5);
    else if (op == 10) r = a1 - a2;
    else if (op == 11) r = a1 + a2 - a1 * a2;
    else if (op == 12) r = mix(a2, a1, vDiffuse.a);
    else if (op == 13) r = mix(a2, a1, tex.a);
    else if (op == 14) r = mix(a2, a1, uTFactor.a);
    else if (op == 16) r = mix(a2, a1, cur.a);
    else r = a1;
    return clamp(r, 0.0, 1.0);
}

vec4 Stage(int s, vec4 cur, vec4 tex)
{
    vec3 rgb = Op(uColorOp[s], Arg(uColorArg1[s], cur, tex), Arg(uColorArg2[s], cur, tex), cur, tex).rgb;
    float a = uAlphaOp[s] == 1 ? cur.a : Op(uAlphaOp[s], Arg(uAlphaArg1[s], cur, tex), Arg(uAlphaArg2[s], cur, tex), cur, tex).a;
    return vec4(rgb, a);
}

bool Compare(int f, float a, float ref)
{
    if (f == 1) return false;
    if (f == 2) return a < ref;
    if (f == 3) return a == ref;
    if (f == 4) return a <= ref;
    if (f == 5) return a > ref;
    if (f == 6) return a != ref;
    if (f == 7) return a >= ref;
    return true;
}

void main()
{
    vec4 cur = vDiffuse;
    if (uColorOp[0] != 1) {
        vec4 t0 = uHasTex0 == 1 ? texture2D(uTex0, vTex0) : vec4(1.0);
        if (uColorKeyEnable == 1 && uHasKey0 == 1 && texture2D(uKey0, vTex0).a > 0.5)
            discard;
        cur = Stage(0, cur, t0);
        if (uColorOp[1] != 1) {
            vec4 t1 = uHasTex1 == 1 ? texture2D(uTex1, vTex1) : vec4(1.0);
            if (uColorKeyEnable == 1 && uHasKey1 == 1 && texture2D(uKey1, vTex1).a > 0.5)
                discard;
            cur = Stage(1, cur, t1);
        }
    }
    if (uSpecularEnable == 1)
        cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);
    if (uAlphaTest == 1 && !Compare(uAlphaFunc, floor(cur.a * 255.0 + 0.5), uAlphaRef))
        discard;
    gl_FragColor = cur;
}
)";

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

GLuint Link(const char* vs, const char* fs)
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
    m_ffProg = Link(kFfVertex, kFfFragment);
    m_quadProg = Link(kQuadVertex, kQuadFragment);
    if (!m_ffProg || !m_quadProg)
        return false;
    GLuint p = m_ffProg;
    auto U = [p](const char* n) { return glGetUniformLocation(p, n); };
    m_ff = FfUniforms{U("uWorldView"), U("uProj"), U("uNormalMat"), U("uPreTransformed"), U("uViewport"), U("uPixel"),
                      U("uHasNormal"), U("uHasDiffuse"), U("uHasSpecular"), U("uLighting"), U("uSpecularEnable"),
                      U("uGlobalAmbient"), U("uMatDiffuse"), U("uMatAmbient"), U("uMatSpecular"), U("uMatEmissive"),
                      U("uMatPower"), U("uNumLights"), U("uLightType"), U("uLightDiffuse"), U("uLightSpecular"),
                      U("uLightAmbient"), U("uLightPos"), U("uLightDir"), U("uLightAtt"), U("uLightSpot"),
                      {U("uTexIndex0"), U("uTexIndex1")}, {U("uTex0"), U("uTex1")}, {U("uKey0"), U("uKey1")},
                      {U("uHasTex0"), U("uHasTex1")}, {U("uHasKey0"), U("uHasKey1")}, U("uColorKeyEnable"),
                      U("uColorOp"), U("uColorArg1"), U("uColorArg2"), U("uAlphaOp"), U("uAlphaArg1"), U("uAlphaArg2"),
                      U("uTFactor"), U("uAlphaTest"), U("uAlphaFunc"), U("uAlphaRef")};
    glUseProgram(m_ffProg);
    // Units: 0 and 1 the stage textures, 2 and 3 their key masks.
    glUniform1i(m_ff.tex[0], 0);
    glUniform1i(m_ff.tex[1], 1);
    glUniform1i(m_ff.key[0], 2);
    glUniform1i(m_ff.key[1], 3);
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
        glDeleteProgram(m_ffProg);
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
}

CGfxContext::Scope::~Scope() = default;

void CGfxContext::Register(IDirectDrawSurface7* s)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_surfaces.insert(s);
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
