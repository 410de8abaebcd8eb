#pragma once
// The list of skill effects travelling from a caster to a target object or cell. It creates none
// yet; the effects come with the skill-effect work.

#include <cstdint>

class CSkillEffectList {
public:
    CSkillEffectList() = default;

    void Add(int /*nSkill*/, int /*nLevel*/, uint32_t /*dwCasterId*/, uint32_t /*dwTargetId*/, int /*nTargetMode*/,
             int /*nP2*/, int /*nP3*/, int /*nP4*/, int /*nP5*/)
    {
    }
    void UpdateAll() {}
    void Clear() {}
};

extern CSkillEffectList* g_pSkillEffectList;
