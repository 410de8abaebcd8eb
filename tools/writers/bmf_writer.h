#pragma once
// Writer of a map's ".bmf": pack name, size, the four vertex grids, tiles, cells and the per-sector
// placements. Byte layouts are written here independently of the loader.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mapfiles {

using Bytes = std::vector<uint8_t>;
using Matrix = std::array<float, 16>;  // row-major, translation x at 12, height 13, z 14

Matrix PlacementMatrix(float x, float height, float z, float scale = 1.0f);

struct StaticPlacement {
    Matrix matrix = PlacementMatrix(0, 0, 0);
    uint8_t alpha = 255, blendSrc = 5, blendDest = 6, special = 0, surface = 0, model = 0;
};
struct AnimatedPlacement {
    Matrix matrix = PlacementMatrix(0, 0, 0);
    uint32_t period = 1000, cycleStart = 0;
    uint8_t frameCount = 1, frame = 0, alpha = 255, blendSrc = 5, blendDest = 6, special = 0, model = 0;
};
struct EffectPlacement {
    Matrix matrix = PlacementMatrix(0, 0, 0);
    uint8_t type = 0;
};
struct Sector {
    std::vector<StaticPlacement> statics;
    std::vector<AnimatedPlacement> animated;
    std::vector<EffectPlacement> effects;
};
struct Cell {
    uint8_t zone = 0, blocked = 0, occupancy = 0, ground = 0;
};
struct Tile {
    uint16_t texture = 0;
    uint8_t draw = 1;
};

struct BmfMap {
    std::string pack;  // 30 bytes
    int32_t width = 0, height = 0;
    std::vector<float> heights;  // (W+1)(H+1); empty: all 0
    std::vector<Tile> tiles;     // W x H; empty: texture 0, drawn
    std::vector<Cell> cells;     // (W/2)(H/2); empty: all free
    std::vector<Sector> sectors; // ceil(CW/16) x ceil(CH/16); missing ones are empty
    int SectorCount() const;
};

Bytes BuildBmf(const BmfMap& map);

}  // namespace mapfiles
