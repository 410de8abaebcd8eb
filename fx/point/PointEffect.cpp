/*
 * Keeps the parameters of an effect and stamps its times from the frame clock; Update answers 1 on
 * each call, and Release clears the two counts only.
 */
#include "fx/point/PointEffect.h"

#include "shell/core/frameglobals.h"

void CPointEffect::Init(int nType, float fX, float fHeight, float fZ, int nP1, int nP2, uint32_t dwId1, uint32_t dwId2)
{
    m_nType = nType;
    m_fX = fX;
    m_fHeight = fHeight;
    m_fZ = fZ;
    m_nP1 = nP1;
    m_nP2 = nP2;
    m_dwId1 = dwId1;
    m_dwId2 = dwId2;
    m_dwStartTime = m_dwLastUpdate = g_dwFrameTime;
}

int CPointEffect::Update()
{
    m_dwLastUpdate = g_dwFrameTime;
    return 1;
}

void CPointEffect::Release()
{
    m_nElementCount = 0;
    m_nEmitterCount = 0;
}
