#pragma once
// The cell-by-cell walking the own player and its monster form share: taking a step of the path
// and moving along it, one frame at a time, and the cell under a world position.

#include "world/objects/GameObject.h"

// The terrain's height at a world position; 0 without a terrain.
float WalkTerrainHeight(float fX, float fZ);
// The cell of a world position; false for a position off the grid's near sides (negative x or z
// above 0 would truncate into cell 0).
bool WorldToCell(float fX, float fZ, int* pnX, int* pnY);
// The path step to take next, or null when the walk ends here. The first step of a path begins
// the move (refused: the path is dropped) and sends the path; a repeated step is the current one
// again (*pbRepeat is cleared once the step is chosen; null: never repeated); a step past the end
// or a last step onto an occupied cell ends the action.
PathStep* NextPathStep(CGameObject& object, int* pbRepeat);
// The step begins now: its heading, and the object's cell becomes the step's at once.
void TakePathStep(CGameObject& object, const PathStep& step);
// One frame of the current step at a time per cell (0 ends the step at once): each axis moves by
// the step's progress, a diagonal one cell on both; the stepping flag clears at the end.
void AdvancePathStep(CGameObject& object, float fStepTime);
