#pragma once
// Writers of the skinned model files: ".cha" characters, ".npc" NPCs, ".mon" monsters with their
// ".die" and ".spe" variants, ".ani" single clips and "AniHit.htf". Byte layouts are written here
// independently of the loader, so the round trip tests the loader against the format.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace modelfiles {

using Bytes = std::vector<uint8_t>;
using Matrix = std::array<float, 16>;  // row-major _11.._44, translation in the last row

Matrix Identity();
Matrix Translation(float x, float y, float z);
// Rotation about the x axis by a radians followed by a translation.
Matrix RotationXThenTranslation(float a, float x, float y, float z);

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};
struct Part {
    std::vector<Vertex> vertices;
    std::vector<uint8_t> bones;  // one per vertex
    std::vector<uint16_t> indices;
};
struct Clip {
    uint8_t slot = 0;  // not written by the ".ani", ".die" and ".spe" forms
    uint32_t duration = 1000;
    int16_t soundId = -1;
    uint8_t soundFrame = 0;
    uint8_t boneCount = 0;              // written by the slotted and ".ani" forms
    std::vector<std::vector<Matrix>> frames;  // frames[f][b], boneCount matrices each
};
struct Mesh {
    uint32_t texWidth = 4, texHeight = 4;
    std::vector<uint16_t> runWords;
    std::vector<Matrix> bones;  // bind matrices
    std::vector<Part> parts;
};

// ".cha" and ".npc".
struct Cha {
    Mesh mesh;
    std::array<float, 5> dims{};
    std::vector<Clip> clips;
};
struct MonSpecial {
    uint8_t slot = 0, value = 0;
    std::string name;  // 21 bytes
};
struct Mon {
    Mesh mesh;
    std::array<float, 5> dims{};
    uint8_t blended = 0;
    std::vector<uint16_t> list;
    std::vector<Clip> clips;
    std::vector<std::string> deathNames;  // 21 bytes each
    std::vector<MonSpecial> specials;
};
// ".die"; the clip's matrices count the mesh's bones.
struct Die {
    Mesh mesh;
    Clip clip;
};
struct Spe {
    Die die;
    std::vector<uint16_t> list;
    std::array<uint32_t, 4> values{};
};
struct HitRow {
    uint8_t hitCount = 0;
    uint32_t frameMask = 0;
};

Bytes WriteCha(const Cha& cha);
Bytes WriteMon(const Mon& mon);
Bytes WriteDie(const Die& die);
Bytes WriteSpe(const Spe& spe);
Bytes WriteAni(const Clip& clip);
// Six tables (character kinds 0-5) of the same number of rows.
Bytes WriteAniHit(const std::array<std::vector<HitRow>, 6>& tables);

// One part of 3 vertices over 2 bones (vertex 0 on bone 0, vertices 1 and 2 on bone 1), bind
// matrices translations, one clip in slot 0 of 2 frames.
Cha FixtureCha();
// A box of 8 corners and 12 triangles around (cx, cy, cz) on one bone.
Part BoxPart(float cx, float cy, float cz, float hx, float hy, float hz, uint8_t bone);

// Character models for every kind of the sample configuration, its NPC and monster models (with a
// death and a special variant) and "AniHit.htf", under dir/Character, dir/NPC and dir/Monster.
bool WriteSampleModels(const std::string& dir);

}  // namespace modelfiles
