/*
 * Formats the crash report inside the platform's fatal-signal handler. Install registers
 * WriteReport, which receives the already collected CrashInfo and an open descriptor and prints
 * one section after another through CrashPrint. It uses stack buffers, a constant table and the
 * g_pConfig global, and allocates nothing, because the heap may be the very thing that broke. The
 * destructor takes the handler out again and clears up a key hook that is still there.
 */
#include "shell/app/CrashReporter.h"

#include "shell/app/KeyHook.h"
#include "shell/config/config.h"

namespace {

struct EXCEPTIONNAME {
    DWORD dwCode;
    const char* pszName;
};

// Constant-initialised, so the table is complete even if a crash comes before the program's other
// static objects are constructed.
constexpr EXCEPTIONNAME kExceptionNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

// Printed while no configuration object exists: before InitApplication creates it and after
// ShutdownApplication deletes it.
constexpr int DEFAULT_VERSION_MAJOR = 1;
constexpr int DEFAULT_VERSION_MINOR = 193;

// Segment 1 with offset 0x2A40 prints as 01:00002A40 and the module name. The widths are minimums,
// so a longer offset is not cut.
void PrintLogicalAddress(int fd, const CrashModuleAddress& a)
{
    CrashPrint(fd, "%02X:%08zX %s\n", unsigned(a.nSegment), size_t(a.nSegmentOffset), a.szModule);
}

}  // namespace

void CCrashReporter::Install()
{
    InstallCrashHandler(WriteReport);
}

// ShutdownApplication normally leaves g_pKeyHook null, so the branch acts only when the process
// exits without it. The hook has to be removed before the delete, since deleting the object does
// not clear the platform's key filter.
CCrashReporter::~CCrashReporter()
{
    RemoveCrashHandler();
    if (g_pKeyHook) {
        g_pKeyHook->Remove();
        delete g_pKeyHook;
        g_pKeyHook = nullptr;
    }
}

// Returns a string literal, which the caller may keep and must not free.
const char* CCrashReporter::ExceptionName(DWORD dwCode)
{
    for (const EXCEPTIONNAME& e : kExceptionNames)
        if (e.dwCode == dwCode) return e.pszName;
    return nullptr;
}

void CCrashReporter::WriteReport(const CrashInfo& info, int fd)
{
    char szDate[9], szTime[9];
    CrashFormatTime(info.nLocalTime, szDate, szTime);
    CrashPrint(fd, "\n\n\n==================   logged at %s, %s    ==========================\n\n", szDate, szTime);
    // The configuration's version as it stands now (the development setup changes it).
    const CConfig* pConfig = g_pConfig;
    CrashPrint(fd, "Client Version: %d.%d\n", pConfig ? int(pConfig->m_byVersionMajor) : DEFAULT_VERSION_MAJOR,
               pConfig ? int(pConfig->m_byVersionMinor) : DEFAULT_VERSION_MINOR);
    // A code without a status name is named by its signal, the system's own text for it.
    const char* pszName = ExceptionName(info.dwExceptionCode);
    CrashPrint(fd, "Exception code: %08X %s\n", info.dwExceptionCode, pszName ? pszName : info.szExceptionName);
    CrashPrint(fd, "Fault address:  %016zX ", size_t(info.nFaultAddress));
    PrintLogicalAddress(fd, info.fault);

    const CrashRegisters& r = info.regs;
    CrashPrint(fd, "\nRegisters:\n");
    CrashPrint(fd, "RAX:%016lX\nRBX:%016lX\nRCX:%016lX\nRDX:%016lX\nRSI:%016lX\nRDI:%016lX\n", r.rax, r.rbx, r.rcx,
               r.rdx, r.rsi, r.rdi);
    CrashPrint(fd, "R8:%016lX\nR9:%016lX\nR10:%016lX\nR11:%016lX\nR12:%016lX\nR13:%016lX\nR14:%016lX\nR15:%016lX\n",
               r.r8, r.r9, r.r10, r.r11, r.r12, r.r13, r.r14, r.r15);
    CrashPrint(fd, "CS:RIP:%04X:%016lX\n", unsigned(r.cs), r.rip);
    CrashPrint(fd, "RSP:%016lX  RBP:%016lX\n", r.rsp, r.rbp);
    CrashPrint(fd, "FS:%04X  GS:%04X\n", unsigned(r.fs), unsigned(r.gs));
    CrashPrint(fd, "Flags:%08lX\n", r.eflags);

    CrashPrint(fd, "\nCall stack:\n");
    CrashPrint(fd, "Address           Function or logical address\n");
    // The second bound keeps the loop within the frame limit even if nFrames holds a larger count.
    for (int i = 0; i < info.nFrames && i < kCrashMaxFrames; ++i) {
        const CrashModuleAddress& a = info.frames[i];
        CrashPrint(fd, "%016zX  ", size_t(a.nAddress));
        // A frame with a symbol prints as name plus hexadecimal offset, so 26 bytes into a
        // function gives +1A; an empty symbol falls back to segment, offset and module.
        if (a.szSymbol[0])
            CrashPrint(fd, "%s+%zX\n", a.szSymbol, size_t(a.nSymbolOffset));
        else
            PrintLogicalAddress(fd, a);
    }
    CrashPrint(fd, "\n");
}
