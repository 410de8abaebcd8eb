// Monsters and an NPC on the sample map on the real device, updated, lit and drawn as the world
// frame does it: the terrain, the shadow pass, then the render list, and their labels.

#include "tests/world/map/sample_map_fixture.h"

#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Frustum.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "tests/support/artifacts.h"
#include "tools/writers/model_writers.h"
#include "tools/writers/nfc_writer.h"
#include "tools/writers/objectmanager_images.h"
#include "world/map/Light.h"
#include "world/map/MapObjectManager.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>

namespace {

// Average brightness (sum of the 5-6-5 channels scaled to 0-31 each) of a 5 x 5 block.
int Brightness(const std::vector<WORD>& px, int sx, int sy)
{
    int sum = 0;
    for (int y = sy - 2; y <= sy + 2; ++y)
        for (int x = sx - 2; x <= sx + 2; ++x) {
            const WORD w = px[size_t(std::clamp(y, 0, 767)) * 1024 + size_t(std::clamp(x, 0, 1023))];
            sum += (w >> 11) + ((w >> 5) & 63) / 2 + (w & 31);
        }
    return sum / 25;
}

TEST(ActorsRender, MonstersAndAnNpcWithShadowsOnTheSampleMap)
{
    CLightTemplateTable templates;
    g_pLightTemplates = &templates;
    CSampleMapOnDevice sample;
    const bool bOpen = sample.Open();
    g_pLightTemplates = nullptr;
    ASSERT_TRUE(bOpen);
    IDirect3DDevice7* dev = sample.m_pDevice;
    CTerrain& terrain = sample.m_Terrain;
    ASSERT_TRUE(modelfiles::WriteSampleModels(sample.m_Dir.Path()));
    ASSERT_TRUE(WriteObjectManagerImages(sample.m_Dir.Path()));
    ASSERT_TRUE(WriteSampleNpcTables(sample.m_Dir.Path()));
    FlushPathCache();

    CConfig config;
    ASSERT_EQ(config.LoadExtra(BuildExtraMcn(SampleExtraMcn())), 1);
    g_pConfig = &config;
    CMonsterEffectList monsterEffects;
    g_pMonsterEffectList = &monsterEffects;
    CPointEffectList pointEffects;
    g_pPointEffectList = &pointEffects;
    {
        CObjectManager objects;  // loads the shadow and guild pictures from the display
        g_pObjectManager = &objects;
        ASSERT_NE(objects.m_pShadowTexture, nullptr);
        ASSERT_NE(objects.m_pGuildOuter, nullptr);
        objects.LoadModels();
        ASSERT_EQ(objects.LoadNpcTable("Fsf1"), 1);

        objects.CreateMonster(1, 2, 5, 0, 1, 3, 0, 0);  // a spore
        objects.CreateMonster(2, 6, 2, 1, 1, 9, 0, 0);  // the large golem
        objects.CreateMonster(3, 4, 3, 0, 1, 5, 2, 0);  // a grade-2 spore
        objects.CreateMonster(4, 6, 3, 0, 1, 1, 0, 0);  // one dying
        ASSERT_EQ(objects.CreateNpc(10, 3, 6, 0), 1);  // the smith
        CMonster* pSpore = objects.FindMonster(1);
        CMonster* pDying = objects.FindMonster(4);
        CNpc* pSmith = objects.FindNpc(10);

        CCamera camera;
        camera.SetProjection(dev, 45.0f, 10.0f, 3000.0f);
        camera.SetView(dev, {480, 900, -1260}, {480, 0, -480});
        CCamera* pOldCamera = g_pCamera;
        g_pCamera = &camera;
        CFrustum frustum;
        frustum.Init(dev, D3DVECTOR{480, 900, -1260});
        g_pFrustum = &frustum;
        CRenderList list;
        g_pRenderList = &list;
        CSceneLighting lighting;
        lighting.SetCurrent(2);
        g_pSceneLighting = &lighting;
        terrain.ComputeVisibleWindows(480, 900, -480);
        terrain.UpdateVisibleArea();

        auto frame = [&](DWORD t) {
            g_dwFrameTime = t;
            list.Reset();
            lighting.LightTerrain();
            g_pMapObjectManager->Update();
            objects.UpdateAll();
            objects.UpdateLightingAll();
        };
        for (DWORD t = 19000; t <= 19400; t += 100) frame(t);
        pDying->Die(1);
        pSpore->m_dwTargetId = 2;
        pSpore->SetAction(MONSTER_MOTION_ATTACK_FIRST);
        for (DWORD t = 19500; t <= 20600; t += 100) frame(t);
        EXPECT_TRUE(pDying->IsDead());
        EXPECT_EQ(list.GetCount(), 5 + 4);  // the five actors, the map's three statics and its flag
        D3DMATERIAL7 white{};
        white.dcvDiffuse = white.dcvAmbient = {1, 1, 1, 1};

        auto draw = [&](bool bShadows) {
            dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
            EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000, 1.0f, 0), D3D_OK);
            EXPECT_EQ(dev->BeginScene(), D3D_OK);
            terrain.Render(dev);
            dev->SetMaterial(&white);
            if (bShadows) objects.RenderShadows();
            list.ForEach([](CWorldObject* p) { p->Render(); });
            EXPECT_EQ(dev->EndScene(), D3D_OK);
            return GraphicsFixture::Pixels(sample.m_Gfx.Back());
        };
        const std::vector<WORD> bare = draw(false);
        const std::vector<WORD> shaded = draw(true);
        objects.FindMonster(2)->DrawLabel();
        pSmith->DrawLabel();
        // A guild mark in the black corner above the map: the outer ring shows; marks half or
        // wholly off the screen are clipped.
        objects.DrawGuildMark(10, 10, 0x09, 0x21);
        objects.DrawGuildMark(-20, -20, 0x09, 0x21);
        objects.DrawGuildMark(1020, 760, 0, 0);
        objects.DrawGuildMark(5000, 5000, 0, 0);
        objects.DrawGuildMarkLarge(900, 20, 0x09, 0x21);
        const std::vector<WORD> marked = GraphicsFixture::Pixels(sample.m_Gfx.Back());
        EXPECT_NE(marked[size_t(10 + 18) * 1024 + 10 + 3], 0) << "outer ring";
        EXPECT_NE(marked[size_t(10 + 18) * 1024 + 10 + 18], 0) << "inner emblem";
        EXPECT_EQ(marked[size_t(10 + 18) * 1024 + 10 + 7], 0) << "keyed between them";
        EXPECT_NE(marked[size_t(20 + 41) * 1024 + 900 + 41], 0) << "large emblem";
        SaveSurfaceArtifact(sample.m_Gfx.Back(), "actors_on_sample_map.ppm");

        // The ground just in front of the spore lies in its shadow.
        float sx = pSpore->GetX(), sy = pSpore->GetHeight() + 0.5f;
        ASSERT_EQ(camera.WorldToScreen(&sx, &sy, pSpore->GetZ() - 24.0f), D3D_OK);
        EXPECT_LT(Brightness(shaded, int(sx), int(sy)) + 2, Brightness(bare, int(sx), int(sy)));
        // The NPC's body shows its grey-blue texture above its feet.
        float nx = pSmith->GetX(), ny = pSmith->GetHeight() + 110.0f;
        ASSERT_EQ(camera.WorldToScreen(&nx, &ny, pSmith->GetZ()), D3D_OK);
        const WORD body = shaded[size_t(ny) * 1024 + size_t(nx)];
        EXPECT_GT(body & 31, 4) << std::hex << body;
        // A dead monster that has faded (more than 1 s after its death) draws nothing where it stood.
        float dx = pDying->GetX(), dy = pDying->GetHeight() + 60.0f;
        ASSERT_EQ(camera.WorldToScreen(&dx, &dy, pDying->GetZ()), D3D_OK);
        g_dwFrameTime = pDying->m_dwDeathTime + 2999;
        const std::vector<WORD> faded = draw(true);
        EXPECT_LE(std::abs(Brightness(faded, int(dx), int(dy)) - Brightness(bare, int(dx) + 0, int(dy))), 40);

        g_pSceneLighting = nullptr;
        g_pRenderList = nullptr;
        g_pFrustum = nullptr;
        g_pCamera = pOldCamera;
        objects.Release();
        g_pObjectManager = nullptr;
    }
    g_pPointEffectList = nullptr;
    g_pMonsterEffectList = nullptr;
    g_pConfig = nullptr;
}

}  // namespace
