/*
 * Checks the AIL-style sound calls by mixing samples into memory and measuring the PCM that comes
 * out. SoundTest opens a 22050 Hz 16-bit stereo driver and switches to manual mixing, so time
 * advances only as a test asks for frames and the results can be repeated. Tests load an MP3
 * fixture into a sample handle, set its parameters, start it, then look at peaks, durations or
 * exact samples. One test gives mixing back to the device to try calls from several threads, and
 * two at the end cover the driver's lifetime and file reading without the fixture.
 */
#include "platform/sound.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The rate the driver is opened with. Frame counts in the tests are output frames at this rate, so
// 11025 frames are 0.5 s.
constexpr UINT kRate = 22050;

// The result of the read isn't checked here. SetUp asserts that the vectors aren't empty, which is
// where a missing fixture shows up.
std::vector<uint8_t> Fixture(const char* name)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(std::string(QUELMAR_FIXTURE_DIR) + "/" + name, bytes);
    return bytes;
}

// An open driver with the device's own mixing stopped, so only MixSoundFrames advances samples.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AIL_startup();
        m_hDriver = AIL_open_digital_driver(kRate, 16, 2, 0);
        ASSERT_NE(m_hDriver, nullptr);
        // Done straight after opening the driver and before samples exist, so the device can't
        // advance one behind a test's back.
        SetSoundManualMixing(TRUE);
        m_mono = Fixture("tone22m.mp3");
        m_stereo = Fixture("tone44s.mp3");
        ASSERT_FALSE(m_mono.empty());
        ASSERT_FALSE(m_stereo.empty());
    }
    void TearDown() override
    {
        // Undone first, as the switch belongs to the whole sound layer and would otherwise carry
        // over into the next test.
        SetSoundManualMixing(FALSE);
        AIL_close_digital_driver(m_hDriver);
        AIL_shutdown();
    }

    // Allocates a handle and decodes the bytes into it. The name is the key of the decode cache;
    // the caller releases the handle.
    HSAMPLE Load(const std::vector<uint8_t>& bytes, const char* name)
    {
        HSAMPLE s = AIL_allocate_sample_handle(m_hDriver);
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(AIL_set_named_sample_file(s, name, bytes.data(), int32_t(bytes.size()), 0), 1);
        return s;
    }
    HSAMPLE LoadMono() { return Load(m_mono, "Sounds\\tone22m.mp3"); }
    HSAMPLE LoadStereo() { return Load(m_stereo, "Sounds\\tone44s.mp3"); }

    static std::vector<int16_t> Mix(int frames)
    {
        // Two values per frame, left then right, so Peak can pick a channel by its index.
        std::vector<int16_t> out(size_t(frames) * 2);
        MixSoundFrames(out.data(), frames);
        return out;
    }
    // Output frames a started sample plays before it reports done (to 16 frames).
    static int FramesUntilDone(HSAMPLE s, int limit)
    {
        int frames = 0;
        // 16 stereo frames take 32 values.
        std::vector<int16_t> block(32);
        while (AIL_sample_status(s) == SMP_PLAYING && frames < limit) {
            MixSoundFrames(block.data(), 16);
            frames += 16;
        }
        return frames;
    }
    static int Peak(const std::vector<int16_t>& pcm, int channel)
    {
        int peak = 0;
        // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
        for (size_t i = size_t(channel); i < pcm.size(); i += 2) peak = std::max(peak, std::abs(int(pcm[i])));
        return peak;
    }

    HDIGDRIVER m_hDriver = nullptr;
    std::vector<uint8_t> m_mono, m_stereo;
};

TEST_F(SoundTest, DecodesFixturesAtTheirOwnRateAndLength)
{
    struct Case {
        HSAMPLE s;
        uint32_t rate, channels, frames;
    } cases[] = {{LoadMono(), 22050, 1, 11025}, {LoadStereo(), 44100, 2, 11025}};
    for (const Case& c : cases) {
        SampleInfo info{};
        ASSERT_TRUE(GetSampleInfo(c.s, &info));
        EXPECT_EQ(info.nFileRate, c.rate);
        EXPECT_EQ(info.nChannels, c.channels);
        // The encoder's delay and padding are trimmed (gapless): the tone's own length comes back.
        EXPECT_NEAR(double(info.nFrames), double(c.frames), 2.0);
        EXPECT_EQ(AIL_sample_playback_rate(c.s), int32_t(c.rate));
        // A loaded sample counts as done until it is started.
        EXPECT_EQ(AIL_sample_status(c.s), SMP_DONE);
        AIL_release_sample_handle(c.s);
    }
}

TEST_F(SoundTest, CacheDecodesANameOnceAndAgainWhenItsBytesChange)
{
    // Earlier tests load the same names, so the cache must be emptied for the first load here to
    // be a real decode. The counter is compared with its value at this point and not with zero.
    FlushSoundCache();
    const size_t before = SoundCacheDecodes();
    HSAMPLE s = LoadMono();
    ASSERT_EQ(AIL_set_named_sample_file(s, "Sounds\\tone22m.mp3", m_mono.data(), int32_t(m_mono.size()), 0), 1);
    ASSERT_EQ(AIL_set_named_sample_file(s, "Sounds\\tone22m.mp3", m_mono.data(), int32_t(m_mono.size()), 0), 1);
    EXPECT_EQ(SoundCacheDecodes(), before + 1);
    // Other bytes under the same name (a patched file) are decoded, not served from the cache.
    ASSERT_EQ(AIL_set_named_sample_file(s, "Sounds\\tone22m.mp3", m_stereo.data(), int32_t(m_stereo.size()), 0), 1);
    EXPECT_EQ(SoundCacheDecodes(), before + 2);
    SampleInfo info{};
    GetSampleInfo(s, &info);
    EXPECT_EQ(info.nChannels, 2u);
    // The new decode replaced the old entry under that name instead of adding a second one.
    EXPECT_EQ(SoundCacheEntries(), 1u);
    AIL_release_sample_handle(s);
}

TEST_F(SoundTest, BadFilesAndHandlesAreRefused)
{
    HSAMPLE s = AIL_allocate_sample_handle(m_hDriver);
    // An MPEG frame header starts with the byte 0xFF, which a run of 0x5A never contains, so there
    // is nothing to decode.
    std::vector<uint8_t> garbage(4000, 0x5A);
    EXPECT_EQ(AIL_set_named_sample_file(s, "junk.mp3", garbage.data(), int32_t(garbage.size()), 0), 0);
    EXPECT_EQ(AIL_set_named_sample_file(s, "short.mp3", m_mono.data(), 0, 0), 0);
    EXPECT_EQ(AIL_set_named_sample_file(s, "null.mp3", nullptr, 100, 0), 0);
    // A cut-off file decodes what it holds.
    std::vector<uint8_t> half(m_mono.begin(), m_mono.begin() + m_mono.size() / 2);
    EXPECT_EQ(AIL_set_named_sample_file(s, "half.mp3", half.data(), int32_t(half.size()), 0), 1);
    AIL_start_sample(s);
    EXPECT_EQ(AIL_sample_status(s), SMP_PLAYING);
    AIL_release_sample_handle(s);
    // Released and null handles answer SMP_FREE and ignore everything.
    EXPECT_EQ(AIL_sample_status(s), SMP_FREE);
    // Neither this call nor the next returns anything to check; the test is that they do no harm.
    AIL_start_sample(s);
    AIL_set_sample_volume(nullptr, 10);
    EXPECT_EQ(AIL_sample_status(nullptr), SMP_FREE);
    EXPECT_EQ(AIL_set_named_sample_file(s, "x.mp3", m_mono.data(), int32_t(m_mono.size()), 0), 0);
    // A started sample without data stays done.
    HSAMPLE empty = AIL_allocate_sample_handle(m_hDriver);
    AIL_start_sample(empty);
    EXPECT_EQ(AIL_sample_status(empty), SMP_DONE);
    AIL_release_sample_handle(empty);
}

TEST_F(SoundTest, SixteenHandlesThenNoneAndParametersClamp)
{
    std::vector<HSAMPLE> handles;
    for (int i = 0; i < kMaxSampleHandles; ++i) {
        HSAMPLE s = AIL_allocate_sample_handle(m_hDriver);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
        handles.push_back(s);
    }
    // With the limit reached, allocation answers null and leaves the existing handles alone.
    EXPECT_EQ(AIL_allocate_sample_handle(m_hDriver), nullptr);
    EXPECT_EQ(AIL_allocate_sample_handle(nullptr), nullptr);
    HSAMPLE s = handles[0];
    // Volume and pan run from 0 to 127, and values outside are moved to the nearer end: 200
    // becomes 127 and -3 becomes 0.
    AIL_set_sample_volume(s, 200);
    EXPECT_EQ(AIL_sample_volume(s), 127);
    AIL_set_sample_volume(s, -3);
    EXPECT_EQ(AIL_sample_volume(s), 0);
    AIL_set_sample_pan(s, 300);
    EXPECT_EQ(AIL_sample_pan(s), 127);
    AIL_set_sample_user_data(s, 0, 22050);
    EXPECT_EQ(AIL_sample_user_data(s, 0), 22050);
    AIL_set_sample_user_data(s, kSampleUserDataSlots, 5);  // out of range: ignored
    // Valid slots end at kSampleUserDataSlots - 1. Reading past them gives 0, not the 5 that was
    // just offered.
    EXPECT_EQ(AIL_sample_user_data(s, kSampleUserDataSlots), 0);
    // Puts the parameters back to their defaults: full volume, centre pan, one pass and cleared
    // user data.
    AIL_init_sample(s);
    EXPECT_EQ(AIL_sample_volume(s), 127);
    EXPECT_EQ(AIL_sample_pan(s), 64);
    EXPECT_EQ(AIL_sample_loop_count(s), 1);
    EXPECT_EQ(AIL_sample_user_data(s, 0), 0);
    for (HSAMPLE h : handles) AIL_release_sample_handle(h);
    EXPECT_NE(AIL_allocate_sample_handle(m_hDriver), nullptr);  // a released handle is free again
}

TEST_F(SoundTest, TwoHandlesMixAsTheSumOfEach)
{
    HSAMPLE a = LoadMono();
    HSAMPLE b = LoadStereo();
    // 60 of 127 each keeps the sum at about 94 percent of full scale. Louder, the mix could clip,
    // and clipped output is no longer the sum of its parts.
    AIL_set_sample_volume(a, 60);
    AIL_set_sample_volume(b, 60);
    const int frames = 4000;
    AIL_start_sample(a);
    auto onlyA = Mix(frames);
    // Without this, a would still be playing and would end up in onlyB as well.
    AIL_end_sample(a);
    AIL_start_sample(b);
    auto onlyB = Mix(frames);
    // Starting rewinds. b still has frames left after the 4000 mixed above, so both must go back
    // to the beginning to match the separate runs.
    AIL_start_sample(a);
    AIL_start_sample(b);
    auto both = Mix(frames);
    ASSERT_GT(Peak(onlyA, 0), 1000);
    ASSERT_GT(Peak(onlyB, 0), 1000);
    int worst = 0;
    // The sum is formed in int, so two 16-bit values can't overflow it.
    for (size_t i = 0; i < both.size(); ++i) worst = std::max(worst, std::abs(both[i] - (onlyA[i] + onlyB[i])));
    EXPECT_LE(worst, 1);  // rounding only
    AIL_release_sample_handle(a);
    AIL_release_sample_handle(b);
}

TEST_F(SoundTest, VolumeScalesAndZeroIsSilent)
{
    HSAMPLE s = LoadMono();
    AIL_start_sample(s);
    auto full = Mix(2000);
    AIL_set_sample_volume(s, 0);
    AIL_start_sample(s);
    auto silent = Mix(2000);
    EXPECT_EQ(Peak(silent, 0) + Peak(silent, 1), 0);
    EXPECT_EQ(AIL_sample_status(s), SMP_PLAYING);  // silent, but it still plays its length
    AIL_set_sample_volume(s, 64);
    AIL_start_sample(s);
    auto half = Mix(2000);
    // Volume is linear in steps of 1/127. A full peak of 10000 would give 5039 at volume 64; the
    // tolerance of 2 covers rounding.
    EXPECT_NEAR(Peak(half, 0), Peak(full, 0) * 64 / 127, 2);
    AIL_release_sample_handle(s);
}

TEST_F(SoundTest, PanPlacesTheSignal)
{
    HSAMPLE s = LoadMono();
    struct Case {
        int pan;
        bool left, right;
    } cases[] = {{0, true, false}, {127, false, true}, {64, true, true}};
    for (const Case& c : cases) {
        AIL_set_sample_pan(s, c.pan);
        AIL_start_sample(s);
        auto pcm = Mix(2000);
        // Compares two booleans: whether the channel is clearly audible against whether it should
        // be.
        EXPECT_EQ(Peak(pcm, 0) > 1000, c.left) << "pan " << c.pan;
        EXPECT_EQ(Peak(pcm, 1) > 1000, c.right) << "pan " << c.pan;
        if (c.left != c.right) EXPECT_EQ(Peak(pcm, c.left ? 1 : 0), 0) << "pan " << c.pan;
        else EXPECT_EQ(Peak(pcm, 0), Peak(pcm, 1));
    }
    AIL_release_sample_handle(s);
}

TEST_F(SoundTest, PlaybackRateSetsTheDuration)
{
    HSAMPLE mono = LoadMono();
    HSAMPLE stereo = LoadStereo();
    AIL_start_sample(mono);
    const int normal = FramesUntilDone(mono, 100000);
    EXPECT_NEAR(normal, 11025, 20);  // 0.5 s at the mixer's 22050 Hz
    AIL_set_sample_playback_rate(mono, 2 * 22050);
    AIL_start_sample(mono);
    // Twice the rate plays the same frames in half the time.
    EXPECT_NEAR(FramesUntilDone(mono, 100000), normal / 2, 20);
    // A 44100 Hz file at its own rate lasts as long as it was recorded: 0.25 s.
    AIL_start_sample(stereo);
    // 11025 frames at 44100 Hz fill half as many output frames at 22050 Hz.
    EXPECT_NEAR(FramesUntilDone(stereo, 100000), 5512, 20);
    AIL_set_sample_playback_rate(stereo, 0);  // ignored
    EXPECT_EQ(AIL_sample_playback_rate(stereo), 44100);
    AIL_release_sample_handle(mono);
    AIL_release_sample_handle(stereo);
}

TEST_F(SoundTest, LoopCountRepeatsAndZeroLoopsUntilEnded)
{
    HSAMPLE s = LoadMono();
    AIL_set_sample_loop_count(s, 3);
    AIL_start_sample(s);
    // The tolerance is wider than for one pass, since a small difference in decoded length is
    // repeated three times.
    EXPECT_NEAR(FramesUntilDone(s, 100000), 3 * 11025, 40);

    AIL_set_sample_loop_count(s, 0);
    AIL_start_sample(s);
    // A count of 0 never reports done, so the helper returns because of its limit.
    EXPECT_GE(FramesUntilDone(s, 10 * 11025), 10 * 11025);  // still going after ten lengths
    auto tail = Mix(2000);
    EXPECT_GT(Peak(tail, 0), 1000);
    EXPECT_EQ(AIL_sample_status(s), SMP_PLAYING);
    AIL_stop_sample(s);  // pause: no output, position kept
    EXPECT_EQ(AIL_sample_status(s), SMP_STOPPED);
    EXPECT_EQ(Peak(Mix(500), 0), 0);
    AIL_resume_sample(s);
    EXPECT_GT(Peak(Mix(2000), 0), 1000);
    // Unlike a stop, this finishes the sample: its status is done and it makes no further sound.
    AIL_end_sample(s);
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
    EXPECT_EQ(Peak(Mix(2000), 0), 0);
    AIL_release_sample_handle(s);
}

TEST_F(SoundTest, ReverbAddsAnEchoAfterItsDelay)
{
    HSAMPLE s = LoadMono();
    AIL_start_sample(s);
    auto dry = Mix(6000);
    AIL_set_sample_reverb(s, 0.4f, 0.08f, 1.0f);
    float room = 0, delay = 0, level = 0;
    AIL_sample_reverb(s, &room, &delay, &level);
    EXPECT_FLOAT_EQ(room, 0.4f);
    EXPECT_FLOAT_EQ(delay, 0.08f);
    EXPECT_FLOAT_EQ(level, 1.0f);
    AIL_start_sample(s);
    auto wet = Mix(6000);
    // 0.08 s at 22050 Hz are 1764 frames, or 3528 values in the interleaved output. Up to there
    // wet and dry must be identical.
    const size_t delayFrames = size_t(0.08 * kRate);
    for (size_t i = 0; i < delayFrames * 2; ++i) ASSERT_EQ(wet[i], dry[i]) << "before the echo, at " << i;
    int differ = 0;
    // Adds 1 for each value that differs. Over 1000 of the remaining 8472 must do so, which a few
    // rounding differences wouldn't reach.
    for (size_t i = delayFrames * 2; i < wet.size(); ++i) differ += wet[i] != dry[i];
    EXPECT_GT(differ, 1000);
    AIL_set_sample_reverb(s, 0, 0, 0);  // off again
    AIL_start_sample(s);
    // An exact match also shows that no echo from the wet run is left in the restarted sample.
    EXPECT_EQ(Mix(6000), dry);
    AIL_release_sample_handle(s);
}

TEST_F(SoundTest, DeviceMixesOnTheAudioThreadAndControlIsThreadSafe)
{
    SetSoundManualMixing(FALSE);
    std::vector<HSAMPLE> handles;
    // Even positions hold the 0.25 s stereo tone and odd ones the mono tone, so handles[0], timed
    // below, is the short one.
    for (int i = 0; i < 4; ++i) handles.push_back(i % 2 ? LoadMono() : LoadStereo());
    AIL_start_sample(handles[0]);
    // The null device runs the mixer in real time: the 0.25 s sample finishes on its own.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AIL_sample_status(handles[0]) == SMP_PLAYING && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(AIL_sample_status(handles[0]), SMP_DONE);

    // Control calls from two threads while the device mixes.
    std::atomic<bool> stop{false};
    // Changes pan, rate and reverb of the same four handles that the main thread starts, ends and
    // reloads. Nothing but the sound layer's own locking keeps the two apart.
    std::thread other([&] {
        int n = 0;
        while (!stop) {
            HSAMPLE s = handles[size_t(n++ % 4)];
            AIL_set_sample_pan(s, n % 128);
            // Keeps the rate between 11025 and 41024, so it changes all the time but is never the
            // ignored value 0.
            AIL_set_sample_playback_rate(s, 11025 + n % 30000);
            AIL_set_sample_reverb(s, 0.4f, float(n % 10) / 100.0f, 1.0f);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        HSAMPLE s = handles[size_t(i % 4)];
        AIL_start_sample(s);
        AIL_set_sample_volume(s, i % 128);
        if (i % 7 == 0) AIL_end_sample(s);
        // Replaces a handle's data, possibly while it is being mixed. Multiples of 50 fall on
        // handles 0 and 2, the ones that began with the stereo tone, so the channel count changes
        // too.
        if (i % 50 == 0) AIL_set_named_sample_file(s, "Sounds\\tone22m.mp3", m_mono.data(), int32_t(m_mono.size()), 0);
    }
    stop = true;
    // The thread uses the handles and must be finished before they are released. Destroying a
    // std::thread that is still joinable would end the program.
    other.join();
    for (HSAMPLE s : handles) AIL_release_sample_handle(s);
}

TEST(SoundDriver, OneDriverAtATimeAndOnlySixteenBitStereo)
{
    AIL_startup();
    // 8-bit output and six channels are turned down with null, and neither attempt may block the
    // valid open that follows.
    EXPECT_EQ(AIL_open_digital_driver(22050, 8, 2, 0), nullptr);
    EXPECT_EQ(AIL_open_digital_driver(22050, 16, 6, 0), nullptr);
    HDIGDRIVER d = AIL_open_digital_driver(22050, 16, 2, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(SoundOutputRate(), 22050u);
    EXPECT_EQ(AIL_open_digital_driver(22050, 16, 2, 0), nullptr);
    HSAMPLE s = AIL_allocate_sample_handle(d);
    ASSERT_NE(s, nullptr);
    AIL_close_digital_driver(d);
    EXPECT_EQ(AIL_sample_status(s), SMP_FREE);  // closing the driver releases its handles
    EXPECT_EQ(AIL_allocate_sample_handle(d), nullptr);
    // Opened anew so that the check below sees the old handle refused while a live driver exists,
    // not just because none is open.
    HDIGDRIVER again = AIL_open_digital_driver(22050, 16, 2, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AIL_allocate_sample_handle(d), nullptr);  // the stale handle stays refused
    AIL_shutdown();
    AIL_shutdown();  // the game shuts down twice (destructor and exit)
    const int32_t before = AIL_set_preference(40, 0x40000);
    // The setter returns the value it replaces, so this line both proves the earlier call was
    // stored and restores the setting.
    EXPECT_EQ(AIL_set_preference(40, before), 0x40000);  // the previous value comes back
}

TEST(SoundFiles, ReadWholeFilesThroughTheResolver)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char tmpl[] = "/tmp/quelmar_sound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    ASSERT_TRUE(WriteWholeFile(dir + "/Click.mp3", "abcdef", 6));
    ASSERT_TRUE(WriteWholeFile(dir + "/Empty.mp3", "", 0));
    // Differs from the file on disk in letter case, so on a case-sensitive file system it opens
    // only if the resolver ignores case.
    const std::string mixedCase = dir + "/cLICK.MP3";
    EXPECT_EQ(AIL_file_size(mixedCase.c_str()), 6);
    int32_t nRead = -1;
    // With a null destination the call allocates the block itself, and the caller gives it back
    // through AIL_mem_free_lock.
    void* block = AIL_file_read(mixedCase.c_str(), nullptr, 0, &nRead);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(nRead, 6);
    EXPECT_EQ(std::memcmp(block, "abcdef", 6), 0);
    AIL_mem_free_lock(block);
    // The block holds the file as it is when read, not as the size asked before found it.
    ASSERT_TRUE(WriteWholeFile(dir + "/Click.mp3", "abc", 3));
    block = AIL_file_read(mixedCase.c_str(), nullptr, 0, &nRead);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(nRead, 3);
    AIL_mem_free_lock(block);
    char small[4] = {};
    // Given a destination, the call returns that same pointer and there is nothing to free. Only 2
    // of the 3 bytes are read, and the zeroed array supplies the terminator for the string
    // comparison below.
    EXPECT_EQ(AIL_file_read(mixedCase.c_str(), small, 2, &nRead), small);  // bounded by the destination
    EXPECT_EQ(std::string(small), "ab");
    EXPECT_EQ(nRead, 2);
    // An empty file gives no block, just like a missing one; the count of 0 is checked too. For a
    // missing file AIL_file_size returns -1.
    EXPECT_EQ(AIL_file_read((dir + "/Empty.mp3").c_str(), nullptr, 0, &nRead), nullptr);
    EXPECT_EQ(nRead, 0);
    EXPECT_EQ(AIL_file_size((dir + "/missing.mp3").c_str()), -1);
    EXPECT_EQ(AIL_file_read((dir + "/missing.mp3").c_str(), nullptr), nullptr);
    // rmdir removes only empty directories, so the files go first.
    std::remove((dir + "/Click.mp3").c_str());
    std::remove((dir + "/Empty.mp3").c_str());
    rmdir(dir.c_str());
}

}  // namespace
