#pragma once
// The little-endian reads and writes the test server's worlds share: fields of a client request
// read bounded by the payload, fields of a server message written zero-filled.

#include "net/msgcatalogue.h"
#include "tools/writers/worldmsg_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace worldbytes {

// n bytes at an offset; bytes past the payload read as 0.
inline uint32_t LE(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n && at + size_t(i) < b.size(); ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

inline void Put(worldmsg::Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A zero-filled field of width bytes; the name keeps at most width - 1 of them.
inline void PutName(worldmsg::Bytes& b, const std::string& name, size_t width)
{
    for (size_t i = 0; i < width; ++i) b.push_back(i < name.size() && i + 1 < width ? uint8_t(name[i]) : 0);
}

// A name field of a request, up to its width, its NUL or the payload's end.
inline std::string NameAt(const std::vector<uint8_t>& payload, size_t at, size_t width)
{
    if (payload.size() <= at) return {};
    const char* p = reinterpret_cast<const char*>(payload.data()) + at;
    return std::string(p, strnlen(p, std::min(width, payload.size() - at)));
}

// The words of a whisper request: its counted text (count at 28, text from 29) without the
// "[sender] " the client puts before them.
inline std::string WhisperText(const std::vector<uint8_t>& payload)
{
    if (payload.size() < 30) return {};
    const char* p = reinterpret_cast<const char*>(payload.data()) + 29;
    std::string text(p, strnlen(p, std::min<size_t>(payload[28], payload.size() - 29)));
    if (!text.empty() && text[0] == '[' && text.find("] ") != std::string::npos) text = text.substr(text.find("] ") + 2);
    return text;
}

// A whisper from a name: "[from] text" counted at 28.
inline worldmsg::Bytes WhisperFrom(const std::string& from, const std::string& text)
{
    const std::string line = "[" + from + "] " + text;
    worldmsg::Bytes body(20, 0);
    body.push_back(uint8_t(std::min<size_t>(line.size(), 255)));
    body.insert(body.end(), line.begin(), line.end());
    body.push_back(0);
    return worldmsg::Payload(TSMSG_WHISPER, 0, body);
}

}  // namespace worldbytes
