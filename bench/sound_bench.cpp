/*
 * Decodes one MP3 fixture on every sample handle and times the mixer by calling it directly, block
 * after block, from the benchmark loop. Setup and teardown stay outside the timed loop.
 */
#include "platform/files.h"
#include "platform/sound.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

// The audio callback's work: every handle playing at once, looped, with pan, rate and reverb set,
// mixed in the device's 512-frame blocks. Read against BM_Baseline_Memcpy.
static void BM_Sound_MixSixteenHandles(benchmark::State& state)
{
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<uint8_t> mp3;
    ReadWholeFile(std::string(QUELMAR_FIXTURE_DIR) + "/tone22m.mp3", mp3);
    AIL_startup();
    HDIGDRIVER driver = AIL_open_digital_driver(22050, 16, 2, 0);
    if (!driver || mp3.empty()) {
        state.SkipWithError("no audio driver or no fixture");
        return;
    }
    SetSoundManualMixing(TRUE);
    std::vector<HSAMPLE> handles;
    for (int i = 0; i < kMaxSampleHandles; ++i) {
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        AIL_set_named_sample_file(s, "tone.mp3", mp3.data(), int32_t(mp3.size()), 0);
        AIL_set_sample_loop_count(s, 0);
        // The pan spreads the handles out in steps of 8: handle 0 gets 0 and handle 15 gets 120.
        AIL_set_sample_pan(s, i * 8);
        // Integer arithmetic gives 22394, slightly off the driver's 22050.
        AIL_set_sample_playback_rate(s, 22050 * 65 / 64);
        if (i % 2) AIL_set_sample_reverb(s, 0.4f, 0.08f, 1.0f);
        AIL_start_sample(s);
        handles.push_back(s);
    }
    // Two channels of 512 frames make 1024 samples, or 2048 bytes per iteration.
    std::vector<int16_t> out(512 * 2);
    for (auto _ : state) {
        MixSoundFrames(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * sizeof(int16_t)));
    for (HSAMPLE s : handles) AIL_release_sample_handle(s);
    SetSoundManualMixing(FALSE);
    AIL_close_digital_driver(driver);
    AIL_shutdown();
}
BENCHMARK(BM_Sound_MixSixteenHandles);
