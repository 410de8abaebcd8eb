/*
 * Splits a CR/LF-separated text resource into a list of lines and hands out pointers into it.
 * InitMessageTable finds the resource, loads a new table from it and calls FillMessageNameTables,
 * which copies the teleport names but only points the region and stat names at table lines. Those
 * pointers last no longer than the table's strings, so ReleaseMessageTable resets them before it
 * deletes the table. Blank and comment lines are not stored and take no line number.
 */
#include "shell/config/messagetable.h"

#include "platform/resources.h"

#include <cstring>

CMessageTable* g_pMessageTable = nullptr;

// Names are filled from the table at start-up; region, map and cell are the program's own data.
TeleportDestination g_TeleportDestinations[TELEPORT_DESTINATION_COUNT] = {
    {"", 0, 0, 60, 44},   {"", 0, 7, 25, 20},   {"", 1, 0, 96, 85},    {"", 0, 2, 105, 21},
    {"", 0, 3, 37, 63},   {"", 0, 4, 172, 130}, {"", 0, 6, 39, 94},    {"", 1, 5, 108, 128},
    {"", 1, 4, 156, 163}, {"", 1, 2, 148, 165},
};

const char* g_pszRegionNames[REGION_NAME_COUNT] = {"", ""};
const char* g_pszStatNames[STAT_NAME_COUNT] = {"", "", "", ""};

namespace {

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Calls fn(begin, length) for every token between runs of CR/LF.
template <class Fn> void ForEachToken(const char* pText, size_t nSize, Fn fn)
{
    size_t i = 0;
    while (i < nSize) {
        while (i < nSize && IsLineBreak(pText[i])) ++i;
        size_t start = i;
        while (i < nSize && !IsLineBreak(pText[i])) ++i;
        // Breaks at the very start or end of the text leave an empty token here, which is dropped:
        // "\r\nA\n\nB\n" calls fn for A and B only.
        if (i > start) fn(pText + start, i - start);
    }
}

}  // namespace

int CountMessageLines(const char* pText, size_t nSize)
{
    int n = 0;
    ForEachToken(pText, nSize, [&](const char*, size_t) { ++n; });
    return n;
}

int LoadMessageTable(char* pText, size_t nSize, std::vector<std::string>& lines)
{
    int nStored = 0;
    ForEachToken(pText, nSize, [&](const char* pToken, size_t nLen) {
        if (pToken[0] == ';') return;
        std::string line(pToken, nLen);
        // "\n" and CR-LF have the same length, so the replacement is done in place.
        for (size_t pos = line.find("\\n"); pos != std::string::npos; pos = line.find("\\n", pos + 2)) {
            line[pos] = '\r';
            line[pos + 1] = '\n';
        }
        lines.push_back(std::move(line));
        ++nStored;
    });
    return nStored;
}

int CMessageTable::Load(const void* pData, size_t nSize)
{
    // Cleared before the check, so null or empty data leaves an empty table rather than the old
    // lines.
    m_lines.clear();
    if (!pData || !nSize) return 0;
    // The table is a text: a NUL ends it.
    const char* pText = static_cast<const char*>(pData);
    std::vector<char> text(pText, pText + strnlen(pText, nSize));
    m_lines.reserve(size_t(CountMessageLines(text.data(), text.size())));
    return LoadMessageTable(text.data(), text.size(), m_lines);
}

const char* CMessageTable::GetLine(int n) const
{
    if (n < 0 || size_t(n) >= m_lines.size()) return "";
    return m_lines[size_t(n)].c_str();
}

void FillMessageNameTables(const CMessageTable& table)
{
    for (int k = 0; k < TELEPORT_DESTINATION_COUNT; ++k) {
        char* pName = g_TeleportDestinations[k].szName;
        const char* pLine = table.GetLine(FIRST_TELEPORT_NAME_LINE + k);
        size_t n = strnlen(pLine, sizeof(g_TeleportDestinations[k].szName) - 1);
        // The length was capped one byte short of the field, so the zero fill below always leaves
        // a terminator, also for a name of 31 bytes or more.
        std::memcpy(pName, pLine, n);
        std::memset(pName + n, 0, sizeof(g_TeleportDestinations[k].szName) - n);
    }
    for (int i = 0; i < REGION_NAME_COUNT; ++i) g_pszRegionNames[i] = table.GetLine(FIRST_REGION_NAME_LINE + i);
    for (int i = 0; i < STAT_NAME_COUNT; ++i) g_pszStatNames[i] = table.GetLine(FIRST_STAT_NAME_LINE + i);
}

BOOL InitMessageTable()
{
    ResourceData res = FindResourceData("TEXT", MESSAGE_TABLE_RESOURCE_ID);
    if (!res.pData) return FALSE;
    // From here until FillMessageNameTables runs, the region and stat names may point into the
    // deleted table, so nothing may read them in between.
    delete g_pMessageTable;
    g_pMessageTable = new CMessageTable;
    g_pMessageTable->Load(res.pData, res.nSize);
    FillMessageNameTables(*g_pMessageTable);
    return TRUE;
}

void ReleaseMessageTable()
{
    for (auto& p : g_pszRegionNames) p = "";
    for (auto& p : g_pszStatNames) p = "";
    delete g_pMessageTable;
    g_pMessageTable = nullptr;
}
