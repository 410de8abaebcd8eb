#pragma once
// Windows icon files (.ico) for the window icon: the entries stored as device-independent bitmaps
// (32-bit with alpha, 24-bit, 8/4/1-bit with a palette) with their transparency mask.
// Entries stored as PNG are skipped.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ICONIMAGE {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// Decodes the entry nearest in size to `wantSize` (deeper colour wins a tie); false when the file
// holds no readable entry.
bool DecodeIcon(const uint8_t* data, size_t size, int wantSize, ICONIMAGE& out);
