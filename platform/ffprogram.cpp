/*
 * Writes GLSL 1.20 shaders for a given combination of fixed-function state, links them and caches
 * the result. Get looks the variant up by its bytes; on a miss VertexSource and FragmentSource
 * assemble the text, with each state choice made while writing it, and Get then records the
 * uniform locations and assigns the sampler units. The two sources must agree on their varyings,
 * and Get must agree with both on the uniform names. Get and DeleteAll make GL calls, so both need
 * a current context.
 */
#include "platform/ffprogram.h"

#include "platform/gfxcontext.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3;

// ---- the vertex program ----

std::string VertexSource(const FfVariant& v)
{
    std::string s = R"(#version 120
attribute vec4 aPos;
attribute vec3 aNormal;
attribute vec4 aDiffuse;
attribute vec4 aSpecular;
attribute vec2 aTex0;
attribute vec2 aTex1;
uniform mat4 uWorldView;
uniform mat4 uProj;
uniform mat3 uNormalMat;
uniform vec4 uViewport;
uniform vec2 uPixel;
varying vec4 vDiffuse;
varying vec4 vSpecular;
varying vec2 vTex0;
varying vec2 vTex1;
)";
    // With lighting on but no lights, the arrays are left out, since GLSL does not allow a size of
    // zero; the ambient and emissive terms are still computed.
    const bool lit = v.lighting && v.lightCount;
    if (v.lighting) {
        s += "uniform vec4 uGlobalAmbient;\nuniform vec4 uMatDiffuse;\nuniform vec4 uMatAmbient;\n"
             "uniform vec4 uMatSpecular;\nuniform vec4 uMatEmissive;\nuniform float uMatPower;\n";
    }
    if (lit) {
        const std::string n = "[" + std::to_string(v.lightCount) + "];\n";
        for (const char* decl : {"vec4 uLightDiffuse", "vec4 uLightSpecular", "vec4 uLightAmbient", "vec3 uLightPos",
                                 "vec3 uLightDir", "vec4 uLightAtt", "vec3 uLightSpot"})
            s += std::string("uniform ") + decl + n;
    }
    s += "void main()\n{\n";
    // The swizzle puts colours that arrive with blue first back into red, green, blue, alpha
    // order. Without a vertex colour, diffuse is white and specular is zero.
    s += v.hasDiffuse ? "    vec4 diffuse = aDiffuse.bgra;\n" : "    vec4 diffuse = vec4(1.0);\n";
    s += v.hasSpecular ? "    vec4 specular = aSpecular.bgra;\n" : "    vec4 specular = vec4(0.0);\n";
    // These positions are already in pixels, with 1/w in the fourth component. Multiplying by w
    // cancels GL's own divide but keeps interpolation perspective-correct. In an 800-pixel
    // viewport at 0, x = 399.5 maps to 0. Depth goes from 0..1 to -1..1, and the top row lands at
    // y = -1.
    if (v.preTransformed) {
        s += R"(    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z, (aPos.y + 0.5 - uViewport.y) / uViewport.w) * 2.0 - 1.0;
    gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);
    vDiffuse = diffuse;
    vSpecular = specular;
)";
    } else {
        // Converts Direct3D clip space to GL's: depth 0..w becomes -w..w, and y is flipped so the
        // top of the picture lands at -1 as in the other branch. The uPixel shift is multiplied by
        // w so that the divide leaves the same offset at every depth.
        s += R"(    vec3 P = (uWorldView * vec4(aPos.xyz, 1.0)).xyz;
    vec4 c = uProj * vec4(P, 1.0);
    c.z = 2.0 * c.z - c.w;
    c.y = -c.y;
    c.xy += c.w * uPixel;
    gl_Position = c;
)";
        if (v.lighting) {
            // A zero normal makes every dot product 0, so such vertices get ambient and emissive
            // light but no diffuse or highlight.
            s += v.hasNormal ? "    vec3 N = uNormalMat * aNormal;\n" : "    vec3 N = vec3(0.0);\n";
            s += v.hasDiffuse ? "    vec4 cd = diffuse;\n" : "    vec4 cd = uMatDiffuse;\n";
            s += v.hasSpecular ? "    vec4 cs = specular;\n" : "    vec4 cs = uMatSpecular;\n";
            s += "    vec3 amb = vec3(0.0);\n    vec3 dif = vec3(0.0);\n    vec3 spe = vec3(0.0);\n"
                 "    vec3 L;\n    float f;\n    float nl;\n";
            // The loop is unrolled into the source, one block per light with a constant index, so
            // each block holds only the code for its light's type.
            for (int i = 0; i < v.lightCount; ++i) {
                const std::string k = "[" + std::to_string(i) + "]";
                // This text is shared by all light types and relies on L, the direction towards
                // the light, and f, the attenuation, being set before it.
                std::string shade = "        amb += uLightAmbient" + k + ".rgb * f;\n"
                                    "        nl = max(dot(N, L), 0.0);\n"
                                    "        dif += uLightDiffuse" + k + ".rgb * nl * f;\n";
                // The eye sits at the origin of view space, so -P points to it, and its sum with L
                // gives the half vector. The nl test keeps highlights off faces turned away from
                // the light.
                if (v.specular)
                    shade += "        if (uMatPower > 0.0 && nl > 0.0)\n"
                             "            spe += uLightSpecular" + k +
                             ".rgb * pow(max(dot(N, normalize(normalize(-P) + L)), 0.0), uMatPower) * f;\n";
                // A directional light has no position, so distance, range and cone do not apply.
                // The others go on to the code below, which guards against a zero distance and a
                // zero attenuation sum.
                if (v.lightType[i] == kLightDirectional) {
                    s += "    {\n        L = -uLightDir" + k + ";\n        f = 1.0;\n" + shade + "    }\n";
                    continue;
                }
                // Beyond its range a light adds nothing, its ambient included.
                s += "    {\n        vec3 d = uLightPos" + k + " - P;\n        float dist = length(d);\n"
                     "        if (!(dist > uLightAtt" + k + ".w)) {\n"
                     "        L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
                     "        float den = uLightAtt" + k + ".x + uLightAtt" + k + ".y * dist + uLightAtt" + k +
                     ".z * dist * dist;\n"
                     "        f = den > 0.0 ? 1.0 / den : 1.0;\n";
                // Here x and y hold the cosines of the inner and outer cone and z the falloff.
                // With x = 0.9, y = 0.7 and z = 1, a rho of 0.8 halves the light. The division is
                // reached only when y < rho <= x, so it cannot be by zero.
                if (v.lightType[i] == kLightSpot)
                    s += "        float rho = dot(-L, uLightDir" + k + ");\n"
                         "        if (rho <= uLightSpot" + k + ".y)\n            f = 0.0;\n"
                         "        else if (rho <= uLightSpot" + k + ".x)\n"
                         "            f *= pow((rho - uLightSpot" + k + ".y) / (uLightSpot" + k + ".x - uLightSpot" +
                         k + ".y), uLightSpot" + k + ".z);\n";
                s += shade + "        }\n    }\n";
            }
            // Alpha comes from the diffuse colour alone; the lights change only rgb.
            s += "    vDiffuse = vec4(clamp(uMatEmissive.rgb + uMatAmbient.rgb * (uGlobalAmbient.rgb + amb) + cd.rgb * "
                 "dif, 0.0, 1.0), cd.a);\n"
                 "    vSpecular = vec4(clamp(cs.rgb * spe, 0.0, 1.0), cs.a);\n";
        } else {
            s += "    vDiffuse = diffuse;\n    vSpecular = specular;\n";
        }
    }
    s += v.stage[0].texSet ? "    vTex0 = aTex1;\n" : "    vTex0 = aTex0;\n";
    s += v.stage[1].texSet ? "    vTex1 = aTex1;\n" : "    vTex1 = aTex0;\n";
    s += "}\n";
    return s;
}

// ---- the fragment program ----

// An argument: its selector's value, the alpha replicated (0x20), then complemented (0x10).
std::string Arg(uint8_t a, const std::string& tex)
{
    // The null slot belongs to the stage's texture, whose variable name differs per stage, and
    // must not reach the string constructor. A selector above 4 would read past the table, so
    // arguments must arrive normalised.
    static const char* kSel[] = {"vDiffuse", "cur", nullptr, "uTFactor", "vSpecular"};
    const int sel = a & 0x0F;
    std::string x = sel == 2 ? tex : kSel[sel];
    // For example, 0x32 with texture t0 becomes (vec4(1.0) - t0.aaaa). The parentheses let Op
    // splice the text into products and differences without changing its meaning.
    if (a & 0x20)
        x += ".aaaa";
    if (a & 0x10)
        x = "(vec4(1.0) - " + x + ")";
    return x;
}

std::string Op(uint8_t op, uint8_t arg1, uint8_t arg2, const std::string& tex)
{
    const std::string a1 = Arg(arg1, tex), a2 = Arg(arg2, tex);
    std::string r;
    switch (op) {
    case 3: r = a2; break;
    case 4: r = a1 + " * " + a2; break;
    case 5: r = "2.0 * " + a1 + " * " + a2; break;
    case 6: r = "4.0 * " + a1 + " * " + a2; break;
    case 7: r = a1 + " + " + a2; break;
    case 8: r = a1 + " + " + a2 + " - 0.5"; break;
    case 9: r = "2.0 * (" + a1 + " + " + a2 + " - 0.5)"; break;
    case 10: r = a1 + " - " + a2; break;
    case 11: r = a1 + " + " + a2 + " - " + a1 + " * " + a2; break;
    // The mix cases weight the first argument by an alpha and the second by the rest; they differ
    // only in whose alpha that is: diffuse, this stage's texture, the constant factor or the
    // previous stage.
    case 12: r = "mix(" + a2 + ", " + a1 + ", vDiffuse.a)"; break;
    case 13: r = "mix(" + a2 + ", " + a1 + ", " + tex + ".a)"; break;
    case 14: r = "mix(" + a2 + ", " + a1 + ", uTFactor.a)"; break;
    case 16: r = "mix(" + a2 + ", " + a1 + ", cur.a)"; break;
    default: r = a1; break;
    }
    return "clamp(" + r + ", 0.0, 1.0)";
}

const char* AlphaCompare(uint8_t f)
{
    // Null means that no test is written. The value 1 also ends up here, so the caller has to
    // handle it beforehand.
    switch (f) {
    case 2: return "<";
    case 3: return "==";
    case 4: return "<=";
    case 5: return ">";
    case 6: return "!=";
    case 7: return ">=";
    default: return nullptr;
    }
}

std::string FragmentSource(const FfVariant& v)
{
    std::string s = "#version 120\nuniform vec4 uTFactor;\nuniform float uAlphaRef;\n"
                    "varying vec4 vDiffuse;\nvarying vec4 vSpecular;\nvarying vec2 vTex0;\nvarying vec2 vTex1;\n";
    // Samplers are declared only for stages that use them; with no stages at all, the output
    // starts as the plain diffuse colour.
    for (int i = 0; i < v.stageCount; ++i) {
        const std::string n = std::to_string(i);
        if (v.stage[i].hasTex)
            s += "uniform sampler2D uTex" + n + ";\n";
        if (v.stage[i].keyed)
            s += "uniform sampler2D uKey" + n + ";\n";
    }
    s += "void main()\n{\n    vec4 cur = vDiffuse;\n    vec4 next;\n";
    for (int i = 0; i < v.stageCount; ++i) {
        const FfStage& st = v.stage[i];
        const std::string n = std::to_string(i), tex = "t" + n;
        s += "    vec4 " + tex + (st.hasTex ? " = texture2D(uTex" + n + ", vTex" + n + ");\n" : " = vec4(1.0);\n");
        // The key mask is sampled at the same coordinates as the texture, and a hit drops the
        // pixel whatever later stages would do.
        if (st.keyed)
            s += "    if (texture2D(uKey" + n + ", vTex" + n + ").a > 0.5)\n        discard;\n";
        // Colour and alpha both read cur as the previous stage left it; cur is replaced once both
        // are done.
        s += "    next.rgb = " + Op(st.colorOp, st.colorArg1, st.colorArg2, tex) + ".rgb;\n";
        s += st.alphaOp == 1 ? "    next.a = cur.a;\n"
                             : "    next.a = " + Op(st.alphaOp, st.alphaArg1, st.alphaArg2, tex) + ".a;\n";
        s += "    cur = next;\n";
    }
    // The highlight is added after the last stage and touches only rgb, so the alpha test below
    // sees the stages' alpha.
    if (v.specular)
        s += "    cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    // A value of 1 rejects every pixel. Otherwise alpha is rounded to a whole step of 0..255
    // before comparing, so 0.5 becomes 128 and uAlphaRef has to be on the same scale.
    if (v.alphaFunc == 1)
        s += "    discard;\n";
    else if (const char* cmp = AlphaCompare(v.alphaFunc))
        s += "    if (!(floor(cur.a * 255.0 + 0.5) " + std::string(cmp) + " uAlphaRef))\n        discard;\n";
    s += "    gl_FragColor = cur;\n}\n";
    return s;
}

}  // namespace

size_t CFfPrograms::Hash::operator()(const FfVariant& v) const
{
    // Hashing raw bytes works only because the struct has no padding, whose contents could differ
    // between equal variants; the static_assert on its size guards this when fields are added.
    uint8_t bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return size_t(h);
}

FfProgram* CFfPrograms::Get(const FfVariant& v)
{
    auto it = m_programs.find(v);
    // A variant that failed to build stays in the map with program 0, so later draws get null at
    // once instead of compiling again.
    if (it != m_programs.end())
        return it->second->program ? it->second.get() : nullptr;
    auto p = std::make_unique<FfProgram>();
    p->program = LinkProgram(VertexSource(v).c_str(), FragmentSource(v).c_str());
    // The pointer is taken before ownership moves into the map. The object lives on the heap, so
    // the address stays valid as the map grows, until DeleteAll.
    FfProgram* out = p.get();
    m_programs.emplace(v, std::move(p));
    if (!out->program)
        return nullptr;
    const GLuint prog = out->program;
    // A uniform that the variant does not use has location -1, which the glUniform calls silently
    // ignore, so no case needs checking here.
    auto U = [prog](const char* n) { return glGetUniformLocation(prog, n); };
    out->u = FfUniforms{U("uWorldView"),    U("uProj"),          U("uNormalMat"),    U("uViewport"),
                        U("uPixel"),        U("uGlobalAmbient"), U("uLightDiffuse"), U("uLightSpecular"),
                        U("uLightAmbient"), U("uLightPos"),      U("uLightDir"),     U("uLightAtt"),
                        U("uLightSpot"),    U("uMatDiffuse"),    U("uMatAmbient"),   U("uMatSpecular"),
                        U("uMatEmissive"),  U("uMatPower"),      U("uTFactor"),      U("uAlphaRef")};
    // glUniform1i writes to the program in use, so the new one is bound briefly and the caller's
    // is put back. The units never change afterwards: textures on 8 and 9, key masks on 10 and 11.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(prog);
    for (GLuint i = 0; i < 2; ++i) {
        glUniform1i(U(i ? "uTex1" : "uTex0"), GLint(kFfUnitTex0 + i));
        glUniform1i(U(i ? "uKey1" : "uKey0"), GLint(kFfUnitKey0 + i));
    }
    glUseProgram(GLuint(current));
    return out;
}

void CFfPrograms::DeleteAll()
{
    // Failed variants hold no GL program and are skipped. Clearing the map also frees the
    // FfProgram objects, so pointers obtained from Get must not be used after this; the next Get
    // builds anew.
    for (auto& [variant, p] : m_programs)
        if (p->program)
            glDeleteProgram(p->program);
    m_programs.clear();
}
