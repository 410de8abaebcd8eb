#pragma once
// Empties the world of what the server announced (other players, monsters, NPCs and ground items):
// a map change before its answer, the own character's placement after one, the world scene's end.
void ClearServerObjects();
