#pragma once
// Sample pictures of the loading screen, as ".dat" images under "Interface": five 1024 x 768
// backgrounds in distinct colours (a numbered band of bars tells them apart) and the six 109 x 615
// frames of the animation (a bar whose height grows with the frame number).

#include "tools/writers/dat_writer.h"

#include <string>

// Background i (0-4): a flat colour of its own, i + 1 light bars at the top left.
DatPicture MakeLoadingBackground(int nIndex);
// Frame f (0-5): a dark panel with a light bar filling (f + 1) sixths of it from the bottom.
DatPicture MakeLoadingFrame(int nFrame);
uint16_t LoadingBackgroundColor(int nIndex);
bool WriteLoadingScreenSample(const std::string& dir);
