#pragma once
// The root of everything that stands in the world and is drawn there: characters, items, map
// objects, effect elements and particles. The render list sorts objects by the translation row of
// the world matrix (x in _41, height in _42, z in _43).

#include <cstdint>

#include "shell/gfx/Math3D.h"

enum ObjectType : uint8_t {
    OT_NONE = 0,  // effect elements and particles
    OT_MY_PLAYER = 1,
    OT_OTHER_PLAYER = 2,
    OT_NPC = 3,
    OT_MONSTER = 4,
    OT_MAP_OBJECT = 5,
    OT_ANIMATED_MAP_OBJECT = 6,
    OT_ITEM = 7,
    OT_USER_MOB = 9,
};

// One of the two lights an object is lit by: slot 0 the sun, slot 1 a map or dynamic light.
struct NearbyLight {
    int16_t m_sSectorIndex;
    int16_t m_sLightIndex;
    float m_fDirection[3];
    float m_fColor[3];

    void Reset();
};

class CWorldObject {
public:
    CWorldObject(uint8_t type = OT_NONE, int32_t tileX = 0, int32_t tileY = 0);
    CWorldObject(const CWorldObject&) = default;
    CWorldObject& operator=(const CWorldObject&) = default;
    // Virtual so that an owner holding a base pointer can never skip a derived destructor.
    virtual ~CWorldObject();

    // Slot order is fixed: Update, Render, RenderShadow, UpdateLighting, HitTest.
    virtual void Update() {}
    virtual void Render() {}
    virtual void RenderShadow() {}
    virtual void UpdateLighting() {}
    virtual void HitTest() {}

    int32_t m_nTileX;
    int32_t m_nTileY;
    uint8_t m_bType;
    D3DMATRIX m_matWorld;
    NearbyLight m_NearbyLights[2];
    uint8_t m_bLightCount;
    D3DLIGHT7 m_Light;
};
