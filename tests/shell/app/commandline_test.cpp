#include "shell/app/Startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TOKENCASE {
    const char* pszLine;
    const char* pszFirst;
    const char* pszSecond;
};

const TOKENCASE kTokenCases[] = {
    {"", "", ""},
    {"_QUELMAR_WINDOWS", "_QUELMAR_WINDOWS", ""},
    {"_QUELMAR_WINDOWS,_QUELMAR_DEVELOP", "_QUELMAR_WINDOWS", "_QUELMAR_DEVELOP"},
    {"_QUELMAR_WINDOWS=_QUELMAR_DEVELOP", "_QUELMAR_WINDOWS", "_QUELMAR_DEVELOP"},
    // White space before the second token is skipped; blanks inside or after a token stay.
    {"_QUELMAR_LAUNCHER,   live setup ", "_QUELMAR_LAUNCHER", "live setup "},
    {"_QUELMAR_WINDOWS extra", "_QUELMAR_WINDOWS extra", ""},
    {"_QUELMAR_WINDOWS ", "_QUELMAR_WINDOWS ", ""},
    {"a\nb", "a", "b"},
    // Only two tokens: a third separator ends the second.
    {"a,b,c", "a", "b"},
    {",second", "", "second"},
    {"first,", "first", ""},
    // 29 characters fit; longer tokens keep their first 29 and the rest is dropped up to the
    // separator, so nothing spills into the second token.
    {"12345678901234567890123456789", "12345678901234567890123456789", ""},
    {"123456789012345678901234567890XYZ,dev", "12345678901234567890123456789", "dev"},
    {"x,123456789012345678901234567890123", "x", "12345678901234567890123456789"},
};

}  // namespace

TEST(CommandLine, SplitsIntoTwoBoundedTokens)
{
    for (const TOKENCASE& c : kTokenCases) {
        char szFirst[COMMAND_TOKEN_SIZE];
        char szSecond[COMMAND_TOKEN_SIZE];
        std::memset(szFirst, 'x', sizeof(szFirst));
        std::memset(szSecond, 'x', sizeof(szSecond));
        SplitCommandLine(c.pszLine, szFirst, szSecond);
        EXPECT_STREQ(szFirst, c.pszFirst) << "line \"" << c.pszLine << "\"";
        EXPECT_STREQ(szSecond, c.pszSecond) << "line \"" << c.pszLine << "\"";
    }
}

TEST(CommandLine, NullLineGivesEmptyTokens)
{
    char szFirst[COMMAND_TOKEN_SIZE] = "old";
    char szSecond[COMMAND_TOKEN_SIZE] = "old";
    SplitCommandLine(nullptr, szFirst, szSecond);
    EXPECT_STREQ(szFirst, "");
    EXPECT_STREQ(szSecond, "");
}
