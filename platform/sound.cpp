/*
 * Mixes sample channels of decoded PCM into 16-bit stereo, behind the AIL_* calls. Those calls
 * change a channel's state under one mixer lock; SDL's audio callback takes the same lock and
 * pulls frames through Mix, which lets MixChannel add each playing channel into a float
 * accumulator and then clips the sum. In manual mode the callback writes silence and
 * MixSoundFrames does the pulling. A caller opens the driver, allocates a handle, loads a sound
 * into it and then starts it. Closing the driver frees every handle.
 */
#include "platform/sound.h"

#include "platform/files.h"
#include "platform/soundcache.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The high 32 bits of a position are the frame index, the low 32 the fraction between two frames.
constexpr int kFracBits = 32;
constexpr int kMixChunk = 1024;      // frames mixed per pass of the accumulator
constexpr float kMaxRoom = 0.95f;    // feedback above this never dies away
constexpr float kMaxDelaySeconds = 1.0f;

// One voice, guarded by CSoundSystem::m_lock. The handle callers hold is the channel's index in
// m_channels plus one.
struct CSampleChannel {
    bool m_bAllocated = false;
    UINT m_nStatus = SMP_DONE;
    std::shared_ptr<const CDecodedSound> m_pSound;
    uint64_t m_nPos = 0;  // source frames, 32.32 fixed point
    // Source frames per second. Mix passes over a channel while this is 0, as it is until a sound
    // is loaded or a rate is set.
    int32_t m_nRate = 0;
    int32_t m_nVolume = 127;
    int32_t m_nPan = 64;
    // Passes to play; 0 repeats without end, and m_nLoopsLeft is then not consulted.
    int32_t m_nLoopCount = 1;
    // Passes still to play, the current one included, so 1 means the last pass.
    int32_t m_nLoopsLeft = 0;
    float m_fRoom = 0, m_fDelay = 0, m_fLevel = 0;
    std::vector<float> m_echo;  // stereo delay line at the output rate
    // Counted in stereo frames, not floats: the left value sits at twice this index.
    size_t m_nEchoPos = 0;
    std::array<intptr_t, kSampleUserDataSlots> m_user{};

    // Leaves m_bAllocated to the caller. Callers that may hold a sound move m_pSound out first, so
    // that dropping the last reference does not free it under the mixer lock.
    void Init()
    {
        m_nStatus = SMP_DONE;
        m_pSound.reset();
        m_nPos = 0;
        m_nRate = 0;
        m_nVolume = 127;
        m_nPan = 64;
        m_nLoopCount = 1;
        m_nLoopsLeft = 0;
        m_fRoom = m_fDelay = m_fLevel = 0;
        m_echo.clear();
        m_nEchoPos = 0;
        m_user.fill(0);
    }
};

class CSoundSystem {
public:
    static CSoundSystem& Get()
    {
        // Never destroyed: the audio thread and an exit-time AIL_shutdown may outlive static teardown.
        static CSoundSystem* s = new CSoundSystem;
        return *s;
    }

    // Two locks, always taken in this order: m_driverLock serialises start-up, shutdown, open and
    // close and is held across SDL's device calls; m_lock guards the mixer state and is what the
    // audio callback takes. SDL holds its device lock while it runs the callback, so m_lock is
    // never held across an SDL device call.
    std::mutex m_driverLock;
    std::mutex m_lock;
    bool m_bStarted = false;  // under m_driverLock
    // Written only with both locks held, so holding either one is enough to read it. 0 means no
    // driver is open.
    SDL_AudioDeviceID m_device = 0;
    uintptr_t m_nDriverToken = 0;  // changes with every open, so a stale driver handle is refused
    // 0 while no driver is open; Mix then gives silence, which also keeps MixChannel from dividing
    // by it.
    UINT m_nOutRate = 0;
    bool m_bManual = false;
    std::array<CSampleChannel, kMaxSampleHandles> m_channels;
    // Interleaved stereo, full scale at 1.0. Shared by every mix, so only touched under m_lock.
    std::array<float, kMixChunk * 2> m_acc{};
    std::unordered_map<UINT, int32_t> m_prefs;
    std::string m_redist;
    // Used without m_lock, so time spent fetching a sound does not hold up the audio callback.
    CSoundCache m_cache;

    // Call with m_lock held. Handles run from 1 to kMaxSampleHandles, so null and out-of-range
    // values give nullptr, as does a channel that has been released.
    CSampleChannel* Find(HSAMPLE s)
    {
        uintptr_t v = reinterpret_cast<uintptr_t>(s);
        if (v < 1 || v > kMaxSampleHandles) return nullptr;
        CSampleChannel& ch = m_channels[v - 1];
        return ch.m_bAllocated ? &ch : nullptr;
    }
    bool IsDriver(HDIGDRIVER d) const { return m_device && reinterpret_cast<uintptr_t>(d) == m_nDriverToken; }

    // With m_driverLock held.
    void CloseDriver()
    {
        // The state is detached under m_lock first, so a callback that still runs before the
        // device closes finds rate 0 and writes silence. Every channel is freed too: old sample
        // handles are refused until allocated again.
        SDL_AudioDeviceID dev = 0;
        std::vector<std::shared_ptr<const CDecodedSound>> sounds;  // freed after the lock
        {
            std::lock_guard<std::mutex> lock(m_lock);
            dev = m_device;
            m_device = 0;
            m_nOutRate = 0;
            for (auto& ch : m_channels) {
                sounds.push_back(std::move(ch.m_pSound));
                ch.Init();
                ch.m_bAllocated = false;
            }
        }
        // Closing waits for a running callback, and that callback may be waiting for m_lock;
        // holding the lock here would deadlock.
        if (dev) SDL_CloseAudioDevice(dev);
    }

    void Mix(int16_t* out, int frames);

private:
    CSoundSystem() = default;
    void MixChannel(CSampleChannel& ch, float* acc, int frames);
};

// Continues a sample that ran past its end; false when it has played its last pass.
bool NextPass(CSampleChannel& ch, uint32_t frames)
{
    const uint64_t length = uint64_t(frames) << kFracBits;
    // A loop, since a fast rate can step over a short sound more than once. With 100 frames,
    // position 250 and 3 passes left: 250 becomes 150 (2 left), then 50 (1 left), and play goes on
    // from 50.
    while ((ch.m_nPos >> kFracBits) >= frames) {
        if (ch.m_nLoopCount != 0) {
            if (ch.m_nLoopsLeft <= 1) return false;
            --ch.m_nLoopsLeft;
        }
        // Subtracting the length instead of setting 0 keeps the overshoot and the fraction, so
        // repeats stay in time.
        ch.m_nPos -= length;
    }
    return true;
}

// Adds to acc without clearing it. Mix has already checked that there is a sound, a positive rate
// and an output rate. Resampling is linear interpolation between neighbouring frames.
void CSoundSystem::MixChannel(CSampleChannel& ch, float* acc, int frames)
{
    const CDecodedSound& snd = *ch.m_pSound;
    const uint32_t nFrames = snd.Frames();
    const int16_t* pcm = snd.m_samples.data();
    const bool stereo = snd.m_nChannels == 2;
    // Source frames per output frame: a 22050 Hz sound at 44100 Hz output steps 0x80000000, half a
    // frame.
    const uint64_t step = (uint64_t(uint32_t(ch.m_nRate)) << kFracBits) / m_nOutRate;
    const float volume = float(ch.m_nVolume) / 127.0f / 32768.0f;
    // Pan 64 leaves both sides at full gain; moving away only lowers the far side. Pan 96 gives
    // left 31/63, about 0.49, and right 1. The divisors differ because there are 64 steps down to
    // 0 but 63 up to 127.
    const float gainL = volume * (ch.m_nPan <= 64 ? 1.0f : float(127 - ch.m_nPan) / 63.0f);
    const float gainR = volume * (ch.m_nPan >= 64 ? 1.0f : float(ch.m_nPan) / 64.0f);
    const size_t echoFrames = ch.m_echo.size() / 2;
    const bool echo = echoFrames > 0 && ch.m_fLevel > 0;

    for (int i = 0; i < frames; ++i) {
        // Checked before any read, so idx is always inside the sound. At the end the rest of the
        // chunk gets nothing from this channel, and its echo stops with it.
        if ((ch.m_nPos >> kFracBits) >= nFrames && !NextPass(ch, nFrames)) {
            ch.m_nStatus = SMP_DONE;
            return;
        }
        const uint32_t idx = uint32_t(ch.m_nPos >> kFracBits);
        const float frac = float(ch.m_nPos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The frame after the last is the first again while another pass follows.
        const bool wraps = ch.m_nLoopCount == 0 || ch.m_nLoopsLeft > 1;
        const uint32_t next = idx + 1 < nFrames ? idx + 1 : (wraps ? 0 : idx);
        float l, r;
        if (stereo) {
            l = pcm[idx * 2] + (pcm[next * 2] - pcm[idx * 2]) * frac;
            r = pcm[idx * 2 + 1] + (pcm[next * 2 + 1] - pcm[idx * 2 + 1]) * frac;
        } else {
            l = r = pcm[idx] + (pcm[next] - pcm[idx]) * frac;
        }
        l *= gainL;
        r *= gainR;
        if (echo) {
            // The slot still holds what was written echoFrames ago, so it must be read before it
            // is overwritten. Writing back input plus room times the old value gives repeats that
            // shrink: room 0.5 and level 1 yield echoes of 1, 0.5, 0.25 of the input.
            float* tap = &ch.m_echo[ch.m_nEchoPos * 2];
            const float wetL = tap[0], wetR = tap[1];
            tap[0] = l + ch.m_fRoom * wetL;
            tap[1] = r + ch.m_fRoom * wetR;
            if (++ch.m_nEchoPos == echoFrames) ch.m_nEchoPos = 0;
            l += ch.m_fLevel * wetL;
            r += ch.m_fLevel * wetR;
        }
        acc[i * 2] += l;
        acc[i * 2 + 1] += r;
        ch.m_nPos += step;
    }
}

// Call with m_lock held. Works in pieces that fit m_acc: 2500 frames go as 1024, 1024 and 452.
void CSoundSystem::Mix(int16_t* out, int frames)
{
    while (frames > 0) {
        const int n = std::min(frames, kMixChunk);
        std::fill(m_acc.begin(), m_acc.begin() + n * 2, 0.0f);
        if (m_nOutRate) {
            for (auto& ch : m_channels)
                if (ch.m_bAllocated && ch.m_nStatus == SMP_PLAYING && ch.m_pSound && ch.m_nRate > 0)
                    MixChannel(ch, m_acc.data(), n);
        }
        for (int i = 0; i < n * 2; ++i) {
            // Clipping happens only here, after all channels are summed: 0.8 + 0.8 gives 52429,
            // stored as 32767.
            const long v = std::lround(m_acc[i] * 32768.0f);
            out[i] = int16_t(std::clamp(v, -32768L, 32767L));
        }
        out += n * 2;
        frames -= n;
    }
}

void SDLCALL AudioCallback(void* user, Uint8* stream, int len)
{
    auto* sys = static_cast<CSoundSystem*>(user);
    std::lock_guard<std::mutex> lock(sys->m_lock);
    // Positions are not advanced here, so in manual mode MixSoundFrames alone moves the sounds on.
    // The buffer still has to be filled, or the device would play whatever it held.
    if (sys->m_bManual) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    // len is in bytes, 4 to a stereo frame: 2048 bytes are 512 frames.
    sys->Mix(reinterpret_cast<int16_t*>(stream), len / int(2 * sizeof(int16_t)));
}

// Runs `fn` on the channel of `s` under the lock; nothing for a handle that is not allocated.
template <class Fn> void WithChannel(HSAMPLE s, Fn fn)
{
    // fn runs with the lock held and the mutex is not recursive, so fn must not call another
    // function that takes m_lock.
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    if (CSampleChannel* ch = sys.Find(s)) fn(*ch);
}

template <class T, class Fn> T QueryChannel(HSAMPLE s, T fallback, Fn fn)
{
    T result = fallback;
    WithChannel(s, [&](CSampleChannel& ch) { result = fn(ch); });
    return result;
}

}  // namespace

// A failed start leaves m_bStarted false, so the next call tries again. The early return keeps one
// SDL init to match the one quit in AIL_shutdown.
void AIL_startup()
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> driver(sys.m_driverLock);
    if (sys.m_bStarted) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) sys.m_bStarted = true;
    else std::fprintf(stderr, "sound: SDL audio start-up failed: %s\n", SDL_GetError());
}

void AIL_shutdown()
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> driver(sys.m_driverLock);
    sys.CloseDriver();
    if (sys.m_bStarted) {
        sys.m_bStarted = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// The returned pointer is into the stored string and holds only until the next call here changes
// it. Null counts as empty.
const char* AIL_set_redist_directory(const char* dir)
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    sys.m_redist = dir ? dir : "";
    return sys.m_redist.c_str();
}

int32_t AIL_set_preference(UINT number, int32_t value)
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    // A number not set before is created as 0, so 0 is returned as its previous value.
    int32_t& slot = sys.m_prefs[number];
    const int32_t previous = slot;
    slot = value;
    return previous;
}

HDIGDRIVER AIL_open_digital_driver(UINT frequency, int bits, int channels, UINT /*flags*/)
{
    if (bits != 16 || channels != 2 || frequency < 8000 || frequency > 192000) return nullptr;
    // Called before m_driverLock is taken, because it takes that same lock itself.
    AIL_startup();
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> driver(sys.m_driverLock);
    if (!sys.m_bStarted || sys.m_device) return nullptr;
    SDL_AudioSpec want{};
    want.freq = int(frequency);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = AudioCallback;
    want.userdata = &sys;
    // No changes allowed: SDL converts to whatever the hardware takes, the mixer stays at `frequency`.
    // The device opens paused, so the callback does not run before the state below is set.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!dev) {
        std::fprintf(stderr, "sound: no audio device: %s\n", SDL_GetError());
        return nullptr;
    }
    uintptr_t token = 0;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        sys.m_device = dev;
        sys.m_nOutRate = frequency;
        // Incremented before use, so the first handle is 1 and not null.
        token = ++sys.m_nDriverToken;
    }
    SDL_PauseAudioDevice(dev, 0);
    return reinterpret_cast<HDIGDRIVER>(token);
}

void AIL_close_digital_driver(HDIGDRIVER driver)
{
    auto& sys = CSoundSystem::Get();
    // Held from the check through the close, so no other thread can replace the driver in between.
    std::lock_guard<std::mutex> guard(sys.m_driverLock);
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        open = sys.IsDriver(driver);
    }
    if (open) sys.CloseDriver();
}

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver)
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    if (!sys.IsDriver(driver)) return nullptr;
    for (size_t i = 0; i < sys.m_channels.size(); ++i) {
        CSampleChannel& ch = sys.m_channels[i];
        if (ch.m_bAllocated) continue;
        ch.Init();
        ch.m_bAllocated = true;
        return reinterpret_cast<HSAMPLE>(uintptr_t(i + 1));
    }
    return nullptr;
}

void AIL_release_sample_handle(HSAMPLE s)
{
    std::shared_ptr<const CDecodedSound> old;  // freed outside the lock
    WithChannel(s, [&](CSampleChannel& ch) {
        old = std::move(ch.m_pSound);
        ch.Init();
        ch.m_bAllocated = false;
    });
}

void AIL_init_sample(HSAMPLE s)
{
    std::shared_ptr<const CDecodedSound> old;
    WithChannel(s, [&](CSampleChannel& ch) {
        old = std::move(ch.m_pSound);
        ch.Init();
    });
}

int AIL_set_named_sample_file(HSAMPLE s, const char* name, const void* data, int32_t size, int32_t /*block*/)
{
    if (!name || !data || size <= 0) return 0;
    // Refuses a dead handle before the cache does any work. The lock is dropped again afterwards,
    // so WithChannel repeats the lookup and ok stays 0 if the handle was released meanwhile.
    if (AIL_sample_status(s) == SMP_FREE) return 0;
    auto sound = CSoundSystem::Get().m_cache.Get(name, data, size_t(size));
    if (!sound) return 0;
    int ok = 0;
    WithChannel(s, [&](CSampleChannel& ch) {
        std::swap(ch.m_pSound, sound);  // the previous sound is freed outside the lock
        // Loading ends any playback and replaces the rate with the sound's own, so a custom rate
        // must be set after this call. Volume, pan, loop count and reverb stay.
        ch.m_nStatus = SMP_DONE;
        ch.m_nPos = 0;
        ch.m_nRate = int32_t(ch.m_pSound->m_nRate);
        ok = 1;
    });
    return ok;
}

void AIL_start_sample(HSAMPLE s)
{
    WithChannel(s, [](CSampleChannel& ch) {
        if (!ch.m_pSound) return;
        ch.m_nPos = 0;
        ch.m_nLoopsLeft = ch.m_nLoopCount;
        // Without this the echo of the previous play would sound over the new start.
        std::fill(ch.m_echo.begin(), ch.m_echo.end(), 0.0f);
        ch.m_nEchoPos = 0;
        ch.m_nStatus = SMP_PLAYING;
    });
}

void AIL_stop_sample(HSAMPLE s)
{
    WithChannel(s, [](CSampleChannel& ch) {
        // Only a playing sample can be stopped, and only a stopped one resumed, so a finished
        // sample is not revived by a stop and resume. The position is kept.
        if (ch.m_nStatus == SMP_PLAYING) ch.m_nStatus = SMP_STOPPED;
    });
}

void AIL_resume_sample(HSAMPLE s)
{
    WithChannel(s, [](CSampleChannel& ch) {
        if (ch.m_nStatus == SMP_STOPPED) ch.m_nStatus = SMP_PLAYING;
    });
}

void AIL_end_sample(HSAMPLE s)
{
    WithChannel(s, [](CSampleChannel& ch) { ch.m_nStatus = SMP_DONE; });
}

UINT AIL_sample_status(HSAMPLE s)
{
    return QueryChannel<UINT>(s, SMP_FREE, [](CSampleChannel& ch) { return ch.m_nStatus; });
}

void AIL_set_sample_volume(HSAMPLE s, int32_t volume)
{
    WithChannel(s, [=](CSampleChannel& ch) { ch.m_nVolume = std::clamp(volume, 0, 127); });
}

int32_t AIL_sample_volume(HSAMPLE s)
{
    return QueryChannel<int32_t>(s, 0, [](CSampleChannel& ch) { return ch.m_nVolume; });
}

void AIL_set_sample_pan(HSAMPLE s, int32_t pan)
{
    WithChannel(s, [=](CSampleChannel& ch) { ch.m_nPan = std::clamp(pan, 0, 127); });
}

int32_t AIL_sample_pan(HSAMPLE s)
{
    return QueryChannel<int32_t>(s, 0, [](CSampleChannel& ch) { return ch.m_nPan; });
}

void AIL_set_sample_loop_count(HSAMPLE s, int32_t count)
{
    WithChannel(s, [=](CSampleChannel& ch) {
        // Negative counts become 0, endless. On a sample not yet done the count starts afresh with
        // the current pass: setting 2 during any pass plays that pass and one more.
        ch.m_nLoopCount = std::max(count, 0);
        if (ch.m_nStatus != SMP_DONE) ch.m_nLoopsLeft = ch.m_nLoopCount;
    });
}

int32_t AIL_sample_loop_count(HSAMPLE s)
{
    return QueryChannel<int32_t>(s, 0, [](CSampleChannel& ch) { return ch.m_nLoopCount; });
}

void AIL_set_sample_playback_rate(HSAMPLE s, int32_t rate)
{
    if (rate < 1) return;
    WithChannel(s, [=](CSampleChannel& ch) { ch.m_nRate = rate; });
}

int32_t AIL_sample_playback_rate(HSAMPLE s)
{
    return QueryChannel<int32_t>(s, 0, [](CSampleChannel& ch) { return ch.m_nRate; });
}

void AIL_set_sample_reverb(HSAMPLE s, float room, float delay, float level)
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    CSampleChannel* ch = sys.Find(s);
    if (!ch) return;
    // NaN falls to 0 through the comparisons below.
    ch->m_fRoom = room > 0 ? std::min(room, kMaxRoom) : 0.0f;
    ch->m_fDelay = delay > 0 ? std::min(delay, kMaxDelaySeconds) : 0.0f;
    ch->m_fLevel = level > 0 ? std::min(level, 1.0f) : 0.0f;
    // A delay of 0.25 s at 44100 Hz makes 11025 frames, 22050 floats. Without an open driver or a
    // level the line is empty and the echo off. Every call clears the tail.
    const size_t frames = sys.m_nOutRate && ch->m_fLevel > 0 ? size_t(std::lround(ch->m_fDelay * float(sys.m_nOutRate))) : 0;
    ch->m_echo.assign(frames * 2, 0.0f);
    ch->m_nEchoPos = 0;
}

void AIL_sample_reverb(HSAMPLE s, float* room, float* delay, float* level)
{
    WithChannel(s, [=](CSampleChannel& ch) {
        if (room) *room = ch.m_fRoom;
        if (delay) *delay = ch.m_fDelay;
        if (level) *level = ch.m_fLevel;
    });
}

void AIL_set_sample_user_data(HSAMPLE s, UINT index, intptr_t value)
{
    if (index >= kSampleUserDataSlots) return;
    WithChannel(s, [=](CSampleChannel& ch) { ch.m_user[index] = value; });
}

intptr_t AIL_sample_user_data(HSAMPLE s, UINT index)
{
    if (index >= kSampleUserDataSlots) return 0;
    return QueryChannel<intptr_t>(s, 0, [=](CSampleChannel& ch) { return ch.m_user[index]; });
}

int32_t AIL_file_size(const char* gamePath)
{
    if (!gamePath) return -1;
    FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    // long may be wider than 32 bits, so a size that does not fit the result is reported as -1.
    return size < 0 || size > INT32_MAX ? -1 : int32_t(size);
}

// With dest null the block comes from malloc, to be given back through AIL_mem_free_lock.
// Otherwise at most destSize bytes are copied: a 250-byte file into 100 bytes sets *read to 100.
// An empty file counts as a failure.
void* AIL_file_read(const char* gamePath, void* dest, size_t destSize, int32_t* read)
{
    if (read) *read = 0;
    if (!gamePath) return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(gamePath, bytes) || bytes.empty() || bytes.size() > size_t(INT32_MAX)) return nullptr;
    size_t n = bytes.size();
    void* block = dest;
    if (dest) {
        if (destSize == 0) return nullptr;
        n = std::min(destSize, n);
    } else if (!(block = std::malloc(n))) {
        return nullptr;
    }
    std::memcpy(block, bytes.data(), n);
    if (read) *read = int32_t(n);
    return block;
}

void AIL_mem_free_lock(void* block)
{
    std::free(block);
}

BOOL GetSampleInfo(HSAMPLE s, SampleInfo* info)
{
    if (!info) return FALSE;
    *info = SampleInfo{};
    return QueryChannel<BOOL>(s, FALSE, [=](CSampleChannel& ch) {
        if (!ch.m_pSound) return FALSE;
        info->nFrames = ch.m_pSound->Frames();
        info->nFileRate = ch.m_pSound->m_nRate;
        info->nChannels = ch.m_pSound->m_nChannels;
        // A finished sample's position can lie past the end, so it is capped at the frame count.
        info->nPosition = uint32_t(std::min<uint64_t>(ch.m_nPos >> kFracBits, info->nFrames));
        return TRUE;
    });
}

// Mixes on the calling thread and advances the same positions the callback uses. With no driver
// open it fills out with zeros.
void MixSoundFrames(int16_t* out, int frames)
{
    if (!out || frames <= 0) return;
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    sys.Mix(out, frames);
}

void SetSoundManualMixing(BOOL manual)
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    sys.m_bManual = manual != FALSE;
}

UINT SoundOutputRate()
{
    auto& sys = CSoundSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    return sys.m_nOutRate;
}

size_t SoundCacheEntries()
{
    return CSoundSystem::Get().m_cache.Entries();
}

size_t SoundCacheDecodes()
{
    return CSoundSystem::Get().m_cache.Decodes();
}

// Channels hold their own shared reference, so a sound in use outlives the flush.
void FlushSoundCache()
{
    CSoundSystem::Get().m_cache.Flush();
}
