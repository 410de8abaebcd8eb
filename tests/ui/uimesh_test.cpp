// Skins: the reader against damaged files, shape copies, and the screen mapping, blending and
// texture chaining on the real device.

#include "tests/ui/ui_device_fixture.h"
#include "ui/UIWnd.h"

#include <cstring>

namespace {

using skinfile::FlatPicture;
using skinfile::Quad;
using skinfile::Skin;
using skinfile::Texture;

// None of these is 0, the value the tests expect where nothing was drawn.
const uint16_t kRed = Rgb555(28, 4, 4);
const uint16_t kGreen = Rgb555(4, 28, 4);
const uint16_t kBlue = Rgb555(4, 4, 28);
const uint16_t kWhite = Rgb555(31, 31, 31);

// One colour over the whole picture, so a check doesn't depend on which texel lands on a pixel.
Texture Flat(uint16_t c, uint8_t translucent = 0)
{
    Texture t;
    t.picture = FlatPicture(8, 8, c);
    t.translucent = translucent;
    return t;
}

// The bytes are gone when this returns, so a mesh used afterwards has to hold its own copy of what
// it read.
int Load(CUIMesh& mesh, const Skin& skin)
{
    const std::vector<uint8_t> bytes = skinfile::BuildInf(skin);
    return mesh.LoadFromMemory(bytes.data(), bytes.size(), "test.inf");
}

// ---- the reader ----------------------------------------------------------------------------

TEST(UIMeshRead, EveryDamagedSkinLoadsEmpty)
{
    // The third shape's 0xFF means that it names no texture.
    Skin good;
    good.textures = {Flat(kRed), Flat(kGreen, 1)};
    good.shapes = {Quad(0, 0, 10, 10, 0), Quad(0, 10, 10, 10, 1), Quad(0, 20, 5, 5, 0xFF)};
    const std::vector<uint8_t> bytes = skinfile::BuildInf(good);
    {
        // The undamaged skin is loaded first, which shows that the failures below come from the
        // damage and not from the skin itself.
        CUIMesh mesh;
        ASSERT_EQ(mesh.LoadFromMemory(bytes.data(), bytes.size(), "good"), 1);
        EXPECT_EQ(mesh.GetShapeCount(), 3);
        EXPECT_EQ(mesh.GetTextureCount(), 2);
        EXPECT_EQ(mesh.m_Translucent[1], 1);
        EXPECT_EQ(mesh.m_TextureSizes[0].dwWidth, 8u);
        EXPECT_EQ(mesh.m_Shapes[1].m_nIndexCount, 6);
        // Vertex 2 is the lower right corner. The quad starts at 10 and is 10 high, and screen y
        // is stored negated, hence -20.
        EXPECT_FLOAT_EQ(mesh.m_Shapes[1].m_Pristine[2].y, -20.0f);
    }
    // Each call changes a fresh copy of the good skin, so every patched case has just its own
    // damage.
    auto patched = [&](auto change) {
        Skin s = good;
        change(s);
        return skinfile::BuildInf(s);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The limits are missed by one where possible: a quad has vertices 0 to 3 and gets index 4,
    // and a skin with textures 0 and 1 gets texture 2. The large count is 0x7FFFFFFF, which must
    // be refused before anything is allocated or read by it.
    std::vector<Case> cases = {
        {"no texture count", {1, 0}},
        {"texture count far beyond the file", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"cut inside the run data", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)},
        {"cut inside the last shape", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)},
        {"index beyond the vertices", patched([](Skin& s) { s.shapes[1].indices[4] = 4; })},
        {"texture beyond the textures", patched([](Skin& s) { s.shapes[0].texture = 2; })},
        {"run data shorter than the rows", patched([](Skin& s) {
             s.textures[0].overrideRuns = true;
             s.textures[0].runsOverride = {0, 0, 0};  // three rows' worth for an 8-row picture
         })},
        {"picture beyond any size", patched([](Skin& s) {
             s.textures[0].overrideRuns = true;
             // Encoded before the width is changed, so the runs are valid for the real 8 x 8
             // picture and the width alone is wrong.
             s.textures[0].runsOverride = EncodeRleRuns(s.textures[0].picture);
             s.textures[0].picture.width = 100000;
         })},
    };
    // A cut anywhere before the end is damage.
    for (size_t n : {size_t(5), bytes.size() / 2, bytes.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUIMesh mesh;
        EXPECT_EQ(mesh.LoadFromMemory(c.bytes.data(), c.bytes.size(), c.name), 0);
        // Nothing read before the damage may stay behind: a failed load leaves no shapes and no
        // textures, not a part of the skin.
        EXPECT_EQ(mesh.GetShapeCount(), 0);
        EXPECT_EQ(mesh.GetTextureCount(), 0);
    }
    // Counts of 0 read nothing: an empty skin is a skin.
    CUIMesh empty;
    const std::vector<uint8_t> none = {0, 0, 0, 0, 0};
    EXPECT_EQ(empty.LoadFromMemory(none.data(), none.size(), "empty"), 1);
    EXPECT_EQ(empty.GetShapeCount(), 0);
}

// A window created from a damaged skin keeps its offset and draws nothing, like a missing one.
TEST(UIMeshRead, DamagedSkinFileGivesAnEmptyWindow)
{
    CTempDir dir(true);
    // Flushed here and again at the end, so that paths cached by other tests don't answer here and
    // this test's don't outlast its directory.
    FlushPathCache();
    std::filesystem::create_directories("UI");
    Skin s;
    s.textures = {Flat(kRed)};
    // Texture 3 in a skin that has one texture makes the file damaged.
    s.shapes = {Quad(0, 0, 10, 10, 3)};
    ASSERT_TRUE(skinfile::WriteInf("UI/bad.inf", s));
    CUIWnd w;
    RECT rc{50, 60, 0, 0};
    EXPECT_EQ(w.Create("bad", "bad.inf", UIS_UNLINKED, &rc, nullptr), 0);
    // The rectangle keeps its left and top at 50, 60 and has no size, so right and bottom equal
    // them.
    EXPECT_EQ(w.m_rcAbsolute, (RECT{50, 60, 50, 60}));
    EXPECT_EQ(w.m_Mesh.GetShapeCount(), 0);
    FlushPathCache();
}

TEST(UIMeshRead, CopyOfAShapeWithoutTextureIsGeometryOnly)
{
    Skin s;
    s.textures = {Flat(kRed)};
    s.shapes = {Quad(0, 0, 10, 10, 0), Quad(3, 4, 6, 7, 0xFF)};
    CUIMesh source;
    ASSERT_EQ(Load(source, s), 1);
    CUIMesh copy;
    EXPECT_EQ(copy.CopyShape(source, 1), 1);
    ASSERT_EQ(copy.GetShapeCount(), 1);
    EXPECT_EQ(copy.m_Shapes[0].m_byTexture, UI_NO_TEXTURE);
    EXPECT_EQ(copy.GetTextureCount(), 0);
    // The quad's own offset is copied with it: 3 + 6 = 9.
    EXPECT_FLOAT_EQ(copy.m_Shapes[0].m_Vertices[2].x, 9.0f);
    // Without a device the source texture slot is empty: again geometry only.
    EXPECT_EQ(copy.CopyShape(source, 0), 1);
    EXPECT_EQ(copy.m_Shapes[0].m_byTexture, UI_NO_TEXTURE);
    // Shapes are 0 and 1, so 2 doesn't exist. The failed copy also drops the shape that the mesh
    // held from the call before.
    EXPECT_EQ(copy.CopyShape(source, 2), 0);
    EXPECT_EQ(copy.GetShapeCount(), 0);
}

// ---- on the device -------------------------------------------------------------------------

class UIMeshRender : public UIDeviceFixture {};

TEST_F(UIMeshRender, OneShapeLandsWhereTheWindowIs)
{
    Skin s;
    s.textures = {Flat(kRed)};
    s.shapes = {Quad(0, 0, 40, 30, 0)};
    CUIMesh mesh;
    ASSERT_EQ(Load(mesh, s), 1);
    ASSERT_NE(mesh.m_Textures[0], nullptr);
    // The third position puts the 40 x 30 quad flush into the lower right corner of the 1024 x 768
    // screen: 984 + 40 and 738 + 30.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 200}, {0, 0}, {984, 738}, {517, 301}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const std::vector<WORD> px = Frame([&] { mesh.Render(x, y); }, 0, x == 100 ? "uimesh_one_shape" : nullptr);
        // Inside, one pixel in from every edge, the texture; two pixels outside, nothing.
        for (const auto& [ix, iy] : std::vector<std::pair<int, int>>{{x + 1, y + 1}, {x + 38, y + 1}, {x + 1, y + 28},
                                                                      {x + 38, y + 28}, {x + 20, y + 15}})
            EXPECT_TRUE(Matches(At(px, ix, iy), kRed)) << ix << ", " << iy << ": " << std::hex << At(px, ix, iy);
        // Points that fall off the screen are skipped, as they have no pixel to read.
        for (const auto& [ox, oy] : std::vector<std::pair<int, int>>{{x - 2, y + 10}, {x + 42, y + 10}, {x + 10, y - 2},
                                                                      {x + 10, y + 32}})
            if (ox >= 0 && oy >= 0 && ox < 1024 && oy < 768) {
                EXPECT_EQ(At(px, ox, oy), 0) << ox << ", " << oy;
            }
    }
}

TEST_F(UIMeshRender, TranslucentTexturesBlendAndTheOthersDoNot)
{
    Skin s;
    s.textures = {Flat(kBlue), Flat(kWhite, 1)};
    s.shapes = {Quad(0, 0, 40, 40, 0), Quad(50, 0, 40, 40, 1), Quad(100, 0, 40, 40, 0xFF)};
    CUIMesh mesh;
    ASSERT_EQ(Load(mesh, s), 1);
    const D3DCOLOR grey = 0x808080;
    // The same grey in five bits per channel: 0x80 is 128, and 128 / 8 = 16.
    const uint16_t grey555 = Rgb555(16, 16, 16);
    const float a = float(UI_TRANSLUCENT_ALPHA) / 255.0f;
    std::vector<WORD> px = Frame([&] { mesh.Render(100, 100); }, grey, "uimesh_translucent");
    EXPECT_TRUE(Matches(At(px, 120, 120), kBlue)) << std::hex << At(px, 120, 120);
    // The expected colour is white at the translucent alpha plus the grey background at what
    // remains of it.
    EXPECT_TRUE(Matches(At(px, 170, 120), kWhite, a, grey555, 1 - a)) << std::hex << At(px, 170, 120);
    // The 0xFF shape draws with the translucent texture bound before it, yet opaque.
    EXPECT_TRUE(Matches(At(px, 220, 120), kWhite)) << std::hex << At(px, 220, 120);

    // RenderAlpha blends every shape at the given alpha, whatever the flags.
    px = Frame([&] { mesh.RenderAlpha(100, 100, 0); }, grey);
    // At alpha 0 all three shapes vanish into the background, the opaque one and the one without a
    // texture included.
    for (int x : {120, 170, 220}) EXPECT_TRUE(Matches(At(px, x, 120), grey555)) << x;
    px = Frame([&] { mesh.RenderAlpha(100, 100, 255); }, grey);
    EXPECT_TRUE(Matches(At(px, 120, 120), kBlue));
    EXPECT_TRUE(Matches(At(px, 170, 120), kWhite));
    // And the next plain render is opaque again where it should be.
    px = Frame([&] { mesh.Render(100, 100); }, grey);
    EXPECT_TRUE(Matches(At(px, 120, 120), kBlue));
}

TEST_F(UIMeshRender, ChainingStaysInsideOneSet)
{
    // The two skins differ in order. Here the shape without a texture comes second and takes over
    // the green one before it; in the other skin it comes first and has nothing to take over.
    Skin chained;
    chained.textures = {Flat(kGreen)};
    chained.shapes = {Quad(0, 0, 20, 20, 0), Quad(30, 0, 20, 20, 0xFF)};
    Skin leading;
    leading.textures = {Flat(kRed)};
    leading.shapes = {Quad(0, 0, 20, 20, 0xFF), Quad(30, 0, 20, 20, 0)};
    CUIMesh a, b, empty;
    ASSERT_EQ(Load(a, chained), 1);
    ASSERT_EQ(Load(b, leading), 1);
    Skin none;
    ASSERT_EQ(Load(empty, none), 1);
    // All three are drawn in one frame, so a texture left bound by one mesh would show up in the
    // next.
    const std::vector<WORD> px = Frame([&] {
        a.Render(100, 100);      // binds green last
        b.Render(100, 200);      // its first shape has no texture: drawn untextured, not green
        empty.Render(300, 300);  // a zero-shape set draws nothing
    }, 0, "uimesh_chaining");
    EXPECT_TRUE(Matches(At(px, 110, 110), kGreen));
    EXPECT_TRUE(Matches(At(px, 140, 110), kGreen)) << "chained inside the set";
    EXPECT_TRUE(Matches(At(px, 110, 210), kWhite)) << std::hex << At(px, 110, 210);
    EXPECT_TRUE(Matches(At(px, 140, 210), kRed));
    EXPECT_EQ(At(px, 310, 310), 0);
}

TEST_F(UIMeshRender, CopiedShapesOwnTheirTextures)
{
    Skin s;
    s.textures = {Flat(kRed), Flat(kGreen)};
    s.shapes = {Quad(0, 0, 20, 20, 0), Quad(5, 5, 30, 10, 1)};
    // Held by pointer so that it can be destroyed before the copy is drawn.
    auto source = std::make_unique<CUIMesh>();
    ASSERT_EQ(Load(*source, s), 1);
    CUIMesh copy;
    ASSERT_EQ(copy.CopyShape(*source, 1), 1);
    ASSERT_EQ(copy.GetTextureCount(), 1);
    // The copy has a texture object of its own, and as that is its only one, the shape's texture
    // number changes from 1 to 0.
    EXPECT_NE(copy.m_Textures[0], source->m_Textures[1]);
    EXPECT_EQ(copy.m_Shapes[0].m_byTexture, 0);
    source.reset();  // the copy outlives its source
    const std::vector<WORD> px = Frame([&] { copy.Render(0, 0); });
    // Drawn at 0, 0 the quad keeps its offset and covers x 5 to 35 and y 5 to 15; this is its
    // centre.
    EXPECT_TRUE(Matches(At(px, 20, 10), kGreen)) << std::hex << At(px, 20, 10);
}

}  // namespace
