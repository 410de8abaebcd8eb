#pragma once
// Monster models with their death-variant (".die") and special-motion (".spe") models. The
// variants load when a monster first needs them.

#include "world/objects/CharacterModel.h"

constexpr int MONSTER_CLIP_SLOTS = 10;
constexpr int MONSTER_SPECIAL_SLOTS = 10;
constexpr int SPECIAL_VALUE_COUNT = 4;

// ".die": a model with one inline clip. Keeps its name across a release.
class MonsterDieModel : public SkinnedMesh {
public:
    // "Monster\<name>.die"; 1 without reading when the clip is already there.
    int Load();
    void Release();
    bool HasClip() const { return m_Clip.HasFrames(); }

    char m_szName[MONSTER_MODEL_NAME_SIZE + 1] = {};  // a name may fill its whole field
    AnimationClip m_Clip;

protected:
    int LoadVariant(const char* pszExt, const std::function<bool(CByteReader&)>& tail);
};

// ".spe": a ".die" followed by a uint16 list and four values kept for the monster code.
class MonsterSpecialModel : public MonsterDieModel {
public:
    // "Monster\<name>.spe"; 1 without reading when already loaded or unnamed.
    int Load();
    void Release();

    uint8_t m_bSlot = 0;
    uint8_t m_bValue = 0;  // the byte after the slot in the ".mon" record
    std::vector<uint16_t> m_List;
    uint32_t m_adwValues[SPECIAL_VALUE_COUNT] = {};
};

class MonsterModel : public SkinnedMesh {
public:
    int Load(const std::string& gamePath);
    void Release();
    // All special slots; 0 when any named one failed.
    int LoadSpecialModels();
    const AnimationClip* GetClip(int nAnimation) const;

    float m_afDimensions[MODEL_DIMENSION_COUNT] = {};
    ClipSlots<MONSTER_CLIP_SLOTS> m_Clips;
    uint8_t m_bBlended = 0;  // drawn with alpha blending
    int16_t m_sRefCount = 0;
    std::vector<MonsterDieModel> m_DieModels;
    std::vector<uint16_t> m_List;
    uint8_t m_bSpecialCount = 0;
    std::array<MonsterSpecialModel, MONSTER_SPECIAL_SLOTS> m_Specials;
};
