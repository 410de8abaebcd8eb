/*
 * Encodes pictures as run-length files and paints the sample pictures that go into them.
 * BuildDatImage wraps the runs from EncodeRleRuns with the size and key, and WriteDatImage saves
 * the result. The painters start from Blank and set pixels through At or FillBox. Since a pixel
 * equal to the key counts as transparent, colours that must stay visible pass through NotKey where
 * they could meet it.
 */
#include "tools/writers/dat_writer.h"

#include "tools/writers/binwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

std::vector<uint16_t> EncodeRleRuns(const DatPicture& pic)
{
    std::vector<uint16_t> runs;
    for (int y = 0; y < pic.height; ++y) {
        const size_t rowStart = runs.size();
        // Holds the place of the row's word count, which is known only once the row is encoded.
        runs.push_back(0);
        const uint16_t* row = &pic.pixels[size_t(y) * size_t(pic.width)];
        int x = 0;
        while (x < pic.width) {
            // Each pass takes the longest stretch that is all key or all colour, capped at 0xFFFF
            // because the length is stored in one 16-bit word.
            const bool skip = row[x] == pic.key;
            int end = x;
            while (end < pic.width && (row[end] == pic.key) == skip && end - x < 0xFFFF) ++end;
            // A row of key, key, A, B comes out as 6, 0x00C0, 2, 0x00C1, 2, A, B.
            runs.push_back(skip ? 0x00C0 : 0x00C1);
            runs.push_back(uint16_t(end - x));
            if (!skip)
                for (int i = x; i < end; ++i) runs.push_back(row[i]);
            x = end;
        }
        // The count leaves out its own word, hence the - 1.
        runs[rowStart] = uint16_t(runs.size() - rowStart - 1);
    }
    return runs;
}

std::vector<uint8_t> BuildDatImage(const DatPicture& pic)
{
    const std::vector<uint16_t> runs = EncodeRleRuns(pic);
    CBinWriter w;
    w.I32(pic.width);
    w.I32(pic.height);
    // Counts 16-bit words, not bytes, and includes the row counts.
    w.I32(int32_t(runs.size()));
    for (uint16_t v : runs) w.U16(v);
    w.U16(pic.key);
    return w.Take();
}

bool WriteDatImage(const std::string& path, const DatPicture& pic)
{
    const std::vector<uint8_t> bytes = BuildDatImage(pic);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so the file is closed even after a short write, and an error
    // while flushing also gives false.
    return std::fclose(f) == 0 && ok;
}

namespace {

DatPicture Blank(int width, int height, uint16_t key, uint16_t fill)
{
    DatPicture pic;
    pic.width = width;
    pic.height = height;
    pic.key = key;
    pic.pixels.assign(size_t(width) * size_t(height), fill);
    return pic;
}

// Does no range check: x and y must lie inside the picture.
uint16_t& At(DatPicture& pic, int x, int y) { return pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)]; }

void FillBox(DatPicture& pic, int x0, int y0, int x1, int y1, uint16_t c)
{
    // x1 and y1 are exclusive, and the box is clipped to the picture, so parts outside it are
    // dropped.
    for (int y = std::max(y0, 0); y < std::min(y1, pic.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, pic.width); ++x) At(pic, x, y) = c;
}

// A colour that is never the key (the key's low blue bit flipped when they meet).
uint16_t NotKey(uint16_t c, uint16_t key) { return c == key ? uint16_t(c ^ 1) : c; }

}  // namespace

DatPicture MakeTestCard(int width, int height, uint16_t key)
{
    static const uint16_t kBands[] = {Rgb555(31, 0, 0), Rgb555(0, 31, 0), Rgb555(0, 0, 31), Rgb555(31, 31, 0),
                                      Rgb555(0, 31, 31), Rgb555(31, 0, 31), Rgb555(31, 31, 31), Rgb555(8, 8, 8)};
    DatPicture pic = Blank(width, height, key, 0);
    // A picture less than 4 pixels on its shorter side gets r = 0 and no disc.
    const int cx = width / 2, cy = height / 2, r = std::min(width, height) / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Maps x to bands 0-7: at width 640 each is 80 pixels wide, so x 80 starts band 1.
            uint16_t c = kBands[size_t(x) * 8 / size_t(width)];
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) c = Rgb555(31, 31, 31);
            // The size test prevents a division by zero in a picture one pixel wide.
            if (width > 1 && height > 1 && x * (height - 1) / (width - 1) == y) c = Rgb555(0, 0, 0);
            // Must come before the disc: it keeps border, bands and diagonal opaque, while the
            // disc writes the key on purpose.
            c = NotKey(c, key);
            if (r > 0 && (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) c = key;
            At(pic, x, y) = c;
        }
    }
    return pic;
}

DatPicture MakeSplashPicture()
{
    constexpr int w = 640, h = 480;
    DatPicture pic = Blank(w, h, 0, 0);
    // Blue rises from 8 in the top row to 27 in the bottom row, within the 5-bit limit of 31.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) At(pic, x, y) = NotKey(Rgb555(2, 4, 8 + y * 20 / h), 0);
    const uint16_t gold = Rgb555(28, 22, 6);
    FillBox(pic, 16, 16, w - 16, 24, gold);
    FillBox(pic, 16, h - 24, w - 16, h - 16, gold);
    FillBox(pic, 16, 16, 24, h - 16, gold);
    FillBox(pic, w - 24, 16, w - 16, h - 16, gold);
    // A block Q: a square ring and a tail.
    const uint16_t light = Rgb555(26, 28, 31);
    const int cx = w / 2, cy = h / 2;
    FillBox(pic, cx - 80, cy - 100, cx + 80, cy - 70, light);
    FillBox(pic, cx - 80, cy + 70, cx + 80, cy + 100, light);
    FillBox(pic, cx - 80, cy - 100, cx - 50, cy + 100, light);
    FillBox(pic, cx + 50, cy - 100, cx + 80, cy + 100, light);
    // Sixty boxes of 24 x 12, each one pixel further right and down, merge into a slanted bar that
    // reaches past the ring's lower edge.
    for (int i = 0; i < 60; ++i) FillBox(pic, cx + 20 + i, cy + 40 + i, cx + 44 + i, cy + 52 + i, light);
    return pic;
}

DatPicture MakeMousePicture()
{
    constexpr int w = 640, h = 480, cell = 40;
    // Frames per shape, one 40-pixel cell each; the longest row, 15 frames, ends at x 600.
    static const int kFrames[8] = {10, 10, 15, 10, 10, 10, 10, 8};
    static const uint16_t kShapeColour[8] = {Rgb555(31, 31, 31), Rgb555(31, 24, 0), Rgb555(0, 31, 0), Rgb555(31, 0, 0),
                                             Rgb555(0, 24, 31), Rgb555(31, 0, 31), Rgb555(0, 31, 31), Rgb555(24, 24, 24)};
    DatPicture pic = Blank(w, h, 0, 0);
    for (int s = 0; s < 8; ++s) {
        for (int f = 0; f < kFrames[s]; ++f) {
            const int x0 = cell * f, y0 = cell * s;
            // Runs from 8 in the first frame to 31 in the last; with ten frames, frame 4 gets 8 +
            // 92 / 9 = 18.
            const int glow = 8 + f * 23 / std::max(1, kFrames[s] - 1);
            // An arrow: a triangle from the tip at the cell's top-left corner, outlined dark.
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x <= y / 2 + 1 && x < 16; ++x) {
                    uint16_t c = (x == 0 || x == y / 2 + 1 || y == 23) ? Rgb555(2, 2, 2) : kShapeColour[s];
                    // Changes the fill only, not the outline. Rows 0 and 1 are all outline, so the
                    // glow shows in rows 2-5.
                    if (y < 6 && c != Rgb555(2, 2, 2)) c = Rgb555(glow, glow, glow);
                    At(pic, x0 + x, y0 + y) = NotKey(c, 0);
                }
            }
            FillBox(pic, x0 + 6, y0 + 20, x0 + 10, y0 + 32, NotKey(kShapeColour[s], 0));
        }
    }
    for (int n = 0; n < 8; ++n) {
        // Four frames to a row: frame 5 starts at x 160, y 440.
        const int x0 = 160 * (n % 4), y0 = 400 + cell * (n / 4);
        FillBox(pic, x0 + 4, y0 + 14, x0 + 156, y0 + 26, Rgb555(6, 6, 10));
        // The block moves 16 pixels a frame and in the last one ends at x0 + 144, still inside the
        // bar.
        FillBox(pic, x0 + 8 + n * 16, y0 + 16, x0 + 32 + n * 16, y0 + 24, Rgb555(28, 22, 6));
    }
    return pic;
}

bool WriteInterfaceSample(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir + "/Interface", ec);
    return WriteDatImage(dir + "/Interface/Quelmar.dat", MakeSplashPicture()) &&
           WriteDatImage(dir + "/Interface/Mouse.dat", MakeMousePicture());
}
