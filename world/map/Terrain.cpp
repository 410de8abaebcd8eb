/*
 * Holds one loaded map as vertex heights, tiles to draw and coarser cells, two tiles on a side,
 * for walking, sight and picking; rows run toward negative z. Teleport and ChangeMap swap maps:
 * they empty the world, clear and load the terrain, then set up path grid, sound, weather and
 * banner, reaching other objects through g_pMapChangeServices. BuildTileMeshes turns the loaded
 * tiles into ready vertices for Render. UpdateVisibleArea derives the tile and cell windows from
 * the camera; Render and PickCell work from them, so it has to run before either finds anything.
 */
#include "world/map/Terrain.h"

#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "fx/skill/SkillEffectList.h"
#include "net/loginroad.h"
#include "platform/clock.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/hud/MessageBox.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/map/MapObjectManager.h"
#include "world/map/PathFinder.h"
#include "world/map/Weather.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

CTerrain* g_pTerrain = nullptr;

namespace {

// What a map change reaches in the rest of the program; each object may not exist yet.
class CProgramMapChangeServices : public IMapChangeServices {
public:
    void PlaceOwnPlayerAtOrigin() override
    {
        if (g_pMyPlayer) g_pMyPlayer->SetPosition(0.0f, 0.0f, 0.0f);
    }
    void ReleaseLightingHold() override
    {
        if (g_pSceneLighting) g_pSceneLighting->ReleaseHold();
    }
    void SetLightingPreset(int nPreset) override
    {
        if (g_pSceneLighting) g_pSceneLighting->SetPreset(nPreset);
    }
    void ClearPlayers() override
    {
        if (g_pObjectManager) g_pObjectManager->ClearPlayers();
    }
    void ClearMonsters() override
    {
        if (g_pObjectManager) g_pObjectManager->ClearMonsters();
    }
    void ClearNpcs() override
    {
        if (g_pObjectManager) g_pObjectManager->ClearNpcs();
    }
    void ClearLandItems() override
    {
        if (g_pItemTable) g_pItemTable->ClearLandItems();
    }
    void ClearMonsterEffects() override
    {
        if (g_pMonsterEffectList) g_pMonsterEffectList->Clear();
    }
    void ClearSkillEffects() override
    {
        if (g_pSkillEffectList) g_pSkillEffectList->Clear();
    }
    void ClearPointEffects() override
    {
        if (g_pPointEffectList) g_pPointEffectList->Clear();
    }
    void SetPathGridSize(int nWidth, int nHeight) override
    {
        if (g_pPathFinder) g_pPathFinder->SetGridSize(nWidth, nHeight);
    }
    void LoadNpcTable(const char* pszBaseName) override
    {
        if (g_pObjectManager) g_pObjectManager->LoadNpcTable(pszBaseName);
    }
    void StopAllSounds() override
    {
        if (g_pSoundManager) g_pSoundManager->StopAll();
    }
    void PlayMusic(int nTrack) override
    {
        if (g_pSoundManager) g_pSoundManager->PlayMusic(nTrack);
    }
    void CloseMessageBox() override
    {
        if (g_pMessageBox) g_pMessageBox->Close();
    }
    int GetWorldPhase() override { return g_pAccountInfo ? g_pAccountInfo->m_byWorldTime & 7 : 0; }
    void SetWeather(int nType) override
    {
        if (g_pWeather) g_pWeather->SetType(nType);
    }
    void SetPlacementPending() override
    {
        if (g_pAccountInfo) g_pAccountInfo->m_byWorldEntryPhase = 1;
    }
    void StoreAccountMap(int nRegion, int nMap) override
    {
        if (!g_pAccountInfo) return;
        g_pAccountInfo->m_byRegion = BYTE(nRegion);
        g_pAccountInfo->m_byMap = BYTE(nMap);
    }
    void ClearHeldButtons() override
    {
        if (g_pMouse) g_pMouse->ClearHeldButtons();
    }
    void SetOwnPlayerCell(int nX, int nY) override
    {
        if (g_pMyPlayer) g_pMyPlayer->SetCell(nX, nY);
    }
    void SetOwnPlayerTilePosition(int nX, int nY) override
    {
        if (g_pMyPlayer) g_pMyPlayer->SetTilePosition(nX, nY);
    }
    void ChangeMiniMap(int nRegion, int nMap) override
    {
        if (g_pUIWndMng) g_pUIWndMng->m_MiniMap.ChangeMap(nRegion, nMap);
    }
    void EndOwnPlayerWalk() override
    {
        if (!g_pMyPlayer) return;
        // The steps still listed are cells of the map just left, so flag, list and action end
        // together.
        g_pMyPlayer->m_bStepping = 0;
        g_pMyPlayer->m_StepList.Clear();
        g_pMyPlayer->EndAction();
    }
};

CProgramMapChangeServices s_ProgramServices;

// The cell answered for every cell outside the grid: nobody stands there and it hides sight.
const MapCell kOutsideCell = {0, 1, 0, 0};

constexpr int BANNER_REGIONS = 2;
constexpr int BANNER_MAPS = 10;
// Ten entries per region, indexed region x 10 + map: region 1, map 2 is entry 12. Null marks a map
// without a banner.
const char* const kBannerPrefixes[BANNER_REGIONS * BANNER_MAPS] = {
    "./MapData/Fsf1", "./MapData/Fsf2", "./MapData/Fsf3", "./MapData/Fsf4", "./MapData/Fsf5",
    "./MapData/Fsf6", "./MapData/Fsf7", "./MapData/Fsf8", "./MapData/Fsd1", "./MapData/Fsd1",
    "./MapData/Wsf1", "./MapData/Wsf2", "./MapData/Wsf3", "./MapData/Wsf4", "./MapData/Wsf5",
    "./MapData/Wsf6", "./MapData/Wsd1", nullptr,          nullptr,          nullptr,
};

D3DMATERIAL7 GreyMaterial(float fDiffuse, float fAmbient, float fSpecular)
{
    D3DMATERIAL7 m{};
    m.dcvDiffuse = {fDiffuse, fDiffuse, fDiffuse, 1.0f};
    m.dcvAmbient = {fAmbient, fAmbient, fAmbient, 1.0f};
    m.dcvSpecular = {fSpecular, fSpecular, fSpecular, 1.0f};
    return m;
}

// Height of the plane through p with normal n at (x, z).
float PlaneHeight(const D3DVECTOR& p, const D3DVECTOR& n, float fX, float fZ)
{
    if (n.y == 0.0f) return p.y;
    // Solves n . (q - p) = 0 for q's height, so neither the length nor the sign of n matters. With
    // p = (0, 10, 0), n = (-1, 1, 0) and x = 5 the height is 10 + 5 = 15.
    return p.y - (n.x * (fX - p.x) + n.z * (fZ - p.z)) / n.y;
}

D3DVECTOR PlaneNormal(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c)
{
    D3DVECTOR e1, e2, n;
    Vec3Subtract(&e1, &b, &a);
    Vec3Subtract(&e2, &c, &a);
    Vec3Cross(&n, &e1, &e2);
    Vec3Normalize(&n, &n);
    return n;
}

uint32_t LightColor(const VertexLight& l)
{
    // A channel above 1 saturates instead of spilling into its neighbour: 0.5 gives 127, 1.2 gives
    // 255. Alpha is full.
    auto channel = [](float f) { return uint32_t(std::clamp(int(255.0f * f), 0, 255)); };
    return 0xFF000000u | channel(l.r) << 16 | channel(l.g) << 8 | channel(l.b);
}

}  // namespace

// ChangeMap and Teleport use this without a null test, so a replacement must always be a live
// object.
IMapChangeServices* g_pMapChangeServices = &s_ProgramServices;

const char* GetBannerPrefix(int nRegion, int nMap)
{
    if (nRegion < 0 || nRegion >= BANNER_REGIONS || nMap < 0 || nMap >= BANNER_MAPS) return nullptr;
    return kBannerPrefixes[nRegion * BANNER_MAPS + nMap];
}

int GetCellDistance(int nX0, int nY0, int nX1, int nY1)
{
    // A diagonal step counts as one: from (2, 3) to (5, 4) is 3.
    return std::max(std::abs(nX1 - nX0), std::abs(nY1 - nY0));
}

// Starts as an empty map: no heights and no cells, so the height, cell and pick queries give their
// out-of-map answers until a load.
CTerrain::CTerrain()
    : m_fCameraTileZ(0.0f),
      m_fCameraTileX(0.0f),
      m_szPackName{},
      m_nWidth(0),
      m_nHeight(0),
      m_nCellWidth(0),
      m_nCellHeight(0),
      m_nVertexRow(0),
      m_nCellRow(0),
      m_TileWindow{},
      m_CellWindow{},
      m_nPickedCell(-1),
      m_nPickedX(0),
      m_nPickedY(0),
      m_GroundMaterial(GreyMaterial(0.35f, 1.0f, 1.0f)),
      m_SecondMaterial(GreyMaterial(0.7f, 0.7f, 0.7f)),
      m_wStripIndices{0, 1, 2, 3},
      m_bViewStep(5),
      m_bRegion(0),
      m_bMap(0),
      m_pBanner{},
      m_bBannerActive(0),
      m_nBannerEnd(0),
      m_Light{},
      m_bLoaded(0),
      m_dwLastAlive(0),
      m_dwLastCharacterAlive(0)
{
    InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, 0.0f, 1.0f);
    m_Light.dcvDiffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Light.dcvAmbient = {0.3f, 0.3f, 0.3f, 1.0f};
}

CTerrain::~CTerrain() { Clear(); }

void CTerrain::ReleaseTextures(std::vector<IDirectDrawSurface7*>& textures)
{
    for (IDirectDrawSurface7* p : textures)
        if (p) p->Release();
    textures.clear();
}

void CTerrain::ReleaseBanner()
{
    for (IDirectDrawSurface7*& p : m_pBanner)
        if (p) {
            p->Release();
            p = nullptr;
        }
}

// m_bRegion and m_bMap stay as they are: ChangeMap sets them before this call and LoadBanner reads
// them after it.
void CTerrain::Clear()
{
    m_Heights.clear();
    for (auto& grid : m_LoadGrids) grid.clear();
    m_VertexLight.clear();
    m_BaseLight.clear();
    m_Tiles.clear();
    m_Cells.clear();
    m_TileRecords.clear();
    ReleaseTextures(m_WaterTextures);
    ReleaseTextures(m_WaterTextures1);
    ReleaseTextures(m_TileTextures);
    // The terrain deletes the global manager itself; the null keeps UpdateVisibleArea from using
    // it until a new one is set.
    if (g_pMapObjectManager) {
        delete g_pMapObjectManager;
        g_pMapObjectManager = nullptr;
    }
    ReleaseBanner();
    m_bBannerActive = 0;
    m_szPackName[0] = 0;
    m_nWidth = m_nHeight = m_nCellWidth = m_nCellHeight = m_nVertexRow = m_nCellRow = 0;
    m_TileWindow = m_CellWindow = TerrainWindow{};
    m_nPickedCell = -1;
    m_nPickedX = m_nPickedY = 0;
    m_bViewStep = 5;
    m_bLoaded = 0;
}

// Consumes its input: m_Tiles is freed at the end, so a second call on the same map would find too
// few tiles and drop the finished records.
void CTerrain::BuildTileMeshes()
{
    const size_t nTiles = size_t(m_nWidth) * size_t(m_nHeight);
    // Built once per load, from the load's tiles; without them there is nothing to build.
    if (m_Tiles.size() < nTiles || m_Heights.size() < size_t(m_nVertexRow) * size_t(m_nHeight + 1)) {
        m_TileRecords.clear();
        return;
    }
    m_TileRecords.assign(nTiles, TileRenderRecord{});
    for (int r = 0; r < m_nHeight; ++r) {
        KeepConnectionAlive();
        for (int c = 0; c < m_nWidth; ++c) {
            const size_t t = size_t(r) * size_t(m_nWidth) + size_t(c);
            TileRenderRecord& rec = m_TileRecords[t];
            rec.m_wTexture = m_Tiles[t].m_wTexture;
            rec.m_bDraw = m_Tiles[t].m_bDraw;
            // Corner order NW, NE, SW, SE suits the triangle strip: its triangles 0-1-2 and 1-2-3
            // meet on the NE-SW diagonal, the same split GetHeight uses.
            const int aCol[4] = {c, c + 1, c, c + 1};
            const int aRow[4] = {r, r, r + 1, r + 1};
            for (int k = 0; k < 4; ++k) {
                rec.m_dwVertex[k] = uint32_t(VertexIndex(aCol[k], aRow[k]));
                TileVertex& v = rec.m_Vertices[k];
                v.x = float(TILE_SIZE * aCol[k]);
                v.y = m_Heights[rec.m_dwVertex[k]];
                v.z = float(-TILE_SIZE * aRow[k]);
                v.color = 0xFFFFFFFF;
                v.u = float(k & 1);
                v.v = float(k >> 1);
            }
        }
    }
    // Swapping with an empty vector gives the memory back. m_Heights stays, since GetHeight and
    // PickCell still read it.
    for (auto& grid : m_LoadGrids) std::vector<float>().swap(grid);
    std::vector<TerrainTile>().swap(m_Tiles);
}

void CTerrain::KeepConnectionAlive()
{
    const DWORD dwNow = GetTickCount();
    if (dwNow - m_dwLastAlive > 5000) {
        m_dwLastAlive = dwNow;
        SendAliveMsg();
    }
    if (g_dwFrameTime - m_dwLastCharacterAlive > 8000) {
        m_dwLastCharacterAlive = g_dwFrameTime;
        SendCharacterAliveMsg();
    }
}

float CTerrain::GetHeight(float fX, float fZ) const
{
    // Truncation is toward zero, so a point less than one tile west or north of the grid still
    // counts as tile 0 and its plane is extended there.
    const int i = int(fX) / TILE_SIZE;
    const int j = int(fZ) / -TILE_SIZE;
    if (i < 0 || j < 0 || i >= m_nWidth || j >= m_nHeight || m_Heights.empty()) return 0.0f;
    auto corner = [&](int ci, int cj) {
        return D3DVECTOR{float(TILE_SIZE * ci), m_Heights[VertexIndex(ci, cj)], float(-TILE_SIZE * cj)};
    };
    const D3DVECTOR nw = corner(i, j), ne = corner(i + 1, j), sw = corner(i, j + 1), se = corner(i + 1, j + 1);
    // The tile's diagonal runs NE-SW; which half answers depends on x alone.
    if (fX > float(TILE_SIZE * i) + 30.0f) return PlaneHeight(ne, PlaneNormal(ne, se, sw), fX, fZ);
    return PlaneHeight(nw, PlaneNormal(nw, ne, sw), fX, fZ);
}

float CTerrain::GetCellHeight(int nX, int nY) const
{
    if (!IsCellInside(nX, nY)) return 0.0f;
    // A cell spans vertices 2n to 2n + 2 on each axis, so the odd one is its centre: cell (3, 2)
    // gives vertex (7, 5).
    return GetVertexHeight(2 * nX + 1, 2 * nY + 1);
}

float CTerrain::GetCellEdgeHeight(int nX, int nY, int nSide) const
{
    // Border vertex offsets by direction code: N, NW, W, SW, S, SE, E, NE.
    static const int kDx[8] = {1, 0, 0, 0, 1, 2, 2, 2};
    static const int kDy[8] = {0, 0, 1, 2, 2, 2, 1, 0};
    if (!IsCellInside(nX, nY) || nSide < 0 || nSide > 7) return 0.0f;
    // Side 4 (S) of cell (3, 2) is vertex (7, 6), which is also side 0 (N) of cell (3, 3):
    // neighbours agree at their common edge.
    return GetVertexHeight(2 * nX + kDx[nSide], 2 * nY + kDy[nSide]);
}

const MapCell& CTerrain::GetCell(int nX, int nY) const
{
    if (!IsCellInside(nX, nY) || m_Cells.empty()) return kOutsideCell;
    return m_Cells[size_t(nY) * size_t(m_nCellWidth) + size_t(nX)];
}

MapCell* CTerrain::GetCellPtr(int nX, int nY)
{
    if (!IsCellInside(nX, nY) || m_Cells.empty()) return nullptr;
    return &m_Cells[size_t(nY) * size_t(m_nCellWidth) + size_t(nX)];
}

// Steps one cell at a time along the longer axis and uses an integer error term to decide when the
// shorter one moves. Cells outside the grid count as blocked, so a far end outside it is never in
// sight. With equal ends only the skipped start is visited and the answer is 1.
int CTerrain::HasLineOfSight(int nX0, int nY0, int nX1, int nY1) const
{
    const int dx = std::abs(nX1 - nX0), dy = std::abs(nY1 - nY0);
    // Walks the major axis upward, the minor one stepping toward the far end. Every cell of the
    // line is tested but the caller's start, also when the ends were swapped for the walk.
    auto walk = [&](int a0, int b0, int a1, int b1, int da, int db, bool bXMajor) {
        const bool bSwapped = a0 > a1;
        if (bSwapped) {
            std::swap(a0, a1);
            std::swap(b0, b1);
        }
        const int nStep = b1 > b0 ? 1 : (b1 < b0 ? -1 : 0);
        const int nSkip = bSwapped ? a1 : a0;
        // d above 0 means the minor axis is due. From (0, 0) to (4, 1) d starts at -2 and goes 0,
        // 2, -4, -2, so b moves at a = 3 and the cells tested are (1, 0), (2, 0), (3, 1) and (4,
        // 1).
        int d = 2 * db - da;
        int b = b0;
        for (int a = a0; a <= a1; ++a) {
            if (a > a0) {
                if (d > 0) {
                    b += nStep;
                    d += 2 * (db - da);
                } else {
                    d += 2 * db;
                }
            }
            if (a == nSkip) continue;
            const int x = bXMajor ? a : b, y = bXMajor ? b : a;
            if (GetCell(x, y).m_bBlocked == 1) return 0;
        }
        return 1;
    };
    if (dx > dy) return walk(nX0, nY0, nX1, nY1, dx, dy, true);
    return walk(nY0, nX0, nY1, nX1, dy, dx, false);
}

TerrainWindow CTerrain::GetVisibleVertexWindow() const
{
    if (m_Heights.empty()) return TerrainWindow{};
    return TerrainWindow{m_TileWindow.left, m_TileWindow.top, std::min(m_TileWindow.right + 1, m_nVertexRow),
                         std::min(m_TileWindow.bottom + 1, m_nHeight + 1)};
}

void CTerrain::ComputeVisibleWindows(float fEyeX, float fEyeHeight, float fTargetZ)
{
    const float tx = fEyeX / TILE_SIZE, tz = fTargetZ / TILE_SIZE;
    m_fCameraTileX = tx;
    m_fCameraTileZ = tz;
    TerrainWindow& t = m_TileWindow;
    // Close to the right edge the 23 columns are laid against it. With 100 tiles, tx 50 gives left
    // 38 and right 61, while tx 90 gives 77 and 100.
    if (int(tx) + 13 > m_nWidth)
        t.left = std::max(m_nWidth - 23, 0);
    else
        t.left = std::max(int(tx - 12.5f), 0) + 1;
    t.right = std::min(t.left + 23, m_nWidth);
    // Rows grow toward negative z, hence the sign. With 100 rows and tz -50 the window is 36 to
    // 55, reaching farther north of the target than south.
    if (11 - int(tz) > m_nHeight)
        t.top = std::max(m_nHeight - 19, 0);
    else
        t.top = std::max(int(-tz - 14.73f), 0) + 1;
    t.bottom = std::min(t.top + 19, m_nHeight);
    if (fEyeHeight != 0.0f) {
        // A lower eye sees less ground. At height 604 u is 0 and columns 38-61 widen to 37-63; at
        // 406 u is 3 and they shrink to 40-60.
        const int u = int(604.0f - fEyeHeight) / 66;
        t.left = std::max(t.left + u - 1, 0);
        t.right = std::min(t.right + 2 - u, m_nWidth);
        t.top = std::max(t.top + u - 2, 0);
        t.bottom = std::min(t.bottom + 3 - u, m_nHeight);
    }
    // Two tiles make a cell, and one cell is added on each side: tiles 40-60 become cells 19-31.
    m_CellWindow.left = std::max((t.left >> 1) - 1, 0);
    m_CellWindow.right = std::min((t.right >> 1) + 1, m_nCellWidth);
    m_CellWindow.top = std::max((t.top >> 1) - 1, 0);
    m_CellWindow.bottom = std::min((t.bottom >> 1) + 1, m_nCellHeight);
}

void CTerrain::UpdateVisibleArea()
{
    if (g_pCamera) ComputeVisibleWindows(g_pCamera->m_vEye.x, g_pCamera->m_vEye.y, g_pCamera->m_vTarget.z);
    if (g_pMapObjectManager) g_pMapObjectManager->UpdateVisibleSectors();
}

int CTerrain::IntersectTriangle(const D3DVECTOR& vOrigin, const D3DVECTOR& vDirection, const D3DVECTOR& vU,
                                const D3DVECTOR& vV, const D3DVECTOR& vW)
{
    D3DVECTOR e1, e2, p, t, q;
    Vec3Subtract(&e1, &vV, &vU);
    Vec3Subtract(&e2, &vW, &vU);
    Vec3Cross(&p, &vDirection, &e2);
    const float det = Vec3Dot(&e1, &p);
    // Rejects rays parallel to the triangle and those meeting its back, so corner order matters:
    // PickCell lists corners so that a ray coming down from above gives a positive det.
    if (det < 0.0001f) return 0;
    Vec3Subtract(&t, &vOrigin, &vU);
    const float u = Vec3Dot(&t, &p);
    // u and v are left scaled by det and compared with it, which saves the division. The answer is
    // hit or miss, without a distance.
    if (u < 0.0f || u > det) return 0;
    Vec3Cross(&q, &t, &e1);
    const float v = Vec3Dot(&vDirection, &q);
    if (v < 0.0f || u + v > det) return 0;
    return 1;
}

// Tests blocks of 5 x 5 cells as two large triangles first and goes through single cells only in a
// block that was hit; the first cell hit in scan order wins. On a miss it returns -1 while
// m_nPickedX and m_nPickedY keep their old values, so callers go by the return value or
// m_nPickedCell.
int CTerrain::PickCell(const D3DVECTOR& vDirection, const D3DVECTOR& vOrigin)
{
    m_nPickedCell = -1;
    if (m_Heights.empty()) return -1;
    // A cell corner (cx, cy) is vertex (2 cx, 2 cy); corners past the grid take the last vertex.
    auto corner = [&](int cx, int cy) {
        const int i = std::min(2 * cx, m_nWidth), j = std::min(2 * cy, m_nHeight);
        return D3DVECTOR{float(CELL_SIZE * cx), m_Heights[VertexIndex(i, j)], float(-CELL_SIZE * cy)};
    };
    auto quadHit = [&](int x0, int y0, int nSize) {
        const D3DVECTOR nw = corner(x0, y0), ne = corner(x0 + nSize, y0), sw = corner(x0, y0 + nSize),
                        se = corner(x0 + nSize, y0 + nSize);
        return IntersectTriangle(vOrigin, vDirection, nw, ne, sw) || IntersectTriangle(vOrigin, vDirection, ne, se, sw);
    };
    const TerrainWindow& w = m_CellWindow;
    for (int by = w.top; by < w.bottom; by += 5)
        for (int bx = w.left; bx < w.right; bx += 5) {
            if (!quadHit(bx, by, 5)) continue;
            // Goes one row and one column past the block, since the real ground can meet the ray
            // beyond the edge of the flattened block.
            for (int y = by; y <= by + 5 && y < m_nCellHeight; ++y)
                for (int x = bx; x <= bx + 5 && x < m_nCellWidth; ++x)
                    if (quadHit(x, y, 1)) {
                        m_nPickedCell = y * m_nCellWidth + x;
                        m_nPickedX = x;
                        m_nPickedY = y;
                        return m_nPickedCell;
                    }
        }
    return -1;
}

IDirectDrawSurface7* CTerrain::GetWaterFrame(int nFile, int nFrame) const
{
    const auto& frames = nFile ? m_WaterTextures1 : m_WaterTextures;
    return nFrame >= 0 && size_t(nFrame) < frames.size() ? frames[size_t(nFrame)] : nullptr;
}

void CTerrain::Render(IDirect3DDevice7* pDevice)
{
    if (!pDevice || m_TileRecords.empty()) return;
    // The tiles are in world space; the last object of the previous frame left its own matrix.
    D3DMATRIX identity;
    MatrixIdentity(&identity);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    pDevice->SetMaterial(&m_GroundMaterial);
    pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    // With an incomplete light grid the vertices keep the colours they have, white from
    // BuildTileMeshes.
    const bool bLit = m_VertexLight.size() == m_Heights.size();
    for (int r = m_TileWindow.top; r < m_TileWindow.bottom; ++r)
        for (int c = m_TileWindow.left; c < m_TileWindow.right; ++c) {
            TileRenderRecord& rec = m_TileRecords[size_t(r) * size_t(m_nWidth) + size_t(c)];
            if (!rec.m_bDraw) continue;
            pDevice->SetTexture(0, rec.m_wTexture < m_TileTextures.size() ? m_TileTextures[rec.m_wTexture] : nullptr);
            if (bLit)
                for (int k = 0; k < 4; ++k) rec.m_Vertices[k].color = LightColor(m_VertexLight[rec.m_dwVertex[k]]);
            pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                          rec.m_Vertices, 4, m_wStripIndices, 4, 0);
        }
    pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
}

int CTerrain::GetBannerAlpha(DWORD dwElapsed)
{
    // 1020 is 4 x 255, so alpha climbs at a rate that reaches 255 in a quarter of the duration and
    // falls at the same rate at the end. The upper bound on the second test keeps the unsigned
    // difference from wrapping; past the end 255 comes back.
    if (dwElapsed < 1750) return int(dwElapsed * 1020 / BANNER_DURATION_MS);
    if (dwElapsed > 5250 && dwElapsed <= BANNER_DURATION_MS)
        return int((BANNER_DURATION_MS - dwElapsed) * 1020 / BANNER_DURATION_MS);
    return 255;
}

void CTerrain::RenderBanner()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->m_pDevice : nullptr;
    // Light 0 is set before the banner test, so each call does this even with no banner showing.
    if (pDevice) {
        pDevice->SetLight(0, &m_Light);
        pDevice->LightEnable(0, TRUE);
        pDevice->LightEnable(1, FALSE);
    }
    if (!m_bBannerActive) return;
    // The clock starts at the first draw, not at the map change, so loading does not use up the
    // banner's time; 0 means not started.
    if (m_nBannerEnd == 0) m_nBannerEnd = int32_t(g_dwFrameTime + BANNER_DURATION_MS);
    if (DWORD(m_nBannerEnd) < g_dwFrameTime) {
        ReleaseBanner();
        m_bBannerActive = 0;
        return;
    }
    if (!pDevice) return;
    // Time since that first draw: the end lies one duration after it, so the first frame gives 0.
    const DWORD dwElapsed = g_dwFrameTime - DWORD(m_nBannerEnd) + BANNER_DURATION_MS;
    const int nAlpha = GetBannerAlpha(dwElapsed);
    const bool bBlend = dwElapsed < 1750 || dwElapsed > 5250;
    if (bBlend) g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, DWORD(nAlpha) << 24 | 0xFFFFFF);
    struct BannerVertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    const float aLeft[2] = {256.0f, 511.0f}, aRight[2] = {512.0f, 768.0f};
    for (int h = 0; h < 2; ++h) {
        if (!m_pBanner[h]) continue;
        const BannerVertex quad[4] = {
            {aLeft[h], 256.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f},
            {aRight[h], 256.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 0.0f},
            {aLeft[h], 511.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 1.0f},
            {aRight[h], 511.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f},
        };
        pDevice->SetTexture(0, m_pBanner[h]);
        pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, 0);
    }
    if (bBlend) g_pGraphics->EndAlphaBlend();
}

void CTerrain::RenderCellDebug(IDirect3DDevice7* /*pDevice*/, int bShowBlocked)
{
    if (!g_pGraphics || !g_pCamera || m_Cells.empty()) return;
    for (int y = m_CellWindow.top; y < m_CellWindow.bottom; ++y)
        for (int x = m_CellWindow.left; x < m_CellWindow.right; ++x) {
            float fX = float(CELL_SIZE * x + 60), fY = 10.0f;
            if (FAILED(g_pCamera->WorldToScreen(&fX, &fY, float(-CELL_SIZE * y - 60)))) continue;
            const MapCell& cell = GetCell(x, y);
            g_pGraphics->PrintText(g_pGraphics->GetBackBuffer(), int(fX), int(fY), bShowBlocked ? 0x00FF00 : 0xFFFFFF,
                                   PRINTTEXT_TRANSPARENT, "%d", bShowBlocked ? cell.m_bBlocked : cell.m_bOccupancy);
        }
}

void CTerrain::LoadBanner()
{
    ReleaseBanner();
    const char* pszPrefix = GetBannerPrefix(m_bRegion, m_bMap);
    if (!pszPrefix || !g_pGraphics) return;
    static const char* const kSuffix[2] = {".nm1", ".nm2"};
    for (int h = 0; h < 2; ++h) {
        const std::string path = std::string(pszPrefix) + kSuffix[h];
        int nWidth = 0, nHeight = 0;
        // A half that fails to load stays null and RenderBanner leaves it out.
        if (!g_pGraphics->LoadTexture(path.c_str(), &m_pBanner[h], &nWidth, &nHeight)) m_pBanner[h] = nullptr;
    }
}

int CTerrain::ChangeMap(int nRegion, int nMap)
{
    const MapInfo* pInfo = g_pConfig ? g_pConfig->GetMapInfo(nRegion, nMap) : nullptr;
    // Checked before anything is touched, so a refused change leaves the current map as it was.
    if (!pInfo) {
        WriteLog(nullptr, 1, "Map change to region %d map %d refused: no such map\n", nRegion, nMap);
        return 0;
    }
    IMapChangeServices& s = *g_pMapChangeServices;
    m_bRegion = uint8_t(nRegion);
    m_bMap = uint8_t(nMap);
    s.PlaceOwnPlayerAtOrigin();

    s.ReleaseLightingHold();
    // Presets are stored one higher: 0 leaves the lighting as it is, 3 selects preset 2.
    if (pInfo->byLighting) s.SetLightingPreset(pInfo->byLighting - 1);

    s.ClearPlayers();
    s.ClearMonsters();
    s.ClearNpcs();
    s.ClearLandItems();
    s.ClearMonsterEffects();
    s.ClearSkillEffects();
    s.ClearPointEffects();

    Clear();
    // A failed load does not stop the change: the steps below still run and the caller gets Load's
    // result at the end.
    const int bLoaded = Load(pInfo->szBaseName);

    // Has to follow the load, which sets the size. The path grid counts cells, so 200 x 160 tiles
    // make 100 x 80.
    s.SetPathGridSize(m_nWidth / 2, m_nHeight / 2);
    s.LoadNpcTable(pInfo->szBaseName);
    s.StopAllSounds();
    s.PlayMusic(int16_t(pInfo->wMusic));
    s.CloseMessageBox();
    // Region 1 has its map's weather only in world phase 4; in the other phases type 0 is set.
    if (nRegion == 1)
        s.SetWeather(s.GetWorldPhase() == 4 ? pInfo->byWeather : 0);
    else
        s.SetWeather(pInfo->byWeather);
    s.SetPlacementPending();

    // Set after Clear, which switches the banner off; the zero end time lets RenderBanner start
    // the clock.
    m_bBannerActive = 1;
    m_nBannerEnd = 0;
    LoadBanner();
    return bLoaded;
}

int CTerrain::Teleport(int nRegion, int nMap, int nX, int nY)
{
    // ChangeMap refuses such a map as well, but by then the account's map and the player's cell
    // would already have changed.
    if (!g_pConfig || !g_pConfig->GetMapInfo(nRegion, nMap)) {
        WriteLog(nullptr, 1, "Teleport to region %d map %d refused: no such map\n", nRegion, nMap);
        return 0;
    }
    IMapChangeServices& s = *g_pMapChangeServices;
    s.StoreAccountMap(nRegion, nMap);
    s.ClearHeldButtons();
    s.SetOwnPlayerCell(nX, nY);
    const int bLoaded = ChangeMap(nRegion, nMap);
    // ChangeMap moves the player to the origin, so the position is set only after it.
    s.SetOwnPlayerTilePosition(nX, nY);
    // Clear emptied the windows; until they are computed again Render and PickCell find nothing on
    // the new map.
    UpdateVisibleArea();
    s.ChangeMiniMap(nRegion, nMap);
    s.EndOwnPlayerWalk();
    return bLoaded;
}
