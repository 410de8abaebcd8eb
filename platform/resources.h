#pragma once
// Program resources embedded into the executable at build time, found by type and id.

#include <cstddef>
#include <cstdint>

struct ResourceData {
    const uint8_t* pData;
    size_t nSize;
};

// Null pData when there is no such resource.
ResourceData FindResourceData(const char* type, int id);

// The table the build generates from resources/resources.txt; a null type ends it.
struct ResourceEntry {
    const char* pszType;
    int nId;
    const uint8_t* pData;
    size_t nSize;
};
extern const ResourceEntry g_aResourceTable[];
