#include "tools/writers/damage_images.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kCellWidth = 64;
constexpr int kCellHeight = 85;
constexpr int kDot = 8;  // one font dot in pixels

// 5 x 7 dot shapes, one row a string, '#' set.
struct Shape {
    char c;
    const char* rows[7];
};
const Shape kShapes[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
};

const Shape* ShapeOf(char c)
{
    for (const Shape& s : kShapes)
        if (s.c == c) return &s;
    return nullptr;
}

DatPicture EmptySheet()
{
    DatPicture pic;
    pic.width = DAMAGE_SHEET_SIDE;
    pic.height = DAMAGE_SHEET_SIDE;
    pic.key = DAMAGE_PICTURE_KEY;
    pic.pixels.assign(size_t(pic.width) * pic.height, DAMAGE_PICTURE_KEY);
    return pic;
}

// The glyph centred in its cell: white dots with a grey lower half, so the tint shows shading.
void DrawGlyph(DatPicture& pic, int cell, char c)
{
    const Shape* shape = ShapeOf(c);
    if (!shape) return;
    const int x0 = (cell % 4) * kCellWidth + (kCellWidth - 5 * kDot) / 2;
    const int y0 = (cell / 4) * kCellHeight + (kCellHeight - 7 * kDot) / 2;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
            if (shape->rows[row][col] != '#') continue;
            for (int y = 0; y < kDot; ++y)
                for (int x = 0; x < kDot; ++x) {
                    const int level = y < kDot / 2 ? 31 : 26;
                    pic.pixels[size_t(y0 + row * kDot + y) * pic.width + x0 + col * kDot + x] = Rgb555(level, level, level);
                }
        }
}

}  // namespace

DatPicture MakeDamageDigitSheet()
{
    DatPicture pic = EmptySheet();
    for (int d = 0; d < 10; ++d) DrawGlyph(pic, d, char('0' + d));
    return pic;
}

DatPicture MakeDamageGlyphSheet()
{
    DatPicture pic = EmptySheet();
    const char special[] = "CRIT!";
    const char miss[] = "MISS!";
    for (int i = 0; i < 5; ++i) {
        DrawGlyph(pic, i, special[i]);
        DrawGlyph(pic, 6 + i, miss[i]);
    }
    return pic;
}

DatPicture MakeDamageBurst(int nIndex)
{
    DatPicture pic;
    pic.width = DAMAGE_BURST_SIDE;
    pic.height = DAMAGE_BURST_SIDE;
    pic.key = DAMAGE_PICTURE_KEY;
    pic.pixels.assign(size_t(pic.width) * pic.height, DAMAGE_PICTURE_KEY);
    const double c = (DAMAGE_BURST_SIDE - 1) / 2.0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const double dx = x - c, dy = y - c;
            const double r = std::sqrt(dx * dx + dy * dy);
            bool on;
            if (nIndex == 0) {
                on = r > 40 && r < 58;  // a ring
            } else {
                const double a = std::atan2(dy, dx);
                on = r < 20 + 40 * std::pow(std::fabs(std::cos(4 * a)), 6.0);  // an eight-point star
            }
            if (on) pic.pixels[size_t(y) * pic.width + x] = nIndex == 0 ? Rgb555(31, 20, 4) : Rgb555(31, 28, 10);
        }
    return pic;
}

bool WriteDamageImages(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir + "/UI", ec);
    return WriteDatImage(dir + "/UI/dmg_num.dat", MakeDamageDigitSheet()) &&
           WriteDatImage(dir + "/UI/dmg_miss.dat", MakeDamageGlyphSheet()) &&
           WriteDatImage(dir + "/UI/dmg_effect.dat", MakeDamageBurst(0)) &&
           WriteDatImage(dir + "/UI/dmg_effect2.dat", MakeDamageBurst(1));
}
