#include "ui/WordFilter.h"

#include "platform/cp949.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>

namespace {

std::vector<CurseEntry> s_CurseList;
int s_nCurseBytes = 0;

bool IsSeparator(unsigned char c)
{
    return c == '\t' || c == ' ' || c == '_' || c == '-' || c == '.' || c == ':' || c == '^';
}

// The byte pairs after which a separator byte is kept as a trail byte.
bool FormsPair(unsigned char prev, unsigned char c)
{
    if (prev == 0x83) return c >= 0x40 && c <= 0x96;
    if (prev >= 0x88 && prev <= 0x9F) return c >= 0x40 && c <= 0xFC;
    if (prev >= 0xE0 && prev <= 0xFC) return c >= 0x40 && c <= 0xFC;
    return false;
}

// The first match of the word at a character start from nFrom on (stepping two bytes over a byte
// of 0x80 or more), while at least two bytes remain; npos when none.
size_t FindWord(const std::string& text, const std::string& word, size_t nFrom)
{
    if (word.empty()) return std::string::npos;
    for (size_t i = nFrom; i + 1 < text.size(); i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1)
        if (text.compare(i, word.size(), word) == 0) return i;
    return std::string::npos;
}

// A line of the list as it stands in the buffer (without its line end).
void AddListLine(const std::string& line)
{
    const size_t nTab = line.find('\t');
    if (nTab == 0) return;  // an empty word would match everywhere
    CurseEntry entry;
    entry.strWord = line.substr(0, nTab);
    if (nTab != std::string::npos) entry.strReplacement = line.substr(nTab + 1);
    s_CurseList.push_back(std::move(entry));
}

}  // namespace

void LoadCurseList(const char* pszPath)
{
    s_CurseList.clear();
    s_nCurseBytes = 0;
    const char* pszName = pszPath ? pszPath : "";
    std::vector<uint8_t> data;
    if (!pszPath || !ReadWholeFile(pszPath, data)) {
        std::fprintf(stderr, "! can't open [%s]\n", pszName);
        return;
    }
    // Files keep their CR-LF: the CR is part of the line end.
    for (const std::string& line : SplitFileLines(data)) {
        if (line.empty() || line[0] == '$' || line[0] == ';') continue;
        if (line.size() > size_t(CURSE_LINE_MAX)) continue;
        if (s_nCurseBytes + int(line.size()) + 1 > CURSE_BUFFER_SIZE - 1) {
            std::fprintf(stderr, "! %s is too long, pass.\n", pszName);
            return;
        }
        s_nCurseBytes += int(line.size()) + 1;
        AddListLine(line);
    }
}

const std::vector<CurseEntry>& GetCurseList() { return s_CurseList; }

int GetCurseListBytes() { return s_nCurseBytes; }

std::string StripSeparators(const char* pszText)
{
    std::string out;
    if (!pszText) return out;
    for (size_t i = 0; pszText[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(pszText[i]);
        if (IsSeparator(c) && (i == 0 || !FormsPair(static_cast<unsigned char>(pszText[i - 1]), c))) continue;
        out.push_back(char(c));
    }
    return out;
}

int HasCurse(const char* pszText)
{
    if (!pszText || s_CurseList.empty()) return 0;
    const std::string text = StripSeparators(pszText);
    for (const CurseEntry& entry : s_CurseList)
        if (FindWord(text, entry.strWord, 0) != std::string::npos) return 1;
    return 0;
}

char* FilterCurse(char* pszText, int nSize)
{
    if (!pszText) return nullptr;
    if (nSize <= 0 || nSize >= CURSE_BUFFER_SIZE || !HasCurse(pszText)) return pszText;
    std::string text = StripSeparators(pszText);
    const size_t nMax = size_t(nSize) - 1;
    for (const CurseEntry& entry : s_CurseList) {
        // One pass per entry: the search goes on after what was put in, so a replacement holding
        // its own word ends.
        size_t nAt = FindWord(text, entry.strWord, 0);
        while (nAt != std::string::npos) {
            if (entry.strReplacement.empty()) {
                text.clear();
                break;
            }
            size_t nNext = nAt;
            if (text.size() - entry.strWord.size() + entry.strReplacement.size() > nMax) {
                text.erase(nAt, entry.strWord.size());
            } else {
                text.replace(nAt, entry.strWord.size(), entry.strReplacement);
                nNext += entry.strReplacement.size();
            }
            nAt = FindWord(text, entry.strWord, nNext);
        }
        if (text.empty()) break;
    }
    CopyCp949Text(pszText, size_t(nSize), text.c_str());
    return pszText;
}
