#include "shell/audio/SoundManager.h"

CSoundManager* g_pSoundManager = nullptr;
