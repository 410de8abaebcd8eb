#pragma once
// A 5 x 7 dot font for the sample pictures that show digits and a few letters and signs.

#include "tools/writers/dat_writer.h"

constexpr int DOT_GLYPH_COLUMNS = 5;
constexpr int DOT_GLYPH_ROWS = 7;

// The glyph of c with its top-left at (x0, y0), each dot nDot x nDot pixels: the upper half of a
// dot in crUpper, the lower in crLower (a shading a tint can show). Dots outside the picture are
// dropped; an unknown character draws nothing. False for an unknown character.
bool DrawDotGlyph(DatPicture& pic, int x0, int y0, char c, int nDot, uint16_t crUpper, uint16_t crLower);
