#pragma once
// The 16-bit pixel formats of surfaces and textures and their conversions to 8-bit channels.

#include "platform/wintypes.h"

#include <cstdint>

enum class EPixelFormat : uint8_t { R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4 };

struct PixelMasks {
    DWORD r, g, b, a;
};
PixelMasks MasksOf(EPixelFormat fmt);
// The format whose masks these are; false for a layout the layer does not have.
bool FormatFromMasks(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a, EPixelFormat* out);

// 8-bit channels packed as bytes R, G, B, A in memory (GL_RGBA / GL_UNSIGNED_BYTE order).
uint32_t PixelToRgba8(EPixelFormat fmt, WORD p);
WORD Rgba8ToPixel(EPixelFormat fmt, uint32_t rgba);
inline uint32_t PackRgba8(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}
// A COLORREF (0x00BBGGRR) as the nearest pixel of the format, opaque.
WORD ColorRefToPixel(EPixelFormat fmt, COLORREF c);
COLORREF PixelToColorRef(EPixelFormat fmt, WORD p);
