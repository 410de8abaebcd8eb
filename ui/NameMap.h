#pragma once
// A locked multimap of small records found by a player's name: the key is a 32-bit hash of the
// name, and records of one key are told apart by comparing names. The guild window's member list
// is the one use.

#include "platform/sync.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// The reflected CRC-32 register (polynomial 0xEDB88320, start 0xFFFFFFFF) without the final
// inversion, over nLength bytes.
uint32_t NameHashCrc32(const void* pData, size_t nLength);
// NameHashCrc32 of the name's bytes up to its NUL: the complement of the usual CRC-32.
uint32_t HashName(const char* pszName);

class CNameMap {
public:
    using HashFn = uint32_t (*)(const char* pszName);
    using CompareFn = int (*)(const void* pRecord, const char* pszName);  // 0 when the record has the name
    using FreeFn = void (*)(void* pRecord);

    CNameMap() = default;
    virtual ~CNameMap();
    CNameMap(const CNameMap&) = delete;
    CNameMap& operator=(const CNameMap&) = delete;

    void* Find(const char* pszName);
    // 0 when a record of that name exists already.
    int Insert(const char* pszName, void* pRecord);
    // The record taken out of the map (not freed), or null.
    void* Remove(const char* pszName);
    int Delete(const char* pszName);
    // Empties the map without freeing the records.
    void Clear();
    void DeleteAll();
    size_t Size();

protected:
    std::multimap<uint32_t, void*> m_Records;
    CCriticalSection m_Lock;
    HashFn m_pfnHash = HashName;
    CompareFn m_pfnCompare = nullptr;
    FreeFn m_pfnFree = nullptr;

private:
    std::multimap<uint32_t, void*>::iterator FindLocked(const char* pszName);
};

constexpr int GUILD_MEMBER_NAME_SIZE = 21;  // at most 20 bytes and the NUL

struct GuildMember {
    uint32_t m_dwValue;
    char m_szName[GUILD_MEMBER_NAME_SIZE];
    uint8_t m_byA;
    uint8_t m_byB;
    uint8_t m_byRank;
};

// The name as the member list keeps it: at most 20 bytes, never ending inside a double-byte
// character, so a long name is found again under the same key.
void CutGuildName(const char* pszName, char (&szOut)[GUILD_MEMBER_NAME_SIZE]);

class CGuildMemberMap : public CNameMap {
public:
    // pszFlags: '0'/'1' characters, the first one bit 0.
    CGuildMemberMap(const char* pszGuildName, int32_t nValue1, int32_t nValue2, const char* pszFlags,
                    int32_t nValue3, int32_t nValue4, uint8_t byA, uint8_t byB, uint8_t byC, uint8_t byD,
                    uint16_t wE, uint16_t wF);
    ~CGuildMemberMap() override;

    // An existing record of the name is replaced.
    int AddMember(const char* pszName, uint32_t dwValue, uint8_t byA, uint8_t byB, uint8_t byC);
    GuildMember* FindMember(const char* pszName);
    // The members in key order, the order the member list shows them in.
    std::vector<GuildMember*> ListMembers();

    char m_szGuildName[GUILD_MEMBER_NAME_SIZE];
    int32_t m_nValue1;
    int32_t m_nValue2;
    uint8_t m_byFlags;
    int32_t m_nValue3;
    int32_t m_nValue4;
    uint8_t m_abySmall[4];
    uint16_t m_awSmall[2];
};
