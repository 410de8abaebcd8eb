/*
 * Turns user-mob events into coloured text lines and keeps a list of tracked user-mobs, drawn two
 * at a time. An event is worded by its type and goes straight to the log, the chat and the system
 * messages without touching the tracked list. That list is one vector keyed by dwId, with
 * m_nFirstEntry as the first row drawn. Changes to the list or log push a new range into their
 * scroll bar; mouse input goes to the bars first, and FollowScrollBars then reads the positions
 * back.
 */
#include "ui/UIJournal.h"

#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"

#include <algorithm>

namespace {

// The grades' lines follow one another: grades 0 to 3 give 1242 to 1245, right below CLOSE_LINE.
constexpr int GRADE_FIRST_LINE = 1242;
constexpr int CLOSE_LINE = 1246;
constexpr int BOUNTY_LINE = 1247;
constexpr int KILLS_LINE = 1248;
constexpr int PLACE_LINE = 1249;
constexpr int BOUNTY_EVENT_LINE = 1256;
constexpr int TAB_FIRST_SHAPE = 70;
constexpr COLORREF BOUNTY_EVENT_COLOR = RGB(255, 100, 255);
constexpr COLORREF ENTRY_NAME_COLOR = RGB(255, 255, 100);
constexpr COLORREF ENTRY_PLACE_COLOR = RGB(255, 0, 0);
// Holds edges, with right and bottom just outside, unlike the left, top, width and height
// rectangles in OnCreate.
constexpr RECT LIST_AREA = {17, 69, 267, 150};  // relative: the wheel scrolls the list over it
constexpr int ENTRY_PITCH = 32;

// The text line and colour of each event type; a type outside the table does nothing.
struct EventLook {
    int nLine;
    COLORREF crColor;
};
// Indexed by JournalEventType, so the rows must keep the enum's order. Their number is also the
// range test in AddEvent.
constexpr EventLook EVENT_LOOKS[] = {
    {1250, RGB(255, 255, 100)},  // created
    {1251, RGB(100, 255, 100)},  // bounty raised
    {1252, RGB(255, 255, 255)},  // freed by a killer
    {1253, RGB(100, 255, 255)},  // freed itself by 50 kills (1254 when it vanished)
    {1255, RGB(0, 255, 255)},    // killed a player
};
constexpr int VANISHED_LINE = 1254;
constexpr COLORREF VANISHED_COLOR = RGB(255, 0, 0);

const char* OrEmpty(const char* psz) { return psz ? psz : ""; }

CUISysChat* SysChat() { return g_pUIWndMng ? &g_pUIWndMng->m_SysChat : nullptr; }

bool Inside(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

}  // namespace

const char* JournalKindName(int nKind)
{
    const MonsterInfo* pInfo = g_pConfig ? g_pConfig->GetMonsterInfo(nKind) : nullptr;
    return pInfo ? pInfo->szName[0] : "";
}

const char* JournalGradeName(int nGrade)
{
    return nGrade >= 0 && nGrade < JOURNAL_GRADE_COUNT ? MessageLine(GRADE_FIRST_LINE + nGrade) : "";
}

const char* JournalWorldLabel(int nWorld) { return OrEmpty(CUIMiniMap::GetWorldLabel(nWorld)); }

const char* JournalAreaName(int nWorld, int nArea) { return OrEmpty(CUIMiniMap::GetAreaName(nWorld, nArea)); }

// --- events and entries ---------------------------------------------------------------------

void CUIJournal::AddLogLine(const char* pszName, const char* pszPlace, const char* pszText, COLORREF crColor)
{
    char szLine[UI_TEXT_SIZE];
    FormatUITextF(szLine, "[%s] %s %s", pszName, pszPlace, pszText);
    m_Log.AddLine(szLine, 1, crColor);
    // Read after AddLine, so the bar gets the log's position with the new line in it.
    m_LogScroll.SetRange(m_Log.m_nTopLine, m_Log.m_nBottomLine, 0);
    m_LogScroll.SetTotal(m_Log.m_nLineCount - 1, 1);

    // The chat and system version leaves out the bracketed name.
    FormatUITextF(szLine, "\xA2\xBA %s %s", pszPlace, pszText);  // ▶
    if (CUISysChat* pChat = SysChat()) {
        pChat->AddLine(szLine, crColor);
        pChat->AddSystemMessage(szLine, crColor);
    }
}

void CUIJournal::AddEvent(const JournalEvent& event, int nType)
{
    if (nType < 0 || nType >= int(std::size(EVENT_LOOKS))) return;
    const char* pszName = JournalKindName(event.wKind);
    char szZone[JOURNAL_EVENT_ZONE_SIZE];
    CopyJournalText(szZone, event.szZone, sizeof event.szZone);
    char szPlace[UI_TEXT_SIZE];
    FormatUITextF(szPlace, MessageLine(PLACE_LINE), JournalWorldLabel(event.byWorld),
                  JournalAreaName(event.byWorld, event.byArea), szZone);
    char szOther[JOURNAL_NAME_SIZE];
    CopyJournalText(szOther, event.szName, sizeof event.szName);

    EventLook look = EVENT_LOOKS[nType];
    // A release has two wordings; only the local copy of the table row is replaced.
    if (nType == JOURNAL_RELEASED && !event.bFreedByKills) look = {VANISHED_LINE, VANISHED_COLOR};
    const char* pszFormat = MessageLine(look.nLine);
    char szText[UI_TEXT_SIZE];
    // These formats come from the message table, so each case must pass its arguments in the order
    // and types of that line's placeholders. The created line takes none and is printed through
    // "%s". Only JOURNAL_KILL_COUNT reaches the default, since types outside the table returned
    // above.
    switch (nType) {
    case JOURNAL_CREATED: FormatUITextF(szText, "%s", pszFormat); break;
    case JOURNAL_BOUNTY_RAISED: FormatUITextF(szText, pszFormat, pszName, event.nKillCount, int(event.dwBounty)); break;
    case JOURNAL_KILLED: FormatUITextF(szText, pszFormat, pszName, szOther); break;
    case JOURNAL_RELEASED: FormatUITextF(szText, pszFormat, pszName); break;
    default: FormatUITextF(szText, pszFormat, pszName, szOther, unsigned(event.nKillCount)); break;
    }
    AddLogLine(pszName, szPlace, szText, look.crColor);

    // A new user-mob gets a second line with its bounty, so this one event adds two lines to the
    // log.
    if (nType == JOURNAL_CREATED) {
        FormatUITextF(szText, MessageLine(BOUNTY_EVENT_LINE), pszName, int(event.dwBounty));
        AddLogLine(pszName, szPlace, szText, BOUNTY_EVENT_COLOR);
    }
}

void CUIJournal::SetListRange()
{
    m_ListScroll.SetTotal(int(m_Entries.size()), 0);
    // Spans two rows, first and first + 1, even when fewer entries exist.
    m_ListScroll.SetRange(m_nFirstEntry, m_nFirstEntry + 1, 1);
}

void CUIJournal::UpdateEntry(const JournalEntry& entry)
{
    JournalEntry kept = entry;
    // Render prints the zone with %s, so its last byte is forced to zero. dwTime is stored as
    // given: the caller must stamp it, or DropExpired may remove the entry at the next frame.
    kept.szZone[sizeof kept.szZone - 1] = 0;
    const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [&](const JournalEntry& e) { return e.dwId == entry.dwId; });
    // A known id is overwritten in place and keeps its row; a new one goes to the end.
    if (it != m_Entries.end())
        *it = kept;
    else
        m_Entries.push_back(kept);
    // Every update jumps to the last two entries, wherever the list was scrolled: five entries
    // give 3, a single one gives 0.
    m_nFirstEntry = std::max(int(m_Entries.size()) - JOURNAL_SHOWN_ENTRIES, 0);
    SetListRange();
}

void CUIJournal::AfterRemoval()
{
    const int nCount = int(m_Entries.size());
    // Three entries left give 1; two, one or none give 0.
    m_nFirstEntry = nCount >= JOURNAL_SHOWN_ENTRIES ? nCount - JOURNAL_SHOWN_ENTRIES : 0;
    SetListRange();
}

void CUIJournal::RemoveEntry(uint32_t dwId)
{
    const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [&](const JournalEntry& e) { return e.dwId == dwId; });
    // An unknown id leaves the scroll position as it was.
    if (it == m_Entries.end()) return;
    m_Entries.erase(it);
    AfterRemoval();
}

void CUIJournal::Clear()
{
    m_Entries.clear();
    AfterRemoval();
}

const JournalEntry* CUIJournal::FindEntry(uint32_t dwId) const
{
    // The pointer leads into the vector, so it must not be kept past the next update, removal or
    // expiry.
    for (const JournalEntry& e : m_Entries)
        if (e.dwId == dwId) return &e;
    return nullptr;
}

// --- window ---------------------------------------------------------------------------------

void CUIJournal::OnCreate()
{
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    for (int i = 0; i < JOURNAL_TAB_COUNT; ++i) {
        // Left, top, width and height: the tabs start at 12, 52 and 92 and use shapes 70 to 72.
        const RECT rc = {12 + 40 * i, 27, 40, 39};
        m_aTabs[i].CreateFromShape("", pShapes, TAB_FIRST_SHAPE + i, UIS_VISIBLE, &rc, this);
    }
    const RECT rcClose = {94, 323, 108, 35};
    m_CloseBtn.CreateFromShape(MessageLine(CLOSE_LINE), pShapes, 0, UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE,
                               &rcClose, this);
    const RECT rcList = {274, 82, 9, 52};
    m_ListScroll.Create(&rcList, this);
    m_ListScroll.SetVisible(JOURNAL_SHOWN_ENTRIES, 1);
    const RECT rcLog = {17, 159, 250, 165};
    m_Log.Create("", "ct_bg.dat", UIS_CHATLOG | UIS_VISIBLE, &rcLog, this, JOURNAL_LOG_LINES);
    const RECT rcLogBar = {275, 169, 9, 134};
    m_LogScroll.Create(&rcLogBar, this);
    // Comes after m_Log.Create, so the count is that of the finished log.
    m_LogScroll.SetVisible(m_Log.m_nVisibleLines, 1);
}

void CUIJournal::DropExpired()
{
    const size_t nBefore = m_Entries.size();
    // An entry exactly 10000 ms old stays; at 10001 it goes.
    std::erase_if(m_Entries, [](const JournalEntry& e) { return g_dwFrameTime - e.dwTime > JOURNAL_ENTRY_LIFETIME_MS; });
    // Resetting the first row without a change would undo the player's scrolling on every frame.
    if (m_Entries.size() != nBefore) AfterRemoval();
}

void CUIJournal::Render()
{
    CUIGameWnd::Render();
    // Expiry runs only from here, and before the rows are read, so the loop works on the shortened
    // list.
    DropExpired();
    if (!g_pGraphics) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const int x = m_rcAbsolute.left, y = m_rcAbsolute.top;
    for (int i = 0; i < JOURNAL_SHOWN_ENTRIES; ++i) {
        const int n = m_nFirstEntry + i;
        // Fewer than two entries from the first row on leave the remaining rows blank.
        if (n < 0 || n >= int(m_Entries.size())) break;
        const JournalEntry& e = m_Entries[size_t(n)];
        const int d = ENTRY_PITCH * i;
        SetTextColor(dc.Get(), ENTRY_NAME_COLOR);
        TextOutF(dc.Get(), x + 17, y + 80 + d, "%s(%s)", JournalKindName(e.wKind), JournalGradeName(e.byGrade));
        SetTextColor(dc.Get(), UI_TEXT_WHITE);
        TextOutF(dc.Get(), x + 172, y + 80 + d, MessageLine(BOUNTY_LINE), int(e.dwBounty));
        SetTextColor(dc.Get(), ENTRY_PLACE_COLOR);
        TextOutF(dc.Get(), x + 17, y + 95 + d, "%s %s %s", JournalWorldLabel(e.byWorld),
                 JournalAreaName(e.byWorld, e.byArea), e.szZone);
        SetTextColor(dc.Get(), UI_TEXT_WHITE);
        TextOutF(dc.Get(), x + 177, y + 95 + d, MessageLine(KILLS_LINE), int(e.wKillCount));
    }
}

void CUIJournal::FollowScrollBars()
{
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs bounds in
    // order. The first row may be the last entry: 4 of five entries draws a single row.
    m_nFirstEntry = std::clamp(m_ListScroll.m_nFirst, 0, std::max(int(m_Entries.size()) - 1, 0));
    m_Log.m_nTopLine = m_LogScroll.m_nFirst;
    m_Log.m_nBottomLine = m_LogScroll.m_nLast;
}

void CUIJournal::OnMouseMove(CUIWnd* pSender, int x, int y)
{
    m_ListScroll.OnMouseMove(pSender, x, y);
    m_LogScroll.OnMouseMove(pSender, x, y);
    FollowScrollBars();
}

void CUIJournal::OnMouseWheel(CUIWnd* pSender, int nDelta)
{
    RECT rcList = LIST_AREA;
    rcList.left += m_rcAbsolute.left;
    rcList.right += m_rcAbsolute.left;
    rcList.top += m_rcAbsolute.top;
    rcList.bottom += m_rcAbsolute.top;
    // The wheel call carries no position, so the last known mouse position decides for the list,
    // while the log goes by sender. With the window at 100, 50 the area covers x 117 to 366 and y
    // 119 to 199.
    if (Inside(rcList, m_nLastMouseX, m_nLastMouseY)) m_ListScroll.OnMouseWheel(pSender, nDelta);
    if (pSender == &m_Log) m_LogScroll.OnMouseWheel(pSender, nDelta);
    FollowScrollBars();
}

void CUIJournal::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    // Each bar acts on its own thumb and arrows only.
    m_ListScroll.OnLButtonDown(pSender, x, y);
    m_LogScroll.OnLButtonDown(pSender, x, y);
    FollowScrollBars();
}

void CUIJournal::OnLButtonUp(CUIWnd* pSender, int x, int y)
{
    m_ListScroll.OnLButtonUp(pSender, x, y);
    m_LogScroll.OnLButtonUp(pSender, x, y);
    // Both bars get each release first; what follows is only for the close button, and only while
    // it is marked pressed.
    if (pSender != &m_CloseBtn || m_CloseBtn.m_nPressed != 1) return;
    if (g_pUIWndMng) {
        // Focus and the main panel's journal button are reset along with hiding, so the panel does
        // not show the journal as open.
        g_pUIWndMng->m_pFocused = nullptr;
        g_pUIWndMng->m_MainPanel.m_aButtons[PANEL_JOURNAL].m_nPressed = 0;
    }
    Show(false);
    if (g_pSoundManager) g_pSoundManager->PlayEffect(UI_TOGGLE_SOUND);
}
