#include "tools/writers/skin_writer.h"

#include "tools/writers/binwriter.h"

#include <filesystem>
#include <fstream>

namespace skinfile {

Shape Quad(int x, int y, int w, int h, uint8_t texture, float u0, float v0, float u1, float v1, bool bBottomFirst)
{
    const float l = float(x), r = float(x + w), t = -float(y), b = -float(y + h);
    const Vertex tl{l, t, 0, 0, 0, -1, u0, v0}, tr{r, t, 0, 0, 0, -1, u1, v0};
    const Vertex br{r, b, 0, 0, 0, -1, u1, v1}, bl{l, b, 0, 0, 0, -1, u0, v1};
    Shape s;
    s.texture = texture;
    if (bBottomFirst) {
        s.vertices = {bl, br, tr, tl};
        s.indices = {0, 3, 1, 1, 3, 2};
    } else {
        s.vertices = {tl, tr, br, bl};
        s.indices = {0, 1, 3, 1, 2, 3};
    }
    return s;
}

DatPicture FlatPicture(int w, int h, uint16_t color)
{
    DatPicture p;
    p.width = w;
    p.height = h;
    p.key = 0;
    p.pixels.assign(size_t(w) * size_t(h), color ? color : 1);
    return p;
}

DatPicture FramePicture(int frameW, int frameH, const std::vector<uint16_t>& colours, bool bStacked)
{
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
        const std::vector<uint16_t> runs = t.overrideRuns ? t.runsOverride : EncodeRleRuns(t.picture);
        w.U32(uint32_t(t.picture.width));
        w.U32(uint32_t(t.picture.height));
        w.U32(uint32_t(runs.size()));
        for (uint16_t r : runs) w.U16(r);
        w.U8(t.translucent);
    }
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
    return bool(out);
}

}  // namespace skinfile
