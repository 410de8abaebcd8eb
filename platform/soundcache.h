#pragma once
// Decoded samples and the cache that keeps them by name, so a sound is decoded once however often
// it is played. Internal to the sound layer (platform/sound.h).

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// 16-bit PCM, interleaved when stereo.
struct CDecodedSound {
    std::vector<int16_t> m_samples;
    uint32_t m_nRate = 0;
    uint32_t m_nChannels = 0;
    uint32_t Frames() const { return m_nChannels ? uint32_t(m_samples.size() / m_nChannels) : 0; }
    size_t Bytes() const { return m_samples.size() * sizeof(int16_t); }
};

// MP3 bytes to PCM (libmpg123, gapless when the file carries its encoder delay). Null when the
// bytes hold no decodable audio.
std::shared_ptr<const CDecodedSound> DecodeMp3(const void* data, size_t size);

// Keyed by name; an entry also remembers the size and a hash of the bytes it came from, so a file
// replaced under the same name is decoded again. Entries beyond the byte budget are dropped least
// recently used first (a sample still playing keeps its own reference).
class CSoundCache {
public:
    explicit CSoundCache(size_t budgetBytes = size_t(96) << 20) : m_nBudget(budgetBytes) {}
    std::shared_ptr<const CDecodedSound> Get(const std::string& name, const void* data, size_t size);
    size_t Entries() const;
    size_t Decodes() const;
    void Flush();

private:
    struct Entry {
        std::shared_ptr<const CDecodedSound> m_pSound;
        size_t m_nSourceSize;
        uint64_t m_nSourceHash;
        std::list<std::string>::iterator m_itLru;
    };
    void Trim();

    mutable std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_lru;  // front: most recently used
    size_t m_nBudget;
    size_t m_nBytes = 0;
    size_t m_nDecodes = 0;
};
