/*
 * Holds the other players, monsters and NPCs under their server ids and runs the per-frame passes
 * over them. An announcement either makes an object or, for an id still present, takes back its
 * pending removal. UpdateAll, UpdateLightingAll and RenderShadows walk the same three maps,
 * players first. Monster forms sit in a separate map of unowned pointers, which the light and
 * shadow passes visit on their own and FindObject searches first. The rest draws guild marks from
 * cell sheets, copies model dimensions and tests the mouse ray against boxes.
 */
#include "world/objects/ObjectManager.h"

#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "ui/UIRoomMng.h"
#include "world/items/ItemTable.h"
#include "world/map/Terrain.h"
#include "world/objects/GameObject.h"
#include "world/objects/Monster.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/Npc.h"
#include "world/objects/OtherPlayer.h"

#include <algorithm>

CObjectManager* g_pObjectManager = nullptr;

// Two triangles over the four shadow-quad vertices.
const uint16_t CObjectManager::s_awShadowIndices[SHADOW_INDEX_COUNT] = {2, 1, 0, 2, 3, 1};

namespace {

constexpr const char* SHADOW_TEXTURE = "Interface\\Shadow.dat";
constexpr const char* GUILD_INNER_IMAGE = "Interface\\GuildIn.dat";
constexpr const char* GUILD_OUTER_IMAGE = "Interface\\GuildOut.dat";
constexpr DWORD SHADOW_AMBIENT = 0x505050;

// Taking the pointer by reference and nulling it makes a second call harmless. That happens when
// Release is followed by the destructor, as both go through ReleaseImages.
void ReleaseSurface(IDirectDrawSurface7*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// An off-screen image keyed by the key colour of its file.
IDirectDrawSurface7* LoadKeyedImage(const char* pszFile)
{
    IDirectDrawSurface7* pSurface = nullptr;
    int w = 0, h = 0;
    // A failed load gives null, and DrawGuildCells then leaves that part of the mark out.
    return g_pGraphics->LoadImage(pszFile, &pSurface, &w, &h, 1, 1) ? pSurface : nullptr;
}

}  // namespace

CObjectManager::CObjectManager()
{
    // The light needs no device, so it is set up before the display check. Without g_pGraphics the
    // three image pointers stay null.
    InitLight(&m_DefaultLight, D3DLIGHT_DIRECTIONAL, 0.0f, -1.0f, 1.0f);
    m_DefaultLight.dcvDiffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    m_DefaultLight.dcvAmbient = {0.3f, 0.3f, 0.3f, 0.0f};
    if (!g_pGraphics) return;
    g_pGraphics->LoadKeyedTexture(SHADOW_TEXTURE, &m_pShadowTexture);
    m_pGuildInner = LoadKeyedImage(GUILD_INNER_IMAGE);
    m_pGuildOuter = LoadKeyedImage(GUILD_OUTER_IMAGE);
}

CObjectManager::~CObjectManager()
{
    // Objects release their models through the manager: they go before the model tables.
    ClearPlayers();
    ClearMonsters();
    ClearNpcs();
    ReleaseImages();
}

void CObjectManager::ReleaseImages()
{
    ReleaseSurface(m_pGuildInner);
    ReleaseSurface(m_pGuildOuter);
    ReleaseSurface(m_pShadowTexture);
}

void CObjectManager::Release()
{
    ReleaseImages();
    ClearPlayers();
    ClearMonsters();
    ClearNpcs();
    ReleaseModels();
    m_NpcTable.clear();
    m_bHasNpcTable = false;
}

// The erase count is 0 or 1. Erasing destroys the object through its unique_ptr, so pointers
// handed out by the Find methods die with it. Calling this from inside a ForEach callback on the
// object being visited would pull the map entry from under the loop.
int CObjectManager::RemovePlayer(int32_t nId) { return int(m_Players.erase(nId)); }
int CObjectManager::RemoveMonster(int32_t nId) { return int(m_Monsters.erase(nId)); }
int CObjectManager::RemoveNpc(int32_t nId) { return int(m_Npcs.erase(nId)); }
void CObjectManager::ClearPlayers()
{
    m_Players.clear();
    // Emptying the players also empties the UI room manager, including when this runs from Release
    // or the destructor.
    if (g_pUIRoomMng) g_pUIRoomMng->DeleteAll();
}
void CObjectManager::ClearMonsters() { m_Monsters.clear(); }
void CObjectManager::ClearNpcs() { m_Npcs.clear(); }

CGameObject* CObjectManager::CreatePlayer(int32_t nId, int nTileX, int nTileY, uint8_t bKind, const char* pszName)
{
    bool bKnown = false;
    // For a known id the lambda is not run: the tile, kind and name of this call are ignored and
    // the existing object comes back with only its removal mark cleared.
    return Announce(m_Players, nId, bKnown,
                    [&] { return std::make_unique<COtherPlayer>(uint32_t(nId), nTileX, nTileY, bKind, pszName); });
}

int CObjectManager::CreateMonster(int32_t nId, int nTileX, int nTileY, uint8_t bKind, int bNoAppearEffect,
                                  uint8_t bLevel, int nGrade, uint8_t bForm)
{
    bool bKnown = false;
    Announce(m_Monsters, nId, bKnown, [&] {
        return std::make_unique<CMonster>(OT_MONSTER, uint32_t(nId), nTileX, nTileY, bKind, bNoAppearEffect, bLevel,
                                          nGrade, bForm);
    });
    return 1;
}

CGameObject* CObjectManager::FindObject(int32_t nId) const
{
    // A form is registered under its player's object id, so while it is registered this search
    // returns the form and not the player. The map holds raw pointers, so a form has to be
    // unregistered before it is deleted.
    if (const auto it = m_UserMobs.find(nId); it != m_UserMobs.end()) return it->second;
    if (g_pMyPlayer && g_pMyPlayer->m_dwObjectId == uint32_t(nId)) return g_pMyPlayer;
    if (CGameObject* p = FindPlayer(nId)) return p;
    if (CGameObject* p = FindMonster(nId)) return p;
    return FindNpc(nId);
}

template <class F> void CObjectManager::ForEachObject(F&& f) const
{
    // Dead objects are visited too; the lighting and shadow passes test GOSTATE_DEAD themselves,
    // while UpdateAll does not.
    ForEach(m_Players, f);
    ForEach(m_Monsters, f);
    ForEach(m_Npcs, f);
}

void CObjectManager::UpdateAll()
{
    // An update may queue its own removal but never deletes: the maps stay as they are.
    ForEachObject([](CGameObject& o) { o.Update(); });
}

void CObjectManager::UpdateLightingAll()
{
    if (g_pMyPlayer) g_pMyPlayer->UpdateLighting();
    // A transformed player leaves its light to its form.
    for (const auto& [nId, pForm] : m_UserMobs)
        if (!(pForm->m_wState & GOSTATE_DEAD)) pForm->UpdateLighting();
    ForEachObject([](CGameObject& o) {
        if (!(o.m_wState & GOSTATE_DEAD)) o.UpdateLighting();
    });
}

void CObjectManager::RenderShadows()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice) return;
    if (const D3DMATERIAL7* pMaterial = g_pItemTable ? g_pItemTable->GetMaterial(0) : nullptr)
        pDevice->SetMaterial(pMaterial);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, SHADOW_AMBIENT);
    // With slot 1 off, the default directional light in slot 0 is the one set up here for the
    // quads, whatever lights an actor used before.
    pDevice->LightEnable(1, FALSE);
    pDevice->SetLight(0, &m_DefaultLight);
    pDevice->LightEnable(0, TRUE);
    // The quads are drawn without a depth test, so the ground they lie on cannot cut into them.
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    // The result is source * (1 - source alpha) + destination * (1 - source colour). A black texel
    // with full alpha therefore leaves the ground as it is, and a brighter one darkens it.
    pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_INVSRCALPHA);
    pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    pDevice->SetTexture(0, m_pShadowTexture);
    // The quads are in world space.
    D3DMATRIX identity;
    MatrixIdentity(&identity);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    // The own player's shadow whatever its state.
    if (g_pMyPlayer) g_pMyPlayer->RenderShadow();
    for (const auto& [nId, pForm] : m_UserMobs) pForm->RenderShadow();
    ForEachObject([](CGameObject& o) {
        if (!(o.m_wState & GOSTATE_DEAD)) o.RenderShadow();
    });
    // Only blending and the depth test are put back. The blend factors, ambient, light 0, texture
    // and identity world matrix stay set, so later drawing has to set its own.
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
}

void CObjectManager::DrawGuildCells(int nX, int nY, int nSize, uint8_t bInner, uint8_t bOuter)
{
    IDirectDrawSurface7* pBack = g_pGraphics ? g_pGraphics->GetBackBuffer() : nullptr;
    if (!pBack) return;
    struct Cell {
        IDirectDrawSurface7* pImage;
        int nColumn, nRow;
    };
    // Outer cell: column bits 0-4, row bits 5-7; inner cell: column bits 0-2, row bits 3-7.
    const Cell cells[2] = {{m_pGuildOuter, bOuter & 0x1F, bOuter >> 5}, {m_pGuildInner, bInner & 0x07, bInner >> 3}};
    // The outer mark comes first so that the inner one lies on top. For example, bOuter 0x65 gives
    // column 5, row 3, and bInner 0x1D also gives column 5, row 3.
    for (const Cell& c : cells) {
        if (!c.pImage) continue;
        // Cells are 39 pixels apart but 38 wide, which leaves out the one-pixel gap between them:
        // column 5 covers x 195 up to 233, row 3 covers y 117 up to 155.
        RECT src{c.nColumn * GUILD_CELL_PITCH, c.nRow * GUILD_CELL_PITCH, c.nColumn * GUILD_CELL_PITCH + GUILD_CELL_SIZE,
                 c.nRow * GUILD_CELL_PITCH + GUILD_CELL_SIZE};
        if (nSize == GUILD_CELL_PITCH) {
            // Cell for cell; the copy clips itself to the screen.
            g_pGraphics->BltFast(nX, nY, c.pImage, &src, 1);
            continue;
        }
        RECT to{nX, nY, nX + nSize, nY + nSize};
        // A stretched mark that lies wholly off the screen is skipped before the blit.
        if (to.right <= 0 || to.bottom <= 0 || to.left >= g_pGraphics->m_wWidth || to.top >= g_pGraphics->m_wHeight)
            continue;
        pBack->Blt(&to, c.pImage, &src, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    }
}

void CObjectManager::DrawGuildMark(int nX, int nY, uint8_t bInner, uint8_t bOuter)
{
    DrawGuildCells(nX, nY, GUILD_CELL_PITCH, bInner, bOuter);
}

void CObjectManager::DrawGuildMarkLarge(int nX, int nY, uint8_t bInner, uint8_t bOuter)
{
    DrawGuildCells(nX, nY, GUILD_MARK_LARGE, bInner, bOuter);
}

int CObjectManager::GetModelDimensions(uint8_t bType, uint8_t bKind, float* pOut) const
{
    const float* pDimensions = nullptr;
    // A kind beyond the table leaves pDimensions null. The generic lambda serves all three tables
    // because their model types share the member m_afDimensions.
    auto of = [bKind, &pDimensions](const auto& models) {
        if (bKind < models.size()) pDimensions = models[bKind].m_afDimensions;
    };
    switch (bType) {
    case OT_MONSTER:
    case OT_USER_MOB: of(m_MonsterModels); break;
    case OT_NPC: of(m_NpcModels); break;
    case OT_MY_PLAYER:
    case OT_OTHER_PLAYER: of(m_CharacterModels); break;
    default: break;
    }
    // The output is zeroed before the check, so a caller that ignores the result still reads
    // defined values. pOut must have room for MODEL_DIMENSION_COUNT floats.
    std::fill(pOut, pOut + MODEL_DIMENSION_COUNT, 0.0f);
    if (!pDimensions) return 0;
    std::copy(pDimensions, pDimensions + MODEL_DIMENSION_COUNT, pOut);
    return 1;
}

int CObjectManager::RayHitsTriangle(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c)
{
    // The same one-sided test the ground pick uses.
    return g_pMouse ? CTerrain::IntersectTriangle(g_pMouse->m_vPickOrigin, g_pMouse->m_vPickDir, a, b, c) : 0;
}

int CObjectManager::HitTestBox(const D3DVECTOR* pCorners)
{
    // The top, then the four sides; the bottom is never seen from above.
    static const int kTriangles[10][3] = {{4, 7, 5}, {7, 4, 6}, {0, 5, 1}, {5, 0, 4}, {1, 7, 3},
                                          {7, 1, 5}, {3, 6, 2}, {6, 3, 7}, {2, 4, 0}, {4, 2, 6}};
    // Each triple's corner order decides which side can be hit, because the test is one-sided;
    // swapping two corners would turn that face inward. The first hit ends the search, so nothing
    // tells which face it was.
    for (const auto& tri : kTriangles)
        if (RayHitsTriangle(pCorners[tri[0]], pCorners[tri[1]], pCorners[tri[2]])) return 1;
    return 0;
}
