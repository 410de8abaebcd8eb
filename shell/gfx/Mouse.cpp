#include "shell/gfx/Mouse.h"

CMouse* g_pMouse = nullptr;
