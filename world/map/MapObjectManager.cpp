#include "world/map/MapObjectManager.h"

#include "fx/engine/MapObjectEffect.h"
#include "platform/clock.h"
#include "world/map/Terrain.h"

#include <algorithm>

CMapObjectManager* g_pMapObjectManager = nullptr;

namespace {

template <class Def> void ReleaseModelTextures(std::vector<Def>& models)
{
    for (Def& def : models)
        if (def.m_pTexture) {
            def.m_pTexture->Release();
            def.m_pTexture = nullptr;
        }
    models.clear();
}

// The light references of a map object as its light list: entry 0 is the sun's slot, filled at
// run time; the ".pli" entries follow.
std::vector<NearbyLight> LightList(const std::vector<MapLightRef>& refs)
{
    std::vector<NearbyLight> lights(1 + refs.size());
    for (NearbyLight& l : lights) l.Reset();
    for (size_t i = 0; i < refs.size(); ++i) {
        lights[i + 1].m_sSectorIndex = refs[i].m_sSector;
        lights[i + 1].m_sLightIndex = refs[i].m_sLight;
        std::copy(refs[i].m_fDirection, refs[i].m_fDirection + 3, lights[i + 1].m_fDirection);
    }
    return lights;
}

template <class Object, class Placement>
void PlaceObject(Object& object, int nSector, int nIndex, Placement* pPlacement)
{
    object.m_nSector = nSector;
    object.m_nPlacement = nIndex;
    object.m_pPlacement = pPlacement;
    object.m_matWorld = pPlacement->m_matWorld;
    object.m_nTileX = int32_t(pPlacement->m_matWorld._41 / TILE_SIZE);
    object.m_nTileY = int32_t(pPlacement->m_matWorld._43 / -TILE_SIZE);
}

}  // namespace

void CMapPointLight::Setup(int nSector, int nIndex)
{
    m_sSector = int16_t(nSector);
    m_sLight = int16_t(nIndex);
}

namespace {

// The placement and model of a static or animated object; false when the sector or index leads
// nowhere.
template <class Object, class Placements, class Models>
bool SetupModelObject(Object& object, int nSector, int nIndex, Placements MapSector::*pPlacements, const Models& models,
                      std::vector<std::vector<MapLightRef>> MapSector::*pRefs)
{
    MapSector* pSector = g_pMapObjectManager ? g_pMapObjectManager->GetSector(nSector) : nullptr;
    if (!pSector || nIndex < 0 || size_t(nIndex) >= (pSector->*pPlacements).size()) return false;
    PlaceObject(object, nSector, nIndex, &(pSector->*pPlacements)[size_t(nIndex)]);
    object.m_pModel = object.m_pPlacement->m_bModel < models.size() ? &models[object.m_pPlacement->m_bModel] : nullptr;
    object.m_Lights = LightList((pSector->*pRefs)[size_t(nIndex)]);
    return true;
}

}  // namespace

void CStaticMapObject::Setup(int nSector, int nIndex)
{
    if (!g_pMapObjectManager) return;
    SetupModelObject(*this, nSector, nIndex, &MapSector::m_StaticPlacements, g_pMapObjectManager->m_StaticModels,
                     &MapSector::m_StaticLightRefs);
}

void CAnimatedMapObject::Setup(int nSector, int nIndex)
{
    if (!g_pMapObjectManager ||
        !SetupModelObject(*this, nSector, nIndex, &MapSector::m_AnimatedPlacements,
                          g_pMapObjectManager->m_AnimatedModels, &MapSector::m_AnimatedLightRefs))
        return;
    // A placement without frames never divides its period.
    m_dwFrameTime = m_pPlacement->m_bFrameCount ? m_pPlacement->m_dwPeriod / m_pPlacement->m_bFrameCount : 0;
}

CEffectMapObject::CEffectMapObject() : CWorldObject(OT_MAP_OBJECT) {}

CEffectMapObject::~CEffectMapObject()
{
    if (m_pEffect) m_pEffect->Release();
}

void CEffectMapObject::Setup(int nSector, int nIndex)
{
    if (!g_pMapObjectManager) return;
    MapSector* pSector = g_pMapObjectManager->GetSector(nSector);
    if (!pSector || nIndex < 0 || size_t(nIndex) >= pSector->m_EffectPlacements.size()) return;
    PlaceObject(*this, nSector, nIndex, &pSector->m_EffectPlacements[size_t(nIndex)]);
    m_bEffectType = m_pPlacement->m_bEffectType;
    m_pEffect = std::make_unique<CMapObjectEffect>();
    m_pEffect->Init(m_bEffectType, m_matWorld._41, m_matWorld._42, m_matWorld._43);
}

CMapObjectManager::CMapObjectManager()
    : m_nSectorsX(0),
      m_nSectorsY(0),
      m_nVisibleLeft(0),
      m_nVisibleTop(0),
      m_nVisibleRight(0),
      m_nVisibleBottom(0),
      m_bViewStep(5),
      m_dwSurfaceStart(GetTickCount())
{
}

CMapObjectManager::~CMapObjectManager() { Release(); }

void CMapObjectManager::Clear()
{
    m_Sectors.clear();
    m_nSectorsX = m_nSectorsY = 0;
    m_nVisibleLeft = m_nVisibleTop = m_nVisibleRight = m_nVisibleBottom = 0;
    m_bViewStep = 5;
}

void CMapObjectManager::Release()
{
    Clear();
    ReleaseModelTextures(m_StaticModels);
    ReleaseModelTextures(m_AnimatedModels);
}

MapSector* CMapObjectManager::GetSector(int nSector)
{
    return nSector >= 0 && size_t(nSector) < m_Sectors.size() ? &m_Sectors[size_t(nSector)] : nullptr;
}

void CMapObjectManager::BuildObjects()
{
    for (size_t s = 0; s < m_Sectors.size(); ++s) {
        MapSector& sector = m_Sectors[s];
        const int nSector = int(s);
        for (size_t i = 0; i < sector.m_PointLights.size(); ++i) sector.m_PointLights[i].Setup(nSector, int(i));
        sector.m_StaticObjects.resize(sector.m_StaticPlacements.size());
        for (size_t i = 0; i < sector.m_StaticObjects.size(); ++i) sector.m_StaticObjects[i].Setup(nSector, int(i));
        sector.m_AnimatedObjects.resize(sector.m_AnimatedPlacements.size());
        for (size_t i = 0; i < sector.m_AnimatedObjects.size(); ++i)
            sector.m_AnimatedObjects[i].Setup(nSector, int(i));
        sector.m_EffectObjects.clear();
        for (size_t i = 0; i < sector.m_EffectPlacements.size(); ++i) {
            sector.m_EffectObjects.push_back(std::make_unique<CEffectMapObject>());
            sector.m_EffectObjects.back()->Setup(nSector, int(i));
        }
    }
}

void CMapObjectManager::UpdateVisibleSectors()
{
    // The own player's cell once the player walks the map; the terrain's visible cells until then.
    int nCellX = 0, nCellY = 0;
    if (g_pTerrain) {
        nCellX = g_pTerrain->m_CellWindow.left;
        nCellY = g_pTerrain->m_CellWindow.top;
    }
    m_nVisibleLeft = std::max(nCellX / SECTOR_CELLS - 2, 0);
    m_nVisibleTop = std::max(nCellY / SECTOR_CELLS - 1, 0);
    m_nVisibleRight = std::min(m_nVisibleLeft + 4, m_nSectorsX);
    m_nVisibleBottom = std::min(m_nVisibleTop + 3, m_nSectorsY);
}
