#pragma once
// Byte helpers of the protocol tests: payloads with the message header, and frames around them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutLE(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A payload: header (size, code, id) and the body; the size field is the payload's length.
inline Bytes Payload(int16_t code, uint32_t id, const Bytes& body = {})
{
    Bytes b;
    PutLE(b, uint32_t(8 + body.size()), 2);
    PutLE(b, uint16_t(code), 2);
    PutLE(b, id, 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes FrameWithLength(uint32_t length, const Bytes& payload)
{
    Bytes b{'#'};
    PutLE(b, length, 4);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline Bytes Frame(const Bytes& payload) { return FrameWithLength(uint32_t(payload.size() + 5), payload); }

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Little-endian body builder.
struct Body {
    Bytes b;
    Body& U8(uint32_t v) { PutLE(b, v, 1); return *this; }
    Body& U16(uint32_t v) { PutLE(b, v, 2); return *this; }
    Body& U32(uint32_t v) { PutLE(b, v, 4); return *this; }
    Body& Text(const std::string& s, size_t width)
    {
        for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    operator const Bytes&() const { return b; }
};
