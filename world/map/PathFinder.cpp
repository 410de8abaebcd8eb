#include "world/map/PathFinder.h"

CPathFinder* g_pPathFinder = nullptr;
