#pragma once
// The sound manager. Start-up makes it with the window; it plays nothing yet: the driver,
// sample handles, "Sound.tbl" and the music come with the sound manager's own work.

#include "platform/wintypes.h"

class CSoundManager {
public:
    explicit CSoundManager(HWND hWnd) : m_hWnd(hWnd) {}

    int Startup() { return 1; }
    void PlayMusic(int /*nTrack*/) {}
    void StopAll() {}

    HWND m_hWnd;
};

extern CSoundManager* g_pSoundManager;
