/*
 * Reads a monster's base model from one file and keeps its death and special variants as bare
 * names until they are wanted. MonsterModel::Load fills those names, so it must run before
 * LoadSpecialModels or a variant's own Load can find a file. Each variant goes through
 * LoadVariant, which reads the shared bones, mesh and inline clip and then hands the reader to the
 * caller for whatever follows.
 */
#include "world/objects/MonsterModel.h"

#include "platform/bytereader.h"

#include <cstring>

namespace {
// The name must not exceed MONSTER_MODEL_NAME_SIZE bytes; the array's one extra byte then takes
// the terminator.
void CopyName(char (&out)[MONSTER_MODEL_NAME_SIZE + 1], const std::string& name)
{
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
}
}  // namespace

// ---- MonsterDieModel ----------------------------------------------------------------------------

int MonsterDieModel::LoadVariant(const char* pszExt, const std::function<bool(CByteReader&)>& tail)
{
    // HasClip is the loaded test, so the clip is dropped before reading and again on failure;
    // otherwise a half-read variant would count as loaded and never be retried.
    m_Clip.Release();
    const int result = LoadFile(ModelPath("Monster", m_szName, sizeof(m_szName), pszExt), [&](CByteReader& r) {
        return ReadBones(r) && ReadMesh(r) && m_Clip.ReadInline(r, GetBoneCount()) && tail(r);
    });
    if (!result) m_Clip.Release();
    return result;
}

int MonsterDieModel::Load()
{
    if (HasClip()) return 1;
    return LoadVariant("die", [](CByteReader&) { return true; });
}

void MonsterDieModel::Release()
{
    ReleaseMesh();
    m_Clip.Release();
}

// ---- MonsterSpecialModel ------------------------------------------------------------------------

int MonsterSpecialModel::Load()
{
    // An unnamed slot counts as success, which lets LoadSpecialModels run over all slots without
    // failing on empty ones.
    if (!m_szName[0] || HasClip()) return 1;
    const int result = LoadVariant("spe", [this](CByteReader& r) {
        if (!r.ReadArray(r.U8(), m_List)) return false;
        for (uint32_t& v : m_adwValues) v = r.U32();
        return r.Ok();
    });
    if (!result) {
        m_List.clear();
        std::memset(m_adwValues, 0, sizeof(m_adwValues));
    }
    return result;
}

void MonsterSpecialModel::Release()
{
    MonsterDieModel::Release();
    m_List.clear();
    std::memset(m_adwValues, 0, sizeof(m_adwValues));
}

// ---- MonsterModel -------------------------------------------------------------------------------

int MonsterModel::Load(const std::string& gamePath)
{
    Release();
    const int result = LoadFile(gamePath, [this](CByteReader& r) {
        for (float& d : m_afDimensions) d = r.F32();
        m_bBlended = r.U8();
        if (!ReadBones(r) || !ReadMesh(r) || !r.ReadArray(r.U8(), m_List)) return false;
        if (!ReadClipSlots(r, m_Clips.data(), m_Clips.size())) return false;
        m_DieModels.resize(r.U8());
        for (MonsterDieModel& die : m_DieModels) CopyName(die.m_szName, r.FixedString(MONSTER_MODEL_NAME_SIZE));
        m_bSpecialCount = r.U8();
        for (int i = 0; i < m_bSpecialCount; ++i) {
            const uint8_t slot = r.U8(), value = r.U8();
            const std::string name = r.FixedString(MONSTER_MODEL_NAME_SIZE);
            // The record is already consumed at this point, so skipping an out-of-range slot keeps
            // the reader aligned on the next one.
            if (slot >= m_Specials.size()) continue;
            MonsterSpecialModel& special = m_Specials[slot];
            // When two records name the same slot the later one wins, and nothing loaded for the
            // earlier one survives.
            special.Release();
            special.m_bSlot = slot;
            special.m_bValue = value;
            CopyName(special.m_szName, name);
        }
        return r.Ok();
    });
    if (!result) Release();
    return result;
}

void MonsterModel::Release()
{
    ReleaseMesh();
    for (float& d : m_afDimensions) d = 0;
    for (AnimationClip& c : m_Clips) c.Release();
    m_bBlended = 0;
    m_DieModels.clear();
    m_List.clear();
    m_bSpecialCount = 0;
    for (MonsterSpecialModel& s : m_Specials) {
        s.Release();
        // The special's own Release keeps its name, so it is cleared here to make the slot unnamed
        // again.
        s.m_szName[0] = 0;
        s.m_bSlot = s.m_bValue = 0;
    }
}

int MonsterModel::LoadSpecialModels()
{
    int result = 1;
    for (MonsterSpecialModel& s : m_Specials)
        if (!s.Load()) result = 0;
    return result;
}

const AnimationClip* MonsterModel::GetClip(int nAnimation) const
{
    return FindClip(m_Clips.data(), m_Clips.size(), nAnimation);
}
