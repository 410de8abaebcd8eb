/*
 * Checks how the message text is split into numbered lines, how lines are looked up, and how names
 * are taken from fixed line numbers. The loader tests feed small texts to a local table. The last
 * fixture installs the embedded table through InitMessageTable and compares it with quoted lines
 * and with the source list. Names point into the table they were filled from, so the order of
 * loading, filling and releasing matters.
 */
#include "shell/config/messagetable.h"

#include "platform/cp949.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the lines into strings, because the table and the text its lines point to are gone when
// this returns.
std::vector<std::string> Load(const std::string& text)
{
    CMessageTable table;
    int n = table.Load(text.data(), text.size());
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(table.GetLine(i));
    EXPECT_EQ(n, table.GetCount());
    return lines;
}

TEST(MessageTableLoaderTest, SplitsAndNumbersLines)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"backslash-n becomes CR-LF", "A\\nB\r\n", {"A\r\nB"}},
        {"two in one line", "\\n\\nx\\n", {"\r\n\r\nx\r\n"}},
        {"lone backslash stays", "a\\b\\", {"a\\b\\"}},
        {"blank and comment lines take no number", "x\r\n\r\n;comment\r\ny\r\n", {"x", "y"}},
        {"last line without CR-LF", "one\r\ntwo", {"one", "two"}},
        {"bare LF and bare CR separate", "a\nb\rc", {"a", "b", "c"}},
        {"runs of line ends are one break", "\r\n\r\n\n\ra\r\r\r\nb\n\n", {"a", "b"}},
        {"comment only when ';' comes first", " ;x\r\n;y", {" ;x"}},
        {"spaces are kept", "  padded  \r\n", {"  padded  "}},
        {"a NUL ends the text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {"empty text", "", {}},
        {"only line ends", "\r\n\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.text), c.lines);
    }
}

TEST(MessageTableLoaderTest, CountCoversEveryTokenFound)
{
    // The array is sized by what the text holds, whatever the line ends; comments are counted,
    // so the count never falls short of the lines stored.
    struct Case {
        std::string text;
        int count;
        int stored;
    };
    // The first number counts the comment and the second does not: ";x" and "y" are two tokens but
    // one stored line.
    const Case cases[] = {
        {"a\r\nb\r\nc", 3, 3}, {"a\nb\nc\n", 3, 3}, {"a\rb", 2, 2}, {";x\r\ny", 2, 1}, {"", 0, 0}, {"\r\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string buf = c.text;
        // The same buffer goes to the loader next, so counting must leave the text as it was.
        EXPECT_EQ(CountMessageLines(buf.data(), buf.size()), c.count);
        std::vector<std::string> lines;
        EXPECT_EQ(LoadMessageTable(buf.data(), buf.size(), lines), c.stored);
        EXPECT_EQ(int(lines.size()), c.stored);
    }
}

TEST(MessageTableLoaderTest, LineOutsideTheTableIsEmpty)
{
    CMessageTable table;
    const std::string text = "zero\r\none";
    ASSERT_EQ(table.Load(text.data(), text.size()), 2);
    // 2 is the first number past the two lines. 1456 exists in the embedded table but not here, so
    // the limit has to come from this table's own count.
    for (int n : {2, 3, 1456, 100000, -1, -1000}) {
        SCOPED_TRACE(n);
        EXPECT_STREQ(table.GetLine(n), "");
    }
    EXPECT_STREQ(table[1], "one");

    // The global is put back at the end, since it would otherwise point to a local table that no
    // longer exists.
    CMessageTable* pSaved = g_pMessageTable;
    g_pMessageTable = nullptr;
    EXPECT_STREQ(MessageLine(0), "");
    g_pMessageTable = &table;
    EXPECT_STREQ(MessageLine(0), "zero");
    EXPECT_STREQ(MessageLine(2), "");
    g_pMessageTable = pSaved;
}

TEST(MessageTableNamesTest, FillsTeleportRegionAndStatNames)
{
    // Lines 0-204 numbered; line 190 is longer than a teleport name holds.
    std::string text;
    const std::string longName(45, 'L');
    for (int i = 0; i <= 204; ++i) text += (i == 190 ? longName : "n" + std::to_string(i)) + "\r\n";
    CMessageTable table;
    table.Load(text.data(), text.size());
    FillMessageNameTables(table);

    EXPECT_STREQ(g_TeleportDestinations[0].szName, "n189");
    // Teleport names are copied into a fixed field, so the 45 characters are cut to 31 and a NUL.
    EXPECT_EQ(std::string(g_TeleportDestinations[1].szName), longName.substr(0, 31));
    EXPECT_STREQ(g_TeleportDestinations[9].szName, "n198");
    EXPECT_EQ(g_TeleportDestinations[9].wCellX, 148);  // the fixed data stays
    EXPECT_STREQ(g_pszRegionNames[0], "n199");
    EXPECT_STREQ(g_pszRegionNames[1], "n200");
    EXPECT_STREQ(g_pszStatNames[0], "n201");
    EXPECT_STREQ(g_pszStatNames[3], "n204");
    // The table therefore has to outlive the use of these names, or they must be filled again from
    // another one.
    EXPECT_EQ(g_pszStatNames[3], table.GetLine(204));  // pointers, not copies

    // A table too short for the names leaves them empty instead of reading past it.
    CMessageTable shortTable;
    shortTable.Load("only\r\n", 6);
    FillMessageNameTables(shortTable);
    // Filling again must also clear the names left by the first table.
    EXPECT_STREQ(g_TeleportDestinations[0].szName, "");
    EXPECT_STREQ(g_pszRegionNames[1], "");
    EXPECT_STREQ(g_pszStatNames[0], "");
}

// The embedded table: every line quoted with a number sits at that number.
class EmbeddedMessageTableTest : public testing::Test {
protected:
    // Each test starts with a freshly installed table; an assertion that fails here keeps the test
    // body from running.
    void SetUp() override { ASSERT_TRUE(InitMessageTable()); }
    void TearDown() override { ReleaseMessageTable(); }
};

TEST_F(EmbeddedMessageTableTest, QuotedLinesReadBackByNumber)
{
    struct Case {
        int n;
        const char* utf8;
    };
    const Case cases[] = {
        {0, "0"},
        {1, "접속 실패"},
        {2, "서버 응답이 없습니다.\r\n잠시후.. 다시 시도해 주십시요."},
        {11, "Password 를 입력해 주세요"},
        {19, "Password 를 입력해 주세요."},
        {60, "캐릭터의 이름이 존재하지 않습니다."},
        {101, "퀠마르 업데이트 프로그램"},
        {153, "접속 끊김"},
        {154, "게임 서버로 접속하는 데 실패하였습니다.\r\n다시 시도해 주세요."},
        {189, "메디쿠나 마을"},
        {198, "썽큰 마운드"},
        {199, "펑가이아"},
        {200, "오셔너스"},
        {204, "건강"},
        {324, "비정상 종료되었거나 계정이 사용중입니다.\r\n기존 접속을 해제하고 접속을 시도하시겠습니까?"},
        {380, "남 좋은 일 T_T"},
        {413, "메이지"},
        {480, "특수거래"},
        {571, "캐릭터가 레벨 10이 되었습니다. 경험치가 10% 찰 때마다 축복 보너스를 받을 수 있습니다."},
        {846, "\r\n판매할 수 없는\r\n아이템입니다."},
        {985, "!"},
        {1000, "#"},
        {1018, "▶▶TIP◀◀ %s"},
        {1112, "훅 계열"},
        {1151, "활4"},
        {1245, "최상급"},
        {1365, "무기 제조"},
        {1442, "클래스 마법(메이지)"},
        {1443, "■ 데미지 : %d ~ %d"},
        {1456, "1456"},
    };
    // Numbers run from 0 to 1456, which makes 1457 lines.
    ASSERT_EQ(g_pMessageTable->GetCount(), 1457);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Utf8(g_pMessageTable->GetLine(c.n)), c.utf8);
    }
    EXPECT_STREQ(g_pMessageTable->GetLine(1457), "");
    EXPECT_EQ(Utf8(g_TeleportDestinations[2].szName), "포르터스 시티");
    EXPECT_EQ(Utf8(g_pszRegionNames[1]), "오셔너스");
    EXPECT_EQ(Utf8(g_pszStatNames[1]), "민첩");
}

TEST_F(EmbeddedMessageTableTest, EveryLineMatchesTheQuotedTable)
{
    // The reviewed table the resource is generated from; every number not in it is a placeholder.
    std::ifstream in(QUELMAR_TEST_SOURCE_DIR "/tools/messagetable/quoted.tsv");
    ASSERT_TRUE(in);
    std::map<int, std::string> quoted;
    std::string row;
    // Each row holds a line number, a tab and the text.
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        std::string number, text;
        std::getline(fields, number, '\t');
        std::getline(fields, text, '\t');
        quoted[std::stoi(number)] = text;
    }
    ASSERT_GT(quoted.size(), 600u);

    ASSERT_EQ(g_pMessageTable->GetCount(), 1457);
    for (int n = 0; n < g_pMessageTable->GetCount(); ++n) {
        auto it = quoted.find(n);
        std::string expected = it == quoted.end() ? std::to_string(n) : it->second;
        // The list writes line breaks as backslash-n, which the loader turns into CR-LF, so the
        // same is done here. Searching on from the replaced spot is enough, as CR-LF cannot match
        // again.
        for (size_t pos = expected.find("\\n"); pos != std::string::npos; pos = expected.find("\\n", pos))
            expected.replace(pos, 2, "\r\n");
        // Stops at the first difference, because one missing line would shift the lines after it
        // and fail them too.
        ASSERT_EQ(Utf8(g_pMessageTable->GetLine(n)), expected) << "line " << n;
    }
}

TEST_F(EmbeddedMessageTableTest, ReleaseLeavesEmptyNames)
{
    // TearDown releases once more after this, so a second release with no table installed has to
    // be harmless.
    ReleaseMessageTable();
    EXPECT_EQ(g_pMessageTable, nullptr);
    // The names pointed into the released table, so they must be set to empty text and not left as
    // they were.
    EXPECT_STREQ(g_pszRegionNames[0], "");
    EXPECT_STREQ(g_pszStatNames[3], "");
    EXPECT_STREQ(MessageLine(153), "");
}

}  // namespace
