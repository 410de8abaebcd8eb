#pragma once
// Writer of ".efx" effect meshes (frame count, vertices per frame, the frames' vertices, the
// indices, the cycle and the base matrix) and the weather's sample effect data: the three flat
// meshes "Plane", "DiaPlane" and "Plate" and the spore, rain and splash pictures.

#include <cstdint>
#include <string>
#include <vector>

struct EfxVertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct EfxMesh {
    int frames = 1;
    uint32_t verticesPerFrame = 0;
    std::vector<EfxVertex> vertices;  // frames x verticesPerFrame
    std::vector<uint16_t> indices;
    uint32_t cycle = 1;
    float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

std::vector<uint8_t> BuildEfx(const EfxMesh& mesh);
// A unit square seen from both sides: upright in the x-height plane ("Plane"), turned 45 degrees
// into a diamond ("DiaPlane"), or lying flat ("Plate").
EfxMesh MakeFlatMesh(int nKind);

// EffectData/Plane.efx, DiaPlane.efx, Plate.efx and spore.dat, spore2.dat, spore3.dat, rain.dat,
// rainsplash.dat under dir (the folder is made).
bool WriteWeatherEffectSample(const std::string& dir);
