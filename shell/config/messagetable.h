#pragma once
// The message table: almost every text the player sees is a line of the embedded resource
// "TEXT" 101 (code page 949), addressed by its line number.

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr int MESSAGE_TABLE_RESOURCE_ID = 101;
constexpr int TELEPORT_DESTINATION_COUNT = 10;
constexpr int FIRST_TELEPORT_NAME_LINE = 189;
constexpr int FIRST_REGION_NAME_LINE = 199;
constexpr int REGION_NAME_COUNT = 2;
constexpr int FIRST_STAT_NAME_LINE = 201;
constexpr int STAT_NAME_COUNT = 4;

// Number of lines the loader will store: the tokens between runs of CR and LF, comment lines
// (first byte ';') included, so the array is never smaller than what is found.
int CountMessageLines(const char* pText, size_t nSize);

// Splits the text in place at runs of CR/LF, skips tokens starting with ';', and appends each
// other token to the array with every "\n" two-character sequence turned into CR-LF.
// Returns the number of lines stored.
int LoadMessageTable(char* pText, size_t nSize, std::vector<std::string>& lines);

class CMessageTable {
public:
    // Loads from a text in memory (the resource bytes are copied, not changed).
    int Load(const void* pData, size_t nSize);
    // Line n, or an empty text for a number outside the table: callers never read past it.
    const char* GetLine(int n) const;
    const char* operator[](int n) const { return GetLine(n); }
    int GetCount() const { return int(m_lines.size()); }

private:
    std::vector<std::string> m_lines;
};

extern CMessageTable* g_pMessageTable;

// Line n of the loaded table; an empty text when there is no table or no such line.
inline const char* MessageLine(int n)
{
    return g_pMessageTable ? g_pMessageTable->GetLine(n) : "";
}

// A teleport scroll's destination: its name comes from the message table, the rest is fixed.
struct TeleportDestination {
    char szName[32];
    BYTE byRegion;
    BYTE byMap;
    WORD wCellX;
    WORD wCellY;
};

extern TeleportDestination g_TeleportDestinations[TELEPORT_DESTINATION_COUNT];
// Pointers into the table (never null: an empty text until the table is loaded).
extern const char* g_pszRegionNames[REGION_NAME_COUNT];
extern const char* g_pszStatNames[STAT_NAME_COUNT];

// Copies the teleport names (at most 31 bytes each) and points the region and stat names at
// their lines.
void FillMessageNameTables(const CMessageTable& table);

// Start-up: creates g_pMessageTable from resource "TEXT" 101 and fills the name tables.
// 0 when the resource is missing (the program has no table to show anything with).
BOOL InitMessageTable();
// Exit: deletes the table and points the name tables back at empty texts.
void ReleaseMessageTable();
