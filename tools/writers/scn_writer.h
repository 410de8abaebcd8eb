#pragma once
// Writer of ".scn" scene models (the animated backdrops "Account.scn" and "Character.scn"):
// textures in the ".dat" run format, loop duration and frame count, and the node hierarchy with
// meshes, bound vertices and rotation and position keys. The byte layout is written here on its
// own, so the loader's round trip tests it against the format.

#include "platform/d3dtypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scnfile {

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};
struct RotationKey {
    float time;  // frames
    QUATERNION q;
};
struct PositionKey {
    float time;  // frames
    float x, y, z;
};
struct Texture {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> runs;  // ".dat" run data without the key word; skipped pixels are black
};
struct Node {
    int32_t parent = -1;
    D3DMATRIX offset = Identity();
    D3DMATRIX base = Identity();
    D3DMATERIAL7 material = WhiteMaterial();
    std::vector<uint16_t> indices;
    std::vector<Vertex> vertices;
    bool bound = false;                  // written only with vertices
    std::vector<uint16_t> vertexNodes;   // written when bound, one per vertex
    uint8_t texture = 255;
    std::vector<RotationKey> rotationKeys;
    std::vector<PositionKey> positionKeys;

    static D3DMATRIX Identity();
    static D3DMATERIAL7 WhiteMaterial();
};
struct Scene {
    std::vector<Texture> textures;
    uint32_t duration = 0;  // ms of one loop
    uint16_t frameCount = 0;
    std::vector<Node> nodes;
};

std::vector<uint8_t> BuildScn(const Scene& scene);
bool WriteScn(const std::string& path, const Scene& scene);

// A box of half-sizes (hx, hy, hz) around the origin: 24 vertices, 36 indices.
void AddBox(Node& node, float hx, float hy, float hz);
// A strip of `segments` quads along +y of the given width and segment length, 2 vertices a row.
void AddStrip(Node& node, float width, float length, int segments);
D3DMATRIX Translation(float x, float y, float z);
// The quaternion of a turn by angle radians about the unit axis (x, y, z).
QUATERNION AxisAngle(float x, float y, float z, float angle);
// A test-card texture of the ".dat" writer.
Texture CardTexture(int width, int height);

// The login backdrop (seen from the login camera) and the character-select backdrop: a still
// ground, a turning pillar with a child that orbits it, a gliding banner and a strip bent by the
// nodes it is bound to, all looping.
Scene MakeAccountScene();
Scene MakeCharacterScene();
// Writes "Account.scn" and "Character.scn" into dir.
bool WriteSampleSceneModels(const std::string& dir);

}  // namespace scnfile
