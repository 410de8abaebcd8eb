#pragma once
// The list of point effects at world positions. It creates none yet (Add answers 0, as for an
// effect the visibility gate refuses); the effects come with the point-effect work.

#include <cstdint>

class CPointEffectList {
public:
    CPointEffectList() = default;
    virtual ~CPointEffectList() = default;

    // Virtual so that a test can stand in a recording list.
    virtual int Add(uint16_t /*wType*/, float /*fX*/, float /*fHeight*/, float /*fZ*/, uint16_t /*wP1*/, uint16_t /*wP2*/,
            uint32_t /*dwId1*/, uint32_t /*dwId2*/)
    {
        return 0;
    }
    void UpdateAll() {}
    void Clear() {}
};

extern CPointEffectList* g_pPointEffectList;
