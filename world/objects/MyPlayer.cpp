#include "world/objects/MyPlayer.h"

#include "shell/audio/SoundManager.h"

CMyPlayer* g_pMyPlayer = nullptr;

int PlaySoundAtCell(int nSound, int nCellX, int nCellY)
{
    if (nSound == -1 || !g_pSoundManager || !g_pMyPlayer) return 0;
    return g_pSoundManager->PlayAt(nSound, nCellX, nCellY, g_pMyPlayer->m_nTileX, g_pMyPlayer->m_nTileY);
}
