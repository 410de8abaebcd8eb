#pragma once
// What the client knows about the player's account and connection between scenes and server
// hops. The scenes and the server-message handlers read and write the fields directly.

#include "platform/wintypes.h"

#include <cstddef>
#include <vector>

class CByteReader;

constexpr int ACCOUNT_SLOT_COUNT = 3;
constexpr int ACCOUNT_NAME_SIZE = 20;
constexpr int CHARACTER_SLOT_ITEMS = 8;
constexpr size_t CHARACTER_SLOT_SIZE = 132;
constexpr BYTE LOGIN_RESULT_NONE = 255;
constexpr BYTE WORLD_ENTRY_NONE = 255;

#pragma pack(push, 1)
// One equipped item shown on the character-select preview.
struct CharacterSlotItem {
    WORD wCode;
    BYTE abyUnused[5];
    DWORD dwFlags;
    BYTE bySlot;  // equipment slot
};

// The 132-byte character summary, the same layout on the wire and here.
struct CharacterSlot {
    DWORD dwCharacterId;  // 0: the slot is empty
    char szName[20];
    BYTE byRegion;
    BYTE byMap;
    BYTE bySlot;          // 0-2
    BYTE byClass;
    BYTE byUnused28;
    BYTE byKind;          // the model kind is class x 3 + this
    BYTE byUnused30;
    BYTE byLevel;
    BYTE byCreated;
    BYTE byItemCount;     // at most 8
    WORD wStartValue;     // compared with the account's start limit
    CharacterSlotItem aItems[CHARACTER_SLOT_ITEMS];
};
#pragma pack(pop)
static_assert(sizeof(CharacterSlot) == CHARACTER_SLOT_SIZE);

// Reads one slot record; the name is always terminated inside its 20 bytes and the item count
// is held to the 8 items the record has room for. false when the payload is too short.
bool ReadCharacterSlot(CByteReader& r, CharacterSlot& slot);

// Zeroes memory in a way the compiler may not drop (for secrets).
void SecureZero(void* p, size_t n);

class CAccountInfo {
public:
    CAccountInfo();
    ~CAccountInfo();
    CAccountInfo(const CAccountInfo&) = delete;
    CAccountInfo& operator=(const CAccountInfo&) = delete;

    // The password is kept only while the log-in scene may still send or show it: whoever ends
    // that need calls ClearPassword; the destructor wipes it too. It is never logged.
    void SetPassword(const char* pszPassword);
    void ClearPassword();

    // Installs the server-group state bytes of a log-in answer (each answer brings its own).
    void SetServerGroupStates(const BYTE* pStates, size_t nCount);
    // 1 when server nIndex of the server table is open; 0 for an index without a state byte.
    BYTE GetServerGroupState(int nIndex) const;

    BYTE m_byCharacterCount;
    int m_nDeletionSlot;
    WORD m_wGameServerPort;
    BYTE m_bySelectedSlot;  // slot + 1; 0 none
    BYTE m_byLoginResult;   // 255 nothing pending, 0 refused, 1 the character list arrived
    int m_bReady;
    char m_szAccount[ACCOUNT_NAME_SIZE];
    char m_szPassword[ACCOUNT_NAME_SIZE];
    char m_szGameServerAddress[ACCOUNT_NAME_SIZE];
    BYTE m_byRegion;
    BYTE m_byMap;
    DWORD m_dwLoginTicket;
    int m_nServerIndex;
    BYTE m_byWorldEntryPhase;
    int m_bHelloSeen;
    DWORD m_dwHelloWaitStart;
    WORD m_wStartLimit;
    DWORD m_dwLoginId;
    CharacterSlot m_aSlots[ACCOUNT_SLOT_COUNT];
    BYTE m_byWorldTime;
    BYTE m_byPendingTeleport;
    short m_nPendingTeleportDest;  // -1 none
    int m_nPendingTeleportItem;
    DWORD m_dwJoinValue1;
    DWORD m_dwJoinValue2;
    std::vector<BYTE> m_serverGroupStates;
};

extern CAccountInfo* g_pAccountInfo;
