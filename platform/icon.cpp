/*
 * Turns the bytes of an icon file into a top-down ARGB picture and hands it to SDL as a window's
 * icon. SetWindowIconFromFile reads the file and asks DecodeIcon for a 32-pixel picture.
 * DecodeIcon lists the usable directory entries, sorts them by preference and tries DecodeBitmap
 * on each until one succeeds, so a damaged favourite costs quality but not the icon.
 */
#include "platform/icon.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "platform/windowinternal.h"

#include <SDL.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace {

// A directory row after checking: a stored side of 0 has become 256, and offset plus size lie
// within the file.
struct ICONENTRY {
    int nWidth, nHeight, nBitCount;
    uint32_t dwSize, dwOffset;
};

constexpr int MAX_ICON_SIDE = 256;

// Rows are padded to whole 32-bit words: 33 pixels at 1 bit give (33 + 31) / 32 = 2 words, 8
// bytes.
size_t RowBytes(int width, int bitCount)
{
    return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
}

// One bitmap entry: header, palette, colour rows bottom-up, then the 1-bit mask rows.
bool DecodeBitmap(CByteReader r, ICONIMAGE& out)
{
    uint32_t headerSize = r.U32();
    int32_t width = r.I32();
    int32_t doubledHeight = r.I32();
    r.U16();  // planes
    int bitCount = r.U16();
    uint32_t compression = r.U32();
    // Image size and the two resolutions, which decoding does not need.
    r.Skip(12);
    uint32_t colorsUsed = r.U32();
    if (!r.Ok() || headerSize < 40 || compression != 0) return false;
    // The stored height counts the colour rows and the mask rows together: 64 means a picture 32
    // high. Negative heights fail the next check.
    int height = doubledHeight / 2;
    if (width <= 0 || width > MAX_ICON_SIDE || height <= 0 || height > MAX_ICON_SIDE) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
    // The palette starts where the header says it ends, so longer headers are stepped over.
    if (!r.Seek(headerSize)) return false;

    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        // Zero colours used means a full palette, 16 entries at 4 bits.
        uint32_t count = colorsUsed ? colorsUsed : (1u << bitCount);
        if (count > (1u << bitCount)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t bgrx = r.U32();
            palette.push_back(0xFF000000u | (bgrx & 0xFFFFFF));
        }
        // Pads a short palette with opaque black, so whatever index a pixel holds stays inside the
        // vector.
        palette.resize(size_t(1) << bitCount, 0xFF000000u);
    }
    size_t colourRow = RowBytes(width, bitCount), maskRow = RowBytes(width, 1);
    const uint8_t* colour = r.Current();
    // The loops below read through raw pointers, so the whole colour block is checked here first.
    if (!r.Skip(colourRow * size_t(height))) return false;
    const uint8_t* mask = r.Current();
    // A missing mask is tolerated: the entry then has no transparent pixels, and the mask pointer
    // is not read.
    bool hasMask = r.Has(maskRow * size_t(height));

    out.nWidth = width;
    out.nHeight = height;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = colour + colourRow * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t px;
            switch (bitCount) {
            case 32:
                px = uint32_t(row[x * 4]) | uint32_t(row[x * 4 + 1]) << 8 | uint32_t(row[x * 4 + 2]) << 16 |
                     uint32_t(row[x * 4 + 3]) << 24;
                // Remembers whether any pixel has alpha; if all are zero, the mask decides
                // instead.
                anyAlpha = anyAlpha || (px >> 24);
                break;
            case 24:
                px = 0xFF000000u | uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
                break;
            default: {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12: byte
                // 1, shift 0, the low half.
                size_t bit = size_t(x) * size_t(bitCount);
                unsigned index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                px = palette[index];
                break;
            }
            }
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = px;
        }
    }
    // Without alpha of its own an entry is cut out by its mask (a set bit is transparent).
    if (bitCount == 32 && anyAlpha) return true;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = mask + maskRow * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t& px = out.pixels[size_t(y) * size_t(width) + size_t(x)];
            bool transparent = hasMask && ((row[x / 8] >> (7 - x % 8)) & 1);
            px = transparent ? 0 : (px | 0xFF000000u);
        }
    }
    return true;
}

}  // namespace

bool DecodeIcon(const uint8_t* data, size_t size, int wantSize, ICONIMAGE& out)
{
    CByteReader r(data, size);
    uint16_t reserved = r.U16(), type = r.U16(), count = r.U16();
    if (!r.Ok() || reserved != 0 || type != 1 || count == 0) return false;
    std::vector<ICONENTRY> entries;
    for (uint16_t i = 0; i < count; ++i) {
        int w = r.U8(), h = r.U8();
        r.Skip(4);  // colour count, reserved, planes
        int bitCount = r.U16();
        uint32_t bytes = r.U32(), offset = r.U32();
        if (!r.Ok()) return false;
        // Testing the offset first keeps the subtraction from wrapping: with size 1000 and offset
        // 900, at most 100 bytes are accepted.
        if (offset > size || bytes > size - offset) continue;  // an entry outside the file
        entries.push_back({w ? w : 256, h ? h : 256, bitCount, bytes, offset});
    }
    // Nearest in size first, deeper colour next; fall back to the others when one is unreadable.
    std::stable_sort(entries.begin(), entries.end(), [wantSize](const ICONENTRY& a, const ICONENTRY& b) {
        // Only widths are compared. For a wanted 32, widths 16 and 48 tie at 16 and the deeper one
        // goes first; full ties keep file order.
        int da = std::abs(a.nWidth - wantSize), db = std::abs(b.nWidth - wantSize);
        return da != db ? da < db : a.nBitCount > b.nBitCount;
    });
    // Each try reads through a reader bounded to its own entry, and a failed one leaves out
    // untouched, because DecodeBitmap writes to it only after its last check.
    for (const ICONENTRY& e : entries)
        if (DecodeBitmap(CByteReader(data + e.dwOffset, e.dwSize), out)) return true;
    return false;
}

bool SetWindowIconFromFile(SDL_Window* window, const char* path)
{
    std::vector<uint8_t> bytes;
    ICONIMAGE icon;
    if (!window || !ReadWholeFile(path, bytes)) return false;
    if (!DecodeIcon(bytes.data(), bytes.size(), 32, icon)) {
        std::fprintf(stderr, "window: no readable icon in %s\n", path);
        return false;
    }
    // The surface borrows the pixel vector instead of copying it, so icon must outlive it;
    // SDL_SetWindowIcon makes its own copy, which lets the surface go straight afterwards.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.nWidth, icon.nHeight, 32,
                                                              icon.nWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}
