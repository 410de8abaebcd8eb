#pragma once
// The sound library calls the sound manager makes, behind one interface: the program plays
// through the platform mixer (PlatformSoundBackend), tests put a recording backend in its place.

#include "platform/sound.h"

#include <cstdint>

class ISoundBackend {
public:
    virtual ~ISoundBackend() = default;

    virtual void SetRedistDirectory(const char* pszDir) = 0;
    // Has the library shut down at process exit (once however often it is asked).
    virtual void ShutdownAtExit() = 0;
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
    virtual int32_t SetPreference(UINT nNumber, int32_t nValue) = 0;
    virtual HDIGDRIVER OpenDigitalDriver(UINT nFrequency, int nBits, int nChannels, UINT nFlags) = 0;
    virtual void CloseDigitalDriver(HDIGDRIVER hDriver) = 0;

    virtual HSAMPLE AllocateSampleHandle(HDIGDRIVER hDriver) = 0;
    virtual void ReleaseSampleHandle(HSAMPLE hSample) = 0;
    virtual UINT SampleStatus(HSAMPLE hSample) = 0;
    virtual void InitSample(HSAMPLE hSample) = 0;
    virtual int SetNamedSampleFile(HSAMPLE hSample, const char* pszName, const void* pData, int32_t nSize) = 0;
    virtual void SetSampleReverb(HSAMPLE hSample, float fRoom, float fDelay, float fLevel) = 0;
    virtual void SetSamplePan(HSAMPLE hSample, int32_t nPan) = 0;
    virtual void SetSampleVolume(HSAMPLE hSample, int32_t nVolume) = 0;
    virtual int32_t SamplePlaybackRate(HSAMPLE hSample) = 0;
    virtual void SetSamplePlaybackRate(HSAMPLE hSample, int32_t nRate) = 0;
    virtual void SetSampleUserData(HSAMPLE hSample, UINT nIndex, intptr_t nValue) = 0;
    virtual intptr_t SampleUserData(HSAMPLE hSample, UINT nIndex) = 0;
    virtual void SetSampleLoopCount(HSAMPLE hSample, int32_t nCount) = 0;
    virtual void StartSample(HSAMPLE hSample) = 0;
    virtual void EndSample(HSAMPLE hSample) = 0;

    // Whole game files: the size (-1 when missing), and a block of the bytes read, their count in
    // *pnRead, that FreeFileData frees (null and 0 when missing or empty). The file may have changed
    // in between, so only the read's own count describes the block.
    virtual int32_t FileSize(const char* pszPath) = 0;
    virtual void* ReadFile(const char* pszPath, int32_t* pnRead) = 0;
    virtual void FreeFileData(void* pData) = 0;
};

// The backend over platform/sound.h; one for the whole program.
ISoundBackend* PlatformSoundBackend();
