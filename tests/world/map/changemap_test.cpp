// The map change and the teleport through a recorder of everything they reach outside the terrain.

#include "tests/world/map/map_fixture.h"

#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/mapinfo_mif.h"

#include <sstream>

namespace {

// Turns the calls a map change makes into lines of text, in call order, so that a test can compare
// the whole change with a list of strings. The fixture below installs it as g_pMapChangeServices,
// loads a small map table, writes the sample files and leaves a hand-made 4 x 4 terrain standing.
// The tests then run ChangeMap or Teleport on that terrain and read the recorded lines, the return
// value and the terrain's state.
class CRecordingMapChange : public IMapChangeServices {
public:
    std::vector<std::string> m_Calls;
    int m_nWorldPhase = 0;
    int m_nOldWidthAtClears = -1;  // the terrain's width when the last list was cleared

    void Add(const std::string& s) { m_Calls.push_back(s); }
    // Each argument follows the name after one space, so Add("SetPathGridSize", 8, 8) stores
    // "SetPathGridSize 8 8". A literal without arguments also lands here, with an empty pack, and
    // stores the bare name with no space at its end.
    template <class... A> void Add(const char* name, A... args)
    {
        std::ostringstream o;
        o << name;
        ((o << ' ' << args), ...);
        m_Calls.push_back(o.str());
    }
    void PlaceOwnPlayerAtOrigin() override { Add("PlaceOwnPlayerAtOrigin"); }
    void ReleaseLightingHold() override { Add("ReleaseLightingHold"); }
    void SetLightingPreset(int n) override { Add("SetLightingPreset", n); }
    void ClearPlayers() override { Add("ClearPlayers"); }
    void ClearMonsters() override { Add("ClearMonsters"); }
    void ClearNpcs() override { Add("ClearNpcs"); }
    void ClearLandItems() override { Add("ClearLandItems"); }
    void ClearMonsterEffects() override { Add("ClearMonsterEffects"); }
    void ClearSkillEffects() override { Add("ClearSkillEffects"); }
    // The width is read at the moment of the call, so it tells whether the new map has already
    // replaced the old one. StepsRunInOrder expects this to be the last of the clears; if that
    // order changes, the sampling has to move with it.
    void ClearPointEffects() override
    {
        Add("ClearPointEffects");
        m_nOldWidthAtClears = g_pTerrain->m_nWidth;
    }
    void SetPathGridSize(int w, int h) override { Add("SetPathGridSize", w, h); }
    void LoadNpcTable(const char* name) override { Add("LoadNpcTable", name); }
    void StopAllSounds() override { Add("StopAllSounds"); }
    void PlayMusic(int n) override { Add("PlayMusic", n); }
    void CloseMessageBox() override { Add("CloseMessageBox"); }
    int GetWorldPhase() override { return m_nWorldPhase; }
    void SetWeather(int n) override { Add("SetWeather", n); }
    void SetPlacementPending() override { Add("SetPlacementPending"); }
    void StoreAccountMap(int r, int m) override { Add("StoreAccountMap", r, m); }
    void ClearHeldButtons() override { Add("ClearHeldButtons"); }
    void SetOwnPlayerCell(int x, int y) override { Add("SetOwnPlayerCell", x, y); }
    void SetOwnPlayerTilePosition(int x, int y) override { Add("SetOwnPlayerTilePosition", x, y); }
    void ChangeMiniMap(int r, int m) override { Add("ChangeMiniMap", r, m); }
    void EndOwnPlayerWalk() override { Add("EndOwnPlayerWalk"); }
};

class ChangeMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MifData mif = SampleMapInfoMif();
        mif.sets[0][0].lighting = 4;  // preset 3
        mif.sets[0][0].music = 0xFFFF;  // a signed track number
        mif.sets[1][0].weather = 2;
        mif.sets[1][0].baseName = "Test";
        ASSERT_EQ(m_config.LoadMapInfo(BuildMapInfoMif(mif)), 1);
        g_pConfig = &m_config;
        g_pTerrain = &m_terrain;
        g_pMapChangeServices = &m_spy;
        WriteMapData(mapfiles::BuildSampleMapFiles());
        // An old map of 4 x 4 tiles, so the clears can tell it is still there.
        FillTerrain(m_terrain, 4, 4);
    }
    void TearDown() override
    {
        m_terrain.Clear();
        g_pMapChangeServices = m_pProgram;
        g_pTerrain = nullptr;
        g_pConfig = nullptr;
        g_dwFrameTime = 0;
    }

    CTempDir m_dir{true};
    CConfig m_config;
    CTerrain m_terrain;
    CRecordingMapChange m_spy;
    // Initialised while the fixture is constructed, before SetUp installs the recorder, so it
    // holds the services that were in place earlier and TearDown can put them back.
    IMapChangeServices* m_pProgram = g_pMapChangeServices;
};

TEST_F(ChangeMapTest, StepsRunInOrder)
{
    ASSERT_EQ(m_terrain.ChangeMap(0, 0), 1);
    // The comparison covers the full list, so an extra call fails as surely as a missing one. The
    // first 8 is half of the new width of 16, which means the path grid is sized after the load;
    // the -1 is 0xFFFF read as a signed 16-bit number.
    const std::vector<std::string> expected = {
        "PlaceOwnPlayerAtOrigin", "ReleaseLightingHold", "SetLightingPreset 3", "ClearPlayers", "ClearMonsters",
        "ClearNpcs", "ClearLandItems", "ClearMonsterEffects", "ClearSkillEffects", "ClearPointEffects",
        "SetPathGridSize 8 8", "LoadNpcTable Fsf1", "StopAllSounds", "PlayMusic -1", "CloseMessageBox",
        "SetWeather 0", "SetPlacementPending",
    };
    EXPECT_EQ(m_spy.m_Calls, expected);
    // Everything was cleared while the old map was still there; the new one came after.
    EXPECT_EQ(m_spy.m_nOldWidthAtClears, 4);
    EXPECT_EQ(m_terrain.m_nWidth, 16);
    EXPECT_TRUE(m_terrain.IsLoaded());
    EXPECT_EQ(m_terrain.m_bRegion, 0);
    EXPECT_EQ(m_terrain.m_bMap, 0);
    // The banner is armed, both halves loaded when a device exists; its clock starts next frame.
    EXPECT_EQ(m_terrain.m_bBannerActive, 1);
    EXPECT_EQ(m_terrain.m_nBannerEnd, 0);
}

TEST_F(ChangeMapTest, WeatherOfTheSecondRegionNeedsWorldPhaseFour)
{
    // Region 1 map 0 ("Test" has no files: an empty map) with weather 2.
    for (auto [phase, weather] : {std::pair{4, 2}, {3, 0}, {0, 0}}) {
        // Without this the SetWeather 0 of phase 3 would still be found in the pass for phase 0.
        m_spy.m_Calls.clear();
        m_spy.m_nWorldPhase = phase;
        EXPECT_EQ(m_terrain.ChangeMap(1, 0), 1);
        EXPECT_NE(std::find(m_spy.m_Calls.begin(), m_spy.m_Calls.end(), "SetWeather " + std::to_string(weather)),
                  m_spy.m_Calls.end())
            << phase;
        // No lighting byte: the hold is released and no preset set.
        EXPECT_EQ(std::count(m_spy.m_Calls.begin(), m_spy.m_Calls.end(), "SetLightingPreset 3"), 0);
    }
    EXPECT_EQ(m_terrain.m_nWidth, 0);
    EXPECT_FALSE(m_terrain.IsLoaded());
}

TEST_F(ChangeMapTest, MapsOutsideTheTableAreRefused)
{
    for (auto [region, map] : {std::pair{0, 2}, {1, 1}, {2, 0}, {-1, 0}, {0, 255}}) {
        EXPECT_EQ(m_terrain.ChangeMap(region, map), 0);
        EXPECT_EQ(m_terrain.Teleport(region, map, 3, 4), 0);
    }
    // Ten refused calls and no record: the range check comes before the first service, and in
    // Teleport before the account map is stored.
    EXPECT_TRUE(m_spy.m_Calls.empty());
    EXPECT_EQ(m_terrain.m_nWidth, 4);  // the old map stays
}

TEST_F(ChangeMapTest, DamagedMapReportsFailureWithTheChangeComplete)
{
    std::vector<uint8_t> bmf;
    ASSERT_TRUE(ReadWholeFile("MapData/Fsf1.bmf", bmf));
    bmf.resize(bmf.size() - 1);
    ASSERT_TRUE(WriteWholeFile("MapData/Fsf1.bmf", bmf.data(), bmf.size()));
    // This 0 differs from the refusal of an unknown map: the old terrain is gone and the services
    // have run to their last step, with a path grid of 0 x 0. The return value alone can't tell a
    // caller which of the two happened.
    EXPECT_EQ(m_terrain.ChangeMap(0, 0), 0);
    EXPECT_FALSE(m_terrain.IsLoaded());
    EXPECT_TRUE(m_terrain.m_TileRecords.empty());
    EXPECT_EQ(m_spy.m_Calls.back(), "SetPlacementPending");
    EXPECT_NE(std::find(m_spy.m_Calls.begin(), m_spy.m_Calls.end(), "SetPathGridSize 0 0"), m_spy.m_Calls.end());
}

TEST_F(ChangeMapTest, TeleportWrapsTheChange)
{
    ASSERT_EQ(m_terrain.Teleport(0, 0, 3, 5), 1);
    const auto& c = m_spy.m_Calls;
    ASSERT_GE(c.size(), 6u);
    // Each slice takes in one call of ChangeMap itself, its first step here and its last one
    // below, which pins the three teleport steps directly before and directly after the change.
    // The cell is set ahead of PlaceOwnPlayerAtOrigin, the tile position once the map change has
    // finished.
    EXPECT_EQ((std::vector<std::string>(c.begin(), c.begin() + 4)),
              (std::vector<std::string>{"StoreAccountMap 0 0", "ClearHeldButtons", "SetOwnPlayerCell 3 5",
                                        "PlaceOwnPlayerAtOrigin"}));
    EXPECT_EQ((std::vector<std::string>(c.end() - 4, c.end())),
              (std::vector<std::string>{"SetPlacementPending", "SetOwnPlayerTilePosition 3 5", "ChangeMiniMap 0 0",
                                        "EndOwnPlayerWalk"}));
}

}  // namespace
