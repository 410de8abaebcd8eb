/*
 * Keeps the type, point and frame-clock times of an effect; Init goes through Release first, so
 * the element and emitter counts restart at zero.
 */
#include "fx/engine/MapObjectEffect.h"

#include "shell/core/frameglobals.h"

void CMapObjectEffect::Init(unsigned int nType, float fX, float fHeight, float fZ)
{
    Release();
    m_nType = nType;
    m_fX = fX;
    m_fHeight = fHeight;
    m_fZ = fZ;
    m_dwStartTime = m_dwLastUpdate = g_dwFrameTime;
}

void CMapObjectEffect::Update()
{
    m_dwLastUpdate = g_dwFrameTime;
}

void CMapObjectEffect::Release()
{
    m_nElementCount = 0;
    m_nEmitterCount = 0;
}
