#include "platform/resources.h"

#include <strings.h>

ResourceData FindResourceData(const char* type, int id)
{
    if (!type) return {nullptr, 0};
    // Resource type names match without regard to case, as Windows matches them.
    for (const ResourceEntry* e = g_aResourceTable; e->pszType; ++e)
        if (e->nId == id && strcasecmp(e->pszType, type) == 0) return {e->pData, e->nSize};
    return {nullptr, 0};
}
