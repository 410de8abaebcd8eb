/*
 * Draws the status bar's sample pictures in memory and writes them as ".dat" images.
 * WriteStatusBarImages walks kFiles and asks MakeStatusBarPicture for the picture of the same
 * index, so the file list and the switch must stay in step. The drawing helpers start from Blank,
 * which fills a picture with the key colour unless told otherwise, and then set pixels row by row.
 */
#include "tools/writers/statusbar_images.h"

#include "tools/writers/dot_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kDigitCell = 15;
constexpr int kTenthsCellW = 62, kTenthsCellH = 30;
constexpr int kPortraitCell = 59;

// The position is the picture index: a name inserted in the middle shifts each later file to
// another case of MakeStatusBarPicture.
const char* const kFiles[] = {
    "ntc_ldeco.dat", "ntc_rdeco.dat", "stb2_frm.dat",  "stb2_chr.dat",  "stb2_hp.dat",     "stb2_mp.dat",
    "stb2_stm.dat",  "stb2_exp.dat",  "stb2_exp2.dat", "stb2_ten2.dat", "stb2_ten.dat",    "stb2_ten3.dat",
    "stb2_lamp.dat", "stb2_gold.dat", "stb2_charge.dat", "stb2_level.dat",
};
constexpr int kPictureCount = int(std::size(kFiles));

DatPicture Blank(int w, int h, uint16_t fill = STATUSBAR_SAMPLE_KEY)
{
    DatPicture pic;
    pic.width = w;
    pic.height = h;
    pic.key = STATUSBAR_SAMPLE_KEY;
    pic.pixels.assign(size_t(w) * size_t(h), fill);
    return pic;
}

// The right and bottom edges are exclusive, and the rectangle is clipped to the picture, so
// coordinates outside it are harmless.
void Fill(DatPicture& pic, int x0, int y0, int x1, int y1, uint16_t c)
{
    for (int y = std::max(0, y0); y < std::min(pic.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(pic.width, x1); ++x) pic.pixels[size_t(y) * pic.width + x] = c;
}

// A text of dot glyphs from (x, y), nDot pixels a dot, one dot between glyphs.
void Text(DatPicture& pic, int x, int y, const char* psz, int nDot, uint16_t c)
{
    for (; *psz; ++psz, x += (DOT_GLYPH_COLUMNS + 1) * nDot) DrawDotGlyph(pic, x, y, *psz, nDot, c, c);
}

// Cells of 4 per row; glyph text centred in each.
DatPicture DigitSheet(int nCells, int nCellW, int nCellH, uint16_t c, const char* (*text)(int))
{
    // Rounds the rows up: 11 cells need (11 + 3) / 4 = 3 rows, leaving the twelfth cell in the key
    // colour.
    DatPicture pic = Blank(4 * nCellW, (nCells + 3) / 4 * nCellH);
    for (int i = 0; i < nCells; ++i) {
        const char* psz = text(i);
        constexpr int nDot = 2;
        // Each glyph advances by its columns plus one gap dot; the gap after the last glyph is
        // taken off so the text centres on what is drawn.
        const int w = int(std::strlen(psz)) * (DOT_GLYPH_COLUMNS + 1) * nDot - nDot;
        Text(pic, (i % 4) * nCellW + (nCellW - w) / 2, (i / 4) * nCellH + (nCellH - DOT_GLYPH_ROWS * nDot) / 2, psz,
             nDot, c);
    }
    return pic;
}

// Valid for 0-11 only. A sheet of 11 cells ends with the comma; the twelfth adds the plus sign.
const char* DigitText(int i)
{
    static const char* const k[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ",", "+"};
    return k[i];
}

// Returns a shared buffer that the next call overwrites, so the text must be used before asking
// for another, as DigitSheet does. Index 10 gives "100%".
const char* TenthsText(int i)
{
    static char sz[8];
    std::snprintf(sz, sizeof sz, "%d%%", i * 10);
    return sz;
}

// A half ring left of its pivot at the right edge's middle.
DatPicture TensionFan(uint16_t c)
{
    DatPicture pic = Blank(STATUSBAR_SAMPLE_TENSION_W, STATUSBAR_SAMPLE_TENSION_H);
    const double cx = STATUSBAR_SAMPLE_TENSION_W, cy = STATUSBAR_SAMPLE_TENSION_H / 2.0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // Measures from the pixel's centre to the pivot at (45, 45). The leftmost column is at
            // least 44.5 away, beyond the outer radius of 44, and stays in the key colour.
            const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (r >= 31 && r <= 44) pic.pixels[size_t(y) * pic.width + x] = c;
        }
    return pic;
}

DatPicture Diamond(uint16_t c)
{
    DatPicture pic = Blank(63, 63);
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 63; ++x)
            if (std::abs(x - 31) + std::abs(y - 31) <= 28) pic.pixels[size_t(y) * 63 + x] = c;
    return pic;
}

DatPicture Portraits()
{
    DatPicture pic = Blank(STATUSBAR_SAMPLE_PORTRAIT_COLUMNS * kPortraitCell, 3 * kPortraitCell);
    for (int kind = 0; kind < 3 * STATUSBAR_SAMPLE_PORTRAIT_COLUMNS; ++kind) {
        // Kinds run down the columns, three to each: kind 7 is column 2, row 1, with its corner at
        // (118, 59).
        const int x0 = kind / 3 * kPortraitCell, y0 = kind % 3 * kPortraitCell;
        // Each kind gets its own background; for kinds 0-11 red runs 8-30 and blue 20-9, within
        // the five bits of a channel.
        const uint16_t back = Rgb555(8 + 2 * kind, 12, 20 - kind);
        Fill(pic, x0 + 2, y0 + 2, x0 + kPortraitCell - 2, y0 + kPortraitCell - 2, back);
        for (int y = 0; y < kPortraitCell; ++y)
            for (int x = 0; x < kPortraitCell; ++x)
                if (std::hypot(x - 29.0, y - 24.0) < 13) pic.pixels[size_t(y0 + y) * pic.width + x0 + x] = Rgb555(30, 24, 18);
        char sz[4];
        std::snprintf(sz, sizeof sz, "%d", kind);
        // The kind's number starts at row 42, below the face disc, whose last row is 36.
        Text(pic, x0 + 4, y0 + 42, sz, 2, Rgb555(31, 31, 31));
    }
    return pic;
}

DatPicture Frame()
{
    DatPicture pic = Blank(STATUSBAR_SAMPLE_FRAME_W, STATUSBAR_SAMPLE_FRAME_H, STATUSBAR_SAMPLE_FRAME_FILL);
    const uint16_t border = Rgb555(20, 18, 10), slot = Rgb555(1, 1, 2);
    Fill(pic, 0, 0, pic.width, 2, border);
    Fill(pic, 0, pic.height - 2, pic.width, pic.height, border);
    Fill(pic, 0, 0, 2, pic.height, border);
    Fill(pic, pic.width - 2, 0, pic.width, pic.height, border);
    // Dark slots under the bars, so an empty bar still shows where it runs.
    Fill(pic, 111, 52, 113 + STATUSBAR_SAMPLE_BAR_W, 64, slot);
    // Each slot is two pixels wider and taller than its bar: this one is 122 x 12 for a 120 x 10
    // bar.
    Fill(pic, 111, 66, 113 + STATUSBAR_SAMPLE_BAR_W, 78, slot);
    Fill(pic, 110, 82, 112 + STATUSBAR_SAMPLE_EXP_W, 92, slot);
    Fill(pic, 38, 123, 40 + STATUSBAR_SAMPLE_FINE_W, 130, slot);
    return pic;
}

}  // namespace

// Stages repeat after three, so 4 gives the colour of 1; nStage must not be negative.
uint16_t StatusBarSampleTensionColor(int nStage)
{
    static const uint16_t k[] = {Rgb555(31, 28, 4), Rgb555(31, 16, 2), Rgb555(31, 4, 10)};
    return k[nStage % 3];
}

DatPicture MakeStatusBarPicture(int nIndex)
{
    switch (nIndex) {
    case 0: return Diamond(Rgb555(6, 26, 31));
    case 1: return Diamond(Rgb555(26, 8, 31));
    case 2: return Frame();
    case 3: return Portraits();
    case 4: return Blank(STATUSBAR_SAMPLE_BAR_W, STATUSBAR_SAMPLE_BAR_H, STATUSBAR_SAMPLE_HP);
    case 5: return Blank(STATUSBAR_SAMPLE_BAR_W, STATUSBAR_SAMPLE_BAR_H, STATUSBAR_SAMPLE_MP);
    case 6: return Blank(STATUSBAR_SAMPLE_PIP_W, STATUSBAR_SAMPLE_PIP_H, STATUSBAR_SAMPLE_PIP);
    case 7: return Blank(STATUSBAR_SAMPLE_EXP_W, STATUSBAR_SAMPLE_EXP_H, STATUSBAR_SAMPLE_EXP);
    case 8: return Blank(STATUSBAR_SAMPLE_FINE_W, STATUSBAR_SAMPLE_FINE_H, STATUSBAR_SAMPLE_FINE);
    // The second and first files are the first and second stages.
    case 9: return TensionFan(StatusBarSampleTensionColor(0));
    case 10: return TensionFan(StatusBarSampleTensionColor(1));
    case 11: return TensionFan(StatusBarSampleTensionColor(2));
    case 12: return Blank(20, 12, STATUSBAR_SAMPLE_LAMP);
    case 13: return DigitSheet(11, kDigitCell, kDigitCell, Rgb555(31, 26, 6), DigitText);
    case 14: return DigitSheet(11, kTenthsCellW, kTenthsCellH, Rgb555(10, 31, 31), TenthsText);
    case 15: return DigitSheet(12, kDigitCell, kDigitCell, Rgb555(31, 31, 31), DigitText);
    // An index without a picture gives a single key-coloured pixel.
    default: return Blank(1, 1);
    }
}

bool WriteStatusBarImages(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir + "/UI", ec);
    // Ends at the first picture that cannot be written; those before it remain on disk.
    for (int i = 0; i < kPictureCount; ++i)
        if (!WriteDatImage(dir + "/UI/" + kFiles[i], MakeStatusBarPicture(i))) return false;
    return true;
}
