#pragma once
// The current map: the tile grid with heights and per-vertex light, the cell grid every walking,
// path-finding, line-of-sight and placement rule reads, the tile and water textures, the visible
// tile and cell windows, the picked cell and the map-name banner. Answers height and cell queries
// for the whole world, draws the ground and performs the map change and the teleport.
//
// World geometry: a tile is 60 x 60 units, a cell 2 x 2 tiles (120 x 120). Vertex (i, j) lies at
// x = 60 i, z = -60 j; cell (x, y) covers x 120x .. 120x+120 and z -120y-120 .. -120y.

#include "platform/d3ddevice.h"
#include "platform/d3dtypes.h"
#include "platform/ddraw.h"

#include <cstdint>
#include <string>
#include <vector>

class CByteReader;

constexpr int TILE_SIZE = 60;
constexpr int CELL_SIZE = 120;
constexpr int SECTOR_CELLS = 16;
constexpr uint8_t GROUND_WATER = 5;
constexpr DWORD BANNER_DURATION_MS = 7000;

#pragma pack(push, 1)
struct TerrainTile {
    uint16_t m_wTexture;  // into the pack's tile textures
    uint8_t m_bDraw;      // 0: never drawn
    uint8_t m_bUnused;
};
static_assert(sizeof(TerrainTile) == 4);

struct MapCell {
    uint8_t m_bZone;       // 1-based into the map's zone list, 0 none
    uint8_t m_bBlocked;    // non-zero: nobody stands or walks here; exactly 1 also blocks sight
    uint8_t m_bOccupancy;  // characters standing on the cell
    uint8_t m_bGround;     // 5 water
};
static_assert(sizeof(MapCell) == 4);
#pragma pack(pop)

// The light of one vertex, rebuilt every frame by the scene lighting and raised by map and
// dynamic lights; each component 0-1.
struct VertexLight {
    float r, g, b;
};

// Pre-lit tile vertex: position, colour, one texture (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct TileVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(TileVertex) == 24);

enum TileCorner { CORNER_NW = 0, CORNER_NE = 1, CORNER_SW = 2, CORNER_SE = 3 };

struct TileRenderRecord {
    uint16_t m_wTexture;
    uint8_t m_bDraw;
    uint32_t m_dwVertex[4];  // vertex-grid indices NW, NE, SW, SE
    TileVertex m_Vertices[4];
};

// A window on a grid; right and bottom are exclusive.
struct TerrainWindow {
    int32_t left, top, right, bottom;
};

// Everything a map change touches outside the terrain, in the order it does. The program's
// services call the real objects (doing nothing for those that do not exist); tests install
// recorders.
class IMapChangeServices {
public:
    virtual ~IMapChangeServices() = default;
    virtual void PlaceOwnPlayerAtOrigin() = 0;
    virtual void ReleaseLightingHold() = 0;
    virtual void SetLightingPreset(int nPreset) = 0;
    virtual void ClearPlayers() = 0;
    virtual void ClearMonsters() = 0;
    virtual void ClearNpcs() = 0;
    virtual void ClearLandItems() = 0;
    virtual void ClearMonsterEffects() = 0;
    virtual void ClearSkillEffects() = 0;
    virtual void ClearPointEffects() = 0;
    virtual void SetPathGridSize(int nWidth, int nHeight) = 0;
    virtual void LoadNpcTable(const char* pszBaseName) = 0;
    virtual void StopAllSounds() = 0;
    virtual void PlayMusic(int nTrack) = 0;
    virtual void CloseMessageBox() = 0;
    virtual int GetWorldPhase() = 0;  // the account's world phase (bits 0-2 of its state)
    virtual void SetWeather(int nType) = 0;
    virtual void SetPlacementPending() = 0;
    // The teleport's own steps around the map change.
    virtual void StoreAccountMap(int nRegion, int nMap) = 0;
    virtual void ClearHeldButtons() = 0;
    virtual void SetOwnPlayerCell(int nX, int nY) = 0;
    virtual void SetOwnPlayerTilePosition(int nX, int nY) = 0;
    virtual void ChangeMiniMap(int nRegion, int nMap) = 0;
    virtual void EndOwnPlayerWalk() = 0;
};

extern IMapChangeServices* g_pMapChangeServices;

// The banner prefix of region x 10 + map ("./MapData/Fsf1"), null when the map has none.
const char* GetBannerPrefix(int nRegion, int nMap);

class CTerrain {
public:
    CTerrain();
    ~CTerrain();
    CTerrain(const CTerrain&) = delete;
    CTerrain& operator=(const CTerrain&) = delete;

    // Reads every file of the map (folder "MapData"), builds the map objects and the tile meshes.
    // 0 when a file that exists is damaged: the map is then left empty. Missing files leave their
    // parts empty and are no failure.
    int Load(const char* pszBaseName);
    void Clear();
    void BuildTileMeshes();
    void KeepConnectionAlive();

    float GetHeight(float fX, float fZ) const;
    float GetCellHeight(int nX, int nY) const;
    float GetCellEdgeHeight(int nX, int nY, int nSide) const;
    // The cell; a blocked empty cell for one outside the grid.
    const MapCell& GetCell(int nX, int nY) const;
    // The cell to change (occupancy); null outside the grid.
    MapCell* GetCellPtr(int nX, int nY);
    bool IsCellInside(int nX, int nY) const { return nX >= 0 && nY >= 0 && nX < m_nCellWidth && nY < m_nCellHeight; }
    uint8_t GetCellZone(int nX, int nY) const { return GetCell(nX, nY).m_bZone; }
    uint8_t GetCellBlocked(int nX, int nY) const { return GetCell(nX, nY).m_bBlocked; }
    uint8_t GetCellGround(int nX, int nY) const { return GetCell(nX, nY).m_bGround; }
    int HasLineOfSight(int nX0, int nY0, int nX1, int nY1) const;

    // Vertex helpers of the grids (row-major, m_nVertexRow per row).
    bool IsVertexInside(int i, int j) const { return i >= 0 && j >= 0 && i <= m_nWidth && j <= m_nHeight && !m_Heights.empty(); }
    size_t VertexIndex(int i, int j) const { return size_t(j) * size_t(m_nVertexRow) + size_t(i); }
    float GetVertexHeight(int i, int j) const { return IsVertexInside(i, j) ? m_Heights[VertexIndex(i, j)] : 0.0f; }
    // The vertices of the visible tile window: columns left..right-1, rows top..bottom-1.
    TerrainWindow GetVisibleVertexWindow() const;

    void UpdateVisibleArea();
    // Visible windows from a camera eye x, eye height and target z (what UpdateVisibleArea reads).
    void ComputeVisibleWindows(float fEyeX, float fEyeHeight, float fTargetZ);
    int PickCell(const D3DVECTOR& vDirection, const D3DVECTOR& vOrigin);
    static int IntersectTriangle(const D3DVECTOR& vOrigin, const D3DVECTOR& vDirection, const D3DVECTOR& vU,
                                 const D3DVECTOR& vV, const D3DVECTOR& vW);

    void Render(IDirect3DDevice7* pDevice);
    void RenderBanner();
    void RenderCellDebug(IDirect3DDevice7* pDevice, int bShowBlocked);
    // The banner's alpha at t ms after its start: 255 (no blending) while fully shown.
    static int GetBannerAlpha(DWORD dwElapsed);

    // 0 when region and map name no map of the map table (nothing changes then), or when the map's
    // files are damaged (the map is left empty; the change itself is complete).
    int ChangeMap(int nRegion, int nMap);
    int Teleport(int nRegion, int nMap, int nX, int nY);

    bool IsLoaded() const { return m_bLoaded != 0; }
    int GetWaterFrameCount(int nFile) const { return int(nFile ? m_WaterTextures1.size() : m_WaterTextures.size()); }
    IDirectDrawSurface7* GetWaterFrame(int nFile, int nFrame) const;
    int GetTileTextureCount() const { return int(m_TileTextures.size()); }

    float m_fCameraTileZ;  // camera target z / 60
    float m_fCameraTileX;  // camera eye x / 60
    std::vector<float> m_Heights;                // (W+1) x (H+1)
    std::vector<float> m_LoadGrids[3];           // read and dropped when the tile meshes are built
    std::vector<VertexLight> m_VertexLight;      // (W+1) x (H+1)
    std::vector<float> m_BaseLight;              // (W+1) x (H+1) shade factors of the light map
    char m_szPackName[30];
    int32_t m_nWidth;       // W tiles
    int32_t m_nHeight;      // H tiles
    int32_t m_nCellWidth;   // CW = W / 2
    int32_t m_nCellHeight;  // CH = H / 2
    int32_t m_nVertexRow;   // W + 1
    int32_t m_nCellRow;     // CW + 1
    std::vector<TerrainTile> m_Tiles;  // load only
    std::vector<MapCell> m_Cells;      // CW x CH
    std::vector<IDirectDrawSurface7*> m_WaterTextures;   // "WaterTexture.tex" frames
    std::vector<IDirectDrawSurface7*> m_WaterTextures1;  // "WaterTexture1.tex" frames
    std::vector<IDirectDrawSurface7*> m_TileTextures;
    TerrainWindow m_TileWindow;
    TerrainWindow m_CellWindow;
    int32_t m_nPickedCell;  // y x CW + x, -1 none
    int32_t m_nPickedX;
    int32_t m_nPickedY;
    D3DMATERIAL7 m_GroundMaterial;
    D3DMATERIAL7 m_SecondMaterial;
    std::vector<TileRenderRecord> m_TileRecords;  // W x H
    uint16_t m_wStripIndices[4];
    uint8_t m_bViewStep;
    uint8_t m_bRegion;
    uint8_t m_bMap;
    IDirectDrawSurface7* m_pBanner[2];  // left, right
    int m_bBannerActive;
    int32_t m_nBannerEnd;
    D3DLIGHT7 m_Light;
    int m_bLoaded;
    DWORD m_dwLastAlive;           // tick count of the last TSMSG_ALIVE of a load
    DWORD m_dwLastCharacterAlive;  // g_dwFrameTime of the last TSMSG_CHARACTER_ALIVE of a load

private:
    // The map's files as read, checked before anything of the old map is replaced. Each reader
    // answers why it refused its file (null when it is whole or missing).
    struct MapLoad;
    const char* LoadBmf(MapLoad& load, CByteReader& r);
    const char* LoadTileTextures(MapLoad& load, CByteReader& r);
    const char* LoadStaticModels(MapLoad& load, CByteReader& r);
    const char* LoadAnimatedModels(MapLoad& load, CByteReader& r);
    const char* LoadStaticBounds(MapLoad& load, CByteReader& r);
    const char* LoadAnimatedBounds(MapLoad& load, CByteReader& r);
    const char* LoadLightMap(MapLoad& load, CByteReader& r);
    const char* LoadWaterTexture(MapLoad& load, CByteReader& r);
    const char* LoadWaterTexture1(MapLoad& load, CByteReader& r);
    const char* CheckReferences(const MapLoad& load) const;
    void CommitLoad(MapLoad& load);
    void ReleaseTextures(std::vector<IDirectDrawSurface7*>& textures);
    void ReleaseBanner();
    void LoadBanner();
};

extern CTerrain* g_pTerrain;

// max(|x1 - x0|, |y1 - y0|)
int GetCellDistance(int nX0, int nY0, int nX1, int nY1);
