#pragma once
// Writer of ".inf" window skins: textures as ".dat" run data with a translucent flag, shapes as
// triangle lists of 32-byte vertices in the order the caller gives (x right, y up, in pixels
// from the window's top-left corner), each naming its texture or 0xFF for none.

#include "tools/writers/dat_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skinfile {

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct Texture {
    DatPicture picture;
    uint8_t translucent = 0;
    // Run words to write in place of the picture's own (for damaged skins); empty: the picture's.
    std::vector<uint16_t> runsOverride;
    bool overrideRuns = false;
};

struct Shape {
    std::vector<uint16_t> indices;
    std::vector<Vertex> vertices;
    uint8_t texture = 0xFF;
};

struct Skin {
    std::vector<Texture> textures;
    std::vector<Shape> shapes;
};

// The corner order of a quad's four vertices.
enum class Corners {
    Clockwise,    // top-left, top-right, bottom-right, bottom-left
    BottomFirst,  // bottom-left, bottom-right, top-right, top-left: what a scroll-bar thumb stretches
    RowOrder,     // top-left, top-right, bottom-left, bottom-right: the fourth is the far corner
};

// A w x h quad whose top-left is (x, y) in screen orientation (y down), texture coordinates
// (u0, v0)-(u1, v1), its two triangles facing the viewer.
Shape Quad(int x, int y, int w, int h, uint8_t texture, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
           Corners order = Corners::Clockwise);
// A picture of one colour (never the key 0).
DatPicture FlatPicture(int w, int h, uint16_t color);
// Frames side by side (or stacked), frame i in colours[i].
DatPicture FramePicture(int frameW, int frameH, const std::vector<uint16_t>& colours, bool bStacked);

std::vector<uint8_t> BuildInf(const Skin& skin);
bool WriteInf(const std::string& path, const Skin& skin);

// The frame colours of shape i of the sample "btn.inf": frame 0 (normal) is mostly blue, 1
// (hovered) mostly green, 2 (pressed) mostly red.
uint16_t SampleButtonColour(int nShape, int nFrame);
constexpr int SAMPLE_BUTTON_SHAPES = 111;
// The size of shape i of the sample "btn.inf".
void SampleButtonSize(int nShape, int* pnWidth, int* pnHeight);
// The sample "btn.inf": every shape a quad at the origin with a texture of its own holding its
// three frames side by side (shape 0, the close button, stacked).
Skin SampleButtonSkin();

// A window skin: a title bar (the first shape, which becomes the hit rectangle) and a translucent
// body below it.
Skin SampleWindowSkin(int nWidth, int nHeight);

// The chat window's "chat.inf", 540 x 274: shapes 0 top-left, 1 top bar, 2 top-right, 3 left side,
// 4 log area (its fourth vertex the corner opposite the first), 5 right side, 6 bottom bar.
Skin SampleChatSkin();

// A frame set: frames of w x h side by side, frame i in colours[i], and one quad showing frame 0
// (the window picks a frame by its texture coordinates).
Skin FrameSetSkin(int w, int h, const std::vector<uint16_t>& colours);
// The colour of frame i of the sample frame sets "statusico.inf" (8) and "stateico.inf" (25):
// distinct for every frame, so a test reads which was drawn.
uint16_t SampleFrameColour(int i);

// The colour of the sample face of a sex (column) and class (row) in "face.dat".
uint16_t SampleFaceColour(int nSex, int nClass);
// The sample gauge "pt_hp.dat": 96 wide, frame rows 0-5, fill rows 6-11.
constexpr int SAMPLE_GAUGE_WIDTH = 96;
uint16_t SampleGaugeColour(bool bFill);

// Seven pieces around a log area (shape 4) for windows that stretch at it: corners and bars, the
// top-right corner nTopRight and the right side nRight wide, the top bar nTop and the bottom bar
// nBottom high. What lies right of the log area or below it moves when the window grows.
Skin LogFrameSkin(int w, int h, int nTopRight, int nRight, int nTop, int nBottom);

// Writes "btn.inf", one skin per member window, "ct_bg.dat", the party faces "face.dat" and the
// gauge "pt_hp.dat" into dir/UI (made when missing).
bool WriteSampleSkins(const std::string& dir);

}  // namespace skinfile
