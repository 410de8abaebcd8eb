/*
 * Serialises effect meshes and produces the weather's sample data. MakeFlatMesh builds a
 * four-corner mesh that BuildEfx turns into bytes for WriteFile, while MakeParticle paints
 * pictures that go out through WriteDatImage. WriteWeatherEffectSample makes the folder first,
 * then writes the meshes and the pictures, and gives up at the first failure.
 */
#include "tools/writers/efx_writer.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/dat_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>

std::vector<uint8_t> BuildEfx(const EfxMesh& mesh)
{
    CBinWriter w;
    // The frame count is stored in one byte, so it has to stay below 256.
    w.U8(uint32_t(mesh.frames));
    w.U32(mesh.verticesPerFrame);
    // No total is written, so the list must hold exactly frames x verticesPerFrame entries for the
    // file to be consistent.
    for (const EfxVertex& v : mesh.vertices)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) w.F32(f);
    w.U32(uint32_t(mesh.indices.size()));
    for (uint16_t i : mesh.indices) w.U16(i);
    w.U32(mesh.cycle);
    for (float f : mesh.base) w.F32(f);
    return w.Take();
}

EfxMesh MakeFlatMesh(int nKind)
{
    EfxMesh m;
    // Corners of the unit square in its own plane (a, b), texture corners alike.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : corners) {
        float a = c[0], b = c[1];
        if (nKind == 1) {
            // The diamond: the square turned by 45 degrees.
            const float r = std::sqrt(0.5f);
            // Both results are taken from the old a and b before either is overwritten. Corner (1,
            // -1) turns into about (1.41, 0).
            const float ta = (a - b) * r, tb = (a + b) * r;
            a = ta;
            b = tb;
        }
        // Uses the unturned corner, so the texture turns with the diamond. v runs downwards:
        // corner (-1, 1) gets (0, 0).
        const float u = (c[0] + 1) / 2, v = (1 - c[1]) / 2;
        // The flat kind puts b on z with its normal along y; the upright kinds put b on y with the
        // normal along z.
        if (nKind == 2) m.vertices.push_back({a, 0, b, 0, 1, 0, u, v});
        else m.vertices.push_back({a, b, 0, 0, 0, 1, u, v});
    }
    m.verticesPerFrame = 4;
    // Both windings, so either side faces the camera.
    m.indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 1, 2, 3};
    return m;
}

namespace {

// A soft round dot or streak of one colour on the key colour.
DatPicture MakeParticle(int w, int h, uint16_t colour, bool ring)
{
    DatPicture p;
    p.width = w;
    p.height = h;
    p.key = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel centres are scaled to -1..1 on each axis separately, so a picture that is not
            // square, such as the 8 x 32 rain, gets a stretched ellipse.
            const float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const bool in = ring ? (d > 0.6f && d < 0.95f) : d < 0.95f;
            p.pixels.push_back(in ? colour : p.key);
        }
    return p;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // If the file cannot be opened the stream is already failed, the write does nothing and the
    // result is false.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

}  // namespace

bool WriteWeatherEffectSample(const std::string& dir)
{
    const std::string folder = dir + "/EffectData";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The index is passed on as nKind, so the order must match the kinds in MakeFlatMesh.
    static const char* const kMeshes[3] = {"Plane", "DiaPlane", "Plate"};
    for (int k = 0; k < 3; ++k)
        if (!WriteFile(folder + "/" + kMeshes[k] + ".efx", BuildEfx(MakeFlatMesh(k)))) return false;
    struct Picture {
        const char* name;
        DatPicture pic;
    } const pictures[] = {
        {"spore.dat", MakeParticle(16, 16, Rgb555(28, 30, 12), false)},
        {"spore2.dat", MakeParticle(16, 16, Rgb555(30, 24, 10), false)},
        {"spore3.dat", MakeParticle(16, 16, Rgb555(20, 30, 22), false)},
        {"rain.dat", MakeParticle(8, 32, Rgb555(22, 26, 31), false)},
        {"rainsplash.dat", MakeParticle(32, 32, Rgb555(24, 28, 31), true)},
    };
    for (const Picture& p : pictures)
        if (!WriteDatImage(folder + "/" + p.name, p.pic)) return false;
    return true;
}
