#pragma once
// Writer of ".dat" run-length images (X1R5G5B5 pixels, a colour key for transparent pixels) and
// generators of simple, recognisable pictures: the splash "Interface\Quelmar.dat" and the cursor
// picture "Interface\Mouse.dat".

#include <cstdint>
#include <string>
#include <vector>

struct DatPicture {
    int width = 0;
    int height = 0;
    uint16_t key = 0;
    std::vector<uint16_t> pixels;  // width x height, top row first; key pixels are transparent
};

inline uint16_t Rgb555(int r, int g, int b) { return uint16_t(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

// The run data of a picture: per row the word count, then skip runs (0x00C0 k) for key pixels and
// literal runs (0x00C1 k pixels) for the rest.
std::vector<uint16_t> EncodeRleRuns(const DatPicture& pic);
// The whole file: width, height, word count, runs, key.
std::vector<uint8_t> BuildDatImage(const DatPicture& pic);
bool WriteDatImage(const std::string& path, const DatPicture& pic);

// A test card of any size: a border, colour bands from left to right and a diagonal, with a
// transparent (key) disc in the middle, so placement, cropping and keying all show.
DatPicture MakeTestCard(int width, int height, uint16_t key);
// 640 x 480 splash: dark blue gradient, a gold frame and a light block letter Q in the middle.
DatPicture MakeSplashPicture();
// 640 x 480 cursor picture: for shape s and frame f an arrow in the shape's colour whose tip
// brightness follows the frame, in the 40 x 40 cell (40 f, 40 s); eight 160 x 40 busy frames
// from y 400 with a moving block; key 0 everywhere else (and in the save-under cell at 599, 0).
DatPicture MakeMousePicture();

// Writes "Interface/Quelmar.dat" and "Interface/Mouse.dat" under dir (the folder is made).
bool WriteInterfaceSample(const std::string& dir);
