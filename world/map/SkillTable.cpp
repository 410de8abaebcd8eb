#include "world/map/SkillTable.h"

CSkillTable* g_pSkillTable = nullptr;
