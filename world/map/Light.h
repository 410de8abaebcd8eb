#pragma once
// The map's light templates and the dynamic point lights of effects; both come with the lights'
// own work.

class CLightTemplateTable {
public:
    CLightTemplateTable() = default;
};

class CLightList {
public:
    CLightList() = default;

    void Update() {}
};

extern CLightTemplateTable* g_pLightTemplates;
extern CLightList* g_pLightList;
