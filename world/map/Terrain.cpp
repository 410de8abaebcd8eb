#include "world/map/Terrain.h"

CTerrain* g_pTerrain = nullptr;
