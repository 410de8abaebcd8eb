#include "platform/richedit.h"

#include "platform/cp949.h"
#include "platform/textmetrics.h"

#include "tests/support/chatlog.h"
#include "tests/support/fixedmetrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int BYTE_PX = CFixedTextMetrics::DEFAULT_HEIGHT / 2;
constexpr int LINE_PX = CFixedTextMetrics::DEFAULT_HEIGHT;

std::string K(const char* utf8) { return Cp949(utf8); }

// The log as the chat window drives it: append at the end, colour what was appended.
struct Log {
    CRichEditControl rich;
    explicit Log(int widthBytes = 10, int heightLines = 10) : rich(0, widthBytes * BYTE_PX, heightLines * LINE_PX) {}
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return rich.Send(msg, w, l); }
    int End()
    {
        CHARRANGE all{0, -1};
        Send(EM_EXSETSEL, 0, LPARAM(&all));
        CHARRANGE sel{};
        Send(EM_EXGETSEL, 0, LPARAM(&sel));
        return sel.cpMax;
    }
    void Append(const std::string& cp, int64_t colour = -1) { AppendToLog(rich, cp, colour); }
    std::string Line(int line)
    {
        char buffer[260] = {};
        WORD size = sizeof buffer;
        std::memcpy(buffer, &size, sizeof size);
        LRESULT n = Send(EM_GETLINE, WPARAM(line), LPARAM(buffer));
        return std::string(buffer, size_t(n));
    }
};

struct Run {
    int x, y;
    std::string text;
    COLORREF colour;
    int64_t background;
};
// Records what EM_FORMATRANGE draws, with the stand-in's measurements.
class CRecordingMetrics : public CFixedTextMetrics {
public:
    std::vector<Run> runs;
    void DrawTextRun(uintptr_t, uintptr_t, int x, int y, const char* text, int len, COLORREF colour,
                     int64_t background) override
    {
        runs.push_back({x, y, std::string(text, size_t(len)), colour, background});
    }
};
}

class RichEdit : public ::testing::Test {
protected:
    CUseFixedMetrics m_fixed;
};

TEST_F(RichEdit, LineCountsFollowTheWrapAndCountTheLineAfterAFinalNewline)
{
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        {"", 1},
        {"abc", 1},
        {"abc\n", 2},
        {"abc\r\n", 2},
        {"a\n\nb", 3},
        {"hello world again", 3},      // "hello " "world " "again" at 10 bytes
        {"hello world again\n", 4},
        {"abcdefghijklmnopqrstu", 3},  // a word longer than the line is broken
        {"가나다라마바", 2},             // 6 characters, 12 bytes wide
    };
    for (const Case& c : cases) {
        Log log;
        log.Append(K(c.text));
        EXPECT_EQ(log.Send(EM_GETLINECOUNT), c.lines) << c.text;
    }
    // Resizing re-wraps.
    Log log;
    log.Append("hello world again");
    log.rich.SetSize(40 * BYTE_PX, LINE_PX);
    EXPECT_EQ(log.Send(EM_GETLINECOUNT), 1);
}

TEST_F(RichEdit, PositionsCountADoubleByteCharacterOnce)
{
    Log log(20);
    log.Append(K("가나 abc\n한글"));
    EXPECT_EQ(log.rich.CharCount(), 9);  // 가 나 space a b c CR 한 글
    EXPECT_EQ(log.Send(EM_LINEINDEX, 1), 7);
    EXPECT_EQ(log.Send(EM_LINELENGTH, 0), 6);
    EXPECT_EQ(log.Send(EM_LINELENGTH, 7), 2);
    EXPECT_EQ(log.Send(EM_LINEFROMCHAR, 8), 1);
    EXPECT_EQ(log.Line(0), K("가나 abc\r"));  // the paragraph end comes along
    POINTL pt{};
    log.Send(EM_POSFROMCHAR, WPARAM(&pt), 7);
    EXPECT_EQ(pt.y, LINE_PX);
    log.Send(EM_POSFROMCHAR, WPARAM(&pt), 2);
    EXPECT_EQ(pt.x, 4 * BYTE_PX);
}

TEST_F(RichEdit, ColourRunsStayPerCharacterAndAppendedTextTakesThePreviousFormat)
{
    Log log(40);
    SetLogDefaultFont(log.rich, K("돋움"), 200);

    log.Append(K("빨강red\n"), RGB(255, 0, 0));
    log.Append(K("초록\n"), RGB(0, 255, 0));
    log.Append("plain");  // no format: takes the green of the character before it
    struct Expect {
        int from, to;
        COLORREF colour;
    } runs[] = {{0, 6, RGB(255, 0, 0)}, {6, 9, RGB(0, 255, 0)}, {9, 14, RGB(0, 255, 0)}};
    for (const Expect& r : runs)
        for (int i = r.from; i < r.to; ++i) EXPECT_EQ(log.rich.CharColour(i), r.colour) << i;

    // Removing the first line keeps the colours of what follows.
    log.Send(EM_SETSEL, 0, log.Send(EM_LINEINDEX, 1));
    log.Send(EM_REPLACESEL, 0, LPARAM(""));
    EXPECT_EQ(log.Send(EM_GETLINECOUNT), 2);
    EXPECT_EQ(log.Line(0), K("초록\r"));
    EXPECT_EQ(log.rich.CharColour(0), RGB(0, 255, 0));

    // An empty log starts in the default colour; the selection format sets the next typing's.
    Log fresh;
    SetLogDefaultFont(fresh.rich, K("돋움"), 200);
    fresh.Append("w");
    EXPECT_EQ(fresh.rich.CharColour(0), RGB(255, 255, 255));
    CHARFORMAT blue{};
    blue.cbSize = sizeof blue;
    blue.dwMask = CFM_COLOR;
    blue.crTextColor = RGB(0, 0, 255);
    fresh.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&blue));  // empty selection at the end
    fresh.Send(EM_REPLACESEL, 0, LPARAM("b"));
    EXPECT_EQ(fresh.rich.CharColour(1), RGB(0, 0, 255));
    // A short cbSize is refused.
    blue.cbSize = 8;
    EXPECT_EQ(fresh.Send(EM_SETCHARFORMAT, SCF_ALL, LPARAM(&blue)), 0);
}

TEST_F(RichEdit, GetLineOfAWrappedLineHasNoParagraphEnd)
{
    Log log;
    log.Append("hello world again\nnext");
    const char* expected[] = {"hello ", "world ", "again\r", "next"};
    ASSERT_EQ(log.Send(EM_GETLINECOUNT), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log.Line(i), expected[i]) << i;
    // A small buffer gets what fits, no terminator.
    char small[4] = {};
    WORD size = 3;
    std::memcpy(small, &size, sizeof size);
    EXPECT_EQ(log.Send(EM_GETLINE, 1, LPARAM(small)), 3);
    EXPECT_EQ(std::string(small, 3), "wor");
    EXPECT_EQ(log.Send(EM_GETLINE, 9, LPARAM(small)), 0);
}

TEST_F(RichEdit, FormatRangeDrawsWholeLinesThatFitCentredWhenAsked)
{
    CRecordingMetrics rec;
    ITextMetrics* previous = SetTextMetrics(&rec);
    Log log(20, 3);
    // The control's background colour is kept, never painted: the text goes over the caller's fill.
    EXPECT_EQ(log.Send(EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0)), LRESULT(0xFFFFFF));
    EXPECT_EQ(log.Send(EM_SETBKGNDCOLOR, 1, 0), LRESULT(RGB(0, 0, 0)));  // wParam: the system colour
    EXPECT_EQ(log.Send(EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0)), LRESULT(0xFFFFFF));
    log.Append("one\ntwo\n", RGB(255, 0, 0));
    log.Append(K("셋\nfour"), RGB(0, 0, 255));
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    log.Send(EM_SETSEL, 0, -1);
    log.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));

    // Lines 1-3 into a box two lines tall at (10, 20) pixels: "two" and "셋" are drawn, "four" waits.
    const int twipsPerPx = 1440 / CRichEditControl::PIXELS_PER_INCH;
    FORMATRANGE fr{};
    fr.hdc = fr.hdcTarget = reinterpret_cast<HDC>(1);
    fr.rc = {10 * twipsPerPx, 20 * twipsPerPx, (10 + 20 * BYTE_PX) * twipsPerPx, (20 + 2 * LINE_PX + 5) * twipsPerPx};
    fr.rcPage = fr.rc;
    fr.chrg = {LONG(log.Send(EM_LINEINDEX, 1)), -1};
    LRESULT next = log.Send(EM_FORMATRANGE, TRUE, LPARAM(&fr));
    log.Send(EM_FORMATRANGE, FALSE, 0);
    SetTextMetrics(previous);

    ASSERT_EQ(rec.runs.size(), 2u);
    EXPECT_EQ(rec.runs[0].text, "two");
    EXPECT_EQ(rec.runs[0].x, 10 + (20 - 3) * BYTE_PX / 2);
    EXPECT_EQ(rec.runs[0].y, 20);
    EXPECT_EQ(rec.runs[0].colour, RGB(255, 0, 0));
    EXPECT_EQ(rec.runs[1].text, K("셋"));
    EXPECT_EQ(rec.runs[1].x, 10 + (20 - 2) * BYTE_PX / 2);
    EXPECT_EQ(rec.runs[1].y, 20 + LINE_PX);
    EXPECT_EQ(rec.runs[1].colour, RGB(0, 0, 255));
    for (const auto& r : rec.runs) EXPECT_LT(r.background, 0) << r.text << " is drawn transparently";
    EXPECT_EQ(next, log.Send(EM_LINEINDEX, 3));  // the first character not drawn
}

TEST_F(RichEdit, StreamOutWritesPlainTextWithCrLfInBlocks)
{
    struct Sink {
        std::string bytes;
        int calls = 0;
        int failAt = -1;
        static DWORD Write(uintptr_t cookie, BYTE* buffer, LONG size, LONG* written)
        {
            auto* s = reinterpret_cast<Sink*>(cookie);
            if (s->calls++ == s->failAt) {
                *written = 0;
                return 1;
            }
            s->bytes.append(reinterpret_cast<char*>(buffer), size_t(size));
            *written = size;
            return 0;
        }
    };
    Log log(200);
    log.Append(K("첫째 줄\n") + "second\n", RGB(1, 2, 3));
    Sink sink;
    EDITSTREAM es{uintptr_t(&sink), 0, Sink::Write};
    EXPECT_EQ(log.Send(EM_STREAMOUT, SF_TEXT, LPARAM(&es)), LRESULT(K("첫째 줄\r\n").size() + 8));
    EXPECT_EQ(sink.bytes, K("첫째 줄\r\n") + "second\r\n");
    EXPECT_EQ(es.dwError, 0u);

    // A long log goes out in blocks; a failing write stops the stream and reports its error.
    Log big(2000);
    big.Append(std::string(CRichEditControl::STREAM_BLOCK * 2 + 10, 'x'));
    Sink whole;
    EDITSTREAM all{uintptr_t(&whole), 0, Sink::Write};
    big.Send(EM_STREAMOUT, SF_TEXT, LPARAM(&all));
    EXPECT_EQ(whole.calls, 3);
    EXPECT_EQ(whole.bytes.size(), size_t(CRichEditControl::STREAM_BLOCK * 2 + 10));
    Sink failing;
    failing.failAt = 1;
    EDITSTREAM part{uintptr_t(&failing), 0, Sink::Write};
    EXPECT_EQ(big.Send(EM_STREAMOUT, SF_TEXT, LPARAM(&part)), CRichEditControl::STREAM_BLOCK);
    EXPECT_EQ(part.dwError, 1u);
}

// Appends re-wrap only the last paragraph; the lines must equal a wrap of the whole text.
TEST_F(RichEdit, LinesAfterAppendsAndRemovalsMatchAWrapOfTheWholeText)
{
    Log log(12);
    const char* pieces[] = {"first line of text\n", "two", " words\n", "", "한글 문장이 길게 이어진다\n", "\n", "tail"};
    std::string all;
    for (int round = 0; round < 3; ++round) {
        for (const char* p : pieces) {
            log.Append(K(p), RGB(10, 20, 30));
            all += K(p);
        }
        if (round == 1) {  // drop the first line as a log at its limit does
            const int second = int(log.Send(EM_LINEINDEX, 1));
            std::string first = log.Line(0);
            log.Send(EM_SETSEL, 0, second);
            log.Send(EM_REPLACESEL, 0, LPARAM(""));
            all.erase(0, first.size() + (first.back() == '\r' ? 1 : 0));
        }
        Log whole(12);
        whole.Append(all);
        ASSERT_EQ(log.Send(EM_GETLINECOUNT), whole.Send(EM_GETLINECOUNT)) << round;
        for (int i = 0; i < int(whole.Send(EM_GETLINECOUNT)); ++i) {
            EXPECT_EQ(log.Send(EM_LINEINDEX, WPARAM(i)), whole.Send(EM_LINEINDEX, WPARAM(i))) << round << ":" << i;
            POINTL a{}, b{};
            log.Send(EM_POSFROMCHAR, WPARAM(&a), log.Send(EM_LINEINDEX, WPARAM(i)));
            whole.Send(EM_POSFROMCHAR, WPARAM(&b), whole.Send(EM_LINEINDEX, WPARAM(i)));
            EXPECT_EQ(a.y, b.y) << round << ":" << i;
        }
    }
}
