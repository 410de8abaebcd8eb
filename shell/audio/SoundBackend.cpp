/*
 * Forwards the sound manager's calls to the AIL mixer library, nearly one to one, keeping no
 * handles or sample state of its own. CSoundManager uses this backend when its constructor is
 * given null. It starts the library and opens a driver first, then allocates sample handles on
 * that driver; for a sound it reads the file, sets up the sample and starts it. Handles and file
 * blocks stay the caller's to release.
 */
#include "shell/audio/SoundBackend.h"

#include <cstdlib>
#include <mutex>

namespace {

class CPlatformSoundBackend final : public ISoundBackend {
public:
    void SetRedistDirectory(const char* pszDir) override { AIL_set_redist_directory(pszDir); }
    void ShutdownAtExit() override
    {
        static std::once_flag s_once;
        // CSoundManager::Startup asks for this again when it runs after a Shutdown; the static
        // flag keeps it to one exit handler, however many restarts or managers there are.
        std::call_once(s_once, [] {
            // The mixer's state is made before the handler is registered, so it outlives it.
            AIL_sample_status(nullptr);
            std::atexit(AIL_shutdown);
        });
    }
    void Startup() override { AIL_startup(); }
    void Shutdown() override { AIL_shutdown(); }
    int32_t SetPreference(UINT nNumber, int32_t nValue) override { return AIL_set_preference(nNumber, nValue); }
    HDIGDRIVER OpenDigitalDriver(UINT nFrequency, int nBits, int nChannels, UINT nFlags) override
    {
        return AIL_open_digital_driver(nFrequency, nBits, nChannels, nFlags);
    }
    void CloseDigitalDriver(HDIGDRIVER hDriver) override { AIL_close_digital_driver(hDriver); }

    HSAMPLE AllocateSampleHandle(HDIGDRIVER hDriver) override { return AIL_allocate_sample_handle(hDriver); }
    void ReleaseSampleHandle(HSAMPLE h) override { AIL_release_sample_handle(h); }
    UINT SampleStatus(HSAMPLE h) override { return AIL_sample_status(h); }
    void InitSample(HSAMPLE h) override { AIL_init_sample(h); }
    int SetNamedSampleFile(HSAMPLE h, const char* pszName, const void* pData, int32_t nSize) override
    {
        return AIL_set_named_sample_file(h, pszName, pData, nSize, 0);
    }
    void SetSampleReverb(HSAMPLE h, float fRoom, float fDelay, float fLevel) override
    {
        AIL_set_sample_reverb(h, fRoom, fDelay, fLevel);
    }
    void SetSamplePan(HSAMPLE h, int32_t nPan) override { AIL_set_sample_pan(h, nPan); }
    void SetSampleVolume(HSAMPLE h, int32_t nVolume) override { AIL_set_sample_volume(h, nVolume); }
    int32_t SamplePlaybackRate(HSAMPLE h) override { return AIL_sample_playback_rate(h); }
    void SetSamplePlaybackRate(HSAMPLE h, int32_t nRate) override { AIL_set_sample_playback_rate(h, nRate); }
    void SetSampleUserData(HSAMPLE h, UINT nIndex, intptr_t nValue) override
    {
        AIL_set_sample_user_data(h, nIndex, nValue);
    }
    intptr_t SampleUserData(HSAMPLE h, UINT nIndex) override { return AIL_sample_user_data(h, nIndex); }
    void SetSampleLoopCount(HSAMPLE h, int32_t nCount) override { AIL_set_sample_loop_count(h, nCount); }
    void StartSample(HSAMPLE h) override { AIL_start_sample(h); }
    void EndSample(HSAMPLE h) override { AIL_end_sample(h); }

    int32_t FileSize(const char* pszPath) override { return AIL_file_size(pszPath); }
    void* ReadFile(const char* pszPath, int32_t* pnRead) override
    {
        // The null buffer with size 0 leaves the allocation to the library, so the block must go
        // back through FreeFileData, not free or delete.
        return AIL_file_read(pszPath, nullptr, 0, pnRead);
    }
    void FreeFileData(void* pData) override { AIL_mem_free_lock(pData); }
};

}  // namespace

ISoundBackend* PlatformSoundBackend()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static CPlatformSoundBackend s_backend;
    return &s_backend;
}
