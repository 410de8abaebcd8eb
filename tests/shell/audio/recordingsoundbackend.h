/*
 * Stands in for the sound library with plain memory: a handle is an index into a fixed array, and
 * files come from a map instead of the disk. Calls on a handle look it up first and do nothing, or
 * return a neutral value, when it is null or released. Changes to a handle are counted, and
 * starting one copies its settings into a list, so a test can read both what was played and
 * whether a channel was touched at all. File blocks are counted from read to free, which lets a
 * test check that none is left.
 */
#pragma once
// A sound backend that keeps the state of its handles and records what it is asked, so the
// manager's choices (channel, file, volume, pan, rate, loops) can be read back. A started handle
// plays until the test finishes it.

#include "shell/audio/SoundBackend.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// All state lives in plain members, so a test can assign a fresh object over a used one while
// pointers to it stay valid.
class CRecordingSoundBackend final : public ISoundBackend {
public:
    // The defaults are what a handle has after allocation or InitSample. SMP_DONE makes a new
    // handle count as idle, so it can be chosen for the next play.
    struct HANDLE_STATE {
        bool bAllocated = false;
        UINT nStatus = SMP_DONE;
        std::string name;
        std::vector<uint8_t> data;  // the bytes handed to the decoder
        int32_t nVolume = 127, nPan = 64, nLoops = 1, nRate = 0;
        float fRoom = 0, fDelay = 0, fLevel = 0;
        intptr_t anUser[kSampleUserDataSlots] = {};
        // InitSample restarts this count at 1 and EndSample leaves it alone, so it tells touched
        // from untouched rather than giving an exact number of calls.
        int nTouches = 0;  // calls that changed the handle
    };
    // A copy of the settings at the moment of the start; later changes to the handle do not alter
    // it.
    struct PLAY {
        int nChannel;
        std::string name;
        int32_t nVolume, nPan, nLoops, nRate;
        float fLevel;
    };

    // Set up before Startup.
    bool m_bDriverOpens = true;
    int m_nHandleLimit = kMaxSampleHandles;
    int32_t m_nFileRate = 22050;
    std::map<std::string, std::vector<uint8_t>> m_files;  // game path -> bytes
    // A negative value stands for a file that grew: with -3, a file of 6 bytes is reported as 3
    // while the read still returns 6.
    int32_t m_nSizeSurplus = 0;  // FileSize reports this many bytes more than a read then finds

    // Recorded.
    std::vector<std::string> m_calls;  // the library-level calls, in order
    std::vector<PLAY> m_plays;
    HANDLE_STATE m_handles[kMaxSampleHandles];
    // Goes up with each block ReadFile hands out and down with each FreeFileData, so 0 means that
    // every block came back.
    int m_nOpenBlocks = 0;
    int m_nReleased = 0;

    // Handles are the array index plus one, which keeps null free as the failure value: null gives
    // -1 here and Find rejects it.
    static int Index(HSAMPLE h) { return int(reinterpret_cast<uintptr_t>(h)) - 1; }
    HANDLE_STATE* Find(HSAMPLE h)
    {
        const int i = Index(h);
        return i >= 0 && i < kMaxSampleHandles && m_handles[i].bAllocated ? &m_handles[i] : nullptr;
    }
    // What a handle got since the last look (touch count reset).
    int TakeTouches()
    {
        int n = 0;
        // The comma joins both steps into the loop body, so each handle is added and then reset in
        // the same pass.
        for (HANDLE_STATE& s : m_handles) n += s.nTouches, s.nTouches = 0;
        return n;
    }
    void Finish(int nChannel) { m_handles[nChannel].nStatus = SMP_DONE; }

    void SetRedistDirectory(const char* pszDir) override { m_calls.push_back(std::string("redist ") + pszDir); }
    void ShutdownAtExit() override { m_calls.push_back("shutdown at exit"); }
    void Startup() override { m_calls.push_back("startup"); }
    void Shutdown() override { m_calls.push_back("shutdown"); }
    int32_t SetPreference(UINT nNumber, int32_t nValue) override
    {
        // Tests compare these entries as whole strings, so the wording and spacing are part of
        // what they expect.
        m_calls.push_back("preference " + std::to_string(nNumber) + " " + std::to_string(nValue));
        return 0;
    }
    HDIGDRIVER OpenDigitalDriver(UINT nFrequency, int nBits, int nChannels, UINT nFlags) override
    {
        m_calls.push_back("open " + std::to_string(nFrequency) + " " + std::to_string(nBits) + " " +
                          std::to_string(nChannels) + " " + std::to_string(nFlags));
        // The value 1 only has to differ from null; it is never dereferenced.
        return m_bDriverOpens ? reinterpret_cast<HDIGDRIVER>(uintptr_t(1)) : nullptr;
    }
    void CloseDigitalDriver(HDIGDRIVER) override { m_calls.push_back("close"); }

    HSAMPLE AllocateSampleHandle(HDIGDRIVER) override
    {
        // The lowest free slot wins, so handles taken in a row from a fresh backend get 0, 1, 2
        // and so on, and the index can be read as the channel number.
        for (int i = 0; i < m_nHandleLimit && i < kMaxSampleHandles; ++i) {
            if (m_handles[i].bAllocated) continue;
            m_handles[i] = HANDLE_STATE{};
            m_handles[i].bAllocated = true;
            return reinterpret_cast<HSAMPLE>(uintptr_t(i + 1));
        }
        return nullptr;
    }
    void ReleaseSampleHandle(HSAMPLE h) override
    {
        // The reset also clears bAllocated, so a second release of the same handle finds nothing
        // and is not counted.
        if (HANDLE_STATE* s = Find(h)) *s = HANDLE_STATE{}, ++m_nReleased;
    }
    UINT SampleStatus(HSAMPLE h) override
    {
        HANDLE_STATE* s = Find(h);
        return s ? s->nStatus : SMP_FREE;
    }
    void InitSample(HSAMPLE h) override
    {
        if (HANDLE_STATE* s = Find(h)) {
            *s = HANDLE_STATE{};
            // The reset above cleared the allocation mark; without setting it again the handle
            // would be lost to all later calls.
            s->bAllocated = true;
            s->nTouches = 1;
        }
    }
    int SetNamedSampleFile(HSAMPLE h, const char* pszName, const void* pData, int32_t nSize) override
    {
        HANDLE_STATE* s = Find(h);
        if (!s || !pData || nSize <= 0) return 0;
        s->name = pszName;
        const auto* p = static_cast<const uint8_t*>(pData);
        // The bytes are copied, so a test can still compare them after the caller has freed its
        // block.
        s->data.assign(p, p + nSize);
        // The rate comes from the test's setting and not from the bytes, so the file contents need
        // not be real audio.
        s->nRate = m_nFileRate;
        ++s->nTouches;
        return 1;
    }
    void SetSampleReverb(HSAMPLE h, float fRoom, float fDelay, float fLevel) override
    {
        Touch(h, [&](HANDLE_STATE& s) { s.fRoom = fRoom, s.fDelay = fDelay, s.fLevel = fLevel; });
    }
    void SetSamplePan(HSAMPLE h, int32_t nPan) override
    {
        Touch(h, [&](HANDLE_STATE& s) { s.nPan = nPan; });
    }
    void SetSampleVolume(HSAMPLE h, int32_t nVolume) override
    {
        Touch(h, [&](HANDLE_STATE& s) { s.nVolume = nVolume; });
    }
    int32_t SamplePlaybackRate(HSAMPLE h) override
    {
        HANDLE_STATE* s = Find(h);
        return s ? s->nRate : 0;
    }
    void SetSamplePlaybackRate(HSAMPLE h, int32_t nRate) override
    {
        Touch(h, [&](HANDLE_STATE& s) { s.nRate = nRate; });
    }
    void SetSampleUserData(HSAMPLE h, UINT nIndex, intptr_t nValue) override
    {
        // The remainder keeps any index inside the array.
        Touch(h, [&](HANDLE_STATE& s) { s.anUser[nIndex % kSampleUserDataSlots] = nValue; });
    }
    intptr_t SampleUserData(HSAMPLE h, UINT nIndex) override
    {
        HANDLE_STATE* s = Find(h);
        return s ? s->anUser[nIndex % kSampleUserDataSlots] : 0;
    }
    void SetSampleLoopCount(HSAMPLE h, int32_t nCount) override
    {
        Touch(h, [&](HANDLE_STATE& s) { s.nLoops = nCount; });
    }
    void StartSample(HSAMPLE h) override
    {
        Touch(h, [&](HANDLE_STATE& s) {
            s.nStatus = SMP_PLAYING;
            m_plays.push_back({Index(h), s.name, s.nVolume, s.nPan, s.nLoops, s.nRate, s.fLevel});
        });
    }
    void EndSample(HSAMPLE h) override
    {
        // Ending does not go through Touch, so stopping a channel never shows up in the touch
        // count.
        if (HANDLE_STATE* s = Find(h)) s->nStatus = SMP_DONE;
    }

    int32_t FileSize(const char* pszPath) override
    {
        auto it = m_files.find(pszPath);
        // A missing file gives -1, which sets it apart from an empty one with size 0, provided no
        // surplus is set.
        return it == m_files.end() ? -1 : int32_t(it->second.size()) + m_nSizeSurplus;
    }
    void* ReadFile(const char* pszPath, int32_t* pnRead) override
    {
        *pnRead = 0;
        auto it = m_files.find(pszPath);
        // Missing and empty files both return null with a read count of 0, and no block is counted
        // as open.
        if (it == m_files.end() || it->second.empty()) return nullptr;
        void* p = std::malloc(it->second.size());
        std::memcpy(p, it->second.data(), it->second.size());
        *pnRead = int32_t(it->second.size());
        ++m_nOpenBlocks;
        return p;
    }
    void FreeFileData(void* pData) override
    {
        // Call this once for each block from ReadFile: the count drops on every call, even for a
        // null pointer.
        std::free(pData);
        --m_nOpenBlocks;
    }

private:
    // The shared path of the setters and StartSample: an unknown handle is ignored without running
    // the change or counting it.
    template <class Fn> void Touch(HSAMPLE h, Fn fn)
    {
        if (HANDLE_STATE* s = Find(h)) {
            fn(*s);
            ++s->nTouches;
        }
    }
};
