#include "world/objects/ObjectManager.h"

#include "shell/gfx/Mouse.h"
#include "world/map/Terrain.h"
#include "world/objects/GameObject.h"
#include "world/objects/OtherPlayer.h"

#include <algorithm>

CObjectManager* g_pObjectManager = nullptr;

CObjectManager::CObjectManager() = default;
CObjectManager::~CObjectManager() = default;

int CObjectManager::RemovePlayer(int32_t nId) { return int(m_Players.erase(nId)); }
int CObjectManager::RemoveMonster(int32_t nId) { return int(m_Monsters.erase(nId)); }
int CObjectManager::RemoveNpc(int32_t nId) { return int(m_Npcs.erase(nId)); }
void CObjectManager::ClearPlayers() { m_Players.clear(); }
void CObjectManager::ClearMonsters() { m_Monsters.clear(); }
void CObjectManager::ClearNpcs() { m_Npcs.clear(); }

CGameObject* CObjectManager::Find(const ObjectMap& objects, int32_t nId)
{
    const auto it = objects.find(nId);
    return it == objects.end() ? nullptr : it->second.get();
}

CGameObject* CObjectManager::Announce(ObjectMap& objects, uint8_t bType, int32_t nId, int nTileX, int nTileY,
                                      uint8_t bKind, const char* pszName)
{
    if (CGameObject* pKnown = Find(objects, nId)) {
        // Announced again before the view range's drain: it stays.
        pKnown->m_bRemoveMark = 0;
        return pKnown;
    }
    auto& slot = objects[nId];
    slot = std::make_unique<CGameObject>(bType, uint32_t(nId), nTileX, nTileY, bKind, pszName);
    return slot.get();
}

CGameObject* CObjectManager::CreatePlayer(int32_t nId, int nTileX, int nTileY, uint8_t bKind, const char* pszName)
{
    if (!Find(m_Players, nId))
        m_Players[nId] = std::make_unique<COtherPlayer>(uint32_t(nId), nTileX, nTileY, bKind, pszName);
    return Announce(m_Players, OT_OTHER_PLAYER, nId, nTileX, nTileY, bKind, pszName);
}

int CObjectManager::CreateMonster(int32_t nId, int nTileX, int nTileY, uint8_t bKind)
{
    Announce(m_Monsters, OT_MONSTER, nId, nTileX, nTileY, bKind, "");
    return 1;
}

int CObjectManager::GetModelDimensions(uint8_t bType, uint8_t bKind, float* pOut) const
{
    const float* pDimensions = nullptr;
    auto of = [bKind, &pDimensions](const auto& models) {
        if (bKind < models.size()) pDimensions = models[bKind].m_afDimensions;
    };
    switch (bType) {
    case OT_MONSTER:
    case OT_USER_MOB: of(m_MonsterModels); break;
    case OT_NPC: of(m_NpcModels); break;
    case OT_MY_PLAYER:
    case OT_OTHER_PLAYER: of(m_CharacterModels); break;
    default: break;
    }
    std::fill(pOut, pOut + MODEL_DIMENSION_COUNT, 0.0f);
    if (!pDimensions) return 0;
    std::copy(pDimensions, pDimensions + MODEL_DIMENSION_COUNT, pOut);
    return 1;
}

int CObjectManager::RayHitsTriangle(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c)
{
    // The same one-sided test the ground pick uses.
    return g_pMouse ? CTerrain::IntersectTriangle(g_pMouse->m_vPickOrigin, g_pMouse->m_vPickDir, a, b, c) : 0;
}

int CObjectManager::HitTestBox(const D3DVECTOR* pCorners)
{
    // The top, then the four sides; the bottom is never seen from above.
    static const int kTriangles[10][3] = {{4, 7, 5}, {7, 4, 6}, {0, 5, 1}, {5, 0, 4}, {1, 7, 3},
                                          {7, 1, 5}, {3, 6, 2}, {6, 3, 7}, {2, 4, 0}, {4, 2, 6}};
    for (const auto& tri : kTriangles)
        if (RayHitsTriangle(pCorners[tri[0]], pCorners[tri[1]], pCorners[tri[2]])) return 1;
    return 0;
}
