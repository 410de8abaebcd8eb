#include "world/map/Light.h"

CLightTemplateTable* g_pLightTemplates = nullptr;
CLightList* g_pLightList = nullptr;
