// The readers of a map's files. Everything is read and checked into a staging record first; only
// a whole map replaces the terrain, so a damaged file leaves an empty map and nothing half-built.

#include "world/map/Terrain.h"

#include "platform/bytereader.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Image.h"
#include "world/map/Light.h"
#include "world/map/MapObjectManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* MAP_FOLDER = "MapData";
constexpr int32_t MAP_MAX_TILES = 4096;  // per side; cell coordinates must fit a path step's int16
constexpr int TILE_TEXTURE_SIDE = 64;
// Counted in 16-bit words, not bytes: 64 x 64 = 4096 words, so a tile texture takes 8192 bytes in
// the pack.
constexpr size_t TILE_TEXTURE_WORDS = size_t(TILE_TEXTURE_SIDE) * TILE_TEXTURE_SIDE;
// One template byte, three skipped bytes and three 4-byte floats. It must match the reads in
// LoadLightMap, where it limits the light count before the list is resized.
constexpr size_t LIGHT_RECORD_SIZE = 16;

// Texture data held in plain memory until CommitLoad, so a map that is refused has created no
// surface that would need releasing.
struct PendingTexture {
    int32_t nWidth = 0, nHeight = 0;
    std::vector<uint16_t> words;
};

std::string MapPath(const std::string& name)
{
    return std::string(MAP_FOLDER) + "\\" + name;
}

// Reads the i32 count of a list whose records follow; a count of 0 or below is an empty list.
template <class T> bool ReadList(CByteReader& r, std::vector<T>& out)
{
    const int32_t n = r.I32();
    // Tested before n is used, because a file cut short at the count could otherwise pass as one
    // with an empty list.
    if (!r.Ok()) return false;
    if (n <= 0) {
        out.clear();
        return true;
    }
    return r.ReadArray(n, out);
}

// Texture header and run data of a pack model: i32 width, height, word count (the words come
// after the model's geometry).
const char* ReadTextureSize(CByteReader& r, PendingTexture& t, int32_t* pnWords)
{
    t.nWidth = r.I32();
    t.nHeight = r.I32();
    *pnWords = r.I32();
    // One test covers the three reads above, so it relies on the reader staying failed after the
    // first read that runs short.
    if (!r.Ok()) return "texture header";
    // A side of 0 passes here; MakeRleTexture later answers null for it and the model is kept
    // without a texture.
    if (t.nWidth < 0 || t.nHeight < 0 || t.nWidth > DAT_MAX_SIDE || t.nHeight > DAT_MAX_SIDE) return "texture size";
    if (*pnWords < 0) return "texture length";
    return nullptr;
}

// Every index must be below nVertices, so a model without vertices is whole only when its index
// list is empty too.
const char* CheckIndices(const std::vector<uint16_t>& indices, size_t nVertices)
{
    for (uint16_t w : indices)
        if (w >= nVertices) return "vertex index";
    return nullptr;
}

// The box of the pack: half depth, width, half height, minimum x (centres come from the bounds).
void ReadPackBox(CByteReader& r, ModelBox& box)
{
    box.m_nHalfDepth = r.I32();
    box.m_nWidth = r.I32();
    box.m_nHalfHeight = r.I32();
    box.m_nMinX = r.I32();
    // These stay 0 when the map has no bounds file; otherwise ReadBounds overwrites the whole box.
    box.m_nCentreZ = box.m_nCentreY = 0;
}

// The bounds file stores no count: six i32 values are read per model, in the order of the pack's
// table. The pack must therefore be read first, and without models nothing is read and the file
// passes. The two centres sit among the other fields here, so the layout differs from ReadPackBox.
template <class Def> const char* ReadBounds(CByteReader& r, std::vector<Def>& models)
{
    for (Def& def : models) {
        ModelBox& b = def.m_Box;
        b.m_nHalfDepth = r.I32();
        b.m_nWidth = r.I32();
        b.m_nHalfHeight = r.I32();
        b.m_nCentreZ = r.I32();
        b.m_nMinX = r.I32();
        b.m_nCentreY = r.I32();
        if (!r.Ok()) return "bounds";
    }
    return nullptr;
}

// Null is a normal answer: without graphics, without run data, with a zero side or when creation
// fails, the model simply has no texture.
IDirectDrawSurface7* MakeRleTexture(const PendingTexture& t, uint16_t wKey)
{
    IDirectDrawSurface7* p = nullptr;
    if (!g_pGraphics || t.words.empty() || !t.nWidth || !t.nHeight) return nullptr;
    WORD key = wKey;
    if (!g_pGraphics->CreateTextureFromRle(t.words.data(), t.words.size(), t.nWidth, t.nHeight, &p, &key)) return nullptr;
    return p;
}

}  // namespace

// Lives on Load's stack and is filled file by file; later readers take their sizes from what
// earlier ones stored. An abandoned load is dropped with it.
struct CTerrain::MapLoad {
    bool bBmf = false;
    char szPackName[30] = {};
    int32_t nWidth = 0, nHeight = 0, nCellWidth = 0, nCellHeight = 0;
    std::vector<float> heights;
    std::vector<float> grids[3];
    std::vector<TerrainTile> tiles;
    std::vector<MapCell> cells;
    int32_t nSectorsX = 0, nSectorsY = 0;
    std::vector<MapSector> sectors;
    // Set from the surface types while placements are read: [0] asks for "WaterTexture.tex", [1]
    // for "WaterTexture1.tex".
    bool bWaterFlag[2] = {false, false};

    // True only once tile textures, static models and animated models have all been read;
    // CheckReferences tests tile and model indexes only then.
    bool bPack = false;
    std::vector<std::vector<uint16_t>> tileTextures;
    std::vector<StaticModelDef> staticModels;
    // Runs parallel to staticModels, entry i belonging to model i, as animatedTextures does to
    // animatedModels.
    std::vector<PendingTexture> staticTextures;
    std::vector<AnimatedModelDef> animatedModels;
    std::vector<PendingTexture> animatedTextures;

    bool bLightMap = false;
    std::vector<float> baseLight;
    std::vector<PendingTexture> water[2];
};

// Must run before the other readers: the light map takes its vertex count, sector count and
// reference lists from here, and the pack's name comes from this header.
const char* CTerrain::LoadBmf(MapLoad& m, CByteReader& r)
{
    r.FixedString(m.szPackName, sizeof m.szPackName);
    m.nWidth = r.I32();
    m.nHeight = r.I32();
    if (!r.Ok()) return "header";
    // A size of 0 is accepted. The upper limit also bounds the grids: 4096 x 4096 tiles need 4097
    // x 4097 vertices.
    if (m.nWidth < 0 || m.nHeight < 0 || m.nWidth > MAP_MAX_TILES || m.nHeight > MAP_MAX_TILES) return "map size";
    // Rounds down, so with an odd width of 101 tiles there are 50 cells and the last tile column
    // belongs to none.
    m.nCellWidth = m.nWidth / 2;
    m.nCellHeight = m.nHeight / 2;
    // Tiles share their corners, so each side has one vertex more than tiles: 100 x 80 tiles give
    // 101 x 81 = 8181 vertices.
    const int64_t nVertices = int64_t(m.nWidth + 1) * (m.nHeight + 1);
    if (!r.ReadArray(nVertices, m.heights)) return "height grid";
    for (auto& grid : m.grids)
        if (!r.ReadArray(nVertices, grid)) return "vertex grids";
    if (!r.ReadArray(int64_t(m.nWidth) * m.nHeight, m.tiles)) return "tiles";
    if (!r.ReadArray(int64_t(m.nCellWidth) * m.nCellHeight, m.cells)) return "cells";

    // Rounds up so that a partly filled sector still counts: 100 cells give (100 + 15) / 16 = 7
    // sectors, the last one 4 cells wide.
    m.nSectorsX = (m.nCellWidth + SECTOR_CELLS - 1) / SECTOR_CELLS;
    m.nSectorsY = (m.nCellHeight + SECTOR_CELLS - 1) / SECTOR_CELLS;
    m.sectors.resize(size_t(m.nSectorsX) * size_t(m.nSectorsY));
    // Taken once, so all animated placements of the map count their cycles from the same moment.
    const DWORD dwNow = GetTickCount();
    for (MapSector& s : m.sectors) {
        if (!ReadList(r, s.m_StaticPlacements)) return "static placements";
        if (!ReadList(r, s.m_AnimatedPlacements)) return "animated placements";
        if (!ReadList(r, s.m_EffectPlacements)) return "effect placements";
        for (const StaticObjectPlacement& p : s.m_StaticPlacements) {
            if (p.m_bSurfaceType >= SURFACE_TYPE_COUNT) return "surface type";
            // 15 and 16 draw with the first water frames like 1 and 18, yet keep the second set too.
            if (p.m_bSurfaceType == 1 || p.m_bSurfaceType == 18 || p.m_bSurfaceType == 15 || p.m_bSurfaceType == 16)
                m.bWaterFlag[0] = true;
            // Type 0 thus asks for neither file, 1 and 18 for the first only, 15 and 16 for both,
            // and the remaining types for the second only.
            if (p.m_bSurfaceType && p.m_bSurfaceType != 1 && p.m_bSurfaceType != 18) m.bWaterFlag[1] = true;
        }
        // The cycle runs as if it had started at the stored frame; a placement without frames
        // starts at frame 0 now.
        for (AnimatedObjectPlacement& p : s.m_AnimatedPlacements) {
            // Milliseconds per frame; the test avoids a division by zero. With a period of 1000, 8
            // frames and stored frame 3, a frame lasts 125 and the cycle start is set 375 before
            // now.
            const uint32_t dwFrame = p.m_bFrameCount ? p.m_dwPeriod / p.m_bFrameCount : 0;
            p.m_dwCycleStart = dwNow - dwFrame * p.m_bFrame;
        }
        // One list per placement, even if it stays empty. LoadLightMap walks exactly these lists
        // because the light file does not repeat their number.
        s.m_StaticLightRefs.resize(s.m_StaticPlacements.size());
        s.m_AnimatedLightRefs.resize(s.m_AnimatedPlacements.size());
    }
    m.bBmf = true;
    return nullptr;
}

const char* CTerrain::LoadTileTextures(MapLoad& m, CByteReader& r)
{
    const int32_t nCount = r.I32();
    // Dividing the bytes left, rather than multiplying the count, cannot overflow and refuses a
    // huge count before the resize: with 20000 bytes left at most 2 textures are accepted.
    if (!r.Ok() || nCount < 0 || uint64_t(nCount) > r.Remaining() / (TILE_TEXTURE_WORDS * 2)) return "tile textures";
    m.tileTextures.resize(size_t(nCount));
    for (auto& t : m.tileTextures)
        if (!r.ReadArray(int64_t(TILE_TEXTURE_WORDS), t)) return "tile textures";
    return nullptr;
}

namespace {

// A model table of the pack: i32 count, then per model its name, box and texture size, the
// geometry and flags of its kind (body), and the texture's run data.
template <class Def, class Body>
const char* ReadModels(CByteReader& r, std::vector<Def>& models, std::vector<PendingTexture>& textures, Body body)
{
    const int32_t nCount = r.I32();
    if (!r.Ok() || nCount < 0) return "model count";
    // Models are appended one at a time instead of resizing to nCount, so a wrong count fails at
    // the first model that is not there and not in one large allocation.
    for (int32_t i = 0; i < nCount; ++i) {
        Def def{};
        PendingTexture tex;
        int32_t nWords = 0;
        r.FixedString(def.m_szName, MODEL_NAME_SIZE);
        ReadPackBox(r, def.m_Box);
        if (const char* f = ReadTextureSize(r, tex, &nWords)) return f;
        // The body has to consume exactly the geometry and flags of its kind, because the texture
        // words are read from where it stops.
        if (const char* f = body(def)) return f;
        if (!r.ReadArray(nWords, tex.words)) return "model texture";
        // Both lists grow together, only after the model is complete, which keeps model i and
        // texture i paired for CommitLoad.
        models.push_back(std::move(def));
        textures.push_back(std::move(tex));
    }
    return nullptr;
}

}  // namespace

const char* CTerrain::LoadStaticModels(MapLoad& m, CByteReader& r)
{
    return ReadModels(r, m.staticModels, m.staticTextures, [&r](StaticModelDef& def) -> const char* {
        if (!r.ReadArray(r.I32(), def.m_Vertices)) return "static model vertices";
        if (!r.ReadArray(r.I32(), def.m_Indices)) return "static model indices";
        // The indices can be checked at once, as the vertices they refer to come before them in
        // the pack.
        if (const char* f = CheckIndices(def.m_Indices, def.m_Vertices.size())) return f;
        def.m_bFade = r.U8();
        def.m_bPick = r.U8();
        r.Skip(4);
        def.m_bPickMode = r.U8();
        def.m_wKey = r.U16();
        return nullptr;
    });
}

const char* CTerrain::LoadAnimatedModels(MapLoad& m, CByteReader& r)
{
    return ReadModels(r, m.animatedModels, m.animatedTextures, [&r](AnimatedModelDef& def) -> const char* {
        def.m_bFrameCount = r.U8();
        const int32_t nFrameVertices = r.I32();
        if (!r.Ok() || nFrameVertices < 0) return "animated model vertices";
        def.m_nFrameVertices = uint32_t(nFrameVertices);
        // The frames' vertices lie in one array: 8 frames of 50 vertices make 400 entries. Indices
        // address a single frame, so below they are held under 50, not 400.
        if (!r.ReadArray(int64_t(def.m_bFrameCount) * nFrameVertices, def.m_Vertices)) return "animated model vertices";
        if (!r.ReadArray(r.I32(), def.m_Indices)) return "animated model indices";
        // A model without frames has no vertex an index could reach.
        if (const char* f = CheckIndices(def.m_Indices, def.m_bFrameCount ? def.m_nFrameVertices : 0)) return f;
        def.m_bFade = r.U8();
        def.m_bPick = r.U8();
        // Static models skip 4 bytes and then read a pick mode; here all 5 are skipped, so the key
        // lies 7 bytes into the tail in both kinds.
        r.Skip(5);
        def.m_wKey = r.U16();
        return nullptr;
    });
}

const char* CTerrain::LoadStaticBounds(MapLoad& m, CByteReader& r)
{
    return ReadBounds(r, m.staticModels);
}

const char* CTerrain::LoadAnimatedBounds(MapLoad& m, CByteReader& r)
{
    return ReadBounds(r, m.animatedModels);
}

const char* CTerrain::LoadLightMap(MapLoad& m, CByteReader& r)
{
    // One factor per vertex with no count in the file, so the length comes from the height grid
    // already read.
    if (!r.ReadArray(int64_t(m.heights.size()), m.baseLight)) return "base light";
    // Each object's references: u8 n, then n - 1 records; the list keeps entry 1 only (entry 0
    // is the sun's, filled at run time), so n is held at 2 without reading past the records.
    auto readRefs = [&r](std::vector<std::vector<MapLightRef>>& lists) -> const char* {
        for (auto& refs : lists) {
            const uint8_t n = r.U8();
            if (!r.Ok()) return "light references";
            refs.clear();
            // With n at 0 or 1 no record follows and the list stays empty; with n at 4 three
            // records are read, the first is kept and the other two only move the reader on.
            for (int k = 1; k < n; ++k) {
                MapLightRef ref{};
                ref.m_sSector = r.I16();
                ref.m_sLight = r.I16();
                for (float& d : ref.m_fDirection) d = r.F32();
                if (!r.Ok()) return "light references";
                if (refs.empty()) refs.push_back(ref);
            }
        }
        return nullptr;
    };
    for (MapSector& s : m.sectors) {
        const int32_t nLights = r.I32();
        if (!r.Ok()) return "point light count";
        s.m_PointLights.clear();
        if (nLights > 0) {
            if (uint64_t(nLights) > r.Remaining() / LIGHT_RECORD_SIZE) return "point lights";
            s.m_PointLights.resize(size_t(nLights));
            for (CMapPointLight& l : s.m_PointLights) {
                l.m_bTemplate = r.U8();
                r.Skip(3);
                l.m_fX = r.F32();
                l.m_fHeight = r.F32();
                l.m_fZ = r.F32();
            }
        }
        // Static lists come before animated ones, sector by sector. An object's light may lie in a
        // sector not yet read, so the indexes are left to CheckReferences.
        if (const char* f = readRefs(s.m_StaticLightRefs)) return f;
        if (const char* f = readRefs(s.m_AnimatedLightRefs)) return f;
    }
    // Set only after the last sector, so CommitLoad never takes shade factors from a light map
    // that was refused.
    m.bLightMap = true;
    return nullptr;
}

namespace {

// Each frame carries its own size header, directly followed by its words. A count of 0 is valid
// and gives an empty set.
const char* ReadWaterFrames(CByteReader& r, std::vector<PendingTexture>& frames)
{
    const uint8_t nFrames = r.U8();
    if (!r.Ok()) return "water frame count";
    frames.resize(nFrames);
    for (PendingTexture& t : frames) {
        int32_t nWords = 0;
        if (const char* f = ReadTextureSize(r, t, &nWords)) return f;
        if (!r.ReadArray(nWords, t.words)) return "water frame";
    }
    return nullptr;
}

}  // namespace

const char* CTerrain::LoadWaterTexture(MapLoad& m, CByteReader& r)
{
    return ReadWaterFrames(r, m.water[0]);
}

const char* CTerrain::LoadWaterTexture1(MapLoad& m, CByteReader& r)
{
    return ReadWaterFrames(r, m.water[1]);
}

// Runs after all files are read, since these indexes cross from one file or sector to another. The
// stored indexes can then be used on the lists without a range test.
const char* CTerrain::CheckReferences(const MapLoad& m) const
{
    // Skipped without a pack, so a map whose pack is missing is not refused for naming textures
    // and models it cannot have.
    if (m.bPack) {
        for (const TerrainTile& t : m.tiles)
            if (t.m_bDraw && t.m_wTexture >= m.tileTextures.size()) return "tile texture index";
        for (const MapSector& s : m.sectors) {
            for (const StaticObjectPlacement& p : s.m_StaticPlacements)
                if (p.m_bModel >= m.staticModels.size()) return "static model index";
            for (const AnimatedObjectPlacement& p : s.m_AnimatedPlacements)
                if (p.m_bModel >= m.animatedModels.size()) return "animated model index";
        }
    }
    // Template indexes are checked against the map's templates; a map without any (no ".lcm")
    // keeps its lights, which then find no template.
    const size_t nTemplates = g_pLightTemplates && g_pLightTemplates->GetCount() ? g_pLightTemplates->GetCount() : SIZE_MAX;
    for (const MapSector& s : m.sectors) {
        for (const CMapPointLight& l : s.m_PointLights)
            if (l.m_bTemplate >= nTemplates) return "light template index";
        for (const auto* lists : {&s.m_StaticLightRefs, &s.m_AnimatedLightRefs})
            for (const auto& refs : *lists)
                for (const MapLightRef& ref : refs) {
                    // The sector has to be proved in range first, because the next test uses it to
                    // reach that sector's lights.
                    if (ref.m_sSector < 0 || size_t(ref.m_sSector) >= m.sectors.size()) return "light sector index";
                    if (ref.m_sLight < 0 || size_t(ref.m_sLight) >= m.sectors[size_t(ref.m_sSector)].m_PointLights.size())
                        return "light index";
                }
    }
    return nullptr;
}

// Has no way to report failure, so it may run only after CheckReferences has passed. It moves the
// lists out of m, which is spent afterwards.
void CTerrain::CommitLoad(MapLoad& m)
{
    std::memcpy(m_szPackName, m.szPackName, sizeof m_szPackName);
    m_nWidth = m.nWidth;
    m_nHeight = m.nHeight;
    m_nCellWidth = m.nCellWidth;
    m_nCellHeight = m.nCellHeight;
    // The row length VertexIndex multiplies by: on a map 10 tiles wide a row has 11 vertices, so
    // vertex (3, 2) is entry 2 x 11 + 3 = 25.
    m_nVertexRow = m.nWidth + 1;
    m_nCellRow = m.nCellWidth + 1;
    // The old windows could reach beyond a smaller new grid; all zero means empty, as right and
    // bottom are exclusive.
    m_TileWindow = m_CellWindow = TerrainWindow{};
    m_Heights = std::move(m.heights);
    for (int k = 0; k < 3; ++k) m_LoadGrids[k] = std::move(m.grids[k]);
    // Sized from m_Heights, so it must come after the move above; one VertexIndex then serves both
    // grids.
    m_VertexLight.assign(m_Heights.size(), VertexLight{0.0f, 0.0f, 0.0f});
    // Without a light map every vertex takes the preset's colour in full.
    if (m.bLightMap)
        m_BaseLight = std::move(m.baseLight);
    else
        m_BaseLight.assign(m_Heights.size(), 1.0f);
    m_Tiles = std::move(m.tiles);
    m_Cells = std::move(m.cells);

    // A new map replaces the model tables too; without a pack it has none.
    if (!g_pMapObjectManager) g_pMapObjectManager = new CMapObjectManager();
    CMapObjectManager& mgr = *g_pMapObjectManager;
    // Must come before the assignments below, which overwrite the old model tables together with
    // the texture pointers in them.
    mgr.Release();
    mgr.m_nSectorsX = m.nSectorsX;
    mgr.m_nSectorsY = m.nSectorsY;
    mgr.m_Sectors = std::move(m.sectors);
    mgr.m_StaticModels = std::move(m.staticModels);
    mgr.m_AnimatedModels = std::move(m.animatedModels);
    for (size_t i = 0; i < mgr.m_StaticModels.size(); ++i)
        mgr.m_StaticModels[i].m_pTexture = MakeRleTexture(m.staticTextures[i], mgr.m_StaticModels[i].m_wKey);
    for (size_t i = 0; i < mgr.m_AnimatedModels.size(); ++i)
        mgr.m_AnimatedModels[i].m_pTexture = MakeRleTexture(m.animatedTextures[i], mgr.m_AnimatedModels[i].m_wKey);

    ReleaseTextures(m_TileTextures);
    // Every slot starts null and keeps its place, so texture numbers stay valid even if a surface
    // is not created or there are no graphics.
    m_TileTextures.assign(m.tileTextures.size(), nullptr);
    if (g_pGraphics)
        for (size_t i = 0; i < m.tileTextures.size(); ++i)
            g_pGraphics->CreateTextureFromPixels(m.tileTextures[i].data(), TILE_TEXTURE_WORDS, TILE_TEXTURE_SIDE,
                                                 TILE_TEXTURE_SIDE, &m_TileTextures[i], 0, 0);

    std::vector<IDirectDrawSurface7*>* aWater[2] = {&m_WaterTextures, &m_WaterTextures1};
    for (int k = 0; k < 2; ++k) {
        ReleaseTextures(*aWater[k]);
        aWater[k]->assign(m.water[k].size(), nullptr);
        // The frame lists already have their size here, so GetWaterFrameCount answers the file's
        // count even without graphics.
        if (!g_pGraphics) continue;
        for (size_t i = 0; i < m.water[k].size(); ++i) {
            const PendingTexture& t = m.water[k][i];
            // A frame without words keeps its null slot, so the frames after it keep their
            // numbers.
            if (!t.words.empty())
                g_pGraphics->CreateTextureFromPixels(t.words.data(), t.words.size(), t.nWidth, t.nHeight,
                                                     &(*aWater[k])[i], 1, 1);
        }
    }
}

// Reads in order of dependence: the ".bmf" gives grid sizes and the pack's name, the pack gives
// the models that the bounds files fill in, and references are checked last. The first fault makes
// the remaining steps do nothing until the common exit.
int CTerrain::Load(const char* pszBaseName)
{
    m_bLoaded = 0;
    const std::string base = pszBaseName ? pszBaseName : "";
    MapLoad m;
    std::vector<uint8_t> bytes;
    const char* pszFault = nullptr;
    std::string file;
    // Reads one file with its reader; a file that does not open is skipped.
    auto readFile = [&](const std::string& name, auto reader) {
        // Keeps the first fault and its file name for the log, and lets the calls below follow
        // each other without testing in between.
        if (pszFault) return false;
        file = name;
        if (!ReadWholeFile(MapPath(name), bytes)) return false;
        CByteReader r(bytes.data(), bytes.size());
        pszFault = (this->*reader)(m, r);
        return pszFault == nullptr;
    };

    if (!readFile(base + ".bmf", &CTerrain::LoadBmf)) {
        // Answers 1 but leaves m_bLoaded at 0, so a caller that must know whether there is a map
        // has to ask IsLoaded.
        if (!pszFault) return 1;  // no ".bmf": an empty map
    }
    // Not read through readFile, because three readers share one file here: each goes on where the
    // one before it stopped, so their order is fixed.
    if (!pszFault && m.szPackName[0] && ReadWholeFile(MapPath(m.szPackName), bytes)) {
        file = m.szPackName;
        CByteReader r(bytes.data(), bytes.size());
        pszFault = LoadTileTextures(m, r);
        if (!pszFault) pszFault = LoadStaticModels(m, r);
        if (!pszFault) pszFault = LoadAnimatedModels(m, r);
        m.bPack = !pszFault;
    }
    readFile(base + ".obb", &CTerrain::LoadStaticBounds);
    readFile(base + ".abb", &CTerrain::LoadAnimatedBounds);
    // Goes straight into the shared templates instead of the staging record, and has to happen
    // before CheckReferences, which compares the lights with their count.
    if (!pszFault && g_pLightTemplates) g_pLightTemplates->Load(MapPath(base + ".lcm").c_str());
    readFile(base + ".pli", &CTerrain::LoadLightMap);
    // These names do not depend on the map, and each file is read only if some placement's surface
    // type needs it.
    if (m.bWaterFlag[0]) readFile("WaterTexture.tex", &CTerrain::LoadWaterTexture);
    if (m.bWaterFlag[1]) readFile("WaterTexture1.tex", &CTerrain::LoadWaterTexture1);
    if (!pszFault) {
        // A bad reference lies between files, so the log names the map's base name instead of the
        // file read last.
        file = base;
        pszFault = CheckReferences(m);
    }
    if (pszFault) {
        WriteLog(nullptr, 1, "Damaged map file %s (%s); the map stays empty\n", file.c_str(), pszFault);
        Clear();
        return 0;
    }

    // The order matters: CommitLoad creates the object manager if there is none, so BuildObjects
    // can be called without a test, and both build steps work on the committed data.
    CommitLoad(m);
    g_pMapObjectManager->BuildObjects();
    BuildTileMeshes();
    // Set last, so IsLoaded stays false while objects and meshes are being built.
    m_bLoaded = 1;
    return 1;
}
