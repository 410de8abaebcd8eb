/*
 * Starts a world object with an identity transform, white zero-direction light slots and a
 * directional light.
 */
#include "world/objects/WorldObject.h"

void NearbyLight::Reset()
{
    m_sSectorIndex = 0;
    m_sLightIndex = 0;
    for (float& d : m_fDirection) d = 0.0f;
    for (float& c : m_fColor) c = 1.0f;
}

CWorldObject::CWorldObject(uint8_t type, int32_t tileX, int32_t tileY)
    : m_nTileX(tileX), m_nTileY(tileY), m_bType(type), m_bLightCount(0)
{
    MatrixIdentity(&m_matWorld);
    // NearbyLight has no initialisers; without Reset the slots would hold indeterminate values.
    for (NearbyLight& l : m_NearbyLights) l.Reset();
    InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, -1.0f, 1.0f);
}

CWorldObject::~CWorldObject()
{
    for (NearbyLight& l : m_NearbyLights) l.Reset();
}
