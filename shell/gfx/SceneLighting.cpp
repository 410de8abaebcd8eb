#include "shell/gfx/SceneLighting.h"

CSceneLighting* g_pSceneLighting = nullptr;
