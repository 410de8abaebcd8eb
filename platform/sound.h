#pragma once
// Sound output: one digital driver (SDL2 audio, 16-bit stereo) and the layer's own mixer over
// sample handles. Samples are MP3 files handed over in memory, decoded once and cached by name.
// Every call is safe from any thread; the audio thread only mixes.

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct HDIGDRIVER__;
typedef HDIGDRIVER__* HDIGDRIVER;  // null: no driver
struct HSAMPLE__;
typedef HSAMPLE__* HSAMPLE;        // null: no handle

// Sample status
constexpr UINT SMP_FREE = 0x0001;     // not allocated
constexpr UINT SMP_DONE = 0x0002;     // allocated, not playing (never started or finished)
constexpr UINT SMP_PLAYING = 0x0004;
constexpr UINT SMP_STOPPED = 0x0008;  // paused by AIL_stop_sample

constexpr int kMaxSampleHandles = 16;
constexpr int kSampleUserDataSlots = 8;

// Start-up and the driver. The redistribution directory and the preferences are kept for the
// caller (the mixer has nothing to load and no tuning).
void AIL_startup();
void AIL_shutdown();
const char* AIL_set_redist_directory(const char* dir);
int32_t AIL_set_preference(UINT number, int32_t value);  // result: the previous value
// Opens the output at `frequency` Hz; only 16 bits and 2 channels are accepted. One driver at a
// time: a second open while one is open fails. Null when the audio device can't be opened.
HDIGDRIVER AIL_open_digital_driver(UINT frequency, int bits, int channels, UINT flags);
void AIL_close_digital_driver(HDIGDRIVER driver);

// Sample handles: at most kMaxSampleHandles; a fresh handle has status SMP_DONE.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE s);
// Back to defaults: no data, volume 127, pan 64, loop count 1, reverb off, user data 0, SMP_DONE.
void AIL_init_sample(HSAMPLE s);
// Attaches a sample file held in memory (`size` bytes at `data`, which the caller keeps). The name
// keys the decoded-sample cache: the same name with the same bytes is decoded only once. The
// playback rate becomes the file's own. Result 1, or 0 when the bytes are no decodable MP3.
int AIL_set_named_sample_file(HSAMPLE s, const char* name, const void* data, int32_t size, int32_t block);
void AIL_start_sample(HSAMPLE s);   // from the beginning
void AIL_stop_sample(HSAMPLE s);    // pause: SMP_STOPPED
void AIL_resume_sample(HSAMPLE s);  // continue a paused sample
void AIL_end_sample(HSAMPLE s);     // stop for good: SMP_DONE
UINT AIL_sample_status(HSAMPLE s);  // SMP_FREE for a null or released handle
void AIL_set_sample_volume(HSAMPLE s, int32_t volume);  // 0 (silent) to 127, clamped
int32_t AIL_sample_volume(HSAMPLE s);
void AIL_set_sample_pan(HSAMPLE s, int32_t pan);        // 0 left, 64 centre, 127 right, clamped
int32_t AIL_sample_pan(HSAMPLE s);
void AIL_set_sample_loop_count(HSAMPLE s, int32_t count);  // 1 once, n times, 0 until stopped
int32_t AIL_sample_loop_count(HSAMPLE s);
// Playback rate in Hz: the sample's own rate plays it as recorded, twice that plays it in half the
// time. Values below 1 are ignored.
void AIL_set_sample_playback_rate(HSAMPLE s, int32_t rate);
int32_t AIL_sample_playback_rate(HSAMPLE s);
// A feedback echo: `room` is the feedback (0-0.95), `delay` the echo time in seconds (up to 1),
// `level` how loud the echo is mixed in (0 turns it off).
void AIL_set_sample_reverb(HSAMPLE s, float room, float delay, float level);
void AIL_sample_reverb(HSAMPLE s, float* room, float* delay, float* level);
void AIL_set_sample_user_data(HSAMPLE s, UINT index, intptr_t value);
intptr_t AIL_sample_user_data(HSAMPLE s, UINT index);

// Whole-file helpers over the game's file resolver (platform/files.h). AIL_file_read with a null
// destination allocates a block of the bytes the file holds as it is read, which AIL_mem_free_lock
// frees; with a destination it reads at most `destSize` bytes into it. Null on failure or for an
// empty file. `read`, when given, gets the bytes placed (0 on failure): a file that changes after
// AIL_file_size was asked may hold more or fewer.
int32_t AIL_file_size(const char* gamePath);
void* AIL_file_read(const char* gamePath, void* dest, size_t destSize = 0, int32_t* read = nullptr);
void AIL_mem_free_lock(void* block);

// What a handle plays: decoded length in frames, the file's rate and channel count, and the
// playback position in source frames. 0 for a handle without data.
struct SampleInfo {
    uint32_t nFrames;
    uint32_t nFileRate;
    uint32_t nChannels;
    uint32_t nPosition;
};
BOOL GetSampleInfo(HSAMPLE s, SampleInfo* info);

// The mixer, callable directly: mixes `frames` stereo frames (interleaved L, R) of everything that
// plays into `out`, advancing the samples exactly as the device would. With manual mixing on, the
// device's own callback stands still (it plays silence), so only these calls advance the samples.
void MixSoundFrames(int16_t* out, int frames);
void SetSoundManualMixing(BOOL manual);
UINT SoundOutputRate();  // the driver's mixing rate; 0 without a driver

// The decoded-sample cache (tests and memory accounting).
size_t SoundCacheEntries();
size_t SoundCacheDecodes();  // decodes done since start-up
void FlushSoundCache();
