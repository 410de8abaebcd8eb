#pragma once
// The own player, made from the server's character data. Only the state the frame and the map
// change touch exists yet; the character comes with the player's own work.

#include "platform/wintypes.h"

#include <cstdint>
#include "world/map/StepList.h"

constexpr DWORD STATE_PK_MODE = 8;

class CMyPlayer {
public:
    CMyPlayer() { m_StepList.Create(PLAYER_STEP_CAPACITY); }

    void SetPosition(float fX, float fHeight, float fZ)
    {
        m_fX = fX;
        m_fHeight = fHeight;
        m_fZ = fZ;
    }
    void SetCell(int nX, int nY)
    {
        m_nTileX = nX;
        m_nTileY = nY;
    }
    void SetTilePosition(int nX, int nY) { SetCell(nX, nY); }
    void EndAction() {}

    DWORD m_dwObjectId = 0;
    DWORD m_dwState = 0;
    uint16_t m_wState = 0;      // CGameObject state flags (running: 4)
    uint8_t m_bKind = 0;        // character kind
    uint32_t m_dwTargetId = 0;  // the current target
    float m_fX = 0, m_fHeight = 0, m_fZ = 0;
    int m_nTileX = 0;
    int m_nTileY = 0;
    int m_bFreeStep = 0;
    CStepList m_StepList;
};

extern CMyPlayer* g_pMyPlayer;

// An effect sound at a map cell heard from the own player's cell; nothing for sound -1 or
// without the own player or the sound manager. 1 when it started.
int PlaySoundAtCell(int nSound, int nCellX, int nCellY);
