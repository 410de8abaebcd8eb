/*
 * Converts 16-bit surface pixels to and from 8-bit channels. One table row per format holds the
 * masks, shifts and bit widths that both directions read, so a pixel is packed and unpacked by the
 * same layout. The COLORREF functions go through the packed RGBA value and have no channel
 * arithmetic of their own.
 */
#include "platform/pixelformat.h"

namespace {

struct FormatInfo {
    PixelMasks masks;
    int rShift, gShift, bShift, aShift;
    int rBits, gBits, bBits, aBits;
};

// Rows follow the order of EPixelFormat, because the enum value is the index here and
// FormatFromMasks casts the index back to the enum.
const FormatInfo kFormats[] = {
    {{0xF800, 0x07E0, 0x001F, 0}, 11, 5, 0, 0, 5, 6, 5, 0},
    {{0x7C00, 0x03E0, 0x001F, 0}, 10, 5, 0, 0, 5, 5, 5, 0},
    {{0x7C00, 0x03E0, 0x001F, 0x8000}, 10, 5, 0, 15, 5, 5, 5, 1},
    {{0x0F00, 0x00F0, 0x000F, 0xF000}, 8, 4, 0, 12, 4, 4, 4, 4},
};

const FormatInfo& Info(EPixelFormat fmt) { return kFormats[int(fmt)]; }

// Repeats the top bits in the low ones so that full scale stays full: 5-bit 31 gives 248 | 7 =
// 255, and 4-bit 15 gives 15 * 17 = 255.
uint32_t Expand(uint32_t v, int bits)
{
    switch (bits) {
    case 1: return v ? 255 : 0;
    case 4: return v * 17;
    case 5: return (v << 3) | (v >> 2);
    case 6: return (v << 2) | (v >> 4);
    default: return 255;
    }
}

}  // namespace

PixelMasks MasksOf(EPixelFormat fmt) { return Info(fmt).masks; }

bool FormatFromMasks(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a, EPixelFormat* out)
{
    if (bits != 16)
        return false;
    for (int i = 0; i < 4; ++i) {
        const PixelMasks& m = kFormats[i].masks;
        if (m.r == r && m.g == g && m.b == b && m.a == a) {
            *out = EPixelFormat(i);
            return true;
        }
    }
    return false;
}

uint32_t PixelToRgba8(EPixelFormat fmt, WORD p)
{
    const FormatInfo& f = Info(fmt);
    uint32_t r = Expand((p >> f.rShift) & ((1u << f.rBits) - 1), f.rBits);
    uint32_t g = Expand((p >> f.gShift) & ((1u << f.gBits) - 1), f.gBits);
    uint32_t b = Expand((p >> f.bShift) & ((1u << f.bBits) - 1), f.bBits);
    uint32_t a = f.aBits ? Expand((p >> f.aShift) & ((1u << f.aBits) - 1), f.aBits) : 255;
    return PackRgba8(r, g, b, a);
}

WORD Rgba8ToPixel(EPixelFormat fmt, uint32_t rgba)
{
    const FormatInfo& f = Info(fmt);
    uint32_t r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF, a = rgba >> 24;
    // Low bits are dropped, not rounded: red 255 in R5G6B5 is 255 >> 3 = 31, shifted to 0xF800.
    uint32_t p = ((r >> (8 - f.rBits)) << f.rShift) | ((g >> (8 - f.gBits)) << f.gShift) |
                 ((b >> (8 - f.bBits)) << f.bShift);
    if (f.aBits)
        p |= (a >> (8 - f.aBits)) << f.aShift;
    return WORD(p);
}

WORD ColorRefToPixel(EPixelFormat fmt, COLORREF c)
{
    return Rgba8ToPixel(fmt, PackRgba8(GetRValue(c), GetGValue(c), GetBValue(c), 255));
}

COLORREF PixelToColorRef(EPixelFormat fmt, WORD p)
{
    uint32_t v = PixelToRgba8(fmt, p);
    return RGB(BYTE(v), BYTE(v >> 8), BYTE(v >> 16));
}
