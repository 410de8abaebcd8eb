#pragma once
// Pictures of the pre-game screens' controls: the message box's frame and its Yes, OK and No
// buttons (plain and hovered), and the four state pictures of every image button of the log-in
// and character-select scenes. Each is a flat, recognisable colour so a drawing test can tell
// which picture landed where.

#include "tools/writers/dat_writer.h"

#include <string>
#include <vector>

constexpr int HUD_DIALOG_WIDTH = 300;
constexpr int HUD_DIALOG_HEIGHT = 110;
constexpr int HUD_DIALOG_BUTTON_WIDTH = 60;
constexpr int HUD_DIALOG_BUTTON_HEIGHT = 22;
constexpr uint16_t HUD_KEY = 0x7C1F;  // magenta, never a picture colour

// The frame: a dark blue field in a light border, key-coloured corners (3 x 3) that a keyed copy
// leaves out.
DatPicture MakeDialogFrame();
// Button pair 0 Yes (green), 1 OK (blue), 2 No (red); the hovered picture is brighter.
DatPicture MakeDialogButton(int nPair, bool bHovered);
uint16_t DialogButtonColor(int nPair, bool bHovered);
constexpr uint16_t HUD_DIALOG_FILL = (2 << 10) | (4 << 5) | 12;
constexpr uint16_t HUD_DIALOG_BORDER = (24 << 10) | (24 << 5) | 28;

// An image button's state picture (0 normal, 1 hovered, 2 pressed, 3 disabled) of its own colour.
DatPicture MakeButtonStatePicture(int nWidth, int nHeight, int nState);
uint16_t ButtonStateColor(int nState);

struct HudButtonDef {
    const char* pszName;
    int nWidth;
    int nHeight;
    bool bDisabledPicture;  // has a "_noActive.dat"
};
// Every image button the two pre-game scenes make.
const std::vector<HudButtonDef>& PreGameButtons();
// ".\Interface\" + name + the state's suffix, as the scenes name them.
std::string ButtonImagePath(const char* pszName, int nState);

// "Interface/MD_*.dat" and "Interface/MainDialog.dat" under dir.
bool WriteDialogImages(const std::string& dir);
// The state pictures of every pre-game button under dir/Interface.
bool WriteButtonImages(const std::string& dir);
// The world HUD's two 32 x 32 button pictures: 0 tension (an orange flame on dark red), 1 revival
// (a white cross on dark blue); key-coloured corners.
constexpr int HUD_ICON_SIZE = 32;
DatPicture MakeHudButtonIcon(int nKind);
uint16_t HudButtonIconColor(int nKind);  // the symbol's colour
// "UI/ico_ten.dat" and "UI/ico_sur.dat" under dir.
bool WriteHudButtonIcons(const std::string& dir);
// All of them.
bool WriteHudSample(const std::string& dir);
