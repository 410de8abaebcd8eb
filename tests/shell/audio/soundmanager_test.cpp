/*
 * Runs the sound manager against a backend that records its calls and checks which channel, file,
 * volume, pan, rate and loop count each request ends in. The fixture builds the option file and
 * the sound table as bytes and loads them through the normal readers, then Start brings the
 * manager up in the order it needs: library and driver, channels, table. Requests return 1 when
 * something plays and 0 when they are dropped, and the recorded list shows the result. The
 * configuration is a global, so the fixture swaps it in and puts the old one back. The last test
 * leaves the recording backend aside and plays generated sample files through the platform's
 * mixer.
 */
#include "shell/audio/SoundManager.h"

#include "platform/files.h"
#include "shell/config/config.h"
#include "tests/shell/audio/recordingsoundbackend.h"
#include "tests/support/tempdir.h"
#include "tools/writers/binwriter.h"
#include "tools/writers/option_cfg.h"
#include "tools/writers/sound_tbl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using PLAY = CRecordingSoundBackend::PLAY;

// Valid effect numbers are 0 to 9 and music tracks 0 to 3, so these counts are also the first
// numbers past the end.
constexpr int kEffects = 10;
constexpr int kMusic = 4;

std::string EffectName(int i) { return "Effect" + std::to_string(i); }
std::string MusicName(int i) { return "Music" + std::to_string(i); }
std::string SoundPath(const std::string& name) { return "Sounds\\" + name + ".mp3"; }

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A manager over the recording backend with a table of ten effects and four music tracks, each
// with its file, and the configuration as "Option.cfg" gives it. The log of data faults goes to a
// temporary working directory.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pOldConfig = g_pConfig;
        g_pConfig = &m_config;
        // 10 is the top of the scale and leaves the base volumes unscaled, so a test that does not
        // set volumes sees 64 for an effect or a track.
        SetVolumes(10, 10);
        for (int i = 0; i < kEffects; ++i) m_table.effects.push_back(EffectName(i));
        for (int i = 0; i < kMusic; ++i) m_table.music.push_back(MusicName(i));
        AddFiles();
    }
    void TearDown() override
    {
        // The manager goes first: its shutdown frees the file blocks, which the next check counts,
        // and it goes while its configuration is still in place.
        m_pSound.reset();
        EXPECT_EQ(m_backend.m_nOpenBlocks, 0) << "file data left behind";
        g_pConfig = m_pOldConfig;
    }

    void AddFiles()
    {
        // The recording backend does not decode, so any non-empty content will do; an empty file
        // would make the read fail.
        for (const auto* table : {&m_table.effects, &m_table.music})
            for (const std::string& name : *table) m_backend.m_files[SoundPath(name)] = {0xFF, 0xFB, 0x90, 0x00};
    }
    // Volumes on the file's 0-10 scale.
    void SetVolumes(int nMusic, int nEffect)
    {
        // The values take the way of a real option file, as bytes through LoadOption, so the
        // conversion from 0-10 to a factor is covered as well.
        OptionCfgData option;
        option.bgm = nMusic;
        option.eff = nEffect;
        m_config.LoadOption(Bytes(BuildOptionCfg(option)));
    }
    CSoundManager& Start(int nHandles = SOUND_CHANNEL_COUNT)
    {
        // The limit must be in place before AllocateChannels asks for handles.
        m_backend.m_nHandleLimit = nHandles;
        // If an earlier manager is still held, this assignment destroys it, and so shuts it down,
        // before the new one starts on the same backend.
        m_pSound = std::make_unique<CSoundManager>(nullptr, &m_backend);
        m_pSound->Startup();
        // Channels need an open driver, so this comes after Startup; without a driver it takes
        // none.
        m_pSound->AllocateChannels();
        EXPECT_EQ(m_pSound->LoadSoundTable(BuildSoundTbl(m_table)), 1);
        return *m_pSound;
    }
    static void ExpectPlay(const PLAY& p, int nChannel, const std::string& name, int nVolume, int nPan, int nLoops)
    {
        EXPECT_EQ(p.nChannel, nChannel);
        EXPECT_EQ(p.name, SoundPath(name));
        EXPECT_EQ(p.nVolume, nVolume);
        EXPECT_EQ(p.nPan, nPan);
        EXPECT_EQ(p.nLoops, nLoops);
    }
    std::string Log() const
    {
        std::vector<uint8_t> log;
        // The log collects the entries of the whole test, so callers search it for a text instead
        // of comparing all of it.
        ReadWholeFile("Quelmar.RPT", log);
        return {log.begin(), log.end()};
    }

    // Members are destroyed in reverse order, so the directory outlives the manager and the
    // backend, which are declared after it.
    CTempDir m_dir{true};
    CConfig* m_pOldConfig = nullptr;
    CConfig m_config;
    SoundTblData m_table;
    CRecordingSoundBackend m_backend;
    std::unique_ptr<CSoundManager> m_pSound;
};

}  // namespace

TEST_F(SoundManagerTest, StartsTheLibraryOpensTheDriverAndTakesUpToSixteenHandles)
{
    CSoundManager sound(nullptr, &m_backend);
    EXPECT_EQ(sound.m_nVolume, 127);
    EXPECT_EQ(sound.m_nPitch, 64);
    EXPECT_EQ(sound.AllocateChannels(), 0);  // no driver yet
    sound.Startup();
    // The order matters as well as the content: the preference is set after the start-up and
    // before the driver opens.
    const std::vector<std::string> expected = {"redist redist\\WIN32", "shutdown at exit", "startup",
                                               "preference 40 262144", "open 22050 16 2 0"};
    EXPECT_EQ(m_backend.m_calls, expected);
    EXPECT_EQ(sound.AllocateChannels(), 16);
    EXPECT_EQ(sound.AllocateChannels(), 16);  // asking again takes no more
    sound.Startup();                          // a second start-up opens nothing
    EXPECT_EQ(m_backend.m_calls.size(), expected.size());

    // Each limit gets its own backend, declared before the manager so that it is still there when
    // the manager's destructor shuts down.
    for (int nLimit : {10, 1, 0}) {
        SCOPED_TRACE(nLimit);
        CRecordingSoundBackend backend;
        backend.m_nHandleLimit = nLimit;
        CSoundManager limited(nullptr, &backend);
        limited.Startup();
        EXPECT_EQ(limited.AllocateChannels(), nLimit);
    }
}

TEST_F(SoundManagerTest, NoDriverDropsEveryRequest)
{
    m_backend.m_bDriverOpens = false;
    // The table still loads without a driver, so the zeros below come from the missing channels
    // and not from missing names.
    CSoundManager& sound = Start();
    EXPECT_EQ(sound.GetChannelCount(), 0);
    EXPECT_EQ(sound.PlayEffect(1), 0);
    EXPECT_EQ(sound.PlayMusic(0), 0);
    EXPECT_EQ(sound.PlayReserved(2), 0);
    EXPECT_EQ(sound.PlayAt(3, 5, 5, 5, 5), 0);
    EXPECT_TRUE(m_backend.m_plays.empty());
    sound.Shutdown();
    EXPECT_EQ(m_backend.m_calls.back(), "shutdown");  // no driver to close
}

TEST_F(SoundManagerTest, ConfiguredVolumesScaleEachKindAndZeroSilencesIt)
{
    struct Case {
        const char* what;
        int music, effect;  // "Option.cfg", 0-10
        int (*play)(CSoundManager&);
        int volume;  // -1: nothing plays
        const char* name;
        int loops;
    };
    auto effect = [](CSoundManager& s) { return s.PlayEffect(2); };
    auto music = [](CSoundManager& s) { return s.PlayMusic(1); };
    // Play takes index, loops, reverb, volume, pan and table. A table number other than the effect
    // table, here 7, picks the name from the music table but is scaled by the effect volume: 100
    // at 0.5 gives 50.
    auto otherTable = [](CSoundManager& s) { return s.Play(3, 1, 0, 100, 64, 7); };
    auto placed = [](CSoundManager& s) { return s.PlayAt(2, 10, 10, 10, 10); };
    // The base volume of 64 is multiplied by the factor and the fraction dropped: 0.3 gives 19.2,
    // so 19, and 0.1 gives 6.4, so 6. A sound placed on the listener starts from 126, so 0.5 gives
    // 63. A loop count of 0 means endless.
    const Case cases[] = {
        {"effect at full volume", 10, 10, effect, 64, "Effect2", 1},
        {"effect at 0.5", 10, 5, effect, 32, "Effect2", 1},
        {"effect at 0.3", 10, 3, effect, 19, "Effect2", 1},
        {"effect at 0.1, never below 1", 10, 1, effect, 6, "Effect2", 1},
        {"effect volume 0", 10, 0, effect, -1, "", 0},
        {"effect volume 0 leaves music", 10, 0, music, 64, "Music1", 0},
        {"music at 0.5", 5, 10, music, 32, "Music1", 0},
        {"music volume 0", 0, 10, music, -1, "", 0},
        {"music volume 0 leaves effects", 0, 10, effect, 64, "Effect2", 1},
        {"other table: music name, effect volume", 10, 5, otherTable, 50, "Music3", 1},
        {"other table with effect volume 0", 10, 0, otherTable, -1, "", 0},
        {"placed sound on the listener at 0.5", 10, 5, placed, 63, "Effect2", 1},
        {"placed sound with effect volume 0", 10, 0, placed, -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_backend = CRecordingSoundBackend{};
        // The files belong to the backend, so the fresh one starts without them and they must be
        // added again.
        AddFiles();
        SetVolumes(c.music, c.effect);
        CSoundManager& sound = Start();
        // Starting up may touch the handles, so the count is emptied here and what follows belongs
        // to the play alone.
        m_backend.TakeTouches();
        const int nPlayed = c.play(sound);
        if (c.volume < 0) {
            EXPECT_EQ(nPlayed, 0);
            EXPECT_TRUE(m_backend.m_plays.empty());
            EXPECT_EQ(m_backend.TakeTouches(), 0) << "a silenced kind leaves the channels alone";
            continue;
        }
        EXPECT_EQ(nPlayed, 1);
        ASSERT_EQ(m_backend.m_plays.size(), 1u);
        ExpectPlay(m_backend.m_plays[0], 0, c.name, c.volume, 64, c.loops);
        EXPECT_EQ(sound.m_nVolume, c.volume);
        // The playing channel still holds a file block, so the manager must go before the backend
        // is replaced; freed against a fresh backend, that block would take its count to -1.
        m_pSound.reset();
    }
}

// Only a factor of exactly 0 silences a kind; one outside 0-1 (set in the manager's configuration
// directly) plays within the channel's volume range.
TEST_F(SoundManagerTest, AFactorOutsideZeroToOnePlaysWithinTheVolumeRange)
{
    struct Case {
        float factor;
        int volume;
    };
    // With a base volume of 64, -0.5 gives -32 and is raised to 1, while 3.0 gives 192 and is cut
    // to 127. At 1e9 the product is 6.4e10, which no 32-bit integer holds, so the limit has to
    // apply before the value is narrowed.
    for (const Case& c : {Case{-0.5f, 1}, Case{-1e9f, 1}, Case{3.0f, 127}, Case{1e9f, 127}}) {
        SCOPED_TRACE(c.factor);
        m_backend = CRecordingSoundBackend{};
        AddFiles();
        // The fields are set directly because the option file's 0-10 scale is not meant to carry
        // such factors; both kinds get the same one and so must end at the same volume.
        m_config.m_fEffectVolume = c.factor;
        m_config.m_fMusicVolume = c.factor;
        CSoundManager& sound = Start();
        ASSERT_EQ(sound.PlayEffect(2), 1);
        ASSERT_EQ(sound.PlayMusic(1), 1);
        ASSERT_EQ(m_backend.m_plays.size(), 2u);
        EXPECT_EQ(m_backend.m_plays[0].nVolume, c.volume);
        EXPECT_EQ(m_backend.m_plays[1].nVolume, c.volume);
        m_pSound.reset();
    }
}

TEST_F(SoundManagerTest, PlaysAtSixtyFiveSixtyFourthsOfTheFileRateWithItKeptAsUserData)
{
    struct Case {
        int32_t fileRate, played;
    };
    // The fraction is dropped: 22050 * 65 / 64 is 22394.5 and plays at 22394, while 8000 gives
    // exactly 8125.
    for (const Case& c : {Case{22050, 22394}, Case{44100, 44789}, Case{8000, 8125}, Case{11025, 11197}}) {
        SCOPED_TRACE(c.fileRate);
        m_backend.m_nFileRate = c.fileRate;
        CSoundManager& sound = Start();
        ASSERT_EQ(sound.PlayEffect(0), 1);
        EXPECT_EQ(m_backend.m_plays.back().nRate, c.played);
        // Slot 0 keeps the file's own rate, since the handle's playback rate has already been
        // overwritten by the raised one.
        EXPECT_EQ(m_backend.m_handles[0].anUser[0], c.fileRate);
        m_pSound.reset();
        m_backend.m_plays.clear();
    }
}

TEST_F(SoundManagerTest, PlayAtFollowsTheDistanceFromTheListener)
{
    struct Case {
        int dx, dy;
        int volume;  // -1: silent
        int pan;
    };
    // The volume falls in a straight line from 126 at the listener to silence at distance 12: 6
    // tiles give 63, and (3, 4) is 5 tiles away and gives 73.5, listed as 74. Only dx moves the
    // pan, as 64 + dx * 64 / 12 without the fraction: dx 6 gives 96 and dx -1 gives 58.67, so 58.
    // That is why (0, 11) and (0, -11) both stay at 64.
    const Case cases[] = {
        {13, 0, -1, 0},      {-13, 0, -1, 0},   {0, 0, 126, 64},    {6, 0, 63, 96},     {-6, 0, 63, 32},
        {-12, 0, -1, 0},     {12, 0, -1, 0},    {-1, 0, 116, 58},   {1, 0, 116, 69},    {11, 0, 10, 122},
        {-11, 0, 10, 5},     {3, 4, 74, 80},    {0, 11, 10, 64},    {0, -11, 10, 64},   {0, 12, -1, 0},
        {0, 100000, -1, 0},  {12, 5, -1, 0},    {-11, 1, 10, 5},   {-10, 3, 16, 10},
    };
    CSoundManager& sound = Start();
    // A listener away from the origin shows that the difference of the two positions counts, not
    // the position of the sound.
    const int nListenerX = 100, nListenerY = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        m_backend.m_plays.clear();
        // Stopping the last sound frees channel 0, so every row can expect to play there.
        sound.StopAll();
        const int nPlayed = sound.PlayAt(4, nListenerX + c.dx, nListenerY + c.dy, nListenerX, nListenerY);
        if (c.volume < 0) {
            EXPECT_EQ(nPlayed, 0);
            EXPECT_TRUE(m_backend.m_plays.empty());
            continue;
        }
        ASSERT_EQ(m_backend.m_plays.size(), 1u);
        ExpectPlay(m_backend.m_plays[0], 0, "Effect4", c.volume, c.pan, 1);
    }
}

TEST_F(SoundManagerTest, ChannelsZeroToFourteenServePlaysAndFifteenOnlyTheReservedCalls)
{
    CSoundManager& sound = Start();
    // Fifteen plays are needed but there are only ten effects, so the numbers wrap round; one
    // effect may play on several channels at once.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(sound.PlayEffect(i % kEffects), 1) << i;
    for (int i = 0; i < 15; ++i) EXPECT_EQ(m_backend.m_plays[size_t(i)].nChannel, i);
    EXPECT_EQ(sound.PlayEffect(1), 0);  // all busy: dropped, channel 15 stays free
    EXPECT_EQ(sound.PlayMusic(0), 0);
    EXPECT_EQ(m_backend.m_handles[15].nStatus, UINT(SMP_DONE));

    // The pre-game ambient loop: effect on channel 15, looping, at the scene's volume and pan.
    ASSERT_EQ(sound.PlayReservedChannel(5, 0, 0, 55, 90, SOUNDTABLE_EFFECT), 1);
    // The fixture's effect factor is 1, so the requested volume of 55 arrives unchanged.
    ExpectPlay(m_backend.m_plays.back(), 15, "Effect5", 55, 90, 0);
    EXPECT_EQ(sound.PlayReserved(6), 0);  // still playing: dropped

    // A finished channel is the first taken again.
    m_backend.Finish(9);
    // Channel 9 finished before channel 4, yet 4 is taken next: the search goes by the lowest
    // number, not by the order of finishing.
    m_backend.Finish(4);
    ASSERT_EQ(sound.PlayEffect(8), 1);
    EXPECT_EQ(m_backend.m_plays.back().nChannel, 4);
    m_backend.Finish(15);
    ASSERT_EQ(sound.PlayReserved(6), 1);
    // PlayReserved plays once at volume 64 and centre pan, unlike PlayReservedChannel, where the
    // caller gives these values.
    ExpectPlay(m_backend.m_plays.back(), 15, "Effect6", 64, 64, 1);
}

TEST_F(SoundManagerTest, WithFewerHandlesThereIsNoReservedChannelAndNothingPlaysOnIt)
{
    // With ten handles the channels are 0 to 9, so number 15 does not exist and requests for it
    // have to be dropped before a handle is used.
    CSoundManager& sound = Start(10);
    ASSERT_EQ(sound.GetChannelCount(), 10);
    EXPECT_EQ(sound.GetChannel(SOUND_RESERVED_CHANNEL), nullptr);
    m_backend.TakeTouches();
    EXPECT_EQ(sound.PlayReserved(3), 0);
    EXPECT_EQ(sound.PlayReservedChannel(3, 0, 0, 55, 90, SOUNDTABLE_EFFECT), 0);
    EXPECT_EQ(m_backend.TakeTouches(), 0);
    // Plays take channels 0 to count - 2.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(sound.PlayEffect(i), 1) << i;
    EXPECT_EQ(sound.PlayEffect(9), 0);
    // The last channel is left out of normal plays even when it is not number 15: nine plays fill
    // 0 to 8, and 9 stays idle.
    EXPECT_EQ(m_backend.m_handles[9].nStatus, UINT(SMP_DONE));
}

TEST_F(SoundManagerTest, AnIndexOutsideItsTableIsDroppedAndLogged)
{
    struct Case {
        const char* what;
        int (*play)(CSoundManager&);
    };
    // The rows cover each way to ask for a sound, at the first number past the end, below zero and
    // at the largest int, where adding 1 in a range check would overflow.
    const Case cases[] = {
        {"effect past the end", [](CSoundManager& s) { return s.PlayEffect(kEffects); }},
        {"negative effect", [](CSoundManager& s) { return s.PlayEffect(-1); }},
        {"effect far past the end", [](CSoundManager& s) { return s.PlayEffect(0x7FFFFFFF); }},
        {"music past the end", [](CSoundManager& s) { return s.PlayMusic(kMusic); }},
        {"other table past the music", [](CSoundManager& s) { return s.Play(kMusic, 1, 0, 64, 64, 2); }},
        {"placed effect past the end", [](CSoundManager& s) { return s.PlayAt(kEffects + 1, 0, 0, 0, 0); }},
        {"reserved past the end", [](CSoundManager& s) { return s.PlayReserved(kEffects); }},
    };
    CSoundManager& sound = Start();
    m_backend.TakeTouches();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.play(sound), 0);
        // No touches means that the index is checked before a channel is set up, so a bad request
        // cannot disturb one.
        EXPECT_EQ(m_backend.TakeTouches(), 0);
    }
    EXPECT_TRUE(m_backend.m_plays.empty());
    EXPECT_NE(Log().find("Sound.tbl: no effect sound 10."), std::string::npos);
    EXPECT_NE(Log().find("Sound.tbl: no music sound 4."), std::string::npos);
    // The last valid entries still play.
    EXPECT_EQ(sound.PlayEffect(kEffects - 1), 1);
    EXPECT_EQ(sound.PlayMusic(kMusic - 1), 1);
}

TEST_F(SoundManagerTest, SoundTableFileIsReadWithinItsBytes)
{
    const std::string full30(30, 'x');
    // The layout is a 16-bit count and then that many names of 30 bytes, first for the effects and
    // then for the music. A name that fills all 30 bytes has no zero to end it, so the reader must
    // stop at the field's width.
    CBinWriter noTerminator;  // a name filling its 30 bytes
    noTerminator.U16(1);
    noTerminator.Name(full30, 30);
    noTerminator.U16(0);
    std::vector<uint8_t> good = BuildSoundTbl({{"Click", "Hover"}, {"Theme"}});
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    std::vector<uint8_t> noMusicCount = BuildSoundTbl({{"Click"}, {}});
    // With no music entries the file ends in the two bytes of the music count, so this cuts off
    // exactly that count.
    noMusicCount.resize(noMusicCount.size() - 2);
    std::vector<uint8_t> shortName = good;
    // The count, the first name and 10 bytes of the second are left. The first name is complete,
    // but a cut effect table is dropped as a whole.
    shortName.resize(2 + 30 + 10);
    std::vector<uint8_t> shortMusic = good;
    // One missing byte is enough to make the last name incomplete; the music is then dropped while
    // the effects before it are kept.
    shortMusic.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
        std::vector<std::string> effects, music;
    };
    // In the last row the count claims 65535 names, nearly 2 MB, in a file of four bytes, so the
    // size must be checked before names are read or room is made for them.
    const std::vector<Case> cases = {
        {"two tables", good, 1, {"Click", "Hover"}, {"Theme"}},
        {"empty tables", BuildSoundTbl({}), 1, {}, {}},
        {"bytes after the tables", trailing, 1, {"Click", "Hover"}, {"Theme"}},
        {"a name without terminator", noTerminator.Take(), 1, {full30}, {}},
        {"empty file", {}, 0, {}, {}},
        {"one byte", {5}, 0, {}, {}},
        {"ends inside an effect name", shortName, 0, {}, {}},
        {"no music count", noMusicCount, 0, {"Click"}, {}},
        {"ends inside the last music name", shortMusic, 0, {"Click", "Hover"}, {}},
        {"count far beyond the file", {0xFF, 0xFF, 'A', 0}, 0, {}, {}},
    };
    // One manager loads all the cases, so each load also has to replace what the one before it
    // left: the empty file comes after a table with a name and must end with none.
    CSoundManager sound(nullptr, &m_backend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sound.LoadSoundTable(c.bytes), c.result);
        EXPECT_EQ(sound.m_effectTable, c.effects);
        EXPECT_EQ(sound.m_musicTable, c.music);
    }
    EXPECT_NE(Log().find("Sound.tbl ends inside its effect table: no sounds loaded."), std::string::npos);
    EXPECT_NE(Log().find("Sound.tbl ends inside its music table: 2 effects kept, no music loaded."),
              std::string::npos);
}

TEST_F(SoundManagerTest, ANameThatLeavesTheSoundFolderStaysSilentAndKeepsItsPlace)
{
    // A subfolder such as Monster is allowed. Refused are names that climb out with "..", also
    // after first entering a folder, and names that start at a root or a drive.
    m_table.effects = {"Click", "..\\..\\Option", "Monster\\Roar", "/etc/passwd", "C:\\x", "a\\..\\..\\b", "Hover"};
    m_backend.m_files[SoundPath("Monster\\Roar")] = {1, 2, 3};
    m_backend.m_files[SoundPath("Hover")] = {1, 2, 3};
    m_backend.m_files[SoundPath("Click")] = {1, 2, 3};
    CSoundManager& sound = Start();
    // Refused names still count as entries. If they were removed, the later numbers would shift
    // and Hover would no longer be effect 6.
    EXPECT_EQ(sound.GetEffectCount(), 7);
    const int expected[] = {1, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        sound.StopAll();
        EXPECT_EQ(sound.PlayEffect(i), expected[i]);
    }
    EXPECT_EQ(m_backend.m_plays.back().name, SoundPath("Hover"));
    // A name without a file would be silent too, so the log entry is what shows that the name
    // itself was refused.
    EXPECT_NE(Log().find("entry 1 names a file outside the sound folder"), std::string::npos);
}

TEST_F(SoundManagerTest, TheTableIsFoundWhateverTheCaseOfItsPath)
{
    {
        // This manager has its own scope, so it is gone before the table file is created and a
        // second one starts with nothing loaded.
        CSoundManager sound(nullptr, &m_backend);
        EXPECT_EQ(sound.LoadSoundTable(), 0);  // no file: no tables, every request dropped
        EXPECT_EQ(sound.GetEffectCount(), 0);
    }
    ASSERT_TRUE(CreateGameDirectory("SOUNDS"));
    ASSERT_TRUE(WriteSoundTbl(m_dir / "SOUNDS/sound.TBL", {{"Click"}, {"Theme", "Field"}}));
    // The first load has already looked for this path in vain, so the path cache is emptied to let
    // the new folder and file be found.
    FlushPathCache();
    CSoundManager sound(nullptr, &m_backend);
    EXPECT_EQ(sound.LoadSoundTable(), 1);
    EXPECT_STREQ(sound.GetSoundName(SOUNDTABLE_EFFECT, 0), "Click");
    EXPECT_STREQ(sound.GetSoundName(SOUNDTABLE_MUSIC, 1), "Field");
    // The music table has two entries, so 2 is the first number past its end and gives null
    // instead of a name.
    EXPECT_EQ(sound.GetSoundName(SOUNDTABLE_MUSIC, 2), nullptr);
}

TEST_F(SoundManagerTest, AMissingOrEmptyFileIsDroppedAndTheChannelStaysFree)
{
    m_backend.m_files.erase(SoundPath(EffectName(3)));
    // An empty file exists but reads as null, a different way to fail from the erased file above,
    // and both must leave no block behind.
    m_backend.m_files[SoundPath(EffectName(4))] = {};
    CSoundManager& sound = Start();
    EXPECT_EQ(sound.PlayEffect(3), 0);
    EXPECT_EQ(sound.PlayEffect(4), 0);
    EXPECT_TRUE(m_backend.m_plays.empty());
    EXPECT_EQ(m_backend.m_nOpenBlocks, 0);
    ASSERT_EQ(sound.PlayEffect(5), 1);
    // Both failed plays left channel 0 idle, so the first one that works gets it.
    EXPECT_EQ(m_backend.m_plays[0].nChannel, 0);
    // A channel's file stays loaded while it plays and is freed when the channel is reused.
    EXPECT_EQ(m_backend.m_nOpenBlocks, 1);
    m_backend.Finish(0);
    ASSERT_EQ(sound.PlayEffect(6), 1);
    // The count stays at 1 because the block of effect 5 is freed when effect 6 takes over its
    // channel; without that it would be 2.
    EXPECT_EQ(m_backend.m_nOpenBlocks, 1);
}

// A file that changes between its size and its read (an updater patching the folder): the decoder
// gets exactly the bytes read, never the size asked before.
TEST_F(SoundManagerTest, AFileIsHandedOnWithTheBytesItsReadFound)
{
    const std::vector<uint8_t> bytes = {0xFF, 0xFB, 0x90, 0x00, 0x11, 0x22};
    m_backend.m_files[SoundPath(EffectName(1))] = bytes;
    // For the six bytes here the reported sizes are 4102, 7 and 3, while each read returns six.
    // Trusting the first two would run past the block, and the last would cut the sound short.
    for (int32_t nSurplus : {4096, 1, -3}) {
        SCOPED_TRACE(nSurplus);
        m_backend.m_nSizeSurplus = nSurplus;  // > 0 the file shrank, < 0 it grew
        CSoundManager& sound = Start();
        ASSERT_EQ(sound.PlayEffect(1), 1);
        EXPECT_EQ(m_backend.m_handles[0].data, bytes);
        m_pSound.reset();
    }
}

TEST_F(SoundManagerTest, VolumeIsClampedAndReverbSetsTheEchoOrClearsIt)
{
    CSoundManager& sound = Start();
    struct Case {
        int in, stored;
    };
    // The range is 1 to 127, so a request for 0 is stored as 1 and does not silence the channel.
    // The stored value is also what the call returns.
    for (const Case& c : {Case{0, 1}, Case{200, 127}, Case{-5, 1}, Case{1, 1}, Case{127, 127}, Case{64, 64}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(sound.SetVolume(2, c.in), c.stored);
        EXPECT_EQ(sound.m_nVolume, c.stored);
        EXPECT_EQ(m_backend.m_handles[2].nVolume, c.stored);
    }
    sound.SetReverb(3, 1);
    EXPECT_FLOAT_EQ(m_backend.m_handles[3].fRoom, 0.4f);
    EXPECT_FLOAT_EQ(m_backend.m_handles[3].fDelay, 0.08f);
    EXPECT_FLOAT_EQ(m_backend.m_handles[3].fLevel, 1.0f);
    // Turning the reverb off has to write zeros, since the handle keeps its old values until they
    // are set again.
    sound.SetReverb(3, 0);
    EXPECT_EQ(m_backend.m_handles[3].fRoom, 0.0f);
    EXPECT_EQ(m_backend.m_handles[3].fLevel, 0.0f);
    // The third argument turns the reverb on for this play, and the level recorded at the start
    // shows that it was set before the sample began.
    ASSERT_EQ(sound.Play(1, 1, 1, 64, 64, SOUNDTABLE_EFFECT), 1);
    EXPECT_FLOAT_EQ(m_backend.m_plays.back().fLevel, 1.0f);
    ASSERT_EQ(sound.Play(1, 1, 0, 64, 300, SOUNDTABLE_EFFECT), 1);
    EXPECT_EQ(m_backend.m_plays.back().nPan, 127);  // pan clamped
    ASSERT_EQ(sound.Play(1, 1, 0, 64, -3, SOUNDTABLE_EFFECT), 1);
    EXPECT_EQ(m_backend.m_plays.back().nPan, 0);
}

TEST_F(SoundManagerTest, MusicLoopsUntilStopAllEndsEveryChannel)
{
    CSoundManager& sound = Start();
    ASSERT_EQ(sound.PlayMusic(0), 1);
    ASSERT_EQ(sound.PlayEffect(1), 1);
    ASSERT_EQ(sound.PlayReserved(2), 1);
    EXPECT_EQ(m_backend.m_plays[0].nLoops, 0);
    // Looped music never finishes by itself, so this is what frees its channel; the reserved
    // channel is ended as well.
    sound.StopAll();
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) EXPECT_EQ(m_backend.m_handles[i].nStatus, UINT(SMP_DONE)) << i;
    ASSERT_EQ(sound.PlayMusic(2), 1);  // a map change: stop everything, then the map's track
    EXPECT_EQ(m_backend.m_plays.back().nChannel, 0);
}

TEST_F(SoundManagerTest, ShutdownReleasesEverythingOnceAndMayBeCalledAgain)
{
    CSoundManager& sound = Start();
    ASSERT_EQ(sound.PlayMusic(0), 1);
    ASSERT_EQ(sound.PlayReserved(1), 1);
    sound.Shutdown();
    // All 16 handles are released, although only two of them were playing.
    EXPECT_EQ(m_backend.m_nReleased, 16);
    EXPECT_EQ(m_backend.m_nOpenBlocks, 0);
    EXPECT_EQ(sound.GetChannelCount(), 0);
    EXPECT_EQ(sound.m_hDriver, nullptr);
    EXPECT_EQ(sound.GetEffectCount(), 0);
    const size_t nCalls = m_backend.m_calls.size();
    // The driver has to be closed while the library is still running, so the order of these last
    // two calls is checked.
    EXPECT_EQ(std::vector<std::string>(m_backend.m_calls.end() - 2, m_backend.m_calls.end()),
              (std::vector<std::string>{"close", "shutdown"}));
    sound.Shutdown();
    m_pSound.reset();  // the destructor shuts down once more
    // Neither the second call nor the destructor reaches the library again, as the driver and the
    // channels were already given up the first time.
    EXPECT_EQ(m_backend.m_calls.size(), nCalls);
    EXPECT_EQ(m_backend.m_nReleased, 16);
}

TEST_F(SoundManagerTest, RequestsAfterShutdownAreDropped)
{
    CSoundManager& sound = Start();
    sound.Shutdown();
    EXPECT_EQ(sound.PlayEffect(0), 0);
    EXPECT_EQ(sound.PlayReserved(0), 0);
    // With no channels left this has nothing to end; it is here to show that the call can still be
    // made.
    sound.StopAll();
    EXPECT_EQ(sound.SetVolume(3, 50), 50);  // no channel: the value is only stored
    EXPECT_TRUE(m_backend.m_plays.empty());
}

TEST_F(SoundManagerTest, TheSampleSoundsPlayThroughThePlatformMixer)
{
    ASSERT_TRUE(WriteSampleSounds(m_dir.Path()));
    FlushPathCache();
    // Music stays at full volume and effects go to half, so the volumes read back below tell the
    // two factors apart.
    SetVolumes(10, 5);
    // Without a backend argument the manager uses the platform's sound library, so the state is
    // read back through the AIL calls.
    CSoundManager sound(nullptr);
    sound.Startup();
    ASSERT_NE(sound.m_hDriver, nullptr);
    // The test now asks for the mixed frames itself, so the result does not depend on a device or
    // on timing.
    SetSoundManualMixing(TRUE);
    ASSERT_EQ(sound.AllocateChannels(), 16);
    ASSERT_EQ(sound.LoadSoundTable(), 1);
    EXPECT_EQ(sound.GetEffectCount(), 500);
    EXPECT_EQ(sound.GetMusicCount(), 4);

    ASSERT_EQ(sound.PlayMusic(0), 1);  // start-up's track
    HSAMPLE hMusic = sound.GetChannel(0);
    SampleInfo info{};
    ASSERT_TRUE(GetSampleInfo(hMusic, &info));
    EXPECT_EQ(AIL_sample_status(hMusic), SMP_PLAYING);
    EXPECT_EQ(AIL_sample_volume(hMusic), 64);
    EXPECT_EQ(AIL_sample_loop_count(hMusic), 0);
    EXPECT_EQ(AIL_sample_user_data(hMusic, 0), intptr_t(info.nFileRate));
    // The integer division drops the fraction, as in the rate test on the recording backend.
    EXPECT_EQ(AIL_sample_playback_rate(hMusic), int32_t(info.nFileRate * 65 / 64));

    // Every sample file decodes: the message box's hover and click, a hit, a preview's sound.
    for (int nEffect : {6, 7, 0, 484}) EXPECT_EQ(sound.PlayEffect(nEffect), 1) << nEffect;
    // The music holds channel 0, so the first effect lands on channel 1, at half of 64.
    EXPECT_EQ(AIL_sample_volume(sound.GetChannel(1)), 32);
    ASSERT_EQ(sound.PlayReservedChannel(482, 0, 0, 55, 90, SOUNDTABLE_EFFECT), 1);  // the log-in ambient loop
    HSAMPLE hAmbient = sound.GetChannel(SOUND_RESERVED_CHANNEL);
    EXPECT_EQ(AIL_sample_status(hAmbient), SMP_PLAYING);
    EXPECT_EQ(AIL_sample_pan(hAmbient), 90);
    // Half of 55 is 27.5, and the fraction is dropped.
    EXPECT_EQ(AIL_sample_volume(hAmbient), 27);

    // Two channels for each of the 2048 frames, with the samples of both in one buffer.
    std::vector<int16_t> pcm(2 * 2048);
    MixSoundFrames(pcm.data(), 2048);
    int nPeak = 0;
    // Widening to int before taking the absolute value matters for -32768, whose positive value
    // does not fit into 16 bits.
    for (int16_t v : pcm) nPeak = std::max(nPeak, std::abs(int(v)));
    // The peak shows that decoded sound really reached the mix; the status checks above would also
    // pass with silence.
    EXPECT_GT(nPeak, 500);

    sound.StopAll();
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) EXPECT_EQ(AIL_sample_status(sound.GetChannel(i)), SMP_DONE) << i;
    sound.Shutdown();
    sound.Shutdown();
    // The handle was kept from before the shutdown, and its status now shows that it was released
    // and not merely stopped.
    EXPECT_EQ(AIL_sample_status(hMusic), SMP_FREE);
    // The driver was closed: another can open.
    HDIGDRIVER hDriver = AIL_open_digital_driver(22050, 16, 2, 0);
    EXPECT_NE(hDriver, nullptr);
    AIL_close_digital_driver(hDriver);
    AIL_shutdown();
    // Manual mixing is a setting of the whole process, so it is switched back for the tests that
    // follow.
    SetSoundManualMixing(FALSE);
}
