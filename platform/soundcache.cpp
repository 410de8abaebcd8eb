/*
 * Turns MP3 bytes into 16-bit PCM and keeps the results by name within a byte budget. A lookup
 * hashes the source bytes first, then either returns the stored sound or decodes and stores a new
 * one, trimming old entries afterwards. The entry map, the recency list and the byte total
 * describe the same set of sounds, so they change together under one mutex. Sounds are handed out
 * as shared pointers, so dropping an entry never frees one that a caller still holds.
 */
#include "platform/soundcache.h"

#include <mpg123.h>

#include <cstring>

namespace {

// Owns one decoder handle.
class CMpg123 {
public:
    CMpg123()
    {
        // A function-local static runs the library set-up once, before the first handle is
        // created, even when several threads decode at once.
        static const int initialised = mpg123_init();
        (void)initialised;
        int err = MPG123_OK;
        m_pHandle = mpg123_new(nullptr, &err);
    }
    ~CMpg123()
    {
        if (m_pHandle) mpg123_delete(m_pHandle);
    }
    // A copy would delete the same decoder handle twice.
    CMpg123(const CMpg123&) = delete;
    CMpg123& operator=(const CMpg123&) = delete;
    mpg123_handle* Get() const { return m_pHandle; }

private:
    mpg123_handle* m_pHandle = nullptr;
};

uint64_t HashBytes(const void* data, size_t size)
{
    // FNV-1a: cheap next to a decode, enough to tell a changed file.
    uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::shared_ptr<const CDecodedSound> DecodeMp3(const void* data, size_t size)
{
    if (!data || size == 0) return nullptr;
    CMpg123 dec;
    mpg123_handle* mh = dec.Get();
    if (!mh) return nullptr;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Only 16-bit output, at the file's own rate and channel count.
    mpg123_format_none(mh);
    // With every format cleared above, each rate the library lists is enabled again for signed
    // 16-bit only; the copy loop below relies on two-byte samples.
    const long* rates = nullptr;
    size_t nRates = 0;
    mpg123_rates(&rates, &nRates);
    for (size_t i = 0; i < nRates; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK) return nullptr;
    if (mpg123_feed(mh, static_cast<const unsigned char*>(data), size) != MPG123_OK) return nullptr;

    auto sound = std::make_shared<CDecodedSound>();
    std::vector<unsigned char> chunk(32768);
    for (;;) {
        size_t got = 0;
        int rc = mpg123_read(mh, chunk.data(), chunk.size(), &got);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            // A format change inside one file is not something a game sample does; keep the first.
            if (sound->m_nChannels && (uint32_t(channels) != sound->m_nChannels || uint32_t(rate) != sound->m_nRate))
                break;
            sound->m_nRate = uint32_t(rate);
            sound->m_nChannels = uint32_t(channels);
        }
        if (got) {
            // Bytes to samples: a full chunk of 32768 bytes is 16384 samples, or 8192 stereo
            // frames.
            size_t n = got / sizeof(int16_t);
            size_t old = sound->m_samples.size();
            sound->m_samples.resize(old + n);
            std::memcpy(sound->m_samples.data() + old, chunk.data(), n * sizeof(int16_t));
        }
        if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) continue;
        break;  // MPG123_NEED_MORE (all bytes fed), MPG123_DONE, or an error
    }
    if (!sound->m_nRate || (sound->m_nChannels != 1 && sound->m_nChannels != 2) || sound->Frames() == 0) return nullptr;
    // Cuts a trailing partial frame: 5 stereo samples make 2 frames, so 4 samples stay.
    sound->m_samples.resize(size_t(sound->Frames()) * sound->m_nChannels);
    sound->m_samples.shrink_to_fit();
    return sound;
}

std::shared_ptr<const CDecodedSound> CSoundCache::Get(const std::string& name, const void* data, size_t size)
{
    if (!data || size == 0) return nullptr;
    // Hashed on every call, hits included, but before locking, so a large file does not hold up
    // other threads.
    const uint64_t hash = HashBytes(data, size);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_entries.find(name);
        if (it != m_entries.end()) {
            if (it->second.m_nSourceSize == size && it->second.m_nSourceHash == hash) {
                // Splicing moves the list node without invalidating the stored iterator.
                m_lru.splice(m_lru.begin(), m_lru, it->second.m_itLru);
                return it->second.m_pSound;
            }
            // Same name, different bytes: the stale entry goes now, so it is gone even if the new
            // decode fails.
            m_nBytes -= it->second.m_pSound->Bytes();
            m_lru.erase(it->second.m_itLru);
            m_entries.erase(it);
        }
    }
    // Decoding runs outside the lock: other threads keep playing cached sounds meanwhile.
    auto sound = DecodeMp3(data, size);
    std::lock_guard<std::mutex> lock(m_lock);
    // Failed decodes count too, and they are not cached, so bad bytes are decoded again on each
    // call.
    ++m_nDecodes;
    if (!sound) return nullptr;
    auto it = m_entries.find(name);
    if (it != m_entries.end()) {  // decoded twice at once: keep one
        m_nBytes -= it->second.m_pSound->Bytes();
        m_lru.erase(it->second.m_itLru);
        m_entries.erase(it);
    }
    m_lru.push_front(name);
    m_entries.emplace(name, Entry{sound, size, hash, m_lru.begin()});
    m_nBytes += sound->Bytes();
    Trim();
    return sound;
}

void CSoundCache::Trim()
{
    // The newest entry always stays, even when it alone is over the budget.
    while (m_nBytes > m_nBudget && m_lru.size() > 1) {
        // With a budget of 100 and sizes 60 (newest), 50 and 30, the total falls from 140 to 110
        // to 60.
        auto it = m_entries.find(m_lru.back());
        m_nBytes -= it->second.m_pSound->Bytes();
        m_entries.erase(it);
        m_lru.pop_back();
    }
}

size_t CSoundCache::Entries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries.size();
}

size_t CSoundCache::Decodes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nDecodes;
}

void CSoundCache::Flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The decode count is kept, as it runs over the cache's whole life.
    m_entries.clear();
    m_lru.clear();
    m_nBytes = 0;
}
