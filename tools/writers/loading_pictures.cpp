/*
 * Draws placeholder art for a loading screen and saves it as numbered and named images. Each
 * picture starts as a flat colour from Filled, and Fill then paints clipped rectangles over it.
 * WriteLoadingScreenSample makes the folder first, then writes the backgrounds and the animation
 * frames.
 */
#include "tools/writers/loading_pictures.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

const char* const kBackgroundNames[5] = {"statuedoor", "monster", "mummy", "ad", "hauling"};

DatPicture Filled(int nWidth, int nHeight, uint16_t wColor)
{
    DatPicture pic;
    pic.width = nWidth;
    pic.height = nHeight;
    pic.key = 0;
    pic.pixels.assign(size_t(nWidth) * size_t(nHeight), wColor);
    return pic;
}

// x1 and y1 are exclusive, and parts outside the picture are clipped.
void Fill(DatPicture& pic, int x0, int y0, int x1, int y1, uint16_t wColor)
{
    for (int y = std::max(y0, 0); y < std::min(y1, pic.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, pic.width); ++x) pic.pixels[size_t(y * pic.width + x)] = wColor;
}

}  // namespace

uint16_t LoadingBackgroundColor(int nIndex)
{
    static const uint16_t kColors[5] = {Rgb555(6, 10, 18), Rgb555(18, 6, 6), Rgb555(14, 12, 4), Rgb555(4, 14, 8),
                                        Rgb555(12, 6, 16)};
    return kColors[std::clamp(nIndex, 0, 4)];
}

DatPicture MakeLoadingBackground(int nIndex)
{
    DatPicture pic = Filled(1024, 768, LoadingBackgroundColor(nIndex));
    for (int i = 0; i <= nIndex; ++i) Fill(pic, 300 + 40 * i, 40, 320 + 40 * i, 120, Rgb555(28, 28, 28));
    return pic;
}

DatPicture MakeLoadingFrame(int nFrame)
{
    DatPicture pic = Filled(109, 615, Rgb555(3, 3, 5));
    // Multiplying before dividing keeps the rounding error below one row: frame 0 gives 615 - 102
    // = 513, and frame 5 gives 0, a full panel.
    const int nTop = 615 - (615 * (nFrame + 1)) / 6;
    Fill(pic, 20, nTop, 89, 615, Rgb555(30, 24, 6));
    return pic;
}

// Stops at the first failure and leaves the files already written in place.
bool WriteLoadingScreenSample(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir + "/Interface", ec);
    if (ec) return false;
    for (int i = 0; i < 5; ++i)
        if (!WriteDatImage(dir + "/Interface/" + kBackgroundNames[i] + ".dat", MakeLoadingBackground(i))) return false;
    for (int f = 0; f < 6; ++f)
        if (!WriteDatImage(dir + "/Interface/Loading" + std::to_string(f) + ".dat", MakeLoadingFrame(f))) return false;
    return true;
}
