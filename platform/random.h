#pragma once
// The program-wide 15-bit generator every random number of the game comes from.

#include <cstdint>

void SRand(uint32_t seed);
int Rand();  // 0..0x7FFF
