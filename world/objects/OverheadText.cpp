#include "world/objects/OverheadText.h"

COverheadTextList* g_pOverheadTextList = nullptr;
