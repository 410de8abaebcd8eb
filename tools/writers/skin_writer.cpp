/*
 * Builds window skins as lists of textures and textured quads, serialises them to ".inf" files and
 * generates the sample set. Quad makes the geometry, FlatPicture and FramePicture make the pixels,
 * and the skin builders pair them by texture index, so the order in which textures are pushed
 * matters. BuildInf turns a finished skin into bytes and WriteInf saves them. WriteSampleSkins
 * drives it all; some names are written twice there, and the later write is the one that stays.
 */
#include "tools/writers/skin_writer.h"

#include "tools/writers/binwriter.h"

#include <filesystem>
#include <fstream>

namespace skinfile {

Shape Quad(int x, int y, int w, int h, uint8_t texture, float u0, float v0, float u1, float v1, Corners order)
{
    // Callers give y growing downwards, while the vertices have y growing upwards, hence the
    // negation: Quad(0, 20, w, 110, 1) spans y from -20 to -130.
    const float l = float(x), r = float(x + w), t = -float(y), b = -float(y + h);
    const Vertex tl{l, t, 0, 0, 0, -1, u0, v0}, tr{r, t, 0, 0, 0, -1, u1, v0};
    const Vertex br{r, b, 0, 0, 0, -1, u1, v1}, bl{l, b, 0, 0, 0, -1, u0, v1};
    Shape s;
    s.texture = texture;
    // The three layouts cover the same rectangle and all wind clockwise on screen. They differ in
    // the order of the stored vertices, and BottomFirst also splits the quad along the other
    // diagonal, so indices and vertices must be changed together.
    switch (order) {
    case Corners::Clockwise:
        s.vertices = {tl, tr, br, bl};
        s.indices = {0, 1, 3, 1, 2, 3};
        break;
    case Corners::BottomFirst:
        s.vertices = {bl, br, tr, tl};
        s.indices = {0, 3, 1, 1, 3, 2};
        break;
    case Corners::RowOrder:
        s.vertices = {tl, tr, bl, br};
        s.indices = {0, 1, 2, 1, 3, 2};
        break;
    }
    return s;
}

DatPicture FlatPicture(int w, int h, uint16_t color)
{
    DatPicture p;
    p.width = w;
    p.height = h;
    p.key = 0;
    // 0 is the key, so a request for black is stored as 1 to keep the picture solid.
    p.pixels.assign(size_t(w) * size_t(h), color ? color : 1);
    return p;
}

DatPicture FramePicture(int frameW, int frameH, const std::vector<uint16_t>& colours, bool bStacked)
{
    // With no colours one side of the picture is 0 and the pixel loop never reaches the colour
    // lookup.
    const int n = int(colours.size());
    DatPicture p;
    p.width = bStacked ? frameW : frameW * n;
    p.height = bStacked ? frameH * n : frameH;
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int f = bStacked ? y / frameH : x / frameW;
            // A one-pixel darker rim shows each frame's edges.
            const bool bRim = x % frameW == 0 || y % frameH == 0 || x % frameW == frameW - 1 || y % frameH == frameH - 1;
            // The shift halves each five-bit channel, 0x3DEF clears the bits that slide into the
            // neighbouring channel, and 0x0421 sets each channel's lowest bit so the rim never
            // becomes 0. A channel of 28 turns into 15, one of 6 into 3.
            const uint16_t c = colours[size_t(f)];
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = bRim ? uint16_t(((c >> 1) & 0x3DEF) | 0x0421) : c;
        }
    return p;
}

std::vector<uint8_t> BuildInf(const Skin& skin)
{
    CBinWriter w;
    w.U32(uint32_t(skin.textures.size()));
    for (const Texture& t : skin.textures) {
        // An override replaces the encoded runs only; width and height still come from the
        // picture, so the two must be set to fit the case wanted.
        const std::vector<uint16_t> runs = t.overrideRuns ? t.runsOverride : EncodeRleRuns(t.picture);
        w.U32(uint32_t(t.picture.width));
        w.U32(uint32_t(t.picture.height));
        w.U32(uint32_t(runs.size()));
        for (uint16_t r : runs) w.U16(r);
        w.U8(t.translucent);
    }
    // The shape count is one byte, unlike the texture count above, so a skin can hold at most 255
    // shapes.
    w.U8(uint32_t(skin.shapes.size()));
    for (const Shape& s : skin.shapes) {
        w.U32(uint32_t(s.indices.size()));
        for (uint16_t i : s.indices) w.U16(i);
        w.U32(uint32_t(s.vertices.size()));
        for (const Vertex& v : s.vertices)
            for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) w.F32(f);
        w.U8(s.texture);
    }
    return w.Take();
}

bool WriteInf(const std::string& path, const Skin& skin)
{
    const std::vector<uint8_t> bytes = BuildInf(skin);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state, the write then does nothing, and the
    // result is false.
    return bool(out);
}

// ---- the sample skins ------------------------------------------------------------------------

uint16_t SampleButtonColour(int nShape, int nFrame)
{
    // n stays within 6 to 25, which fits a five-bit channel. Shapes 20 apart share their colours:
    // 18 and 38 both get 24.
    const int n = 6 + nShape % 20;
    switch (nFrame) {
    case 0: return Rgb555(6, n, 28);
    case 1: return Rgb555(6, 28, n);
    default: return Rgb555(28, n, 6);
    }
}

void SampleButtonSize(int nShape, int* pnWidth, int* pnHeight)
{
    struct Size {
        int first, last, w, h;
    };
    // Each row gives a range of shape numbers, both ends included, and the size they share.
    static const Size kSizes[] = {
        {0, 0, 108, 35}, {1, 1, 15, 14},  {2, 2, 82, 35},   {5, 7, 41, 36},   {8, 8, 50, 36},
        {17, 17, 14, 13}, {33, 33, 14, 13}, {35, 35, 14, 13}, {38, 38, 14, 13}, {19, 24, 40, 39},
        {39, 42, 40, 39}, {63, 63, 13, 12},
        {28, 29, 9, 11},  {32, 32, 40, 39}, {44, 46, 20, 15}, {65, 65, 16, 15}, {67, 67, 9, 16}, {68, 68, 81, 28},
        {78, 95, 39, 39},
        {18, 18, 144, 36}, {27, 27, 9, 33}, {50, 59, 20, 27}, {70, 72, 40, 39}, {73, 77, 34, 34},
        {30, 30, 96, 34}, {48, 49, 12, 12}, {68, 68, 81, 28}, {100, 100, 34, 14}, {103, 110, 36, 39},
    };
    *pnWidth = 20;
    *pnHeight = 20;
    // The search does not stop at a match, so where ranges overlap the last row wins. A shape in
    // no range, such as 3, keeps the 20 x 20 set above.
    for (const Size& s : kSizes)
        if (nShape >= s.first && nShape <= s.last) *pnWidth = s.w, *pnHeight = s.h;
}

Skin SampleButtonSkin()
{
    Skin skin;
    for (int i = 0; i < SAMPLE_BUTTON_SHAPES; ++i) {
        int w = 0, h = 0;
        SampleButtonSize(i, &w, &h);
        // The close, dialog and system-menu buttons draw with style 0x800.
        const bool bStacked = i == 0 || i == 2 || i == 18;
        Texture t;
        t.picture = FramePicture(w, h, {SampleButtonColour(i, 0), SampleButtonColour(i, 1), SampleButtonColour(i, 2)},
                                 bStacked);
        skin.textures.push_back(std::move(t));
        // The quad shows the first of the three frames only. Shape 0 is 108 x 35 with a stacked
        // picture of 108 x 105, so v ends at 1/3; shape 1 is 15 x 14 with a picture of 45 x 14, so
        // u does.
        const float u1 = bStacked ? 1.0f : 1.0f / 3.0f, v1 = bStacked ? 1.0f / 3.0f : 1.0f;
        skin.shapes.push_back(
            Quad(0, 0, w, h, uint8_t(i), 0, 0, u1, v1, i == 67 ? Corners::BottomFirst : Corners::Clockwise));
    }
    return skin;
}

namespace {

constexpr int TITLE_BAR_HEIGHT = 20;

Texture FlatTexture(uint16_t colour, uint8_t translucent)
{
    Texture t;
    t.picture = FlatPicture(8, 8, colour);
    t.translucent = translucent;
    return t;
}

// Title bar and body; the body's texture is the translucent one unless the window stands over
// others (a modal dialog centred on its window) and must hide what lies under it.
Skin TitledSkin(int w, int h, bool bOpaque = false)
{
    Skin s;
    s.textures = {FlatTexture(Rgb555(4, 8, 18), 0), FlatTexture(Rgb555(3, 4, 8), bOpaque ? 0 : 1)};
    s.shapes = {Quad(0, 0, w, TITLE_BAR_HEIGHT, 0), Quad(0, TITLE_BAR_HEIGHT, w, h - TITLE_BAR_HEIGHT, 1)};
    return s;
}

// A row of buttons after a background: shape i + 1 a w x h button at (x0 + step i, 0) with its
// three frames side by side.
Skin ButtonRowSkin(int w, int h, int nButtons, int x0, int step)
{
    // Here w and h size the background, while the buttons are always 34 x 34. The background takes
    // texture 0 and shape 0, which shifts button i to i + 1 in both lists.
    Skin s;
    s.textures = {FlatTexture(Rgb555(4, 6, 12), 1)};
    s.shapes = {Quad(0, 0, w, h, 0)};
    for (int i = 0; i < nButtons; ++i) {
        Texture t;
        t.picture = FramePicture(34, 34, {SampleButtonColour(i, 0), SampleButtonColour(i, 1), SampleButtonColour(i, 2)},
                                 false);
        s.textures.push_back(std::move(t));
        s.shapes.push_back(Quad(x0 + step * i, 0, 34, 34, uint8_t(i + 1), 0, 0, 1.0f / 3.0f, 1.0f));
    }
    return s;
}

// Eight slots and the page switch at (290, 0).
Skin QuickSkin()
{
    // The ninth button already starts at 2 + 36 x 8 = 290, but at 34 wide it would end at 324,
    // past the 308 of the bar. Its replacement is 18 wide, and as the picture is 3 x 34 = 102
    // wide, u stops at 18/102 to keep the pixels unscaled.
    Skin s = ButtonRowSkin(308, 34, 9, 2, 36);
    s.shapes[9] = Quad(290, 0, 18, 34, 9, 0, 0, 18.0f / 102.0f, 1.0f);
    return s;
}

// The chat window's pieces: corners and bars around the log area (shape 4).
Skin ChatSkin() { return LogFrameSkin(540, 274, 20, 6, 20, 20); }

// The file name under UI, the window's size in pixels and whether the body hides what is beneath
// it. WriteRoomSkins also writes createchatroom.inf, chatroom.inf and shoproom.inf, so when both
// run on one folder the later call decides those files.
struct WindowSkin {
    const char* name;
    int w, h;
    bool bOpaque = false;
};

// The member windows' skins; the windows' own work refines them.
const WindowSkin kWindowSkins[] = {
    {"commdlg.inf", 172, 130},       {"inputdlg.inf", 172, 120},      {"shopinputdlg.inf", 244, 142},
    {"status.inf", 320, 380},        {"inventory.inf", 440, 400},     {"skillmagic1.inf", 350, 645},
    {"skillmagic2.inf", 350, 645},   {"skillmagic3.inf", 350, 645},   {"skillmagic4.inf", 350, 645},
    {"tradesel.inf", 234, 380},      {"tradeitm.inf", 290, 450},
    {"system.inf", 250, 345},        {"trade.inf", 420, 400},         {"party.inf", 240, 340},
    {"companion.inf", 240, 340},     {"buddy.inf", 240, 340},         {"making.inf", 440, 300},
    {"upgrade.inf", 242, 410},       {"exptoitem.inf", 386, 330},     {"journal_mob.inf", 300, 370},
    {"usermob.inf", 200, 115},       {"createchatroom.inf", 300, 200}, {"chatroom.inf", 400, 256},
    {"shoproom.inf", 400, 300},      {"bank.inf", 353, 510},          {"resurrection.inf", 440, 175},
    {"chatmacro.inf", 404, 145},     {"guild_create.inf", 240, 405},  {"guild_role.inf", 250, 205, true},
    {"guild_exp.inf", 250, 205, true}, {"guild_gold.inf", 250, 205, true},    {"guild_rankup.inf", 320, 215},
    {"guild_info.inf", 350, 365},    {"guild_member.inf", 350, 365},  {"guild_quest.inf", 350, 365},
    {"guild_notice.inf", 350, 365},
};

}  // namespace

Skin SampleChatSkin()
{
    return ChatSkin();
}

// Fits five-bit channels for sex 0-1 and class 0-2, the values FacePicture passes.
uint16_t SampleFaceColour(int nSex, int nClass)
{
    return Rgb555(8 + 10 * nSex, 6 + 8 * nClass, 24 - 10 * nSex);
}

uint16_t SampleGaugeColour(bool bFill)
{
    return bFill ? Rgb555(28, 4, 4) : Rgb555(12, 12, 12);
}

namespace {

// Two columns (sex) by three rows (class) of 32 x 32 faces, each one flat colour.
DatPicture FacePicture()
{
    // The fill is overwritten completely; the call serves to set the size and the key. Pixel (40,
    // 70) then falls in column 1, row 2 and gets the colour (18, 22, 14).
    DatPicture pic = FlatPicture(64, 96, 1);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) pic.pixels[size_t(y * pic.width + x)] = SampleFaceColour(x / 32, y / 32);
    return pic;
}

DatPicture GaugePicture()
{
    // Rows 0-5 hold the frame and rows 6-11 the fill. The fill is tested first, so the left and
    // right edge columns do not cut into it, and the 0 inside the frame is the key FlatPicture
    // set.
    DatPicture pic = FlatPicture(SAMPLE_GAUGE_WIDTH, 12, 1);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // The frame is a hollow box (its inside the key), the fill solid.
            const bool bEdge = y == 0 || y == 5 || x == 0 || x == pic.width - 1;
            pic.pixels[size_t(y * pic.width + x)] = y >= 6 ? SampleGaugeColour(true) : bEdge ? SampleGaugeColour(false) : 0;
        }
    return pic;
}

// These names are in kWindowSkins too. They must be written after that table so that these sizes
// replace the earlier ones, for instance 360 x 380 instead of 420 x 400 for trade.inf.
const WindowSkin kSocialSkins[] = {
    {"trade.inf", 360, 380}, {"party.inf", 240, 480}, {"companion.inf", 240, 480}, {"buddy.inf", 240, 480},
};

}  // namespace

// The inventory: the titled frame, the grid area of 6 x 8 cells, the twelve slot frames and the
// gold field.
Skin InventorySkin()
{
    Skin s = TitledSkin(440, 400);
    // Taken before the pushes, so it is the index of the next texture: 2 for the grid and gold
    // field, 3 for the slots.
    const uint8_t nGrid = uint8_t(s.textures.size());
    s.textures.push_back(FlatTexture(Rgb555(6, 6, 10), 1));
    s.textures.push_back(FlatTexture(Rgb555(9, 7, 4), 1));
    s.shapes.push_back(Quad(230, 45, 193, 256, nGrid));
    // Left, top, right and bottom, turned into a width and height below: the first row becomes a
    // 65 x 65 quad at (89, 42). The slots follow the grid as shapes 3 onwards, so their order
    // fixes their shape numbers.
    const int slots[][4] = {{89, 42, 154, 107},  {89, 110, 154, 206}, {17, 246, 82, 311}, {89, 210, 154, 306},
                            {160, 245, 225, 310}, {160, 38, 225, 103}, {19, 110, 84, 239},  {159, 110, 224, 239},
                            {16, 39, 48, 71},    {16, 72, 48, 104},   {51, 39, 83, 104}};
    for (const auto& r : slots) s.shapes.push_back(Quad(r[0], r[1], r[2] - r[0], r[3] - r[1], uint8_t(nGrid + 1)));
    s.shapes.push_back(Quad(223, 323, 120, 23, nGrid));
    return s;
}

Skin LogFrameSkin(int w, int h, int nTopRight, int nRight, int nTop, int nBottom)
{
    // The pieces tile the window without gaps. For the chat window's 540 x 274 with 20, 6, 20, 20,
    // the top row is 20 + 500 + 20, the middle row 6 + 528 + 6 at a height of 234, and the bottom
    // bar the full 540. The log area must stay fifth in the list to remain shape 4.
    constexpr int EDGE = 6;
    Skin s;
    s.textures = {FlatTexture(Rgb555(4, 8, 18), 0), FlatTexture(Rgb555(2, 2, 4), 1)};
    s.shapes = {
        Quad(0, 0, 20, nTop, 0),
        Quad(20, 0, w - nTopRight - 20, nTop, 0),
        Quad(w - nTopRight, 0, nTopRight, nTop, 0),
        Quad(0, nTop, EDGE, h - nTop - nBottom, 0),
        Quad(EDGE, nTop, w - EDGE - nRight, h - nTop - nBottom, 1, 0, 0, 1, 1, Corners::RowOrder),
        Quad(w - nRight, nTop, nRight, h - nTop - nBottom, 0),
        Quad(0, h - nBottom, w, nBottom, 0),
    };
    return s;
}

Skin SampleWindowSkin(int nWidth, int nHeight)
{
    return TitledSkin(nWidth, nHeight);
}

Skin FrameSetSkin(int w, int h, const std::vector<uint16_t>& colours)
{
    Skin skin;
    Texture t;
    t.picture = FramePicture(w, h, colours, false);
    skin.textures.push_back(std::move(t));
    // The quad shows the first frame, so eight colours give u1 = 1/8; an empty list would divide
    // by zero and takes 1 instead.
    const float u1 = colours.empty() ? 1.0f : 1.0f / float(colours.size());
    skin.shapes.push_back(Quad(0, 0, w, h, 0, 0, 0, u1, 1));
    return skin;
}

// For i from 0 up each channel stays between 4 and 31. Frame 8, for example, gets (12, 19, 16).
uint16_t SampleFrameColour(int i)
{
    return Rgb555(4 + i % 28, 31 - (i * 5) % 28, 6 + (i * 11) % 26);
}

namespace {

// The minimap's 192 x 240 frame: the 192 x 24 title bar (the hit rectangle), the 24-pixel strip
// at the bottom that the minimised view raises by 192 under the title, and the body between.
Skin MiniMapSkin()
{
    Skin s;
    s.textures = {FlatTexture(Rgb555(4, 8, 18), 0), FlatTexture(Rgb555(6, 10, 14), 0), FlatTexture(Rgb555(3, 4, 8), 1)};
    // The heights add up to the frame: title 0-24, body 24-216, strip 216-240. The strip comes
    // before the body in the list, so shape numbers do not follow the order on screen.
    s.shapes = {Quad(0, 0, 192, 24, 0), Quad(0, 216, 192, 24, 1), Quad(0, 24, 192, 192, 2)};
    return s;
}

Skin SampleFrameSet(int w, int h, int nFrames)
{
    std::vector<uint16_t> colours;
    for (int i = 0; i < nFrames; ++i) colours.push_back(SampleFrameColour(i));
    return FrameSetSkin(w, h, colours);
}

}  // namespace

bool WriteSampleSkins(const std::string& dir)
{
    const std::string ui = dir + "/UI/";
    std::error_code ec;
    std::filesystem::create_directories(ui, ec);
    // The && chain stops at the first failure, and bOk carries it through the loops below, so no
    // further file is written once one has failed.
    bool bOk = WriteInf(ui + "btn.inf", SampleButtonSkin()) && WriteInf(ui + "panel.inf", ButtonRowSkin(324, 34, 9, 18, 34)) &&
               WriteInf(ui + "quick.inf", QuickSkin()) && WriteInf(ui + "chat.inf", ChatSkin());
    for (const WindowSkin& w : kWindowSkins) bOk = bOk && WriteInf(ui + w.name, TitledSkin(w.w, w.h, w.bOpaque));
    // The social and trade windows at the sizes their buttons and grids need.
    for (const WindowSkin& w : kSocialSkins) bOk = bOk && WriteInf(ui + w.name, TitledSkin(w.w, w.h));
    // Replaces the plain inventory.inf of the same 440 x 400 size that the kWindowSkins loop
    // wrote, so it has to come after that loop.
    bOk = bOk && WriteInf(ui + "inventory.inf", InventorySkin());
    bOk = bOk && WriteInf(ui + "map.inf", MiniMapSkin()) && WriteInf(ui + "statusico.inf", SampleFrameSet(15, 14, 8)) &&
          WriteInf(ui + "stateico.inf", SampleFrameSet(15, 14, 25));
    return bOk && WriteDatImage(ui + "ct_bg.dat", FlatPicture(256, 256, Rgb555(2, 2, 4))) &&
           WriteDatImage(ui + "face.dat", FacePicture()) && WriteDatImage(ui + "pt_hp.dat", GaugePicture());
}

}  // namespace skinfile
