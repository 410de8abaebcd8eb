#pragma once
// The one bounded little-endian reader used for every file and every network payload.
// A read past the end fails, leaves the output zeroed and makes the reader fail from then on;
// callers check Ok() (or a read's result) and take their own error path.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class CByteReader {
public:
    CByteReader() = default;
    CByteReader(const void* data, size_t size) : m_pData(static_cast<const uint8_t*>(data)), m_nSize(size) {}

    bool Ok() const { return !m_bFailed; }
    size_t Pos() const { return m_nPos; }
    size_t Size() const { return m_nSize; }
    size_t Remaining() const { return m_bFailed ? 0 : m_nSize - m_nPos; }
    const uint8_t* Current() const { return m_pData + m_nPos; }
    bool Has(size_t n) const { return !m_bFailed && n <= m_nSize - m_nPos; }

    bool Skip(size_t n)
    {
        if (!Has(n)) return Fail();
        m_nPos += n;
        return true;
    }
    bool Seek(size_t pos)
    {
        if (m_bFailed || pos > m_nSize) return Fail();
        m_nPos = pos;
        return true;
    }
    bool Bytes(void* out, size_t n)
    {
        if (!Has(n)) {
            if (out && n) std::memset(out, 0, n);
            return Fail();
        }
        if (n) std::memcpy(out, m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }
    template <class T> bool Read(T& out)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&out, sizeof(T));
    }
    uint8_t U8() { uint8_t v = 0; Read(v); return v; }
    int8_t I8() { int8_t v = 0; Read(v); return v; }
    uint16_t U16() { uint16_t v = 0; Read(v); return v; }
    int16_t I16() { int16_t v = 0; Read(v); return v; }
    uint32_t U32() { uint32_t v = 0; Read(v); return v; }
    int32_t I32() { int32_t v = 0; Read(v); return v; }
    float F32() { float v = 0; Read(v); return v; }

    // count records of T (a count read from the data); a negative count, or one the rest cannot
    // hold, fails the reader before anything is allocated.
    template <class T> bool ReadArray(int64_t count, std::vector<T>& out)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_bFailed || count < 0 || uint64_t(count) > (m_nSize - m_nPos) / sizeof(T)) return Fail();
        out.resize(size_t(count));
        return Bytes(out.data(), size_t(count) * sizeof(T));
    }

    // A fixed-size name field: reads exactly `size` bytes and copies at most size-1 of them up to the
    // first NUL into `out` (always terminated; out must hold `size` bytes).
    bool FixedString(char* out, size_t size)
    {
        if (!size) return true;
        if (!Has(size)) {
            out[0] = 0;
            return Fail();
        }
        size_t n = 0;
        while (n + 1 < size && m_pData[m_nPos + n]) ++n;
        std::memcpy(out, m_pData + m_nPos, n);
        out[n] = 0;
        m_nPos += size;
        return true;
    }
    std::string FixedString(size_t size)
    {
        std::string s;
        if (!Has(size)) { Fail(); return s; }
        size_t n = 0;
        while (n < size && m_pData[m_nPos + n]) ++n;
        s.assign(reinterpret_cast<const char*>(m_pData + m_nPos), n);
        m_nPos += size;
        return s;
    }

private:
    bool Fail()
    {
        m_bFailed = true;
        return false;
    }
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nPos = 0;
    bool m_bFailed = false;
};
