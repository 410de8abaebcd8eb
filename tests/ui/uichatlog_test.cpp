// The coloured chat log over the rich-edit window: line limit, scrolling, colours, resizing,
// drawing cut to the screen, saving.

#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/files.h"
#include "platform/richedit.h"
#include "tests/support/artifacts.h"
#include "tests/support/fixedmetrics.h"
#include "tests/support/tempdir.h"
#include "tests/ui/uicontrol_fixture.h"
#include "ui/UIChatLog.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

// A COLORREF keeps red in its lowest byte, so 0x0101FF is a strong red with a trace of green and
// blue.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0101FF;
constexpr int kLinePx = CFixedTextMetrics::DEFAULT_HEIGHT;

// The logs take text in code page 949, where a Hangul syllable is two bytes. Byte counts and
// character counts therefore differ, which several tests below rely on.
std::string K(const char* utf8) { return Cp949(utf8); }

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each test writes to a log and then looks at two sides of it: the log's own counters for
// scrolling, and the hidden rich-edit window that holds the text. The owner covers the whole 1024
// x 768 screen.
class UIChatLogTest : public UIControlTest {
protected:
    void SetUp() override
    {
        UIControlTest::SetUp();
        m_owner.Make(0, 0, 1024, 768);
    }
    // A log at (x, y) of the size; wide enough by default that no line of these tests wraps.
    void Make(CUIChatLog& log, int nLimit, int nVisibleLines = 10, int nWidth = 2000, int nX = 0, int nY = 0)
    {
        const RECT rc{nX, nY, nWidth, nVisibleLines * kLinePx};
        ASSERT_EQ(log.Create("", "none.dat", UIS_VISIBLE | UIS_CHATLOG, &rc, &m_owner, nLimit), 1);
    }
    static CRichEditControl& Rich(const CUIChatLog& log) { return *GetRichEditControl(log.GetRichEditWindow()); }
    static std::string Line(const CUIChatLog& log, int nLine)
    {
        char buffer[600] = {};
        WORD size = sizeof buffer;
        // EM_GETLINE expects the buffer's size in its first word, copied in bytewise because a
        // char array need not be aligned for a WORD. The reply carries no terminator, so the
        // string is built from the returned length; a carriage return at its end belongs to the
        // line break and is removed.
        std::memcpy(buffer, &size, sizeof size);
        const LRESULT n = SendMessage(log.GetRichEditWindow(), EM_GETLINE, WPARAM(nLine), LPARAM(buffer));
        std::string s(buffer, size_t(n));
        if (!s.empty() && s.back() == '\r') s.pop_back();
        return s;
    }

    uitest::CRecordingOwner m_owner;
};

// The fixed metrics are a member and so are in force before SetUp and before any log is created.
// Lines are then kLinePx high and each byte half as wide, which lets the tests compute rows and
// wrapping exactly.
class UIChatLogFixedTest : public UIChatLogTest {
    CUseFixedMetrics m_fixed;
};

TEST_F(UIChatLogFixedTest, TheLineLimitDropsTheWholeFirstLine)
{
    const struct {
        const char* pszName;
        std::string first;
    } cases[] = {
        {"ascii", "first line"},
        {"korean 10", Repeat(K("가"), 10)},
        {"korean 140", Repeat(K("한"), 140)},  // 280 bytes: more than a line copy holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CUIChatLog log;
        Make(log, 100);
        log.AddLine(c.first.c_str(), 1, kWhite);
        for (int i = 2; i <= 100; ++i) log.AddLine(("line " + std::to_string(i)).c_str(), 1, kWhite);
        EXPECT_EQ(log.m_nLineCount, 100);
        EXPECT_EQ(Line(log, 0), c.first);
        EXPECT_EQ(log.AddLine("line 101", 1, kWhite), 100);
        EXPECT_EQ(log.m_nLineCount, 100);
        EXPECT_EQ(Line(log, 0), "line 2");
        EXPECT_EQ(Line(log, 99), "line 101");
        // Ten of 100 lines are visible and the view stands at the newest: 100 - 10 = 90 to 99.
        EXPECT_EQ(log.m_nTopLine, 90);
        EXPECT_EQ(log.m_nBottomLine, 99);
        // The owner outlives this pass's log, so its list of children is emptied before the log
        // goes.
        m_owner.m_Children.clear();
    }
}

TEST_F(UIChatLogFixedTest, ScrollingStopsAtBothEndsAndANewLineReturnsToTheNewest)
{
    CUIChatLog log;
    Make(log, UICHATLOG_NO_LIMIT);
    // An empty log has nowhere to go, and a scroll that moves nothing returns 0.
    EXPECT_EQ(log.ScrollUp(), 0);
    EXPECT_EQ(log.ScrollDown(), 0);
    for (int i = 0; i < 30; ++i) log.AddLine(("l" + std::to_string(i)).c_str(), 1, kWhite);
    EXPECT_EQ(log.m_nVisibleLines, 10);
    EXPECT_EQ(log.m_nTopLine, 20);
    EXPECT_EQ(log.ScrollDown(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(log.ScrollUp(), 1);
    // Thirty lines put the top at 20; five steps up make it 15, and the view still ends nine lines
    // further down.
    EXPECT_EQ(log.m_nTopLine, 15);
    EXPECT_EQ(log.m_nBottomLine, 24);
    log.AddLine("newest", 1, kWhite);
    // With 31 lines the newest view is 21 to 30. A new line gives up the place the reader had
    // scrolled to.
    EXPECT_EQ(log.m_nTopLine, 21);
    EXPECT_EQ(log.m_nBottomLine, 30);
    EXPECT_EQ(log.GetTextHeight(), 31 * kLinePx);

    // Text without a line end: the count arithmetic leaves the open line out.
    log.AddText("open", 0);
    EXPECT_EQ(log.m_nLineCount, 30);
    log.Clear();
    EXPECT_EQ(Rich(log).PlainText(), "");
    EXPECT_EQ(log.m_nLineCount, 0);
    EXPECT_EQ(log.ScrollUp(), 0);
}

TEST_F(UIChatLogFixedTest, AColouredKoreanLineIsColouredOverItsCharacters)
{
    CUIChatLog log;
    Make(log, UICHATLOG_NO_LIMIT);
    log.AddLine("white", 1, kWhite);
    const std::string red = K("빨간 줄입니다");  // seven characters, thirteen bytes
    log.AddLine(red.c_str(), 1, kRed);
    log.AddLine("after", 1, kWhite);
    CRichEditControl& rich = Rich(log);
    // Five letters and one character for the line end. Were the colour laid over thirteen bytes
    // instead of seven characters, it would run from 6 into the line that follows.
    const int nStart = 6;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rich.CharColour(nStart + i), kRed) << i;
    // Position 13 is the line end of the red line and is left unchecked; the next line starts at
    // 14.
    for (int i = nStart + 8; i < rich.CharCount(); ++i) EXPECT_EQ(rich.CharColour(i), kWhite) << i;
    EXPECT_EQ(rich.CharColour(0), kWhite);
}

TEST_F(UIChatLogFixedTest, ResizingAOneLineLogKeepsTheLine)
{
    CUIChatLog log;
    Make(log, UICHATLOG_NO_LIMIT);
    log.AddText("only line", 0);
    // The three extra pixels do not make a sixth line: only whole lines count as visible.
    log.SetBounds(0, 0, 500, 5 * kLinePx + 3);
    EXPECT_EQ(Rich(log).PlainText(), "only line");
    EXPECT_EQ(log.GetLineHeight(), kLinePx);
    EXPECT_EQ(log.m_nVisibleLines, 5);
    // The single line was never ended, so it is not counted and the bottom line is -1, although
    // the text itself has to survive the resize.
    EXPECT_EQ(log.m_nLineCount, 0);
    EXPECT_EQ(log.m_nBottomLine, -1);

    // Wrapped at the new width: 30 bytes in 10-byte lines are three display lines.
    CUIChatLog narrow;
    Make(narrow, UICHATLOG_NO_LIMIT);
    narrow.AddLine(std::string(30, 'w').c_str(), 1, kWhite);
    narrow.SetBounds(0, 0, 10 * (kLinePx / 2), 2 * kLinePx);
    EXPECT_EQ(narrow.m_nLineCount, 3);
    // Two of the three display lines fit, so the view shows the newest ones, 1 and 2.
    EXPECT_EQ(narrow.m_nTopLine, 1);
    EXPECT_EQ(narrow.GetMaxLineWidth(), 10 * (kLinePx / 2));
}

TEST_F(UIChatLogTest, ALogPartlyAboveTheScreenIsDrawnFromItsVisiblePart)
{
    CUIChatLog log;
    Make(log, UICHATLOG_NO_LIMIT, 8, 300, 50, 100);
    log.SetDefaultFormat(0x0000FF);
    for (int i = 0; i < 8; ++i) log.AddText(("chat line number " + std::to_string(i)).c_str(), 1);
    const int nHeight = log.m_rcAbsolute.bottom - log.m_rcAbsolute.top;
    // The next step pushes 30 rows above the screen, so the log must be tall enough for some of it
    // to remain.
    ASSERT_GT(nHeight, 40);

    ClearBack();
    log.Render();
    SaveSurfaceArtifact(m_gfx.Back(), "uichatlog-lines.ppm");
    const std::vector<WORD> whole = BackPixels();
    // Counting lit pixels first keeps the later comparison honest: two empty pictures would match
    // as well.
    int nLit = 0;
    for (int y = 100; y < 100 + nHeight; ++y)
        for (int x = 50; x < 350; ++x) nLit += At(whole, x, y) != 0;
    ASSERT_GT(nLit, 100) << "the lines are drawn";

    const int nAbove = 30;
    log.SetBounds(50, -nAbove, 300, nHeight);
    ClearBack();
    log.Render();
    SaveSurfaceArtifact(m_gfx.Back(), "uichatlog-above-screen.ppm");
    const std::vector<WORD> cut = BackPixels();
    // The log's top has gone from row 100 to row -30, so screen row 0 must show what was at row
    // 130 before. A log drawn from its first line at the screen's edge would fail here.
    for (int y = 0; y < nHeight - nAbove; ++y)
        for (int x = 50; x < 350; ++x)
            ASSERT_EQ(At(cut, x, y), At(whole, x, y + 100 + nAbove)) << x << "," << y;
    // A row just below the log's new bottom edge has to stay black across the whole screen, so the
    // picture was cut and not pushed down.
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(At(cut, x, nHeight - nAbove + 1), 0) << x;

    // Wholly off screen: nothing drawn.
    log.SetBounds(50, -nHeight - 5, 300, nHeight);
    ClearBack();
    log.Render();
    const std::vector<WORD> gone = BackPixels();
    EXPECT_EQ(std::count(gone.begin(), gone.end(), WORD(0)), std::ptrdiff_t(gone.size()));
}

TEST_F(UIChatLogFixedTest, SavesNumberTheFilesOfTheDayAndStreamTheText)
{
    CTempDir dir(true);
    SYSTEMTIME st{};
    st.wYear = 2004;
    st.wMonth = 1;
    st.wDay = 5;
    // The file name is built from the local time, so the clock is set. Month and day are not
    // padded: 2004, 1 and 5 become 200415.
    SetTestLocalTime(st);
    CUIChatLog log;
    Make(log, UICHATLOG_NO_LIMIT);
    log.AddLine(K("안녕하세요").c_str(), 1, kRed);
    log.AddLine("second", 1, kWhite);
    char szName[64];
    ASSERT_EQ(log.SaveToFile(szName, sizeof szName), 1);
    EXPECT_STREQ(szName, "./ScreenShot/200415_001.txt");
    // The second save of the day takes the next number. The first file is read only after it,
    // which shows that it was not overwritten.
    ASSERT_EQ(log.SaveToFile(szName, sizeof szName), 1);
    EXPECT_STREQ(szName, "./ScreenShot/200415_002.txt");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile("ScreenShot/200415_001.txt", bytes));
    // The saved text is the plain bytes in code page 949 with a line break after each line; the
    // colours leave no trace.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), K("안녕하세요") + "\r\nsecond\r\n");
}

TEST_F(UIChatLogFixedTest, ASaveThatCannotMakeItsFileReportsNothingSaved)
{
    CTempDir dir(true);
    // A plain file of that name prevents the folder from being made. It is written past the
    // platform layer, hence the flush of its path cache.
    std::ofstream("ScreenShot") << "a file where the folder should be";
    FlushPathCache();
    CUIChatLog log;
    Make(log, UICHATLOG_NO_LIMIT);
    log.AddLine("text", 1, kWhite);
    // The buffer starts with text so that the check can tell a name that was emptied from one that
    // was left alone.
    char szName[64] = "unchanged";
    EXPECT_EQ(log.SaveToFile(szName, sizeof szName), 0);
    EXPECT_STREQ(szName, "");
}

TEST_F(UIChatLogFixedTest, DestructionReleasesTheHiddenWindow)
{
    // The handle is kept outside the block, because it is checked once the log has been destroyed.
    HWND hRich = nullptr;
    {
        CUIChatLog log;
        Make(log, UICHATLOG_NO_LIMIT);
        hRich = log.GetRichEditWindow();
        ASSERT_TRUE(IsWindow(hRich));
        EXPECT_EQ(GetParent(hRich), Main());
        EXPECT_EQ(Rich(log).BackgroundColour(), COLORREF(0));
        Make(log, UICHATLOG_NO_LIMIT);
        EXPECT_FALSE(IsWindow(hRich)) << "a second creation replaces the window";
        hRich = log.GetRichEditWindow();
        m_owner.m_Children.clear();
    }
    EXPECT_FALSE(IsWindow(hRich));
}

}  // namespace
