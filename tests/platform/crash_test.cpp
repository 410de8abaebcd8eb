/*
 * Checks the crash handler by crashing on purpose in child processes. Each EXPECT_EXIT block runs
 * in a child that installs the handler, crashes and dies; the parent then judges the report file,
 * since nothing in the child's memory comes back. The CrashTest fixture makes a temporary folder
 * for the report and Arm points the handler at it. The remaining tests call the path, formatting,
 * module lookup and naming functions directly, without a crash.
 */
#include "platform/crash.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Crashing functions with external names, so the report can name them (the test binary exports its
// symbols). The undefined-behaviour sanitizer is kept out of them: the fault is the point.
extern "C" {
// The pointer itself is volatile, so the compiler must load it at run time and cannot see that the
// write goes to null.
int* volatile g_pCrashTestNull = nullptr;
// Volatile for the same reason: a constant zero divisor could be folded away or rejected while
// compiling.
volatile int g_nCrashTestZero = 0;
// Depth counts up from 0, so it does not meet -1 and the stack runs out first. Being volatile, the
// limit still looks reachable to the compiler, which therefore cannot treat the recursion as
// endless.
volatile int g_nCrashTestDepthLimit = -1;

// noinline keeps this a frame of its own, so that its name can appear in the fault line and above
// its caller in the stack.
__attribute__((noinline, no_sanitize("undefined"))) void CrashTestWriteNull()
{
    *g_pCrashTestNull = 1;
}
__attribute__((noinline)) void CrashTestCaller()
{
    CrashTestWriteNull();
    asm volatile("");  // keeps the call from becoming a jump
}
__attribute__((noinline, no_sanitize("undefined"))) int CrashTestDivide()
{
    return 100 / g_nCrashTestZero;
}
// Each level takes at least 512 bytes of stack. The volatile frame is read after the nested call
// returns, so the call cannot be turned into a loop that would never use the stack up.
__attribute__((noinline)) int CrashTestRecurse(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth == g_nCrashTestDepthLimit) return 0;
    return CrashTestRecurse(depth + 1) + frame[0];
}
}

namespace {

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Counts occurrences, not lines: two on one line count twice. The search moves on by a single
// character, so overlaps count as well: "aa" in "aaa" is found at 0 and at 1, which gives 2.
int CountLines(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++n;
    return n;
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/quelmar_crash_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_report = m_dir + "/Client.RPT";
    }
    void TearDown() override
    {
        // The report has to go first, because rmdir removes only an empty folder.
        std::remove(m_report.c_str());
        rmdir(m_dir.c_str());
    }
    // In the child: the handler with the report in the test's folder.
    void Arm(CrashWriterProc writer = nullptr) const
    {
        InstallCrashHandler(writer);
        SetCrashReportPath(m_report.c_str());
        SetCrashVersion(1, 193);
    }
    std::string m_dir, m_report;
};

// readlink adds no terminator, so one byte is kept free for it. A failed call returns -1 and gives
// an empty string.
std::string ExecutablePath()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    exe[n > 0 ? n : 0] = 0;
    return exe;
}

TEST(CrashReportPath, ExecutablePathWithRptAppended)
{
    EXPECT_EQ(CrashReportPathFor("/opt/quelmar/Client"), "/opt/quelmar/Client.RPT");
    EXPECT_EQ(CrashReportPathFor("/home/a.b/quelmar"), "/home/a.b/quelmar.RPT");  // a dot in a folder
    EXPECT_EQ(CrashReportPathFor(""), "");
}

// The default path end to end: a null write in the test binary writes <binary>.RPT and the process
// dies of SIGSEGV. Two crashes append two reports.
TEST(CrashReportDefault, NullWriteReportsNextToTheExecutable)
{
    const std::string report = ExecutablePath() + ".RPT";
    // Reports are appended, so one left from an earlier run would push the counts below past 2.
    std::remove(report.c_str());
    for (int i = 0; i < 2; ++i)
        EXPECT_EXIT(
            {
                InstallCrashHandler();
                CrashTestCaller();
            },
            ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = ReadText(report);
    std::remove(report.c_str());
    EXPECT_EQ(CountLines(text, "logged at"), 2);
    EXPECT_EQ(CountLines(text, "Exception code: C0000005 SIGSEGV SEGV_MAPERR"), 2);
    EXPECT_NE(text.find("Client Version: 1.193"), std::string::npos);
}

TEST_F(CrashTest, NullWriteReportNamesSignalModuleAndStack)
{
    EXPECT_EXIT(
        {
            Arm();
            CrashTestCaller();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = ReadText(m_report);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Exception code: C0000005 SIGSEGV SEGV_MAPERR"), std::string::npos) << text;
    const std::string exe = ExecutablePath();
    // The fault lies in the test binary's first executable segment, in the crashing function.
    const size_t fault = text.find("Fault address:");
    ASSERT_NE(fault, std::string::npos);
    // Cuts out just this line, so the module and symbol checked next cannot be matched by the
    // stack listing further down.
    const std::string faultLine = text.substr(fault, text.find('\n', fault) - fault);
    EXPECT_NE(faultLine.find(exe), std::string::npos) << faultLine;
    EXPECT_NE(faultLine.find("(CrashTestWriteNull+"), std::string::npos) << faultLine;
    EXPECT_NE(text.find("Data address:   0000000000000000"), std::string::npos);
    EXPECT_NE(text.find("RIP:"), std::string::npos);
    // The stack starts at the faulting function and goes on into its caller and the test body.
    const size_t stack = text.find("Call stack:");
    ASSERT_NE(stack, std::string::npos);
    const std::string frames = text.substr(stack);
    EXPECT_GE(CountLines(frames, exe), 2) << frames;
    const size_t first = frames.find("CrashTestWriteNull+");
    const size_t caller = frames.find("CrashTestCaller+");
    ASSERT_NE(first, std::string::npos) << frames;
    ASSERT_NE(caller, std::string::npos) << frames;
    // Positions in the text stand for the order of frames, with the called function above its
    // caller.
    EXPECT_LT(first, caller);
    EXPECT_EQ(frames.find("CrashHandler"), std::string::npos) << "the handler's own frames are left out";
}

// Each fatal signal: its name, code and matching exception code, and death by that signal.
TEST_F(CrashTest, EveryFatalSignalIsReportedThenKillsTheProcess)
{
    // The crash lambdas capture nothing and so convert to plain function pointers. Where one
    // passes a result to std::exit, the value counts as used and the call cannot be dropped. The
    // overflow cases expect only "SEGV_", because running off a stack may hit either an unmapped
    // page or a protected guard page.
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* exception;
    } cases[] = {
        {"null write", [] { CrashTestCaller(); }, SIGSEGV, "C0000005 SIGSEGV SEGV_MAPERR"},
        {"divide by zero", [] { std::exit(CrashTestDivide()); }, SIGFPE, "C0000094 SIGFPE FPE_INTDIV"},
        {"trap instruction", [] { __builtin_trap(); }, SIGILL, "C000001D SIGILL ILL_ILLOPN"},
        {"abort", [] { std::abort(); }, SIGABRT, "40000015 SIGABRT SI_TKILL"},
        // Only a handler on its own stack can run once the stack is used up.
        {"stack overflow", [] { std::exit(CrashTestRecurse(0)); }, SIGSEGV, "C00000FD SIGSEGV SEGV_"},
        {"stack overflow on another thread",
         [] {
             std::thread t([] {
                 // An alternate signal stack belongs to one thread, so the one set up elsewhere
                 // does not cover this thread.
                 InstallCrashAltStack();
                 std::exit(CrashTestRecurse(0));
             });
             t.join();
         },
         SIGSEGV, "C00000FD SIGSEGV SEGV_"},
    };
    for (const Case& c : cases) {
        // Otherwise a case that writes no report could pass on the text of the one before it.
        std::remove(m_report.c_str());
        EXPECT_EXIT(
            {
                Arm();
                c.crash();
            },
            ::testing::KilledBySignal(c.signal), "")
            << c.name;
        const std::string text = ReadText(m_report);
        EXPECT_NE(text.find(std::string("Exception code: ") + c.exception), std::string::npos) << c.name << "\n" << text;
        EXPECT_NE(text.find("Call stack:"), std::string::npos) << c.name;
    }
}

// Calls only write and _exit, both allowed in a signal handler. The text on stderr and the exit
// code 42 show the parent that it ran.
void PreviousHandler(int)
{
    const char text[] = "previous handler ran\n";
    (void)!write(2, text, sizeof(text) - 1);
    _exit(42);
}

TEST_F(CrashTest, PreviousHandlerRunsAfterTheReport)
{
    // The order in the child matters: signal() comes before Arm, so that the crash handler finds
    // this handler already in place and can pass the signal on.
    EXPECT_EXIT(
        {
            signal(SIGSEGV, PreviousHandler);
            Arm();
            CrashTestCaller();
        },
        ::testing::ExitedWithCode(42), "previous handler ran");
    EXPECT_NE(ReadText(m_report).find("SIGSEGV"), std::string::npos);
}

sigjmp_buf g_recoverPoint;

// Jumps out because a plain return would run the faulting write again. g_recoverPoint must have
// been filled by sigsetjmp before the crash.
void RecoveringHandler(int)
{
    siglongjmp(g_recoverPoint, 1);
}

// A previous handler that recovers from the first crash: a later one is reported too.
TEST_F(CrashTest, ACrashAfterARecoveredOneIsReportedToo)
{
    // sigsetjmp first returns 0 and the null write runs; after the jump it returns 1 and the child
    // goes on to the division. Its second argument saves the signal mask, so the jump also
    // unblocks what was blocked during the handler. No earlier handler is set for SIGFPE, so that
    // one kills the child.
    EXPECT_EXIT(
        {
            signal(SIGSEGV, RecoveringHandler);
            Arm();
            if (sigsetjmp(g_recoverPoint, 1) == 0) CrashTestCaller();
            CrashTestDivide();
        },
        ::testing::KilledBySignal(SIGFPE), "");
    const std::string text = ReadText(m_report);
    EXPECT_NE(text.find("SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("SIGFPE"), std::string::npos) << text;
}

void CustomWriter(const CrashInfo& info, int fd)
{
    CrashPrint(fd, "custom %s %s frames=%d module=%s\n", info.pszSignalName, info.pszCodeName, info.nFrames,
               info.fault.szModule);
}

TEST_F(CrashTest, TheGamesWriterReplacesTheDefaultAndNoPathMeansNoReport)
{
    EXPECT_EXIT(
        {
            Arm(CustomWriter);
            CrashTestCaller();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = ReadText(m_report);
    // rfind limited to position 0 matches only at the very start, so nothing may precede the
    // custom line.
    EXPECT_EQ(text.rfind("custom SIGSEGV SEGV_MAPERR frames=", 0), 0u) << text;
    EXPECT_EQ(text.find("logged at"), std::string::npos);
    std::remove(m_report.c_str());
    // No path, or a folder that does not exist: no report, and still the default death.
    const std::string missing = m_dir + "/no/such/folder/Client.RPT";
    // The second path replaces the one set by Arm. Its folders are never created, so the report
    // cannot be opened, and that must not change how the process dies.
    EXPECT_EXIT(
        {
            Arm();
            SetCrashReportPath(missing.c_str());
            CrashTestCaller();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_FALSE(FileExists(missing));
}

// Formats the compiler can't check: %hs (a narrow string, as the game's report writer has it), a
// null string, a lone '%'.
const char* Fmt(const char* f)
{
    return f;
}
// Volatile, so the compiler cannot see that %s is handed a null.
const char* volatile g_pNoText = nullptr;

TEST(CrashFormat, PrintfSubsetWithoutTheCLibrary)
{
    // Each got is formatted in a buffer of its own while the table is built. With b[8], seven
    // characters and the terminator fit, so "overlong text" is cut to "overlon". In "%05d" the
    // sign counts towards the width and the zeros follow it: -12 becomes "-0012".
    struct Case {
        std::string got, want;
    } cases[] = {
        {[] { char b[64]; CrashFormat(b, sizeof b, "%08X|%02X|%x", 0xC0000005u, 1u, 0xabu); return std::string(b); }(),
         "C0000005|01|ab"},
        {[] { char b[64]; CrashFormat(b, sizeof b, "%d %i %u %d", -42, 7, 4000000000u, 0); return std::string(b); }(),
         "-42 7 4000000000 0"},
        {[] { char b[64]; CrashFormat(b, sizeof b, "%016lX %zX", 0x1234ul, size_t(0xFF)); return std::string(b); }(),
         "0000000000001234 FF"},
        {[] { char b[64]; CrashFormat(b, sizeof b, "[%5s][%-5s][%.2s]", "ab", "cd", "xyz"); return std::string(b); }(),
         "[   ab][cd   ][xy]"},
        {[] { char b[64]; CrashFormat(b, sizeof b, Fmt("%c%%%s %p %hs"), 'Q', g_pNoText, (void*)0x10, "w"); return std::string(b); }(),
         "Q%(null) 0x10 w"},
        {[] { char b[64]; CrashFormat(b, sizeof b, "%5d|%-4d|%05d", -3, 9, -12); return std::string(b); }(),
         "   -3|9   |-0012"},
        {[] { char b[8]; CrashFormat(b, sizeof b, "%s", "overlong text"); return std::string(b); }(), "overlon"},
        {[] { char b[16]; CrashFormat(b, sizeof b, Fmt("trailing %")); return std::string(b); }(), "trailing "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

    // Nine bytes hold eight characters and the terminator. Times are in UTC: 1766108553 leaves
    // 6153 seconds after whole days, which is 01:42:33.
    char date[9], time[9];
    CrashFormatTime(1766108553, date, time);  // 2025-12-19 01:42:33
    EXPECT_STREQ(date, "12/19/25");
    EXPECT_STREQ(time, "01:42:33");
    // A leap day in a century year, where the two-digit year must keep both zeros.
    CrashFormatTime(951782400, date, time);  // 2000-02-29 00:00:00
    EXPECT_STREQ(date, "02/29/00");
}

TEST(CrashModule, AddressesResolveToModuleSegmentAndSymbol)
{
    CrashModuleAddress a{};
    const auto fn = reinterpret_cast<uintptr_t>(&CrashTestDivide);
    // An address two bytes into the function, so the lookup has to find the symbol's start below
    // it and report the 2 as offset.
    ASSERT_TRUE(GetCrashModuleAddress(fn + 2, &a));
    EXPECT_EQ(std::string(a.szModule), ExecutablePath());
    EXPECT_EQ(a.nOffset, fn + 2 - a.nModuleBase);
    EXPECT_GE(a.nSegment, 1);
    EXPECT_STREQ(a.szSymbol, "CrashTestDivide");
    EXPECT_EQ(a.nSymbolOffset, 2u);

    const auto libc = reinterpret_cast<uintptr_t>(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"));
    ASSERT_TRUE(GetCrashModuleAddress(libc, &a));
    EXPECT_NE(std::string(a.szModule).find("libc"), std::string::npos) << a.szModule;

    EXPECT_FALSE(GetCrashModuleAddress(0, &a));
    EXPECT_FALSE(GetCrashModuleAddress(16, &a));
    // The libc lookup had filled this struct, so the empty name shows that a failed lookup clears
    // it.
    EXPECT_STREQ(a.szModule, "");
    EXPECT_EQ(a.nSegment, 0);
}

TEST(CrashNames, SignalsAndCodesMapToExceptionCodes)
{
    EXPECT_STREQ(CrashSignalName(SIGBUS), "SIGBUS");
    EXPECT_STREQ(CrashCodeName(SIGBUS, BUS_ADRALN), "BUS_ADRALN");
    EXPECT_STREQ(CrashCodeName(SIGSEGV, SI_KERNEL), "SI_KERNEL");
    EXPECT_STREQ(CrashCodeName(SIGSEGV, 99), "");
    EXPECT_EQ(CrashExceptionCode(SIGBUS, BUS_ADRALN, 0, 0), 0x80000002u);
    EXPECT_EQ(CrashExceptionCode(SIGFPE, FPE_FLTDIV, 0, 0), 0xC000008Eu);
    EXPECT_EQ(CrashExceptionCode(SIGILL, ILL_PRVOPC, 0, 0), 0xC0000096u);
    EXPECT_EQ(CrashExceptionCode(SIGSEGV, SI_KERNEL, 0, 0x7ff000000000), 0xC0000005u);
    // A data address 8 bytes below the last argument counts as a stack overflow, C00000FD. Address
    // 0, far from it, gave the plain access violation C0000005 on the line above.
    EXPECT_EQ(CrashExceptionCode(SIGSEGV, SEGV_MAPERR, 0x7ff000000000 - 8, 0x7ff000000000), 0xC00000FDu);
}

}  // namespace
