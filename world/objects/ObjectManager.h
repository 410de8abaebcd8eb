#pragma once
// Owner of the other players, monsters and NPCs, each kept by the server's object id, and of the
// character, monster and NPC models. So far it holds the objects as plain game objects with the
// least the view range, the map change and the mouse pick need: announce, find, remove, clear, the
// box pick and the model dimensions. The NPC table and the per-frame passes come with the object
// manager's own work.

#include "platform/d3dtypes.h"
#include "world/objects/CharacterModel.h"
#include "world/objects/MonsterModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CGameObject;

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
    CObjectManager();
    ~CObjectManager();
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
    int CreateMonster(int32_t nId, int nTileX, int nTileY, uint8_t bKind);
    CGameObject* FindPlayer(int32_t nId) const { return Find(m_Players, nId); }
    CGameObject* FindMonster(int32_t nId) const { return Find(m_Monsters, nId); }
    CGameObject* FindNpc(int32_t nId) const { return Find(m_Npcs, nId); }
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

private:
    using ObjectMap = std::map<int32_t, std::unique_ptr<CGameObject>>;
    static CGameObject* Find(const ObjectMap& objects, int32_t nId);
    template <class F> static void ForEach(const ObjectMap& objects, F& f)
    {
        for (const auto& entry : objects) f(*entry.second);
    }
    CGameObject* Announce(ObjectMap& objects, uint8_t bType, int32_t nId, int nTileX, int nTileY, uint8_t bKind,
                          const char* pszName);

    ObjectMap m_Players;
    ObjectMap m_Monsters;
    ObjectMap m_Npcs;
};

extern CObjectManager* g_pObjectManager;
