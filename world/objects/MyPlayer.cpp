#include "world/objects/MyPlayer.h"

CMyPlayer* g_pMyPlayer = nullptr;
