/*
 * Clears players, monsters and NPCs, then ground items; either global may be null without stopping
 * the other's clearing.
 */
#include "world/objects/WorldClear.h"

#include "world/items/ItemTable.h"
#include "world/objects/ObjectManager.h"

void ClearServerObjects()
{
    if (g_pObjectManager) {
        g_pObjectManager->ClearPlayers();
        g_pObjectManager->ClearMonsters();
        g_pObjectManager->ClearNpcs();
    }
    if (g_pItemTable) g_pItemTable->ClearLandItems();
}
