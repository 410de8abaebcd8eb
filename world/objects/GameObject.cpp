#include "world/objects/GameObject.h"

int GetTileDirection(int nX1, int nY1, int nX2, int nY2)
{
    // Indexed by (sign dx + 1) * 3 + (sign dy + 1).
    static const int kCodes[9] = {1, 2, 3, 0, DIRECTION_NONE, 4, 7, 6, 5};
    const int sx = (nX2 > nX1) - (nX2 < nX1), sy = (nY2 > nY1) - (nY2 < nY1);
    return kCodes[(sx + 1) * 3 + (sy + 1)];
}
