/*
 * Builds the skins of the room windows and a sign board from flat-coloured quads, and writes them
 * with a strip of three icons. The window builder stacks a title bar on a body and can add a cell
 * grid, while the chat room takes its frame from LogFrameSkin. WriteRoomSkins creates the folder
 * first and then writes file after file, giving up at the first that fails.
 */
#include "tools/writers/room_skins.h"

#include <filesystem>

namespace skinfile {

namespace {

Texture Flat(uint16_t colour, uint8_t translucent)
{
    // A flat colour looks the same at any stretch, so 8 x 8 pixels serve a quad of any size.
    Texture t;
    t.picture = FlatPicture(8, 8, colour);
    t.translucent = translucent;
    return t;
}

// A picture of w x h cells with a lighter line along each cell's top and left edges.
DatPicture CellPicture(int nColumns, int nRows, int nCellW, int nCellH)
{
    // Only top and left lines are drawn, so neighbouring cells share one line and the picture's
    // right and bottom edges have none.
    DatPicture pic;
    pic.width = nColumns * nCellW;
    pic.height = nRows * nCellH;
    pic.pixels.resize(size_t(pic.width) * size_t(pic.height), Rgb555(3, 3, 5));
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (x % nCellW == 0 || y % nCellH == 0) pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)] = Rgb555(10, 10, 14);
    return pic;
}

// Title bar, body and, when given, a cell grid of 8 x 4 cells of 32 x 33 at (gx, gy).
Skin WindowWithGrid(int w, int h, int gx, int gy)
{
    Skin s;
    s.textures = {Flat(Rgb555(4, 8, 18), 0), Flat(Rgb555(3, 4, 8), 1)};
    s.shapes = {Quad(0, 0, w, 20, 0), Quad(0, 20, w, h - 20, 1)};
    // A negative gx means no grid. The grid's texture is pushed third, which is why its quad names
    // texture 2; 8 x 32 = 256 and 4 x 33 = 132 keep the picture unscaled.
    if (gx >= 0) {
        Texture grid;
        grid.picture = CellPicture(8, 4, 32, 33);
        s.textures.push_back(std::move(grid));
        s.shapes.push_back(Quad(gx, gy, 256, 132, 2));
    }
    return s;
}

Skin SignBoard()
{
    Skin s;
    DatPicture pic = FlatPicture(220, 38, Rgb555(8, 5, 2));
    // Row 37 is the last of 38 and column 219 the last of 220, so the two loops draw a one-pixel
    // border.
    for (int x = 0; x < 220; ++x) pic.pixels[size_t(x)] = pic.pixels[size_t(37 * 220 + x)] = Rgb555(24, 18, 6);
    for (int y = 0; y < 38; ++y) pic.pixels[size_t(y * 220)] = pic.pixels[size_t(y * 220 + 219)] = Rgb555(24, 18, 6);
    Texture t;
    t.picture = pic;
    s.textures = {t};
    s.shapes = {Quad(0, 0, 220, 38, 0)};
    return s;
}

}  // namespace

uint16_t RoomIconColour(int nFrame)
{
    switch (nFrame) {
    case 0: return Rgb555(4, 28, 6);   // public: green
    case 1: return Rgb555(28, 24, 4);  // private: gold
    default: return Rgb555(6, 12, 30); // trade: blue
    }
}

bool WriteRoomSkins(const std::string& dir)
{
    const std::string ui = dir + "/UI/";
    std::error_code ec;
    std::filesystem::create_directories(ui, ec);
    return WriteInf(ui + "createchatroom.inf", WindowWithGrid(290, 270, -1, -1)) &&
           WriteInf(ui + "createshoproom.inf", WindowWithGrid(290, 290, 15, 93)) &&
           WriteInf(ui + "chatroom.inf",
                    LogFrameSkin(CHAT_ROOM_SKIN_WIDTH, CHAT_ROOM_SKIN_HEIGHT, 150, 150, 20, 30)) &&
           WriteInf(ui + "shoproom.inf", WindowWithGrid(SHOP_ROOM_SKIN_WIDTH, SHOP_ROOM_SKIN_HEIGHT, 15, 26)) &&
           WriteInf(ui + "titlebg.inf", SignBoard()) &&
           WriteDatImage(ui + "rm_icon.dat", FramePicture(16, 15, {RoomIconColour(0), RoomIconColour(1), RoomIconColour(2)}, false));
}

}  // namespace skinfile
