#pragma once
// Owner of everything a map places besides the terrain: the static and animated model definitions
// of the resource pack, the sectors of 16 x 16 cells with their placements, the map objects built
// from them and the map's point lights. Made by the first map load and deleted with the map.
// The objects are built and kept here; their drawing, fading and lighting come with the map
// objects' own work.

#include "platform/ddraw.h"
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

// One point light of the ".pli": template index and position.
class CMapPointLight {
public:
    void Setup(int nSector, int nIndex);

    uint8_t m_bTemplate = 0;
    float m_fX = 0, m_fHeight = 0, m_fZ = 0;
    int16_t m_sSector = 0;
    int16_t m_sLight = 0;
};

class CStaticMapObject : public CWorldObject {
public:
    CStaticMapObject() : CWorldObject(OT_MAP_OBJECT) {}
    void Setup(int nSector, int nIndex);

    int32_t m_nPlacement = 0;
    int32_t m_nSector = 0;
    const StaticObjectPlacement* m_pPlacement = nullptr;
    const StaticModelDef* m_pModel = nullptr;  // null when the pack had no such model
    std::vector<NearbyLight> m_Lights;         // entry 0 filled at run time
};

class CAnimatedMapObject : public CWorldObject {
public:
    CAnimatedMapObject() : CWorldObject(OT_ANIMATED_MAP_OBJECT) {}
    void Setup(int nSector, int nIndex);

    int32_t m_nPlacement = 0;
    int32_t m_nSector = 0;
    AnimatedObjectPlacement* m_pPlacement = nullptr;
    const AnimatedModelDef* m_pModel = nullptr;
    uint32_t m_dwFrameTime = 0;  // ms per frame, 0 for a placement without frames
    std::vector<NearbyLight> m_Lights;
};

class CEffectMapObject : public CWorldObject {
public:
    CEffectMapObject();
    ~CEffectMapObject() override;
    void Setup(int nSector, int nIndex);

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
    void Update() {}

    MapSector* GetSector(int nSector);

    int32_t m_nSectorsX;
    int32_t m_nSectorsY;
    int32_t m_nVisibleLeft, m_nVisibleTop, m_nVisibleRight, m_nVisibleBottom;
    std::vector<MapSector> m_Sectors;  // SX x SY, row-major
    std::vector<StaticModelDef> m_StaticModels;
    std::vector<AnimatedModelDef> m_AnimatedModels;
    uint8_t m_bViewStep;
    uint32_t m_dwSurfaceStart;
};

extern CMapObjectManager* g_pMapObjectManager;
