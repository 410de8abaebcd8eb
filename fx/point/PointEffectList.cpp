/*
 * Defines the global list pointer, null until other code sets it.
 */
#include "fx/point/PointEffectList.h"

CPointEffectList* g_pPointEffectList = nullptr;
