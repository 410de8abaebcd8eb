/*
 * Checks how CConfig turns its text and binary files into tables, and how the on-screen notice
 * blinks and is drawn. Most tests pass bytes straight to one loader and look at the tables it
 * fills, including cut, oversized and malformed input. The tests of Load write a sample set of
 * files into a temporary working directory first and flush the path cache before loading. The
 * notice tests drive the global frame time by hand, since SetNotice stamps the notice with it and
 * the blinking is counted from that stamp.
 */
#include "shell/config/config.h"

#include "platform/cp949.h"
#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/tempdir.h"
#include "tools/writers/config_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Copies the text byte for byte without a closing NUL, so a loader has to go by the vector's
// length.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Every reader writes its complaints to the log in the working directory: run inside a fresh one.
class ConfigTest : public testing::Test {
protected:
    // Declared before the config, so it is destroyed after it and the directory outlives the
    // object under test.
    CTempDir m_dir{true};
    CConfig m_config;
};

// COUNT sets the size of the table, and the key=value lines after it fill the entries in file
// order. Entries without a line stay in the table with an empty name and address.
TEST_F(ConfigTest, GeneralServerTable)
{
    struct Server {
        const char* name;
        const char* address;
    };
    struct Case {
        const char* name;
        std::string text;
        int count;
        std::vector<Server> servers;
    };
    // A decimal address holds the first octet in its highest byte: 16777343 is 0x0100007F, which
    // gives 1.0.0.127. In the blank case "COUNT " is a different key from "COUNT", so the 3 is not
    // taken and the table gets one entry; blanks after the '=' are skipped, so "A =  5" yields the
    // name "A " and the address 0.0.0.5.
    const Case cases[] = {
        {"decimal address, first octet high", "[SERVER_INFO]\r\nCOUNT=2\r\nAlpha=16777343\r\n", 2,
         {{"Alpha", "1.0.0.127"}, {"", ""}}},
        {"comment and empty lines change nothing",
         "/ servers\r\n[SERVER_INFO]\r\n\r\n/Beta=1\r\nCOUNT=1\r\n\r\n/x\r\nAlpha=2130706433\r\n", 1,
         {{"Alpha", "127.0.0.1"}}},
        {"entries before COUNT and beyond it are ignored", "[SERVER_INFO]\r\nEarly=1\r\nCOUNT=1\r\nA=1\r\nB=2\r\n", 1,
         {{"A", "0.0.0.1"}}},
        {"a blank before '=' belongs to the key", "[SERVER_INFO]\r\nCOUNT =3\r\nCOUNT=1\r\nA =  5\r\n", 1,
         {{"A ", "0.0.0.5"}}},
        {"dotted address and LF line ends", "[SERVER_INFO]\nCOUNT=2\nA=10.0.0.5\nB=4294967295\n", 2,
         {{"A", "10.0.0.5"}, {"B", "255.255.255.255"}}},
        {"unusable addresses keep their place", "[SERVER_INFO]\r\nCOUNT=3\r\nA=4294967296\r\nB=abc\r\nC=1.2.3\r\n", 3,
         {{"A", ""}, {"B", ""}, {"C", ""}}},
        {"name cut to 20 characters", "[SERVER_INFO]\r\nCOUNT=1\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ=1\r\n", 1,
         {{"ABCDEFGHIJKLMNOPQRST", "0.0.0.1"}}},
        {"servers only in their section", "[FONT_INFO]\r\nCOUNT=1\r\n[OTHER]\r\nCOUNT=4\r\n", 0, {}},
        {"negative count", "[SERVER_INFO]\r\nCOUNT=-5\r\nA=1\r\n", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConfig config;
        config.LoadGeneral(Bytes(c.text));
        EXPECT_EQ(config.m_wServerCount, c.count);
        // The size must match before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(config.m_servers.size(), c.servers.size());
        for (size_t i = 0; i < c.servers.size(); ++i) {
            EXPECT_STREQ(config.m_servers[i].szName, c.servers[i].name);
            EXPECT_STREQ(config.m_servers[i].szAddress, c.servers[i].address);
        }
        // Every entry, filled or not, counts as full until the server reports its load.
        for (const ServerEntry& e : config.m_servers) EXPECT_EQ(e.nUserCount, SERVER_USER_COUNT_UNKNOWN);
        // Valid indexes run from 0 to the count less one, so the count itself is the first one
        // refused.
        EXPECT_EQ(config.GetServerEntry(c.count), nullptr);
        EXPECT_EQ(config.GetServerEntry(-1), nullptr);
    }
}

TEST(ServerAddressTest, DecimalOrDotted)
{
    struct Case {
        const char* text;
        const char* address;  // null: refused
    };
    const Case cases[] = {
        {"0", "0.0.0.0"},
        {"16777343", "1.0.0.127"},
        {"2130706433", "127.0.0.1"},
        {"3232235777", "192.168.1.1"},  // above the signed range
        {"4294967295", "255.255.255.255"},
        {"4294967296", nullptr},
        {"99999999999999999999999", nullptr},
        {"192.168.0.10", "192.168.0.10"},
        {"1.2.3.4  ", "1.2.3.4"},
        {"1.2.3.256", nullptr},
        {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr},
        {"256.1.1.1", nullptr},
        {"1..2.3", nullptr},
        {"-1", nullptr},
        {"12x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The longest address has 15 characters plus the NUL, which fills the buffer. The old
        // content shows that a refused text empties the buffer instead of leaving it alone.
        char sz[16] = "junk";
        EXPECT_EQ(ParseServerAddress(c.text, sz), c.address != nullptr);
        EXPECT_STREQ(sz, c.address ? c.address : "");
    }
}

// A font line reads face=height,width. A missing width becomes 0, and a face longer than 40
// characters is cut.
TEST_F(ConfigTest, GeneralFontsAndLoginServer)
{
    std::string text = "[FONT_INFO]\r\n" + Cp949("굴림") + "=12,0\r\nArial=-13, 7\r\n" + std::string(50, 'F') +
                       "=9\r\n[LOGIN_SERVER]\r\nADDRESS=10.1.2.3\r\n";
    m_config.LoadGeneral(Bytes(text));
    ASSERT_EQ(m_config.m_nFontCount, 3);
    // The face is kept in the file's code page, so it is converted before it is compared with the
    // UTF-8 literal.
    EXPECT_EQ(Utf8(m_config.m_aFonts[0].szFace), "굴림");
    EXPECT_EQ(m_config.m_aFonts[0].nHeight, 12);
    EXPECT_STREQ(m_config.m_aFonts[1].szFace, "Arial");
    EXPECT_EQ(m_config.m_aFonts[1].nHeight, -13);
    EXPECT_EQ(m_config.m_aFonts[1].nWidth, 7);  // blanks before a field are skipped
    EXPECT_EQ(std::string(m_config.m_aFonts[2].szFace), std::string(40, 'F'));
    EXPECT_EQ(m_config.m_aFonts[2].nWidth, 0);
    EXPECT_STREQ(m_config.m_szLoginServerAddress, "10.1.2.3");

    // Sizes no screen font can have are bounded to 256 pixels either way (and logged); 0 and
    // negative heights keep their meaning.
    CConfig sizes;
    sizes.LoadGeneral(Bytes("[FONT_INFO]\nHuge=2147483647,70000\nDeep=-70000,-3\nPlain=0,0\nTop=256,-256\n"));
    ASSERT_EQ(sizes.m_nFontCount, 4);
    // Height and width of each font in file order. -70000 is bounded to -256, so the sign
    // survives, while -3 is in range and stays.
    const int want[4][2] = {{256, 256}, {-256, -3}, {0, 0}, {256, -256}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sizes.m_aFonts[i].nHeight, want[i][0]) << sizes.m_aFonts[i].szFace;
        EXPECT_EQ(sizes.m_aFonts[i].nWidth, want[i][1]) << sizes.m_aFonts[i].szFace;
    }
    std::vector<uint8_t> log;
    ASSERT_TRUE(ReadWholeFile(LOG_FILE_NAME, log));
    const std::string logged(log.begin(), log.end());
    EXPECT_NE(logged.find("font height 2147483647 of Huge is out of range, 256 used"), std::string::npos);
    EXPECT_NE(logged.find("font width 70000 of Huge"), std::string::npos);
    // A size of exactly 256 or -256 is still in range, so it must not be logged as changed.
    EXPECT_EQ(logged.find("of Top"), std::string::npos);

    // More than 256 fonts: the rest is ignored.
    std::string many = "[FONT_INFO]\n";
    for (int i = 0; i < 300; ++i) many += "f" + std::to_string(i) + "=" + std::to_string(i) + ",1\n";
    CConfig config;
    config.LoadGeneral(Bytes(many));
    EXPECT_EQ(config.m_nFontCount, CONFIG_MAX_FONTS);
    // Fonts f0 to f255 fill the 256 places, so index 255 is the last one kept and f256 to f299 are
    // dropped.
    EXPECT_STREQ(config.m_aFonts[255].szFace, "f255");
    EXPECT_STREQ(config.m_szLoginServerAddress, DEFAULT_LOGIN_SERVER_ADDRESS);

    // A bad log-in address keeps the default.
    CConfig bad;
    bad.LoadGeneral(Bytes("[LOGIN_SERVER]\nADDRESS=300.1.1.1\n"));
    EXPECT_STREQ(bad.m_szLoginServerAddress, DEFAULT_LOGIN_SERVER_ADDRESS);
}

TEST_F(ConfigTest, GeneralPortsAndSignUpPage)
{
    // These are the values of a fresh CConfig, checked before a load can change them.
    EXPECT_EQ(m_config.m_nLoginServerPort, 6114);
    EXPECT_EQ(m_config.m_nWorldServerPort, 2000);
    EXPECT_STREQ(m_config.m_szSignUpAddress, DEFAULT_SIGNUP_ADDRESS);
    m_config.LoadGeneral(Bytes("[LOGIN_SERVER]\r\nPORT=7001\r\nWORLD_PORT=7002\r\n"
                               "[SIGNUP_PAGE]\r\nADDRESS=https://accounts.example.org/join\r\n"));
    EXPECT_EQ(m_config.m_nLoginServerPort, 7001);
    EXPECT_EQ(m_config.m_nWorldServerPort, 7002);
    EXPECT_STREQ(m_config.m_szSignUpAddress, "https://accounts.example.org/join");

    // A value that is no port keeps what was there.
    for (const char* pszBad : {"PORT=0", "PORT=65536", "PORT=-5", "PORT=x"}) {
        CConfig config;
        config.LoadGeneral(Bytes(std::string("[LOGIN_SERVER]\n") + pszBad + "\n"));
        EXPECT_EQ(config.m_nLoginServerPort, 6114) << pszBad;
    }
}

TEST(WebAddressTest, OnlyHttpAndHttpsGoToTheOpener)
{
    const struct {
        const char* pszAddress;
        bool bWeb;
    } cases[] = {
        {"https://a.example/signup", true}, {"HTTP://a.example", true}, {"http://", false},
        {"file:///etc/passwd", false},      {"--help", false},          {"", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.pszAddress), c.bWeb) << c.pszAddress;
    EXPECT_FALSE(IsWebAddress(nullptr));
}

TEST_F(ConfigTest, GeneralLongLineGoesOnAsTheNextLine)
{
    // Lines are read 255 characters at a time: the tail of a longer line is a line of its own.
    std::string text = "[SERVER_INFO]\nCOUNT=2\n" + std::string(255, 'N') + "B=7\n";
    // The first 255 characters hold no '=', yet they still take entry 0, with the name cut to 20
    // characters and no address. The remaining "B=7" is then read as entry 1.
    m_config.LoadGeneral(Bytes(text));
    ASSERT_EQ(m_config.m_servers.size(), 2u);
    EXPECT_EQ(std::string(m_config.m_servers[0].szName), std::string(20, 'N'));
    EXPECT_STREQ(m_config.m_servers[0].szAddress, "");
    EXPECT_STREQ(m_config.m_servers[1].szName, "B");
    EXPECT_STREQ(m_config.m_servers[1].szAddress, "0.0.0.7");
}

// Options are stored in tenths: GAMMA=12 gives 1.2 and EFF=7 gives 0.7. Volumes are held between 0
// and 1, so 11 ends at 1.0 and -1 at 0.0. A key counts only inside its own section.
TEST_F(ConfigTest, OptionValues)
{
    struct Case {
        const char* name;
        std::string text;
        float music, effect, gamma;
        int backCursor;
    };
    // -99999999999 does not fit in 32 bits and must still end as silence, not wrap to a positive
    // volume.
    const Case cases[] = {
        {"empty file keeps the defaults", "", 1.0f, 1.0f, 1.0f, 0},
        {"gamma 12", "[OPTION_HANDLE]\r\nGAMMA=12\r\n", 1.0f, 1.0f, 1.2f, 0},
        {"music off", "[OPTION_VOLUME]\r\nBGM=0\r\nEFF=7\r\n", 0.0f, 0.7f, 1.0f, 0},
        {"back cursor", "[OPTION_HANDLE]\nBACKCURSOR=1\n", 1.0f, 1.0f, 1.0f, 1},
        {"keys only in their section", "[OPTION_HANDLE]\nBGM=3\n[OPTION_VOLUME]\nGAMMA=3\n", 1.0f, 1.0f, 1.0f, 0},
        {"blank before '=' matches no key", "[OPTION_VOLUME]\nBGM =3\n", 1.0f, 1.0f, 1.0f, 0},
        {"no digits reads 0", "[OPTION_VOLUME]\nEFF=loud\n", 1.0f, 0.0f, 1.0f, 0},
        {"comment line", "[OPTION_VOLUME]\n/BGM=3\n", 1.0f, 1.0f, 1.0f, 0},
        {"volumes beyond full are full", "[OPTION_VOLUME]\nBGM=2147483647\nEFF=11\n", 1.0f, 1.0f, 1.0f, 0},
        {"negative volumes are silence", "[OPTION_VOLUME]\nBGM=-1\nEFF=-99999999999\n", 0.0f, 0.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConfig config;
        config.LoadOption(Bytes(c.text));
        EXPECT_FLOAT_EQ(config.m_fMusicVolume, c.music);
        EXPECT_FLOAT_EQ(config.m_fEffectVolume, c.effect);
        EXPECT_FLOAT_EQ(config.m_fGamma, c.gamma);
        EXPECT_EQ(config.m_byBackCursor, c.backCursor);
    }
}

// Changes the sample at its edges before building the file: names that fill their fields, an empty
// model name and a negative step time. The lookups are then tried inside their ranges and just
// past them.
TEST_F(ConfigTest, ExtraKindTables)
{
    McnData d = SampleExtraMcn();
    d.monsters[1].names[4] = std::string(21, 'M');  // fills its field: no NUL in the file
    // Ten characters fill the model field, so the loader has to add the NUL that the file does not
    // hold.
    d.monsters[1].model = "ABCDEFGHIJ";
    d.characters[0].model = "";
    d.monsterSteps[15] = -4;
    ASSERT_EQ(m_config.LoadExtra(BuildExtraMcn(d)), 1);

    ASSERT_EQ(m_config.GetMonsterKindCount(), 2);
    const MonsterInfo* pGolem = m_config.GetMonsterInfo(1);
    ASSERT_NE(pGolem, nullptr);
    EXPECT_EQ(pGolem->byLarge, 1);
    EXPECT_EQ(pGolem->byStepTimeIndex, 1);
    EXPECT_EQ(pGolem->wLabelHeight, 260);
    EXPECT_EQ(Utf8(pGolem->szName[0]), "골렘");
    // Building a string from the field reads up to a NUL, so this also shows that the loaded name
    // is terminated after its 21 characters.
    EXPECT_EQ(std::string(pGolem->szName[4]), std::string(21, 'M'));
    EXPECT_STREQ(pGolem->szModel, "ABCDEFGHIJ");
    EXPECT_FLOAT_EQ(pGolem->afScale[0], 1.0f);
    EXPECT_FLOAT_EQ(pGolem->afScaleTop[2], 1.5f);
    EXPECT_EQ(m_config.GetMonsterStepTime(1), 900);
    EXPECT_EQ(m_config.GetMonsterStepTime(15), -4);
    // The step times have indexes 0 to 15. One outside them gives 0, while a stored negative such
    // as the -4 at 15 comes back unchanged.
    EXPECT_EQ(m_config.GetMonsterStepTime(16), 0);
    EXPECT_EQ(m_config.GetMonsterInfo(2), nullptr);

    ASSERT_EQ(m_config.GetCharacterKindCount(), 9);
    EXPECT_STREQ(m_config.GetCharacterKindInfo(0)->szModel, "");
    EXPECT_STREQ(m_config.GetCharacterKindInfo(8)->szModel, "Mage3");
    EXPECT_EQ(m_config.GetCharacterKindInfo(8)->wLabelHeight, 180);
    EXPECT_EQ(m_config.GetCharacterStepTime(4), 450);
    EXPECT_EQ(m_config.GetCharacterStepTime(-1), 0);
    // With nine kinds the last index is 8, so 9 is the first to give null.
    EXPECT_EQ(m_config.GetCharacterKindInfo(9), nullptr);

    ASSERT_EQ(m_config.GetNpcKindCount(), 2);
    EXPECT_STREQ(m_config.GetNpcKindInfo(1)->szModel, "Banker");
    EXPECT_EQ(m_config.GetNpcKindInfo(1)->wLabelHeight, 190);
    EXPECT_EQ(m_config.m_anNpcStepTime[3], 500);
}

TEST_F(ConfigTest, ExtraCutAnywhereLoadsNoKinds)
{
    const std::vector<uint8_t> full = BuildExtraMcn(SampleExtraMcn());
    // The file has 204 fixed bytes, then 143 for each of 2 monster kinds, 14 for each of 9
    // character kinds and 13 for each of 2 NPC kinds: 204 + 286 + 126 + 26 = 642.
    ASSERT_EQ(full.size(), 204 + 143 * 2 + 14 * 9 + 13 * 2u);
    for (size_t len = 0; len < full.size(); ++len) {
        SCOPED_TRACE(len);
        CConfig config;
        // The whole file is loaded first, so the cut one has to clear the old kinds. On a fresh
        // config the counts would be 0 even if the loader cleared nothing.
        ASSERT_EQ(config.LoadExtra(full), 1);
        std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(len));
        EXPECT_EQ(config.LoadExtra(cut), 0);
        EXPECT_EQ(config.GetMonsterKindCount(), 0);
        EXPECT_EQ(config.GetCharacterKindCount(), 0);
        EXPECT_EQ(config.GetNpcKindCount(), 0);
    }
}

TEST_F(ConfigTest, ExtraCountsBeyondTheFileAreRefused)
{
    // The two large values would be negative as signed numbers, and multiplying them by a record
    // size could overflow. The 3 is just one above the sample's two monster kinds and would need
    // 143 bytes more than the file has.
    for (uint32_t count : {0xFFFFFFFFu, 0x80000000u, 3u}) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> data = BuildExtraMcn(SampleExtraMcn());
        // The count is stored little-endian in the first four bytes, so it is written one byte at
        // a time, lowest first.
        data[0] = uint8_t(count);
        data[1] = uint8_t(count >> 8);
        data[2] = uint8_t(count >> 16);
        data[3] = uint8_t(count >> 24);
        EXPECT_EQ(m_config.LoadExtra(data), 0);
        EXPECT_EQ(m_config.GetMonsterKindCount(), 0);
    }
}

TEST_F(ConfigTest, MapInfoSetsMapsAndWarps)
{
    MifData d = SampleMapInfoMif();
    d.sets[0][1].baseName = "0123456789";  // fills its field
    d.sets[0][1].displayName = std::string(30, 'D');
    // The file's unsigned value with all bits set is read back as a signed -1.
    d.sets[0][1].value1 = 0xFFFFFFFF;
    ASSERT_EQ(m_config.LoadMapInfo(BuildMapInfoMif(d)), 1);

    EXPECT_EQ(m_config.m_aMapSets[0].GetMapCount(), 2);
    EXPECT_EQ(m_config.m_aMapSets[1].GetMapCount(), 1);
    const MapInfo* pTown = m_config.GetMapInfo(0, 0);
    ASSERT_NE(pTown, nullptr);
    EXPECT_STREQ(pTown->szBaseName, "Fsf1");
    EXPECT_EQ(Utf8(pTown->szDisplayName), "메디쿠나 마을");
    EXPECT_EQ(pTown->byCombatAllowed, 0);
    EXPECT_EQ(pTown->wMusic, 1);
    const MapInfo* pField = m_config.GetMapInfo(0, 1);
    EXPECT_STREQ(pField->szBaseName, "0123456789");
    EXPECT_EQ(std::string(pField->szDisplayName), std::string(30, 'D'));
    EXPECT_EQ(pField->byWeather, 1);
    EXPECT_EQ(pField->nValue1, -1);
    EXPECT_EQ(Utf8(m_config.GetMapInfo(1, 0)->szDisplayName), "포르터스 씨티");

    EXPECT_EQ(m_config.m_aMapSets[0].GetWarpCount(0), 1);
    // The file's first warp of a map is asked for as number 1, not 0.
    const WarpInfo* pWarp = m_config.GetWarpInfo(0, 0, 1);  // warp numbers are 1-based
    ASSERT_NE(pWarp, nullptr);
    EXPECT_EQ(pWarp->byTargetMap, 1);
    EXPECT_EQ(pWarp->wTargetCellX, 10);
    EXPECT_EQ(pWarp->byEnabled, 1);
    EXPECT_EQ(m_config.GetWarpInfo(0, 1, 1)->wTargetCellX, 60);

    struct Miss {
        int region, map, warp;
    };
    // In order: a number below the first warp, one past the last, a map without warps, a map index
    // past the set, and region indexes above and below the two sets. Each must give null and not
    // an entry of a neighbouring map.
    for (const Miss& m : {Miss{0, 0, 0}, Miss{0, 0, 2}, Miss{1, 0, 1}, Miss{0, 2, 1}, Miss{2, 0, 1}, Miss{-1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << m.region << "/" << m.map << "/" << m.warp);
        EXPECT_EQ(m_config.GetWarpInfo(m.region, m.map, m.warp), nullptr);
    }
    EXPECT_EQ(m_config.GetMapInfo(1, 1), nullptr);
    EXPECT_EQ(m_config.GetMapInfo(2, 0), nullptr);
}

// The config has room for two map sets, whatever number the file announces. A third set is passed
// over, and a missing second one counts as empty.
TEST_F(ConfigTest, MapInfoSetCounts)
{
    MifData three = SampleMapInfoMif();
    three.sets.push_back(three.sets[0]);
    std::vector<uint8_t> data = BuildMapInfoMif(three);
    data.resize(data.size() - 20);  // the third set is never read, so it may even be cut
    ASSERT_EQ(m_config.LoadMapInfo(data), 1);
    EXPECT_EQ(m_config.m_aMapSets[0].GetMapCount(), 2);
    EXPECT_EQ(m_config.m_aMapSets[1].GetMapCount(), 1);

    MifData one;
    one.sets = {SampleMapInfoMif().sets[0]};
    // The same config still holds the sets of the previous load, so the second count of 0 shows
    // that loading clears the old map of that set.
    ASSERT_EQ(m_config.LoadMapInfo(BuildMapInfoMif(one)), 1);
    EXPECT_EQ(m_config.m_aMapSets[0].GetMapCount(), 2);
    EXPECT_EQ(m_config.m_aMapSets[1].GetMapCount(), 0);
}

TEST_F(ConfigTest, MapInfoCutAnywhereIsRefused)
{
    const std::vector<uint8_t> full = BuildMapInfoMif(SampleMapInfoMif());
    // A map takes 54 bytes plus 7 per warp.
    ASSERT_EQ(full.size(), 4 + (4 + 2 * 54 + 2 * 7) + (4 + 54u));
    for (size_t len = 0; len < full.size(); ++len) {
        SCOPED_TRACE(len);
        CConfig config;
        // A good load comes first, so that the refused one has maps to clear.
        ASSERT_EQ(config.LoadMapInfo(full), 1);
        std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(len));
        EXPECT_EQ(config.LoadMapInfo(cut), 0);
        EXPECT_EQ(config.m_aMapSets[0].GetMapCount(), 0);
        EXPECT_EQ(config.m_aMapSets[1].GetMapCount(), 0);
    }
    // A map count far beyond the bytes is refused before anything is made.
    std::vector<uint8_t> huge = full;
    // Bytes 4 to 7 follow the number of sets and hold the map count of the first set.
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
    EXPECT_EQ(m_config.LoadMapInfo(huge), 0);
}

TEST_F(ConfigTest, LoadReadsTheFourFilesFromTheWorkingDirectory)
{
    ASSERT_TRUE(WriteConfigSample(m_dir.Path()));
    // The files were written after the directory was made, so remembered path lookups are dropped
    // before Load resolves the names.
    FlushPathCache();
    ASSERT_EQ(m_config.Load(), 1);
    EXPECT_EQ(m_config.m_nFontCount, 3);
    // The list must have an entry before the next lines index it.
    ASSERT_EQ(m_config.m_servers.size(), 1u);
    EXPECT_STREQ(m_config.m_servers[0].szAddress, "127.0.0.1");
    EXPECT_EQ(Utf8(m_config.m_servers[0].szName), "테스트 서버");
    EXPECT_STREQ(m_config.m_szLoginServerAddress, "127.0.0.1");
    EXPECT_FLOAT_EQ(m_config.m_fGamma, 1.0f);
    EXPECT_EQ(m_config.GetMonsterKindCount(), 2);
    EXPECT_EQ(m_config.m_aMapSets[0].GetMapCount(), 8);  // the first world's areas 0-7: every revival town
    EXPECT_EQ(Utf8(m_config.GetMapInfo(0, 7)->szDisplayName), "벨룸 요새");
    EXPECT_EQ(m_config.m_byVersionMajor, 1);
    EXPECT_EQ(m_config.m_byVersionMinor, 193);

    // Release puts the tables back to empty, so the config can be asked for counts and entries
    // afterwards without meeting old data.
    m_config.Release();
    EXPECT_EQ(m_config.GetMonsterKindCount(), 0);
    EXPECT_TRUE(m_config.m_servers.empty());
    EXPECT_EQ(m_config.m_aMapSets[0].GetMapCount(), 0);
}

// Load gives 1 as long as the map info is complete; the other three files may be missing, and
// their settings then stay at the defaults.
TEST_F(ConfigTest, LoadNeedsOnlyTheMapInfo)
{
    struct Case {
        const char* name;
        std::vector<const char*> remove;
        std::vector<uint8_t> mif;  // replaces the map info when not empty
        int result;
    };
    std::vector<uint8_t> cutMif = BuildMapInfoMif(SampleMapInfoMif());
    // One byte less is enough to make the map info unreadable.
    cutMif.resize(cutMif.size() - 1);
    const Case cases[] = {
        {"optional files missing", {GENERAL_CFG_FILE, OPTION_CFG_FILE, EXTRA_MCN_FILE}, {}, 1},
        {"map info missing", {MAP_INFO_FILE}, {}, 0},
        {"map info cut short", {}, cutMif, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sample is written again for each case, because the case before may have removed or
        // replaced files in the same directory.
        ASSERT_TRUE(WriteConfigSample(m_dir.Path()));
        for (const char* f : c.remove) std::remove((m_dir / f).c_str());
        if (!c.mif.empty()) {
            ASSERT_TRUE(WriteWholeFile(m_dir / MAP_INFO_FILE, c.mif.data(), c.mif.size()));
        }
        FlushPathCache();
        CConfig config;
        EXPECT_EQ(config.Load(), c.result);
        // Only the first case removes three files, so the defaults are checked for that one alone.
        if (c.remove.size() == 3) {  // the defaults
            EXPECT_EQ(config.m_nFontCount, 0);
            EXPECT_TRUE(config.m_servers.empty());
            EXPECT_FLOAT_EQ(config.m_fMusicVolume, 1.0f);
            EXPECT_FLOAT_EQ(config.m_fEffectVolume, 1.0f);
            EXPECT_FLOAT_EQ(config.m_fGamma, 1.0f);
            EXPECT_EQ(config.m_byBackCursor, 0);
            EXPECT_EQ(config.GetMonsterKindCount(), 0);
        }
    }
}

TEST_F(ConfigTest, FileNamesResolveWithoutRegardToCase)
{
    ASSERT_TRUE(WriteConfigSample(m_dir.Path()));
    // The name on disk now differs in case from the one Load asks for, so on a case-sensitive file
    // system a plain open would not find it.
    ASSERT_EQ(std::rename((m_dir / MAP_INFO_FILE).c_str(), (m_dir / "MAPINFOFILE_TS.MIF").c_str()), 0);
    FlushPathCache();
    EXPECT_EQ(m_config.Load(), 1);
}

// The frame time is a global, so it is set back to 0 after each test and the next one does not
// inherit it.
class NoticeTest : public testing::Test {
protected:
    void TearDown() override
    {
        g_dwFrameTime = 0;
    }
    CConfig m_config;
};

TEST_F(NoticeTest, BlinksOncePerSecond)
{
    struct Case {
        DWORD set;
        DWORD offset;
        bool bVisible;
    };
    // The notice is hidden for the first 200 ms of each second and shown for the rest: with the
    // elapsed time taken modulo 1000, 200 is hidden and 201 visible, and 86400999 leaves 999. From
    // 0xFFFFFF00 the counter wraps after 256 ms, so 300 ms later it reads 44; unsigned subtraction
    // still gives 300.
    const Case cases[] = {
        {5000, 0, false},    {5000, 200, false},  {5000, 201, true},   {5000, 999, true},
        {5000, 1000, false}, {5000, 1200, false}, {5000, 1201, true},  {5000, 86400999, true},
        {0xFFFFFF00, 0, false}, {0xFFFFFF00, 300, true},  // across the tick counter's wrap
        {0xFFFFFF00, 1100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << "+" << c.offset);
        g_dwFrameTime = c.set;
        m_config.SetNotice("wait");
        EXPECT_EQ(m_config.m_dwNoticeTime, c.set);
        EXPECT_EQ(IsNoticeVisible(m_config, c.set + c.offset), c.bVisible);
    }
    m_config.ClearNotice();
    EXPECT_FALSE(m_config.HasNotice());
    // 500 ms falls in the visible part of the second, so it is the missing text that hides the
    // notice here.
    EXPECT_FALSE(IsNoticeVisible(m_config, m_config.m_dwNoticeTime + 500));
}

TEST_F(NoticeTest, TextIsBoundedAndClearedToZeros)
{
    const std::string longText(400, 'n');
    m_config.SetNotice(longText.c_str());
    // The last byte of the field is kept for the NUL, so the text is cut one short of the field's
    // size.
    EXPECT_EQ(std::string(m_config.m_szNotice), longText.substr(0, CONFIG_NOTICE_SIZE - 1));
    m_config.ClearNotice();
    // The loop walks the whole array, not just the text up to its first NUL, so remains of the
    // 399-character-or-shorter text would show.
    for (char c : m_config.m_szNotice) ASSERT_EQ(c, 0);
    // A null text is taken as no notice.
    m_config.SetNotice(nullptr);
    EXPECT_FALSE(m_config.HasNotice());
}

// The notice on a real back buffer: white text inside the centred box, its edges on the box's
// border, nothing outside it; nothing at all while hidden, without a notice or on a lost buffer.
TEST_F(NoticeTest, PutsHanDrawsTheBoxedNoticeOnTheBackBuffer)
{
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5));
    g_pGraphics->SetFont(Cp949("굴림").c_str(), 12, 0);
    const std::string notice = Cp949("서버에 접속중..");

    // The box of the padded text as the device's font measures it.
    HDC hDC = nullptr;
    ASSERT_TRUE(g_pGraphics->GetBackBufferDC(&hDC));
    SelectObject(hDC, g_pGraphics->m_hFont);
    const std::string padded = "  " + notice + "  ";
    SIZE extent{};
    GetTextExtentPoint32A(hDC, padded.c_str(), int(padded.size()), &extent);
    g_pGraphics->ReleaseBackBufferDC(&hDC);
    // The expected box comes from the same function the drawing relies on, fed with the measured
    // text, so the test does not depend on the font's exact size. NoticeBoxTest checks the
    // function's numbers by themselves.
    const RECT box = GetNoticeBox(extent);
    // An empty text size would leave no inside to look at, and the pixel checks below would tell
    // nothing.
    ASSERT_GT(extent.cx, 0);

    struct Case {
        const char* name;
        bool bNotice;
        DWORD dwTime;  // the notice is set at 1000
        bool bLost;
        bool bDrawn;
    };
    // With the notice set at 1000, time 1200 is 200 ms later and still hidden, while 1500 is 500
    // ms later and visible. The lost buffer is tried at 1500, so only the loss can keep the notice
    // from being drawn.
    const Case cases[] = {
        {"no notice", false, 1500, false, false},
        {"hidden phase", true, 1200, false, false},
        {"lost back buffer", true, 1500, true, false},
        {"visible", true, 1500, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx.ClearBack(0);
        // The time must be 1000 when SetNotice stamps the notice and is moved to the case's own
        // time only afterwards.
        g_dwFrameTime = 1000;
        m_config.ClearNotice();
        if (c.bNotice) m_config.SetNotice(notice.c_str());
        g_dwFrameTime = c.dwTime;
        if (c.bLost) gfx.Back()->ForceLost();
        PutsHan(&m_config);
        // The buffer is restored before its pixels are read back.
        if (c.bLost) gfx.Back()->Restore();

        const std::vector<WORD> px = GraphicsFixture::Pixels(gfx.Back());
        ASSERT_EQ(px.size(), size_t(1024 * 768));
        auto at = [&](LONG x, LONG y) { return px[size_t(y) * 1024 + size_t(x)]; };
        int nWhiteInside = 0, nOutside = 0;
        for (LONG y = 0; y < 768; ++y)
            for (LONG x = 0; x < 1024; ++x) {
                // The right and bottom coordinates lie just outside the box, as usual for a RECT.
                const bool bInside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                // The buffer was cleared to 0, so a pixel that is still 0 has not been drawn on,
                // or was drawn black. White is counted only inside the border lines, so that the
                // bright edges do not pass for text.
                if (!at(x, y)) continue;
                if (!bInside) ++nOutside;
                else if (at(x, y) == 0xFFFF && x > box.left + 1 && x < box.right - 2 && y > box.top + 1 &&
                         y < box.bottom - 2)
                    ++nWhiteInside;
            }
        // Checked before the hidden cases leave the loop, so it holds for them as well.
        EXPECT_EQ(nOutside, 0);
        if (!c.bDrawn) {
            EXPECT_EQ(nWhiteInside, 0);
            continue;
        }
        EXPECT_GT(nWhiteInside, 20) << "the text";
        // The edges run along all four sides (the raised edge's outer dark shadow is black, so the
        // bottom and right sides show in their inner line); the box is not filled.
        EXPECT_NE(at(box.left, (box.top + box.bottom) / 2), 0);
        EXPECT_NE(at(box.right - 2, (box.top + box.bottom) / 2), 0);
        EXPECT_NE(at((box.left + box.right) / 2, box.top), 0);
        EXPECT_NE(at((box.left + box.right) / 2, box.bottom - 2), 0);
        EXPECT_EQ(at(box.left + 3, box.top + 3), 0);
    }
    gfx.Close();
    PutsHan(&m_config);  // no device: nothing to draw on
}

TEST(NoticeBoxTest, CentredOnTheScreen)
{
    struct Case {
        SIZE extent;
        RECT box;
    };
    // The box is centred on 512, 384, the middle of a 1024 by 768 screen. It is as wide as the
    // text and has 4 pixels more above and below. For 101 by 15, halves are rounded down: left is
    // 512 - 50 = 462, top is 384 - 7 - 4 = 373, and the full size is added to reach 563 and 396.
    const Case cases[] = {
        {{100, 16}, {462, 372, 562, 396}},
        {{101, 15}, {462, 373, 563, 396}},
        {{0, 0}, {512, 380, 512, 388}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extent.cx << "x" << c.extent.cy);
        RECT rc = GetNoticeBox(c.extent);
        EXPECT_EQ(rc.left, c.box.left);
        EXPECT_EQ(rc.top, c.box.top);
        EXPECT_EQ(rc.right, c.box.right);
        EXPECT_EQ(rc.bottom, c.box.bottom);
    }
}

}  // namespace
