#include "platform/profile.h"

#include "platform/cp949.h"
#include "platform/files.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Every write goes straight to the file (nothing is held back), so a flush has nothing to do and a
// crash loses nothing. Reads parse the file afresh, so changes made by other means are seen.

namespace {

std::mutex g_profileMutex;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const char* b)
{
    return FoldAsciiCase(a) == FoldAsciiCase(b);
}

struct CProfileLine {
    std::string m_text;
    std::string m_eol;  // kept as found: "\r\n", "\n", "\r" or none on the last line

    // "[name]" after optional blanks; the name runs to ']' (or the line's end).
    bool Section(std::string& name) const
    {
        size_t i = 0;
        while (i < m_text.size() && IsBlank(m_text[i])) ++i;
        if (i >= m_text.size() || m_text[i] != '[') return false;
        size_t close = m_text.find(']', i + 1);
        name = Trim(m_text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
        return true;
    }
    // "key=value"; comment lines (';') and lines without '=' hold no key.
    bool Key(std::string& key, std::string* value = nullptr) const
    {
        std::string t = Trim(m_text);
        if (t.empty() || t[0] == ';' || t[0] == '[') return false;
        size_t eq = m_text.find('=');
        if (eq == std::string::npos) return false;
        key = Trim(m_text.substr(0, eq));
        if (value) *value = Trim(m_text.substr(eq + 1));
        return true;
    }
};

class CProfileFile {
public:
    explicit CProfileFile(const char* fileName) : m_fileName(fileName)
    {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(m_fileName, bytes)) return;
        size_t i = 0;
        while (i < bytes.size()) {
            CProfileLine line;
            while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') line.m_text += char(bytes[i++]);
            if (i < bytes.size() && bytes[i] == '\r') line.m_eol += char(bytes[i++]);
            if (i < bytes.size() && bytes[i] == '\n') line.m_eol += char(bytes[i++]);
            m_lines.push_back(std::move(line));
        }
    }

    bool Save() const
    {
        std::string bytes;
        for (const auto& l : m_lines) bytes += l.m_text + l.m_eol;
        return WriteWholeFile(m_fileName, bytes.data(), bytes.size());
    }

    // Index of the first section of that name, or npos.
    size_t FindSection(const char* section) const
    {
        std::string name;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].Section(name) && SameName(name, section)) return i;
        return std::string::npos;
    }
    // One past the last line of the section starting at s.
    size_t SectionEnd(size_t s) const
    {
        std::string name;
        size_t i = s + 1;
        while (i < m_lines.size() && !m_lines[i].Section(name)) ++i;
        return i;
    }
    size_t FindKey(size_t s, const char* key, std::string* value = nullptr) const
    {
        std::string k;
        for (size_t i = s + 1, end = SectionEnd(s); i < end; ++i)
            if (m_lines[i].Key(k, value) && SameName(k, key)) return i;
        return std::string::npos;
    }

    std::vector<std::string> SectionNames() const
    {
        std::vector<std::string> names;
        std::string name;
        for (const auto& l : m_lines)
            if (l.Section(name)) names.push_back(name);
        return names;
    }
    std::vector<std::string> KeyNames(size_t s) const
    {
        std::vector<std::string> names;
        std::string k;
        for (size_t i = s + 1, end = SectionEnd(s); i < end; ++i)
            if (m_lines[i].Key(k)) names.push_back(k);
        return names;
    }

    void SetValue(const char* section, const char* key, const char* value)
    {
        std::string newLine = std::string(key) + "=" + value;
        size_t s = FindSection(section);
        if (s == std::string::npos) {
            TerminateLastLine();
            m_lines.push_back({std::string("[") + section + "]", "\r\n"});
            m_lines.push_back({newLine, "\r\n"});
            return;
        }
        size_t k = FindKey(s, key);
        if (k != std::string::npos) {
            // Replaced in place: the line keeps its key spelling and its line end.
            std::string& text = m_lines[k].m_text;
            text = Trim(text.substr(0, text.find('='))) + "=" + value;
            return;
        }
        // A new key goes after the section's last non-blank line, ahead of any blank separator.
        size_t at = SectionEnd(s);
        while (at > s + 1 && Trim(m_lines[at - 1].m_text).empty()) --at;
        if (m_lines[at - 1].m_eol.empty()) m_lines[at - 1].m_eol = "\r\n";
        m_lines.insert(m_lines.begin() + std::ptrdiff_t(at), CProfileLine{newLine, "\r\n"});
    }
    bool DeleteKey(const char* section, const char* key)
    {
        size_t s = FindSection(section);
        size_t k = s == std::string::npos ? s : FindKey(s, key);
        if (k == std::string::npos) return false;
        m_lines.erase(m_lines.begin() + std::ptrdiff_t(k));
        return true;
    }
    bool DeleteSection(const char* section)
    {
        size_t s = FindSection(section);
        if (s == std::string::npos) return false;
        m_lines.erase(m_lines.begin() + std::ptrdiff_t(s), m_lines.begin() + std::ptrdiff_t(SectionEnd(s)));
        return true;
    }

private:
    void TerminateLastLine()
    {
        if (!m_lines.empty() && m_lines.back().m_eol.empty()) m_lines.back().m_eol = "\r\n";
    }

    std::string m_fileName;
    std::vector<CProfileLine> m_lines;
};

// Length of the longest prefix of text, at most max bytes, that does not end inside a
// double-byte character.
size_t WholeCharPrefix(const std::string& text, size_t max)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t n = IsDBCSLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (i + n > max) break;
        i += n;
    }
    return i;
}

// One value into out (size > 0): truncated to size - 1 bytes and terminated; returns its length.
DWORD CopyValue(const std::string& value, char* out, DWORD size)
{
    size_t n = WholeCharPrefix(value, size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = 0;
    return DWORD(n);
}

// A list of names, each terminated, with one more terminator at the end. A list that does not fit
// is cut, ends with two terminators and gives size - 2, as Windows does.
DWORD CopyNameList(const std::vector<std::string>& names, char* out, DWORD size)
{
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    size_t pos = 0;  // stays <= size - 2, so both terminators always fit
    for (const auto& name : names) {
        if (pos + name.size() + 2 > size) {
            size_t n = WholeCharPrefix(name, size - 2 - pos);
            std::memcpy(out + pos, name.data(), n);
            out[pos + n] = 0;
            out[pos + n + 1] = 0;
            return size - 2;
        }
        std::memcpy(out + pos, name.data(), name.size());
        pos += name.size();
        out[pos++] = 0;
    }
    out[pos] = 0;
    if (pos == 0) out[1] = 0;
    return DWORD(pos);
}

std::string StripQuotes(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                              DWORD size, const char* fileName)
{
    if (!out || size == 0) return 0;
    if (!fileName) {
        out[0] = 0;
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_profileMutex);
    CProfileFile file(fileName);
    if (!section) return CopyNameList(file.SectionNames(), out, size);
    size_t s = file.FindSection(section);
    if (!key) {
        if (s == std::string::npos) return CopyNameList({}, out, size);
        return CopyNameList(file.KeyNames(s), out, size);
    }
    std::string value;
    if (s != std::string::npos && file.FindKey(s, key, &value) != std::string::npos)
        return CopyValue(StripQuotes(value), out, size);
    // The default loses trailing blanks, as Windows does.
    std::string def = defaultValue ? defaultValue : "";
    while (!def.empty() && IsBlank(def.back())) def.pop_back();
    return CopyValue(def, out, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName)
{
    if (!section || !key) return defaultValue;
    char buf[256];
    GetPrivateProfileString(section, key, "", buf, sizeof(buf), fileName);
    // Leading blanks, a sign, then the leading digits; what follows them is ignored ("12px" is 12).
    const char* p = buf;
    while (IsBlank(*p)) ++p;
    bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return defaultValue;
    uint32_t v = 0;  // wraps on overflow, as Windows' parser does, without undefined behaviour
    for (; *p >= '0' && *p <= '9'; ++p) v = v * 10u + uint32_t(*p - '0');
    if (bNegative) v = 0u - v;
    return int(int32_t(v));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!fileName) return FALSE;
    if (!section) return key || value ? FALSE : FlushPrivateProfile(fileName);
    std::lock_guard<std::mutex> lock(g_profileMutex);
    CProfileFile file(fileName);
    if (!key) {
        // Deleting a section of a file that does not exist is done without making the file.
        if (!file.DeleteSection(section)) return TRUE;
    } else if (!value) {
        if (!file.DeleteKey(section, key)) return TRUE;
    } else {
        file.SetValue(section, key, value);
    }
    return file.Save() ? TRUE : FALSE;
}

BOOL FlushPrivateProfile(const char*)
{
    return TRUE;
}
