#include "world/objects/ObjectManager.h"

#include "shell/config/config.h"

// Character models load once for every kind of the configuration; the tables are sized here and
// never again, so the models objects point at stay where they are.
int CObjectManager::LoadModels()
{
    ReleaseModels();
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
    if (model.*pCount <= 0) {
        model.*pCount = 0;
        const std::string gamePath = path();
        if (!gamePath.empty()) model.Load(gamePath);
    }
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
    return nKind >= 0 && size_t(nKind) < m_CharacterModels.size() ? &m_CharacterModels[size_t(nKind)] : nullptr;
}
