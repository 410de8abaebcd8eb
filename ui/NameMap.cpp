/*
 * Finds records by name in a multimap keyed by a CRC-32 style hash, with the full name compared to
 * tell colliding entries apart. CNameMap holds untyped pointers and works through hash, compare
 * and free callbacks; CGuildMemberMap sets these for GuildMember records, which it allocates and
 * frees itself. Guild names are cut to a fixed size in storing, hashing and comparing alike, so an
 * overlong name still finds its record. The map operations take m_Lock, and some call one another
 * while holding it.
 */
#include "ui/NameMap.h"

#include "platform/cp949.h"

#include <array>
#include <cstring>

namespace {

// Works out, at compile time, the effect of each byte value: eight shifts, with the reflected
// CRC-32 polynomial mixed in whenever a 1 bit drops out.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// The name must be cut exactly as AddMember cuts it, or a long name would hash to another key than
// its stored record.
uint32_t HashGuildName(const char* pszName)
{
    char szName[GUILD_MEMBER_NAME_SIZE];
    CutGuildName(pszName, szName);
    return HashName(szName);
}

int CompareGuildName(const void* pRecord, const char* pszName)
{
    char szName[GUILD_MEMBER_NAME_SIZE];
    CutGuildName(pszName, szName);
    return std::strcmp(static_cast<const GuildMember*>(pRecord)->m_szName, szName);
}

void FreeGuildMember(void* pRecord)
{
    delete static_cast<GuildMember*>(pRecord);
}

}  // namespace

// The usual CRC-32 without the final inversion: the text 123456789 gives 0x340BC6D9 where the
// common form gives 0xCBF43926. A length of 0 returns the start value.
uint32_t NameHashCrc32(const void* pData, size_t nLength)
{
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < nLength; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

uint32_t HashName(const char* pszName)
{
    return pszName ? NameHashCrc32(pszName, std::strlen(pszName)) : NameHashCrc32("", 0);
}

// ---- CNameMap ------------------------------------------------------------------------------

CNameMap::~CNameMap()
{
    Clear();
}

// The caller must hold m_Lock. Different names can share a hash, so every record under the key is
// compared until one matches. A missing name or callback counts as not found.
std::multimap<uint32_t, void*>::iterator CNameMap::FindLocked(const char* pszName)
{
    if (!pszName || !m_pfnHash || !m_pfnCompare) return m_Records.end();
    auto [it, end] = m_Records.equal_range(m_pfnHash(pszName));
    for (; it != end; ++it)
        if (m_pfnCompare(it->second, pszName) == 0) return it;
    return m_Records.end();
}

// The lock ends with the call, so the pointer is good only until the record is freed.
void* CNameMap::Find(const char* pszName)
{
    CAutoLock lock(m_Lock);
    auto it = FindLocked(pszName);
    return it == m_Records.end() ? nullptr : it->second;
}

// A result of 0 means the name is taken, or the name or hash callback is null; the record then
// still belongs to the caller.
int CNameMap::Insert(const char* pszName, void* pRecord)
{
    CAutoLock lock(m_Lock);
    if (!pszName || !m_pfnHash || FindLocked(pszName) != m_Records.end()) return 0;
    m_Records.emplace(m_pfnHash(pszName), pRecord);
    return 1;
}

// Takes the record out without freeing it, so the caller becomes responsible for it.
void* CNameMap::Remove(const char* pszName)
{
    CAutoLock lock(m_Lock);
    auto it = FindLocked(pszName);
    if (it == m_Records.end()) return nullptr;
    void* pRecord = it->second;
    m_Records.erase(it);
    return pRecord;
}

int CNameMap::Delete(const char* pszName)
{
    CAutoLock lock(m_Lock);
    // Remove takes m_Lock a second time on this thread, so the lock has to be re-entrant.
    void* pRecord = Remove(pszName);
    if (!pRecord) return 0;
    if (m_pfnFree) m_pfnFree(pRecord);
    return 1;
}

// Forgets the records without freeing them; DeleteAll is the one that frees.
void CNameMap::Clear()
{
    CAutoLock lock(m_Lock);
    m_Records.clear();
}

void CNameMap::DeleteAll()
{
    CAutoLock lock(m_Lock);
    if (m_pfnFree)
        for (auto& [key, pRecord] : m_Records) m_pfnFree(pRecord);
    m_Records.clear();
}

size_t CNameMap::Size()
{
    CAutoLock lock(m_Lock);
    return m_Records.size();
}

// ---- CGuildMemberMap -----------------------------------------------------------------------

void CutGuildName(const char* pszName, char (&szOut)[GUILD_MEMBER_NAME_SIZE])
{
    size_t n = 0;
    if (pszName) {
        while (pszName[n] && n < GUILD_MEMBER_NAME_SIZE - 1) {
            // A two-byte character counts as one step, so the cut never falls between its halves:
            // if just one byte of room is left, the character is dropped whole. A lead byte right
            // before the terminator counts as one, which keeps the scan inside the text.
            const size_t nStep = IsDBCSLeadByte(static_cast<unsigned char>(pszName[n])) && pszName[n + 1] ? 2 : 1;
            if (n + nStep > GUILD_MEMBER_NAME_SIZE - 1) break;
            n += nStep;
        }
        std::memcpy(szOut, pszName, n);
    }
    szOut[n] = 0;
}

CGuildMemberMap::CGuildMemberMap(const char* pszGuildName, int32_t nValue1, int32_t nValue2, const char* pszFlags,
                                 int32_t nValue3, int32_t nValue4, uint8_t byA, uint8_t byB, uint8_t byC,
                                 uint8_t byD, uint16_t wE, uint16_t wF)
    : m_szGuildName{},
      m_nValue1(nValue1),
      m_nValue2(nValue2),
      m_byFlags(0),
      m_nValue3(nValue3),
      m_nValue4(nValue4),
      m_abySmall{byA, byB, byC, byD},
      m_awSmall{wE, wF}
{
    CutGuildName(pszGuildName, m_szGuildName);
    for (int i = 0; i < 8 && pszFlags && pszFlags[i]; ++i)
        if (pszFlags[i] == '1') m_byFlags = uint8_t(m_byFlags | (1u << i));
    m_pfnHash = HashGuildName;
    m_pfnCompare = CompareGuildName;
    m_pfnFree = FreeGuildMember;
}

CGuildMemberMap::~CGuildMemberMap()
{
    // The members have to be freed here, because the base destructor that runs next merely clears
    // the map.
    DeleteAll();
}

int CGuildMemberMap::AddMember(const char* pszName, uint32_t dwValue, uint8_t byA, uint8_t byB, uint8_t byC)
{
    if (!pszName) return 0;
    CAutoLock lock(m_Lock);
    // An existing member of the same name is replaced, which makes pointers handed out for it
    // earlier invalid. The lock held above keeps other threads from seeing the gap.
    Delete(pszName);
    GuildMember* pMember = new GuildMember{dwValue, {}, byA, byB, byC};
    CutGuildName(pszName, pMember->m_szName);
    if (Insert(pMember->m_szName, pMember)) return 1;
    delete pMember;
    return 0;
}

GuildMember* CGuildMemberMap::FindMember(const char* pszName)
{
    return static_cast<GuildMember*>(Find(pszName));
}

// The order follows the hash keys, not the names or the order of adding. The list is a snapshot of
// pointers to the map's own records, so deleting a member leaves its entry dangling.
std::vector<GuildMember*> CGuildMemberMap::ListMembers()
{
    CAutoLock lock(m_Lock);
    std::vector<GuildMember*> members;
    members.reserve(m_Records.size());
    for (const auto& [key, pRecord] : m_Records) members.push_back(static_cast<GuildMember*>(pRecord));
    return members;
}
