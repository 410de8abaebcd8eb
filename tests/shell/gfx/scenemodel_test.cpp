#include "shell/gfx/SceneModel.h"

#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Camera.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/tempdir.h"
#include "shell/gfx/Image.h"
#include "tools/writers/scn_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using scnfile::AxisAngle;
using scnfile::Translation;

constexpr float kPi = 3.14159265f;
constexpr float kHalf = 0.70710678f;  // sin 45 = cos 45

// One unit triangle, enough for a node to have vertices.
void AddTriangle(scnfile::Node& n)
{
    n.vertices = {{1, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 0, 0, -1, 1, 0}, {0, 0, 1, 0, 0, -1, 0, 1}};
    n.indices = {0, 1, 2};
}

int Load(CSceneModel& model, const scnfile::Scene& scene)
{
    const std::vector<uint8_t> bytes = scnfile::BuildScn(scene);
    return model.LoadFromMemory(bytes.data(), bytes.size(), "test.scn");
}

void ExpectMatrix(const D3DMATRIX& actual, const std::vector<float>& expected, const char* what)
{
    SCOPED_TRACE(what);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i / 4][i % 4], expected[size_t(i)], 1e-4f) << "element " << i;
}

void ExpectPoint(const SceneVertex& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_NEAR(v.z, z, 1e-3f);
}

class SceneModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        FlushPathCache();
        m_saved = g_dwFrameTime;
    }
    void TearDown() override
    {
        g_dwFrameTime = m_saved;
        FlushPathCache();
    }
    CTempDir m_dir{true};
    DWORD m_saved = 0;
};

// ---- timing ---------------------------------------------------------------------------------

struct ClockCase {
    const char* name;
    uint32_t duration;
    uint16_t frames;
    std::vector<std::pair<DWORD, float>> steps;  // ms after the first update, expected frame
};

TEST_F(SceneModelTest, FramesFollowTheClockAndLoop)
{
    const ClockCase cases[] = {
        {"3000 ms over 30 frames: one frame per 100 ms, restart after 3 s", 3000, 30,
         {{0, 0}, {100, 1}, {150, 1.5f}, {2999, 29.99f}, {3000, 0}, {3100, 1}}},
        // 1000 / 30 whole ms is 33 per frame, so the loop is 990 ms long.
        {"frame length in whole ms", 1000, 30, {{33, 1}, {66, 2}, {989, 29.9697f}, {990, 0}}},
        {"duration shorter than the frame count still advances", 10, 30, {{1, 3}, {5, 15}, {10, 0}}},
        {"no frames: stands at frame 0", 3000, 0, {{0, 0}, {500, 0}, {5000, 0}}},
        {"no duration: stands at frame 0", 0, 30, {{0, 0}, {500, 0}}},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        scnfile::Scene scene;
        scene.duration = c.duration;
        scene.frameCount = c.frames;
        scene.nodes.emplace_back();
        CSceneModel model;
        ASSERT_EQ(Load(model, scene), 1);
        const DWORD start = 50000;
        g_dwFrameTime = start;
        model.Update();  // the first update starts the loop
        EXPECT_EQ(model.GetCurrentFrame(), 0.0f);
        for (const auto& [ms, frame] : c.steps) {
            g_dwFrameTime = start + ms;
            model.Update();
            EXPECT_NEAR(model.GetCurrentFrame(), frame, 1e-3f) << "at " << ms << " ms";
            EXPECT_TRUE(std::isfinite(model.GetCurrentFrame()));
        }
    }
}

// ---- keys -----------------------------------------------------------------------------------

// Rotation keys about z at frames 10 (0 degrees) and 20 (90 degrees), position keys at 10 and 20.
scnfile::Scene KeyedScene()
{
    scnfile::Scene scene;
    scene.duration = 3000;
    scene.frameCount = 30;
    scnfile::Node n;
    n.base = Translation(7, 8, 9);
    n.rotationKeys = {{10, AxisAngle(0, 0, 1, 0)}, {20, AxisAngle(0, 0, 1, kPi / 2)}};
    n.positionKeys = {{10, 0, 0, 0}, {20, 100, 50, -20}};
    scene.nodes.push_back(n);
    return scene;
}

TEST_F(SceneModelTest, KeysChosenAndInterpolatedAtChosenFrames)
{
    CSceneModel model;
    ASSERT_EQ(Load(model, KeyedScene()), 1);
    struct Case {
        const char* name;
        float frame;
        std::vector<float> world;
    };
    // MatrixFromQuaternion of a turn by a about z: _11 = cos a, _12 = -sin a, _21 = sin a, _22 = cos a.
    const Case cases[] = {
        {"frame 0 takes the first key", 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"before the first key: the first key", 5, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"exactly at a key", 10, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"frame 15: slerp at t = 0.5 is 45 degrees, position halfway",
         15,
         {kHalf, -kHalf, 0, 0, kHalf, kHalf, 0, 0, 0, 0, 1, 0, 50, 25, -10, 1}},
        {"frame 12.5: a quarter of the way", 12.5f,
         {std::cos(kPi / 8), -std::sin(kPi / 8), 0, 0, std::sin(kPi / 8), std::cos(kPi / 8), 0, 0, 0, 0, 1, 0, 25,
          12.5f, -5, 1}},
        {"at the last key", 20, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 100, 50, -20, 1}},
        {"after the last key: the last key", 27, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 100, 50, -20, 1}},
    };
    for (const Case& c : cases) {
        model.Pose(c.frame);
        ExpectMatrix(model.GetNode(0).m_matWorld, c.world, c.name);
    }
    // A frame that is not a number lies before no key: the key search stops at the last key.
    model.Pose(std::nanf(""));
    ExpectMatrix(model.GetNode(0).m_matWorld, cases[6].world, "frame not a number");

    // Keys of equal times and keys out of order never span zero frames.
    scnfile::Scene odd = KeyedScene();
    odd.nodes[0].rotationKeys = {{10, AxisAngle(0, 0, 1, 0)}, {10, AxisAngle(0, 0, 1, kPi / 2)},
                                 {25, AxisAngle(0, 0, 1, kPi)}, {5, AxisAngle(0, 0, 1, kPi / 2)}};
    odd.nodes[0].positionKeys = {{10, 0, 0, 0}, {10, 8, 8, 8}};
    ASSERT_EQ(Load(model, odd), 1);
    for (float frame : {0.0f, 5.0f, 10.0f, 10.5f, 17.5f, 29.0f}) {
        model.Pose(frame);
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(std::isfinite(model.GetNode(0).m_matWorld.m[i / 4][i % 4])) << "frame " << frame;
    }
    // The last key in the file is at frame 5, so from frame 5 on it is taken (90 degrees).
    model.Pose(17.5f);
    EXPECT_NEAR(model.GetNode(0).m_matWorld._12, -1.0f, 1e-4f);
    EXPECT_NEAR(model.GetNode(0).m_matWorld._41, 8.0f, 1e-4f);  // past the last position key's time
}

TEST_F(SceneModelTest, MissingKeysFallBackToTheBaseMatrix)
{
    scnfile::Scene scene;
    scene.duration = 3000;
    scene.frameCount = 30;
    // A base with a scaled, sheared 3 x 3 part shows which parts are kept and which normalised.
    D3DMATRIX base = Translation(10, 20, 30);
    base._11 = 2;
    base._22 = 3;
    scnfile::Node still;  // no keys: the base unchanged, not normalised
    still.base = base;
    scnfile::Node turned;  // one rotation key, no position key: that rotation, the base translation
    turned.base = base;
    turned.rotationKeys = {{4, AxisAngle(0, 0, 1, kPi / 2)}};
    scnfile::Node moved;  // position keys only: the base's 3 x 3 part normalised, the key's position
    moved.base = base;
    moved.positionKeys = {{0, 1, 2, 3}, {30, 31, 2, 3}};
    scene.nodes = {still, turned, moved};
    CSceneModel model;
    ASSERT_EQ(Load(model, scene), 1);
    model.Pose(15);
    ExpectMatrix(model.GetNode(0).m_matWorld, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}, "no keys");
    ExpectMatrix(model.GetNode(1).m_matWorld, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}, "one rotation key");
    ExpectMatrix(model.GetNode(2).m_matWorld, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 16, 2, 3, 1}, "position keys only");
}

// ---- hierarchy and vertices -----------------------------------------------------------------

TEST_F(SceneModelTest, ChildrenAndBoundVerticesFollowTheirNodes)
{
    scnfile::Scene scene;
    scene.duration = 3000;
    scene.frameCount = 30;
    scnfile::Node parent;  // node 0: turned 90 degrees about z, standing at (100, 0, 0)
    parent.base = Translation(100, 0, 0);
    parent.rotationKeys = {{0, AxisAngle(0, 0, 1, kPi / 2)}};
    scnfile::Node mesh;  // node 1: child of 0 at (10, 0, 0); its own vertices are offset by (0, 0, 5)
    mesh.parent = 0;
    mesh.base = Translation(10, 0, 0);
    mesh.offset = Translation(0, 0, 5);
    AddTriangle(mesh);
    mesh.bound = true;
    mesh.vertexNodes = {1, 3, 1};  // the middle vertex is moved by node 3, a later node
    scnfile::Node empty;  // node 2
    scnfile::Node mover;  // node 3: a root gliding from (0, 0, 0) to (0, 300, 0)
    mover.offset = Translation(1000, 0, 0);
    mover.positionKeys = {{0, 0, 0, 0}, {30, 0, 300, 0}};
    scene.nodes = {parent, mesh, empty, mover};
    CSceneModel model;
    ASSERT_EQ(Load(model, scene), 1);

    model.Pose(10);
    // Child world = T(10, 0, 0) x R(90 about z) x T(100, 0, 0): its origin lands on (100, -10, 0).
    ExpectMatrix(model.GetNode(1).m_matWorld, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 100, -10, 0, 1}, "child");
    const SceneNode& n = model.GetNode(1);
    // Vertex 0 (1, 0, 0) + offset (0, 0, 5), then the child's world.
    ExpectPoint(n.m_Transformed[0], 100, -11, 5);
    // Its normal (0, 0, -1) turns with the 3 x 3 part only.
    EXPECT_NEAR(n.m_Transformed[0].nz, -1, 1e-5f);
    EXPECT_EQ(n.m_Transformed[2].u, 0.0f);
    EXPECT_EQ(n.m_Transformed[2].v, 1.0f);
    // Vertex 1 (0, 1, 0) follows node 3 in this very frame: + (1000, 0, 0), then up 100.
    ExpectPoint(n.m_Transformed[1], 1000, 101, 0);
    model.Pose(20);
    ExpectPoint(n.m_Transformed[1], 1000, 201, 0);
}

// ---- files ----------------------------------------------------------------------------------

TEST_F(SceneModelTest, SampleScenesRoundTrip)
{
    ASSERT_TRUE(scnfile::WriteSampleSceneModels(m_dir.Path()));
    for (const char* name : {"ACCOUNT.SCN", "character.scn"}) {
        SCOPED_TRACE(name);
        const scnfile::Scene expected =
            std::string(name) == "ACCOUNT.SCN" ? scnfile::MakeAccountScene() : scnfile::MakeCharacterScene();
        CSceneModel model;
        ASSERT_EQ(model.Load(name), 1);
        ASSERT_EQ(model.GetNodeCount(), int(expected.nodes.size()));
        EXPECT_EQ(model.GetTextureCount(), int(expected.textures.size()));
        for (int i = 0; i < model.GetNodeCount(); ++i) {
            const SceneNode& got = model.GetNode(i);
            const scnfile::Node& want = expected.nodes[size_t(i)];
            EXPECT_EQ(got.m_nParent, want.parent);
            EXPECT_EQ(got.m_Vertices.size(), want.vertices.size());
            EXPECT_EQ(got.m_Indices, want.indices);
            EXPECT_EQ(got.m_VertexNodes, want.vertexNodes);
            EXPECT_EQ(got.m_bTexture, want.texture);
            EXPECT_EQ(got.m_RotationKeys.size(), want.rotationKeys.size());
            EXPECT_EQ(got.m_PositionKeys.size(), want.positionKeys.size());
            EXPECT_EQ(got.m_Material.dcvDiffuse.g, want.material.dcvDiffuse.g);
            EXPECT_EQ(std::memcmp(&got.m_matBase, &want.base, sizeof(D3DMATRIX)), 0);
        }
    }
    CSceneModel missing;
    EXPECT_EQ(missing.Load("Nothing.scn"), 0);
}

struct DamageCase {
    const char* name;
    std::function<void(scnfile::Scene&)> damage;
};

// A valid two-node scene with a texture, a bound mesh and keys of both kinds.
scnfile::Scene SmallScene()
{
    scnfile::Scene scene;
    scene.textures.push_back(scnfile::CardTexture(8, 8));
    scene.duration = 1000;
    scene.frameCount = 10;
    scnfile::Node a;
    AddTriangle(a);
    a.texture = 0;
    a.rotationKeys = {{0, AxisAngle(0, 1, 0, 0)}, {10, AxisAngle(0, 1, 0, 1)}};
    a.positionKeys = {{0, 0, 0, 0}};
    scnfile::Node b;
    b.parent = 0;
    AddTriangle(b);
    b.bound = true;
    b.vertexNodes = {0, 1, 1};
    scene.nodes = {a, b};
    return scene;
}

TEST_F(SceneModelTest, DamagedFilesAreRefusedAndLogged)
{
    const DamageCase cases[] = {
        {"parent is the node itself", [](scnfile::Scene& s) { s.nodes[1].parent = 1; }},
        {"parent comes later", [](scnfile::Scene& s) { s.nodes[0].parent = 1; }},
        {"parent below -1", [](scnfile::Scene& s) { s.nodes[1].parent = -2; }},
        {"index past the vertices", [](scnfile::Scene& s) { s.nodes[0].indices[2] = 3; }},
        {"vertex bound to a node that does not exist", [](scnfile::Scene& s) { s.nodes[1].vertexNodes[1] = 2; }},
        {"texture index past the textures", [](scnfile::Scene& s) { s.nodes[1].texture = 1; }},
        {"texture of size 0", [](scnfile::Scene& s) { s.textures[0].width = 0; }},
        {"texture larger than any picture", [](scnfile::Scene& s) { s.textures[0].height = 100000; }},
        {"rotation key time not a number", [](scnfile::Scene& s) { s.nodes[0].rotationKeys[1].time = std::nanf(""); }},
        {"rotation key value infinite", [](scnfile::Scene& s) { s.nodes[0].rotationKeys[0].q.y = INFINITY; }},
        {"position key time infinite", [](scnfile::Scene& s) { s.nodes[0].positionKeys[0].time = -INFINITY; }},
        {"position key value not a number", [](scnfile::Scene& s) { s.nodes[0].positionKeys[0].z = std::nanf(""); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        scnfile::Scene scene = SmallScene();
        c.damage(scene);
        CSceneModel model;
        EXPECT_EQ(Load(model, scene), 0);
        EXPECT_EQ(model.GetNodeCount(), 0);
        EXPECT_EQ(model.GetTextureCount(), 0);
        model.Update();  // an empty model updates and draws nothing
    }
    // Counts that claim more than the file holds, patched into the bytes.
    const std::vector<uint8_t> good = scnfile::BuildScn(SmallScene());
    struct Patch {
        const char* name;
        size_t offset;
        int32_t value;
    };
    const size_t node0 = 4 + 12 + SmallScene().textures[0].runs.size() * 2 + 4 + 2 + 2;
    const Patch patches[] = {
        {"negative texture count", 0, -1},
        {"texture count beyond the file", 0, 1000},
        {"run data beyond the file", 12, 0x7FFFFFFF},
        {"negative index count", node0 + 4 + 64 + 64 + 68, -3},
        {"index count beyond the file", node0 + 4 + 64 + 64 + 68, 0x40000000},
        {"negative vertex count", node0 + 4 + 64 + 64 + 68 + 4 + 6, -1},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[p.offset], &p.value, 4);
        CSceneModel model;
        EXPECT_EQ(model.LoadFromMemory(bytes.data(), bytes.size(), "patched.scn"), 0);
        EXPECT_EQ(model.GetNodeCount(), 0);
    }
    // Every cut short file is refused; the whole one loads.
    for (size_t n = 0; n < good.size(); ++n) {
        CSceneModel model;
        ASSERT_EQ(model.LoadFromMemory(good.data(), n, "short.scn"), 0) << n << " bytes";
    }
    CSceneModel model;
    EXPECT_EQ(model.LoadFromMemory(good.data(), good.size(), "good.scn"), 1);
    // One line per refused file in the program log.
    std::vector<uint8_t> log;
    ASSERT_TRUE(ReadWholeFile(LOG_FILE_NAME, log));
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Damaged scene model short.scn"), std::string::npos);
    EXPECT_NE(text.find("Damaged scene model patched.scn (texture count"), std::string::npos);
}

// ---- drawing --------------------------------------------------------------------------------

class CSceneRecordingDevice : public IDirect3DDevice7 {
public:
    struct Call {
        std::string what;
        DWORD a = 0, b = 0;
        const void* p = nullptr;
    };
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* m) override
    {
        m_calls.push_back({"transform", type, m->_11 == 1 && m->_41 == 0 && m->_22 == 1 ? 1u : 0u});
        return IDirect3DDevice7::SetTransform(type, m);
    }
    HRESULT SetMaterial(const D3DMATERIAL7* m) override
    {
        m_calls.push_back({"material", DWORD(m->dcvDiffuse.r * 100), 0});
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* t) override
    {
        m_calls.push_back({"texture", stage, 0, t});
        return D3D_OK;
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* v, DWORD vertexCount, const WORD*,
                                 DWORD indexCount, DWORD) override
    {
        m_calls.push_back({"draw", vertexCount, indexCount, v});
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(fvf, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        return D3D_OK;
    }
    std::vector<Call> m_calls;
};

TEST_F(SceneModelTest, RenderDrawsEveryMeshWithItsMaterialAndTexture)
{
    scnfile::Scene scene = SmallScene();
    scene.nodes[0].material.dcvDiffuse.r = 0.25f;
    scene.nodes[1].material.dcvDiffuse.r = 0.5f;
    scene.nodes.insert(scene.nodes.begin() + 1, scnfile::Node{});  // a node without a mesh draws nothing
    scene.nodes[2].parent = 0;
    scene.nodes[2].vertexNodes = {0, 2, 2};
    CSceneModel model;
    ASSERT_EQ(Load(model, scene), 1);
    CSceneRecordingDevice* dev = new CSceneRecordingDevice();
    g_dwFrameTime = 1000;
    model.Render(dev);
    const auto& calls = dev->m_calls;
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].what, "transform");
    EXPECT_EQ(calls[0].a, D3DTRANSFORMSTATE_WORLD);
    EXPECT_EQ(calls[0].b, 1u);  // identity
    EXPECT_EQ(calls[1].what, "material");
    EXPECT_EQ(calls[1].a, 25u);
    EXPECT_EQ(calls[2].what, "texture");  // node 0's texture on stage 0
    EXPECT_EQ(calls[2].a, 0u);
    EXPECT_EQ(calls[3].what, "draw");
    EXPECT_EQ(calls[3].a, 3u);
    EXPECT_EQ(calls[3].b, 3u);
    EXPECT_EQ(calls[3].p, model.GetNode(0).m_Transformed.data());
    // Node 2 has no texture of its own: only its material, then the draw with the last texture.
    EXPECT_EQ(calls[4].what, "material");
    EXPECT_EQ(calls[4].a, 50u);
    EXPECT_EQ(calls[5].what, "draw");
    EXPECT_EQ(calls[5].p, model.GetNode(2).m_Transformed.data());
    dev->Release();
}

// On the real device the sample backdrop's textures are made from their run data, and seen from
// the log-in camera it covers part of the screen.
TEST_F(SceneModelTest, SampleBackdropDrawsOnTheDevice)
{
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    ASSERT_NE(g_pGraphics->m_pDevice, nullptr);
    ASSERT_TRUE(scnfile::WriteSampleSceneModels(m_dir.Path()));
    {
        CSceneModel model;
        ASSERT_EQ(model.Load("Account.scn"), 1);
        ASSERT_EQ(model.GetTextureCount(), 2);
        EXPECT_NE(model.GetTexture(0), nullptr);
        EXPECT_NE(model.GetTexture(1), nullptr);
        IDirect3DDevice7* dev = g_pGraphics->m_pDevice;
        CCamera camera;
        camera.SetProjection(dev, 57.0f, 10.0f, 30000.0f);
        camera.SetView(dev, {-341, 167, -3127}, {-399, 424, 3077});
        g_dwFrameTime = 123456;
        model.Update();
        g_dwFrameTime += 1500;
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x204080, 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        model.Render();
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        EXPECT_NEAR(model.GetCurrentFrame(), 15.0f, 1e-3f);
        const std::vector<WORD> px = GraphicsFixture::Pixels(gfx.Back());
        const WORD background = px[0];  // the top-left corner shows sky
        const size_t drawn = size_t(std::count_if(px.begin(), px.end(), [&](WORD p) { return p != background; }));
        EXPECT_GT(drawn, px.size() / 100) << drawn;
        EXPECT_LT(drawn, px.size() / 2);
        model.Release();
        EXPECT_EQ(model.GetNodeCount(), 0);
    }
    gfx.Close();
}

// A few bytes may claim huge textures: what the file cannot afford is left out and logged, and
// the model loads with the rest.
TEST_F(SceneModelTest, TexturesBeyondWhatTheFileMayMakeAreLeftOut)
{
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    scnfile::Scene scene = SmallScene();
    scnfile::Texture huge;
    huge.width = DAT_MAX_SIDE;
    huge.height = 4096;
    huge.runs.assign(4096, 0);  // a word count of 0 for every row: 8 KB for 32 M pixels
    scnfile::Texture hollow;
    hollow.width = 1024;
    hollow.height = 1024;
    hollow.runs = {0, 0, 0};  // not even a word for each row
    scene.textures = {scnfile::CardTexture(8, 8), huge, hollow, scnfile::CardTexture(8, 8)};
    CSceneModel model;
    ASSERT_EQ(Load(model, scene), 1);
    ASSERT_EQ(model.GetTextureCount(), 4);
    EXPECT_NE(model.GetTexture(0), nullptr);
    EXPECT_EQ(model.GetTexture(1), nullptr);
    EXPECT_EQ(model.GetTexture(2), nullptr);
    EXPECT_NE(model.GetTexture(3), nullptr);
    EXPECT_EQ(model.GetNodeCount(), 2);
    model.Release();
    gfx.Close();
    std::vector<uint8_t> log;
    ASSERT_TRUE(ReadWholeFile(LOG_FILE_NAME, log));
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("test.scn: texture 1 of 8192 x 4096 not made (the file's texture budget"), std::string::npos);
    EXPECT_NE(text.find("test.scn: texture 2 of 1024 x 1024 not made (run data shorter"), std::string::npos);
}

}  // namespace
