/*
 * Defines the global list pointer, null until other code sets it.
 */
#include "fx/skill/MonsterEffectList.h"

CMonsterEffectList* g_pMonsterEffectList = nullptr;
