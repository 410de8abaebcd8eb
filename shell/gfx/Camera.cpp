#include "shell/gfx/Camera.h"

CCamera* g_pCamera = nullptr;
