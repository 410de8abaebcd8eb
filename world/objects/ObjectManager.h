#pragma once
// Owner of the other players, monsters and NPCs, each kept by the server's object id, and of the
// character, monster and NPC models, the map's NPC table, the hit-frame table, the shadow quad and
// the guild mark images. It finds any object by id for the whole program and runs the per-frame
// update, lighting and shadow passes over its objects.

#include "platform/d3dtypes.h"
#include "platform/wintypes.h"
#include "world/objects/CharacterModel.h"
#include "world/objects/Monster.h"
#include "world/objects/MonsterModel.h"
#include "world/objects/Npc.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IDirectDrawSurface7;

constexpr int SHADOW_INDEX_COUNT = 6;
constexpr int GUILD_CELL_PITCH = 39;
constexpr int GUILD_CELL_SIZE = 38;
constexpr int GUILD_MARK_LARGE = 82;

constexpr int NPC_SHOP_PAGES = 3;
constexpr int NPC_NAME_SIZE = 21;
constexpr int NPC_GREETING_SIZE = 200;

// One stock line of an NPC shop page: the item code is (category & 7) | (index << 6).
struct NpcShopItem {
    uint16_t wCode = 0;
    uint8_t bCount = 0;
};

// One NPC of the current map, from "MapData\<base>_TS.nfc".
struct NpcTableEntry {
    uint8_t bDialogImage = 0;
    uint8_t bValue1 = 0, bValue2 = 0;  // kept as read
    std::vector<uint8_t> MenuCodes;
    uint16_t wKind = 0;  // its NpcModel
    char szName[NPC_NAME_SIZE + 1] = {};
    char szGreeting[NPC_GREETING_SIZE + 1] = {};
    std::array<std::vector<NpcShopItem>, NPC_SHOP_PAGES> ShopPages;
    int8_t acPageValues[NPC_SHOP_PAGES] = {};
};

class CObjectManager {
public:
    // Loads the shadow texture and the guild mark images when the display exists.
    CObjectManager();
    ~CObjectManager();
    // At shutdown: the images, every object, then the model and NPC tables.
    void Release();
    CObjectManager(const CObjectManager&) = delete;
    CObjectManager& operator=(const CObjectManager&) = delete;

    // One character model per character kind of the configuration, then "Character\AniHit.htf";
    // 0 when the hit-frame table cannot be read (the character models are loaded all the same).
    int LoadModels();
    void ReleaseModels();
    // The first acquire of a kind reads its file, the last release frees it; a release without an
    // acquire changes nothing. Null for a kind outside the configuration's tables.
    NpcModel* AcquireNpcModel(int nKind);
    void ReleaseNpcModel(int nKind);
    MonsterModel* AcquireMonsterModel(int nKind);
    void ReleaseMonsterModel(int nKind);
    const CharacterModel* GetCharacterModel(int nKind) const;
    int GetPlayerCount() const { return int(m_Players.size()); }
    int GetMonsterCount() const { return int(m_Monsters.size()); }
    int GetNpcCount() const { return int(m_Npcs.size()); }

    // A known id loses its removal mark and is returned; else a new object is made and stored.
    CGameObject* CreatePlayer(int32_t nId, int nTileX, int nTileY, uint8_t bKind, const char* pszName);
    // As for players; always 1.
    int CreateMonster(int32_t nId, int nTileX, int nTileY, uint8_t bKind, int bNoAppearEffect = 0, uint8_t bLevel = 0,
                      int nGrade = 0, uint8_t bForm = 0);
    CGameObject* FindPlayer(int32_t nId) const { return Find(m_Players, nId); }
    CMonster* FindMonster(int32_t nId) const { return Find(m_Monsters, nId); }
    CNpc* FindNpc(int32_t nId) const { return Find(m_Npcs, nId); }
    // The monster forms first, then the own player, the other players, the monsters, the NPCs.
    CGameObject* FindObject(int32_t nId) const;
    // A player's monster form enters and leaves the search under its object id (not owned here).
    void RegisterUserMob(int32_t nId, CGameObject* pForm) { m_UserMobs[nId] = pForm; }
    void UnregisterUserMob(int32_t nId) { m_UserMobs.erase(nId); }
    // Every object of one group in id order.
    template <class F> void ForEachPlayer(F&& f) const { ForEach(m_Players, f); }
    template <class F> void ForEachMonster(F&& f) const { ForEach(m_Monsters, f); }
    template <class F> void ForEachNpc(F&& f) const { ForEach(m_Npcs, f); }
    // 1 when the object was there and is deleted, else 0.
    int RemovePlayer(int32_t nId);
    int RemoveMonster(int32_t nId);
    int RemoveNpc(int32_t nId);
    // A map change empties the world before the new map is read.
    void ClearPlayers();
    void ClearMonsters();
    void ClearNpcs();
    // Frees the previous table and reads the map's; 0 (no table) when missing or damaged.
    int LoadNpcTable(const char* pszBaseName);
    int ReadNpcTable(const std::vector<uint8_t>& data);
    const NpcTableEntry* GetNpcTableEntry(int nIndex) const;
    // The server's NPC: nothing without a table or for an index outside it (0); a known id loses
    // its removal mark (0); else a new NPC of that entry (1).
    int CreateNpc(int32_t nId, int nTileX, int nTileY, int nTableIndex);

    // Each world frame: the update of every other player, monster and NPC, each family in id
    // order; monster forms are updated by their owners.
    void UpdateAll();
    // The own player's lighting, then of every other player, monster and NPC that is not dead.
    void UpdateLightingAll();
    // After the terrain: the shadow quads of the own player and of every living object.
    void RenderShadows();
    // The guild's outer then inner mark onto the 39 x 39 (or stretched 82 x 82) rectangle at (x, y)
    // of the back buffer, keyed, clipped to the screen.
    void DrawGuildMark(int nX, int nY, uint8_t bInner, uint8_t bOuter);
    void DrawGuildMarkLarge(int nX, int nY, uint8_t bInner, uint8_t bOuter);

    // The five dimensions of the model of an object type and kind; zeros (result 0) for a kind
    // the tables do not hold.
    int GetModelDimensions(uint8_t bType, uint8_t bKind, float* pOut) const;

    // The mouse ray against one triangle, one-sided (no distance).
    static int RayHitsTriangle(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c);
    // The mouse ray against the top and the four sides of a box (corners 0-3 bottom, 4-7 top).
    static int HitTestBox(const D3DVECTOR* pCorners);

    // Sized once by LoadModels, so a model never moves while objects point at it.
    std::vector<CharacterModel> m_CharacterModels;
    std::vector<MonsterModel> m_MonsterModels;
    std::vector<NpcModel> m_NpcModels;
    HitFrameTable m_HitFrames;
    bool m_bHasNpcTable = false;
    std::vector<NpcTableEntry> m_NpcTable;
    static const uint16_t s_awShadowIndices[SHADOW_INDEX_COUNT];
    IDirectDrawSurface7* m_pShadowTexture = nullptr;
    D3DLIGHT7 m_DefaultLight{};
    IDirectDrawSurface7* m_pGuildInner = nullptr;
    IDirectDrawSurface7* m_pGuildOuter = nullptr;

private:
    template <class T> using ObjectMap = std::map<int32_t, std::unique_ptr<T>>;
    template <class T> static T* Find(const ObjectMap<T>& objects, int32_t nId)
    {
        const auto it = objects.find(nId);
        return it == objects.end() ? nullptr : it->second.get();
    }
    template <class T, class F> static void ForEach(const ObjectMap<T>& objects, F& f)
    {
        for (const auto& entry : objects) f(*entry.second);
    }
    // A known id loses its removal mark and is returned (bKnown set); else make() is stored.
    template <class T, class Make> T* Announce(ObjectMap<T>& objects, int32_t nId, bool& bKnown, Make make);
    // Every living object of the three families, in the order of the passes.
    template <class F> void ForEachObject(F&& f) const;
    void DrawGuildCells(int nX, int nY, int nSize, uint8_t bInner, uint8_t bOuter);
    void ReleaseImages();

    ObjectMap<CGameObject> m_Players;
    ObjectMap<CMonster> m_Monsters;
    ObjectMap<CNpc> m_Npcs;
    std::map<int32_t, CGameObject*> m_UserMobs;
};

template <class T, class Make> T* CObjectManager::Announce(ObjectMap<T>& objects, int32_t nId, bool& bKnown, Make make)
{
    bKnown = false;
    if (T* pKnown = Find(objects, nId)) {
        // Announced again before the view range's drain: it stays.
        pKnown->m_bRemoveMark = 0;
        bKnown = true;
        return pKnown;
    }
    auto& slot = objects[nId];
    slot = make();
    return slot.get();
}

extern CObjectManager* g_pObjectManager;
