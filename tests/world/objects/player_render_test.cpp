// A player drawn on the real device: its body alone, then with a helmet and a cloak skinned on the
// same bones, the shadow quads, and the inventory preview plain and dimmed.

#include "platform/files.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/support/tempdir.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/model_writers.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OtherPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace modelfiles;

constexpr uint16_t kHelmet = 0 << 6 | 1;
constexpr uint16_t kCloak = 6 << 6 | 1;
constexpr uint16_t kSword = 0 << 6 | 0;

// A red figure of five boxes (head, chest, arms, legs) whose arms swing between two frames.
Bytes FigureFile()
{
    Cha cha;
    cha.mesh.runWords = itemfiles::SolidRunWords(4, 4, 0x7C00);
    cha.mesh.bones.assign(3, Identity());
    cha.mesh.parts = {BoxPart(0, 160, 0, 10, 15, 10, 2), BoxPart(0, 110, 0, 18, 30, 10, 2),
                      BoxPart(-26, 110, 0, 6, 30, 6, 0), BoxPart(26, 110, 0, 6, 30, 6, 1),
                      BoxPart(0, 40, 0, 14, 40, 8, 2)};
    cha.dims = {20, 25, 0, 180, 40};
    Clip idle;
    idle.boneCount = 3;
    idle.frames = {{Identity(), Identity(), Identity()}, {RotationXThenTranslation(0.3f, 0, 0, 0), Identity(), Identity()}};
    cha.clips = {idle};
    return WriteCha(cha);
}

// An armour look of one box on a bone, in a solid colour.
itemfiles::Model BoxLook(float cy, float cz, float hx, float hy, float hz, uint8_t bone, uint16_t colour)
{
    const Part box = BoxPart(0, cy, cz, hx, hy, hz, bone);
    itemfiles::Model m;
    m.texWidth = m.texHeight = 4;
    m.runWords = itemfiles::SolidRunWords(4, 4, colour);
    itemfiles::MeshPart part;
    for (const Vertex& v : box.vertices) part.vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, 0, 0});
    part.bones = box.bones;
    part.indices = box.indices;
    m.parts = {part};
    return m;
}

// The sample database with a blue helmet over the head and a green cloak over the chest.
itemfiles::Database ArmourDatabase()
{
    itemfiles::Database db = itemfiles::SampleDatabase(7);
    db.graphics[1][1].variants.assign(2, BoxLook(160, 0, 13, 18, 13, 2, 0x001F));
    db.graphics[1][0].variants.assign(6, BoxLook(115, -2, 24, 28, 13, 2, 0x03E0));
    // A yellow blade standing beside the hand.
    db.graphics[0][0].variants = {BoxLook(110, -20, 3, 45, 3, 0, 0x7FE0)};
    for (itemfiles::Armour& a : db.armour) FillArmourRows(a, db.graphics[1][a.graphic]);
    return db;
}

size_t CountPixels(const std::vector<WORD>& px, bool (*pred)(WORD))
{
    return size_t(std::count_if(px.begin(), px.end(), pred));
}
bool IsRed(WORD p) { return (p >> 11) > 12 && ((p >> 5) & 63) < 16 && (p & 31) < 8; }
bool IsBlue(WORD p) { return (p & 31) > 12 && (p >> 11) < 8; }
bool IsGreen(WORD p) { return ((p >> 5) & 63) > 24 && (p >> 11) < 8; }
bool IsBright(WORD p) { return (p >> 11) > 24; }
bool IsDrawn(WORD p) { return p != 0; }

void Light(CPlayer& p)
{
    p.m_bLightCount = 1;
    p.m_NearbyLights[0] = NearbyLight{0, 0, {0.0f, -0.5f, 1.0f}, {1.0f, 1.0f, 1.0f}};
}

TEST(PlayerRender, BodyArmourShadowsAndPreview)
{
    CTempDir dir{true};
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    IDirect3DDevice7* dev = g_pGraphics->m_pDevice;
    ASSERT_NE(dev, nullptr);

    ASSERT_TRUE(itemfiles::WriteDatabase(dir.Path(), ArmourDatabase()));
    std::filesystem::create_directories("Character");
    const Bytes figure = FigureFile();
    ASSERT_TRUE(WriteWholeFile("Character/Fig.cha", figure.data(), figure.size()));
    FlushPathCache();
    {
        CItemTable items;
        g_pItemTable = &items;
        ASSERT_EQ(items.Load(), 1);
        CObjectManager objects;
        objects.m_CharacterModels.resize(1);
        ASSERT_EQ(objects.m_CharacterModels[0].Load("Character\\Fig.cha"), 1);
        g_pObjectManager = &objects;
        CConfig config;
        config.m_characterKinds.assign(1, CharacterKindInfo{0, 4, 190, "Fig"});
        g_pConfig = &config;
        CCamera camera;
        camera.SetProjection(dev, 45.0f, 10.0f, 3000.0f);
        g_pCamera = &camera;

        CMyPlayer me(1, 2, 2, 0, "Hero");
        COtherPlayer armoured(2, 4, 2, 0, "Knight");
        for (auto [code, slot] : {std::pair{kHelmet, 0}, {kCloak, 5}, {kSword, EQUIP_LEFT_HAND}}) {
            CItem item;
            item.m_ItemData.Reset();
            item.m_ItemData.m_wCode = code;
            ASSERT_EQ(armoured.EquipItem(&item, slot, 1), 1);
        }
        ASSERT_NE(armoured.GetArmourModel(0), nullptr);
        ASSERT_NE(armoured.GetArmourModel(5), nullptr);
        Light(me);
        Light(armoured);
        armoured.m_bCurFrame = 1;
        armoured.UpdateLinkedItems(armoured.m_matWorld);
        // The same sword in the left hand of the plain figure stays hidden out of battle stance.
        CItem sword;
        sword.m_ItemData.Reset();
        sword.m_ItemData.m_wCode = kSword;
        ASSERT_EQ(me.EquipItem(&sword, EQUIP_RIGHT_HAND, 1), 1);
        ASSERT_EQ(me.EquipItem(&sword, EQUIP_LEFT_HAND, 1), 1);
        me.UpdateLinkedItems(me.m_matWorld);
        me.m_wState = 0;

        camera.SetView(dev, {420, 260, -840}, {420, 90, -300});
        dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        me.RenderShadow();
        armoured.RenderShadow();
        me.Render();
        armoured.Render();
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        SaveSurfaceArtifact(gfx.Back(), "player_equipment.ppm");
        const std::vector<WORD> px = GraphicsFixture::Pixels(gfx.Back());
        // Both bodies show red; the helmet on the right figure is blue.
        EXPECT_GT(CountPixels(px, IsRed), 2000u);
        size_t nBlueRight = 0, nBlueLeft = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (IsBlue(px[size_t(y) * 1024 + size_t(x)])) (x >= 512 ? nBlueRight : nBlueLeft)++;
        EXPECT_GT(nBlueRight, 200u);
        EXPECT_EQ(nBlueLeft, 0u);
        EXPECT_GT(CountPixels(px, IsGreen), 200u);
        // The plain figure holds a sword in each hand (weapon kind 12: the left one shows out of
        // battle stance too); the row material tints the yellow blades green.
        const auto greenLeft = [](const std::vector<WORD>& p) {
            size_t n = 0;
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 512; ++x) n += IsGreen(p[size_t(y) * 1024 + size_t(x)]) ? 1 : 0;
            return n;
        };
        const size_t nBothHands = greenLeft(px);
        EXPECT_GT(nBothHands, 300u);
        // With the right hand empty the kind is 1 and the left sword is put away out of battle.
        CItem takenOff;
        ASSERT_EQ(me.EquipItem(&takenOff, EQUIP_RIGHT_HAND, 0), 1);
        const auto drawPlain = [&] {
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000, 1.0f, 0);
            dev->BeginScene();
            me.Render();
            dev->EndScene();
            return greenLeft(GraphicsFixture::Pixels(gfx.Back()));
        };
        EXPECT_EQ(drawPlain(), 0u);
        me.m_wState |= GOSTATE_BATTLE;
        me.UpdateLinkedItems(me.m_matWorld);
        EXPECT_GT(drawPlain(), 100u) << "in battle stance the left hand shows";
        me.m_wState = 0;
        EXPECT_FALSE(armoured.m_SkinCache.IsFrameMissing(1));
        EXPECT_FALSE(armoured.m_SkinCache.GetFrame(1).m_Vertices[SKIN_ARMOUR_ENTRY].empty());
        EXPECT_TRUE(armoured.m_SkinCache.GetFrame(1).m_Vertices[0].empty()) << "the helmet hides the head";

        // Taking the helmet off shows the model's own head from the next frame on.
        CItem out;
        ASSERT_EQ(armoured.EquipItem(&out, 0, 0), 1);
        EXPECT_TRUE(armoured.m_SkinCache.IsFrameMissing(1));
        armoured.BuildSkinFrame();
        EXPECT_FALSE(armoured.m_SkinCache.GetFrame(1).m_Vertices[0].empty());

        // The armoured player's preview at two screen points, the right one dimmed.
        camera.SetView(dev, {0, 0, -700}, {0, 0, 0});
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        armoured.m_wState |= GOSTATE_BATTLE;
        armoured.RenderPreview(350, 600, 0);
        armoured.RenderPreview(700, 600, 1);
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        SaveSurfaceArtifact(gfx.Back(), "player_preview.ppm");
        const std::vector<WORD> pv = GraphicsFixture::Pixels(gfx.Back());
        size_t nLeft = 0, nRight = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (IsBright(pv[size_t(y) * 1024 + size_t(x)])) (x < 512 ? nLeft : nRight)++;
        EXPECT_GT(nLeft, 500u);
        EXPECT_LT(nRight, nLeft / 4) << "the dimmed figure is blended with the background";
        EXPECT_GT(CountPixels(pv, IsDrawn), 0u);

        g_pCamera = nullptr;
        g_pConfig = nullptr;
        g_pObjectManager = nullptr;
        g_pItemTable = nullptr;
    }
    gfx.Close();
}

}  // namespace
