/*
 * Defines the global list pointer, null until other code sets it.
 */
#include "fx/skill/SkillEffectList.h"

CSkillEffectList* g_pSkillEffectList = nullptr;
