#include "fx/engine/CharacterEffect.h"

#include "shell/core/frameglobals.h"
#include "shell/gfx/Mouse.h"

namespace {

// The owner deletes these when the status or the tension that started them ends.
bool IsOwnerEnded(int nType)
{
    return nType == CEFFECT_TENSION || nType == CEFFECT_STATUS_512 || nType == CEFFECT_STATUS_1024 ||
           nType == CEFFECT_STATUS_2048 || nType == CEFFECT_GLOW;
}

}  // namespace

void CCharacterEffect::Reset()
{
    *this = CCharacterEffect{};
}

int CCharacterEffect::Init(int nType, const D3DMATRIX* pOwnerMatrix, CGameObject* pOwner, int nP1, int nP2, int nP3,
                           int nP4)
{
    m_nType = nType;
    if (pOwnerMatrix) m_vPosition = D3DVECTOR{pOwnerMatrix->_41, pOwnerMatrix->_42, pOwnerMatrix->_43};
    m_pOwner = pOwner;
    m_anParams[0] = nP1;
    m_anParams[1] = nP2;
    m_anParams[2] = nP3;
    m_anParams[3] = nP4;
    m_dwStart = m_dwLastUpdate = g_dwFrameTime;
    return 1;
}

int CCharacterEffect::Update(int /*bDraw*/)
{
    m_dwLastUpdate = g_dwFrameTime;
    if (IsOwnerEnded(m_nType)) return 1;
    // The appearance hands the cursor back when it has faded (a loading screen hid it).
    if (m_nType == CEFFECT_APPEARANCE && g_pMouse) g_pMouse->m_bShow = 1;
    m_bLightOn = 0;
    return 0;
}

void CCharacterEffect::Release()
{
    m_pOwner = nullptr;
    m_bLightOn = 0;
}
