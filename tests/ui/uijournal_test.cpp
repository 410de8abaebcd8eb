// The journal: event lines in its log and the chat, tracked user-mobs kept, replaced, removed and
// expired, the two shown entries, and values outside the tables.

#include "tests/ui/ui_window_fixture.h"
#include "ui/UIJournal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the journal that belongs to the fixture's root, so the chat, main panel and focus it
// changes can be read back through m_Root.
class UIJournalTest : public UIWindowFixture {
protected:
    void SetUp() override
    {
        UIWindowFixture::SetUp();
        MakeWindow(m_Journal, "journal_mob.inf", 300, 370, 100, 50);
    }
    // The log's paragraphs (a long one wraps into several display lines).
    std::vector<std::string> LogLines() const
    {
        const HWND hLog = m_Journal.m_Log.GetRichEditWindow();
        // One byte more than the text length, for the terminator that WM_GETTEXT writes. Its
        // return value leaves the terminator out, so the resize below trims the string to the text
        // alone.
        std::string text(size_t(SendMessage(hLog, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
        text.resize(size_t(SendMessage(hLog, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()))));
        std::vector<std::string> lines;
        size_t nStart = 0;
        // The loop goes one step past the last character, so a final paragraph without a line
        // break is also stored.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
            // Empty pieces are dropped, which makes a "\r\n" pair count as one break.
            if (i > nStart) lines.push_back(Utf8(text.substr(nStart, i - nStart)));
            nStart = i + 1;
        }
        return lines;
    }
    static JournalEvent Event(int nKind, int nWorld, int nArea, const char* pszZone)
    {
        JournalEvent e;
        e.wKind = uint16_t(nKind);
        e.byWorld = uint8_t(nWorld);
        e.byArea = uint8_t(nArea);
        // The copy stops at the field's size and then leaves no terminator: the nine characters of
        // "ABCDEFGHX" are stored as "ABCDEFGH", and the reader has to stop at the field's end by
        // itself.
        std::memcpy(e.szZone, pszZone, std::min(std::strlen(pszZone), sizeof e.szZone));  // may fill it
        e.dwBounty = 1500;
        e.nKillCount = 12;
        std::strncpy(e.szName, "hunter", sizeof e.szName - 1);
        return e;
    }
    // dwTime is the moment the entry's 10000 ms of life are counted from, so the expiry test sets
    // it for each entry. Grade and zone are the same for all.
    static JournalEntry Entry(uint32_t dwId, int nKind, uint32_t dwBounty, DWORD dwTime)
    {
        JournalEntry e;
        e.dwId = dwId;
        e.wKind = uint16_t(nKind);
        e.dwBounty = dwBounty;
        e.byGrade = 2;
        std::strcpy(e.szZone, "C4");
        e.dwTime = dwTime;
        return e;
    }
    // The ids in stored order, so one comparison checks both which entries are left and their
    // sequence.
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const JournalEntry& e : m_Journal.GetEntries()) ids.push_back(e.dwId);
        return ids;
    }
    // Pixels of the entry name colour in a rectangle of the window.
    int NameColourPixels(const std::vector<WORD>& px, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        // The frame holds the whole screen, so the window's own position is added to each point.
        // The right and bottom edges are left out of the count.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Matches(At(px, m_Journal.m_rcAbsolute.left + x, m_Journal.m_rcAbsolute.top + y),
                             Rgb555(31, 31, 12));
        return n;
    }

    CUIJournal& m_Journal = m_Root.m_Journal;
};

TEST_F(UIJournalTest, EachEventTypeWritesItsLinesToTheLogAndTheChat)
{
    // What world 0, area 2 and zone B1 turn into; each expected line holds it after the name in
    // brackets.
    const std::string place = "펑가이아 스포어 밸리 B1 지역, ";
    struct Case {
        const char* name;
        int nType;
        int bFlag;
        std::vector<std::string> lines;
    };
    // The flag matters for type 3, where it tells a monster freed by its kills from one that
    // vanished. Type 0 is the one that writes two lines, and type 5, past the last known type,
    // writes none.
    const Case cases[] = {
        {"created, then its bounty", 0, 0,
         {"[그린 스포어] " + place + " 미스트에 감염되어 몬스터가 된 유저몹이 생성",
          "[그린 스포어] " + place + " 그린 스포어에게 1500골드의 현상금"}},
        {"bounty raised", 1, 0, {"[그린 스포어] " + place + " 그린 스포어, 유저를 12명 이상 죽여서 현상금이 1500 골드로 인상"}},
        {"freed by a killer", 2, 0, {"[그린 스포어] " + place + " 그린 스포어, [hunter]님에게 죽어서 미스트에서 해방됨"}},
        {"freed by 50 kills", 3, 1, {"[그린 스포어] " + place + " 그린 스포어, 유저를 50명 죽여서 미스트에서 해방됨"}},
        {"vanished", 3, 0, {"[그린 스포어] " + place + " 그린 스포어, 스스로 소멸함"}},
        {"killed a player", 4, 0, {"[그린 스포어] " + place + " 그린 스포어, [hunter]님을 죽임. 유저 킬수가 12로 증가"}},
        {"no such type", 5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and both chat lists are emptied for each case, because the checks below compare
        // whole contents and sizes, not just the newest line.
        m_Journal.m_Log.Clear();
        m_Root.m_SysChat.m_log.clear();
        m_Root.m_SysChat.m_ShownMessages.clear();
        JournalEvent e = Event(1, 0, 2, "B1");
        e.bFreedByKills = c.bFlag;
        m_Journal.AddEvent(e, c.nType);
        EXPECT_EQ(LogLines(), c.lines);
        // These stop the test on a mismatch, since the first chat line is read below without
        // another check.
        ASSERT_EQ(m_Root.m_SysChat.m_log.size(), c.lines.size());
        ASSERT_EQ(m_Root.m_SysChat.ShownSystemMessages().size(), c.lines.size());
        if (c.lines.empty()) continue;
        // The chat gets the place and the text after an arrow, in the line's colour.
        const std::string chat = Utf8(m_Root.m_SysChat.m_log[0].text);
        // Cuts off the leading "[name] ". The search takes the first "] ", so a later "[hunter]"
        // in the same line stays.
        EXPECT_EQ(chat, "▶ " + c.lines[0].substr(c.lines[0].find("] ") + 2));
        EXPECT_EQ(Utf8(std::string(m_Root.m_SysChat.ShownSystemMessages().front()->szText)), chat);
    }
    // Colours by type, the bounty line of a creation in its own.
    m_Root.m_SysChat.m_log.clear();
    // Six events give seven colours, as type 0 adds two lines. Type 3 comes last, first with the
    // flag and then without it, so the final two colours are those of its two outcomes.
    for (int nType : {0, 1, 2, 4}) m_Journal.AddEvent(Event(1, 0, 2, "B1"), nType);
    JournalEvent freed = Event(1, 0, 2, "B1");
    freed.bFreedByKills = 1;
    m_Journal.AddEvent(freed, 3);
    m_Journal.AddEvent(Event(1, 0, 2, "B1"), 3);
    std::vector<DWORD> colours;
    for (const UIChatLine& line : m_Root.m_SysChat.m_log) colours.push_back(line.dwColor);
    EXPECT_EQ(colours, (std::vector<DWORD>{RGB(255, 255, 100), RGB(255, 100, 255), RGB(100, 255, 100),
                                           RGB(255, 255, 255), RGB(0, 255, 255), RGB(100, 255, 255), RGB(255, 0, 0)}));
}

TEST_F(UIJournalTest, TheLogScrollBarCountsTheLinesLessOne)
{
    for (int i = 0; i < 5; ++i) m_Journal.AddEvent(Event(0, 1, 0, "A1"), 1);
    ASSERT_GE(m_Journal.m_Log.m_nLineCount, 5);  // wrapped lines count one per display line
    // Compared with the log's own count and not with 5, because the number of display lines
    // depends on wrapping.
    EXPECT_EQ(m_Journal.m_LogScroll.m_nTotal, m_Journal.m_Log.m_nLineCount - 1);
    EXPECT_EQ(m_Journal.m_LogScroll.m_nFirst, m_Journal.m_Log.m_nTopLine);
    EXPECT_EQ(m_Journal.m_LogScroll.m_nLast, m_Journal.m_Log.m_nBottomLine);
}

TEST_F(UIJournalTest, ValuesOutsideTheTablesShowEmptyNames)
{
    // Neither kind 99 nor world 2 has a name. The line is still written, with empty text in their
    // places.
    JournalEvent e = Event(99, 2, 0, "Z9");
    m_Journal.AddEvent(e, 2);
    e = Event(0, 0, 10, "ABCDEFGHX");  // world 0 has areas 0-9; a zone that fills its field
    m_Journal.AddEvent(e, 2);
    e = Event(0, 1, 7, "");  // world 1 has areas 0-6
    m_Journal.AddEvent(e, 2);
    // The fixed words and spaces stay where a name is empty, which is why some lines have several
    // spaces in a row.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "[]   Z9 지역,  , [hunter]님에게 죽어서 미스트에서 해방됨",
                              "[슬라임] 펑가이아  ABCDEFGH 지역,  슬라임, [hunter]님에게 죽어서 미스트에서 해방됨",
                              "[슬라임] 오셔너스   지역,  슬라임, [hunter]님에게 죽어서 미스트에서 해방됨",
                          }));
    // Each table is tried at its edge: grade 3 is the last with a name, 4 and -1 have none, kind 3
    // is one past the end, and area 6 is the last of world 1.
    EXPECT_STREQ(JournalGradeName(3), K("최상급").c_str());
    EXPECT_STREQ(JournalGradeName(4), "");
    EXPECT_STREQ(JournalGradeName(-1), "");
    EXPECT_STREQ(JournalKindName(3), "");
    EXPECT_STREQ(JournalAreaName(1, 6), K("아툼바 던젼 1층").c_str());
}

TEST_F(UIJournalTest, EntriesAreKeptByIdInArrivalOrder)
{
    m_Journal.UpdateEntry(Entry(7, 0, 100, kWindowTestStart));
    EXPECT_EQ(m_Journal.GetFirstEntry(), 0);
    m_Journal.UpdateEntry(Entry(9, 1, 200, kWindowTestStart));
    EXPECT_EQ(m_Journal.GetFirstEntry(), 0);
    // A known id replaces its entry without moving it, so 7 stays ahead of 9 while its bounty
    // becomes 300 and its kind 2.
    m_Journal.UpdateEntry(Entry(7, 2, 300, kWindowTestStart));  // in place
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{7, 9}));
    ASSERT_NE(m_Journal.FindEntry(7), nullptr);
    EXPECT_EQ(m_Journal.FindEntry(7)->dwBounty, 300u);
    EXPECT_EQ(m_Journal.FindEntry(7)->wKind, 2);
    EXPECT_EQ(m_Journal.FindEntry(8), nullptr);

    m_Journal.UpdateEntry(Entry(11, 0, 1, kWindowTestStart));
    m_Journal.UpdateEntry(Entry(12, 0, 1, kWindowTestStart));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{7, 9, 11, 12}));
    // Two entries show at a time, so four entries put the first shown one at 4 - 2 = 2.
    EXPECT_EQ(m_Journal.GetFirstEntry(), 2);  // the newest two
    EXPECT_EQ(m_Journal.m_ListScroll.m_nTotal, 4);
    EXPECT_EQ(m_Journal.m_ListScroll.m_nFirst, 2);

    m_Journal.RemoveEntry(9);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{7, 11, 12}));
    // Three entries are left, and the view moves back to 3 - 2 = 1 to keep two on show.
    EXPECT_EQ(m_Journal.GetFirstEntry(), 1);
    m_Journal.RemoveEntry(9);  // gone already: nothing changes
    EXPECT_EQ(m_Journal.GetEntries().size(), 3u);
    m_Journal.RemoveEntry(7);
    m_Journal.RemoveEntry(11);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{12}));
    // With a single entry the same sum would give -1; the position stops at 0.
    EXPECT_EQ(m_Journal.GetFirstEntry(), 0);

    m_Journal.UpdateEntry(Entry(13, 0, 1, kWindowTestStart));
    m_Journal.Clear();
    EXPECT_TRUE(m_Journal.GetEntries().empty());
    EXPECT_EQ(m_Journal.GetFirstEntry(), 0);
}

TEST_F(UIJournalTest, AnEntryGoesAtTheFirstRenderMoreThan10000MsAfterItsUpdate)
{
    m_Journal.UpdateEntry(Entry(1, 0, 1, kWindowTestStart));
    // Entries 2 and 3 share a time, so they expire in the same render. This covers the removal of
    // two neighbours in one pass.
    m_Journal.UpdateEntry(Entry(2, 0, 1, kWindowTestStart + 1));
    m_Journal.UpdateEntry(Entry(3, 0, 1, kWindowTestStart + 1));
    // Expiry happens inside Render, so the clock is set before each frame. At exactly 10000 ms the
    // entry stays; one millisecond later it goes.
    g_dwFrameTime = kWindowTestStart + 10000;
    Frame([&] { m_Journal.Render(); });
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 2, 3}));
    g_dwFrameTime = kWindowTestStart + 10001;
    Frame([&] { m_Journal.Render(); });
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(m_Journal.GetFirstEntry(), 0);
    // 10001 ms after the time of entries 2 and 3.
    g_dwFrameTime = kWindowTestStart + 10002;
    Frame([&] { m_Journal.Render(); });
    EXPECT_TRUE(m_Journal.GetEntries().empty());
}

TEST_F(UIJournalTest, OneEntryShowsInTheUpperSlotOnly)
{
    JournalEntry e = Entry(5, 1, 2500, kWindowTestStart);
    e.wKillCount = 3;
    m_Journal.UpdateEntry(e);
    const std::vector<WORD> one = Frame([&] { m_Journal.Render(); }, 0, "journal_one_entry");
    // The upper slot's name lies in rows 80 to 93 and the lower one's 32 pixels further down. No
    // pixel at all in the name colour there means the lower slot is empty.
    EXPECT_GT(NameColourPixels(one, 17, 80, 170, 94), 20);
    EXPECT_EQ(NameColourPixels(one, 17, 112, 170, 126), 0);

    m_Journal.UpdateEntry(Entry(6, 2, 10, kWindowTestStart));
    m_Journal.m_ListScroll.SetRange(0, 1, 1);
    const std::vector<WORD> two = Frame([&] { m_Journal.Render(); }, 0, "journal_two_entries");
    EXPECT_GT(NameColourPixels(two, 17, 112, 170, 126), 20);
}

TEST_F(UIJournalTest, TheCloseButtonHidesTheWindowAndReleasesItsPanelButton)
{
    // The panel button starts pressed and the journal focused, so the checks at the end can show
    // that closing resets both.
    m_Root.m_MainPanel.m_aButtons[PANEL_JOURNAL].m_nPressed = 1;
    m_Root.m_pFocused = &m_Journal;
    m_Journal.m_CloseBtn.m_nPressed = 2;  // released away from it: nothing
    m_Journal.OnLButtonUp(&m_Journal.m_CloseBtn, 0, 0);
    EXPECT_TRUE(m_Journal.IsVisible());
    m_Journal.m_CloseBtn.m_nPressed = 1;
    m_Journal.OnLButtonUp(&m_Journal.m_CloseBtn, 0, 0);
    EXPECT_FALSE(m_Journal.IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, nullptr);
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_JOURNAL].m_nPressed, 0);
}

TEST_F(UIJournalTest, TheWheelOverTheListScrollsTheEntries)
{
    for (uint32_t id = 1; id <= 4; ++id) m_Journal.UpdateEntry(Entry(id, 0, 1, kWindowTestStart));
    // Adding entries has already scrolled to the newest two, which leaves room for the wheel to go
    // back.
    EXPECT_EQ(m_Journal.GetFirstEntry(), 2);
    // The wheel handler gets no coordinates. It decides from the last mouse position whether the
    // pointer is over the list, so the test sets that position in screen pixels.
    m_Journal.m_nLastMouseX = m_Journal.m_rcAbsolute.left + 100;
    m_Journal.m_nLastMouseY = m_Journal.m_rcAbsolute.top + 100;
    m_Journal.OnMouseWheel(&m_Journal, 120);
    EXPECT_EQ(m_Journal.GetFirstEntry(), 1);
    m_Journal.m_nLastMouseY = m_Journal.m_rcAbsolute.top + 200;  // below the list
    m_Journal.OnMouseWheel(&m_Journal, 120);
    EXPECT_EQ(m_Journal.GetFirstEntry(), 1);
}

}  // namespace
