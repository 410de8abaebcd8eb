#pragma once
// The own player, made from the server's character data. Only the state flags the frame reads
// exist yet; the character comes with the player's own work.

#include "platform/wintypes.h"

constexpr DWORD STATE_PK_MODE = 8;

class CMyPlayer {
public:
    CMyPlayer() = default;

    DWORD m_dwState = 0;
};

extern CMyPlayer* g_pMyPlayer;
