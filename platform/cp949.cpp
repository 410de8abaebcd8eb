#include "platform/cp949.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// One converter per direction and thread: opening one costs far more than a conversion, and a
// descriptor carries shift state, so threads must not share it.
class CConverter {
public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CConverter()
    {
        if (m_cd != Invalid()) iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Converts all of in; false at the first invalid or incomplete sequence, with out holding
    // everything before it. With `skip`, such a character is left out (skip gives its length in
    // bytes) and the conversion goes on.
    bool Convert(const char* in, size_t inBytes, std::string& out, size_t (*skip)(const char*, size_t) = nullptr)
    {
        out.clear();
        if (m_cd == Invalid()) return false;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t srcLeft = inBytes;
        char buf[1024];
        for (;;) {
            char* dst = buf;
            size_t dstLeft = sizeof(buf);
            size_t r = iconv(m_cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
            int err = r == size_t(-1) ? errno : 0;
            out.append(buf, size_t(dst - buf));
            if (err == E2BIG) continue;
            if (err && skip && srcLeft) {
                size_t n = std::min(skip(src, srcLeft), srcLeft);
                src += n;
                srcLeft -= n;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            if (err) return false;
            if (srcLeft == 0) {
                // Flush any pending shift sequence (none for these encodings, but it is the contract).
                dst = buf;
                dstLeft = sizeof(buf);
                iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
                out.append(buf, size_t(dst - buf));
                return true;
            }
        }
    }

private:
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t m_cd;
};

// Bytes of the character at p that did not convert: a lead byte with what can follow it.
size_t SkipUtf8(const char* p, size_t left)
{
    auto lead = static_cast<unsigned char>(p[0]);
    size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t n = 1;
    while (n < want && n < left && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

size_t SkipCp949(const char* p, size_t left)
{
    return IsDBCSLeadByte(static_cast<unsigned char>(p[0])) && left > 1 && static_cast<unsigned char>(p[1]) >= 0x41 ? 2 : 1;
}

enum Direction { kCp949ToUtf8, kUtf8ToCp949, kCp949ToUtf16, kUtf16ToCp949, kDirections };

CConverter& Converter(Direction d)
{
    static const char* const kPairs[kDirections][2] = {
        {"UTF-8", "CP949"}, {"CP949", "UTF-8"}, {kUtf16, "CP949"}, {"CP949", kUtf16}};
    thread_local CConverter converters[kDirections] = {
        {kPairs[0][0], kPairs[0][1]}, {kPairs[1][0], kPairs[1][1]},
        {kPairs[2][0], kPairs[2][1]}, {kPairs[3][0], kPairs[3][1]}};
    return converters[d];
}

}  // namespace

bool IsDBCSLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

size_t CopyCp949Text(char* pOut, size_t nSize, const char* pszText)
{
    if (!pOut || nSize == 0) return 0;
    size_t n = 0;
    if (pszText) {
        while (pszText[n]) {
            const size_t nChar = IsDBCSLeadByte(static_cast<unsigned char>(pszText[n])) && pszText[n + 1] ? 2 : 1;
            if (n + nChar > nSize - 1) break;
            n += nChar;
        }
        std::memcpy(pOut, pszText, n);
    }
    pOut[n] = 0;
    return n;
}

std::string FoldAsciiCase(const std::string& text)
{
    std::string folded(text);
    for (size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        if (IsDBCSLeadByte(c))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            folded[i] = char(c - 'A' + 'a');
    }
    return folded;
}

bool Cp949ToUtf8(const std::string& in, std::string& out)
{
    return Converter(kCp949ToUtf8).Convert(in.data(), in.size(), out);
}

bool Utf8ToCp949(const std::string& in, std::string& out)
{
    return Converter(kUtf8ToCp949).Convert(in.data(), in.size(), out);
}

bool Cp949ToUtf16(const std::string& in, std::u16string& out)
{
    std::string bytes;
    bool bOk = Converter(kCp949ToUtf16).Convert(in.data(), in.size(), bytes);
    out.resize(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return bOk;
}

bool Utf16ToCp949(const std::u16string& in, std::string& out)
{
    return Converter(kUtf16ToCp949).Convert(reinterpret_cast<const char*>(in.data()), in.size() * 2, out);
}

std::string Cp949(const std::string& utf8)
{
    std::string out;
    Converter(kUtf8ToCp949).Convert(utf8.data(), utf8.size(), out, SkipUtf8);
    return out;
}

std::string Utf8(const std::string& cp949)
{
    std::string out;
    Converter(kCp949ToUtf8).Convert(cp949.data(), cp949.size(), out, SkipCp949);
    return out;
}
