/*
 * Runs WriteLog against a fixed local time and a log file in a temporary directory, then compares
 * the complete file text with what should be there. The fixture gives each test its own directory
 * and clock setting, so a log starts out missing and grows only by that test's calls. Every
 * comparison therefore covers earlier lines as well as the newest one.
 */
#include "shell/core/log.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WriteLogTest : public testing::Test {
protected:
    void SetUp() override { SetTestLocalTime(SYSTEMTIME{2005, 3, 1, 7, 14, 2, 9, 0}); }
    void TearDown() override { ClearTestClock(); }

    std::string LogText()
    {
        std::vector<uint8_t> data;
        if (!ReadWholeFile(LOG_FILE_NAME, data)) return "<none>";
        return std::string(data.begin(), data.end());
    }

    CTempDir m_dir{true};
};

TEST_F(WriteLogTest, WritesDatedLinesWithCrLf)
{
    struct Case {
        const char* name;
        SYSTEMTIME time;
        std::string text;
        std::string line;
    };
    // SYSTEMTIME takes the weekday between month and day, so {2005, 3, 1, 7, ...} is 7 March. The
    // weekday never shows in the prefix, so some rows leave it 0.
    const Case cases[] = {
        {"focus loss", {2005, 3, 1, 7, 14, 2, 9, 0}, "WM_KILLFOCUS\n", "03/07/05 14:02:09 -> WM_KILLFOCUS\r\n"},
        {"year 2000, midnight", {2000, 12, 0, 31, 0, 0, 0, 0}, "a\n", "12/31/00 00:00:00 -> a\r\n"},
        {"24-hour clock", {2026, 1, 0, 2, 23, 59, 58, 0}, "b\n", "01/02/26 23:59:58 -> b\r\n"},
        {"every LF becomes CR-LF", {2005, 3, 1, 7, 14, 2, 9, 0}, "x\ny\n", "03/07/05 14:02:09 -> x\r\ny\r\n"},
        {"no line end added", {2005, 3, 1, 7, 14, 2, 9, 0}, "tail", "03/07/05 14:02:09 -> tail"},
    };
    // Grows with each case because WriteLog appends to the same file.
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTestLocalTime(c.time);
        WriteLog(nullptr, 1, "%s", c.text.c_str());
        expected += c.line;
        EXPECT_EQ(LogText(), expected);
    }
}

TEST_F(WriteLogTest, FormatsArgumentsAndCutsLongLines)
{
    // 3.25 lies exactly between 3.2 and 3.3 and goes to the even digit; width 5 then pads it to
    // 003.2.
    WriteLog(nullptr, 1, "%s %d %05.1f\n", "item", 42, 3.25);
    EXPECT_EQ(LogText(), "03/07/05 14:02:09 -> item 42 003.2\r\n");

    // Drops the first line so that the long one can be compared alone.
    std::remove(ResolvePath(LOG_FILE_NAME).c_str());
    const std::string longText(400, 'x');
    WriteLog(nullptr, 1, "%s\n", longText.c_str());
    std::string text = LogText();
    // 255 bytes of line at most: the date and time prefix takes 21 of them and the line end is lost.
    EXPECT_EQ(text, "03/07/05 14:02:09 -> " + std::string(255 - 21, 'x'));
}

TEST_F(WriteLogTest, FlagZeroWritesNothing)
{
    // With flag 0 the file isn't even created.
    WriteLog(nullptr, 0, "not written\n");
    EXPECT_EQ(LogText(), "<none>");
    WriteLog(nullptr, 1, "written\n");
    WriteLog(nullptr, 0, "not written\n");
    EXPECT_EQ(LogText(), "03/07/05 14:02:09 -> written\r\n");
}

TEST_F(WriteLogTest, UnwritableLogIsSkipped)
{
    // A directory in the log's place cannot be opened for appending.
    ASSERT_TRUE(CreateGameDirectory(LOG_FILE_NAME));
    // The test passes if this call simply returns.
    WriteLog(nullptr, 1, "lost\n");
    SUCCEED();
}

}  // namespace
