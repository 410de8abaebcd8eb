#pragma once
// Owner of the other players, monsters, NPCs and monster forms. Holds none yet: the models and
// objects come with the object manager's own work.

class CObjectManager {
public:
    CObjectManager() = default;

    int LoadModels() { return 1; }
    int GetPlayerCount() const { return 0; }
    int GetMonsterCount() const { return 0; }
    // A map change empties the world before the new map is read.
    void ClearPlayers() {}
    void ClearMonsters() {}
    void ClearNpcs() {}
    int LoadNpcTable(const char* /*pszBaseName*/) { return 0; }
};

extern CObjectManager* g_pObjectManager;
