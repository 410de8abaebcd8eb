/*
 * Builds the layout file's path from a character and a server name, and supplies the selected
 * server's name from the configuration.
 */
#include "ui/UILayoutFile.h"

#include "shell/config/config.h"

#include <cstdio>
#include <cstring>

void MakeLayoutFileName(char (&szOut)[UI_LAYOUT_PATH_SIZE], const char* pszCharacter, const char* pszServer)
{
    // Null names count as empty.
    std::snprintf(szOut, sizeof(szOut), ".\\UI_%s(%s).ini", pszCharacter ? pszCharacter : "",
                  pszServer ? pszServer : "");
    for (char* p = szOut + 2; *p; ++p)
        if (std::strchr("\\/:*?\"<>|", *p)) *p = 'X';
}

const char* GetSelectedServerName()
{
    if (!g_pConfig) return "";
    // Group 2 with server 3 reads entry 15.
    const ServerEntry* pEntry = g_pConfig->GetServerEntry(g_pConfig->m_bySelectedGroup * 6 + g_pConfig->m_bySelectedServer);
    return pEntry ? pEntry->szName : "";
}
