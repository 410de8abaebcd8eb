/*
 * Draws short-lived numbers and words that float over a world position, such as hits and misses.
 * Add queues an entry; once per frame BeginRender computes the view-projection matrix and switches
 * the device to a flat pixel view, Render ages, draws and drops entries, and EndRender puts the
 * device back. That order matters, because Render projects with the matrix from BeginRender and
 * draws under its render states. Glyphs and bursts all end in DrawQuad, which reuses one vertex
 * quad and remembers the last device state to skip repeated changes.
 */
#include "world/items/Damage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "world/objects/MyPlayer.h"

CDamageManager* g_pDamageManager = nullptr;

// 0xRRGGBB values. Ordinary numbers index the table with their colour bits, while misses use entry
// 1 and special rows entry 4.
const uint32_t CDamageManager::s_Colors[DAMAGE_COLOR_COUNT] = {0xFF0000, 0xFF6600, 0xFF0000, 0xFF6600, 0xFFFF00};
// Two triangles over corners TL, BL, TR, BR: TL-TR-BL and BL-TR-BR, both clockwise so that they
// face the same way.
const WORD CDamageManager::s_QuadIndices[6] = {0, 2, 1, 1, 2, 3};

namespace {

constexpr float kCellSize = 120.0f;
constexpr int kHalfScreenX = 513;  // the preset-1 view's screen origin
constexpr int kHalfScreenY = 384;
// A 1024 by 768 screen widened by 70 pixels at each side and 30 at top and bottom, so a number
// leaves after its anchor is past the edge.
constexpr int kMarginLeft = -70, kMarginRight = 1094, kMarginTop = -30, kMarginBottom = 798;
constexpr int kBigBurstSteps = 15;
constexpr int kBurstAlpha = 170;
constexpr float kBurstSide = 192.0f;
constexpr int kMissColor = 1;
constexpr int kSpecialColor = 4;
constexpr DWORD kAmbient = 0x505050;

// Indices into m_apTextures; the file order in the manager's constructor must match. The second
// burst picture is TEX_BURST0 + 1.
enum Texture { TEX_DIGITS = 0, TEX_GLYPHS = 1, TEX_BURST0 = 2 };

// How each kind of number is laid out: glyph text, advance and quad size in pixels.
struct DamageStyle {
    const char* pszText;  // null: the value in decimal
    int nAdvance;
    int nWidth;
    int nHeight;
    int bGlyphTexture;
};
// Glyph text is turned into cells by subtracting '0', so "6789:" means cells 6 to 10, ':' being
// the character after '9'.
constexpr DamageStyle kMissStyle{"6789:", 30, 30, 40, 1};
constexpr DamageStyle kSpecialStyle{"012344", 11, 30, 40, 1};
constexpr DamageStyle kBigStyle{nullptr, 50, 60, 90, 0};
constexpr DamageStyle kPlainStyle{nullptr, 26, 30, 50, 0};

bool ColorIndexInTable(int nFlags)
{
    return (nFlags & DAMAGE_COLOR_MASK) < DAMAGE_COLOR_COUNT;
}

}  // namespace

// Takes the position from the matrix's translation row, so the number stays where it was created
// even if its target moves on. A delay puts m_dwStart in the future, and RenderOne waits until
// then.
CDamage::CDamage(const D3DMATRIX& matWorld, float fHeightOffset, int nValue, int nFlags, DWORD dwDelay)
    : m_nValue(nValue),
      m_nFlags(nFlags),
      m_fX(matWorld._41),
      m_fY(matWorld._42 + fHeightOffset),
      m_fZ(matWorld._43),
      m_bStep(0),
      m_dwStart(g_dwFrameTime + dwDelay)
{
    // The colour of an ordinary number comes from the server: one beyond the table draws red.
    if (!IsMiss() && !IsSpecial() && !ColorIndexInTable(nFlags))
        WriteLog(nullptr, 1, "Damage colour %d is not in the colour table\n", nFlags & DAMAGE_COLOR_MASK);
    // World units become map cells; z runs negative, hence the negative divisor: x 1260, z -600
    // gives cell 10, 5. The call is made at creation, before any delay has passed.
    if (IsBig()) PlaySoundAtCell(DAMAGE_BIG_SOUND, int(m_fX / kCellSize), int(m_fZ / -kCellSize));
}

// Size and opacity by age. The sine to the fifth power starts near 0.78, peaks at 1 around step 13
// and drops below 0.55 at step 34. From there the scale holds at 0.6 and the alpha falls: 255 at
// step 35, 250 at step 36, 0 at step 80.
DamageLook DamageLookAt(int nStep)
{
    DamageLook look{float(std::pow(std::sin(0.02356194f * float(nStep) + 1.2566369f), 5.0)), 255};
    if (look.fScale < 0.55f) {
        look.fScale = 0.6f;
        look.nAlpha = std::min(255, (35 - nStep) * 255 / 45 + 255);
    }
    return look;
}

CDamageManager::CDamageManager() : m_Quad{}, m_apTextures{}, m_matViewProjection{}
{
    // The normals point against the light's +z direction, so each quad is lit evenly in its
    // material colour.
    for (QuadVertex& v : m_Quad) v.nz = -1.0f;
    InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, 0.0f, 1.0f);
    m_Light.dcvAmbient = {0.3f, 0.3f, 0.3f, 0.0f};
    MatrixIdentity(&m_matViewProjection);
    if (!g_pGraphics) return;
    const char* const apszFiles[4] = {DAMAGE_DIGIT_TEXTURE, DAMAGE_GLYPH_TEXTURE, DAMAGE_BURST_TEXTURES[0],
                                      DAMAGE_BURST_TEXTURES[1]};
    for (int i = 0; i < 4; ++i)
        if (!g_pGraphics->LoadKeyedTexture(apszFiles[i], &m_apTextures[i])) {
            m_apTextures[i] = nullptr;
            WriteLog(nullptr, 1, "Damage picture %s could not be read\n", apszFiles[i]);
        }
}

CDamageManager::~CDamageManager()
{
    Release();
}

void CDamageManager::Release()
{
    m_Damages.clear();
    // Pointers are nulled after release, so the destructor can call this again after an explicit
    // Release.
    for (IDirectDrawSurface7*& pTexture : m_apTextures) {
        if (pTexture) pTexture->Release();
        pTexture = nullptr;
    }
}

void CDamageManager::Add(const D3DMATRIX& matWorld, float fHeightOffset, int nValue, int nFlags, DWORD dwDelay)
{
    m_Damages.emplace_back(matWorld, fHeightOffset, nValue, nFlags, dwDelay);
}

void CDamageManager::BeginRender()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!g_pCamera) return;
    D3DMATRIX matView;
    MatrixIdentity(&matView);
    MatrixLookAt(&matView, &g_pCamera->m_vEye, &g_pCamera->m_vTarget, &g_pCamera->m_vUp);
    // Computed before the device check, since the projection in RenderOne needs the camera but not
    // the device.
    MatrixMultiply(&m_matViewProjection, &matView, &g_pCamera->m_matProjection);
    if (!pDevice) return;
    // Other drawing has changed the device since the last pass, so the remembered state no longer
    // holds and the first quad must set everything.
    m_bStateValid = false;
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    g_pCamera->ApplyPreset(pDevice, 1);
    // The glyph quads are given in view space.
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_pCamera->m_matSpare);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, kAmbient);
    pDevice->LightEnable(1, FALSE);
    pDevice->SetLight(0, &m_Light);
    pDevice->LightEnable(0, TRUE);
    pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}

void CDamageManager::EndRender()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice) return;
    m_bStateValid = false;
    g_pGraphics->EndAlphaBlend();
    pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
    pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    if (g_pCamera) {
        pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_pCamera->m_matSpare);
        g_pCamera->ApplyPreset(pDevice, 0);
    }
}

void CDamageManager::Render()
{
    const DWORD dwNow = g_dwFrameTime;
    // Entries leave in place, keeping the order of the rest.
    size_t nKept = 0;
    // Compacts in one pass: survivors move down over dropped entries and the tail is erased
    // afterwards.
    for (size_t i = 0; i < m_Damages.size(); ++i) {
        if (!RenderOne(m_Damages[i], dwNow)) continue;
        if (nKept != i) m_Damages[nKept] = m_Damages[i];
        ++nKept;
    }
    m_Damages.erase(m_Damages.begin() + std::ptrdiff_t(nKept), m_Damages.end());
}

// Returns 1 to keep the entry and 0 to remove it for good.
int CDamageManager::RenderOne(CDamage& damage, DWORD dwNow)
{
    // The signed difference stays right when the millisecond clock wraps: now 1000 and start 1300
    // gives -300, still waiting.
    const int32_t nAge = int32_t(dwNow - damage.m_dwStart);
    if (nAge < 0) return 1;  // delayed: not shown yet
    const int nStep = nAge / DAMAGE_STEP_MS;
    if (nStep > DAMAGE_LAST_STEP) return 0;
    damage.m_bStep = uint8_t(nStep);

    D3DVECTOR p{damage.m_fX, damage.m_fY, damage.m_fZ};
    Vec3TransformPoint(&p, &p, &m_matViewProjection);
    int nX = int((p.x + 1.0f) * 512.0f);
    // Rises 1.2 pixels per step, so 24 pixels by step 20.
    const int nY = int(384.0f - p.y * 384.0f - 1.2f * float(nStep) + 15.0f);
    // Leaving the margins ends the entry; it does not come back if the camera turns towards it
    // again.
    if (nX < kMarginLeft || nX > kMarginRight || nY < kMarginTop || nY > kMarginBottom) return 0;

    const DamageLook look = DamageLookAt(nStep);
    const float s = look.fScale;
    int nAlpha = look.nAlpha;

    // Reduced to this one flag before the miss and big tests below, so other bits sent with it
    // have no say.
    if (damage.IsSpecial()) damage.m_nFlags = DAMAGE_FLAG_SPECIAL;
    const bool bMiss = damage.IsMiss();
    const bool bSpecial = damage.IsSpecial();
    const DamageStyle& style =
        bMiss ? kMissStyle : bSpecial ? kSpecialStyle : damage.IsBig() ? kBigStyle : kPlainStyle;
    int nColor = kSpecialColor;
    if (bMiss) {
        // Squaring makes a miss fade faster: 128 becomes 64.
        nAlpha = nAlpha * nAlpha / 255;
        nColor = kMissColor;
    } else if (!bSpecial) {
        nColor = ColorIndexInTable(damage.m_nFlags) ? damage.m_nFlags & DAMAGE_COLOR_MASK : 0;
    }
    char szValue[16];
    const char* pszText = style.pszText;
    if (!pszText) {
        std::snprintf(szValue, sizeof szValue, "%d", damage.m_nValue);
        pszText = szValue;
    }
    const int nLength = int(std::strlen(pszText));

    const int nX0 = nX;
    const float fAdvance = float(style.nAdvance);
    // Extra left shift while the number is larger than its resting scale of 0.6, where it becomes
    // 0. Three plain digits at scale 1: shift 10, offset (78 + 10) / -2 = -44, so the first digit
    // starts 54 pixels left of the anchor; at 0.6 it starts 23 left.
    const int nShift = int(fAdvance * (s - 0.6f));
    nX += int(s * fAdvance * float(nLength) + float(nShift)) / -2;
    // Division truncates towards zero, so character 0 is raised during steps 17 to 35, character 1
    // during 36 to 45, and so on; earlier steps give a negative index that matches none.
    const int nRaised = (nStep - 26) / 10;  // the special row's jumping character
    for (int i = 0; i < nLength; ++i) {
        int nCharX = nX + int(float(i) * fAdvance * s) - nShift;
        int nCharY = nY;
        float fScale = s;
        if (bMiss) {
            if (i == 2) nCharX -= 4;
            // Ignores nY, so a miss does not rise; each character jitters by 0 to 4 pixels anew
            // every frame.
            nCharY = int(float(Rand() % 5) + 384.0f - p.y * 384.0f - 50.0f);
            fScale = 2.0f * s;
        } else if (bSpecial) {
            if (i == 1) nCharX += 3;
            if (i == nRaised) nCharY -= 8;
        }
        DrawGlyph(pszText[i] - '0', nCharX, nCharY, fScale, nColor, nAlpha, style.nWidth, style.nHeight,
                  style.bGlyphTexture);
    }
    if (damage.IsBig() && nStep < kBigBurstSteps) {
        // Drawn after the digits and therefore over them. The first burst reaches full size at
        // step 7 and keeps growing to double at step 14; the second is still just under full size
        // then.
        DrawBurst(nX0 - 100, nY - 75, float(nStep) / 7.0f, kBurstAlpha, 1);
        DrawBurst(nX0 - 96, nY - 70, float(nStep) / 15.0f, kBurstAlpha, 0);
    }
    return 1;
}

void CDamageManager::DrawGlyph(int nGlyph, int nX, int nY, float fScale, int nColor, int nAlpha, int nWidth,
                               int nHeight, int bSecondTexture)
{
    // A sign or any other character has no cell in the glyph sheets.
    if (nGlyph < 0 || nGlyph >= DAMAGE_GLYPH_COUNT) return;
    if (nColor < 0 || nColor >= DAMAGE_COLOR_COUNT) nColor = 0;
    // Cells run row by row: with four columns, glyph 6 is column 2 of row 1, so u0 is 0.5.
    const float u0 = float(nGlyph % DAMAGE_GLYPH_COLUMNS) * 0.25f;
    const float v0 = float(nGlyph / DAMAGE_GLYPH_COLUMNS) * DAMAGE_GLYPH_ROW_V;
    DrawQuad(float(nX), float(nY), float(nWidth) * fScale, float(nHeight) * fScale, u0, v0, u0 + 0.25f,
             v0 + DAMAGE_GLYPH_ROW_V, m_apTextures[bSecondTexture ? TEX_GLYPHS : TEX_DIGITS], s_Colors[nColor],
             D3DBLEND_INVSRCALPHA, nAlpha);
}

void CDamageManager::DrawBurst(int nX, int nY, float fT, int nAlpha, int nTexture)
{
    if (nTexture < 0 || nTexture > 1) return;
    // Keeps the centre fixed at nX + 96 while the side grows. For fT above 1 the offset turns
    // negative: at 2 the side is 384 and the offset -96.
    const float fOffset = (1.0f - fT) * kBurstSide / 2.0f;
    DrawQuad(float(nX) + fOffset, float(nY) + fOffset, kBurstSide * fT, kBurstSide * fT, 0.0f, 0.0f, 1.0f, 1.0f,
             m_apTextures[TEX_BURST0 + nTexture], 0xFFFFFF, D3DBLEND_ONE, nAlpha);
}

void CDamageManager::DrawQuad(float fLeft, float fTop, float fWidth, float fHeight, float u0, float v0, float u1,
                              float v1, IDirectDrawSurface7* pTexture, uint32_t dwColor, DWORD dwDestBlend,
                              int nAlpha)
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice) return;
    // Screen pixels to the preset-1 view (one unit a pixel at z 0, y up); corners TL, BL, TR, BR.
    const float x0 = fLeft - float(kHalfScreenX), y0 = float(kHalfScreenY) - fTop;
    const float x1 = x0 + fWidth, y1 = y0 - fHeight;
    const float aCorners[4][4] = {{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y0, u1, v0}, {x1, y1, u1, v1}};
    for (int i = 0; i < 4; ++i) {
        m_Quad[i].x = aCorners[i][0];
        m_Quad[i].y = aCorners[i][1];
        m_Quad[i].z = 0.0f;
        m_Quad[i].u = aCorners[i][2];
        m_Quad[i].v = aCorners[i][3];
    }
    // The glyphs of one number share colour, texture and blending: those are set when they change.
    const DrawState state{pTexture, dwColor, dwDestBlend, DWORD(std::clamp(nAlpha, 0, 255)) << 24};
    if (!m_bStateValid || state.dwColor != m_LastState.dwColor) {
        D3DMATERIAL7 material{};
        const float r = float((dwColor >> 16) & 0xFF) / 255.0f, g = float((dwColor >> 8) & 0xFF) / 255.0f,
                    b = float(dwColor & 0xFF) / 255.0f;
        material.dcvDiffuse = {r, g, b, 1.0f};
        material.dcvAmbient = {r, g, b, 1.0f};
        pDevice->SetMaterial(&material);
    }
    if (!m_bStateValid || state.pTexture != m_LastState.pTexture) pDevice->SetTexture(0, pTexture);
    if (!m_bStateValid || state.dwDestBlend != m_LastState.dwDestBlend || state.dwFactor != m_LastState.dwFactor)
        g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, dwDestBlend, state.dwFactor);
    m_LastState = state;
    m_bStateValid = true;
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, m_Quad, 4, s_QuadIndices, 6, 0);
}
