#include "world/objects/ObjectManager.h"

CObjectManager* g_pObjectManager = nullptr;
