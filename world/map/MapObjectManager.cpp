/*
 * Holds a map's sectors, placed objects and model tables and drives them once per frame. The
 * tables, the sector vector and its dimensions have to be filled before BuildObjects turns the
 * placements into objects, which keep pointers into that data. UpdateVisibleSectors picks a window
 * of sectors, and Update walks just that window. The surface slots are shared state:
 * PrepareSurface fills one from a model, and UpdateSurfaceScroll moves the texture coordinates of
 * slots marked as used, then clears the mark. The other methods answer queries about distance,
 * lights and object keys.
 */
#include "world/map/MapObjectManager.h"

#include "fx/engine/MapObjectEffect.h"
#include "platform/clock.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/SceneLighting.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cmath>

CMapObjectManager* g_pMapObjectManager = nullptr;

// Indexed by m_bViewStep, so the default step 5 gives 680. The values do not rise steadily: step 4
// reaches 720, so a higher step must not be taken for a longer range.
const float g_afViewDistance[VIEW_DISTANCE_STEPS] = {600, 660, 660, 720, 720, 680, 680, 840, 840};

namespace {

// Surface types 0-19: kind, step interval, u step and sign, v step and sign.
constexpr SurfaceScroll kSurfaceScroll[SURFACE_TYPE_COUNT] = {
    {SK_NONE, 0, 0, 0, 0, 0},
    {SK_WATER, 50, 0.003f, -1, 0.003f, -1},
    {SK_SCROLL_FRAMES, 50, 0.005f, -1, 0.005f, 1},
    {SK_SCROLL_FRAMES, 50, 0.005f, 1, 0.005f, -1},
    {SK_SCROLL_FRAMES, 50, 0, 0, 0.02f, -1},
    {SK_SCROLL_FRAMES, 50, 0, 0, 0.02f, -1},
    {SK_SCROLL_FRAMES, 50, 0, 0, 0.02f, -1},
    {SK_SCROLL_FRAMES, 50, 0, 0, 0.02f, -1},
    {SK_SCROLL_FRAMES, 50, 0, 0, 0.02f, -1},
    {SK_SCROLL_FRAMES, 50, 0, 0, 0.02f, -1},
    {SK_SCROLL, 100, 0.01f, 1, 0.01f, -1},
    {SK_SCROLL, 100, 0.01f, 1, 0, 0},
    {SK_SCROLL, 100, 0.01f, 1, 0, 0},
    {SK_SCROLL, 100, 0, 0, 0.02f, -1},
    {SK_SCROLL, 100, 0, 0, 0.02f, -1},
    {SK_WATER, 50, 0, 0, 0.015f, -1},
    {SK_WATER, 50, 0.003f, -1, 0.003f, -1},
    {SK_SCROLL_FRAMES, 50, 0.00255f, 1, 0.002545f, -1},
    {SK_WATER, 0, 0, 0, 0, 0},
    {SK_SCROLL, 100, 0.01f, 1, 0, 0},
};

// A last index, not a count: frames 0 to 9 make ten, and 10 * 222 ms gives the 2220 ms water
// cycle.
constexpr uint8_t WATER_FRAME_LAST = 9;
constexpr uint8_t SHIP_FRAME_LAST = 20;

// The definitions hold raw COM pointers and have no destructor, so each texture reference must be
// given back before clear() drops the elements.
template <class Def> void ReleaseModelTextures(std::vector<Def>& models)
{
    for (Def& def : models)
        if (def.m_pTexture) {
            def.m_pTexture->Release();
            def.m_pTexture = nullptr;
        }
    models.clear();
}

template <class Objects> void UpdateAll(Objects& objects)
{
    for (auto& object : objects) object.Update();
}

}  // namespace

// An out-of-range type falls back to entry 0, which does not scroll, so the returned reference is
// valid for any input.
const SurfaceScroll& GetSurfaceScroll(int nSurfaceType)
{
    return kSurfaceScroll[nSurfaceType >= 0 && nSurfaceType < SURFACE_TYPE_COUNT ? nSurfaceType : 0];
}

CMapObjectManager::CMapObjectManager()
    : m_bWaterFrame(0),
      m_bShipFrame(0),
      m_dwSurfaceStart(GetTickCount()),
      m_nSectorsX(0),
      m_nSectorsY(0),
      m_nVisibleLeft(0),
      m_nVisibleTop(0),
      m_nVisibleRight(0),
      m_nVisibleBottom(0),
      m_bViewStep(VIEW_STEP_DEFAULT)
{
}

CMapObjectManager::~CMapObjectManager() { Release(); }

// m_dwSurfaceStart keeps running, and the next UpdateSurfaceFrames works out both frames from it
// again. The empty visible window stops Update from visiting sectors until UpdateVisibleSectors
// runs for the new map.
void CMapObjectManager::Clear()
{
    m_Sectors.clear();
    // Assigning a fresh slot also drops m_bPrepared, so the next map's first model of each type
    // can define the vertices anew.
    for (SurfaceCacheSlot& slot : m_SurfaceCache) slot = SurfaceCacheSlot{};
    m_nSectorsX = m_nSectorsY = 0;
    m_nVisibleLeft = m_nVisibleTop = m_nVisibleRight = m_nVisibleBottom = 0;
    m_bWaterFrame = m_bShipFrame = 0;
    m_bViewStep = VIEW_STEP_DEFAULT;
}

void CMapObjectManager::Release()
{
    // The objects hold pointers to the model definitions, so they go before the tables they point
    // into.
    Clear();
    ReleaseModelTextures(m_StaticModels);
    ReleaseModelTextures(m_AnimatedModels);
}

MapSector* CMapObjectManager::GetSector(int nSector)
{
    return nSector >= 0 && size_t(nSector) < m_Sectors.size() ? &m_Sectors[size_t(nSector)] : nullptr;
}

const MapSector* CMapObjectManager::GetSector(int nSector) const
{
    // The cast is harmless because the non-const lookup only reads; the result becomes const again
    // on return.
    return const_cast<CMapObjectManager*>(this)->GetSector(nSector);
}

// Splits the key that GetKey builds: 0x00050003 means sector 5, object 3 of the vector chosen by
// bKind. The pointer refers to a vector element, so it must not be kept across Clear or
// BuildObjects.
CModelMapObject* CMapObjectManager::FindObject(uint8_t bKind, DWORD dwKey)
{
    MapSector* pSector = GetSector(int(dwKey >> 16));
    const size_t nIndex = dwKey & 0xFFFF;
    if (!pSector) return nullptr;
    if (bKind == OT_MAP_OBJECT && nIndex < pSector->m_StaticObjects.size()) return &pSector->m_StaticObjects[nIndex];
    if (bKind == OT_ANIMATED_MAP_OBJECT && nIndex < pSector->m_AnimatedObjects.size())
        return &pSector->m_AnimatedObjects[nIndex];
    return nullptr;
}

void CMapObjectManager::BuildObjects()
{
    for (size_t s = 0; s < m_Sectors.size(); ++s) {
        MapSector& sector = m_Sectors[s];
        const int nSector = int(s);
        for (size_t i = 0; i < sector.m_PointLights.size(); ++i) sector.m_PointLights[i].Setup(nSector, int(i));
        // Sized in full before any Setup call, so the objects no longer move while they are being
        // set up. Placement and object share the same index, which GetKey and FindObject rely on.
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
    // The own player's cell; the terrain's visible cells while there is no player.
    int nCellX = 0, nCellY = 0;
    if (g_pMyPlayer) {
        nCellX = g_pMyPlayer->m_nTileX;
        nCellY = g_pMyPlayer->m_nTileY;
    } else if (g_pTerrain) {
        nCellX = g_pTerrain->m_CellWindow.left;
        nCellY = g_pTerrain->m_CellWindow.top;
    }
    // Right and bottom are exclusive. With 16-cell sectors, cell (100, 50) lies in sector (6, 3)
    // and gives columns 4 to 7 and rows 2 to 4. At the left edge the window is clamped, not
    // shrunk: cell x 10 gives columns 0 to 3.
    m_nVisibleLeft = std::max(nCellX / SECTOR_CELLS - 2, 0);
    m_nVisibleTop = std::max(nCellY / SECTOR_CELLS - 1, 0);
    m_nVisibleRight = std::min(m_nVisibleLeft + 4, m_nSectorsX);
    m_nVisibleBottom = std::min(m_nVisibleTop + 3, m_nSectorsY);
}

// Uses the window as UpdateVisibleSectors last left it. The surface frames and scroll are advanced
// first, so every object updated afterwards sees the same state for this frame.
void CMapObjectManager::Update()
{
    const DWORD dwNow = g_dwFrameTime;
    UpdateSurfaceFrames(dwNow);
    UpdateSurfaceScroll(dwNow);
    const VertexLightGrid grid = TerrainVertexLight();
    for (int y = m_nVisibleTop; y < m_nVisibleBottom; ++y)
        for (int x = m_nVisibleLeft; x < m_nVisibleRight; ++x) {
            MapSector* pSector = GetSector(y * m_nSectorsX + x);
            if (!pSector) continue;
            for (CMapPointLight& light : pSector->m_PointLights) light.ApplyToTerrain(grid, dwNow);
            UpdateAll(pSector->m_AnimatedObjects);
            UpdateAll(pSector->m_StaticObjects);
            for (auto& pEffect : pSector->m_EffectObjects) pEffect->Update();
        }
}

void CMapObjectManager::UpdateSurfaceFrames(DWORD dwNow)
{
    // One start for both: the water restarts it every 2220 ms, so ships run frames 0-17.
    auto advance = [&](DWORD dwFrameMs, DWORD dwLast, uint8_t& bFrame) {
        // At 1000 ms after the start the water shows frame 4 and the ship frame 8. Past the last
        // frame the shared start moves to now, so the ship call that follows a water restart also
        // yields 0.
        const DWORD dwFrame = (dwNow - m_dwSurfaceStart) / dwFrameMs;
        bFrame = dwFrame > dwLast ? 0 : uint8_t(dwFrame);
        if (dwFrame > dwLast) m_dwSurfaceStart = dwNow;
    };
    advance(WATER_FRAME_MS, WATER_FRAME_LAST, m_bWaterFrame);
    advance(SHIP_FRAME_MS, SHIP_FRAME_LAST, m_bShipFrame);
}

// Slots that are not marked used are skipped, which saves the vertex work and leaves their offsets
// standing until they are used again.
void CMapObjectManager::UpdateSurfaceScroll(DWORD dwNow)
{
    for (int t = 1; t < SURFACE_TYPE_COUNT; ++t) {
        SurfaceCacheSlot& slot = m_SurfaceCache[t];
        if (!slot.m_bPrepared || !slot.m_bUsed) continue;
        const SurfaceScroll& s = kSurfaceScroll[t];
        // At most one step is made per call, however long the gap, so a slow frame slows the
        // scroll instead of making it jump.
        if (dwNow - slot.m_dwLastStep > s.m_dwInterval) {
            slot.m_fUOffset += s.m_fUStep;
            slot.m_fVOffset += s.m_fVStep;
            slot.m_dwLastStep = dwNow;
        }
        // Offsets only grow and the sign gives the direction. Type 1 starts at 0.01, so after its
        // first step du is -0.013. Adding to the unscrolled coordinates each time keeps rounding
        // errors out of the vertices.
        const float du = s.m_fUSign * slot.m_fUOffset, dv = s.m_fVSign * slot.m_fVOffset;
        if (slot.m_bKind == SK_WATER) {
            for (MapWaterVertex& v : slot.m_WaterVertices) {
                v.u2 = v.u + du;
                v.v2 = v.v + dv;
            }
        } else {
            for (size_t i = 0; i < slot.m_Vertices.size(); ++i) {
                slot.m_Vertices[i].u = slot.m_BaseUV[2 * i] + du;
                slot.m_Vertices[i].v = slot.m_BaseUV[2 * i + 1] + dv;
            }
        }
        slot.m_bUsed = 0;
    }
}

// The first valid model wins; later calls for the same type change nothing until Clear. A bad
// model index returns before the slot is touched, so another model can still fill it.
void CMapObjectManager::PrepareSurface(int nSurfaceType, int nModel)
{
    if (nSurfaceType <= 0 || nSurfaceType >= SURFACE_TYPE_COUNT) return;
    SurfaceCacheSlot& slot = m_SurfaceCache[nSurfaceType];
    const uint8_t bKind = kSurfaceScroll[nSurfaceType].m_bKind;
    if (bKind == SK_NONE || slot.m_bPrepared) return;
    if (nModel < 0 || size_t(nModel) >= m_StaticModels.size()) return;
    const std::vector<MapModelVertex>& src = m_StaticModels[size_t(nModel)].m_Vertices;
    slot.m_Vertices.clear();
    slot.m_WaterVertices.clear();
    slot.m_BaseUV.clear();
    if (bKind == SK_WATER) {
        slot.m_WaterVertices.reserve(src.size());
        for (const MapModelVertex& v : src)
            slot.m_WaterVertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, v.u, v.v});
    } else {
        slot.m_Vertices = src;
    }
    for (const MapModelVertex& v : src) {
        slot.m_BaseUV.push_back(v.u);
        slot.m_BaseUV.push_back(v.v);
    }
    slot.m_nVertexCount = uint32_t(src.size());
    slot.m_bKind = bKind;
    slot.m_nModel = nModel;
    slot.m_dwLastStep = GetTickCount();
    slot.m_bPrepared = 1;
}

SurfaceCacheSlot* CMapObjectManager::GetSurfaceSlot(int nSurfaceType)
{
    return nSurfaceType >= 0 && nSurfaceType < SURFACE_TYPE_COUNT ? &m_SurfaceCache[nSurfaceType] : nullptr;
}

float CMapObjectManager::GetViewDistance() const
{
    // The clamp keeps a step beyond the table on its last entry, 840.
    return g_afViewDistance[std::min<int>(m_bViewStep, VIEW_DISTANCE_STEPS - 1)];
}

// Measures on the ground plane from a point 200 units along +z from the player, not from the
// player. At range 680 and equal x, that accepts z from 480 below the player's to 880 above it.
int CMapObjectManager::IsInViewDistance(float fX, float fZ, float fExtra) const
{
    if (!g_pMyPlayer) return 1;
    const float dx = fX - g_pMyPlayer->GetX(), dz = fZ - (g_pMyPlayer->GetZ() + 200.0f);
    return std::sqrt(dx * dx + dz * dz) - fExtra <= GetViewDistance();
}

int CMapObjectManager::IsInViewDistance(const CWorldObject* pObject) const
{
    // A null object counts as out of range even when there is no player. _41 and _43 are the x and
    // z of the translation row.
    return pObject ? IsInViewDistance(pObject->m_matWorld._41, pObject->m_matWorld._43) : 0;
}

// A sector or light that does not exist yields a reset entry, so callers need no check of their
// own. Otherwise the indices are stamped on the result to tell which light it came from.
NearbyLight CMapObjectManager::GetPointLightColor(int nSector, int nLight, float x, float fHeight, float z) const
{
    const MapSector* pSector = GetSector(nSector);
    if (!pSector || nLight < 0 || size_t(nLight) >= pSector->m_PointLights.size()) {
        NearbyLight none;
        none.Reset();
        return none;
    }
    NearbyLight out = pSector->m_PointLights[size_t(nLight)].GetContribution(x, fHeight, z);
    out.m_sSectorIndex = int16_t(nSector);
    out.m_sLightIndex = int16_t(nLight);
    return out;
}

// pOut needs room for two entries. Entry 0 is counted even without scene lighting, when it stays
// reset, so byCount is 0 only for a null pOut.
void CMapObjectManager::GetLightsAt(int nSector, float x, float fHeight, float z, NearbyLight* pOut,
                                    uint8_t& byCount) const
{
    byCount = 0;
    if (!pOut) return;
    pOut[0].Reset();
    if (g_pSceneLighting) g_pSceneLighting->GetLightAt(&pOut[0], x, fHeight, z, 1);
    byCount = 1;
    const MapSector* pSector = GetSector(nSector);
    if (!pSector) return;
    for (size_t i = 0; i < pSector->m_PointLights.size(); ++i)
        if (pSector->m_PointLights[i].IsInRange(x, z)) {
            pOut[byCount++] = GetPointLightColor(nSector, int(i), x, fHeight, z);
            return;
        }
}
