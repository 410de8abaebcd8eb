#pragma once
// The skill table, made by the first world scene; records and use rules come with the table's own
// work.

class CSkillTable {
public:
    CSkillTable() = default;
};

extern CSkillTable* g_pSkillTable;
