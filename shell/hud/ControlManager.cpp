#include "shell/hud/ControlManager.h"

CControlManager* g_pControlManager = nullptr;
