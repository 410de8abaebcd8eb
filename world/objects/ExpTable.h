#pragma once
// The experience a character of level n needs to reach level n + 1, indexed by level. Read by the
// status bar and the status, resurrection, system-menu and PK bonus windows.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int EXP_TABLE_SIZE = 100;

extern const std::array<uint32_t, EXP_TABLE_SIZE> g_ExpTable;

// The row of the level; 0 outside the table (levels of 100 or more, negative levels), as for the
// last level, which has no next one.
inline uint32_t ExpToNextLevel(int nLevel)
{
    return nLevel >= 0 && nLevel < EXP_TABLE_SIZE ? g_ExpTable[size_t(nLevel)] : 0;
}
