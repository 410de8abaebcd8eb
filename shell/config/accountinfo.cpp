/*
 * Fills and guards the account state: ReadCharacterSlot bounds what a server record brings in, the
 * password calls wipe the old secret before storing a new one, and the server-group lookup answers
 * 0 outside its list.
 */
#include "shell/config/accountinfo.h"

#include "platform/bytereader.h"

#include <cstring>
#include <strings.h>

CAccountInfo* g_pAccountInfo = nullptr;

void SecureZero(void* p, size_t n)
{
    if (p && n) explicit_bzero(p, n);
}

bool ReadCharacterSlot(CByteReader& r, CharacterSlot& slot)
{
    // The record is filled as one block of raw bytes, which C++ permits only for a trivially
    // copyable type.
    static_assert(std::is_trivially_copyable_v<CharacterSlot>);
    if (!r.Read(slot)) {
        // A short payload leaves id 0, which reads as an empty slot.
        std::memset(&slot, 0, sizeof(slot));
        return false;
    }
    slot.szName[sizeof(slot.szName) - 1] = 0;
    if (slot.byItemCount > CHARACTER_SLOT_ITEMS) slot.byItemCount = CHARACTER_SLOT_ITEMS;
    return true;
}

CAccountInfo::CAccountInfo()
    : m_byCharacterCount(0), m_nDeletionSlot(0), m_wGameServerPort(0), m_bySelectedSlot(1),
      m_byLoginResult(LOGIN_RESULT_NONE), m_bReady(0), m_szAccount{}, m_szPassword{}, m_szGameServerAddress{},
      m_byRegion(0), m_byMap(0), m_dwLoginTicket(0), m_nServerIndex(0), m_byWorldEntryPhase(WORLD_ENTRY_NONE),
      m_bHelloSeen(0), m_dwHelloWaitStart(0), m_wStartLimit(0), m_dwLoginId(0), m_aSlots{}, m_byWorldTime(0),
      m_byPendingTeleport(0), m_nPendingTeleportDest(-1), m_nPendingTeleportItem(0), m_dwJoinValue1(0),
      m_dwJoinValue2(0)
{
}

CAccountInfo::~CAccountInfo()
{
    ClearPassword();
}

void CAccountInfo::SetPassword(const char* pszPassword)
{
    // Wiping first leaves zeros behind a shorter password, so the copy of at most 19 bytes is
    // always terminated.
    ClearPassword();
    if (!pszPassword) return;
    size_t n = strnlen(pszPassword, sizeof(m_szPassword) - 1);
    std::memcpy(m_szPassword, pszPassword, n);
}

void CAccountInfo::ClearPassword()
{
    SecureZero(m_szPassword, sizeof(m_szPassword));
}

void CAccountInfo::SetServerGroupStates(const BYTE* pStates, size_t nCount)
{
    // Null states give an empty range, whatever nCount says.
    m_serverGroupStates.assign(pStates, pStates + (pStates ? nCount : 0));
}

BYTE CAccountInfo::GetServerGroupState(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_serverGroupStates.size() ? m_serverGroupStates[size_t(nIndex)] : 0;
}
