#include "world/items/Damage.h"

CDamageManager* g_pDamageManager = nullptr;
