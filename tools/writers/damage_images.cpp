/*
 * Paints the damage pictures in memory and saves them as run-length images. Both sheets start
 * filled with the key colour, and DrawGlyph then puts characters into numbered cells, counted left
 * to right in rows of four. The bursts use no cells: each pixel is decided by its distance, and
 * for the star also its angle, from the centre.
 */
#include "tools/writers/damage_images.h"

#include "tools/writers/dot_glyphs.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Four columns fill the 256 pixels exactly; three rows of 85 take 255, leaving one spare pixel row
// at the bottom.
constexpr int kCellWidth = 64;
constexpr int kCellHeight = 85;
// At this size a glyph is 40 x 56 pixels and fits inside a cell.
constexpr int kDot = 8;  // one font dot in pixels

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
    // Cell 6 is column 2, row 1, so its glyph starts at x 128 + 12 = 140 and y 85 + 14 = 99.
    const int x0 = (cell % 4) * kCellWidth + (kCellWidth - DOT_GLYPH_COLUMNS * kDot) / 2;
    const int y0 = (cell / 4) * kCellHeight + (kCellHeight - DOT_GLYPH_ROWS * kDot) / 2;
    DrawDotGlyph(pic, x0, y0, c, kDot, Rgb555(31, 31, 31), Rgb555(26, 26, 26));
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
    // Both words have five characters, so one loop serves them; cells 5 and 11 stay in the key
    // colour.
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
    // The centre is 63.5, between two pixels, which keeps the shape symmetric.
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
                // |cos 4a| peaks eight times a turn and the sixth power narrows the peaks. The
                // radius runs from 20 between points to 60 at a tip, still inside the picture.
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
