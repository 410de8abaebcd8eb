#pragma once
// Sample pictures of the log-in screen, as ".dat" images under "Interface": the account panel
// with its two field frames, the server board with its row highlight, the top and bottom frames,
// the six buttons in their states (the control pictures with block-letter labels), four cloud
// textures and the logo with its cover. Plain shapes in distinct colours, so placement and layering show.

#include "tools/writers/dat_writer.h"
#include "tools/writers/hud_images.h"

#include <string>

// The panel (1024 x 347): transparent above a stone band holding the two field frames at the
// places the edit boxes draw into (each 188 x 33 at x 426, y 126 and 183 of the panel).
DatPicture MakeAccountPanelPicture();
// The server board (264 x 265): a framed board in rows 0-244 and the 191 x 20 row highlight
// below it.
DatPicture MakeServerBoardPicture();
// A button's state picture (0 normal, 1 hovered, 2 pressed, 3 disabled) with its label on it.
DatPicture MakeButtonPicture(const char* pszLabel, int nWidth, int nHeight, int nState);

// The character-select planes: the select plane (1024 x 347) with the band of the selected
// character's lines, the create plane (1024 x 618) with the name field's frame, the kind image.
DatPicture MakeSelectPlanePicture();
DatPicture MakeCharacterPlanePicture();
DatPicture MakeKindPicture();

// Writes every picture of the log-in and character-select screens under dir/Interface (the folder is made).
bool WriteLoginScreenSample(const std::string& dir);
