/*
 * Sets states and draws primitives on an IDirect3DDevice7, reads the back buffer back and compares
 * the pixels with colours worked out on the CPU. Most tests take their device and drawing helpers
 * from the D3DTest fixture, while CRecordingDevice stands in for a device when calling code itself
 * is under test. Device state lasts from one draw to the next inside a test, so the order of the
 * calls matters and a block often relies on what an earlier one left set. Expected colours come
 * from formulas written out here (lighting, blend factors, stage operations) or, for the frame
 * test, from a fresh device that replays the same states. Tolerances allow for rounding and the
 * limited precision of the 16-bit target.
 */
#include "tests/platform/d3d_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Packs four 0..1 channels into 0xAARRGGBB, rounding to the nearest step. Argb(1, 0.25, 0.5, 0.75)
// gives 255, 64, 128 and 191, that is 0xFF4080BF.
DWORD Argb(float a, float r, float g, float b)
{
    // The clamp comes before the scaling because a value above 1 would need more than eight bits
    // and spill into the neighbouring channel once shifted.
    auto c = [](float v) { return DWORD(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

struct V3 {
    float x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len(V3 a) { return std::sqrt(Dot(a, a)); }
// The vector must have a length above zero, since the components are divided by it. Light
// directions passed in here are non-zero, and no light sits exactly on a sampled vertex.
V3 Norm(V3 a)
{
    float l = Len(a);
    return {a.x / l, a.y / l, a.z / l};
}

// Direct3D 7's vertex lighting (no specular), evaluated on the CPU for one vertex.
std::array<float, 3> LightVertex(const std::vector<D3DLIGHT7>& lights, const D3DMATERIAL7& m, D3DCOLOR ambient, V3 p, V3 n)
{
    // The global ambient is unpacked from 0x00RRGGBB into 0..1 floats in r, g, b order, so index c
    // means the same channel here as in the light and material arrays below. 0x30 becomes 48 /
    // 255, about 0.19.
    float ga[3] = {((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f, (ambient & 0xFF) / 255.0f};
    // Ambient and diffuse light are summed apart because different material colours multiply them
    // at the end.
    float amb[3] = {0, 0, 0}, dif[3] = {0, 0, 0};
    for (const D3DLIGHT7& l : lights) {
        V3 L;
        float f = 1.0f;
        if (l.dltType == D3DLIGHT_DIRECTIONAL) {
            V3 d = Norm({l.dvDirection.x, l.dvDirection.y, l.dvDirection.z});
            // L points from the surface to the light, so the direction in which the light travels
            // is negated. A directional light uses neither its position nor its range, and f stays
            // 1.
            L = {-d.x, -d.y, -d.z};
        } else {
            V3 toLight = Sub({l.dvPosition.x, l.dvPosition.y, l.dvPosition.z}, p);
            float dist = Len(toLight);
            // A vertex beyond the range loses the whole light, its ambient part included; one
            // exactly at the range is still lit. With pointQuad at (20, 20, -30) and range 70, the
            // point (90, 40, 0) is about 78.7 away and is skipped, while (64, 48, 0) at about 60.2
            // counts.
            if (dist > l.dvRange)
                continue;
            L = Norm(toLight);
            // The three attenuation terms must not sum to zero, which is why Light() starts
            // dvAttenuation0 at 1. The factor may exceed 1: pointLinear straight above a point 40
            // away gives 1 / (0.2 + 0.4), about 1.67, and the final clamp takes care of the
            // excess.
            f = 1.0f / (l.dvAttenuation0 + l.dvAttenuation1 * dist + l.dvAttenuation2 * dist * dist);
            if (l.dltType == D3DLIGHT_SPOT) {
                V3 d = Norm({l.dvDirection.x, l.dvDirection.y, l.dvDirection.z});
                // rho is the cosine between the spot's axis and the ray from the light to the
                // vertex; the minus sign turns L round to follow that ray. Theta and phi are full
                // cone angles, hence the halves. Cosines shrink as angles grow, so the inner cone
                // has the larger limit ct.
                float rho = -Dot(L, d), ct = std::cos(l.dvTheta / 2), cp = std::cos(l.dvPhi / 2);
                // Full light inside the inner cone, none outside the outer one, a power curve
                // between. For theta 0.6 and phi 1.4 the limits are about 0.955 and 0.765; the
                // point (90, 40, 0) under the spot has rho near 0.878, which gives about 0.60 with
                // falloff 1 and about 0.21 with falloff 3. The division is reached only when rho
                // lies between the limits, so equal cones do not divide by zero.
                f *= rho > ct ? 1.0f : rho <= cp ? 0.0f : std::pow((rho - cp) / (ct - cp), l.dvFalloff);
            }
        }
        // A surface turned away from the light gets no diffuse light instead of a negative amount
        // that would darken the other lights. Its share of the light's ambient colour remains.
        float nl = std::max(0.0f, Dot(n, L));
        // The colours are indexed as arrays from their r member, which relies on r, g and b being
        // adjacent floats in that order.
        const float* la = &l.dcvAmbient.r;
        const float* ld = &l.dcvDiffuse.r;
        for (int c = 0; c < 3; ++c) {
            // The light's ambient colour is scaled by attenuation and spot cone but not by the
            // angle to the normal.
            amb[c] += la[c] * f;
            dif[c] += ld[c] * nl * f;
        }
    }
    const float* me = &m.dcvEmissive.r;
    const float* ma = &m.dcvAmbient.r;
    const float* md = &m.dcvDiffuse.r;
    // Clamping happens once, after all lights are summed, so the result is the saturated vertex
    // colour that the rasteriser then interpolates. For the plain directional scene red is 0.05 +
    // 0.9 * 0.8 = 0.77 and green is 0.8 * 0.4 = 0.32.
    std::array<float, 3> out;
    for (int c = 0; c < 3; ++c)
        out[c] = std::clamp(me[c] + ma[c] * (ga[c] + amb[c]) + md[c] * dif[c], 0.0f, 1.0f);
    return out;
}

// Builds a light without distance falloff and with a range far beyond the scenes used here.
// Everything not passed in stays zero, so a spot light needs its cone angles set by the caller,
// and ambient or specular light has to be added explicitly.
D3DLIGHT7 Light(D3DLIGHTTYPE type, V3 pos, V3 dir, std::array<float, 3> diffuse)
{
    D3DLIGHT7 l{};
    l.dltType = type;
    l.dcvDiffuse = {diffuse[0], diffuse[1], diffuse[2], 0};
    l.dvPosition = {pos.x, pos.y, pos.z};
    l.dvDirection = {dir.x, dir.y, dir.z};
    l.dvRange = 1000.0f;
    l.dvAttenuation0 = 1.0f;
    return l;
}

}  // namespace

// Each light type, its attenuation, range and spot cone against the CPU formula, at sample points
// drawn as small triangles facing the camera.
TEST_F(D3DTest, LightsMatchTheDirect3DLightingEquation)
{
    struct Scene {
        const char* name;
        std::vector<D3DLIGHT7> lights;
        D3DCOLOR ambient;
    };
    D3DLIGHT7 dirStraight = Light(D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, {0.8f, 0.4f, 0.2f});
    // The direction need not be unit length, so this also checks normalisation: against a normal
    // of (0, 0, -1) the diffuse factor must be about 0.707, not 1.
    D3DLIGHT7 dirSlant = Light(D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {1, 0, 1}, {1.0f, 1.0f, 1.0f});
    D3DLIGHT7 pointLinear = Light(D3DLIGHT_POINT, {64, 48, -40}, {0, 0, 1}, {1.0f, 0.9f, 0.6f});
    pointLinear.dvAttenuation0 = 0.2f;
    pointLinear.dvAttenuation1 = 0.01f;
    D3DLIGHT7 pointQuad = Light(D3DLIGHT_POINT, {20, 20, -30}, {0, 0, 1}, {1.0f, 1.0f, 1.0f});
    pointQuad.dvAttenuation0 = 0.5f;
    pointQuad.dvAttenuation2 = 0.0002f;
    pointQuad.dvRange = 70.0f;  // the far samples lie beyond it
    pointQuad.dcvAmbient = {0.2f, 0.1f, 0.0f, 0};
    D3DLIGHT7 spot = Light(D3DLIGHT_SPOT, {64, 48, -50}, {0, 0, 1}, {1.0f, 1.0f, 1.0f});
    spot.dvTheta = 0.6f;
    spot.dvPhi = 1.4f;
    spot.dvFalloff = 1.0f;
    // Copied after the cone is set, so both spots share their angles and differ in falloff and
    // attenuation alone.
    D3DLIGHT7 spotSteep = spot;
    spotSteep.dvFalloff = 3.0f;
    spotSteep.dvAttenuation0 = 0.5f;
    spotSteep.dvAttenuation1 = 0.005f;
    const Scene scenes[] = {
        {"directional", {dirStraight}, 0},
        {"slanted directional with ambient", {dirSlant}, 0x00303030},
        {"point, linear attenuation", {pointLinear}, 0},
        {"point, quadratic attenuation, range, light ambient", {pointQuad}, 0x00101010},
        {"spot", {spot}, 0},
        {"spot, falloff 3, attenuated", {spotSteep}, 0},
        {"two lights", {dirSlant, pointLinear}, 0},
    };
    D3DMATERIAL7 mat{};
    mat.dcvDiffuse = {0.9f, 0.8f, 1.0f, 1.0f};
    mat.dcvAmbient = {1.0f, 1.0f, 1.0f, 1.0f};
    mat.dcvEmissive = {0.05f, 0.0f, 0.0f, 0.0f};
    // The points are spread so that the positional lights meet different cases: directly below the
    // light, part way out, in the spot's soft edge and outside its cone or range. All lie in the z
    // = 0 plane and face the camera through the shared normal.
    const V3 samples[] = {{64, 48, 0}, {40, 48, 0}, {90, 40, 0}, {20, 20, 0}, {110, 80, 0}, {64, 20, 0}, {76, 60, 0}};
    const V3 normal = {0, 0, -1};
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        ClearAll(0);
        ASSERT_EQ(m_pDev->SetMaterial(&mat), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRENDERSTATE_AMBIENT, s.ambient), D3D_OK);
        // Lights stay enabled from one scene to the next, so the slots are switched off first.
        // Otherwise the second light of a scene could leak into a later one. The scenes fill slots
        // 0 and 1 at most.
        for (DWORD i = 0; i < 4; ++i)
            m_pDev->LightEnable(i, FALSE);
        for (DWORD i = 0; i < s.lights.size(); ++i) {
            ASSERT_EQ(m_pDev->SetLight(i, &s.lights[i]), D3D_OK);
            ASSERT_EQ(m_pDev->LightEnable(i, TRUE), D3D_OK);
        }
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        for (const V3& p : samples) {
            // The corners run clockwise on screen, the winding that the default cull mode keeps.
            // The triangle is small but still covers the centre of the sampled pixel, and it stays
            // clear of the other samples.
            NVertex v[3] = {{p.x - 1.5f, p.y - 1.5f, 0, normal.x, normal.y, normal.z, 0, 0},
                            {p.x + 1.5f, p.y - 1.5f, 0, normal.x, normal.y, normal.z, 0, 0},
                            {p.x, p.y + 1.5f, 0, normal.x, normal.y, normal.z, 0, 0}};
            ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, kFvfN, v, 3, 0), D3D_OK);
        }
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        for (const V3& p : samples) {
            // Gouraud shading: the pixel centre interpolates the three vertex colours.
            const V3 corner[3] = {{p.x - 1.5f, p.y - 1.5f, 0}, {p.x + 1.5f, p.y - 1.5f, 0}, {p.x, p.y + 1.5f, 0}};
            // Horizontally the weights give 0.25 * -1.5 + 0.25 * 1.5 = 0, and vertically 2 * 0.25
            // * -1.5 + 0.5 * 1.5 = 0, so they land exactly on p. Lighting must be evaluated at the
            // corners and then mixed, since evaluating it at p would give a different value near a
            // light.
            const float w[3] = {0.25f, 0.25f, 0.5f};  // barycentric weights of the centre point
            std::array<float, 3> want = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                auto c = LightVertex(s.lights, mat, s.ambient, corner[k], normal);
                for (int ch = 0; ch < 3; ++ch)
                    want[ch] += w[k] * c[ch];
            }
            std::string at = "sample " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
            ExpectNear(Px(int(p.x), int(p.y)), want[0], want[1], want[2], 4, at.c_str());
        }
    }
    // The last scene put the slanted directional light in slot 0, so that type must come back.
    // Slot 40 was given no light, and asking for it must fail.
    D3DLIGHT7 back{};
    ASSERT_EQ(m_pDev->GetLight(0, &back), D3D_OK);
    EXPECT_EQ(back.dltType, D3DLIGHT_DIRECTIONAL);
    EXPECT_NE(m_pDev->GetLight(40, &back), D3D_OK);
}

TEST_F(D3DTest, EveryBlendFactorAgainstTheBlendEquation)
{
    // S is the source colour with its alpha last, B the background that the clear leaves behind.
    // The channel values differ from each other so that a mixed-up channel or factor shows in the
    // result.
    const float S[4] = {0.8f, 0.4f, 0.2f, 0.6f}, B[3] = {0.25f, 0.5f, 0.75f};
    auto factor = [&](DWORD code, int c) -> float {
        switch (code) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 1;
        case D3DBLEND_SRCCOLOR: return S[c];
        case D3DBLEND_INVSRCCOLOR: return 1 - S[c];
        case D3DBLEND_SRCALPHA: return S[3];
        case D3DBLEND_INVSRCALPHA: return 1 - S[3];
        case D3DBLEND_DESTALPHA: return 1;  // a 16-bit back buffer reads alpha 1
        case D3DBLEND_INVDESTALPHA: return 0;
        case D3DBLEND_DESTCOLOR: return B[c];
        case D3DBLEND_INVDESTCOLOR: return 1 - B[c];
        // The factor is the smaller of source alpha and one minus destination alpha. With
        // destination alpha 1 that is min(0.6, 0) = 0, so the source adds nothing.
        case D3DBLEND_SRCALPHASAT: return std::min(S[3], 1.0f - 1.0f);
        }
        // Reached only for a code the switch does not list; a negative factor then makes the
        // expected colour wrong instead of passing quietly.
        return -1;
    };
    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    // Untextured: the missing texture reads opaque white, so the alpha comes from the diffuse.
    m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    for (DWORD code = D3DBLEND_ZERO; code <= D3DBLEND_SRCALPHASAT; ++code) {
        for (int side = 0; side < 2; ++side) {
            if (side == 1 && code == D3DBLEND_SRCALPHASAT)
                continue;  // a source-only factor
            // Side 0 tries the code as source factor against a fixed INVSRCALPHA, side 1 as
            // destination factor against a fixed ONE. With SRCALPHA on side 0, red becomes 0.8 *
            // 0.6 + 0.25 * 0.4 = 0.58.
            DWORD src = side == 0 ? code : D3DBLEND_ONE, dst = side == 0 ? D3DBLEND_INVSRCALPHA : code;
            SCOPED_TRACE(testing::Message() << "src " << src << " dst " << dst);
            // Blending reads what is already in the target, so the background must be laid down
            // again for each combination.
            ClearAll(Argb(1, B[0], B[1], B[2]));
            m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
            m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, dst);
            DrawTLRect(10, 10, 40, 40, Argb(S[3], S[0], S[1], S[2]));
            float want[3];
            for (int c = 0; c < 3; ++c)
                want[c] = S[c] * factor(src, c) + B[c] * factor(dst, c);
            ExpectNear(Px(20, 20), want[0], want[1], want[2], 3, "blended");
        }
    }
}

// The UI's blending: texture alpha times the texture factor's alpha.
TEST_F(D3DTest, TextureFactorAlphaScalesTheTextureAlpha)
{
    // Three texels are opaque white and the last is white with its alpha bit clear. Only alpha can
    // therefore explain a difference between the two pixels sampled below.
    IDirectDrawSurface7* tex = MakeTexture(2, 2, EPixelFormat::A1R5G5B5, {0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF});
    ClearAll(0);
    m_pDev->SetTexture(0, tex);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Just the alpha byte matters, because the factor feeds the alpha operation and not the colour
    // one. 0x80 is 128 / 255, so opaque white over black ends near 0.5, while the transparent
    // texel gives 0 * 0.5 and leaves the background.
    m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x80000000u);
    m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    DrawTLRect(0, 0, 40, 40, 0xFFFFFFFFu);
    ExpectNear(Px(5, 5), 0.5f, 0.5f, 0.5f, 3, "opaque texel at half factor");
    ExpectNear(Px(30, 30), 0, 0, 0, 3, "transparent texel");
    // Changing the factor alone must reach the next draw, with no other state touched in between.
    // The clear is needed because the second quad would otherwise blend over the first. 0xBE is
    // 190 / 255, about 0.75.
    m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xBE000000u);
    ClearAll(0);
    DrawTLRect(0, 0, 40, 40, 0xFFFFFFFFu);
    ExpectNear(Px(5, 5), 0xBE / 255.0f, 0xBE / 255.0f, 0xBE / 255.0f, 3, "factor 0xBE");
}

// A keyed texel draws neither colour nor depth: what is drawn behind it later still shows.
TEST_F(D3DTest, ColorKeyedTexelsAreDiscardedWithoutDepth)
{
    IDirectDrawSurface7* tex = MakeTexture(2, 1, EPixelFormat::R5G6B5, {0x0000, 0xF800});
    // Low and high bounds are equal, so the key matches the single value 0x0000, the left texel.
    // The right texel, pure red, does not match.
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(tex->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // A dark blue background tells the outcomes apart: blue if nothing drew, black if the key
    // texel drew, green if the later quad did.
    ClearAll(0x00000080);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    m_pDev->SetTexture(0, tex);
    DrawTLRect(0, 0, 64, 32, 0xFFFFFFFFu, 0.2f);
    // With no texture set the stage reads white, so the second quad shows its own green diffuse
    // colour. It reaches the keyed half only if the discarded texels left no depth of 0.2 behind.
    m_pDev->SetTexture(0, nullptr);
    DrawTLRect(0, 0, 64, 32, 0xFF00FF00u, 0.6f);  // farther, drawn later
    ExpectNear(Px(10, 10), 0, 1, 0, 3, "keyed half shows what lies behind");
    ExpectNear(Px(50, 10), 1, 0, 0, 3, "opaque half keeps its depth");
    // With keying off the key colour draws (black) and hides the later quad.
    m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
    ClearAll(0x00000080);
    m_pDev->SetTexture(0, tex);
    DrawTLRect(0, 0, 64, 32, 0xFFFFFFFFu, 0.2f);
    m_pDev->SetTexture(0, nullptr);
    DrawTLRect(0, 0, 64, 32, 0xFF00FF00u, 0.6f);
    ExpectNear(Px(10, 10), 0, 0, 0, 3, "key colour drawn");
    // Without depth testing the later quad wins everywhere.
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    DrawTLRect(0, 0, 64, 32, 0xFF00FF00u, 0.6f);
    ExpectNear(Px(50, 10), 0, 1, 0, 3, "z off");
}

TEST_F(D3DTest, TextureStageOperations)
{
    const WORD texel = 0x6188;  // R5G6B5: r 12, g 12, b 8
    // The expected texture colour comes from the shared converter, whose result holds red in the
    // lowest byte, unlike the D3DCOLOR values elsewhere, which hold blue there.
    uint32_t t = PixelToRgba8(EPixelFormat::R5G6B5, texel);
    const float T[3] = {(t & 0xFF) / 255.0f, ((t >> 8) & 0xFF) / 255.0f, ((t >> 16) & 0xFF) / 255.0f};
    const float D[3] = {0.6f, 0.2f, 0.9f};
    const float F[3] = {0.5f, 1.0f, 0.25f};
    IDirectDrawSurface7* tex = MakeTexture(1, 1, EPixelFormat::R5G6B5, {texel});
    // Each case pairs an operation with its formula for one channel; the first argument is the
    // texture value and the second the diffuse value, matching COLORARG1 and COLORARG2 set below.
    // The formulas do not clamp: ADD on blue gives about 0.26 + 0.9 = 1.16.
    struct Case {
        DWORD op;
        float (*f)(float t, float d);
    } cases[] = {
        {D3DTOP_SELECTARG1, [](float a, float) { return a; }},
        {D3DTOP_SELECTARG2, [](float, float b) { return b; }},
        {D3DTOP_MODULATE, [](float a, float b) { return a * b; }},
        {D3DTOP_MODULATE2X, [](float a, float b) { return 2 * a * b; }},
        {D3DTOP_ADD, [](float a, float b) { return a + b; }},
        {D3DTOP_ADDSIGNED, [](float a, float b) { return a + b - 0.5f; }},
        {D3DTOP_ADDSIGNED2X, [](float a, float b) { return 2 * (a + b - 0.5f); }},
        {D3DTOP_SUBTRACT, [](float a, float b) { return a - b; }},
        {D3DTOP_ADDSMOOTH, [](float a, float b) { return a + b - a * b; }},
        {D3DTOP_DISABLE, [](float, float b) { return b; }},  // the diffuse colour passes
    };
    m_pDev->SetTexture(0, tex);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    m_pDev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op);
        ClearAll(0);
        m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        DrawTLRect(0, 0, 20, 20, Argb(1, D[0], D[1], D[2]));
        ExpectNear(Px(10, 10), c.f(T[0], D[0]), c.f(T[1], D[1]), c.f(T[2], D[2]), 3, "stage 0");
    }
    // Stage 1 works on stage 0's result (CURRENT) with the texture factor.
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The loop above ended with stage 0 disabled, and a disabled stage also ends the chain after
    // it. Stage 0 must therefore be given a real operation again before stage 1 can take part.
    m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    m_pDev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    m_pDev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, Argb(1, F[0], F[1], F[2]));
    ClearAll(0);
    DrawTLRect(0, 0, 20, 20, Argb(1, D[0], D[1], D[2]));
    ExpectNear(Px(10, 10), T[0] * D[0] + F[0], T[1] * D[1] + F[1], T[2] * D[2] + F[2], 3, "stage 1");
    // Complement and alpha replicate modifiers.
    m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Stage 1 now ignores stage 0 and shows one minus the factor: 0.5, 0 and 0.75 for the three
    // channels.
    m_pDev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
    ClearAll(0);
    DrawTLRect(0, 0, 20, 20, Argb(1, D[0], D[1], D[2]));
    ExpectNear(Px(10, 10), 1 - F[0], 1 - F[1], 1 - F[2], 3, "complement");
    // The diffuse alpha is copied into red, green and blue, so the draw below passes 0.4 as alpha
    // and expects an even grey whatever the diffuse colour is.
    m_pDev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE);
    ClearAll(0);
    DrawTLRect(0, 0, 20, 20, Argb(0.4f, D[0], D[1], D[2]));
    ExpectNear(Px(10, 10), 0.4f, 0.4f, 0.4f, 3, "alpha replicate");
}

// Front faces are clockwise on screen; CULLMODE names the winding that is removed.
TEST_F(D3DTest, CullModesRemoveTheNamedWinding)
{
    // Pairs a cull mode with the triangles that should survive it. Two triangles of opposite
    // winding are drawn side by side in the same pass, so a mode that removes both or neither is
    // caught as well.
    struct Case {
        DWORD mode;
        bool cwDrawn, ccwDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << c.mode);
        ClearAll(0);
        m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, c.mode);
        // Both through the transform (x right, y down on screen).
        LVertex cw[3] = {{10, 10, 1, 0xFFFFFFFF, 0, 0}, {40, 10, 1, 0xFFFFFFFF, 0, 0}, {10, 40, 1, 0xFFFFFFFF, 0, 0}};
        // Goes down the left edge first and then across to the right, which is counter-clockwise
        // with y pointing down. The other triangle goes right first.
        LVertex ccw[3] = {{60, 10, 1, 0xFFFFFFFF, 0, 0}, {60, 40, 1, 0xFFFFFFFF, 0, 0}, {90, 10, 1, 0xFFFFFFFF, 0, 0}};
        ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, kFvfL, cw, 3, 0), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, kFvfL, ccw, 3, 0), D3D_OK);
        EXPECT_EQ(Px(15, 15).r > 128, c.cwDrawn);
        EXPECT_EQ(Px(65, 15).r > 128, c.ccwDrawn);
    }
}

// Pre-transformed vertices are screen pixels with integer pixel centres: a quad from 10 to 20
// covers pixels 10..19.
TEST_F(D3DTest, PreTransformedQuadCoversItsPixels)
{
    ClearAll(0);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    DrawTLRect(10, 10, 20, 20, 0xFFFF0000u);
    // Checks the first and last pixel inside the quad and one pixel beyond each of its four sides.
    // A pixel centre exactly on the left or top edge counts as covered, one on the right or bottom
    // edge does not, so neighbouring quads neither overlap nor leave a gap.
    EXPECT_EQ(Px(10, 10).r, 255);
    EXPECT_EQ(Px(19, 19).r, 255);
    EXPECT_EQ(Px(9, 15).r, 0);
    EXPECT_EQ(Px(20, 15).r, 0);
    EXPECT_EQ(Px(15, 20).r, 0);
    EXPECT_EQ(Px(15, 9).r, 0);
}

TEST_F(D3DTest, PointAndLinearFilteringAndAddressModes)
{
    IDirectDrawSurface7* tex = MakeTexture(2, 1, EPixelFormat::R5G6B5, {0x0000, 0xFFFF});
    m_pDev->SetTexture(0, tex);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ClearAll(0);
    DrawTLRect(0, 0, 64, 8, 0xFFFFFFFFu);
    // Two texels over 64 pixels give 32 pixels each. Pixel 31 samples u = 31 / 64, still the black
    // texel, and pixel 32 samples exactly 0.5, the first of the white one. An offset of half a
    // pixel would move this border.
    EXPECT_EQ(Px(31, 4).r, 0);
    EXPECT_EQ(Px(32, 4).r, 255);
    m_pDev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    m_pDev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    // Clamping keeps the outer quarters flat. With wrapping, pixel 8 at u = 0.125 would mix in a
    // quarter of the white texel from the opposite edge and fail the limit below.
    m_pDev->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    ClearAll(0);
    DrawTLRect(0, 0, 64, 8, 0xFFFFFFFFu);
    EXPECT_LE(Px(8, 4).r, 8);
    // Texel centres lie at u 0.25 and 0.75, pixels 16 and 48, and the ramp runs between them.
    // Pixel 32 is half way, so it should be near 128; pixels 8 and 56 lie outside the ramp.
    EXPECT_NEAR(Px(32, 4).r, 128, 8);
    EXPECT_GE(Px(56, 4).r, 247);
    EXPECT_LT(Px(24, 4).r, Px(40, 4).r);
    // Address modes over u 0..2: wrap repeats, mirror reflects.
    m_pDev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    m_pDev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    for (DWORD mode : {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR}) {
        m_pDev->SetTextureStageState(0, D3DTSS_ADDRESSU, mode);
        ClearAll(0);
        DrawTLRect(0, 0, 64, 8, 0xFFFFFFFFu, 0.5f, 2.0f, 1.0f);
        // With u running to 2 each quarter of the rectangle shows one texel. Wrap gives black,
        // white, black, white; mirror turns the second copy round and gives black, white, white,
        // black. The sample is taken in the middle of each quarter, away from the borders.
        const int want[4] = {0, 255, mode == D3DTADDRESS_WRAP ? 0 : 255, mode == D3DTADDRESS_WRAP ? 255 : 0};
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(Px(q * 16 + 8, 4).r, want[q]) << "mode " << mode << " quarter " << q;
    }
}

// Lists, strips, fans and indexed lists of the same quad give the same picture; a second
// coordinate set feeds stage 1; an index past the vertices is refused.
TEST_F(D3DTest, PrimitiveKindsAndVertexFormats)
{
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    const DWORD c = 0xFF20C040u;
    // A strip zigzags from corner to corner while a fan walks round the outline, so the same quad
    // needs two vertex orders. The index list reuses the fan's order and forms the same two
    // triangles.
    LVertex strip[4] = {{10, 10, 1, c, 0, 0}, {30, 10, 1, c, 0, 0}, {10, 30, 1, c, 0, 0}, {30, 30, 1, c, 0, 0}};
    LVertex fan[4] = {{10, 10, 1, c, 0, 0}, {30, 10, 1, c, 0, 0}, {30, 30, 1, c, 0, 0}, {10, 30, 1, c, 0, 0}};
    const WORD idx[6] = {0, 1, 2, 0, 2, 3};
    for (int kind = 0; kind < 3; ++kind) {
        ClearAll(0);
        if (kind == 0)
            ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, kFvfL, strip, 4, 0), D3D_OK);
        else if (kind == 1)
            ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, kFvfL, fan, 4, 0), D3D_OK);
        else
            ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfL, fan, 4, idx, 6, 0), D3D_OK);
        // One point near each corner touches both triangles whichever diagonal splits the quad, so
        // a missing triangle is noticed. The pixel at x = 32 checks that nothing runs past the
        // right edge at 30.
        for (auto [x, y] : {std::pair{11, 11}, std::pair{28, 12}, std::pair{12, 28}, std::pair{28, 28}})
            ExpectNear(Px(x, y), 0x20 / 255.0f, 0xC0 / 255.0f, 0x40 / 255.0f, 2, "quad");
        EXPECT_EQ(Px(32, 20).g, 0);
    }
    // The array has four vertices, so 3 is the last valid index and 4 is the first one past the
    // end.
    const WORD bad[3] = {0, 1, 4};
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfL, fan, 4, bad, 3, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0x1000, fan, 3, 0), D3DERR_INVALIDVERTEXFORMAT);

    // XYZ | NORMAL | TEX2: stage 1 reads the second set through TEXCOORDINDEX 1.
    IDirectDrawSurface7* t0 = MakeTexture(1, 1, EPixelFormat::R5G6B5, {0xFFFF});
    // The left texel is red and the right one blue, while stage 0's texture is plain white.
    // Whatever colour appears is therefore stage 1's choice of texel.
    IDirectDrawSurface7* t1 = MakeTexture(2, 1, EPixelFormat::R5G6B5, {0xF800, 0x001F});
    m_pDev->SetTexture(0, t0);
    m_pDev->SetTexture(1, t1);
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_pDev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_pDev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // The first coordinate set spans the quad, the second stays at u = 0.25. At pixel 30 of 40,
    // reading the first set by mistake would give u = 0.75 and blue instead of red.
    N2Vertex q[4] = {{0, 0, 1, 0, 0, -1, 0, 0, 0.25f, 0.5f},
                     {40, 0, 1, 0, 0, -1, 1, 0, 0.25f, 0.5f},
                     {40, 20, 1, 0, 0, -1, 1, 1, 0.25f, 0.5f},
                     {0, 20, 1, 0, 0, -1, 0, 1, 0.25f, 0.5f}};
    ClearAll(0);
    ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfN2, q, 4, idx, 6, 0), D3D_OK);
    ExpectNear(Px(30, 10), 1, 0, 0, 3, "second set picks the left texel everywhere");
}

// The defaults the game relies on without setting them.
TEST_F(D3DTest, DefaultStatesAreDirect3DSevens)
{
    DWORD v = 0;
    // These are read before the test sets any state of its own; a default changed earlier, for
    // example in the fixture's setup, would show up here.
    const std::pair<DWORD, DWORD> states[] = {
        {D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},   {D3DRENDERSTATE_ZWRITEENABLE, TRUE},
        {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW}, {D3DRENDERSTATE_LIGHTING, TRUE},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE}, {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
        {D3DRENDERSTATE_ALPHABLENDENABLE, FALSE}, {D3DRENDERSTATE_COLORKEYENABLE, FALSE},
        {D3DRENDERSTATE_AMBIENT, 0},             {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
    };
    for (auto [s, want] : states) {
        ASSERT_EQ(m_pDev->GetRenderState(s, &v), D3D_OK);
        EXPECT_EQ(v, want) << "render state " << s;
    }
    m_pDev->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, D3DTOP_MODULATE);
    m_pDev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, D3DTOP_DISABLE);
    D3DVIEWPORT7 vp;
    m_pDev->GetViewport(&vp);
    EXPECT_EQ(vp.dwWidth, DWORD(kW));
    EXPECT_EQ(vp.dvMaxZ, 1.0f);
    D3DDEVICEDESC7 caps;
    m_pDev->GetCaps(&caps);
    EXPECT_TRUE(caps.dwVertexProcessingCaps & D3DVTXPCAPS_POSITIONALLIGHTS);
    EXPECT_TRUE(caps.dwVertexProcessingCaps & D3DVTXPCAPS_DIRECTIONALLIGHTS);
    EXPECT_TRUE(caps.dwTextureOpCaps & D3DTEXOPCAPS_ADDSMOOTH);
    EXPECT_FALSE(caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR);
    // Untextured, unlit geometry without colours draws white (texture and diffuse default to 1).
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    ClearAll(0);
    // Positions alone, without normal, colour or texture coordinates, as D3DFVF_XYZ declares. The
    // points run clockwise because the default culling is still active.
    struct { float x, y, z; } tri[3] = {{10, 10, 1}, {40, 10, 1}, {10, 40, 1}};
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ, tri, 3, 0), D3D_OK);
    ExpectNear(Px(15, 15), 1, 1, 1, 1, "white");
}

// A perspective camera: the point the camera looks at lands on the centre pixel, nearer things
// hide farther ones through the 0..1 depth range, and the viewport places the picture.
TEST_F(D3DTest, PerspectiveTransformDepthAndViewport)
{
    // s is the cotangent of half the field of view, about 2.414 for 45 degrees. It scales heights
    // so that the edge of the view lands on 1 after the divide.
    float fov = 0.785398f, zn = 10.0f, zf = 3000.0f, s = std::cos(fov / 2) / std::sin(fov / 2);
    D3DMATRIX proj{};
    proj._11 = s * float(kH) / float(kW);
    proj._22 = s;
    // Together with _43 this maps view depth zn to 0 and zf to 1 once divided by w, and _34 copies
    // view depth into w. The quads at view depths 100 and 200 land at about 0.90 and 0.95, so
    // nearer still means smaller.
    proj._33 = zf / (zf - zn);
    proj._34 = 1.0f;
    proj._43 = -zn * zf / (zf - zn);
    ASSERT_EQ(m_pDev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj), D3D_OK);
    D3DMATRIX view{};
    view._11 = view._22 = view._33 = view._44 = 1.0f;
    view._43 = 100.0f;  // camera at z = -100 looking down +z
    ASSERT_EQ(m_pDev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view), D3D_OK);
    D3DMATRIX got;
    m_pDev->GetTransform(D3DTRANSFORMSTATE_VIEW, &got);
    EXPECT_EQ(got._43, 100.0f);
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    ClearAll(0);
    // Draws a square of the given half size around the view axis. World y points up here, so
    // starting at the top left and going right is clockwise on screen and survives the default
    // culling.
    auto quad = [&](float half, float z, DWORD color) {
        LVertex v[4] = {{-half, half, z, color, 0, 0}, {half, half, z, color, 0, 0}, {half, -half, z, color, 0, 0},
                        {-half, -half, z, color, 0, 0}};
        const WORD idx[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfL, v, 4, idx, 6, 0), D3D_OK);
    };
    quad(10, 0, 0xFFFF0000u);    // near, small
    // Being drawn second, it could cover the near quad if depth were ignored. At view depth 200 a
    // half size of 200 reaches about 2.4 times the half height, so it overfills the picture
    // vertically.
    quad(200, 100, 0xFF0000FFu);  // far, large, drawn later
    ExpectNear(Px(kW / 2, kH / 2), 1, 0, 0, 2, "near quad in front");
    ExpectNear(Px(5, 5), 0, 0, 1, 2, "far quad around it");
    // On screen the near quad spans 10 / (tan(fov/2) * 100) of the half height.
    float halfPx = 10.0f * s / 100.0f * kH / 2;
    EXPECT_EQ(Px(kW / 2, int(kH / 2 - halfPx + 2)).r, 255);
    EXPECT_EQ(Px(kW / 2, int(kH / 2 - halfPx - 2)).r, 0);
    // A viewport on the right half draws the same picture there, squeezed.
    D3DVIEWPORT7 vp{kW / 2, 0, kW / 2, kH, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&vp), D3D_OK);
    ClearAll(0x00FFFFFF);  // clears the viewport only
    EXPECT_EQ(Px(10, 10).b, 255);
    quad(10, 0, 0xFF00FF00u);
    ExpectNear(Px(kW * 3 / 4, kH / 2), 0, 1, 0, 2, "viewport centre");
    // One column wider than the target, the smallest overrun in width, must already be refused.
    D3DVIEWPORT7 tooBig{0, 0, kW + 1, kH, 0, 1};
    EXPECT_NE(m_pDev->SetViewport(&tooBig), D3D_OK);
}

TEST_F(D3DTest, TextureHelperKeepsSizesAndStartsZeroed)
{
    // Neither size is a power of two, so a helper that rounded them up would be noticed. Width,
    // height and format go in by pointer, and the sizes are read back afterwards to see what was
    // really created.
    DWORD w = 300, h = 17, mips = 0;
    D3DX_SURFACEFORMAT fmt = D3DX_SF_A1R5G5B5;
    IDirectDrawSurface7* tex = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_pDev, nullptr, &w, &h, &fmt, nullptr, &tex, &mips), S_OK);
    // The test does not release the texture itself but hands it to the fixture's list.
    m_owned.push_back(tex);
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 17u);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    tex->GetSurfaceDesc(&d);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBAlphaBitMask, 0x8000u);
    EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_TEXTURE);
    // The bottom right texel shows both that storage reaches the full size and that it begins as
    // zero.
    EXPECT_EQ(At(tex, 299, 16), 0);
    DWORD big = 100000, one = 1;
    IDirectDrawSurface7* clamped = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_pDev, nullptr, &big, &one, &fmt, nullptr, &clamped, &mips), S_OK);
    m_owned.push_back(clamped);
    // A width beyond the limit is not an error: creation succeeds with the largest size, and the
    // caller learns of it through the changed variable.
    EXPECT_EQ(big, 4096u);
}

TEST_F(D3DTest, TextureToTextureCopiesScaleAndConvert)
{
    // A 4 x 4 A1R5G5B5 texture in four 2 x 2 quadrants, one of them transparent (alpha 0).
    const WORD kQuad[4] = {0xFC00, 0x83E0, 0x801F, 0x7FFF};
    std::vector<WORD> px(16);
    // The quadrant number is the row half times two plus the column half, so x = 3, y = 0 gives 1
    // and x = 0, y = 3 gives 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[size_t(y * 4 + x)] = kQuad[(y / 2) * 2 + x / 2];
    IDirectDrawSurface7* src = MakeTexture(4, 4, EPixelFormat::A1R5G5B5, px);
    // Halved into the same format: one texel per quadrant, the alpha bit kept.
    IDirectDrawSurface7* half = MakeTexture(2, 2, EPixelFormat::A1R5G5B5, std::vector<WORD>(4, 0));
    ASSERT_EQ(half->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The fourth quadrant holds 0x7FFF, white with alpha clear. Getting it back unchanged proves
    // that the copy did not force the alpha bit on.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(half, i % 2, i / 2), kQuad[i]) << i;
    // Doubled into a 5-6-5 texture: each texel becomes a 4 x 4 block in that format.
    IDirectDrawSurface7* big = MakeTexture(8, 8, EPixelFormat::R5G6B5, std::vector<WORD>(64, 0));
    ASSERT_EQ(big->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Full five-bit channels must become full channels in the new layout: green 0x83E0 turns into
    // 0x07E0 with all six bits set, and the alpha bit is dropped. The texels at (3, 3) and (4, 4)
    // check that the blocks meet sharply in the middle, without blending.
    EXPECT_EQ(At(big, 0, 0), 0xF800);
    EXPECT_EQ(At(big, 7, 0), 0x07E0);
    EXPECT_EQ(At(big, 0, 7), 0x001F);
    EXPECT_EQ(At(big, 7, 7), 0xFFFF);
    EXPECT_EQ(At(big, 3, 3), 0xF800);
    EXPECT_EQ(At(big, 4, 4), 0xFFFF);
}

// Game code can be tested against a recording device: it keeps the real state calls and logs
// what it watches.
namespace {
class CRecordingDevice : public IDirect3DDevice7 {
public:
    // The call is logged and then passed on to the base class, so reading the state back through
    // GetRenderState still works as on a real device.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        m_log.push_back({state, value});
        return IDirect3DDevice7::SetRenderState(state, value);
    }
    // The draw is not passed on, so neither valid vertices nor a render target are needed. D3D_OK
    // lets the calling code carry on as if it had drawn.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD, const void*, DWORD, const WORD*, DWORD indexCount,
                                 DWORD) override
    {
        m_draws.push_back({type, indexCount});
        return D3D_OK;
    }
    // m_log holds state and value for each render state call; m_draws holds primitive type and
    // index count. Both keep the order of the calls.
    std::vector<std::pair<DWORD, DWORD>> m_log, m_draws;
};
}  // namespace

TEST(D3DRecordingDevice, RecordsWhatTheCallerAsks)
{
    CRecordingDevice* fake = new CRecordingDevice();
    IDirect3DDevice7* dev = fake;
    dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    const WORD idx[6] = {0, 1, 2, 0, 2, 3};
    // The index array also serves as the vertex pointer, purely to pass something; the override
    // ignores it and records only type and index count.
    dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, idx, 4, idx, 6, 0);
    DWORD v = 1;
    dev->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &v);
    EXPECT_EQ(v, 0u);
    // Cull mode was not set by the test, so the answer is the base class's default, which the
    // recording device must not lose.
    dev->GetRenderState(D3DRENDERSTATE_CULLMODE, &v);
    EXPECT_EQ(v, D3DCULL_CCW);
    ASSERT_EQ(fake->m_log.size(), 1u);
    EXPECT_EQ(fake->m_draws[0], (std::pair<DWORD, DWORD>{D3DPT_TRIANGLELIST, 6}));
    EXPECT_NE(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);  // nothing to draw on
    dev->Release();
}

namespace {

// One step of a frame: the states it sets, then what it draws into its own 16 x 16 cell.
struct FrameStep {
    const char* name;
    // Both functions receive the device instead of capturing one, so the same step can run on a
    // throwaway device and on the fixture's. States build on those of earlier steps; a step sets
    // only what changes.
    std::function<void(IDirect3DDevice7*)> state;
    std::function<void(IDirect3DDevice7*, float x0, float y0, float x1, float y1)> draw;
};

constexpr int kCell = 16, kCellsAcross = D3DTest::kW / kCell;

}  // namespace

// A frame of draws that change one state after another (variants switching, lights changing,
// textures, blending, depth, culling, a 2-D copy and a draw larger than a stream segment in
// between) gives each cell the picture a fresh device gives it drawn alone.
TEST_F(D3DTest, EachDrawOfAFrameLooksAsIfDrawnAloneByAFreshDevice)
{
    const EPixelFormat argb1555 = EPixelFormat::A1R5G5B5, argb4444 = EPixelFormat::A4R4G4B4;
    IDirectDrawSurface7* checker = MakeTexture(4, 4, EPixelFormat::R5G6B5,
                                               {0xF800, 0x07E0, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x001F, 0xFFFF,
                                                0xF800, 0x07E0, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x001F, 0xFFFF});
    IDirectDrawSurface7* keyed = MakeTexture(2, 2, argb1555, {0x8000, 0xFFE0, 0xFC00, 0x8000});
    DDCOLORKEY key{0x8000, 0x8000};
    ASSERT_EQ(keyed->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    IDirectDrawSurface7* ramp = MakeTexture(4, 1, argb4444, {0x0F00, 0x50F0, 0xA00F, 0xFFFF});
    IDirectDrawSurface7* sprite = MakeSurface(8, 8);
    Paint(sprite, [](int x, int y) { return WORD(x + y < 6 ? 0 : 0xFFE0); });
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // The fresh devices created below start with a projection of their own, so the fixture's is
    // captured here and applied by the first step, which every replay runs.
    D3DMATRIX proj;
    m_pDev->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);

    auto lit = [](IDirect3DDevice7* d, float x0, float y0, float x1, float y1) {
        // The normals lean further towards one corner, so lighting varies over the cell and a
        // stale light or material value alters more than a flat colour.
        const NVertex v[4] = {{x0, y0, 500, 0, 0, -1, 0, 0}, {x1, y0, 500, 0.3f, 0, -1, 1, 0},
                              {x1, y1, 500, 0.3f, 0.3f, -1, 1, 1}, {x0, y1, 500, 0, 0.3f, -1, 0, 1}};
        const WORD idx[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfN, v, 4, idx, 6, 0), D3D_OK);
    };
    auto coloured = [](DWORD c) {
        return [c](IDirect3DDevice7* d, float x0, float y0, float x1, float y1) {
            // Flipping the red or green bits at alternate corners gives a gradient from one base
            // colour, which makes swapped or stale vertices visible.
            const LVertex v[4] = {{x0, y0, 400, c, 0, 0}, {x1, y0, 400, c ^ 0x00FF0000u, 1, 0},
                                  {x1, y1, 400, c, 1, 1}, {x0, y1, 400, c ^ 0x0000FF00u, 0, 1}};
            ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLEFAN, kFvfL, v, 4, 0), D3D_OK);
        };
    };
    auto screenRect = [](IDirect3DDevice7* d, float x0, float y0, float x1, float y1) {
        TLVertex v[4] = {{x0, y0, 0.5f, 1, 0xFF3060A0u, 0, 0}, {x1, y0, 0.5f, 1, 0xFF3060A0u, 1, 0},
                         {x1, y1, 0.5f, 1, 0xFF804020u, 1, 1}, {x0, y1, 0.5f, 1, 0xFF804020u, 0, 1}};
        ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLEFAN, kFvfTL, v, 4, 0), D3D_OK);
    };
    auto none = [](IDirect3DDevice7*) {};
    auto rs = [](DWORD s, DWORD v) { return [s, v](IDirect3DDevice7* d) { d->SetRenderState(s, v); }; };
    // The light is captured by value, because the returned function runs later and many times
    // over: once in each replay that includes the step and once in the frame.
    auto light = [](DWORD i, D3DLIGHT7 l) {
        return [i, l](IDirect3DDevice7* d) {
            d->SetLight(i, &l);
            d->LightEnable(i, TRUE);
        };
    };
    D3DLIGHT7 red = Light(D3DLIGHT_POINT, {40, 30, 440}, {0, 0, 1}, {1.0f, 0.3f, 0.2f});
    red.dvAttenuation1 = 0.01f;
    D3DLIGHT7 spot = Light(D3DLIGHT_SPOT, {64, 48, 400}, {0, 0, 1}, {0.3f, 0.9f, 0.4f});
    spot.dvTheta = 0.8f;
    spot.dvPhi = 2.0f;
    spot.dvFalloff = 1.0f;
    spot.dcvSpecular = {1, 1, 1, 0};

    // The order is part of the test. Later steps rely on states set earlier, and the checks at the
    // end pick out steps by position, so inserting or moving one means adjusting those numbers.
    const std::vector<FrameStep> steps = {
        {"lit, directional light, checker",
         [&](IDirect3DDevice7* d) {
             d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
             D3DMATERIAL7 m{};
             m.dcvDiffuse = {0.8f, 0.8f, 0.9f, 1};
             m.dcvAmbient = {1, 1, 1, 1};
             d->SetMaterial(&m);
             d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00202020);
             d->LightEnable(0, TRUE);  // the default light
             d->SetTexture(0, checker);
         },
         lit},
        {"another texture", [&](IDirect3DDevice7* d) { d->SetTexture(0, ramp); }, lit},
        {"another material",
         [](IDirect3DDevice7* d) {
             D3DMATERIAL7 m{};
             m.dcvDiffuse = {0.3f, 1.0f, 0.5f, 1};
             m.dcvAmbient = {0.5f, 0.5f, 0.5f, 1};
             m.dcvEmissive = {0.1f, 0, 0.2f, 0};
             m.dcvSpecular = {1, 1, 1, 1};
             m.dvPower = 4;
             d->SetMaterial(&m);
         },
         lit},
        {"light 0 becomes a red point light", light(0, red), lit},
        {"a spot light joins", light(1, spot), lit},
        {"the camera moves, the lights stay",
         [](IDirect3DDevice7* d) {
             D3DMATRIX v{};
             v._11 = v._22 = v._33 = v._44 = 1;
             // Positions shift by the view matrix while the lights keep their world positions, so
             // lighting kept in view space has to be worked out again when only the camera
             // changes.
             v._41 = -1;  // the cells stay apart
             v._43 = -20;
             d->SetTransform(D3DTRANSFORMSTATE_VIEW, &v);
         },
         lit},
        {"light 0 switched off", [](IDirect3DDevice7* d) { d->LightEnable(0, FALSE); }, lit},
        {"specular off", rs(D3DRENDERSTATE_SPECULARENABLE, FALSE), lit},
        {"ambient changes", rs(D3DRENDERSTATE_AMBIENT, 0x00603010), lit},
        {"unlit vertex colours", rs(D3DRENDERSTATE_LIGHTING, FALSE), coloured(0xFF4080C0u)},
        {"modulate 2x with the texture factor",
         [](IDirect3DDevice7* d) {
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
             d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
             d->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFF806040u);
         },
         coloured(0xFF4080C0u)},
        {"texture factor changes", rs(D3DRENDERSTATE_TEXTUREFACTOR, 0xFF20C0FFu), coloured(0xFF4080C0u)},
        {"second stage adds the checker",
         [&](IDirect3DDevice7* d) {
             d->SetTexture(1, checker);
             d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
             d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
             d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
         },
         coloured(0xFF402010u)},
        {"second stage off, diffuse replicated alpha",
         [](IDirect3DDevice7* d) {
             d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
             // Mixes the two arguments by the diffuse alpha: texture times alpha plus the second
             // argument times one minus alpha. The draw uses 0x60, about 0.38, and the second
             // argument is that same alpha as a grey.
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA);
             d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE);
         },
         coloured(0x60FF8040u)},
        {"alpha blending",
         [](IDirect3DDevice7* d) {
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
             d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
             d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
             d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
             d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
             d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
         },
         coloured(0x80FFFFFFu)},
        {"additive", rs(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE), coloured(0x80FF4000u)},
        {"colour key on a keyed texture",
         [&](IDirect3DDevice7* d) {
             d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
             d->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
             d->SetTexture(0, keyed);
         },
         coloured(0xFFFFFFFFu)},
        {"alpha test against the ramp's alpha",
         [&](IDirect3DDevice7* d) {
             d->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
             d->SetTexture(0, ramp);
             d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
             d->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
             d->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
             // The ramp's four alphas expand to 0x00, 0x55, 0xAA and 0xFF, so the reference 0x80
             // lets the two right texels through. The next step lowers it to 0x40, which admits
             // 0x55 too, and changes nothing else.
             d->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0x80);
         },
         coloured(0xFFFFFFFFu)},
        {"alpha reference lowered", rs(D3DRENDERSTATE_ALPHAREF, 0x40), coloured(0xFFFFFFFFu)},
        {"alpha test off, linear filter, clamped",
         [](IDirect3DDevice7* d) {
             d->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
             d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
             d->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
         },
         [](IDirect3DDevice7* d, float x0, float y0, float x1, float y1) {
             // Texture coordinates run half a texture past both sides, so the outer parts of the
             // cell show whether clamping really took hold after the wrapped draws before it.
             const LVertex v[4] = {{x0, y0, 400, 0xFFFFFFFFu, -0.5f, 0}, {x1, y0, 400, 0xFFFFFFFFu, 1.5f, 0},
                                   {x1, y1, 400, 0xFFFFFFFFu, 1.5f, 1}, {x0, y1, 400, 0xFFFFFFFFu, -0.5f, 1}};
             ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLEFAN, kFvfL, v, 4, 0), D3D_OK);
         }},
        {"point filter, wrapped again",
         [&](IDirect3DDevice7* d) {
             d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
             d->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
             d->SetTexture(0, checker);
         },
         coloured(0xFFFFFFFFu)},
        {"clockwise faces culled", rs(D3DRENDERSTATE_CULLMODE, D3DCULL_CW), coloured(0xFFFFFFFFu)},
        {"no culling, wireframe",
         [](IDirect3DDevice7* d) {
             d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
             d->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
         },
         coloured(0xFFFFFFFFu)},
        {"solid, depth test GREATER fails on the cleared depth",
         [](IDirect3DDevice7* d) {
             d->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
             d->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
         },
         coloured(0xFFFFFFFFu)},
        {"depth off", rs(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE), coloured(0xFF808080u)},
        {"pre-transformed, additive, depth on without writes",
         [](IDirect3DDevice7* d) {
             d->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
             d->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
             d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
             d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
             d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
             d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
         },
         screenRect},
        {"a keyed 2-D copy between two draws of the same state", none,
         [&](IDirect3DDevice7* d, float x0, float y0, float x1, float y1) {
             // The copy writes straight to the back buffer between two draws whose device state is
             // the same. Anything it changes underneath must be put back, or the rectangle drawn
             // next would differ from the one drawn alone.
             ASSERT_EQ(m_pBack->BltFast(DWORD(x0) + 4, DWORD(y0) + 4, sprite, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
             screenRect(d, x0, y0, x1, y1);
         }},
        {"lit again after the copy",
         [](IDirect3DDevice7* d) {
             d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
             d->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
             d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
         },
         lit},
        {"a viewport over the cell clips a larger rectangle",
         [](IDirect3DDevice7*) {},
         [](IDirect3DDevice7* d, float x0, float y0, float, float) {
             // The viewport is the cell without its two-pixel border. The rectangle below is far
             // larger and would paint over the neighbouring cells if pre-transformed vertices were
             // not clipped to it.
             D3DVIEWPORT7 vp{DWORD(x0) + 2, DWORD(y0) + 2, 12, 12, 0, 1};
             ASSERT_EQ(d->SetViewport(&vp), D3D_OK);
             TLVertex v[4] = {{0, 0, 0.5f, 1, 0xFFC04080u, 0, 0}, {128, 0, 0.5f, 1, 0xFFC04080u, 1, 0},
                              {128, 96, 0.5f, 1, 0xFFC04080u, 1, 1}, {0, 96, 0.5f, 1, 0xFFC04080u, 0, 1}};
             ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLEFAN, kFvfTL, v, 4, 0), D3D_OK);
             // The full viewport is restored inside the draw. Replays for later steps run only the
             // state functions, so a viewport left behind here would affect the frame but not
             // them.
             D3DVIEWPORT7 all{0, 0, DWORD(kW), DWORD(kH), 0, 1};
             ASSERT_EQ(d->SetViewport(&all), D3D_OK);
         }},
        {"more vertices than a stream segment holds", rs(D3DRENDERSTATE_LIGHTING, FALSE),
         [](IDirect3DDevice7* d, float x0, float y0, float x1, float y1) {
             // These 20000 triangles share the same three corners and differ in colour; i % 3
             // picks top left, top right or bottom left, and i / 3 is the triangle number. Number
             // 19999 gets a blue value of 249.
             std::vector<LVertex> v(60000);
             for (size_t i = 0; i < v.size(); ++i) {
                 const float t = float(i % 3);
                 v[i] = {t == 1 ? x1 : x0, t == 2 ? y1 : y0, 400, 0xFF000000u | DWORD(i / 3 % 250), 0, 0};
             }
             ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, kFvfL, v.data(), DWORD(v.size()), 0), D3D_OK);
         }},
        {"a small draw after it", none, coloured(0xFF10F010u)},
    };
    // Each step needs a cell of its own, so adding steps beyond the grid must fail here before
    // anything is drawn outside the surface.
    ASSERT_LE(steps.size(), size_t(kCellsAcross * (kH / kCell)));
    auto cellOf = [](size_t i) { return std::pair{int(i % kCellsAcross) * kCell, int(i / kCellsAcross) * kCell}; };
    // Draws twelve by twelve pixels inside the cell. The two-pixel border keeps neighbouring draws
    // apart and leaves some background visible in the cell.
    auto drawStep = [&](IDirect3DDevice7* d, size_t i) {
        auto [x, y] = cellOf(i);
        steps[i].draw(d, float(x + 2), float(y + 2), float(x + kCell - 2), float(y + kCell - 2));
    };
    // Cuts one cell out of the full picture as 256 values, row by row, and drops the top byte so
    // that just the colours are compared.
    auto cellPixels = [&](const std::vector<uint32_t>& all, size_t i) {
        auto [x0, y0] = cellOf(i);
        std::vector<uint32_t> px;
        for (int y = y0; y < y0 + kCell; ++y)
            for (int x = x0; x < x0 + kCell; ++x)
                px.push_back(all[size_t(y) * kW + x] & 0xFFFFFFu);
        return px;
    };

    // Each step alone: a fresh device takes every state up to it, then draws its cell only.
    std::vector<std::vector<uint32_t>> alone;
    // The states of steps 0 to i are replayed but only step i draws, so the reference cannot be
    // affected by earlier draws. This costs a device and a full read per step and grows with the
    // square of the step count.
    for (size_t i = 0; i < steps.size(); ++i) {
        IDirect3DDevice7* d = nullptr;
        ASSERT_EQ(m_pD3D->CreateDevice(IID_IDirect3DHALDevice, m_pBack, &d), D3D_OK);
        ClearAll(0xFF203040u);
        for (size_t j = 0; j <= i; ++j)
            steps[j].state(d);
        drawStep(d, i);
        std::vector<uint32_t> all;
        ASSERT_TRUE(m_pBack->ReadRgba(all));
        alone.push_back(cellPixels(all, i));
        d->Release();
    }
    // The frame: one device, every step in turn, nothing read until the end.
    ClearAll(0xFF203040u);
    for (size_t i = 0; i < steps.size(); ++i) {
        // State changes and draws alternate on one device here, so state that a draw leaves behind
        // or fails to refresh shows up as a difference from the lone picture.
        steps[i].state(m_pDev);
        drawStep(m_pDev, i);
    }
    std::vector<uint32_t> all;
    ASSERT_TRUE(m_pBack->ReadRgba(all));
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::vector<uint32_t> got = cellPixels(all, i);
        // first keeps the position of the first mismatch, because it is stored only while the
        // counter is still zero. A position of 136 is reported as column 8, row 8.
        size_t first = 0, differ = 0;
        for (size_t k = 0; k < got.size(); ++k)
            if (got[k] != alone[i][k] && differ++ == 0)
                first = k;
        EXPECT_EQ(differ, 0u) << steps[i].name << ": first at " << first % kCell << "," << first / kCell << " 0x"
                              << std::hex << got[first] << " alone 0x" << alone[i][first];
    }
    // The steps draw what they say: lit cells are not the background, culled and failed ones are.
    const uint32_t background = alone[0][0];
    // Index 8 * kCell + 8 is the pixel at the middle of the cell, while background was taken from
    // the corner that the border leaves undrawn. Without these checks, two equally empty pictures
    // would pass the comparison above.
    for (size_t i : {0u, 3u, 4u, 6u})
        EXPECT_NE(alone[i][8 * kCell + 8], background) << steps[i].name;
    for (size_t i : {21u, 23u})
        EXPECT_EQ(alone[i][8 * kCell + 8], background) << steps[i].name;
}

// A blend function or depth mask that a 2-D draw or a clear changed while the device's draw had
// blending or the depth test off is set again by the next draw that turns them on.
TEST_F(D3DTest, StateChangedByOthersWhileUnusedIsSetAgainWhenUsed)
{
    ClearAll(0xFF204060u);
    HDC dc = nullptr;
    // Inverts a small area far from the pixels checked later, so only its effect on shared drawing
    // state can matter, not its picture.
    auto invertOutside = [&] {
        ASSERT_EQ(m_pBack->GetDC(&dc), DD_OK);
        const RECT r{100, 80, 110, 90};
        EXPECT_TRUE(InvertRect(dc, &r));  // blends by the destination
        m_pBack->ReleaseDC(dc);
    };
    auto rs = [&](D3DRENDERSTATETYPE s, DWORD v) { m_pDev->SetRenderState(s, v); };
    // Additive, then the 2-D inversion, an opaque draw, and additive again.
    rs(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    rs(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // Serves as the reference for the second additive rectangle. Both add 0x402010 to the clear
    // colour 0x204060, so their pixels must match exactly; a blend function left over from the
    // inversion would make them differ.
    DrawTLRect(0, 0, 8, 8, 0xFF402010u);
    invertOutside();
    rs(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    DrawTLRect(100, 0, 108, 8, 0xFFFFFFFFu);
    rs(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    DrawTLRect(20, 20, 30, 30, 0xFF402010u);
    // A draw without depth writes, a depth clear, a draw without the test, one without writes
    // again: the last writes no depth, so a farther draw over it still shows.
    rs(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    rs(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    DrawTLRect(40, 0, 48, 8, 0xFFFF0000u, 0.2f);
    // Clearing depth needs depth writes on, although the device state has them off at this point.
    // That is the change made behind the device's back which the following draws have to cope
    // with.
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    rs(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    DrawTLRect(60, 0, 68, 8, 0xFFFFFFFFu);
    rs(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    // If depth writes were still on from the clear, this draw would store 0.2 and the green one at
    // 0.6 would be rejected.
    DrawTLRect(40, 40, 60, 60, 0xFFFF0000u, 0.2f);
    rs(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    DrawTLRect(40, 40, 60, 60, 0xFF00FF00u, 0.6f);

    auto packed = [](Rgb c) { return c.r << 16 | c.g << 8 | c.b; };
    EXPECT_EQ(packed(Px(25, 25)), packed(Px(4, 4))) << "additive after the 2-D inversion";
    ExpectNear(Px(50, 50), 0, 1, 0, 4, "farther draw over one without depth writes");
}

// Thousands of draws in a frame run through the stream buffer several times over; each still
// draws its own vertices, read from the end of a larger vertex array.
TEST_F(D3DTest, ThousandsOfDrawsWrapTheStreamBufferAndKeepTheirVertices)
{
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_pDev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    std::vector<TLVertex> v(300);
    // Only the last four of 300 vertices are used; the rest stay zero. A draw that read from the
    // wrong offset would find empty or older vertices, and the final picture would be wrong.
    const WORD idx[6] = {296, 297, 298, 296, 298, 299};
    // Each tile gets a colour derived from its position. Doubled coordinates must fit in eight
    // bits, or they would spill into the next channel.
    auto colour = [](int x, int y) { return 0xFF000000u | DWORD(x * 2) << 16 | DWORD(y * 2) << 8 | DWORD((x + y) & 0xFF); };
    ClearAll(0);
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            const float x0 = float(x), y0 = float(y), x1 = x0 + 2, y1 = y0 + 2;
            const DWORD c = colour(x, y);
            v[296] = {x0, y0, 0.5f, 1, c, 0, 0};
            v[297] = {x1, y0, 0.5f, 1, c, 0, 0};
            v[298] = {x1, y1, 0.5f, 1, c, 0, 0};
            v[299] = {x0, y1, 0.5f, 1, c, 0, 0};
            // One array is overwritten and reused for all the draws, so its contents must have
            // been taken by the time each call returns.
            ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfTL, v.data(), DWORD(v.size()), idx, 6, 0),
                      D3D_OK);
        }
    std::vector<uint32_t> all;
    ASSERT_TRUE(m_pBack->ReadRgba(all));
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The 16-bit back buffer keeps the top 5 or 6 bits of each channel.
            const DWORD c = colour(x & ~1, y & ~1);
            const uint32_t got = all[size_t(y) * kW + x];
            // The picture read back has red in the lowest byte while the drawn colour has it at
            // bit 16, so the shifts are crossed. Mismatches are counted and reported once instead
            // of once per pixel.
            const bool ok = ((got & 0xF8) == ((c >> 16) & 0xF8)) && (((got >> 8) & 0xFC) == ((c >> 8) & 0xFC)) &&
                            (((got >> 16) & 0xF8) == (c & 0xF8));
            wrong += !ok;
        }
    EXPECT_EQ(wrong, 0);
}

// Two devices on one display draw with one program for the same state, each with its own
// lights, material and texture factor.
TEST_F(D3DTest, DevicesSharingAProgramKeepTheirOwnValues)
{
    IDirect3DDevice7* other = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(IID_IDirect3DHALDevice, m_pBack, &other), D3D_OK);
    D3DMATRIX proj;
    m_pDev->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    // Transforms belong to a device, so the second one must be given the same projection before
    // its quads land in the same coordinates.
    other->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    struct Look {
        IDirect3DDevice7* dev;
        std::array<float, 3> light;
        DWORD tfactor;
    };
    const Look looks[2] = {{m_pDev, {1.0f, 0.2f, 0.1f}, 0xFFFFFFFFu}, {other, {0.1f, 0.3f, 1.0f}, 0xFF80FF80u}};
    // Both devices are set up completely before either draws. Had the second one's values replaced
    // the first one's in the shared program, the first quad would already show it.
    for (const Look& k : looks) {
        D3DLIGHT7 l = Light(D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, k.light);
        k.dev->SetLight(0, &l);
        k.dev->LightEnable(0, TRUE);
        D3DMATERIAL7 m{};
        m.dcvDiffuse = {1, 1, 1, 1};
        k.dev->SetMaterial(&m);
        k.dev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, k.tfactor);
        k.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        k.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        k.dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
    ClearAll(0);
    const WORD idx[6] = {0, 1, 2, 0, 2, 3};
    // The devices take turns, first, other, first, other, so each has to bring its own values back
    // after the other has drawn.
    for (int i = 0; i < 4; ++i) {
        const float x0 = float(i * 20 + 4), x1 = x0 + 12;
        const NVertex v[4] = {{x0, 10, 500, 0, 0, -1, 0, 0}, {x1, 10, 500, 0, 0, -1, 0, 0},
                              {x1, 22, 500, 0, 0, -1, 0, 0}, {x0, 22, 500, 0, 0, -1, 0, 0}};
        ASSERT_EQ(looks[i % 2].dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvfN, v, 4, idx, 6, 0), D3D_OK);
    }
    for (int i = 0; i < 4; ++i) {
        const Look& k = looks[i % 2];
        // Extracts one channel of the factor as 0..1. The light falls straight on the surface, so
        // the result is light times factor: for the other device about 0.05, 0.3 and 0.5.
        auto tf = [&](int shift) { return ((k.tfactor >> shift) & 0xFF) / 255.0f; };
        ExpectNear(Px(i * 20 + 10, 16), k.light[0] * tf(16), k.light[1] * tf(8), k.light[2] * tf(0), 3,
                   i % 2 ? "other" : "first");
    }
    // Created by this test and therefore released here; m_pDev belongs to the fixture.
    other->Release();
}
