#pragma once
// Windows icon files (.ico) with bitmap entries: the window icon "Quelmar.ico".

#include <cstdint>
#include <string>
#include <vector>

struct ICOWRITERIMAGE {
    int nWidth;
    int nHeight;
    int nBitCount;                 // 32 (alpha kept), 24 or 8 (palette of the distinct colours)
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first; alpha 0 sets the mask bit
};

std::vector<uint8_t> MakeIco(const std::vector<ICOWRITERIMAGE>& images);
bool WriteIcoFile(const std::string& path, const std::vector<ICOWRITERIMAGE>& images);
