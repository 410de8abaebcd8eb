#include "world/map/ViewRange.h"

CViewRange* g_pViewRange = nullptr;
