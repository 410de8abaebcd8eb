/*
 * Works out the colour of the scene's light and applies it to terrain vertices, to objects and,
 * for screen fades, to the back buffer. The records start as a copy of the presets; two further
 * ones are work records that UpdateTransition and Update refill from the frame clock while a
 * transition or a darkening runs. Both must therefore run before LightTerrain or GetLightAt reads
 * a colour. A darkening outranks a transition, which outranks the current record. The screen fade
 * is separate: it keeps its own clock and surface and greys the finished picture in
 * RenderScreenFade.
 */
#include "shell/gfx/SceneLighting.h"

#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/WorldObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CSceneLighting* g_pSceneLighting = nullptr;

namespace {

constexpr float AROUND_PLAYER_FALLBACK = 0.4f;  // objects away from the player under preset 5

// kind, colour, height offset, far colour, outer radius, inner radius
constexpr SceneLight kPresets[LIGHT_PRESET_COUNT] = {
    {LK_DIRECTIONAL, {0.5f, 0.6f, 1.0f}, 0, {}, 0, 0},
    {LK_DIRECTIONAL, {0.7f, 0.7f, 0.7f}, 0, {}, 0, 0},
    {LK_DIRECTIONAL, {0.9f, 0.9f, 0.9f}, 0, {}, 0, 0},
    {LK_DIRECTIONAL, {0.8f, 0.6f, 0.4f}, 0, {}, 0, 0},
    {LK_DIRECTIONAL, {0.35f, 0.35f, 0.35f}, 0, {}, 0, 0},
    {LK_AROUND_PLAYER, {1.0f, 1.0f, 1.0f}, -120.0f, {0.5f, 0.5f, 0.5f}, 400.0f, 200.0f},
};

// Later minus earlier, for g_dwFrameTime values that may wrap.
bool After(DWORD dwNow, DWORD dwMark)
{
    // The signed difference survives the wrap: now 0x10 against mark 0xFFFFFFF0 gives 32, so it
    // counts as later. The two times must lie less than 2^31 ms apart.
    return int32_t(dwNow - dwMark) > 0;
}

void Clamp3(float* c)
{
    for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i], 0.0f, 1.0f);
}

void Set3(float* out, const float* in)
{
    std::memcpy(out, in, 3 * sizeof(float));
}

// The direction points down and towards +z and is not of unit length, unlike the one GetLightAt
// works out around the player.
void SetDirectional(NearbyLight* pOut, const float* pColor)
{
    pOut->m_sSectorIndex = 0;
    pOut->m_sLightIndex = 0;
    pOut->m_fDirection[0] = 0.0f;
    pOut->m_fDirection[1] = -1.0f;
    pOut->m_fDirection[2] = 1.0f;
    Set3(pOut->m_fColor, pColor);
}

bool ValidRecord(int nPreset)
{
    return nPreset >= 0 && nPreset < LIGHT_RECORD_COUNT;
}

}  // namespace

TerrainLightView VisibleTerrainLight()
{
    CTerrain* t = g_pTerrain;
    // LightTerrain uses one index for both arrays, so they must be equally long; otherwise the
    // empty view makes it do nothing.
    if (!t || t->m_VertexLight.empty() || t->m_BaseLight.size() != t->m_VertexLight.size()) return {};
    const TerrainWindow w = t->GetVisibleVertexWindow();
    // The window's right and bottom are exclusive, while the view's bounds are inclusive. The
    // pointers lead into the terrain's own vectors and hold only until those are resized.
    return {t->m_VertexLight.data(), t->m_BaseLight.data(), t->m_nVertexRow,
            w.left, w.top, w.right - 1, w.bottom - 1};
}

CSceneLighting::CSceneLighting()
    : m_byLastMapPreset(0), m_byTransitionTarget(0), m_bTransitionRunning(0), m_dwTransitionStart(0),
      m_dwTransitionDuration(1), m_bMapHold(0), m_byMapPreset(0), m_byCurrentPreset(0), m_Records{},
      m_fTransitionStep{}, m_fDarkenStep{}, m_nScreenFadeMode(SF_OFF), m_dwScreenFadeStart(0),
      m_dwScreenFadeDuration(0), m_pFadeSurface(nullptr), m_bDarkening(0), m_bDarkeningFlag(0), m_fDarkenDepth(0),
      m_dwDarkenStart(0), m_dwDarkenRampEnd(0), m_dwDarkenEnd(0), m_fTransitionBase{}, m_fDarkenBase{}
{
    std::copy(std::begin(kPresets), std::end(kPresets), m_Records);
}

CSceneLighting::~CSceneLighting()
{
    ReleaseSurface();
}

void CSceneLighting::SetCurrent(int nPreset)
{
    if (ValidRecord(nPreset)) m_byCurrentPreset = uint8_t(nPreset);
}

void CSceneLighting::SetPreset(int nPreset)
{
    // The map table's light byte minus 1: anything past the records would index beyond them.
    if (!ValidRecord(nPreset)) {
        WriteLog(nullptr, 1, "scene lighting: map preset %d refused\n", nPreset);
        return;
    }
    // The hold keeps a transition that ends later from replacing the map's preset; it lasts until
    // ReleaseHold, which goes back to record 0.
    m_bMapHold = 1;
    m_byMapPreset = m_byLastMapPreset = m_byCurrentPreset = uint8_t(nPreset);
}

void CSceneLighting::ReleaseHold()
{
    if (!m_bMapHold) return;
    m_bMapHold = 0;
    m_byCurrentPreset = 0;
}

// The work record may itself be the current one. Reading its colour back would apply the elapsed
// time to an already changed value on each update, so the colour saved at the start is used
// instead.
const float* CSceneLighting::BaseColor(int nWorkRecord, const float* pSaved) const
{
    return m_byCurrentPreset == nWorkRecord ? pSaved : m_Records[m_byCurrentPreset].fColor;
}

// Returns 0 when a transition is already running or the target is out of range. Otherwise the step
// is the colour change per ms: from preset 2 (0.9) to preset 4 (0.35) in 1000 ms it is -0.00055,
// which makes 0.625 after 500 ms. The duration is at least 1, so the division holds.
int CSceneLighting::BeginTransition(int nTarget, DWORD dwDuration)
{
    if (m_bTransitionRunning) return 0;
    if (!ValidRecord(nTarget)) return 0;
    m_bTransitionRunning = 1;
    m_dwTransitionDuration = std::max<DWORD>(dwDuration, 1);
    m_dwTransitionStart = g_dwFrameTime;
    m_byTransitionTarget = uint8_t(nTarget);
    // A transition blends the main colour only, not the kind, radii or far colour, so this preset
    // takes effect at once, even under a map hold.
    if (nTarget == LIGHT_PRESET_AROUND_PLAYER) {
        m_bTransitionRunning = 0;
        m_byCurrentPreset = LIGHT_PRESET_AROUND_PLAYER;
        return 1;
    }
    const float* pFrom = m_Records[m_byCurrentPreset].fColor;
    Set3(m_fTransitionBase, pFrom);
    for (int c = 0; c < 3; ++c)
        m_fTransitionStep[c] = (m_Records[nTarget].fColor[c] - pFrom[c]) / float(m_dwTransitionDuration);
    return 1;
}

void CSceneLighting::UpdateTransition()
{
    if (!m_bTransitionRunning) return;
    const DWORD dwElapsed = g_dwFrameTime - m_dwTransitionStart;
    if (dwElapsed < m_dwTransitionDuration) {
        const float* pFrom = BaseColor(LIGHT_RECORD_TRANSITION, m_fTransitionBase);
        float afColor[3];
        for (int c = 0; c < 3; ++c) afColor[c] = pFrom[c] + float(dwElapsed) * m_fTransitionStep[c];
        Set3(m_Records[LIGHT_RECORD_TRANSITION].fColor, afColor);
        return;
    }
    m_bTransitionRunning = 0;
    // Under a map hold the target is dropped and the current record stays as it is.
    if (!m_bMapHold) m_byCurrentPreset = m_byTransitionTarget;
}

// The ramp aims below black by fDepth, so black comes before the ramp ends: from 0.6 with depth
// 0.2 over 1000 ms the step is 0.0008, and Update's floor of 0 is reached at 750 ms. A call during
// a running darkening is ignored.
void CSceneLighting::StartDarkening(DWORD dwRamp, DWORD dwHold, float fDepth)
{
    if (m_bDarkening) return;
    const DWORD dwNow = g_dwFrameTime;
    m_bDarkening = 1;
    m_bDarkeningFlag = 1;
    m_dwDarkenStart = dwNow;
    m_dwDarkenRampEnd = dwNow + dwRamp;
    m_dwDarkenEnd = dwNow + dwRamp + dwHold;
    m_fDarkenDepth = -fDepth;
    Set3(m_fDarkenBase, m_Records[m_byCurrentPreset].fColor);
    // A ramp of 0 goes black on the next step; the step itself is that of a 1 ms ramp.
    const float fRamp = float(std::max<DWORD>(dwRamp, 1));
    for (int c = 0; c < 3; ++c) m_fDarkenStep[c] = (m_fDarkenBase[c] + fDepth) / fRamp;
}

void CSceneLighting::Update()
{
    if (!m_bDarkening) return;
    const DWORD dwNow = g_dwFrameTime;
    float* pOut = m_Records[LIGHT_RECORD_DARKENED].fColor;
    // There is no ramp back: once the hold is over, DirectionalColor and AroundPlayerColors return
    // to the normal colours at once.
    if (After(dwNow, m_dwDarkenEnd)) {
        m_bDarkening = 0;
        m_bDarkeningFlag = 0;
    } else if (After(dwNow, m_dwDarkenRampEnd)) {
        pOut[0] = pOut[1] = pOut[2] = 0.0f;
    } else {
        const float* pFrom = BaseColor(LIGHT_RECORD_DARKENED, m_fDarkenBase);
        const float fElapsed = float(dwNow - m_dwDarkenStart);
        for (int c = 0; c < 3; ++c) pOut[c] = std::max(pFrom[c] - m_fDarkenStep[c] * fElapsed, 0.0f);
    }
}

const float* CSceneLighting::DirectionalColor() const
{
    if (m_bDarkening) return m_Records[LIGHT_RECORD_DARKENED].fColor;
    if (m_bTransitionRunning) return m_Records[LIGHT_RECORD_TRANSITION].fColor;
    return m_Records[m_byCurrentPreset].fColor;
}

void CSceneLighting::AroundPlayerColors(float* pNear, float* pFar) const
{
    const SceneLight& rec = m_Records[m_byCurrentPreset];
    if (m_bDarkening) {
        Set3(pNear, m_Records[LIGHT_RECORD_DARKENED].fColor);
        // The darkened record carries one colour only, so the far colour is derived as a third of
        // it.
        for (int c = 0; c < 3; ++c) pFar[c] = pNear[c] / 3.0f;
    } else {
        Set3(pNear, rec.fColor);
        Set3(pFar, rec.fFarColor);
    }
}

// Runs from near to far colour up to the inner radius, then from far colour to black at the outer
// one. With preset 5, d = 100 gives 0.75, d = 200 gives 0.5, d = 300 gives 0.25 and d = 400 gives
// 0. The second division cannot be by zero, because d above the inner and within the outer radius
// means the two differ.
void CSceneLighting::AroundPlayerAt(float d, const float* pNear, const float* pFar, float* pOut) const
{
    const SceneLight& rec = m_Records[m_byCurrentPreset];
    const float fInner = rec.fInnerRadius, fOuter = rec.fOuterRadius;
    for (int c = 0; c < 3; ++c) {
        if (d <= fInner)
            pOut[c] = fInner > 0 ? pNear[c] + d * (pFar[c] - pNear[c]) / fInner : pNear[c];
        else if (d <= fOuter)
            pOut[c] = pFar[c] * (fOuter - d) / (fOuter - fInner);
        else
            pOut[c] = 0.0f;
    }
    Clamp3(pOut);
}

void CSceneLighting::LightTerrain()
{
    const TerrainLightView view = VisibleTerrainLight();
    if (!view.pLight) return;
    // Terrain is lit around the camera's target, whereas GetLightAt centres on the own player.
    const float fX = g_pCamera ? g_pCamera->m_vTarget.x : 0.0f;
    const float fZ = g_pCamera ? g_pCamera->m_vTarget.z : 0.0f;
    LightTerrain(view, fX, fZ);
}

void CSceneLighting::LightTerrain(const TerrainLightView& view, float fTargetX, float fTargetZ) const
{
    if (!view.pLight || !view.pShade) return;
    const SceneLight& rec = m_Records[m_byCurrentPreset];
    const bool bAround = rec.byKind == LK_AROUND_PLAYER;
    // Despite its name, the height offset moves the centre along z; GetLightAt does the same, so
    // ground and objects agree.
    const float fCentreX = fTargetX, fCentreZ = fTargetZ + rec.fHeightOffset;
    float afNear[3], afFar[3], afFlat[3];
    if (bAround) {
        AroundPlayerColors(afNear, afFar);
    } else {
        Set3(afFlat, DirectionalColor());
    }
    for (int i = view.nTop; i <= view.nBottom; ++i) {
        // Rows run towards negative z, columns towards positive x.
        const float z = -float(TILE_SIZE) * float(i);
        for (int u = view.nLeft; u <= view.nRight; ++u) {
            const size_t nIndex = size_t(i) * size_t(view.nRowLength) + size_t(u);
            const float s = view.pShade[nIndex];
            float afOut[3];
            if (bAround) {
                const float dx = float(TILE_SIZE) * float(u) - fCentreX, dz = z - fCentreZ;
                AroundPlayerAt(std::sqrt(dx * dx + dz * dz), afNear, afFar, afOut);
                for (float& c : afOut) c *= s;
            } else {
                // A darkening paints its colour as it is, without the shade.
                for (int c = 0; c < 3; ++c) afOut[c] = m_bDarkening ? afFlat[c] : s * afFlat[c];
            }
            Clamp3(afOut);
            view.pLight[nIndex] = VertexLight{afOut[0], afOut[1], afOut[2]};
        }
    }
}

void CSceneLighting::GetLightAt(NearbyLight* pOut, float x, float fHeight, float z, int bNearPlayer) const
{
    if (!pOut) return;
    const SceneLight& rec = m_Records[m_byCurrentPreset];
    if (rec.byKind != LK_AROUND_PLAYER) {
        SetDirectional(pOut, DirectionalColor());
        return;
    }
    // Without an own player there is no centre: objects take the light of those away from it.
    if (!bNearPlayer || !g_pMyPlayer) {
        const float afGrey[3] = {AROUND_PLAYER_FALLBACK, AROUND_PLAYER_FALLBACK, AROUND_PLAYER_FALLBACK};
        SetDirectional(pOut, afGrey);
        return;
    }
    const CMyPlayer& me = *g_pMyPlayer;
    // Points from the light's centre to the object. Height counts for the direction only; the
    // distance that picks the colour is taken in the x-z plane. An object exactly at the centre
    // gets a zero direction.
    const D3DVECTOR v{x - me.GetX(), fHeight - me.GetHeight(), z - (me.GetZ() + rec.fHeightOffset)};
    D3DVECTOR n;
    Vec3Normalize(&n, &v);
    pOut->m_sSectorIndex = 0;
    pOut->m_sLightIndex = 0;
    pOut->m_fDirection[0] = n.x;
    pOut->m_fDirection[1] = n.y;
    pOut->m_fDirection[2] = n.z;
    float afNear[3], afFar[3];
    AroundPlayerColors(afNear, afFar);
    AroundPlayerAt(std::sqrt(v.x * v.x + v.z * v.z), afNear, afFar, pOut->m_fColor);
}

// Replaces a fade that is still running and starts its clock afresh.
int CSceneLighting::StartScreenFade(DWORD dwDuration, int nMode)
{
    m_dwScreenFadeStart = g_dwFrameTime;
    m_dwScreenFadeDuration = dwDuration;
    m_nScreenFadeMode = nMode;
    return nMode;
}

float CSceneLighting::FadeProgress(DWORD dwNow, int* pnMode) const
{
    int nMode = m_nScreenFadeMode;
    const DWORD dwElapsed = dwNow - m_dwScreenFadeStart;
    // A duration of 0 is over at once.
    float p = m_dwScreenFadeDuration ? float(dwElapsed) / float(m_dwScreenFadeDuration) : 2.0f;
    // Only a time past the full duration ends the fade. The grey bit is merged in before the
    // SF_BACK test, so that test sees the changed mode. While running, 250 of 1000 ms gives 0.25,
    // or 0.75 for SF_BACK.
    if (p > 1.0f) {
        p = 1.0f;
        nMode |= SF_GREY;
    }
    if (nMode == SF_BACK) p = 1.0f - p;
    if (pnMode) *pnMode = nMode;
    return p;
}

void CSceneLighting::FadeSurfaceSize(float p, int* pnWidth, int* pnHeight)
{
    // The surface shrinks as the fade goes on, which coarsens the picture and leaves Desaturate
    // fewer pixels: 196608 at first, 43200 at the end.
    if (p <= 0.1f) {
        *pnWidth = 512;
        *pnHeight = 384;
    } else if (p <= 0.6f) {
        *pnWidth = 360;
        *pnHeight = 270;
    } else {
        *pnWidth = 240;
        *pnHeight = 180;
    }
}

// Moves each channel towards the pixel's average by p, rounding down. Red 31, green 0, blue 2
// average 11; with p = 0.5 they become 21, 5 and 6. Pixels must be 16 bits wide, and lPitch is in
// bytes, so rows are stepped on a byte pointer.
void CSceneLighting::Desaturate(void* pPixels, int nWidth, int nHeight, long lPitch, bool b565, float p)
{
    // Channels are worked on as 5 bits; on 5-6-5 green is read from its top five bits.
    const int nRedShift = b565 ? 11 : 10, nGreenShift = b565 ? 6 : 5;
    const float q = 1.0f - p;
    for (int y = 0; y < nHeight; ++y) {
        WORD* pRow = reinterpret_cast<WORD*>(static_cast<BYTE*>(pPixels) + y * lPitch);
        for (int x = 0; x < nWidth; ++x) {
            const int v = pRow[x];
            const int r = (v >> nRedShift) & 31, g = (v >> nGreenShift) & 31, b = v & 31;
            const float grey = float((r + g + b) / 3);
            const int nr = int(p * grey + q * float(r));
            const int ng = int(p * grey + q * float(g));
            const int nb = int(p * grey + q * float(b));
            // A six-bit green takes its low bit from its top one, so greys stay grey.
            const int ngField = b565 ? (ng << 1 | ng >> 4) << 5 : ng << 5;
            pRow[x] = WORD(nr << nRedShift | ngField | nb);
        }
    }
}

void CSceneLighting::RenderScreenFade()
{
    if (m_nScreenFadeMode == SF_OFF || !g_pGraphics) return;
    int nMode = m_nScreenFadeMode;
    const float p = FadeProgress(g_dwFrameTime, &nMode);
    // Stored back so that a finished fade keeps its changed mode; if that is SF_OFF, later calls
    // return at the top.
    m_nScreenFadeMode = nMode;
    if (nMode == SF_OFF) return;

    int nWidth = 0, nHeight = 0;
    FadeSurfaceSize(p, &nWidth, &nHeight);
    if (!m_pFadeSurface || nWidth != m_nFadeWidth || nHeight != m_nFadeHeight) {
        // The old surface goes first. If creation fails the pointer stays null, so the next call
        // tries again.
        ReleaseSurface();
        m_pFadeSurface = g_pGraphics->CreateSurface(nWidth, nHeight, 1);
        if (!m_pFadeSurface) return;
        m_nFadeWidth = nWidth;
        m_nFadeHeight = nHeight;
    }
    IDirectDrawSurface7* pBack = g_pGraphics->GetBackBuffer();
    // Null rectangles mean whole surfaces, so this Blt scales the back buffer down and the last
    // one stretches the result over it again. An early return leaves the back buffer unchanged.
    if (!pBack || FAILED(m_pFadeSurface->Blt(nullptr, pBack, nullptr, DDBLT_WAIT, nullptr))) return;

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(m_pFadeSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return;
    const bool b565 = desc.ddpfPixelFormat.dwGBitMask == 0x07E0;
    Desaturate(desc.lpSurface, int(desc.dwWidth), int(desc.dwHeight), desc.lPitch, b565, p);
    // The surface must be unlocked before it can be the source of the Blt.
    m_pFadeSurface->Unlock(nullptr);
    pBack->Blt(nullptr, m_pFadeSurface, nullptr, DDBLT_WAIT, nullptr);
}

void CSceneLighting::ReleaseSurface()
{
    if (m_pFadeSurface) m_pFadeSurface->Release();
    m_pFadeSurface = nullptr;
    m_nFadeWidth = m_nFadeHeight = 0;
}
