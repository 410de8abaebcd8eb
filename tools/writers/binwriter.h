#pragma once
// Little-endian byte building shared by the binary data writers.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CBinWriter {
public:
    void U8(uint32_t v) { m_data.push_back(uint8_t(v)); }
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v);
        U16(v >> 16);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // A fixed-size name field: the bytes of text cut to size, padded with zeros. A text of exactly
    // size bytes leaves no terminator, as the files allow.
    void Name(const std::string& text, size_t size)
    {
        for (size_t i = 0; i < size; ++i) U8(i < text.size() ? uint8_t(text[i]) : 0);
    }
    void Bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_data.insert(m_data.end(), b, b + n);
    }
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> Take() { return std::move(m_data); }

private:
    std::vector<uint8_t> m_data;
};
