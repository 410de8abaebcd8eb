/*
 * Lays out an icon file in memory: a directory with one entry per image, then the bitmaps in the
 * same order. MakeBitmap encodes one image as header, palette, colour rows and mask rows. MakeIco
 * encodes them all before it writes the directory, since each entry states its bitmap's size and
 * offset.
 */
#include "tools/writers/ico_writer.h"

#include "tools/writers/binwriter.h"

#include "platform/files.h"

#include <algorithm>

namespace {

size_t RowBytes(int width, int bitCount)
{
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits take 120 bits, which round up to
    // 16 bytes.
    return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
}

std::vector<uint8_t> MakeBitmap(const ICOWRITERIMAGE& img)
{
    // Distinct colours in order of first appearance, without alpha; it stays empty for 24 and 32
    // bits.
    std::vector<uint32_t> palette;
    if (img.nBitCount == 8)
        for (uint32_t px : img.pixels)
            if (std::find(palette.begin(), palette.end(), px & 0xFFFFFF) == palette.end() && palette.size() < 256)
                palette.push_back(px & 0xFFFFFF);
    CBinWriter w;
    w.U32(40);
    w.I32(img.nWidth);
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // height.
    w.I32(img.nHeight * 2);
    w.U16(1);
    w.U16(uint32_t(img.nBitCount));
    w.U32(0);
    w.U32(0);
    w.I32(0);
    w.I32(0);
    w.U32(uint32_t(palette.size()));
    w.U32(0);
    for (uint32_t c : palette)
        w.U32(c);
    size_t colourRow = RowBytes(img.nWidth, img.nBitCount), maskRow = RowBytes(img.nWidth, 1);
    for (int y = img.nHeight - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourRow, 0);
        for (int x = 0; x < img.nWidth; ++x) {
            uint32_t px = img.pixels[size_t(y) * size_t(img.nWidth) + size_t(x)];
            if (img.nBitCount == 8) {
                row[size_t(x)] = uint8_t(std::find(palette.begin(), palette.end(), px & 0xFFFFFF) - palette.begin());
            } else {
                size_t bpp = size_t(img.nBitCount / 8);
                // Low byte first gives blue, green, red and, at 32 bits, alpha.
                for (size_t b = 0; b < bpp; ++b)
                    row[size_t(x) * bpp + b] = uint8_t(px >> (8 * b));
            }
        }
        w.Bytes(row.data(), row.size());
    }
    // The mask follows bottom row first too, leftmost pixel in the highest bit: x = 10 sets 0x20
    // in byte 1.
    for (int y = img.nHeight - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRow, 0);
        for (int x = 0; x < img.nWidth; ++x)
            if ((img.pixels[size_t(y) * size_t(img.nWidth) + size_t(x)] >> 24) == 0) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        w.Bytes(row.data(), row.size());
    }
    return w.Take();
}

}  // namespace

std::vector<uint8_t> MakeIco(const std::vector<ICOWRITERIMAGE>& images)
{
    std::vector<std::vector<uint8_t>> bitmaps;
    for (const ICOWRITERIMAGE& img : images)
        bitmaps.push_back(MakeBitmap(img));
    CBinWriter w;
    w.U16(0);
    w.U16(1);
    w.U16(uint32_t(images.size()));
    // Bitmaps start after the 6-byte header and the 16-byte entries, so with two images the first
    // lies at 38.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A side of 256 is stored as 0, which is how the icon format expresses it.
        w.U8(uint32_t(images[i].nWidth & 0xFF));
        w.U8(uint32_t(images[i].nHeight & 0xFF));
        w.U8(0);
        w.U8(0);
        w.U16(1);
        w.U16(uint32_t(images[i].nBitCount));
        w.U32(uint32_t(bitmaps[i].size()));
        w.U32(offset);
        offset += uint32_t(bitmaps[i].size());
    }
    for (const auto& b : bitmaps)
        w.Bytes(b.data(), b.size());
    return w.Take();
}

bool WriteIcoFile(const std::string& path, const std::vector<ICOWRITERIMAGE>& images)
{
    std::vector<uint8_t> data = MakeIco(images);
    return WriteWholeFile(path, data.data(), data.size());
}
