// The object manager's search order and its per-frame passes over a mixed set of players,
// monsters and NPCs: update, lighting and the shadow pass on a recording device.

#include "tests/world/objects/actor_fixture.h"

#include "shell/gfx/Graphics.h"
#include "shell/gfx/RenderList.h"
#include "world/map/Light.h"

#include <algorithm>

namespace {

using ObjectManagerPasses = ActorWorld;

NfcNpc NamedNpc(const char* pszName, uint16_t wKind)
{
    NfcNpc n;
    n.name = pszName;
    n.kind = wKind;
    return n;
}

TEST_F(ObjectManagerPasses, FindObjectSearchesFormsThenPlayersMonstersAndNpcs)
{
    ASSERT_EQ(m_Objects.ReadNpcTable(BuildNfc({NamedNpc("Smith", 0)})), 1);
    CGameObject form(OT_USER_MOB, 5, 1, 1, 0, "form");
    m_Objects.RegisterUserMob(5, &form);
    CGameObject* pPlayer = m_Objects.CreatePlayer(6, 2, 2, 0, "p");
    for (int32_t id : {5, 6, 7}) Spawn(id, 3, 3);
    for (int32_t id : {7, 8}) ASSERT_EQ(m_Objects.CreateNpc(id, 4, 4, 0), 1);

    EXPECT_EQ(m_Objects.FindObject(5), &form);
    EXPECT_EQ(m_Objects.FindObject(6), pPlayer);
    EXPECT_EQ(m_Objects.FindObject(7), m_Objects.FindMonster(7));
    EXPECT_EQ(m_Objects.FindObject(8), m_Objects.FindNpc(8));
    EXPECT_EQ(m_Objects.FindObject(9), nullptr);
    // The own player comes after the forms and before everybody else.
    m_Objects.CreatePlayer(999, 2, 2, 0, "twin");
    EXPECT_EQ(m_Objects.FindObject(999), &m_Me);
    m_Objects.RegisterUserMob(999, &form);
    EXPECT_EQ(m_Objects.FindObject(999), &form);
    m_Objects.UnregisterUserMob(999);
    m_Objects.UnregisterUserMob(5);
    EXPECT_EQ(m_Objects.FindObject(5), m_Objects.FindMonster(5));
    // Announcing a known NPC again makes no second one.
    EXPECT_EQ(m_Objects.CreateNpc(8, 4, 4, 0), 0);
    EXPECT_EQ(m_Objects.GetNpcCount(), 2);
}

TEST_F(ObjectManagerPasses, UpdateAndLightingPassesSkipNothingButTheDead)
{
    ASSERT_EQ(m_Objects.ReadNpcTable(BuildNfc({NamedNpc("Smith", 0)})), 1);
    CRenderList list;
    g_pRenderList = &list;
    CLightList lights;
    g_pLightList = &lights;
    lights.Add(g_dwFrameTime, CellCenterX(5), 0, CellCenterZ(5), 255, 128, 0, 2000);

    m_Objects.CreatePlayer(1, 5, 5, 0, "p");
    CMonster* pLiving = Spawn(2, 6, 6);
    CMonster* pDead = Spawn(3, 7, 7);
    pDead->m_wState |= GOSTATE_DEAD;
    pDead->m_dwDeathTime = g_dwFrameTime;
    ASSERT_EQ(m_Objects.CreateNpc(4, 8, 8, 0), 1);
    CNpc* pNpc = m_Objects.FindNpc(4);
    // A monster out of the own player's window queues itself but stays until the drain.
    CMonster* pFar = Spawn(5, 35, 35);  // the own player's window holds cells 0-29

    m_Objects.UpdateAll();  // the first frame starts every clip
    for (CGameObject* p : std::initializer_list<CGameObject*>{pLiving, pDead, pNpc}) p->m_bLightCount = 7;
    list.Reset();
    g_dwFrameTime += 500;
    m_Objects.UpdateAll();
    // The other player, the living monster, the dead one (it still fades) and the NPC are queued
    // for drawing.
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(pLiving->m_bCurFrame, 1);  // the idle clip: 2 frames in 1000 ms
    EXPECT_EQ(pFar->m_bRemoveMark, 1);
    EXPECT_EQ(m_Objects.GetMonsterCount(), 3);

    m_Objects.UpdateLightingAll();
    EXPECT_EQ(pLiving->m_bLightCount, 1);
    EXPECT_GT(pLiving->m_NearbyLights[0].m_fColor[0], pLiving->m_NearbyLights[0].m_fColor[2]);
    EXPECT_EQ(pNpc->m_bLightCount, 1);
    EXPECT_EQ(pDead->m_bLightCount, 7);

    m_View.ProcessRemovals();
    EXPECT_EQ(m_Objects.FindMonster(5), nullptr);
    g_pLightList = nullptr;
    g_pRenderList = nullptr;
}

// Records the shadow quads drawn and the states they were drawn with.
class CShadowRecordingDevice : public IDirect3DDevice7 {
public:
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* v, DWORD vertexCount, const WORD* idx,
                                 DWORD indexCount, DWORD) override
    {
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(fvf, D3DFVF_VERTEX);
        EXPECT_EQ(vertexCount, 4u);
        EXPECT_EQ(std::vector<WORD>(idx, idx + indexCount), (std::vector<WORD>{2, 1, 0, 2, 3, 1}));
        DWORD blend = 0, z = 1, src = 0, dest = 0, ambient = 0;
        GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &blend);
        GetRenderState(D3DRENDERSTATE_ZENABLE, &z);
        GetRenderState(D3DRENDERSTATE_SRCBLEND, &src);
        GetRenderState(D3DRENDERSTATE_DESTBLEND, &dest);
        GetRenderState(D3DRENDERSTATE_AMBIENT, &ambient);
        EXPECT_EQ(blend, 1u);
        EXPECT_EQ(z, 0u);
        EXPECT_EQ(src, DWORD(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(dest, DWORD(D3DBLEND_INVSRCCOLOR));
        EXPECT_EQ(ambient, 0x505050u);
        m_Drawn.push_back(v);
        return D3D_OK;
    }
    std::vector<const void*> m_Drawn;
};

TEST_F(ObjectManagerPasses, ShadowPassDrawsEveryLivingObjectAndRestoresTheDepthTest)
{
    ASSERT_EQ(m_Objects.ReadNpcTable(BuildNfc({NamedNpc("Smith", 0)})), 1);
    CGraphics graphics(1024, 768, 16, GF_WINDOWED);
    auto* pDevice = new CShadowRecordingDevice();
    graphics.m_pDevice = pDevice;  // released with the graphics
    g_pGraphics = &graphics;

    CMonster* pLiving = Spawn(2, 6, 6);
    CMonster* pDead = Spawn(3, 7, 7);
    pDead->m_wState |= GOSTATE_DEAD;
    ASSERT_EQ(m_Objects.CreateNpc(4, 8, 8, 0), 1);
    m_Me.m_wState |= GOSTATE_DEAD;  // the own player's shadow is drawn all the same
    m_Objects.RenderShadows();
    EXPECT_EQ(pDevice->m_Drawn, (std::vector<const void*>{m_Me.m_WorldShadow, pLiving->m_WorldShadow,
                                                          m_Objects.FindNpc(4)->m_WorldShadow}));
    DWORD blend = 1, z = 0;
    pDevice->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &blend);
    pDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &z);
    EXPECT_EQ(blend, 0u);
    EXPECT_EQ(z, 1u);
    // The quad lies on the ground under the monster, as large as its model says.
    EXPECT_FLOAT_EQ(pLiving->m_WorldShadow[3].x - pLiving->m_WorldShadow[0].x, 60.0f);
    EXPECT_FLOAT_EQ(pLiving->m_WorldShadow[0].y, pLiving->GetHeight() + 0.5f);

    g_pGraphics = nullptr;
}

}  // namespace
