/*
 * Checks the report left by a process that dies on a null write, the lookup of exception names,
 * and the removal of a key hook still installed at exit. The crashes happen in death-test
 * children, which append to one file; the parent survives to read it and checks counts and layout.
 */
#include "shell/app/CrashReporter.h"

#include "platform/files.h"
#include "shell/app/KeyHook.h"
#include "shell/config/config.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

extern "C" {
// The pointer itself is volatile, so the compiler must load it at run time and cannot see that the
// store goes to null. C linkage keeps the function's symbol plain, which the search for
// "ShellCrashTestWriteNull+" in the call stack relies on.
int* volatile g_pShellCrashNull = nullptr;
// The undefined-behaviour sanitizer is kept out: the fault is the point.
__attribute__((noinline, no_sanitize("undefined"))) void ShellCrashTestWriteNull()
{
    *g_pShellCrashNull = 1;
}
}

namespace {

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    // Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++n;
    return n;
}

// In the child: the reporter as the client installs it, the report in the test's folder.
void CrashChild(const std::string& report, bool bDevelop)
{
    static CCrashReporter s_reporter;
    SetCrashReportPath(report.c_str());
    if (bDevelop) {
        // Never freed: the write below ends the child, and the parent's g_pConfig is untouched
        // because the child has its own memory.
        g_pConfig = new CConfig;
        g_pConfig->m_byVersionMajor = 1;
        g_pConfig->m_byVersionMinor = 31;
    }
    ShellCrashTestWriteNull();
}

}  // namespace

TEST(CrashReporter, AChildCrashAppendsOneReportPerCrashInTheClientsFormat)
{
    CTempDir dir;
    const std::string report = dir / "Client.RPT";
    EXPECT_EXIT(CrashChild(report, false), ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(CrashChild(report, true), ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = ReadText(report);
    EXPECT_EQ(Count(text, "\n\n\n==================   logged at "), 2) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("logged at \\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d    =+\n\n")))
        << text;
    // The version of the configuration at the time, the default without one.
    const size_t second = text.find("logged at", text.find("logged at") + 1);
    EXPECT_NE(text.find("Client Version: 1.193\n"), std::string::npos);
    // The search starts at the second header, so 1.31 must come from the child that had a
    // configuration.
    EXPECT_NE(text.find("Client Version: 1.31\n", second), std::string::npos);
    EXPECT_EQ(Count(text, "Exception code: C0000005 ACCESS_VIOLATION\n"), 2);
    EXPECT_TRUE(std::regex_search(text, std::regex("Fault address:  [0-9A-F]{16} [0-9A-F]{2}:[0-9A-F]{8} /\\S+")))
        << text;
    for (const char* pszLine : {"\nRegisters:\nRAX:", "\nCS:RIP:", "\nFlags:", "\nCall stack:\n"})
        EXPECT_EQ(Count(text, pszLine), 2) << pszLine;
    EXPECT_GE(Count(text, "ShellCrashTestWriteNull+"), 2) << text;
}

TEST(CrashReporter, ExceptionNamesFromTheStatusTable)
{
    struct NAMECASE {
        DWORD dwCode;
        const char* pszName;
    };
    const NAMECASE cases[] = {{0xC0000005, "ACCESS_VIOLATION"},  {0xC00000FD, "STACK_OVERFLOW"},
                              {0xC0000094, "INT_DIVIDE_BY_ZERO"}, {0x80000003, "BREAKPOINT"},
                              {0xC000001D, "ILLEGAL_INSTRUCTION"}, {0x12345678, nullptr}};
    // 0x12345678 has no entry, and an unknown code must give null rather than some default text.
    for (const NAMECASE& c : cases) {
        const char* pszName = CCrashReporter::ExceptionName(c.dwCode);
        if (c.pszName)
            EXPECT_STREQ(pszName, c.pszName);
        else
            EXPECT_EQ(pszName, nullptr);
    }
}

TEST(CrashReporter, ExitRemovesAKeyHookThatShutdownLeft)
{
    {
        // The block ends the reporter's life before the checks; its destructor has to remove the
        // hook and clear g_pKeyHook.
        CCrashReporter reporter;
        g_pKeyHook = new CKeyHook;
        ASSERT_EQ(g_pKeyHook->Install(nullptr), KEYHOOK_S_OK);
    }
    EXPECT_EQ(g_pKeyHook, nullptr);
    CKeyHook hook;
    EXPECT_EQ(hook.Install(nullptr), KEYHOOK_S_OK) << "the first hook is gone";
    EXPECT_EQ(hook.Remove(), KEYHOOK_S_OK);
}
