// The map files read back through the terrain's loader: what each writer writes arrives in the
// terrain and the map object manager, and every damaged file leaves an empty map.

#include "tests/world/map/map_fixture.h"

#include "fx/engine/MapObjectEffect.h"
#include "platform/clock.h"
#include "tools/writers/lcm_writer.h"
#include "world/map/Light.h"

#include <cstring>

using namespace mapfiles;

namespace {

// Runs the terrain loader on files built in memory, so that the expected numbers can be traced to
// the MapFixture they came from. A test takes that fixture, may damage its records or its bytes,
// writes the result into MapData of a temporary directory and calls Load with this name, which the
// .bmf, .obb, .abb and .pli files share. The outcome is then read from the terrain and from
// g_pMapObjectManager, which a failed load leaves null.
constexpr const char* kName = "Test";

// A small map of every kind of record: W odd (5 x 4 tiles, so 2 x 2 cells and one sector).
struct MapFixture {
    BmfMap bmf;
    MapPack pack;
    std::vector<ModelBounds> staticBounds, animatedBounds;
    PliFile pli;
    std::vector<WaterFrame> water;

    MapFixture()
    {
        bmf.pack = "Test.pak";
        bmf.width = 5;
        bmf.height = 4;
        // Distinct for each of the 6 x 5 vertices, so a swapped axis or a wrong row length shows:
        // vertex (5, 4) gets 5 + 40 = 45.
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 5; ++i) bmf.heights.push_back(float(i + 10 * j));
        // Only tile 7 is not drawn. Textures alternate, so it also has texture 1, and at 5 tiles a
        // row it lies in row 1, column 2.
        for (int t = 0; t < 20; ++t) bmf.tiles.push_back({uint16_t(t % 2), uint8_t(t != 7)});
        // Row by row, each as zone, blocked, occupancy, ground: the second entry is cell (1, 0)
        // with blocked 1 and ground 5, the last is cell (1, 1) with zone 2.
        bmf.cells = {{1, 0, 0, 0}, {0, 1, 0, 5}, {0, 2, 3, 0}, {2, 0, 0, 5}};
        Sector s;
        StaticPlacement a, b;
        a.matrix = PlacementMatrix(100, 5, -100);
        a.surface = 2;
        a.model = 0;
        b.matrix = PlacementMatrix(200, 6, -150);
        b.surface = 18;
        b.model = 0;
        b.alpha = 128;
        s.statics = {a, b};
        AnimatedPlacement c;
        c.matrix = PlacementMatrix(50, 7, -200);
        c.period = 1000;
        c.frameCount = 10;
        c.frame = 3;
        c.model = 0;
        s.animated = {c};
        EffectPlacement e;
        e.matrix = PlacementMatrix(70, 8, -80);
        e.type = 4;
        s.effects = {e};
        bmf.sectors = {s};

        pack.tileTextures = {std::vector<uint16_t>(4096, 0x801F), std::vector<uint16_t>(4096, 0xFC00)};
        PackStaticModel sm;
        sm.name = "Box";
        AppendBox(sm.vertices, sm.indices, 10, 10, 10);
        sm.texture = {2, 1, {2, 0x00C1, 2, 0x7FFF, 0x001F}};
        sm.halfDepth = 5;
        sm.width = 10;
        sm.pick = 2;
        sm.pickMode = 3;
        sm.key = 0x1234;
        pack.statics = {sm};
        PackAnimatedModel am;
        am.name = "Flag";
        am.frameCount = 2;
        std::vector<uint16_t> idx;
        AppendBox(am.vertices, idx, 4, 4, 4);
        // Has to be read between the two boxes: after the first it is 24, the size of one frame,
        // and after the second it would be 48.
        am.frameVertices = int32_t(am.vertices.size());
        AppendBox(am.vertices, idx, 5, 5, 5);
        am.indices.assign(idx.begin(), idx.begin() + 36);
        am.pick = 1;
        am.key = 7;
        pack.animated = {am};
        staticBounds = {{11, 12, 13, 14, 15, 16}};
        animatedBounds = {{21, 22, 23, 24, 25, 26}};

        pli.baseLight.assign(30, 0.5f);
        PliSector ls;
        ls.lights = {{0, 10, 20, -30}, {1, 40, 50, -60}};
        // n = 0 and n = 4 (three records, only the first kept); the animated object n = 1.
        ls.statics = {PliObject{0, {}},
                      PliObject{4, {{0, 1, 0.1f, 0.2f, 0.3f}, {0, 0, 1, 1, 1}, {0, 0, 2, 2, 2}}}};
        ls.animated = {PliObject{1, {}}};
        pli.sectors = {ls};
        water = {{2, 1, {2, 0x00C1, 2, 0x1111, 0x2222}}, {1, 1, {1, 0x00C1, 1, 0x3333}}};
    }

    // DamagedFilesAreRefused and MissingFilesLeaveTheirPartsEmpty pick files by position, so the
    // order is fixed: 0 is the .bmf, 1 the pack, 2 and 3 the bounds, 4 the .pli, 5 and 6 the
    // water. The pack is stored under the name that the .bmf carries, so the two stay in step.
    std::vector<std::pair<std::string, Bytes>> Files() const
    {
        return {{std::string(kName) + ".bmf", BuildBmf(bmf)},
                {bmf.pack, BuildMapPack(pack)},
                {std::string(kName) + ".obb", BuildBounds(staticBounds)},
                {std::string(kName) + ".abb", BuildBounds(animatedBounds)},
                {std::string(kName) + ".pli", BuildPli(pli)},
                {"WaterTexture.tex", BuildWaterTexture(water)},
                {"WaterTexture1.tex", BuildWaterTexture(water)}};
    }
};

class MapFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pTerrain = &m_terrain;
        SetTestClock(50000);
    }
    void TearDown() override
    {
        m_terrain.Clear();
        g_pTerrain = nullptr;
        ClearTestClock();
    }
    // Files already in MapData stay there unless they are overwritten, so some tests remove the
    // directory between two sets. An ASSERT that fails in WriteMapData leaves only that helper:
    // the test is marked as failed but goes on.
    void Write(const std::vector<std::pair<std::string, Bytes>>& files) { WriteMapData(files); }
    void ExpectEmpty()
    {
        EXPECT_FALSE(m_terrain.IsLoaded());
        EXPECT_TRUE(m_terrain.m_Heights.empty());
        EXPECT_TRUE(m_terrain.m_Cells.empty());
        EXPECT_TRUE(m_terrain.m_TileRecords.empty());
        EXPECT_EQ(m_terrain.m_nWidth, 0);
        EXPECT_EQ(g_pMapObjectManager, nullptr);
    }

    CTempDir m_dir{true};
    CTerrain m_terrain;
};

TEST_F(MapFilesTest, EveryRecordArrives)
{
    const MapFixture f;
    Write(f.Files());
    ASSERT_EQ(m_terrain.Load(kName), 1);
    CTerrain& t = m_terrain;
    EXPECT_TRUE(t.IsLoaded());
    EXPECT_STREQ(t.m_szPackName, "Test.pak");
    EXPECT_EQ(t.m_nWidth, 5);
    EXPECT_EQ(t.m_nCellWidth, 2);  // the last tile column has no cell
    EXPECT_EQ(t.m_nCellHeight, 2);
    EXPECT_EQ(t.m_nVertexRow, 6);
    EXPECT_EQ(t.m_nCellRow, 3);
    EXPECT_EQ(t.GetVertexHeight(5, 4), 45.0f);
    EXPECT_EQ(t.GetCell(1, 0).m_bBlocked, 1);
    EXPECT_EQ(t.GetCell(1, 0).m_bGround, 5);
    EXPECT_EQ(t.GetCell(0, 1).m_bOccupancy, 3);
    EXPECT_EQ(t.GetCellZone(1, 1), 2);
    // Tile meshes built, the load-only grids dropped.
    ASSERT_EQ(t.m_TileRecords.size(), 20u);
    EXPECT_TRUE(t.m_Tiles.empty());
    EXPECT_TRUE(t.m_LoadGrids[0].empty());
    // Tiles are 60 units wide and z runs negative, so the south-east vertex (3, 2) is at x 3 * 60
    // = 180 and z -2 * 60 = -120, with height 3 + 20 = 23. The north-west vertex (2, 1) has index
    // 1 * 6 + 2 = 8 in rows of 6 vertices.
    const TileRenderRecord& r = t.m_TileRecords[7];  // row 1, column 2
    EXPECT_EQ(r.m_bDraw, 0);
    EXPECT_EQ(r.m_wTexture, 1);
    EXPECT_EQ(r.m_Vertices[CORNER_SE].x, 180.0f);
    EXPECT_EQ(r.m_Vertices[CORNER_SE].z, -120.0f);
    EXPECT_EQ(r.m_Vertices[CORNER_SE].y, 23.0f);
    EXPECT_EQ(r.m_Vertices[CORNER_NE].u, 1.0f);
    EXPECT_EQ(r.m_Vertices[CORNER_SW].v, 1.0f);
    EXPECT_EQ(r.m_dwVertex[CORNER_NW], 8u);
    EXPECT_EQ(t.m_BaseLight.size(), 30u);
    EXPECT_EQ(t.m_BaseLight[29], 0.5f);
    EXPECT_EQ(t.m_VertexLight.size(), 30u);
    EXPECT_EQ(t.GetTileTextureCount(), 2);
    // Surface type 18 asks for the first water frames, 2 for the second.
    EXPECT_EQ(t.GetWaterFrameCount(0), 2);
    EXPECT_EQ(t.GetWaterFrameCount(1), 2);

    ASSERT_NE(g_pMapObjectManager, nullptr);
    CMapObjectManager& mgr = *g_pMapObjectManager;
    EXPECT_EQ(mgr.m_nSectorsX, 1);
    ASSERT_EQ(mgr.m_Sectors.size(), 1u);
    const MapSector& s = mgr.m_Sectors[0];
    ASSERT_EQ(s.m_StaticObjects.size(), 2u);
    EXPECT_EQ(s.m_StaticPlacements[1].m_bAlpha, 128);
    EXPECT_EQ(s.m_StaticObjects[1].m_matWorld._41, 200.0f);
    // The placement's model index 0 has become the address of an element, so m_StaticModels must
    // not be reallocated while the sectors hold objects.
    EXPECT_EQ(s.m_StaticObjects[1].m_pModel, &mgr.m_StaticModels[0]);
    ASSERT_EQ(s.m_AnimatedPlacements.size(), 1u);
    // Frame 3 of 10 in a 1000 ms cycle started 300 ms ago.
    EXPECT_EQ(s.m_AnimatedPlacements[0].m_dwCycleStart, 50000u - 300u);
    // 1000 ms over 10 frames. That count comes from the placement; the model itself has only 2
    // frames.
    EXPECT_EQ(s.m_AnimatedObjects[0].m_dwFrameTime, 100u);
    ASSERT_EQ(s.m_EffectObjects.size(), 1u);
    EXPECT_EQ(s.m_EffectObjects[0]->m_bEffectType, 4);
    ASSERT_NE(s.m_EffectObjects[0]->m_pEffect, nullptr);
    EXPECT_EQ(s.m_EffectObjects[0]->m_pEffect->m_fX, 70.0f);

    const StaticModelDef& sm = mgr.m_StaticModels[0];
    EXPECT_STREQ(sm.m_szName, "Box");
    EXPECT_EQ(sm.m_Vertices.size(), 24u);
    EXPECT_EQ(sm.m_Indices.size(), 36u);
    EXPECT_EQ(sm.m_bPick, 2);
    EXPECT_EQ(sm.m_bPickMode, 3);
    EXPECT_EQ(sm.m_wKey, 0x1234);
    // The bounds replace the pack's box: half depth, width, half height, z centre, min x, y centre.
    EXPECT_EQ(sm.m_Box.m_nHalfDepth, 11);
    EXPECT_EQ(sm.m_Box.m_nCentreZ, 14);
    EXPECT_EQ(sm.m_Box.m_nMinX, 15);
    EXPECT_EQ(sm.m_Box.m_nCentreY, 16);
    const AnimatedModelDef& am = mgr.m_AnimatedModels[0];
    EXPECT_EQ(am.m_bFrameCount, 2);
    EXPECT_EQ(am.m_nFrameVertices, 24u);
    EXPECT_EQ(am.m_Vertices.size(), 48u);
    EXPECT_EQ(am.m_wKey, 7);
    EXPECT_EQ(am.m_Box.m_nMinX, 25);

    ASSERT_EQ(s.m_PointLights.size(), 2u);
    EXPECT_EQ(s.m_PointLights[1].m_bTemplate, 1);
    EXPECT_EQ(s.m_PointLights[1].m_fZ, -60.0f);
    // n = 0 and n = 1 read no record; n = 4 reads three and keeps two entries.
    EXPECT_EQ(s.m_StaticObjects[0].m_Lights.size(), 1u);
    ASSERT_EQ(s.m_StaticObjects[1].m_Lights.size(), 2u);
    EXPECT_EQ(s.m_StaticObjects[1].m_Lights[1].m_sLightIndex, 1);
    EXPECT_EQ(s.m_StaticObjects[1].m_Lights[1].m_fDirection[2], 0.3f);
    EXPECT_EQ(s.m_AnimatedObjects[0].m_Lights.size(), 1u);
}

TEST_F(MapFilesTest, SectorCountsFollowTheCells)
{
    // An odd tile column adds no cell, so 64 and 65 tiles both give 32 cells. The step to 3
    // sectors at 33 cells fits sectors of 16 cells with the count rounded up.
    for (auto [width, sectorsX] : {std::pair{64, 2}, {65, 2}, {66, 3}}) {
        BmfMap bmf;
        bmf.width = width;
        bmf.height = 2;
        bmf.sectors.resize(size_t(bmf.SectorCount()));
        bmf.sectors.back().effects = {EffectPlacement{PlacementMatrix(1, 2, 3), 9}};
        Write({{std::string(kName) + ".bmf", BuildBmf(bmf)}});
        ASSERT_EQ(m_terrain.Load(kName), 1) << width;
        ASSERT_NE(g_pMapObjectManager, nullptr);
        EXPECT_EQ(g_pMapObjectManager->m_nSectorsX, sectorsX) << width;  // CW 32 gives 2, CW 33 gives 3
        EXPECT_EQ(g_pMapObjectManager->m_Sectors.back().m_EffectObjects.size(), 1u);
        m_terrain.Clear();
    }
}

TEST_F(MapFilesTest, MissingFilesLeaveTheirPartsEmpty)
{
    const MapFixture f;
    Write({f.Files()[0]});  // the ".bmf" alone
    ASSERT_EQ(m_terrain.Load(kName), 1);
    EXPECT_TRUE(m_terrain.IsLoaded());
    EXPECT_EQ(m_terrain.GetTileTextureCount(), 0);
    EXPECT_EQ(m_terrain.GetWaterFrameCount(0), 0);
    ASSERT_NE(g_pMapObjectManager, nullptr);
    EXPECT_TRUE(g_pMapObjectManager->m_StaticModels.empty());
    // The placement asks for model 0, but with no pack the object is kept with a null model, so
    // code that uses the model has to check. When a pack is there, an index past its models fails
    // the load instead, as the next test shows.
    EXPECT_EQ(g_pMapObjectManager->m_Sectors[0].m_StaticObjects[0].m_pModel, nullptr);
    // Without a light map every vertex takes the preset's colour in full.
    EXPECT_EQ(m_terrain.m_BaseLight[0], 1.0f);
    m_terrain.Clear();
    EXPECT_EQ(m_terrain.Load("Nothing"), 1);  // no ".bmf": an empty map, no failure
    EXPECT_FALSE(m_terrain.IsLoaded());
}

// One damage per case: each leaves an empty map and a failed load.
TEST_F(MapFilesTest, DamagedFilesAreRefused)
{
    using Files = std::vector<std::pair<std::string, Bytes>>;
    using Damage = std::function<Files(MapFixture&)>;
    // Changes the records before they are written, so the sizes and counts in the file follow from
    // the changed records. The returned lambda outlives this call, hence the capture by value.
    auto record = [](std::function<void(MapFixture&)> fn) -> Damage {
        return [=](MapFixture& m) {
            fn(m);
            return m.Files();
        };
    };
    auto bytes = [](std::function<void(Files&)> fn) -> Damage {
        return [=](MapFixture& m) {
            Files f = m.Files();
            fn(f);
            return f;
        };
    };
    auto truncate = [&](size_t index, size_t keep) {
        return bytes([=](Files& f) { f[index].second.resize(std::min(keep, f[index].second.size())); });
    };
    // The offset is not checked against the file, so all four bytes must lie inside it.
    auto poke32 = [&](size_t index, size_t offset, int32_t v) {
        return bytes([=](Files& f) { std::memcpy(f[index].second.data() + offset, &v, 4); });
    };
    // The sizes follow from the layout. The .bmf header is 38 bytes with the width at 30, so 38 +
    // 4 * 20 keeps 20 of the 30 heights. The pack is cut 100 bytes after a 4-byte count and two
    // textures of 8192 bytes. The .pli keeps 100 bytes where its 30 floats alone need 120. Vertex
    // index 24 is one past a box, while animated index 30 is below the 48 vertices in total and
    // only exceeds the 24 of one frame.
    struct Case {
        const char* what;
        Damage damage;
    } cases[] = {
        {"bmf header cut", truncate(0, 36)},
        {"bmf height grid cut", truncate(0, 38 + 4 * 20)},
        {"bmf cut in the placements", bytes([](Files& f) { f[0].second.pop_back(); })},
        {"negative width", poke32(0, 30, -1)},
        {"width past the limit", poke32(0, 30, 1 << 20)},
        {"surface type 20", record([](MapFixture& m) { m.bmf.sectors[0].statics[0].surface = 20; })},
        {"tile texture index", record([](MapFixture& m) { m.bmf.tiles[3].texture = 2; })},
        {"static model index", record([](MapFixture& m) { m.bmf.sectors[0].statics[1].model = 1; })},
        {"animated model index", record([](MapFixture& m) { m.bmf.sectors[0].animated[0].model = 5; })},
        {"pack cut", truncate(1, 4 + 2 * 8192 + 100)},
        {"negative tile texture count", poke32(1, 0, -2)},
        {"tile texture count past the file", poke32(1, 0, 1000)},
        {"vertex index", record([](MapFixture& m) { m.pack.statics[0].indices[5] = 24; })},
        {"animated index past a frame", record([](MapFixture& m) { m.pack.animated[0].indices[0] = 30; })},
        {"texture size", record([](MapFixture& m) { m.pack.statics[0].texture.width = 100000; })},
        {"obb cut", truncate(2, 20)},
        {"abb cut", truncate(3, 0)},
        {"pli base light cut", truncate(4, 100)},
        {"pli cut in the references", bytes([](Files& f) { f[4].second.resize(f[4].second.size() - 3); })},
        {"light sector index", record([](MapFixture& m) { m.pli.sectors[0].statics[1].refs[0].sector = 1; })},
        {"light index", record([](MapFixture& m) { m.pli.sectors[0].statics[1].refs[0].light = 2; })},
        {"negative light index", record([](MapFixture& m) { m.pli.sectors[0].statics[1].refs[0].light = -1; })},
        {"water frames cut", truncate(5, 9)},
        {"second water frames cut", truncate(6, 20)},
    };
    for (const Case& c : cases) {
        MapFixture m;
        const Files files = c.damage(m);
        std::filesystem::remove_all("MapData");
        Write(files);
        EXPECT_EQ(m_terrain.Load(kName), 0) << c.what;
        ExpectEmpty();
    }
    // The same files whole load.
    std::filesystem::remove_all("MapData");
    Write(MapFixture().Files());
    // Guards the cases above: if the undamaged fixture did not load either, they would pass for
    // the wrong reason.
    EXPECT_EQ(m_terrain.Load(kName), 1);
}

TEST_F(MapFilesTest, LightTemplatesBoundTheLights)
{
    CLightTemplateTable templates;
    g_pLightTemplates = &templates;
    // The highest template the lights use is 1, so a table of 1 is too short and one of 2 just
    // long enough. EveryRecordArrives loads the same lights with no .lcm file, so a missing
    // template file is no failure.
    for (auto [count, loaded] : {std::pair{1, 0}, {2, 1}}) {
        MapFixture m;  // its lights use templates 0 and 1
        auto files = m.Files();
        files.push_back({std::string(kName) + ".lcm",
                         lcmfile::BuildLcm(std::vector<lcmfile::Template>(size_t(count)))});
        std::filesystem::remove_all("MapData");
        Write(files);
        EXPECT_EQ(m_terrain.Load(kName), loaded) << count;
        EXPECT_EQ(templates.GetCount(), size_t(count));
    }
    g_pLightTemplates = nullptr;
}

// Maps count from 0 and names from 1: map 7 of region 0 gives Fsf8. Maps 8 and 9 share Fsd1, while
// in region 1 map 6 gives Wsd1 and map 7 already has no banner. Outside the table the result is
// null, so a caller has to check it before building a file name.
TEST(MapBanner, PrefixByRegionAndMap)
{
    struct Case {
        int region, map;
        const char* prefix;
    } cases[] = {
        {0, 0, "./MapData/Fsf1"}, {0, 7, "./MapData/Fsf8"}, {0, 8, "./MapData/Fsd1"}, {0, 9, "./MapData/Fsd1"},
        {1, 0, "./MapData/Wsf1"}, {1, 5, "./MapData/Wsf6"}, {1, 6, "./MapData/Wsd1"}, {1, 7, nullptr},
        {1, 9, nullptr},          {2, 0, nullptr},          {0, 10, nullptr},         {-1, 3, nullptr},
    };
    for (const Case& c : cases) {
        const char* p = GetBannerPrefix(c.region, c.map);
        if (c.prefix)
            EXPECT_STREQ(p, c.prefix) << c.region << " " << c.map;
        else
            EXPECT_EQ(p, nullptr) << c.region << " " << c.map;
    }
}

TEST(MapSample, LoadsWhole)
{
    CTempDir dir(true);
    CTerrain t;
    g_pTerrain = &t;
    // The town and the field; the water has a frame for each of its ten steps.
    for (SampleMapKind eKind : {SAMPLE_TOWN, SAMPLE_FIELD}) {
        // The second pass writes the field's files without removing the town's, so both sets share
        // the directory.
        WriteMapData(BuildSampleMapFiles(eKind));
        EXPECT_EQ(t.Load(eKind == SAMPLE_TOWN ? SAMPLE_MAP_NAME : SAMPLE_FIELD_NAME), 1) << eKind;
        EXPECT_EQ(t.m_nWidth, 16);
        EXPECT_EQ(t.GetWaterFrameCount(0), 10);
        ASSERT_NE(g_pMapObjectManager, nullptr);
        EXPECT_EQ(g_pMapObjectManager->m_StaticModels.size(), 3u);
        EXPECT_EQ(g_pMapObjectManager->m_Sectors[0].m_StaticObjects.size(), eKind == SAMPLE_TOWN ? 3u : 2u);
        EXPECT_EQ(g_pMapObjectManager->m_Sectors[0].m_EffectObjects.size(), 1u);
        t.Clear();
    }
    g_pTerrain = nullptr;
}

}  // namespace
