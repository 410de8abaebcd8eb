#pragma once
// The experience the own character loses by reviving and by leaving in monster form. The table row
// of a level outside 0-99 is 0, so such a level loses nothing.

#include "world/objects/ExpTable.h"

#include <algorithm>
#include <cstdint>

constexpr int FREE_REVIVAL_LEVEL = 5;  // up to this level reviving costs nothing

// Start point and town: 1 % of the level's row.
inline uint32_t RevivalExpLoss(int nLevel)
{
    return nLevel > FREE_REVIVAL_LEVEL ? uint32_t(double(ExpToNextLevel(nLevel)) * 0.01) : 0;
}

// A resurrection potion: half a percent.
inline uint32_t PotionExpLoss(int nLevel)
{
    return nLevel > FREE_REVIVAL_LEVEL ? uint32_t(double(ExpToNextLevel(nLevel)) * 0.005) : 0;
}

// Leaving in monster form: 5 %, never more than the character has.
inline uint32_t LogoutExpLoss(int nLevel, uint32_t dwExp)
{
    return std::min(uint32_t(double(ExpToNextLevel(nLevel)) * 0.05), dwExp);
}
