#pragma once
// The damage-number pictures: "UI/dmg_num.dat" (digits 0-9 in the cells of a 4 x 3 sheet),
// "UI/dmg_miss.dat" (cells 0-4 "CRIT!", cells 6-10 "MISS!") and the two burst pictures
// "UI/dmg_effect.dat" and "UI/dmg_effect2.dat" (a ring and a star). Glyphs are white on the key
// colour so the material tints them.

#include "tools/writers/dat_writer.h"

#include <string>

constexpr int DAMAGE_SHEET_SIDE = 256;  // 4 x 3 cells of 64 x 85
constexpr int DAMAGE_BURST_SIDE = 128;
constexpr uint16_t DAMAGE_PICTURE_KEY = 0x7C1F;

DatPicture MakeDamageDigitSheet();
DatPicture MakeDamageGlyphSheet();
DatPicture MakeDamageBurst(int nIndex);

// The four pictures under dir/UI (the folder is made).
bool WriteDamageImages(const std::string& dir);
