/*
 * Paints each picture in memory as one flat colour or a simple shape, then hands it to
 * WriteDatImage under a name joined from the tables here. The Make functions return pictures and
 * touch no files, so a test can compare their colours without a disk. The Write functions first
 * make the target folder, then stop at the first picture that fails and return false, leaving
 * those already written in place. Dialog files pair name and picture by table index, button files
 * by state number, so table order is part of the contract.
 */
#include "tools/writers/hud_images.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The key colour is set on the picture even when no pixel has it, so a keyed copy of a flat
// picture leaves nothing out.
DatPicture Flat(int nWidth, int nHeight, uint16_t wFill)
{
    DatPicture pic;
    pic.width = nWidth;
    pic.height = nHeight;
    pic.key = HUD_KEY;
    pic.pixels.assign(size_t(nWidth) * size_t(nHeight), wFill);
    return pic;
}

// WriteDialogImages relies on this order: entry i belongs to button pair i / 2 and is the hovered
// picture when i is odd; the frame must stay last.
constexpr const char* kDialogFiles[7] = {"MD_Yes", "MD_YesUp", "MD_Ok", "MD_OkUp", "MD_No", "MD_NoUp", "MainDialog"};
// Indexed by the state number that ButtonStateColor takes. The disabled suffix is last so that a
// button without that picture can end its loop at 3.
constexpr const char* kStateSuffixes[4] = {"_Normal.dat", "_Up.dat", "_Down.dat", "_noActive.dat"};

bool MakeInterfaceFolder(const std::string& dir)
{
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is no error.
    std::error_code ec;
    std::filesystem::create_directories(dir + "/Interface", ec);
    return !ec;
}

}  // namespace

DatPicture MakeDialogFrame()
{
    DatPicture pic = Flat(HUD_DIALOG_WIDTH, HUD_DIALOG_HEIGHT, HUD_DIALOG_FILL);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            uint16_t& p = pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)];
            if (x < 2 || y < 2 || x >= pic.width - 2 || y >= pic.height - 2) p = HUD_DIALOG_BORDER;
            const bool bCornerX = x < 3 || x >= pic.width - 3;
            const bool bCornerY = y < 3 || y >= pic.height - 3;
            // Runs after the border test so that the key colour replaces the border in the
            // corners. In the 300-wide frame, columns 0 to 2 and 297 to 299 count as corner
            // columns.
            if (bCornerX && bCornerY) p = HUD_KEY;
        }
    return pic;
}

uint16_t DialogButtonColor(int nPair, bool bHovered)
{
    // 31 is the full value of a 5-bit channel, so the hovered colour is the same hue at full
    // strength.
    const int nLevel = bHovered ? 31 : 18;
    switch (nPair) {
    case 0: return Rgb555(0, nLevel, 0);
    case 1: return Rgb555(0, 0, nLevel);
    default: return Rgb555(nLevel, 0, 0);
    }
}

DatPicture MakeDialogButton(int nPair, bool bHovered)
{
    return Flat(HUD_DIALOG_BUTTON_WIDTH, HUD_DIALOG_BUTTON_HEIGHT, DialogButtonColor(nPair, bHovered));
}

uint16_t ButtonStateColor(int nState)
{
    switch (nState) {
    case 0: return Rgb555(8, 8, 20);    // normal: slate blue
    case 1: return Rgb555(16, 16, 31);  // hovered: bright blue
    case 2: return Rgb555(31, 20, 0);   // pressed: orange
    default: return Rgb555(10, 10, 10); // disabled: grey
    }
}

DatPicture MakeButtonStatePicture(int nWidth, int nHeight, int nState)
{
    return Flat(nWidth, nHeight, ButtonStateColor(nState));
}

const std::vector<HudButtonDef>& PreGameButtons()
{
    static const std::vector<HudButtonDef> buttons = {
        // Log-in scene.
        {"Option", 138, 34, true},
        {"Account", 138, 34, true},
        {"LogIn", 138, 34, true},
        {"Exit", 138, 34, true},
        {"Connect", 108, 35, false},
        {"SReturn", 108, 35, false},
        // Character-select scene.
        {"StartGame", 138, 34, true},
        {"Delete", 138, 34, true},
        {"New", 138, 34, true},
        {"Return", 138, 34, false},
        {"Man", 138, 34, false},
        {"Woman", 138, 34, false},
        {"Class_W", 138, 34, false},
        {"Class_R", 138, 34, false},
        {"Class_M", 138, 34, false},
        {"Confirm", 138, 34, false},
        {"Cancel", 138, 34, false},
    };
    return buttons;
}

std::string ButtonImagePath(const char* pszName, int nState)
{
    // The mask keeps the index inside the four suffixes: state 4 gives the normal picture again
    // and -1 the disabled one.
    return std::string(".\\Interface\\") + pszName + kStateSuffixes[nState & 3];
}

bool WriteDialogImages(const std::string& dir)
{
    if (!MakeInterfaceFolder(dir)) return false;
    // Index 3, for example, is "MD_OkUp": pair 1, hovered, so bright blue.
    for (int i = 0; i < 6; ++i)
        if (!WriteDatImage(dir + "/Interface/" + kDialogFiles[i] + ".dat", MakeDialogButton(i / 2, i % 2 == 1)))
            return false;
    return WriteDatImage(dir + "/Interface/" + kDialogFiles[6] + ".dat", MakeDialogFrame());
}

bool WriteButtonImages(const std::string& dir)
{
    if (!MakeInterfaceFolder(dir)) return false;
    for (const HudButtonDef& b : PreGameButtons())
        for (int nState = 0; nState < (b.bDisabledPicture ? 4 : 3); ++nState) {
            const std::string path = dir + "/Interface/" + b.pszName + kStateSuffixes[nState];
            if (!WriteDatImage(path, MakeButtonStatePicture(b.nWidth, b.nHeight, nState))) return false;
        }
    return true;
}

uint16_t HudButtonIconColor(int nKind)
{
    return nKind == 0 ? Rgb555(31, 20, 2) : Rgb555(31, 31, 31);
}

DatPicture MakeHudButtonIcon(int nKind)
{
    DatPicture pic;
    pic.width = pic.height = HUD_ICON_SIZE;
    pic.key = HUD_KEY;
    const uint16_t field = nKind == 0 ? Rgb555(12, 2, 2) : Rgb555(2, 4, 14);
    const uint16_t symbol = HudButtonIconColor(nKind);
    const int c = HUD_ICON_SIZE / 2;
    for (int y = 0; y < HUD_ICON_SIZE; ++y)
        for (int x = 0; x < HUD_ICON_SIZE; ++x) {
            const bool corner = (x < 3 || x >= HUD_ICON_SIZE - 3) && (y < 3 || y >= HUD_ICON_SIZE - 3);
            bool on;
            // With the centre at 16, the flame is one pixel wide at row 6 and 21 pixels wide at
            // row 27, columns 6 to 26. The cross joins an upright over columns 14 to 18 and a bar
            // over rows 11 to 15.
            if (nKind == 0)  // a flame: a triangle narrowing upwards
                on = y >= 6 && y < 28 && std::abs(x - c) <= (y - 6) / 2;
            else  // a cross
                on = (std::abs(x - c) <= 2 && y >= 6 && y < 26) || (std::abs(y - 13) <= 2 && x >= 9 && x < 23);
            pic.pixels.push_back(corner ? HUD_KEY : on ? symbol : field);
        }
    return pic;
}

bool WriteHudButtonIcons(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir) / "UI", ec);
    return !ec && WriteDatImage(dir + "/UI/ico_ten.dat", MakeHudButtonIcon(0)) &&
           WriteDatImage(dir + "/UI/ico_sur.dat", MakeHudButtonIcon(1));
}

bool WriteHudSample(const std::string& dir)
{
    return WriteDialogImages(dir) && WriteButtonImages(dir) && WriteHudButtonIcons(dir);
}
