/*
 * Loads light templates and runs the dynamic lights, which brighten terrain vertices and light
 * objects near them. CLightList::Add makes a light and returns a key, and the other calls reach
 * the light through that key. Update steps the colour of cycling lights, adds each light to the
 * vertex grid and then removes the disabled ones, which frees their keys. GetLightAt answers for a
 * single point from the same list.
 */
#include "world/map/Light.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"

#include <algorithm>
#include <cmath>

CLightTemplateTable* g_pLightTemplates = nullptr;
CLightList* g_pLightList = nullptr;

namespace {

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// A tile index from a world coordinate; far-off or broken coordinates land just outside the map.
int TileIndex(float v)
{
    // trunc rounds towards zero, so a point less than one tile outside the map still gives 0. NaN
    // fails both comparisons below and gives -1, and the range test comes before the cast because
    // converting an oversized float to int is undefined.
    const float t = std::trunc(v / float(TILE_SIZE));
    return t > -1e6f && t < 1e6f ? int(t) : -1;
}

// Height is left out, so a light reaches equally far at every height.
float HorizontalDistance(float x0, float z0, float x1, float z1)
{
    const float dx = x1 - x0, dz = z1 - z0;
    return std::sqrt(dx * dx + dz * dz);
}

void SetRgb(float* out, const uint8_t* rgb)
{
    for (int c = 0; c < 3; ++c) out[c] = rgb[c] / 255.0f;
}

}  // namespace

int CLightTemplateTable::Load(const char* pszFile)
{
    // Cleared first, so a file that cannot be read leaves an empty table, not the old one.
    m_Templates.clear();
    std::vector<uint8_t> data;
    if (!pszFile || !ReadWholeFile(pszFile, data)) return 0;
    CByteReader in(data.data(), data.size());
    const uint32_t dwCount = in.U32();
    // Keep what the file really holds when its count promises more.
    const uint32_t dwHeld = uint32_t(std::min<size_t>(dwCount, in.Remaining() / sizeof(LightTemplate)));
    // A count of 10 with room for 7 records keeps 7, logs the line and returns 0.
    if (!in.Ok() || dwHeld != dwCount)
        WriteLog(nullptr, 1, "light templates %s: %u of %u records\n", pszFile, dwHeld, dwCount);
    in.ReadArray(dwHeld, m_Templates);
    return in.Ok() && dwHeld == dwCount;
}

const LightTemplate* CLightTemplateTable::Get(uint8_t byIndex) const
{
    return byIndex < m_Templates.size() ? &m_Templates[byIndex] : nullptr;
}

VertexLightGrid TerrainVertexLight()
{
    // The grid points into the terrain's own vector and is good only while that vector is
    // unchanged. With an empty grid, ApplyToTerrain still steps the colour but lights nothing.
    if (!g_pTerrain || g_pTerrain->m_VertexLight.empty()) return {};
    return {g_pTerrain->m_VertexLight.data(), g_pTerrain->m_nWidth, g_pTerrain->m_nHeight};
}

CDynamicLight::CDynamicLight()
    : m_fX(0), m_fHeight(0), m_fZ(0), m_byCycleStep(0), m_dwCycleStart(0), m_bCycling(0), m_dwCyclePeriod(1000),
      m_byCycleSteps(8), m_fColor1{}, m_fColor2{}, m_fColor{}, m_fRadius(0), m_fInnerRadius(0), m_nLeft(0), m_nTop(0),
      m_nRight(0), m_nBottom(0), m_bEnabled(0), m_Nearby{}, m_sKey(-1)
{
    m_Nearby.Reset();
}

void CDynamicLight::ApplyTemplate(const LightTemplate& t, DWORD dwNow)
{
    m_byCycleStep = 0;
    m_dwCycleStart = dwNow;
    SetRadius(t.fRadius);
    // A step count of zero becomes 1 and a zero period the default, so the cycle always has a
    // usable length.
    m_byCycleSteps = t.bySteps ? t.bySteps : 1;
    m_dwCyclePeriod = t.dwPeriod ? t.dwPeriod : LIGHT_DEFAULT_PERIOD;
    m_bCycling = t.dwCycling != 0;
    SetRgb(m_fColor1, t.abyColor1);
    SetRgb(m_fColor2, t.abyColor2);
    SetRgb(m_fColor, t.abyColor1);
}

// Moves the colour in steps from the first colour towards the second, then swaps the two and
// starts back. With period 1000 and 8 steps a step lasts 125 ms: at 300 ms it is step 2, a quarter
// of the way; at 1000 ms the colours swap. There and back takes two periods.
void CDynamicLight::UpdateColor(DWORD dwNow)
{
    const DWORD dwSteps = std::max<DWORD>(m_byCycleSteps, 1);
    // A period shorter than the step count still advances one step per ms.
    const DWORD dwInterval = std::max<DWORD>(m_dwCyclePeriod / dwSteps, 1);
    const DWORD dwStep = (dwNow - m_dwCycleStart) / dwInterval;
    if (dwStep > dwSteps - 1) {
        for (int c = 0; c < 3; ++c) std::swap(m_fColor1[c], m_fColor2[c]);
        m_byCycleStep = 0;
        // The new leg starts now and not at the exact end of the old one, so a long frame causes
        // one swap, not several.
        m_dwCycleStart = dwNow;
    } else {
        m_byCycleStep = uint8_t(dwStep);
    }
    for (int c = 0; c < 3; ++c)
        m_fColor[c] = m_fColor1[c] + (m_fColor2[c] - m_fColor1[c]) / float(dwSteps) * float(m_byCycleStep);
}

// Rows grow as z falls, so the top edge comes from z + r and the bottom edge from z - r. The upper
// limits are the width and height themselves, because there is one more vertex than tiles each
// way. A light far off the map gets an empty window.
void CDynamicLight::SetTileWindow(int nWidth, int nHeight)
{
    const float r = m_fRadius;
    m_nLeft = std::max(TileIndex(m_fX - r), 0);
    m_nRight = std::min(TileIndex(m_fX + r), nWidth);
    m_nTop = std::max(TileIndex(-(m_fZ + r)), 0);
    m_nBottom = std::min(TileIndex(-(m_fZ - r)), nHeight);
}

int CDynamicLight::ApplyToTerrain(const VertexLightGrid& grid, DWORD dwNow)
{
    if (m_bCycling) UpdateColor(dwNow);
    // This also keeps a zero radius out of the division below.
    if (!grid.pLight || m_fRadius <= 0) return m_bEnabled;
    SetTileWindow(grid.nWidth, grid.nHeight);
    const float r = m_fRadius;
    const int nRow = grid.nWidth + 1;
    // The window's right and bottom columns are vertices too (W + 1 of them a row): a light
    // reaches them as far as its radius does on the other sides.
    for (int j = m_nTop; j <= m_nBottom; ++j) {
        for (int i = m_nLeft; i <= m_nRight; ++i) {
            const float d = HorizontalDistance(m_fX, m_fZ, float(TILE_SIZE) * i, -float(TILE_SIZE) * j);
            // The window is a square; its corners lie beyond the radius and are skipped.
            if (d > r) continue;
            VertexLight& v = grid.pLight[size_t(j) * nRow + i];
            // Strength falls evenly from 1 at the light to 0 at the radius; at a quarter of the
            // radius it is 0.75. The result is added to what the vertex already holds, so
            // overlapping lights sum up to the limit of 1.
            const float f = (r - d) / r;
            v.r = Clamp01(v.r + f * m_fColor[0]);
            v.g = Clamp01(v.g + f * m_fColor[1]);
            v.b = Clamp01(v.b + f * m_fColor[2]);
        }
    }
    return m_bEnabled;
}

int CDynamicLight::IsInRange(float x, float z) const
{
    return m_fRadius > 0 && HorizontalDistance(m_fX, m_fZ, x, z) <= m_fRadius;
}

// Full colour is reached at the inner radius, not at the centre. With radius 10 the inner one is
// 2: at distance 6 the factor is 0.5, at 0 it is 1.25, and only the product with the colour is
// clamped. Beyond the radius the factor is negative and gives black. The direction runs from the
// light to the point.
NearbyLight CDynamicLight::GetContribution(float x, float fHeight, float z) const
{
    NearbyLight out;
    out.Reset();
    const float d = HorizontalDistance(m_fX, m_fZ, x, z);
    const float fSpan = m_fRadius - m_fInnerRadius;
    const float f = fSpan > 0 ? (m_fRadius - d) / fSpan : 0.0f;
    for (int c = 0; c < 3; ++c) out.m_fColor[c] = Clamp01(f * m_fColor[c]);
    D3DVECTOR v{x - m_fX, fHeight - m_fHeight, z - m_fZ}, n;
    Vec3Normalize(&n, &v);
    out.m_fDirection[0] = n.x;
    out.m_fDirection[1] = n.y;
    out.m_fDirection[2] = n.z;
    out.m_sSectorIndex = 0;
    out.m_sLightIndex = 0;
    return out;
}

void CDynamicLight::SetRadius(float fRadius)
{
    // Both radii are set together here; writing m_fRadius alone would upset the falloff in
    // GetContribution.
    m_fRadius = fRadius;
    m_fInnerRadius = 0.2f * fRadius;
}

void CDynamicLight::SetColorBytes(uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t rgb[3] = {r, g, b};
    // Only the current colour changes, so a cycling light overwrites it at its next UpdateColor.
    SetRgb(m_fColor, rgb);
}

CLightList::CLightList() : m_wKeyCounter(0), m_KeyHeld(size_t(LIGHT_KEY_LAST) + 1, 0) {}

uint16_t CLightList::Add(DWORD dwTime, float x, float fHeight, float z, uint8_t r, uint8_t g, uint8_t b,
                         float fRadius)
{
    // A key still held by a light in the list is passed over, so after the counter wraps no
    // effect's lookups can reach another effect's light. Only with every key held (never in
    // play) is the counter's key handed out again: Add cannot fail.
    uint16_t wKey = 0;
    for (uint32_t n = 0; n <= LIGHT_KEY_LAST; ++n) {
        // The wrap is tested before the key is taken, so keys stay within 0 to LIGHT_KEY_LAST.
        if (m_wKeyCounter > LIGHT_KEY_LAST) m_wKeyCounter = 0;
        wKey = m_wKeyCounter++;
        if (!m_KeyHeld[wKey]) break;
    }
    auto light = std::make_unique<CDynamicLight>();
    light->m_fX = x;
    light->m_fHeight = fHeight;
    light->m_fZ = z;
    light->m_dwCycleStart = dwTime;
    const uint8_t rgb[3] = {r, g, b};
    // Both ends of the cycle get the same colour, so the light would stay steady even if it
    // cycled.
    SetRgb(light->m_fColor1, rgb);
    SetRgb(light->m_fColor2, rgb);
    SetRgb(light->m_fColor, rgb);
    light->SetRadius(fRadius);
    const VertexLightGrid grid = TerrainVertexLight();
    light->SetTileWindow(grid.nWidth, grid.nHeight);
    light->m_bEnabled = 1;
    light->m_sKey = int16_t(wKey);
    m_KeyHeld[wKey] = 1;
    m_Lights.push_back(std::move(light));
    return wKey;
}

CDynamicLight* CLightList::Find(uint16_t wKey) const
{
    // The held flag settles unknown keys without a search. A disabled light keeps its key until
    // Update removes it, but is no longer found.
    if (wKey > LIGHT_KEY_LAST || !m_KeyHeld[wKey]) return nullptr;
    for (const auto& light : m_Lights)
        if (light->m_bEnabled && uint16_t(light->m_sKey) == wKey) return light.get();
    return nullptr;
}

void CLightList::SetPosition(uint16_t wKey, float x, float fHeight, float z)
{
    if (CDynamicLight* p = Find(wKey)) {
        p->m_fX = x;
        p->m_fHeight = fHeight;
        p->m_fZ = z;
    }
}

void CLightList::Enable(uint16_t wKey, int bFlag)
{
    // Since Find passes over disabled lights, switching one off is final: a later call with 1 has
    // no effect.
    if (CDynamicLight* p = Find(wKey)) p->m_bEnabled = bFlag != 0;
}

void CLightList::GrowRadius(uint16_t wKey, float fAmount)
{
    // A negative amount shrinks the light. At zero or below it lights nothing but stays in the
    // list until it is disabled.
    if (CDynamicLight* p = Find(wKey)) p->SetRadius(p->m_fRadius + fAmount);
}

void CLightList::SetColor(uint16_t wKey, uint8_t r, uint8_t g, uint8_t b)
{
    if (CDynamicLight* p = Find(wKey)) p->SetColorBytes(r, g, b);
}

float CLightList::GetRadius(uint16_t wKey) const
{
    const CDynamicLight* p = Find(wKey);
    return p ? p->m_fRadius : 0.0f;
}

void CLightList::GetLightAt(float x, float fHeight, float z, NearbyLight* pSlots, uint8_t& byCount) const
{
    if (!pSlots || byCount >= 2) return;
    // Adds at most one light per call, the oldest enabled one in range and not the nearest or
    // brightest. byCount is the number of slots already filled; with two filled nothing is added.
    for (const auto& light : m_Lights) {
        if (!light->m_bEnabled || !light->IsInRange(x, z)) continue;
        pSlots[byCount++] = light->GetContribution(x, fHeight, z);
        return;
    }
}

void CLightList::Update()
{
    Update(TerrainVertexLight());
}

void CLightList::Update(const VertexLightGrid& grid)
{
    const DWORD dwNow = g_dwFrameTime;
    // The test does the lighting as well, once for each light, and its result decides whether the
    // light stays.
    std::erase_if(m_Lights, [&](const std::unique_ptr<CDynamicLight>& light) {
        if (light->ApplyToTerrain(grid, dwNow)) return false;
        // The key is freed before the light is destroyed, since it is read from the light.
        m_KeyHeld[uint16_t(light->m_sKey)] = 0;
        return true;
    });
}

void CLightList::Clear()
{
    m_Lights.clear();
    std::fill(m_KeyHeld.begin(), m_KeyHeld.end(), 0);
    // Numbering starts again at 0, so keys from before Clear must be forgotten: they will soon
    // name new lights.
    m_wKeyCounter = 0;
}
