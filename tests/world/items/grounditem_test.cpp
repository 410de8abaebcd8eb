// Items as world objects against a recording 3-D device: the ground placement and quad, the drop
// animation under the test clock, the ground list (labels, expiry, the view window, destroy and
// clear), the mouse pick with and without Alt, and the part drawing (glow textures and scrolling,
// stage states, row materials and blending, highlight, translucency, skinned and linked items).

#include "platform/clock.h"
#include "platform/inject.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/Camera.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/world/items/item_fixture.h"
#include "world/items/Item.h"
#include "world/map/ViewRange.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/PlayerServices.h"
#include "world/objects/SkinCache.h"

#include <cmath>
#include <cstring>

namespace {

struct DrawCall {
    D3DMATRIX world;
    IDirectDrawSurface7* tex0;
    IDirectDrawSurface7* tex1;
    DWORD colorOp0, colorOp1, alphaOp0, texCoord1;
    DWORD blend, src, dest, factor;
    D3DMATERIAL7 material;
    std::vector<ItemVertex> vertices;
};

class CItemRecordingDevice : public IDirect3DDevice7 {
public:
    // The recording textures are bare handles: held here, never touched.
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override
    {
        if (stage < 8) m_tex[stage] = texture;
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL7* m) override
    {
        m_material = *m;
        return D3D_OK;
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, DWORD fvf, const void* v, DWORD count, const WORD*, DWORD, DWORD) override
    {
        EXPECT_EQ(fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2));
        DrawCall d{};
        GetTransform(D3DTRANSFORMSTATE_WORLD, &d.world);
        d.tex0 = m_tex[0];
        d.tex1 = m_tex[1];
        GetTextureStageState(0, D3DTSS_COLOROP, &d.colorOp0);
        GetTextureStageState(1, D3DTSS_COLOROP, &d.colorOp1);
        GetTextureStageState(0, D3DTSS_ALPHAOP, &d.alphaOp0);
        GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &d.texCoord1);
        GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &d.blend);
        GetRenderState(D3DRENDERSTATE_SRCBLEND, &d.src);
        GetRenderState(D3DRENDERSTATE_DESTBLEND, &d.dest);
        GetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, &d.factor);
        d.material = m_material;
        const ItemVertex* p = static_cast<const ItemVertex*>(v);
        d.vertices.assign(p, p + count);
        m_draws.push_back(d);
        return D3D_OK;
    }
    IDirectDrawSurface7* m_tex[8] = {};
    D3DMATERIAL7 m_material{};
    std::vector<DrawCall> m_draws;
};

ItemData Data(int category, int index, uint32_t id, uint32_t level = 0)
{
    return ItemData{MakeItemCode(category, index), 0, id, 1, level << 1, 0, 0};
}

class GroundItemTest : public ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        ASSERT_EQ(WriteAndLoad(), 1);
        m_pGraphics = new CGraphics(1024, 768, 16, GF_WINDOWED);
        m_pDevice = new CItemRecordingDevice();
        m_pGraphics->m_pDevice = m_pDevice;  // released with the graphics
        g_pGraphics = m_pGraphics;
        g_pMouse = &m_Mouse;
        m_Mouse.m_dwHoverId = 0;
        m_Mouse.m_byHoverKind = 0;
        m_Mouse.m_dwHeldId = 0;
        SetTestClock(500000);
        g_dwFrameTime = GetTickCount();
    }
    void TearDown() override
    {
        m_Table->ClearLandItems();
        g_pMouse = nullptr;
        g_pGraphics = nullptr;
        delete m_pGraphics;
        ClearTestClock();
        ItemTableTest::TearDown();
    }
    void AdvanceTo(DWORD ms)
    {
        SetTestClock(ms);
        g_dwFrameTime = GetTickCount();
    }
    CItem* Drop(const ItemData& d, int x, int y)
    {
        m_Table->AddLandItem(std::make_unique<CItem>(d, x, y));
        return m_Table->FindLandItem(d.m_dwItemId);
    }
    // The mouse ray straight down onto a world point.
    void AimAt(float x, float z)
    {
        m_Mouse.m_vPickOrigin = D3DVECTOR{x, 1000, z};
        m_Mouse.m_vPickDir = D3DVECTOR{0, -1, 0};
    }
    static void SetAlt(bool bDown)
    {
        InjectKey(VK_MENU, bDown);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    CGraphics* m_pGraphics = nullptr;
    CItemRecordingDevice* m_pDevice = nullptr;
    CMouse m_Mouse;
};

TEST_F(GroundItemTest, LiesFlatOnItsCellWithAQuadOfItsGridSize)
{
    // The sword's look is 1 x 3 grid cells: half-sizes 16 and 49 (33 x cells / 2, fraction dropped).
    CItem item(Data(0, 0, 7), 4, 6);
    EXPECT_EQ(item.m_bType, OT_ITEM);
    EXPECT_EQ(item.m_nTileX, 4);
    EXPECT_EQ(item.m_nTileY, 6);
    EXPECT_EQ(item.m_dwCreated, g_dwFrameTime);
    EXPECT_FLOAT_EQ(item.m_matWorld._41, 540.0f);
    EXPECT_FLOAT_EQ(item.m_matWorld._42, 5.0f);  // no terrain: height 0, lifted 5
    EXPECT_FLOAT_EQ(item.m_matWorld._43, -780.0f);
    EXPECT_FLOAT_EQ(item.m_vLocalQuad[2].x, 16.0f);
    EXPECT_FLOAT_EQ(item.m_vLocalQuad[2].y, 49.0f);
    // Lying flat: every world corner within 2 units of the item's height, spread over the cell.
    float fSpan = 0;
    for (const D3DVECTOR& v : item.m_vWorldQuad) {
        EXPECT_NEAR(v.y, 5.0f, 2.0f);
        fSpan = std::max(fSpan, std::hypot(v.x - 540.0f, v.z + 780.0f));
    }
    EXPECT_NEAR(fSpan, std::hypot(16.0f, 49.0f), 0.1f);
    // No item: placed nowhere, no quad.
    ItemData none;
    none.Reset();
    CItem empty(none, 4, 6);
    EXPECT_EQ(empty.m_matWorld._41, 0.0f);
    EXPECT_EQ(empty.m_vWorldQuad[2].x, 0.0f);
    // Assign copies the look and place and stops the fall.
    CItem copy;
    item.StartDrop();
    copy.Assign(item);
    EXPECT_EQ(copy.m_ItemData.m_dwItemId, 7u);
    EXPECT_EQ(copy.m_bDropping, 0);
    EXPECT_EQ(std::memcmp(&copy.m_matWorld, &item.m_matWorld, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(copy.m_vWorldQuad[3].z, item.m_vWorldQuad[3].z);
}

TEST_F(GroundItemTest, DropAnimationClimbsSinksAndRests)
{
    CItem* item = Drop(Data(0, 0, 1), 2, 2);
    ASSERT_NE(item, nullptr);
    const float base = item->m_matWorld._42;
    const DWORD start = GetTickCount();
    struct Case {
        DWORD t;
        float above;
        int running;
    } cases[] = {{0, 100.0f, 1}, {149, 159.6f, 1}, {150, 160.0f, 1}, {299, 11.0f, 1}, {300, 11.0f, 1}, {301, 0.0f, 0}, {5000, 0.0f, 0}};
    for (const Case& c : cases) {
        AdvanceTo(start + c.t);
        m_pDevice->m_draws.clear();
        item->Render();
        ASSERT_FALSE(m_pDevice->m_draws.empty()) << c.t;
        EXPECT_NEAR(m_pDevice->m_draws[0].world._42 - base, c.above, 1e-3f) << c.t;
        EXPECT_EQ(item->m_bDropping, c.running) << c.t;
    }
    float h = -1;
    EXPECT_FALSE(GetDropHeight(300, 0.0f, &h));  // at exactly 300 ms the height stays as it was
    EXPECT_EQ(h, -1.0f);
}

TEST_F(GroundItemTest, LabelsStackAndFollowDestroyAndDropSounds)
{
    Drop(Data(0, 0, 1), 5, 5);
    Drop(Data(2, 0, 2), 5, 5);
    Drop(Data(4, 0, 3), 5, 5);
    ItemData none;
    none.Reset();
    none.m_dwItemId = 4;
    Drop(none, 5, 5);  // no item: on the list, no label
    EXPECT_EQ(m_Table->GetLandItemCount(), 4u);
    const CLandItemLabels& labels = m_Table->m_LandItemLabels;
    ASSERT_EQ(labels.GetCount(), 3u);
    EXPECT_EQ(labels.Find(1)->m_nStack, 2);
    EXPECT_EQ(labels.Find(3)->m_nStack, 0);
    EXPECT_STREQ(labels.Find(3)->m_szText, Cp949(" 체력 물약(1개) ").c_str());

    int x = 0, y = 0;
    m_Table->GetLandItemTile(2, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    // Picking up the middle one: the oldest moves down, the newest stays.
    m_Mouse.m_dwHoverId = 2;
    m_Mouse.m_byHoverKind = OT_ITEM;
    EXPECT_EQ(m_Table->DestroyLandItem(2), 1);
    EXPECT_EQ(m_Mouse.m_dwHoverId, 0u);
    EXPECT_EQ(m_Mouse.m_byHoverKind, 0);
    EXPECT_EQ(m_Table->FindLandItem(2), nullptr);
    EXPECT_EQ(labels.Find(1)->m_nStack, 1);
    EXPECT_EQ(labels.Find(3)->m_nStack, 0);
    m_Table->GetLandItemTile(2, &x, &y);
    EXPECT_EQ(x, -1);
    // An id not on the ground: 0, one log line, nothing changes.
    const size_t nLog = m_Services.m_Log.size();
    EXPECT_EQ(m_Table->DestroyLandItem(99), 0);
    ASSERT_EQ(m_Services.m_Log.size(), nLog + 1);
    EXPECT_NE(m_Services.m_Log.back().find("CItemTable::DestroyLandItem"), std::string::npos);
    EXPECT_EQ(m_Table->GetLandItemCount(), 3u);
    // A map change takes everything, and the mouse forgets the hovered ground item.
    m_Mouse.m_dwHoverId = 3;
    m_Mouse.m_byHoverKind = OT_ITEM;
    m_Table->ClearLandItems();
    EXPECT_EQ(m_Table->GetLandItemCount(), 0u);
    EXPECT_EQ(labels.GetCount(), 0u);
    EXPECT_EQ(m_Mouse.m_byHoverKind, 0);
}

class GroundItemUpdateTest : public GroundItemTest {
protected:
    void SetUp() override
    {
        GroundItemTest::SetUp();
        m_Player.SetCell(25, 25);
        g_pMyPlayer = &m_Player;
        g_pViewRange = &m_ViewRange;
        g_pRenderList = &m_RenderList;
    }
    void TearDown() override
    {
        g_pRenderList = nullptr;
        g_pViewRange = nullptr;
        g_pMyPlayer = nullptr;
        GroundItemTest::TearDown();
    }
    int Queued()
    {
        const int n = m_RenderList.GetCount();
        m_RenderList.Reset();
        return n;
    }
    CMyPlayer m_Player;
    CViewRange m_ViewRange;
    CRenderList m_RenderList;
};

TEST_F(GroundItemUpdateTest, ExpiresAfter90000MsWithItsLabelOthersKeepTheirHeight)
{
    const DWORD start = GetTickCount();
    Drop(Data(0, 0, 1), 30, 30);
    AdvanceTo(start + 1000);
    Drop(Data(2, 0, 2), 30, 30);
    AdvanceTo(start + 2000);
    Drop(Data(4, 0, 3), 30, 30);
    m_Table->UpdateLandItems();
    EXPECT_EQ(Queued(), 3);
    AdvanceTo(start + 90000);
    m_Table->UpdateLandItems();
    EXPECT_EQ(m_Table->GetLandItemCount(), 3u);
    EXPECT_EQ(Queued(), 3);
    m_Mouse.m_dwHoverId = 1;
    m_Mouse.m_byHoverKind = OT_ITEM;
    AdvanceTo(start + 90001);
    m_Table->UpdateLandItems();
    EXPECT_EQ(m_Table->FindLandItem(1), nullptr);
    EXPECT_EQ(m_Table->m_LandItemLabels.Find(1), nullptr);
    EXPECT_EQ(m_Mouse.m_byHoverKind, 0);
    EXPECT_EQ(Queued(), 2);
    // The middle one expires: the newest label stays lowest, no label moves.
    AdvanceTo(start + 91001);
    m_Table->UpdateLandItems();
    ASSERT_EQ(m_Table->m_LandItemLabels.GetCount(), 1u);
    EXPECT_EQ(m_Table->m_LandItemLabels.Find(3)->m_nStack, 0);
    EXPECT_NE(m_Table->FindLandItem(3), nullptr);
}

TEST_F(GroundItemUpdateTest, ItemsOutsideTheViewWindowGoAtOnce)
{
    // Own player on cell (25, 25): the window holds cells 10-39 on both axes.
    Drop(Data(0, 0, 1), 39, 39);
    Drop(Data(0, 0, 2), 40, 25);
    Drop(Data(0, 0, 3), 10, 9);
    Drop(Data(0, 0, 4), 10, 10);
    m_Table->UpdateLandItems();
    EXPECT_NE(m_Table->FindLandItem(1), nullptr);
    EXPECT_EQ(m_Table->FindLandItem(2), nullptr);
    EXPECT_EQ(m_Table->FindLandItem(3), nullptr);
    EXPECT_NE(m_Table->FindLandItem(4), nullptr);
    EXPECT_EQ(m_Table->m_LandItemLabels.GetCount(), 2u);
    EXPECT_EQ(Queued(), 2);
    // The player walks away: the rest go with the window.
    m_Player.SetCell(60, 60);
    m_Table->UpdateLandItems();
    EXPECT_EQ(m_Table->GetLandItemCount(), 0u);
    EXPECT_EQ(m_Table->m_LandItemLabels.GetCount(), 0u);
}

TEST_F(GroundItemTest, MousePicksTheQuadUnlessAltIsHeld)
{
    CItem* item = Drop(Data(0, 0, 11), 4, 6);
    CItem* other = Drop(Data(0, 0, 12), 8, 6);
    const float x = item->m_matWorld._41, z = item->m_matWorld._43;
    struct Case {
        const char* what;
        float dx, dz;
        DWORD held;
        bool alt;
        DWORD hover;
    } cases[] = {
        {"centre", 0, 0, 0, false, 11},
        {"inside a corner", 10, 0, 0, false, 11},
        {"beside the cell", 100, 0, 0, false, 0},
        {"centre with Alt", 0, 0, 0, true, 0},
        {"held elsewhere", 0, 0, 12, false, 12},  // the held item keeps the pick
        {"held, ray away", 300, 300, 11, false, 11},
    };
    for (const Case& c : cases) {
        SetAlt(c.alt);
        ASSERT_EQ((GetAsyncKeyState(VK_MENU) & 0x8000) != 0, c.alt) << c.what;
        m_Mouse.m_dwHoverId = 0;
        m_Mouse.m_byHoverKind = 0;
        m_Mouse.m_dwHeldId = c.held;
        AimAt(x + c.dx, z + c.dz);
        item->HitTest();
        other->HitTest();
        EXPECT_EQ(m_Mouse.m_dwHoverId, c.hover) << c.what;
        EXPECT_EQ(m_Mouse.m_byHoverKind, c.hover ? OT_ITEM : 0) << c.what;
    }
    SetAlt(false);
}

TEST_F(GroundItemTest, GroundDrawSetsLightTextureRowMaterialsAndHighlight)
{
    CItem item(Data(0, 0, 5), 3, 3);
    item.Render();
    const ItemGraphic* g = item.GetItemObject();
    ASSERT_EQ(m_pDevice->m_draws.size(), 2u);  // the sword's main model has two parts
    for (const DrawCall& d : m_pDevice->m_draws) {
        EXPECT_EQ(d.tex0, g->m_Main.m_pTexture);
        EXPECT_EQ(d.blend, DWORD(FALSE));
        EXPECT_EQ(d.colorOp1, DWORD(D3DTOP_DISABLE));  // level 0: no glow
    }
    // Row materials: bytes 1 of the rows (1 and 2); the first material again afterwards.
    EXPECT_EQ(m_pDevice->m_draws[0].material.dcvDiffuse.r, m_Table->GetMaterial(1)->dcvDiffuse.r);
    EXPECT_EQ(m_pDevice->m_draws[1].material.dcvDiffuse.r, m_Table->GetMaterial(2)->dcvDiffuse.r);
    EXPECT_EQ(m_pDevice->m_material.dcvDiffuse.r, m_Table->GetMaterial(0)->dcvDiffuse.r);
    DWORD ambient = 0;
    m_pDevice->GetRenderState(D3DRENDERSTATE_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0x505050u);
    D3DLIGHT7 light{};
    m_pDevice->GetLight(0, &light);
    EXPECT_FLOAT_EQ(light.dcvAmbient.r, 0.3f);
    EXPECT_FLOAT_EQ(light.dvDirection.z, 1.0f);
    BOOL on = FALSE;
    m_pDevice->GetLightEnable(1, &on);
    EXPECT_FALSE(on);

    // Under the mouse every part brightens (one, source colour); blending ends after each.
    m_Mouse.m_dwHoverId = 5;
    m_Mouse.m_byHoverKind = OT_ITEM;
    m_pDevice->m_draws.clear();
    item.Render();
    ASSERT_EQ(m_pDevice->m_draws.size(), 2u);
    for (const DrawCall& d : m_pDevice->m_draws) {
        EXPECT_EQ(d.blend, DWORD(TRUE));
        EXPECT_EQ(d.src, DWORD(D3DBLEND_ONE));
        EXPECT_EQ(d.dest, DWORD(D3DBLEND_SRCCOLOR));
    }
    DWORD blend = TRUE;
    m_pDevice->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, DWORD(FALSE));
    // A monster hovered with the same id is no ground item.
    m_Mouse.m_byHoverKind = OT_MONSTER;
    m_pDevice->m_draws.clear();
    item.Render();
    EXPECT_EQ(m_pDevice->m_draws[0].blend, DWORD(FALSE));
}

TEST_F(GroundItemTest, UpgradedWeaponsAndArmourGlowWithTheirTexturesAndScroll)
{
    // Weapon of level 1: glow texture 0 on its glowing first part; the second part's row does not glow.
    CItem sword(Data(0, 0, 1, 1), 3, 3);
    AdvanceTo(GetTickCount() + 1000);
    sword.Render();
    ASSERT_EQ(m_pDevice->m_draws.size(), 2u);
    const DrawCall& glow = m_pDevice->m_draws[0];
    EXPECT_EQ(glow.tex1, m_Table->GetGlowTexture(0));
    EXPECT_EQ(glow.colorOp0, DWORD(D3DTOP_ADDSIGNED));
    EXPECT_EQ(glow.colorOp1, DWORD(D3DTOP_ADD));  // a hardware device adds plainly
    EXPECT_EQ(glow.alphaOp0, DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(glow.texCoord1, 1u);
    // Direction 3 moves u by +0.01 once the 40 ms interval has passed.
    EXPECT_NEAR(sword.m_fGlowU, 0.01f, 1e-6f);
    EXPECT_EQ(sword.m_fGlowV, 0.0f);
    for (const ItemVertex& v : glow.vertices) {
        EXPECT_NEAR(v.u2, v.u + 0.01f, 1e-6f);
        EXPECT_NEAR(v.v2, v.v, 1e-6f);
    }
    const DrawCall& plain = m_pDevice->m_draws[1];
    EXPECT_EQ(plain.colorOp0, DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(plain.colorOp1, DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(plain.texCoord1, 0u);
    // Within the interval nothing scrolls; after it, one more step.
    AdvanceTo(GetTickCount() + 40);
    sword.Render();
    EXPECT_NEAR(sword.m_fGlowU, 0.01f, 1e-6f);
    AdvanceTo(GetTickCount() + 1);
    sword.Render();
    EXPECT_NEAR(sword.m_fGlowU, 0.02f, 1e-6f);

    // Armour of level 1: glow texture 15 on its skinned parts; level 3 takes 17.
    const int helmet = 1;  // sample armour 1 is kind 1 on the two-part helmet look
    CItem armour(Data(1, helmet, 2, 1));
    const ItemGraphic* g = armour.GetItemObject();
    ASSERT_NE(g, nullptr);
    ASSERT_GE(g->m_Variants.size(), 1u);
    std::vector<SkinVertex> skinned;
    for (const ItemMeshPart& p : g->m_Variants[0].m_Parts)
        for (const ItemVertex& v : p.m_Vertices) skinned.push_back({v.x + 1000, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, 0, 0});
    m_pDevice->m_draws.clear();
    armour.SkinItemRender(skinned, 0, FALSE);
    ASSERT_EQ(m_pDevice->m_draws.size(), g->m_Variants[0].m_Parts.size());
    EXPECT_EQ(m_pDevice->m_draws[0].tex0, g->m_Variants[0].m_pTexture);
    EXPECT_EQ(m_pDevice->m_draws[0].tex1, m_Table->GetGlowTexture(15));
    // Each part is drawn from its own run of the skinned vertices.
    EXPECT_EQ(m_pDevice->m_draws[1].vertices.size(), g->m_Variants[0].m_Parts[1].m_Vertices.size());
    EXPECT_FLOAT_EQ(m_pDevice->m_draws[1].vertices[0].x, g->m_Variants[0].m_Parts[1].m_Vertices[0].x + 1000);
    armour.m_ItemData.m_dwFlags = 3 << 1;
    m_pDevice->m_draws.clear();
    armour.SkinItemRender(skinned, 0, FALSE);
    EXPECT_EQ(m_pDevice->m_draws[0].tex1, m_Table->GetGlowTexture(17));
    // The alternate texture keeps the caller's texture and drops glow and row materials.
    m_pDevice->m_draws.clear();
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetMaterial(m_Table->GetMaterial(9));
    armour.SkinItemRender(skinned, 0, TRUE);
    EXPECT_EQ(m_pDevice->m_draws[0].tex0, nullptr);
    EXPECT_EQ(m_pDevice->m_draws[0].tex1, nullptr);
    EXPECT_EQ(m_pDevice->m_draws[0].material.dcvDiffuse.r, m_Table->GetMaterial(9)->dcvDiffuse.r);
    // A frame short of the look's vertices draws only the parts it holds; a variant the look
    // lacks draws nothing.
    skinned.resize(g->m_Variants[0].m_Parts[0].m_Vertices.size() + 1);
    m_pDevice->m_draws.clear();
    armour.SkinItemRender(skinned, 0, FALSE);
    EXPECT_EQ(m_pDevice->m_draws.size(), 1u);
    m_pDevice->m_draws.clear();
    armour.SkinItemRender(skinned, 99, FALSE);
    EXPECT_TRUE(m_pDevice->m_draws.empty());
}

TEST_F(GroundItemTest, ItemsOnBonesFollowTheAttachmentAndTurnInTheLeftHand)
{
    CItem sword(Data(0, 0, 1));  // weapon type 0
    D3DMATRIX owner, bone;
    MatrixTranslation(&owner, 100, 0, 0);
    MatrixTranslation(&bone, 0, 50, 0);
    sword.LinkProcess(owner, bone, 0);
    EXPECT_FLOAT_EQ(sword.m_matWorld._41, 100.0f);
    EXPECT_FLOAT_EQ(sword.m_matWorld._42, 50.0f);
    EXPECT_FLOAT_EQ(sword.m_matWorld._22, 1.0f);
    sword.LinkProcess(owner, bone, 1);
    EXPECT_NEAR(sword.m_matWorld._22, -1.0f, 1e-6f);  // turned over about x
    EXPECT_FLOAT_EQ(sword.m_matWorld._42, 50.0f);

    // Drawn from the first variant; translucent at alpha 0x50 over source alpha.
    m_pDevice->m_draws.clear();
    sword.LinkItemRender(0, TRUE, FALSE, TRUE);
    const ItemGraphic* g = sword.GetItemObject();
    ASSERT_EQ(m_pDevice->m_draws.size(), g->m_Variants[0].m_Parts.size());
    const DrawCall& d = m_pDevice->m_draws[0];
    EXPECT_EQ(d.tex0, g->m_Variants[0].m_pTexture);
    EXPECT_FLOAT_EQ(d.world._41, 100.0f);
    EXPECT_EQ(d.blend, DWORD(TRUE));
    EXPECT_EQ(d.src, DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(d.dest, DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(d.factor >> 24, 0x50u);
    // Without "set the world matrix" the caller's matrix stays.
    D3DMATRIX caller;
    MatrixTranslation(&caller, -7, 0, 0);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &caller);
    m_pDevice->m_draws.clear();
    sword.LinkItemRender(0, FALSE, FALSE, FALSE);
    EXPECT_FLOAT_EQ(m_pDevice->m_draws[0].world._41, -7.0f);
    EXPECT_EQ(m_pDevice->m_draws[0].blend, DWORD(FALSE));
}

TEST_F(GroundItemTest, IconsFaceTheIconCameraAndPreviewTheNextGlow)
{
    CItem sword(Data(0, 0, 1, 2));
    sword.InvenItemRender(513, 384, FALSE, FALSE);
    ASSERT_FALSE(m_pDevice->m_draws.empty());
    const D3DMATRIX& centre = m_pDevice->m_draws[0].world;
    // At the screen centre the icon is turned half round about y and x: a half turn about z.
    EXPECT_NEAR(centre._11, -1.0f, 1e-5f);
    EXPECT_NEAR(centre._22, -1.0f, 1e-5f);
    EXPECT_NEAR(centre._33, 1.0f, 1e-5f);
    EXPECT_EQ(centre._41, 0.0f);
    EXPECT_EQ(centre._42, 0.0f);
    EXPECT_EQ(m_pDevice->m_draws[0].tex1, m_Table->GetGlowTexture(1));
    // Off centre by the eye distance the yaw is 45 degrees off the half turn, mirrored across.
    for (int dx : {928, -928}) {
        m_pDevice->m_draws.clear();
        sword.InvenItemRender(513 + dx, 384, TRUE, TRUE);
        const DrawCall& d = m_pDevice->m_draws[0];
        EXPECT_FLOAT_EQ(d.world._41, float(dx));
        EXPECT_NEAR(d.world._11, -std::sqrt(0.5f), 1e-5f) << dx;
        EXPECT_NEAR(d.world._31, dx > 0 ? std::sqrt(0.5f) : -std::sqrt(0.5f), 1e-5f) << dx;
        EXPECT_EQ(d.tex1, m_Table->GetGlowTexture(2)) << "next level";
        EXPECT_EQ(d.factor >> 24, 0x82u);
    }
    m_pDevice->m_draws.clear();
    sword.InvenItemRender(513, 0, FALSE, FALSE);
    EXPECT_FLOAT_EQ(m_pDevice->m_draws[0].world._42, 384.0f);
}

}  // namespace

// ---- on the real device -----------------------------------------------------------------------

namespace {

class ItemScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
        ASSERT_NE(g_pGraphics->m_pDevice, nullptr);
        g_pCamera = &m_camera;
        InitDirect3DState();
        // Bigger looks than the sample's and plain white materials, so the picture shows them.
        itemfiles::Database db = itemfiles::SampleDatabase(4);
        db.graphics[0][0].main.parts = {itemfiles::QuadPart(45, false), itemfiles::QuadPart(25, false)};
        for (auto& v : db.graphics[0][0].main.parts[1].vertices) v.z = -2;  // the hilt over the blade
        db.graphics[3][0].main.parts = {itemfiles::QuadPart(30, false)};
        for (int i = 0; i < 3; ++i) {
            db.materials[size_t(i)].diffuse = {1, 1, 1, 1};
            db.materials[size_t(i)].ambient = {1, 1, 1, 1};
        }
        ASSERT_TRUE(itemfiles::WriteDatabase(".", db));
        FlushPathCache();
        g_pItemTable = new CItemTable();
        ASSERT_EQ(g_pItemTable->Load(), 1);
        g_dwFrameTime = 200000;
    }
    void TearDown() override
    {
        delete g_pItemTable;
        g_pItemTable = nullptr;
        g_pCamera = nullptr;
        m_gfx.Close();
        FlushPathCache();
    }

    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
    CCamera m_camera;
};

}  // namespace

// A glowing sword and a gold coin on the ground before the start camera, then the same sword as an
// inventory icon at the right of the screen, as the world render and the inventory window draw them.
TEST_F(ItemScreenTest, GroundItemsAndAnInventoryIcon)
{
    const WORD background = (4 << 11) | (16 << 5) | 6;
    IDirect3DDevice7* dev = g_pGraphics->m_pDevice;
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    m_gfx.ClearBack(background);
    CItem sword(ItemData{MakeItemCode(0, 0), 0, 1, 1, 3 << 1, 0, 0}, 8, 8);
    CItem coin(ItemData{MakeItemCode(3, 0), 0, 2, 1500, 0, 0, 0}, 7, 8);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    sword.Render();
    coin.Render();
    g_pCamera->ApplyPreset(dev, 1);
    CItem icon(sword.m_ItemData);
    icon.InvenItemRender(850, 300, FALSE, FALSE);
    CItem dimmed(sword.m_ItemData);
    dimmed.InvenItemRender(850, 500, TRUE, TRUE);
    g_pCamera->ApplyPreset(dev, 0);
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    // The coin's name above it, as the world scene shows a hovered item with Alt up.
    coin.LandItemNameDisplay();
    SaveSurfaceArtifact(m_gfx.Back(), "ground_items.ppm");

    const std::vector<WORD> px = GraphicsFixture::Pixels(m_gfx.Back());
    auto countIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += px[size_t(y) * 1024 + x] != background;
        return n;
    };
    float sx = sword.m_matWorld._41, sy = sword.m_matWorld._42;
    m_camera.WorldToScreen(&sx, &sy, sword.m_matWorld._43);
    EXPECT_GT(countIn(int(sx) - 30, int(sy) - 30, int(sx) + 30, int(sy) + 30), 1000) << "the sword on the ground";
    // The icon: 90 units square at one unit a pixel around (850, 300); the dimmed one below it.
    EXPECT_GT(countIn(810, 260, 890, 340), 5000) << "the icon";
    EXPECT_GT(countIn(810, 460, 890, 540), 5000) << "the translucent icon";
    EXPECT_EQ(countIn(0, 700, 200, 768), 0) << "nothing drawn in the corner";
}

namespace {

TEST_F(GroundItemUpdateTest, DestroyingThePickUpTargetClearsItAndPlayersFindGroundItems)
{
    Drop(Data(0, 0, 5), 25, 25);
    Drop(Data(0, 0, 6), 25, 25);
    EXPECT_EQ(g_pPlayerServices->FindLandItem(6), m_Table->FindLandItem(6));
    m_Player.m_dwPickUpTarget = 5;
    EXPECT_EQ(m_Table->DestroyLandItem(6), 1);
    EXPECT_EQ(m_Player.m_dwPickUpTarget, 5u);
    EXPECT_EQ(m_Table->DestroyLandItem(5), 1);
    EXPECT_EQ(m_Player.m_dwPickUpTarget, 0u);
    EXPECT_EQ(g_pPlayerServices->FindLandItem(5), nullptr);
}

}  // namespace
