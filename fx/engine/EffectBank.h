#pragma once
// The effect resource bank: 26 effect meshes by kind and 124 texture sets by number. It holds
// nothing yet; loading from "EffectData" comes with the effect engine.

constexpr int EFFECT_MESH_KIND_COUNT = 26;
constexpr int EFFECT_TEXTURE_SET_COUNT = 124;

class CEffectBank {
public:
    CEffectBank() { Load(); }
    ~CEffectBank() { Release(); }
    CEffectBank(const CEffectBank&) = delete;
    CEffectBank& operator=(const CEffectBank&) = delete;

    int Load() { return 1; }
    void Release() {}
};

extern CEffectBank* g_pEffectBank;
