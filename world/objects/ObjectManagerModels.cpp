/*
 * Fills and empties the model tables and the map's NPC table. Character models are read up front,
 * whereas monster and NPC records start empty and are read on the first acquire and freed on the
 * last release. Both kinds share two templates that take the reference counter as a member
 * pointer. The NPC table is parsed from a byte buffer and has to be loaded before CreateNpc can
 * make anything.
 */
#include "world/objects/ObjectManager.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/config/config.h"
#include "world/objects/GameObject.h"
#include "world/objects/Npc.h"

#include <cstring>

// Character models load once for every kind of the configuration; the tables are sized here and
// never again, so the models objects point at stay where they are.
int CObjectManager::LoadModels()
{
    // Clearing first makes the resizes below build fresh records instead of keeping old counts and
    // data. No object may still hold a model pointer here, since the old records are destroyed.
    ReleaseModels();
    // Without a configuration all three tables stay empty, so later acquires return null.
    if (!g_pConfig) return 0;
    m_CharacterModels.resize(size_t(g_pConfig->GetCharacterKindCount()));
    m_MonsterModels.resize(size_t(g_pConfig->GetMonsterKindCount()));
    m_NpcModels.resize(size_t(g_pConfig->GetNpcKindCount()));
    for (size_t k = 0; k < m_CharacterModels.size(); ++k) {
        const CharacterKindInfo* pKind = g_pConfig->GetCharacterKindInfo(int(k));
        if (pKind && pKind->szModel[0])
            m_CharacterModels[k].Load(ModelPath("Character", pKind->szModel, sizeof(pKind->szModel), "cha"));
    }
    return m_HitFrames.Load();
}

void CObjectManager::ReleaseModels()
{
    m_CharacterModels.clear();
    m_MonsterModels.clear();
    m_NpcModels.clear();
    m_HitFrames.Release();
}

namespace {

// The first reference reads the file; a missing file leaves the record empty but counted.
template <class Model, class Count, class Path>
Model* AcquireModel(std::vector<Model>& models, int nKind, Count Model::*pCount, Path path)
{
    if (nKind < 0 || size_t(nKind) >= models.size()) return nullptr;
    Model& model = models[size_t(nKind)];
    // The path is worked out and the file read only when nobody holds the model. Two acquires take
    // the count from 0 to 2 with one read, and two releases bring it back to 0 and free it.
    if (model.*pCount <= 0) {
        model.*pCount = 0;
        const std::string gamePath = path();
        if (!gamePath.empty()) model.Load(gamePath);
    }
    // Counted even when nothing was loaded, so every successful acquire needs its release. The
    // file is not tried again until the count is back at 0.
    ++(model.*pCount);
    return &model;
}

// A release without an acquire changes nothing; the last one frees the model.
template <class Model, class Count> void ReleaseModel(std::vector<Model>& models, int nKind, Count Model::*pCount)
{
    if (nKind < 0 || size_t(nKind) >= models.size()) return;
    Model& model = models[size_t(nKind)];
    if (model.*pCount <= 0) return;
    if (--(model.*pCount) == 0) model.Release();
}

}  // namespace

NpcModel* CObjectManager::AcquireNpcModel(int nKind)
{
    return AcquireModel(m_NpcModels, nKind, &NpcModel::m_nRefCount, [nKind] {
        const NpcKindInfo* pKind = g_pConfig ? g_pConfig->GetNpcKindInfo(nKind) : nullptr;
        // A kind without configuration data gives an empty path: the caller still gets a counted
        // record, but no file is read.
        return pKind ? ModelPath("NPC", pKind->szModel, sizeof(pKind->szModel), "npc") : std::string();
    });
}

void CObjectManager::ReleaseNpcModel(int nKind)
{
    ReleaseModel(m_NpcModels, nKind, &NpcModel::m_nRefCount);
}

MonsterModel* CObjectManager::AcquireMonsterModel(int nKind)
{
    return AcquireModel(m_MonsterModels, nKind, &MonsterModel::m_sRefCount, [nKind] {
        const MonsterInfo* pInfo = g_pConfig ? g_pConfig->GetMonsterInfo(nKind) : nullptr;
        return pInfo ? ModelPath("Monster", pInfo->szModel, sizeof(pInfo->szModel), "mon") : std::string();
    });
}

void CObjectManager::ReleaseMonsterModel(int nKind)
{
    ReleaseModel(m_MonsterModels, nKind, &MonsterModel::m_sRefCount);
}

const CharacterModel* CObjectManager::GetCharacterModel(int nKind) const
{
    // The pointer stays valid until ReleaseModels or the next LoadModels.
    return nKind >= 0 && size_t(nKind) < m_CharacterModels.size() ? &m_CharacterModels[size_t(nKind)] : nullptr;
}

// ---- NPC table ----------------------------------------------------------------------------------

namespace {
void CopyText(char* pOut, const std::string& text)
{
    // Writes text.size() + 1 bytes. The entry's fields are one byte larger than the width read for
    // them, which leaves room for the terminator.
    std::memcpy(pOut, text.data(), text.size());
    pOut[text.size()] = 0;
}
}  // namespace

int CObjectManager::LoadNpcTable(const char* pszBaseName)
{
    // The old table goes before the file is opened, so a failed load leaves no table and CreateNpc
    // refuses, rather than using the previous map's entries.
    m_NpcTable.clear();
    m_bHasNpcTable = false;
    std::string path = "MapData\\";
    path += pszBaseName;
    path += "_TS.nfc";
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data)) return 0;
    if (!ReadNpcTable(data)) {
        ModelLog("%s damaged", path.c_str());
        return 0;
    }
    return 1;
}

int CObjectManager::ReadNpcTable(const std::vector<uint8_t>& data)
{
    m_NpcTable.clear();
    m_bHasNpcTable = false;
    // Entries are read into a local table that replaces m_NpcTable only after the last one
    // succeeds; damaged data never leaves a half-filled table. The reads must keep the order of
    // the fields in the file.
    CByteReader r(data.data(), data.size());
    std::vector<NpcTableEntry> table(r.U8());
    for (NpcTableEntry& e : table) {
        e.wKind = r.U16();
        e.bDialogImage = r.U8();
        e.bValue1 = r.U8();
        e.bValue2 = r.U8();
        for (int8_t& v : e.acPageValues) v = r.I8();
        r.ReadArray(r.U8(), e.MenuCodes);
        CopyText(e.szName, r.FixedString(NPC_NAME_SIZE));
        CopyText(e.szGreeting, r.FixedString(NPC_GREETING_SIZE));
        for (auto& page : e.ShopPages) {
            page.resize(r.U8());
            for (NpcShopItem& item : page) {
                // Both parts are read into locals first, because the operands of | have no fixed
                // evaluation order and the reads could swap.
                const uint8_t category = r.U8();
                const uint16_t index = r.U16();
                // Category 2 with index 5 gives 2 | 320 = 322. Bits 3-5 stay zero, and the 16-bit
                // code keeps the low 10 bits of the index.
                item.wCode = uint16_t((category & 7) | (index << 6));
                item.bCount = r.U8();
            }
        }
        // Checked once per entry, so data that ends early stops the parse at that entry.
        if (!r.Ok()) return 0;
    }
    m_NpcTable = std::move(table);
    m_bHasNpcTable = true;
    return 1;
}

const NpcTableEntry* CObjectManager::GetNpcTableEntry(int nIndex) const
{
    // The pointer is valid until the table is next loaded or cleared.
    return nIndex >= 0 && size_t(nIndex) < m_NpcTable.size() ? &m_NpcTable[size_t(nIndex)] : nullptr;
}

int CObjectManager::CreateNpc(int32_t nId, int nTileX, int nTileY, int nTableIndex)
{
    if (!m_bHasNpcTable) return 0;
    const NpcTableEntry* pEntry = GetNpcTableEntry(nTableIndex);
    // This test comes before the id lookup, so a known NPC announced with a bad index also returns
    // 0 and keeps its removal mark. The table's count is one byte, so a valid index fits the NPC's
    // uint8_t member.
    if (!pEntry) {
        ModelLog("NPC %d names table entry %d of %d", nId, nTableIndex, int(m_NpcTable.size()));
        return 0;
    }
    bool bKnown = false;
    Announce(m_Npcs, nId, bKnown, [&] { return std::make_unique<CNpc>(OT_NPC, uint32_t(nId), nTileX, nTileY, nTableIndex); });
    return bKnown ? 0 : 1;
}
