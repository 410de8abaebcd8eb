/*
 * Serialises a MapPack into one byte buffer and builds box geometry for its models. BuildMapPack
 * writes tile textures, static models and animated models in that order, each group led by a
 * 32-bit count. The helpers append to the same CBinWriter, so the order of the calls is the file
 * layout. WriteHead gives a texture's size and run count early, but WriteRuns puts the runs
 * themselves last in the model.
 */
#include "tools/writers/mappack_writer.h"

#include "tools/writers/binwriter.h"

namespace mapfiles {

namespace {

// Writes no count of its own: a static model puts its vertex count in front, an animated one its
// frame count and vertices per frame.
void WriteVertices(CBinWriter& w, const std::vector<PackVertex>& vertices)
{
    for (const PackVertex& v : vertices)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) w.F32(f);
}

void WriteIndices(CBinWriter& w, const std::vector<uint16_t>& indices)
{
    w.I32(int32_t(indices.size()));
    for (uint16_t i : indices) w.U16(i);
}

template <class Model> void WriteHead(CBinWriter& w, const Model& m)
{
    w.Name(m.name, 31);
    for (int32_t v : {m.halfDepth, m.width, m.halfHeight, m.minX}) w.I32(v);
    w.I32(m.texture.width);
    w.I32(m.texture.height);
    w.I32(int32_t(m.texture.runs.size()));
}

void WriteRuns(CBinWriter& w, const PackTexture& t)
{
    for (uint16_t r : t.runs) w.U16(r);
}

}  // namespace

std::vector<uint8_t> BuildMapPack(const MapPack& pack)
{
    CBinWriter w;
    w.I32(int32_t(pack.tileTextures.size()));
    // No size is stored per tile, so each one must fill exactly 4096 pixels: short textures are
    // padded with 0 and longer ones are cut.
    for (const auto& t : pack.tileTextures)
        for (size_t i = 0; i < 4096; ++i) w.U16(i < t.size() ? t[i] : 0);
    w.I32(int32_t(pack.statics.size()));
    for (const PackStaticModel& m : pack.statics) {
        WriteHead(w, m);
        w.I32(int32_t(m.vertices.size()));
        WriteVertices(w, m.vertices);
        WriteIndices(w, m.indices);
        for (uint8_t b : {m.fade, m.pick}) w.U8(b);
        w.U16(0);
        w.U8(0);
        w.U8(0);
        w.U8(m.pickMode);
        w.U16(m.key);
        WriteRuns(w, m.texture);
    }
    w.I32(int32_t(pack.animated.size()));
    for (const PackAnimatedModel& m : pack.animated) {
        WriteHead(w, m);
        w.U8(m.frameCount);
        // This is the count for one frame, yet the whole list follows, so vertices.size() must
        // equal frameCount times frameVertices: 3 frames of 24 need 72 vertices.
        w.I32(m.frameVertices);
        WriteVertices(w, m.vertices);
        WriteIndices(w, m.indices);
        for (uint8_t b : {m.fade, m.pick}) w.U8(b);
        w.U16(0);
        for (int k = 0; k < 3; ++k) w.U8(0);
        w.U16(m.key);
        WriteRuns(w, m.texture);
    }
    return w.Take();
}

void AppendBox(std::vector<PackVertex>& vertices, std::vector<uint16_t>& indices, float width, float height,
               float depth, float x, float z)
{
    const float hx = width / 2, hz = depth / 2;
    // Per face: normal and the four corners (counter-clockwise seen from outside).
    struct Face {
        float nx, ny, nz;
        float c[4][3];
    };
    const Face faces[6] = {
        {0, 0, -1, {{-hx, 0, -hz}, {-hx, height, -hz}, {hx, height, -hz}, {hx, 0, -hz}}},
        {0, 0, 1, {{hx, 0, hz}, {hx, height, hz}, {-hx, height, hz}, {-hx, 0, hz}}},
        {-1, 0, 0, {{-hx, 0, hz}, {-hx, height, hz}, {-hx, height, -hz}, {-hx, 0, -hz}}},
        {1, 0, 0, {{hx, 0, -hz}, {hx, height, -hz}, {hx, height, hz}, {hx, 0, hz}}},
        {0, 1, 0, {{-hx, height, -hz}, {-hx, height, hz}, {hx, height, hz}, {hx, height, -hz}}},
        {0, -1, 0, {{-hx, 0, hz}, {-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}}},
    };
    static const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (const Face& f : faces) {
        // Indices are relative to what the list already holds, so boxes can share one mesh: a
        // second box starts at 24 and its first triangle is 24, 25, 26. With 16-bit indices the
        // list must stay within 65536 vertices.
        const uint16_t base = uint16_t(vertices.size());
        for (int k = 0; k < 4; ++k)
            vertices.push_back({f.c[k][0] + x, f.c[k][1], f.c[k][2] + z, f.nx, f.ny, f.nz, uv[k][0], uv[k][1]});
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
    }
}

}  // namespace mapfiles
