// The forbidden-word filter on code page 949 bytes: the word list's reader, separator stripping with
// its byte-pair rule, matching at character starts only, and the replacements.

#include "platform/cp949.h"
#include "platform/files.h"
#include "tests/support/tempdir.h"
#include "tools/writers/chat_writer.h"
#include "tools/writers/textfile.h"
#include "ui/WordFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WordFilterTest : public ::testing::Test {
protected:
    void SetUp() override { FlushPathCache(); }
    void TearDown() override
    {
        LoadCurseList(nullptr);
        FlushPathCache();
    }
    // A list from UTF-8 lines, written CR-LF.
    void List(const std::vector<std::string>& lines)
    {
        ASSERT_TRUE(chatfile::WriteCp949Lines("Curse.txt", lines));
        FlushPathCache();
        testing::internal::CaptureStderr();
        LoadCurseList("Curse.txt");
        m_stderr = testing::internal::GetCapturedStderr();
    }
    // The filter of a UTF-8 text in a buffer of the size.
    static std::string Filter(const std::string& utf8, int nSize = 260)
    {
        std::vector<char> buffer(std::max<size_t>(size_t(nSize), 1) + 64, 0);
        std::snprintf(buffer.data(), buffer.size(), "%s", Cp949(utf8).c_str());
        FilterCurse(buffer.data(), nSize);
        return Utf8(buffer.data());
    }

    CTempDir m_Dir{true};
    std::string m_stderr;
};

}  // namespace

TEST_F(WordFilterTest, ReaderSkipsCommentsEmptyWordsAndOverlongLinesAndDropsTheCr)
{
    const std::string line127 = "w" + std::string(125, 'a') + "\t";  // 127 characters: kept
    const std::string line128 = "v" + std::string(126, 'a') + "\t";  // 128: skipped whole
    List({"$ header", "; comment", "", "\tno word", "바보\t친구", "bare", line127, line128, "darn\t"});
    const std::vector<CurseEntry>& list = GetCurseList();
    ASSERT_EQ(list.size(), 4u) << m_stderr;
    EXPECT_EQ(Utf8(list[0].strWord), "바보");
    EXPECT_EQ(Utf8(list[0].strReplacement), "친구") << "no CR left at the end";
    EXPECT_EQ(list[1].strWord, "bare");
    EXPECT_EQ(list[1].strReplacement, "") << "a line without a TAB: empty replacement";
    EXPECT_EQ(list[2].strWord, line127.substr(0, 126));
    EXPECT_EQ(list[3].strWord, "darn");
    EXPECT_EQ(m_stderr, "");

    // Every load starts over; a missing file leaves an empty list and says so.
    List({"one\ttwo"});
    EXPECT_EQ(GetCurseList().size(), 1u);
    testing::internal::CaptureStderr();
    LoadCurseList("Missing.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "! can't open [Missing.txt]\n");
    EXPECT_TRUE(GetCurseList().empty());
    EXPECT_EQ(HasCurse("one"), 0);
}

TEST_F(WordFilterTest, ReaderStopsWhereTheBufferWouldOverflow)
{
    // 100-byte lines (with their "\n"): 327 fit in 32767 bytes, the 328th does not.
    std::vector<std::string> lines;
    for (int i = 0; i < 330; ++i) {
        char szWord[8];
        std::snprintf(szWord, sizeof szWord, "%05d", i);
        lines.push_back(std::string(szWord) + "\t" + std::string(93, 'x'));
    }
    List(lines);
    EXPECT_EQ(GetCurseList().size(), 327u);
    EXPECT_EQ(GetCurseListBytes(), 32700);
    EXPECT_EQ(m_stderr, "! Curse.txt is too long, pass.\n");
}

TEST_F(WordFilterTest, SeparatorsAreStrippedExceptAsTrailBytesOfThePairs)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"a b\tc_d-e.f:g^h", "abcdefgh"},
        {"^_lead", "lead"},                           // a separator first is always dropped
        {"\x83_", "\x83_"},                           // 0x83 with 0x40-0x96
        {"\x83\x5E", "\x83\x5E"},
        {"\x88_ \x9F^", "\x88_\x9F^"},                // 0x88-0x9F with 0x40-0xFC
        {"\xE0_\xFC^", "\xE0_\xFC^"},                 // 0xE0-0xFC with 0x40-0xFC
        {"\x87_\xA0^\xDF_", "\x87\xA0\xDF"},          // other lead bytes keep nothing
        {"\x83 ", "\x83"},                            // a space is never a trail byte
    };
    for (const auto& c : cases) EXPECT_EQ(StripSeparators(c.in.c_str()), c.out) << c.in;
    EXPECT_EQ(StripSeparators(nullptr), "");
}

TEST_F(WordFilterTest, WordsMatchOnlyAtCharacterStarts)
{
    List({"바보\t친구", "ab\tXY"});
    const struct {
        std::string text;
        int bCurse;
    } cases[] = {
        {"바보", 1},
        {"너는 바 보", 1},          // spaced out
        {"x바보", 1},               // at an odd byte position
        {"가바보", 1},              // at an even one after a Hangul character
        {"zab", 1},
        {"a", 0},                  // one byte never starts a match
        {"바", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HasCurse(Cp949(c.text).c_str()), c.bCurse) << c.text;
    // "보바" is BA B8 B9 D9: a word of the first character's trail byte and the second's lead byte
    // straddles the boundary and never matches.
    List({std::string("\xB8\xB9") + "\t" + "X"});
    EXPECT_EQ(HasCurse(Cp949("보바").c_str()), 0);
    EXPECT_EQ(Filter("보바"), "보바") << "no half character replaced";
}

TEST_F(WordFilterTest, FilterReplacesInListOrderAndKeepsTheStrippedText)
{
    List({"바보\t친구", "stupid\tsmart", "smart\tsmarter", "darn\t", "long\t" + std::string(40, 'L'),
          "aa\taaa"});
    const struct {
        std::string in;
        int nSize;
        std::string out;
    } cases[] = {
        {"너 바보 stupid", 260, "너친구smarter"},       // replaced in order, separators gone
        {"바 보 바 보", 260, "친구친구"},
        {"hello there", 260, "hello there"},             // no word: untouched, spaces kept
        {"oh darn it", 260, ""},                         // an empty replacement empties the text
        {"so long", 20, "so"},                            // too long for the size: the word goes
        {"aa", 260, "aaa"},                               // a replacement holding its word ends
        {"stupid stupid", 10, "smarter"},                 // removed while too long, then replaced
    };
    for (const auto& c : cases) EXPECT_EQ(Filter(c.in, c.nSize), c.out) << c.in;
}

TEST_F(WordFilterTest, FilterLeavesNullEmptySizesAndHugeSizesAlone)
{
    List({"bad\tgood"});
    EXPECT_EQ(FilterCurse(nullptr, 260), nullptr);
    char szText[16] = "bad bad";
    EXPECT_EQ(FilterCurse(szText, 0), szText);
    EXPECT_STREQ(szText, "bad bad");
    EXPECT_EQ(FilterCurse(szText, 32768), szText);
    EXPECT_STREQ(szText, "bad bad");
    EXPECT_EQ(FilterCurse(szText, 32767), szText);
    EXPECT_STREQ(szText, "goodgood");
}

TEST_F(WordFilterTest, SampleListReadsAsWritten)
{
    ASSERT_TRUE(chatfile::WriteSampleChatFiles("."));
    FlushPathCache();
    LoadCurseList(CURSE_LIST_PATH);
    ASSERT_EQ(GetCurseList().size(), 5u);
    EXPECT_EQ(Filter("you stupid 바보"), "yousmart친구");
    EXPECT_EQ(Filter("darn"), "");
}
