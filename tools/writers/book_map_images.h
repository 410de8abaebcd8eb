#pragma once
// Sample pictures of the skill book and the minimap under "UI": the colour and grey icon sheets
// (20 x 8 cells of 50 x 50, cell s a colour of its own with its number), the experience picture,
// the minimap's view background, its six markers and the area images with a grid and labels.

#include "tools/writers/dat_writer.h"

#include <string>

constexpr int ICON_SHEET_W = 1000, ICON_SHEET_H = 400;

// The fill of skill s's cell in the colour sheet, and in the grey sheet (bGrey).
uint16_t SampleIconColour(int nSkill, bool bGrey);
DatPicture MakeIconSheet(bool bGrey);
// Marker i (0-5) of the minimap: a 10 x 10 square of its own colour.
uint16_t SampleMarkerColour(int i);
// An area image: dark ground, a grid line every 30 pixels, brighter every 150, a cell-row letter
// and column number in each 150-pixel square.
DatPicture MakeAreaImage(int nWidth, int nHeight, uint16_t ground);

bool WriteBookAndMapImages(const std::string& dir);
// The sample field's own area image (world 0, area 1: 800 x 800), for the sample data only.
bool WriteSampleFieldAreaImage(const std::string& dir);
