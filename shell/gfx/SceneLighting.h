#pragma once
// How bright and what colour the world is: six light presets (five directional, one that moves
// with the own player), timed colour transitions that server messages start, a preset a map can
// hold, the darkening that effects start, the vertex colours of the visible terrain and the light
// of each object, and the desaturating screen fade of death and resurrection. Times are
// g_dwFrameTime values. Main thread only.

#include "platform/ddraw.h"
#include "platform/wintypes.h"

#include <cstdint>

struct NearbyLight;
struct VertexLight;

constexpr int LIGHT_PRESET_COUNT = 6;
constexpr int LIGHT_RECORD_COUNT = 9;  // the presets, then the work records 6, 7 and 8
constexpr int LIGHT_RECORD_BLACK = 6;
constexpr int LIGHT_RECORD_TRANSITION = 7;
constexpr int LIGHT_RECORD_DARKENED = 8;
constexpr int LIGHT_PRESET_AROUND_PLAYER = 5;

enum LightKind : uint8_t { LK_DIRECTIONAL = 0, LK_AROUND_PLAYER = 1 };

enum ScreenFadeMode : int32_t { SF_TO_GREY = 0, SF_BACK = 1, SF_GREY = 2, SF_OFF = 3 };

struct SceneLight {
    uint8_t byKind;
    float fColor[3];
    float fHeightOffset;  // around the player: added to the centre's z
    float fFarColor[3];   // around the player: the colour at the inner radius
    float fOuterRadius;   // around the player: no light beyond it
    float fInnerRadius;
};

// The terrain's vertices as the scene lighting colours them: light and shade factor, both
// row-major with nRowLength vertices a row; the rectangle's columns and rows are inclusive.
struct TerrainLightView {
    VertexLight* pLight = nullptr;
    const float* pShade = nullptr;
    int nRowLength = 0;
    int nLeft = 0, nTop = 0, nRight = -1, nBottom = -1;
};

// The visible vertex rectangle of the current map (empty without one).
TerrainLightView VisibleTerrainLight();

class CSceneLighting {
public:
    CSceneLighting();
    ~CSceneLighting();
    CSceneLighting(const CSceneLighting&) = delete;
    CSceneLighting& operator=(const CSceneLighting&) = delete;

    void SetCurrent(int nPreset);
    // The map's own preset, held until ReleaseHold; a number past the records is refused (logged).
    void SetPreset(int nPreset);
    void ReleaseHold();
    // 0 while one runs. Preset 5 is taken at once.
    int BeginTransition(int nTarget, DWORD dwDuration);
    void UpdateTransition();
    void StartDarkening(DWORD dwRamp, DWORD dwHold, float fDepth);
    // One darkening step (every frame).
    void Update();
    // The visible vertices of g_pTerrain, around the camera target under preset 5.
    void LightTerrain();
    // The same over any vertex rectangle; (fTargetX, fTargetZ) stands for the camera target.
    void LightTerrain(const TerrainLightView& view, float fTargetX, float fTargetZ) const;
    void GetLightAt(NearbyLight* pOut, float x, float fHeight, float z, int bNearPlayer) const;
    // Mode 0 to grey, 1 back, 3 off; the mode.
    int StartScreenFade(DWORD dwDuration, int nMode);
    void RenderScreenFade();
    void ReleaseSurface();

    // The fade's progress at a time (mode 1 counts down) and the mode it leaves (0 -> 2 and
    // 1 -> 3 once it has run its duration).
    float FadeProgress(DWORD dwNow, int* pnMode) const;
    // The work surface's size at a progress.
    static void FadeSurfaceSize(float p, int* pnWidth, int* pnHeight);
    // Every 16-bit pixel of a locked surface (pitch in bytes) moves p of the way to its grey.
    static void Desaturate(void* pPixels, int nWidth, int nHeight, long lPitch, bool b565, float p);

    // The colour directional light has now: darkened, in transition or the current preset's.
    const float* DirectionalColor() const;

    uint8_t m_byLastMapPreset;
    uint8_t m_byTransitionTarget;
    uint8_t m_bTransitionRunning;
    DWORD m_dwTransitionStart;
    DWORD m_dwTransitionDuration;
    int32_t m_bMapHold;
    uint8_t m_byMapPreset;
    uint8_t m_byCurrentPreset;
    SceneLight m_Records[LIGHT_RECORD_COUNT];
    float m_fTransitionStep[3];
    float m_fDarkenStep[3];
    int32_t m_nScreenFadeMode;
    DWORD m_dwScreenFadeStart;
    DWORD m_dwScreenFadeDuration;
    IDirectDrawSurface7* m_pFadeSurface;
    int32_t m_bDarkening;
    int32_t m_bDarkeningFlag;
    float m_fDarkenDepth;
    DWORD m_dwDarkenStart;
    DWORD m_dwDarkenRampEnd;
    DWORD m_dwDarkenEnd;

private:
    // The colours a transition and a darkening start from. They differ from the current preset's
    // only when the current preset is the very work record being written (7 or 8), which would
    // otherwise feed on itself.
    float m_fTransitionBase[3];
    float m_fDarkenBase[3];
    int m_nFadeWidth = 0, m_nFadeHeight = 0;

    const float* BaseColor(int nWorkRecord, const float* pSaved) const;
    // Near and far colour around the player, darkening applied.
    void AroundPlayerColors(float* pNear, float* pFar) const;
    // Colour around the player at horizontal distance d (before the shade factor).
    void AroundPlayerAt(float d, const float* pNear, const float* pFar, float* pOut) const;
};

extern CSceneLighting* g_pSceneLighting;
