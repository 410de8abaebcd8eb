/*
 * Turns a BmfMap into one run of bytes. There are no offsets or section marks, so the order and
 * width of the writes are the format itself. Lists shorter than the map's size requires are filled
 * up with defaults and surplus entries are ignored, so a caller need only set what matters to it.
 */
#include "tools/writers/bmf_writer.h"

#include "tools/writers/binwriter.h"

namespace mapfiles {

Matrix PlacementMatrix(float x, float height, float z, float scale)
{
    return Matrix{scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, height, z, 1};
}

int BmfMap::SectorCount() const
{
    const int cw = width / 2, ch = height / 2;
    // Rounds up to whole sectors of 16 cells: a 40 x 32 map has 20 x 16 cells and so 2 x 1
    // sectors.
    return ((cw + 15) / 16) * ((ch + 15) / 16);
}

namespace {

void WriteMatrix(CBinWriter& w, const Matrix& m)
{
    for (float f : m) w.F32(f);
}

}  // namespace

Bytes BuildBmf(const BmfMap& map)
{
    CBinWriter w;
    w.Name(map.pack, 30);
    w.I32(map.width);
    w.I32(map.height);
    // Vertices outnumber tiles by one each way: a 4 x 4 map has 25.
    const size_t n = size_t(map.width + 1) * size_t(map.height + 1);
    for (size_t i = 0; i < n; ++i) w.F32(i < map.heights.size() ? map.heights[i] : 0.0f);
    // Three constant grids of 1, 2 and 3 follow the heights, so a reader that mixes them up gets
    // visibly different values.
    for (int grid = 0; grid < 3; ++grid)
        for (size_t i = 0; i < n; ++i) w.F32(float(grid + 1));
    for (size_t i = 0; i < size_t(map.width) * size_t(map.height); ++i) {
        const Tile t = i < map.tiles.size() ? map.tiles[i] : Tile{};
        w.U16(t.texture);
        w.U8(t.draw);
        w.U8(0);
    }
    for (size_t i = 0; i < size_t(map.width / 2) * size_t(map.height / 2); ++i) {
        const Cell c = i < map.cells.size() ? map.cells[i] : Cell{};
        w.U8(c.zone);
        w.U8(c.blocked);
        w.U8(c.occupancy);
        w.U8(c.ground);
    }
    for (int s = 0; s < map.SectorCount(); ++s) {
        const Sector sector = size_t(s) < map.sectors.size() ? map.sectors[size_t(s)] : Sector{};
        w.I32(int32_t(sector.statics.size()));
        for (const StaticPlacement& p : sector.statics) {
            WriteMatrix(w, p.matrix);
            for (uint8_t b : {p.alpha, p.blendSrc, p.blendDest, p.special, p.surface, uint8_t(0), p.model}) w.U8(b);
            // Pads the record to 80 bytes: 64 of matrix, 7 of fields and these 9.
            for (int k = 0; k < 9; ++k) w.U8(0);
        }
        w.I32(int32_t(sector.animated.size()));
        for (const AnimatedPlacement& p : sector.animated) {
            WriteMatrix(w, p.matrix);
            w.U32(p.period);
            w.U32(p.cycleStart);
            for (uint8_t b : {p.frameCount, p.frame, p.alpha, p.blendSrc, p.blendDest, p.special, uint8_t(0), p.model})
                w.U8(b);
            w.U32(0);
        }
        w.I32(int32_t(sector.effects.size()));
        for (const EffectPlacement& p : sector.effects) {
            WriteMatrix(w, p.matrix);
            w.U8(p.type);
            for (int k = 0; k < 7; ++k) w.U8(0);
        }
    }
    return w.Take();
}

}  // namespace mapfiles
