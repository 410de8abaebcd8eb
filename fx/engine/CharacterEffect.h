#pragma once
// An effect that follows a character. The owning player keeps it in one of its slots, updates it
// once per frame and releases and deletes it when its update reports the end. The look of each
// type comes with the effect engine; until a type has one, it shows nothing and ends on its first
// update, except the types the owner itself ends (tension, the status effects), which last until
// the owner deletes them.

#include "platform/d3dtypes.h"

#include <cstdint>

class CGameObject;

// Types the program starts.
enum CharacterEffectType : int32_t {
    CEFFECT_APPEARANCE = 0,
    CEFFECT_SWING = 1,
    CEFFECT_LEVEL_UP = 2,
    CEFFECT_TENSION = 4,
    CEFFECT_STATUS_512 = 5,
    CEFFECT_STATUS_1024 = 6,
    CEFFECT_STATUS_2048 = 7,
    CEFFECT_SKILL_SWING = 8,
    CEFFECT_GLOW = 9,
    CEFFECT_TELEPORT = 10,
    CEFFECT_BLESSING = 11,
    CEFFECT_TYPE_COUNT = 33,
};

class CCharacterEffect {
public:
    // Clears a new record: follows its owner, nothing built.
    void Reset();
    // 0 when the type's set-up failed (the owner then releases and deletes the record).
    int Init(int nType, const D3DMATRIX* pOwnerMatrix, CGameObject* pOwner, int nP1, int nP2, int nP3, int nP4);
    // 1 while the effect lives, 0 when it has finished; bDraw 0 advances it without drawing.
    int Update(int bDraw);
    void Release();

    int32_t m_nType = 0;  // first field: callers read it
    int m_bFollowOwner = 1;
    CGameObject* m_pOwner = nullptr;
    D3DVECTOR m_vPosition{0, 0, 0};
    int m_anParams[4] = {};
    uint32_t m_dwStart = 0;
    uint32_t m_dwLastUpdate = 0;
    int m_bLightOn = 0;
};
