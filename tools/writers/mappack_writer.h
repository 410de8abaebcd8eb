#pragma once
// Writer of a map's resource pack: raw 64 x 64 tile textures, then the static and the animated
// model definitions with their run-length coded, keyed textures.

#include <cstdint>
#include <string>
#include <vector>

namespace mapfiles {

struct PackVertex {
    float x, y, z, nx, ny, nz, u, v;
};
struct PackTexture {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> runs;  // ".dat" run data (EncodeRleRuns)
};
struct PackStaticModel {
    std::string name;  // 31 bytes
    int32_t halfDepth = 0, width = 0, halfHeight = 0, minX = 0;
    PackTexture texture;
    std::vector<PackVertex> vertices;
    std::vector<uint16_t> indices;
    uint8_t fade = 0, pick = 0, pickMode = 0;
    uint16_t key = 0;
};
struct PackAnimatedModel {
    std::string name;
    int32_t halfDepth = 0, width = 0, halfHeight = 0, minX = 0;
    PackTexture texture;
    uint8_t frameCount = 1;
    int32_t frameVertices = 0;
    std::vector<PackVertex> vertices;  // frameCount x frameVertices, frame after frame
    std::vector<uint16_t> indices;
    uint8_t fade = 0, pick = 0;
    uint16_t key = 0;
};
struct MapPack {
    std::vector<std::vector<uint16_t>> tileTextures;  // 4096 pixels each (shorter ones padded)
    std::vector<PackStaticModel> statics;
    std::vector<PackAnimatedModel> animated;
};

std::vector<uint8_t> BuildMapPack(const MapPack& pack);

// A closed box of width x height x depth standing on y = 0, 24 vertices, 36 indices.
void AppendBox(std::vector<PackVertex>& vertices, std::vector<uint16_t>& indices, float width, float height,
               float depth, float x = 0, float z = 0);

}  // namespace mapfiles
