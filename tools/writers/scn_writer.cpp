#include "tools/writers/scn_writer.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/dat_writer.h"
#include "tools/writers/textfile.h"

#include <cmath>

namespace scnfile {

D3DMATRIX Node::Identity()
{
    return Translation(0, 0, 0);
}

D3DMATERIAL7 Node::WhiteMaterial()
{
    D3DMATERIAL7 m{};
    m.dcvDiffuse = {1, 1, 1, 1};
    m.dcvAmbient = {1, 1, 1, 1};
    return m;
}

D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

QUATERNION AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {std::cos(angle / 2), x * s, y * s, z * s};
}

namespace {

void Floats(CBinWriter& w, const float* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) w.F32(p[i]);
}

template <class T> void Raw(CBinWriter& w, const T& value)
{
    Floats(w, reinterpret_cast<const float*>(&value), sizeof(T) / sizeof(float));
}

}  // namespace

std::vector<uint8_t> BuildScn(const Scene& scene)
{
    CBinWriter w;
    w.I32(int32_t(scene.textures.size()));
    for (const Texture& t : scene.textures) {
        w.I32(t.width);
        w.I32(t.height);
        w.U32(uint32_t(t.runs.size()));
        for (uint16_t word : t.runs) w.U16(word);
    }
    w.U32(scene.duration);
    w.U16(scene.frameCount);
    w.U16(uint32_t(scene.nodes.size()));
    for (const Node& n : scene.nodes) {
        w.I32(n.parent);
        Raw(w, n.offset);
        Raw(w, n.base);
        Raw(w, n.material);
        w.I32(int32_t(n.indices.size()));
        for (uint16_t i : n.indices) w.U16(i);
        w.I32(int32_t(n.vertices.size()));
        for (const Vertex& v : n.vertices) Raw(w, v);
        if (!n.vertices.empty()) {
            w.U8(n.bound ? 1 : 0);
            if (n.bound)
                for (uint16_t b : n.vertexNodes) w.U16(b);
        }
        w.U8(n.texture);
        w.U32(uint32_t(n.rotationKeys.size()));
        for (const RotationKey& k : n.rotationKeys) {
            w.F32(k.time);
            Raw(w, k.q);
        }
        w.U32(uint32_t(n.positionKeys.size()));
        for (const PositionKey& k : n.positionKeys) Raw(w, k);
    }
    return w.Take();
}

bool WriteScn(const std::string& path, const Scene& scene)
{
    return WriteBinaryFile(path, BuildScn(scene));
}

void AddBox(Node& node, float hx, float hy, float hz)
{
    // Per face: normal axis, the two in-face axes (right-handed so faces wind clockwise seen from
    // outside in a left-handed view).
    struct Face {
        float n[3], a[3], b[3];
    };
    static const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    const float h[3] = {hx, hy, hz};
    for (const Face& f : faces) {
        const uint16_t first = uint16_t(node.vertices.size());
        static const float corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corner) {
            float p[3];
            for (int i = 0; i < 3; ++i) p[i] = (f.n[i] + c[0] * f.a[i] + c[1] * f.b[i]) * h[i];
            node.vertices.push_back({p[0], p[1], p[2], f.n[0], f.n[1], f.n[2], (c[0] + 1) / 2, (1 - c[1]) / 2});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) node.indices.push_back(uint16_t(first + i));
    }
}

void AddStrip(Node& node, float width, float length, int segments)
{
    const uint16_t first = uint16_t(node.vertices.size());
    for (int row = 0; row <= segments; ++row) {
        const float y = length * float(row), v = 1.0f - float(row) / float(segments);
        node.vertices.push_back({-width / 2, y, 0, 0, 0, -1, 0, v});
        node.vertices.push_back({width / 2, y, 0, 0, 0, -1, 1, v});
    }
    for (int row = 0; row < segments; ++row) {
        const uint16_t a = uint16_t(first + 2 * row);
        for (int i : {0, 2, 3, 0, 3, 1}) node.indices.push_back(uint16_t(a + i));
    }
}

Texture CardTexture(int width, int height)
{
    DatPicture pic = MakeTestCard(width, height, 0);
    return {width, height, EncodeRleRuns(pic)};
}

namespace {

// One backdrop of either scene, placed at centre and scaled: node 0 the ground (still), node 1
// a pillar turning about y, node 2 a cube orbiting on the pillar, node 3 a banner gliding back
// and forth, nodes 4-5 the two joints of a strip (node 6) whose upper rows they bend.
Scene MakeBackdrop(float cx, float cy, float cz, float scale, uint32_t duration, uint16_t frames)
{
    Scene s;
    s.textures.push_back(CardTexture(64, 64));
    s.textures.push_back(CardTexture(32, 128));
    s.duration = duration;
    s.frameCount = frames;
    const float f = float(frames);
    constexpr float kPi = 3.14159265f;

    Node ground;
    ground.base = Translation(cx, cy - 40 * scale, cz);
    AddBox(ground, 600 * scale, 10 * scale, 600 * scale);
    ground.texture = 0;
    ground.material.dcvDiffuse = {0.5f, 0.7f, 0.5f, 1};
    s.nodes.push_back(ground);

    Node pillar;
    pillar.base = Translation(cx, cy + 60 * scale, cz);
    AddBox(pillar, 30 * scale, 100 * scale, 30 * scale);
    pillar.texture = 1;
    for (int k = 0; k <= 4; ++k)
        pillar.rotationKeys.push_back({f * float(k) / 4, AxisAngle(0, 1, 0, kPi * float(k) / 2)});
    s.nodes.push_back(pillar);

    Node orbit;
    orbit.parent = 1;
    orbit.base = Translation(120 * scale, 80 * scale, 0);
    AddBox(orbit, 20 * scale, 20 * scale, 20 * scale);
    orbit.material.dcvDiffuse = {1, 0.8f, 0.3f, 1};  // keeps the pillar's texture
    orbit.rotationKeys.push_back({0, AxisAngle(1, 0, 0, 0)});
    orbit.rotationKeys.push_back({f / 2, AxisAngle(1, 0, 0, kPi)});
    orbit.rotationKeys.push_back({f, AxisAngle(1, 0, 0, 2 * kPi - 0.001f)});
    s.nodes.push_back(orbit);

    Node banner;
    banner.base = Translation(cx - 250 * scale, cy + 150 * scale, cz);
    AddBox(banner, 60 * scale, 40 * scale, 4 * scale);
    banner.texture = 0;
    banner.positionKeys.push_back({0, cx - 250 * scale, cy + 150 * scale, cz});
    banner.positionKeys.push_back({f / 2, cx - 250 * scale, cy + 230 * scale, cz - 100 * scale});
    banner.positionKeys.push_back({f, cx - 250 * scale, cy + 150 * scale, cz});
    s.nodes.push_back(banner);

    Node root;  // the strip's foot
    root.base = Translation(cx + 250 * scale, cy - 30 * scale, cz);
    s.nodes.push_back(root);
    Node tip;  // the strip's upper joint, swaying about z
    tip.parent = 4;
    tip.base = Translation(0, 60 * scale, 0);
    tip.rotationKeys.push_back({0, AxisAngle(0, 0, 1, -0.5f)});
    tip.rotationKeys.push_back({f / 2, AxisAngle(0, 0, 1, 0.5f)});
    tip.rotationKeys.push_back({f, AxisAngle(0, 0, 1, -0.5f)});
    s.nodes.push_back(tip);

    Node strip;
    strip.parent = 4;
    AddStrip(strip, 40 * scale, 30 * scale, 4);
    strip.texture = 1;
    strip.bound = true;
    // Rows 0-2 stay with the foot; rows 3-4 are carried by the upper joint, so their offset
    // takes them into the joint's frame.
    for (size_t i = 0; i < strip.vertices.size(); ++i) strip.vertexNodes.push_back(i / 2 >= 3 ? 5 : 4);
    s.nodes.push_back(strip);
    // The bound rows are moved by node 5's offset x world; node 5's offset brings them from the
    // foot's frame into the joint's.
    s.nodes[5].offset = Translation(0, -60 * scale, 0);
    return s;
}

}  // namespace

Scene MakeAccountScene()
{
    // Far out in front of the log-in camera, where the scene's overhead spot lights the faces
    // turned to the camera; nearer in, every light that reaches the backdrop comes from behind it
    // and its front faces stay black. The ground's top lies below the eye, not level with it.
    Scene s = MakeBackdrop(-399, 200, 8000, 8.0f, 6000, 60);
    // A post just behind the torch, whose flickering light falls on the post's front.
    Node post;
    post.base = Translation(-990, 80, -1650);
    AddBox(post, 40, 120, 40);
    post.material.dcvDiffuse = {0.9f, 0.8f, 0.7f, 1};
    s.nodes.push_back(post);
    return s;
}

Scene MakeCharacterScene()
{
    return MakeBackdrop(40, 430, 500, 0.5f, 4000, 40);
}

bool WriteSampleSceneModels(const std::string& dir)
{
    return WriteScn(dir + "/Account.scn", MakeAccountScene()) && WriteScn(dir + "/Character.scn", MakeCharacterScene());
}

}  // namespace scnfile
