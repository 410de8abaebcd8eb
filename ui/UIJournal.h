#pragma once
// The journal of the players the Mist turned into monsters (user-mobs) and the bounties on them:
// every event the server reports becomes a coloured line in the journal's own log, in the chat and
// as a system message; the upper part shows two of the tracked user-mobs, each kept until 10000 ms
// pass without an update. The minimap marks the tracked ones.

#include "ui/UIButton.h"
#include "ui/UIChatLog.h"
#include "ui/UIGameWnd.h"
#include "ui/UIScrollBar.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr int JOURNAL_LOG_LINES = 300;
constexpr int JOURNAL_SHOWN_ENTRIES = 2;
constexpr DWORD JOURNAL_ENTRY_LIFETIME_MS = 10000;
constexpr int JOURNAL_GRADE_COUNT = 4;
constexpr int JOURNAL_TAB_COUNT = 3;
constexpr int JOURNAL_NAME_SIZE = 21;  // a player's name field (20 bytes) and its end
constexpr int JOURNAL_EVENT_ZONE_SIZE = 9;  // zone labels travel in 4 or 8 bytes

enum JournalEventType : int {
    JOURNAL_CREATED = 0,
    JOURNAL_BOUNTY_RAISED = 1,
    JOURNAL_KILLED = 2,
    JOURNAL_RELEASED = 3,
    JOURNAL_KILL_COUNT = 4,
};

// Copies at most nMax bytes of a fixed-size text field, stopping at its end, and terminates.
template <size_t N>
void CopyJournalText(char (&szOut)[N], const char* pText, size_t nMax)
{
    const size_t nLength = pText ? strnlen(pText, nMax < N - 1 ? nMax : N - 1) : 0;
    if (nLength) std::memcpy(szOut, pText, nLength);
    szOut[nLength] = 0;
}

// What a user-mob event message reports.
struct JournalEvent {
    uint16_t wKind = 0;  // monster kind
    uint8_t byWorld = 0;
    uint8_t byArea = 0;
    char szZone[JOURNAL_EVENT_ZONE_SIZE] = {};
    uint32_t dwBounty = 0;
    int nKillCount = 0;
    char szName[JOURNAL_NAME_SIZE] = {};  // the killer's or the victim's
    int bFreedByKills = 0;
};

// One tracked user-mob (52 bytes, as the server's entry message fills it).
struct JournalEntry {
    uint16_t wKind = 0;
    uint32_t dwId = 0;  // the user-mob's object id: the key
    uint8_t byWorld = 0;
    uint8_t byArea = 0;
    char szZone[26] = {};
    uint32_t dwBounty = 0;
    uint16_t wKillCount = 0;
    uint8_t byGrade = 0;  // 0-3
    int16_t sValue1 = 0;  // kept as the server sent them
    int16_t sValue2 = 0;
    DWORD dwTime = 0;  // g_dwFrameTime at the last update
};
static_assert(sizeof(JournalEntry) == 52);

// Names the journal shows; empty for a kind, world, area or grade outside its table.
const char* JournalKindName(int nKind);
const char* JournalGradeName(int nGrade);
const char* JournalWorldLabel(int nWorld);
const char* JournalAreaName(int nWorld, int nArea);

class CUIJournal : public CUIGameWnd {
public:
    CUIJournal() : CUIGameWnd("JOURNAL") {}

    void AddEvent(const JournalEvent& event, int nType);
    void UpdateEntry(const JournalEntry& entry);
    void RemoveEntry(uint32_t dwId);
    void Clear();
    const JournalEntry* FindEntry(uint32_t dwId) const;
    // The tracked user-mobs in arrival order (the minimap marks them).
    const std::vector<JournalEntry>& GetEntries() const { return m_Entries; }
    int GetFirstEntry() const { return m_nFirstEntry; }

    void OnCreate() override;
    void Render() override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    CUIButton m_aTabs[JOURNAL_TAB_COUNT];
    CUIButton m_CloseBtn;
    CUIScrollBar m_ListScroll;
    CUIScrollBar m_LogScroll;
    CUIChatLog m_Log;

private:
    void AddLogLine(const char* pszName, const char* pszPlace, const char* pszText, COLORREF crColor);
    // First visible entry after a removal: count - 2 when two remain, else 0; the list's bar follows.
    void AfterRemoval();
    void SetListRange();
    void FollowScrollBars();
    void DropExpired();

    std::vector<JournalEntry> m_Entries;
    int m_nFirstEntry = 0;
};
