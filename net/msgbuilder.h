#pragma once
// Builds one client request in a fixed buffer: the 8-byte header, then the fields in order; the
// size field is kept equal to the bytes written. A field that would pass the buffer is not written
// and Ok() turns false, so a request is never sent cut short. The few requests longer than the
// usual buffer name a larger one.

#include "platform/wintypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <int NCapacity> class CMsgBuilderOf {
public:
    static constexpr int CAPACITY = NCapacity;

    CMsgBuilderOf(int16_t nCode, DWORD dwId)
    {
        U16(0);
        U16(static_cast<uint16_t>(nCode));
        U32(dwId);
    }
    ~CMsgBuilderOf() { Wipe(); }
    CMsgBuilderOf(const CMsgBuilderOf&) = delete;
    CMsgBuilderOf& operator=(const CMsgBuilderOf&) = delete;

    CMsgBuilderOf& U8(uint8_t v) { return Put(&v, 1); }
    CMsgBuilderOf& U16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        return Put(b, 2);
    }
    CMsgBuilderOf& U32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return Put(b, 4);
    }
    CMsgBuilderOf& Bytes(const void* pv, int n) { return Put(pv, n); }
    // A fixed-width text field from a fixed-size name: at most width - 1 bytes of the text, never
    // read past the source's own size, the rest zero.
    template <size_t N> CMsgBuilderOf& Name(const char (&szText)[N], int nWidth)
    {
        uint8_t* p = nWidth > 0 ? Reserve(nWidth) : nullptr;
        if (!p) return *this;
        std::memset(p, 0, static_cast<size_t>(nWidth));
        std::memcpy(p, szText, strnlen(szText, std::min(N, static_cast<size_t>(nWidth - 1))));
        return *this;
    }

    const BYTE* Data() const { return m_aby; }
    int Size() const { return m_nSize; }
    bool Ok() const { return m_bOk; }
    // Clears the buffer (requests that carry the password).
    void Wipe()
    {
        volatile BYTE* p = m_aby;
        for (int i = 0; i < CAPACITY; ++i) p[i] = 0;
    }

private:
    uint8_t* Reserve(int n)
    {
        if (n < 0 || m_nSize + n > CAPACITY) {
            m_bOk = false;
            return nullptr;
        }
        uint8_t* p = m_aby + m_nSize;
        m_nSize += n;
        m_aby[0] = uint8_t(m_nSize);
        m_aby[1] = uint8_t(m_nSize >> 8);
        return p;
    }
    CMsgBuilderOf& Put(const void* pv, int n)
    {
        if (uint8_t* p = Reserve(n)) std::memcpy(p, pv, static_cast<size_t>(n));
        return *this;
    }

    BYTE m_aby[CAPACITY] = {};
    int m_nSize = 0;
    bool m_bOk = true;
};

// The usual buffer: the longest request is a 255-byte text after a 29-byte head.
using CMsgBuilder = CMsgBuilderOf<512>;
