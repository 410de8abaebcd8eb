#pragma once
// Owner of everything a map places besides the terrain: the static and animated model definitions
// of the resource pack, the sectors of 16 x 16 cells with their placements, the map objects built
// from them and the map's point lights. Made by the first map load and deleted with the map.
// Once per world frame the shared surfaces animate, the visible sectors' point lights brighten the
// terrain and their objects cull, light, fade and queue themselves for drawing.

#include "platform/d3ddevice.h"
#include "platform/ddraw.h"
#include "world/map/Light.h"
#include "world/objects/WorldObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMapObjectEffect;

#pragma pack(push, 1)
// The placements as the ".bmf" stores them (80, 84 and 72 bytes); the animated one is also the
// object's run-time animation state.
struct StaticObjectPlacement {
    D3DMATRIX m_matWorld;  // translation in the last row
    uint8_t m_bAlpha;
    uint8_t m_bBlendSrc;
    uint8_t m_bBlendDest;
    uint8_t m_bSpecial;
    uint8_t m_bSurfaceType;  // 0-19
    uint8_t m_bUnused1;
    uint8_t m_bModel;
    uint8_t m_abUnused2[9];
};
static_assert(sizeof(StaticObjectPlacement) == 80);

struct AnimatedObjectPlacement {
    D3DMATRIX m_matWorld;
    uint32_t m_dwPeriod;      // ms per cycle
    uint32_t m_dwCycleStart;  // set at load from the starting frame
    uint8_t m_bFrameCount;
    uint8_t m_bFrame;
    uint8_t m_bAlpha;
    uint8_t m_bBlendSrc;
    uint8_t m_bBlendDest;
    uint8_t m_bSpecial;
    uint8_t m_bUnused1;
    uint8_t m_bModel;
    uint8_t m_abUnused2[4];
};
static_assert(sizeof(AnimatedObjectPlacement) == 84);

struct EffectObjectPlacement {
    D3DMATRIX m_matWorld;  // the translation is the effect's position
    uint8_t m_bEffectType;
    uint8_t m_abUnused[7];
};
static_assert(sizeof(EffectObjectPlacement) == 72);

// Model vertex of the pack: position, normal, u v.
struct MapModelVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(MapModelVertex) == 32);
#pragma pack(pop)

constexpr int MODEL_NAME_SIZE = 31;
constexpr int SURFACE_TYPE_COUNT = 20;

// The model's box: half depth (z), width (x), half height (y), minimum x, z centre, y centre.
struct ModelBox {
    int32_t m_nHalfDepth, m_nWidth, m_nHalfHeight, m_nMinX, m_nCentreZ, m_nCentreY;
};

struct StaticModelDef {
    char m_szName[MODEL_NAME_SIZE + 1];
    ModelBox m_Box;
    std::vector<MapModelVertex> m_Vertices;
    std::vector<uint16_t> m_Indices;  // triangle list
    uint8_t m_bFade;      // fades while it hides the own player
    uint8_t m_bPick;      // 2: pickable with pick mode 2 or 3
    uint8_t m_bPickMode;
    uint16_t m_wKey;
    IDirectDrawSurface7* m_pTexture = nullptr;
};

struct AnimatedModelDef {
    char m_szName[MODEL_NAME_SIZE + 1];
    ModelBox m_Box;
    uint8_t m_bFrameCount;
    uint32_t m_nFrameVertices;  // vertices per frame
    std::vector<MapModelVertex> m_Vertices;  // frame after frame
    std::vector<uint16_t> m_Indices;         // shared by all frames
    uint8_t m_bFade;
    uint8_t m_bPick;  // non-zero: pickable
    uint16_t m_wKey;
    IDirectDrawSurface7* m_pTexture = nullptr;
};

// A map object's reference to one point light of the map (sector, light index, direction).
struct MapLightRef {
    int16_t m_sSector;
    int16_t m_sLight;
    float m_fDirection[3];
};

// Two-texture vertex of the water surfaces: position, normal, the model's (u, v) and the
// scrolled second pair.
struct MapWaterVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float u2, v2;
};
static_assert(sizeof(MapWaterVertex) == 40);

constexpr int VIEW_DISTANCE_STEPS = 9;
constexpr uint8_t VIEW_STEP_DEFAULT = 5;
// The range of every effect family and of the map objects, by view-distance step.
extern const float g_afViewDistance[VIEW_DISTANCE_STEPS];

constexpr DWORD WATER_FRAME_MS = 222;
constexpr DWORD SHIP_FRAME_MS = 125;
constexpr uint8_t FADE_ALPHA_OPAQUE = 240;
constexpr uint8_t FADE_ALPHA_HIDDEN = 120;
constexpr uint8_t FADE_ALPHA_STEP = 25;
constexpr DWORD FADE_STEP_MS = 80;

enum SurfaceKind : uint8_t { SK_NONE = 0, SK_SCROLL = 1, SK_WATER = 2, SK_SCROLL_FRAMES = 3 };
enum FadeState : uint8_t { FADE_NONE = 0, FADE_OUT = 1, FADE_IN = 2 };

// How a surface type animates: its kind and its UV scroll.
struct SurfaceScroll {
    uint8_t m_bKind;
    DWORD m_dwInterval;  // ms between steps; 0 never steps
    float m_fUStep, m_fUSign;
    float m_fVStep, m_fVSign;
};
const SurfaceScroll& GetSurfaceScroll(int nSurfaceType);

// One animated surface per surface type, shared by every object of the type: the vertices of the
// first model set up with it, scrolled once per frame.
struct SurfaceCacheSlot {
    std::vector<MapModelVertex> m_Vertices;      // kinds 1 and 3
    std::vector<MapWaterVertex> m_WaterVertices;  // kind 2
    std::vector<float> m_BaseUV;                 // unscrolled (u, v) per vertex
    uint32_t m_nVertexCount = 0;
    uint8_t m_bKind = SK_NONE;
    uint8_t m_bPrepared = 0;
    float m_fUOffset = 0.01f, m_fVOffset = 0.01f;
    DWORD m_dwLastStep = 0;
    int32_t m_nModel = -1;
    uint8_t m_bUsed = 0;
};

// One point light of the ".pli": template index and position; it lights the terrain and lends
// its colour by the same rules as the effects' dynamic lights.
class CMapPointLight : public CDynamicLight {
public:
    void Setup(int nSector, int nIndex);

    uint8_t m_bTemplate = 0;
    int16_t m_sSector = 0;
    int16_t m_sLight = 0;
};

// What static and animated map objects share: placement, box, lights and fade.
class CModelMapObject : public CWorldObject {
public:
    explicit CModelMapObject(uint8_t type) : CWorldObject(type) {}

    // The world-scene label above the object: the model's name.
    void DrawLabel() const;
    // sector << 16 | placement: the mouse's key of the object.
    DWORD GetKey() const { return DWORD(m_nSector) << 16 | DWORD(m_nPlacement & 0xFFFF); }
    const char* GetModelName() const { return m_pszModelName; }

    int32_t m_nPlacement = 0;
    int32_t m_nSector = 0;
    uint8_t m_bSpecial = 0;
    int32_t m_nModel = -1;
    uint8_t m_bAlpha = 0;
    uint8_t m_bBlendSrc = 0;
    uint8_t m_bBlendDest = 0;
    DWORD m_dwAlphaFactor = 0;  // alpha << 24
    uint8_t m_bFadeState = FADE_NONE;
    uint8_t m_bFadeAlpha = FADE_ALPHA_OPAQUE;
    int m_anOrderX[8] = {};  // corner indices by descending world x
    int m_anOrderZ[8] = {};  // and by descending world z
    D3DVECTOR m_vCorners[8] = {};
    float m_fRadius = 0;
    DWORD m_dwLastFadeStep = 0;
    std::vector<NearbyLight> m_Lights;  // entry 0 the sun's; then the ".pli" references
    uint8_t m_bDynamicLight = 0;
    NearbyLight m_DynamicLight{};
    int32_t m_bReceivePointLights = 0;

protected:
    // Box corners, radius, frustum orders and own light from the model (none without one).
    template <class Def> void PlaceModel(const Def* pModel)
    {
        if (pModel)
            PlaceBox(pModel->m_Box, pModel->m_szName, pModel->m_bFade);
        else
            PlaceBox(ModelBox{}, "", 0);
    }
    void PlaceBox(const ModelBox& box, const char* pszName, uint8_t bFade);
    // Sun, map lights and a dynamic light for this frame.
    void GatherLights();
    // Fades out while the own player stands behind the object, back in once the player leaves.
    void UpdateFade();
    // Material, world transform and the object's lights on the device.
    void ApplyLights(IDirect3DDevice7* pDevice);
    // Blending of a faded object; 0 when it is drawn opaque.
    void ApplyFadeBlend(IDirect3DDevice7* pDevice) const;
    // Makes the object the mouse's hovered one when the ray hits its box (or it is held).
    void PickByBox();

    const char* m_pszModelName = "";
    uint8_t m_bFadeFlag = 0;
    int32_t m_nLabelWidth = 0;  // the box's width value, lifting the label
};

class CStaticMapObject : public CModelMapObject {
public:
    CStaticMapObject() : CModelMapObject(OT_MAP_OBJECT) {}
    void Setup(int nSector, int nIndex);

    void Update() override;
    void Render() override;
    void HitTest() override;

    uint8_t m_bSurfaceType = 0;
    const StaticObjectPlacement* m_pPlacement = nullptr;
    const StaticModelDef* m_pModel = nullptr;  // null when the pack had no such model
    // The surface slot's vertices can carry this model's index list.
    uint8_t m_bCacheFits = 0;

private:
    void DrawSurface(IDirect3DDevice7* pDevice);
};

class CAnimatedMapObject : public CModelMapObject {
public:
    CAnimatedMapObject() : CModelMapObject(OT_ANIMATED_MAP_OBJECT) {}
    void Setup(int nSector, int nIndex);

    void Update() override;
    void Render() override;
    void HitTest() override;

    // The frame the object shows now: the ship frame, or the placement's own cycle.
    void AdvanceFrame(DWORD dwNow);

    AnimatedObjectPlacement* m_pPlacement = nullptr;
    const AnimatedModelDef* m_pModel = nullptr;
    uint32_t m_dwFrameTime = 0;  // ms per frame, 0 for a placement without frames
    int32_t m_bShip = 0;
    uint8_t m_bGlow = 0;
    int32_t m_bGlowPausing = 0;
    DWORD m_dwGlowPause = 0;
};

class CEffectMapObject : public CWorldObject {
public:
    CEffectMapObject();
    ~CEffectMapObject() override;
    void Setup(int nSector, int nIndex);

    void Update() override;

    int32_t m_nPlacement = 0;
    int32_t m_nSector = 0;
    uint8_t m_bEffectType = 0;
    std::unique_ptr<CMapObjectEffect> m_pEffect;
    const EffectObjectPlacement* m_pPlacement = nullptr;
};

struct MapSector {
    std::vector<StaticObjectPlacement> m_StaticPlacements;
    std::vector<AnimatedObjectPlacement> m_AnimatedPlacements;
    std::vector<EffectObjectPlacement> m_EffectPlacements;
    std::vector<CStaticMapObject> m_StaticObjects;
    std::vector<CAnimatedMapObject> m_AnimatedObjects;
    std::vector<std::unique_ptr<CEffectMapObject>> m_EffectObjects;
    std::vector<CMapPointLight> m_PointLights;
    // Per static / animated object, the light references of the ".pli" (entries 1..).
    std::vector<std::vector<MapLightRef>> m_StaticLightRefs;
    std::vector<std::vector<MapLightRef>> m_AnimatedLightRefs;
};

// A name centred above a world point in the item table's label font, as every object label in
// the world is placed; nothing for an empty text or a point behind the camera.
void DrawWorldLabel(float fX, float fHeight, float fZ, const char* pszText, COLORREF crText);

class CMapObjectManager {
public:
    CMapObjectManager();
    ~CMapObjectManager();
    CMapObjectManager(const CMapObjectManager&) = delete;
    CMapObjectManager& operator=(const CMapObjectManager&) = delete;

    // Frees the sectors and their objects; keeps the model tables.
    void Clear();
    // Clear, and frees both model tables with their textures.
    void Release();
    void BuildObjects();
    void UpdateVisibleSectors();
    // Once per world frame: surface frames and scroll, then the point lights and objects of the
    // visible sectors.
    void Update();
    // The shared water and ship frames at a time.
    void UpdateSurfaceFrames(DWORD dwNow);
    // Scrolls the surfaces drawn last frame.
    void UpdateSurfaceScroll(DWORD dwNow);
    // The first model set up with an animated surface type defines its shared vertices.
    void PrepareSurface(int nSurfaceType, int nModel);
    SurfaceCacheSlot* GetSurfaceSlot(int nSurfaceType);

    // Within the view distance of the own player (everything is, without one); fExtra widens it.
    int IsInViewDistance(float fX, float fZ, float fExtra = 0) const;
    int IsInViewDistance(const CWorldObject* pObject) const;
    float GetViewDistance() const;

    // A character's lights: the sun, then the first point light of the sector in range.
    void GetLightsAt(int nSector, float x, float fHeight, float z, NearbyLight* pOut, uint8_t& byCount) const;
    NearbyLight GetPointLightColor(int nSector, int nLight, float x, float fHeight, float z) const;

    MapSector* GetSector(int nSector);
    const MapSector* GetSector(int nSector) const;
    // A static or animated object by its mouse key (sector << 16 | placement); null when none.
    CModelMapObject* FindObject(uint8_t bKind, DWORD dwKey);

    SurfaceCacheSlot m_SurfaceCache[SURFACE_TYPE_COUNT];
    uint8_t m_bWaterFrame;  // 0-9
    uint8_t m_bShipFrame;   // 0-17 in play
    uint32_t m_dwSurfaceStart;
    int32_t m_nSectorsX;
    int32_t m_nSectorsY;
    int32_t m_nVisibleLeft, m_nVisibleTop, m_nVisibleRight, m_nVisibleBottom;
    std::vector<MapSector> m_Sectors;  // SX x SY, row-major
    std::vector<StaticModelDef> m_StaticModels;
    std::vector<AnimatedModelDef> m_AnimatedModels;
    uint8_t m_bViewStep;
};

extern CMapObjectManager* g_pMapObjectManager;
