/*
 * Paints placeholder art for the log-in and character screens from rectangles, discs and block
 * letters, then writes it out. Blank starts each picture drawn from scratch here, and later calls
 * paint over earlier ones, so backgrounds come before frames and labels last.
 * WriteLoginScreenSample is the entry point: it writes the fixed panels, then pairs each known
 * button with its label, then adds the clouds and logo halves. One success flag runs through it,
 * and the first failed write stops further ones.
 */
#include "tools/writers/login_pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The transparent colour: areas a picture leaves at this value are see-through, so visible shapes
// must use another one.
constexpr uint16_t KEY = 0;

// Lets button paths built with backslashes work on systems where a backslash is an ordinary file
// name character.
std::string ToSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

DatPicture Blank(int nWidth, int nHeight, uint16_t wFill)
{
    DatPicture pic;
    pic.width = nWidth;
    pic.height = nHeight;
    pic.key = KEY;
    pic.pixels.assign(size_t(nWidth) * size_t(nHeight), wFill);
    return pic;
}

// Paints columns x0 to x1 - 1 and rows y0 to y1 - 1, clipped to the picture. An empty or reversed
// rectangle paints nothing, so callers need no bounds checks of their own.
void Fill(DatPicture& pic, int x0, int y0, int x1, int y1, uint16_t wColor)
{
    for (int y = std::max(y0, 0); y < std::min(y1, pic.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, pic.width); ++x) pic.pixels[size_t(y * pic.width + x)] = wColor;
}

// The border lies inside the given rectangle, so it covers the outer nThick pixels of a Fill with
// the same corners. Draw it after that Fill, or it is painted over.
void Frame(DatPicture& pic, int x0, int y0, int x1, int y1, int nThick, uint16_t wColor)
{
    Fill(pic, x0, y0, x1, y0 + nThick, wColor);
    Fill(pic, x0, y1 - nThick, x1, y1, wColor);
    Fill(pic, x0, y0, x0 + nThick, y1, wColor);
    Fill(pic, x1 - nThick, y0, x1, y1, wColor);
}

// Block letters, 5 x 7, one row of five bits per byte (bit 4 the left column).
struct GLYPH {
    // Upper case only, since FindGlyph raises the character before comparing.
    char c;
    // Top row first. The first row of 'A' is 0x0E, binary 01110, which lights the three middle
    // columns.
    uint8_t rows[7];
};
// Holds just the letters the labels below need. A new label with another letter needs its glyph
// added here, or that letter shows as a gap; the order is free because the search is linear.
constexpr GLYPH kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
};

// Returns null for a character without a glyph. The cast matters because toupper is undefined for
// negative char values other than EOF.
const GLYPH* FindGlyph(char c)
{
    const char u = char(std::toupper(static_cast<unsigned char>(c)));
    for (const GLYPH& g : kGlyphs)
        if (g.c == u) return &g;
    return nullptr;
}

// The label centred in the picture, each glyph pixel nScale x nScale.
void Label(DatPicture& pic, const char* pszText, int nScale, uint16_t wColor)
{
    const int nLength = int(std::strlen(pszText));
    // Each letter takes five columns plus one of spacing, and the last spacing is dropped. "HUMAN"
    // at scale 2 is 5 * 12 - 2 = 58 pixels wide, so in a 138 x 34 picture it starts at x 40, y 10.
    const int nWidth = nLength * 6 * nScale - nScale;
    int x = (pic.width - nWidth) / 2;
    const int y = (pic.height - 7 * nScale) / 2;
    for (int i = 0; i < nLength; ++i, x += 6 * nScale) {
        const GLYPH* g = FindGlyph(pszText[i]);
        // The loop header still advances x, so an unknown character leaves a blank of normal
        // width.
        if (!g) continue;
        // Column 0 tests bit 4, the leftmost. A label too big for its picture is cut off by the
        // clipping in Fill.
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                if (g->rows[r] & (0x10 >> col))
                    Fill(pic, x + col * nScale, y + r * nScale, x + (col + 1) * nScale, y + (r + 1) * nScale, wColor);
    }
}

DatPicture MakeFramePicture(bool bTop)
{
    DatPicture pic = Blank(1024, 83, Rgb555(3, 3, 6));
    // One-row strips brighten downwards, from (2, 2, 5) in row 0 to (8, 7, 13) in row 82.
    for (int y = 0; y < 83; ++y) Fill(pic, 0, y, 1024, y + 1, Rgb555(2 + y / 12, 2 + y / 14, 5 + y / 10));
    // The gold strip sits on the edge facing the middle of the screen: rows 78-82 of the top
    // frame, rows 0-4 of the bottom one.
    Fill(pic, 0, bTop ? 78 : 0, 1024, bTop ? 83 : 5, Rgb555(26, 20, 6));
    return pic;
}

// A soft cloud: light grey discs on a transparent field; nSeed varies their places.
DatPicture MakeCloudPicture(int nSeed)
{
    DatPicture pic = Blank(256, 256, KEY);
    for (int k = 0; k < 7; ++k) {
        // For seeds from 0 up, the centres stay within x 30-225 and y 110-159 and the radius is
        // 14, 22 or 30, so no disc is cut by the picture's edge.
        const int cx = 30 + (nSeed * 53 + k * 37) % 196;
        const int cy = 110 + (nSeed * 31 + k * 19) % 50;
        const int r = 14 + (nSeed + k) % 3 * 8;
        for (int y = cy - r; y < cy + r; ++y)
            for (int x = cx - r; x < cx + r; ++x) {
                if (x < 0 || y < 0 || x >= 256 || y >= 256) continue;
                const double d = std::hypot(x - cx, y - cy) / r;
                // Skips the corners of the square around the disc, leaving whatever was there.
                if (d >= 1) continue;
                // Brightness falls from 16 at the centre to 6 at the rim. A later disc replaces
                // the pixels of an earlier one instead of blending with them.
                const int v = 6 + int((1 - d) * 10);
                pic.pixels[size_t(y * 256 + x)] = Rgb555(v, v, v + 2 > 31 ? 31 : v + 2);
            }
    }
    return pic;
}

// One half of the logo: a gold bar with a bevel; the cover draws its outline only.
DatPicture MakeLogoPicture(bool bLeft, bool bCover)
{
    DatPicture pic = Blank(256, 256, KEY);
    // The left half runs to its right edge and the right half starts at its left edge, so side by
    // side they form one bar from 40 to 472 of 512.
    const int x0 = bLeft ? 40 : 0, x1 = bLeft ? 256 : 216;
    if (bCover) {
        Frame(pic, x0, 96, x1, 160, 4, Rgb555(31, 28, 14));
    } else {
        Fill(pic, x0, 96, x1, 160, Rgb555(28, 20, 4));
        Fill(pic, x0, 120, x1, 136, Rgb555(31, 27, 10));
    }
    return pic;
}

// The log-in scene's buttons carry their names, so a newcomer can tell them apart.
struct BUTTONLABEL {
    // Must equal the pszName of a pre-game button exactly, case included, or the label is never
    // used.
    const char* pszName;
    const char* pszLabel;
};
// A button with no entry here gets no picture written.
constexpr BUTTONLABEL kLabels[] = {
    {"Option", "OPTION"}, {"Account", "ACCOUNT"}, {"LogIn", "LOGIN"},
    {"Exit", "EXIT"},     {"Connect", "CONNECT"}, {"SReturn", "RETURN"},
    {"StartGame", "START"}, {"Delete", "DELETE"}, {"New", "NEW"}, {"Return", "RETURN"},
    {"Man", "MAN"}, {"Woman", "WOMAN"}, {"Class_W", "WARRIOR"}, {"Class_R", "ROGUE"},
    {"Class_M", "MAGE"}, {"Confirm", "CONFIRM"}, {"Cancel", "CANCEL"},
};

}  // namespace

DatPicture MakeAccountPanelPicture()
{
    DatPicture pic = Blank(1024, 347, KEY);
    Fill(pic, 300, 100, 724, 240, Rgb555(6, 5, 4));
    Frame(pic, 300, 100, 724, 240, 3, Rgb555(22, 17, 6));
    // The two field boxes cover rows 126-158 and 183-215. Moving them breaks the match with the
    // edit boxes drawn over them.
    for (int y : {126, 183}) {
        Fill(pic, 426, y, 614, y + 33, Rgb555(2, 2, 3));
        Frame(pic, 426, y, 614, y + 33, 2, Rgb555(18, 18, 20));
    }
    // Name and password marks left of the fields: a head and a key.
    Fill(pic, 392, 134, 408, 150, Rgb555(20, 20, 22));
    // The key is two overlapping bars: a long thin shaft and a taller block at its left end.
    Fill(pic, 388, 196, 412, 202, Rgb555(20, 20, 22));
    Fill(pic, 388, 190, 396, 208, Rgb555(20, 20, 22));
    return pic;
}

DatPicture MakeServerBoardPicture()
{
    DatPicture pic = Blank(264, 265, KEY);
    Fill(pic, 0, 0, 264, 245, Rgb555(5, 5, 7));
    Frame(pic, 0, 0, 264, 245, 4, Rgb555(22, 17, 6));
    // The highlight is a separate image stored under the board in the same picture; the area to
    // its right stays transparent.
    Fill(pic, 0, 245, 191, 265, Rgb555(6, 10, 18));
    return pic;
}

// The label goes on top of the plain state picture, at twice the glyph size and grey for state 3.
// It must be one the glyph table can spell.
DatPicture MakeButtonPicture(const char* pszLabel, int nWidth, int nHeight, int nState)
{
    DatPicture pic = MakeButtonStatePicture(nWidth, nHeight, nState);
    Label(pic, pszLabel, 2, nState == 3 ? Rgb555(18, 18, 18) : Rgb555(31, 31, 24));
    return pic;
}

DatPicture MakeSelectPlanePicture()
{
    DatPicture pic = Blank(1024, 347, KEY);
    // The stone band the selected character's four lines are written on (y 595-670 on screen).
    Fill(pic, 400, 247, 720, 340, Rgb555(5, 4, 4));
    Frame(pic, 400, 247, 720, 340, 3, Rgb555(22, 17, 6));
    return pic;
}

DatPicture MakeCharacterPlanePicture()
{
    DatPicture pic = Blank(1024, 618, KEY);
    // The create panel: the name field's frame (395, 192 on screen) and the gender and class rows.
    Fill(pic, 280, 90, 740, 380, Rgb555(5, 4, 4));
    Frame(pic, 280, 90, 740, 380, 3, Rgb555(22, 17, 6));
    Fill(pic, 395, 116, 616, 149, Rgb555(2, 2, 3));
    Frame(pic, 395, 116, 616, 149, 2, Rgb555(18, 18, 20));
    return pic;
}

DatPicture MakeKindPicture()
{
    DatPicture pic = Blank(138, 34, Rgb555(8, 6, 3));
    Frame(pic, 0, 0, 138, 34, 2, Rgb555(22, 17, 6));
    Label(pic, "HUMAN", 2, Rgb555(31, 31, 24));
    return pic;
}

bool WriteLoginScreenSample(const std::string& dir)
{
    std::error_code ec;
    const std::string folder = dir + "/Interface/";
    std::filesystem::create_directories(folder, ec);
    bool ok = WriteDatImage(folder + "Account.dat", MakeAccountPanelPicture()) &&
              WriteDatImage(folder + "Board.dat", MakeServerBoardPicture()) &&
              WriteDatImage(folder + "Frame_up.dat", MakeFramePicture(true)) &&
              WriteDatImage(folder + "Frame_down.dat", MakeFramePicture(false)) &&
              WriteDatImage(folder + "SelectPlane.dat", MakeSelectPlanePicture()) &&
              WriteDatImage(folder + "CharacterPlane.dat", MakeCharacterPlanePicture()) &&
              WriteDatImage(folder + "Kind_Human.dat", MakeKindPicture());
    // Looks each button up by name. The fourth, disabled state is written only for buttons that
    // have such a picture.
    for (const HudButtonDef& b : PreGameButtons())
        for (const BUTTONLABEL& label : kLabels) {
            if (std::strcmp(label.pszName, b.pszName) != 0) continue;
            for (int nState = 0; nState < (b.bDisabledPicture ? 4 : 3); ++nState)
                ok = ok && WriteDatImage(dir + "/" + ToSlashes(ButtonImagePath(b.pszName, nState)),
                                         MakeButtonPicture(label.pszLabel, b.nWidth, b.nHeight, nState));
        }
    // File numbers start at 1 but seeds at 0, so c1.dat uses seed 0.
    for (int k = 0; k < 4; ++k) ok = ok && WriteDatImage(folder + "c" + std::to_string(k + 1) + ".dat", MakeCloudPicture(k));
    // Each side gets the filled bar as Logo and the outline as Logo2, with the same placement so
    // that the cover lines up.
    for (bool bLeft : {true, false}) {
        const std::string side = bLeft ? "_left.dat" : "_right.dat";
        ok = ok && WriteDatImage(folder + "Logo" + side, MakeLogoPicture(bLeft, false)) &&
             WriteDatImage(folder + "Logo2" + side, MakeLogoPicture(bLeft, true));
    }
    return ok;
}
