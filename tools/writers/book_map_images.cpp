/*
 * Draws the sample pictures for the skill book and the maps from flat rectangles and dot text.
 * Each picture starts as a Blank of one colour, is painted in memory and then goes to
 * WriteDatImage under the UI folder. Colours and labels follow from the index or position, so a
 * wrongly picked icon or map part can be recognised by sight.
 */
#include "tools/writers/book_map_images.h"

#include "tools/writers/dot_glyphs.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void FillRect(DatPicture& pic, int x0, int y0, int w, int h, uint16_t c)
{
    // The loops end at the right and bottom edges and the inner test skips negative positions, so
    // a rectangle may hang over any side.
    for (int y = y0; y < y0 + h && y < pic.height; ++y)
        for (int x = x0; x < x0 + w && x < pic.width; ++x)
            if (x >= 0 && y >= 0) pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)] = c;
}

void DrawText(DatPicture& pic, int x, int y, const std::string& text, int nDot, uint16_t c)
{
    for (char ch : text) {
        DrawDotGlyph(pic, x, y, ch, nDot, c, c);
        // The extra column leaves a gap one dot wide between characters.
        x += (DOT_GLYPH_COLUMNS + 1) * nDot;
    }
}

DatPicture Blank(int w, int h, uint16_t c)
{
    DatPicture pic;
    pic.width = w;
    pic.height = h;
    pic.key = 0;
    pic.pixels.assign(size_t(w) * size_t(h), c);
    return pic;
}

}  // namespace

uint16_t SampleIconColour(int nSkill, bool bGrey)
{
    if (bGrey) {
        // Greys run from 8 to 19 and repeat every 12 skills: 1 and 13 both give 9.
        const int g = 8 + nSkill % 12;
        return Rgb555(g, g, g);
    }
    // The offsets keep every colour cell off the greys (skill 0 was a dark grey like the other sheet).
    return Rgb555(6 + (nSkill * 7 + 9) % 26, 6 + (nSkill * 13 + 3) % 26, 6 + (nSkill * 3 + 17) % 26);
}

DatPicture MakeIconSheet(bool bGrey)
{
    DatPicture pic = Blank(ICON_SHEET_W, ICON_SHEET_H, Rgb555(1, 1, 1));
    for (int s = 0; s < 160; ++s) {
        // Twenty icons to a row, 50 pixels apart: icon 47 sits at x 350, y 100.
        const int x = (s % 20) * 50, y = (s / 20) * 50;
        // A 48-pixel square leaves a one-pixel dark rim in each cell, which keeps neighbours
        // apart.
        FillRect(pic, x + 1, y + 1, 48, 48, SampleIconColour(s, bGrey));
        DrawText(pic, x + 6, y + 30, std::to_string(s), 2, Rgb555(31, 31, 31));
    }
    return pic;
}

uint16_t SampleMarkerColour(int i)
{
    const uint16_t colours[6] = {Rgb555(31, 31, 0), Rgb555(0, 31, 31), Rgb555(31, 0, 31),
                                 Rgb555(31, 16, 0), Rgb555(31, 0, 0), Rgb555(16, 0, 31)};
    return colours[i % 6];
}

DatPicture MakeAreaImage(int nWidth, int nHeight, uint16_t ground)
{
    DatPicture pic = Blank(nWidth, nHeight, ground);
    // A thin line every 30 pixels, and at each multiple of 150 one that is two pixels wide and
    // lighter.
    for (int x = 0; x < nWidth; x += 30) FillRect(pic, x, 0, x % 150 ? 1 : 2, nHeight, x % 150 ? Rgb555(8, 12, 8) : Rgb555(20, 24, 12));
    for (int y = 0; y < nHeight; y += 30) FillRect(pic, 0, y, nWidth, y % 150 ? 1 : 2, y % 150 ? Rgb555(8, 12, 8) : Rgb555(20, 24, 12));
    for (int y = 0; y < nHeight; y += 150)
        for (int x = 0; x < nWidth; x += 150) {
            char sz[24];
            // The letter is the row and the number the column: x 300, y 150 gives "B3".
            std::snprintf(sz, sizeof sz, "%c%d", 'A' + y / 150, 1 + x / 150);
            DrawText(pic, x + 10, y + 10, sz, 3, Rgb555(31, 31, 24));
        }
    return pic;
}

bool WriteBookAndMapImages(const std::string& dir)
{
    const std::string ui = dir + "/UI/";
    std::error_code ec;
    // The error_code form does not throw; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(ui, ec);
    // After the first failure the && chain skips the remaining writes, so false can leave some
    // images in place.
    bool bOk = WriteDatImage(ui + "icos_cl.dat", MakeIconSheet(false)) && WriteDatImage(ui + "icos_bw.dat", MakeIconSheet(true));
    DatPicture exp = Blank(104, 4, Rgb555(28, 4, 4));
    bOk = bOk && WriteDatImage(ui + "sm_exp.dat", exp) && WriteDatImage(ui + "mm_bg.dat", Blank(256, 256, Rgb555(2, 4, 2)));
    for (int i = 0; i < 6; ++i)
        bOk = bOk && WriteDatImage(ui + "mm_chr" + std::to_string(i + 1) + ".dat", Blank(10, 10, SampleMarkerColour(i)));
    // The sample map's area (world 0, area 0) and the small fortress for zoom limits.
    bOk = bOk && WriteDatImage(ui + "mm_map1.dat", MakeAreaImage(480, 400, Rgb555(3, 8, 4)));
    bOk = bOk && WriteDatImage(ui + "mm_map8.dat", MakeAreaImage(240, 320, Rgb555(8, 6, 3)));
    return bOk;
}

bool WriteSampleFieldAreaImage(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir + "/UI", ec);
    // At 800 x 800 the labels run from A1 to F6, the last row and column being cut off at 50
    // pixels.
    return WriteDatImage(dir + "/UI/mm_map2.dat", MakeAreaImage(800, 800, Rgb555(4, 10, 3)));
}
