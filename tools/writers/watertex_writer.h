#pragma once
// Writer of the water frame files "WaterTexture.tex" and "WaterTexture1.tex": u8 frame count, then
// per frame width, height, word count and the run-length coded pixels.

#include <cstdint>
#include <vector>

namespace mapfiles {

struct WaterFrame {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> runs;
};

std::vector<uint8_t> BuildWaterTexture(const std::vector<WaterFrame>& frames);

}  // namespace mapfiles
