#pragma once
// What every character shares. So far the direction codes between neighbouring cells; the
// character itself comes with the game object's own work.
//
// Codes: 0 (x, y-1), 1 (x-1, y-1), 2 (x-1, y), 3 (x-1, y+1), 4 (x, y+1), 5 (x+1, y+1), 6 (x+1, y),
// 7 (x+1, y-1); 8 for the same cell.

constexpr int DIRECTION_NONE = 8;

// The direction code from cell 1 toward cell 2 by the signs of the differences.
int GetTileDirection(int nX1, int nY1, int nX2, int nY2);
