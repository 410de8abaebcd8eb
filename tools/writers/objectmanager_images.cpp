/*
 * Draws three pictures in memory and saves them as ".dat" images: a round grey gradient and two
 * sheets of coloured cells. Both builders fill the picture with its key colour first and then set
 * the pixels inside a disc or ring, so whatever they leave alone stays key. The write function
 * builds and writes one picture after another and stops at the first failure.
 */
#include "tools/writers/objectmanager_images.h"

#include <cmath>
#include <filesystem>
#include <system_error>

DatPicture MakeShadowPicture()
{
    DatPicture pic;
    pic.width = pic.height = SHADOW_PICTURE_SIDE;
    pic.key = OBJECT_PICTURE_KEY;
    pic.pixels.assign(size_t(pic.width * pic.height), pic.key);
    // The centre is 31.5 for a side of 64, between the two middle pixels, so the disc is
    // symmetric; the corners lie at r = 1.41 and stay key.
    const float c = (SHADOW_PICTURE_SIDE - 1) / 2.0f;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const float r = std::hypot(x - c, y - c) / c;
            if (r > 1.0f) continue;
            // Brightest (darkest shadow) in the middle, fading to nothing at the rim.
            const int v = 2 + int(18.0f * (1.0f - r * r));
            // v runs from 19 in the middle to 2 at the rim, within a five-bit channel.
            pic.pixels[size_t(y * pic.width + x)] = Rgb555(v, v, v);
        }
    return pic;
}

DatPicture MakeGuildSheet(bool bInner)
{
    // Both layouts hold 256 cells: 1248 x 312 pixels outside, 312 x 1248 inside.
    const int columns = bInner ? 8 : 32, rows = bInner ? 32 : 8;
    DatPicture pic;
    pic.width = columns * GUILD_SHEET_CELL;
    pic.height = rows * GUILD_SHEET_CELL;
    pic.key = GUILD_SHEET_KEY;
    pic.pixels.assign(size_t(pic.width) * size_t(pic.height), pic.key);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            // Each cell its own colour, so a wrong cell shows.
            const uint16_t colour = Rgb555(8 + (col * 7) % 24, 8 + (row * 5) % 24, bInner ? 28 : 4 + (col + row) % 20);
            // The last row and column of each cell stay key, which makes 18.5 the middle of the 38
            // pixels used.
            for (int y = 0; y < GUILD_SHEET_CELL - 1; ++y)
                for (int x = 0; x < GUILD_SHEET_CELL - 1; ++x) {
                    const float r = std::hypot(x - 18.5f, y - 18.5f);
                    const bool bSet = bInner ? r < 9.0f : (r >= 13.0f && r < 18.5f);
                    if (bSet) pic.pixels[size_t(row * GUILD_SHEET_CELL + y) * size_t(pic.width) + size_t(col * GUILD_SHEET_CELL + x)] = colour;
                }
        }
    return pic;
}

bool WriteObjectManagerImages(const std::string& dir)
{
    // With ec the folder call reports errors without throwing.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(dir) / "Interface";
    std::filesystem::create_directories(folder, ec);
    return WriteDatImage((folder / "Shadow.dat").string(), MakeShadowPicture()) &&
           WriteDatImage((folder / "GuildOut.dat").string(), MakeGuildSheet(false)) &&
           WriteDatImage((folder / "GuildIn.dat").string(), MakeGuildSheet(true));
}
