#pragma once
// The list of effects attached to monsters and monster forms. It creates none yet; the effects
// come with the monster-effect work.

#include <cstdint>

class CGameObject;

class CMonsterEffectList {
public:
    CMonsterEffectList() = default;
    virtual ~CMonsterEffectList() = default;

    // Virtual so that a test can stand in a recording list.
    virtual void Add(uint16_t /*wCode*/, CGameObject* /*pCaster*/, uint32_t /*dwCasterId*/, uint32_t /*dwTargetId*/,
             uint16_t /*wP1*/, uint16_t /*wP2*/, uint16_t /*wP3*/, int /*nP4*/, int /*nP5*/)
    {
    }
    void UpdateAll() {}
    void Clear() {}
};

extern CMonsterEffectList* g_pMonsterEffectList;
