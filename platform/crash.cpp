/*
 * Catches fatal signals, records the machine state and a call stack with module and symbol names,
 * and appends a text report to a file before handing the signal on. InstallCrashHandler comes
 * first and does in advance what should not happen inside a handler, such as reading the time zone
 * and loading the unwinder. CrashHandler then fills the one shared CrashInfo and gives it to the
 * registered writer, or to the default one. Text is built in fixed buffers and sent with write(),
 * without stdio.
 */
#include "platform/crash.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// The signals InstallCrashHandler hooks. SIGTRAP and SIGSYS have names in the next table but are
// not hooked.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 128 * 1024;  // the handler, dladdr and the unwinder
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

struct SignalName {
    int nSignal;
    const char* pszName;
};
constexpr SignalName kSignalNames[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"},
    {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},
};

// Signal codes, their names and the exception code each stands for. Signal 0 rows hold the codes
// any signal can carry (sent by a process rather than raised by the CPU).
struct CodeEntry {
    int nSignal;
    int nCode;
    const char* pszName;
    DWORD dwException;
};
constexpr CodeEntry kCodes[] = {
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR", 0xC0000005}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR", 0xC0000005},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN", 0x80000002},    {SIGBUS, BUS_ADRERR, "BUS_ADRERR", 0xC0000006},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR", 0xC0000006},    {SIGFPE, FPE_INTDIV, "FPE_INTDIV", 0xC0000094},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF", 0xC0000095},    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV", 0xC000008E},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF", 0xC0000091},    {SIGFPE, FPE_FLTUND, "FPE_FLTUND", 0xC0000093},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES", 0xC000008F},    {SIGFPE, FPE_FLTINV, "FPE_FLTINV", 0xC0000090},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB", 0xC000008C},    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC", 0xC000001D},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN", 0xC000001D},    {SIGILL, ILL_ILLADR, "ILL_ILLADR", 0xC000001D},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP", 0xC000001D},    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC", 0xC0000096},
    {SIGILL, ILL_PRVREG, "ILL_PRVREG", 0xC0000096},    {SIGILL, ILL_COPROC, "ILL_COPROC", 0xC000001D},
    {SIGILL, ILL_BADSTK, "ILL_BADSTK", 0xC00000FD},    {0, SI_USER, "SI_USER", 0},
    {0, SI_KERNEL, "SI_KERNEL", 0},                    {0, SI_QUEUE, "SI_QUEUE", 0},
    {0, SI_TKILL, "SI_TKILL", 0},
};
// A signal's exception code when its code is not in the table.
struct DefaultException {
    int nSignal;
    DWORD dwException;
};
constexpr DefaultException kDefaultExceptions[] = {
    {SIGSEGV, 0xC0000005}, {SIGBUS, 0xC0000006}, {SIGFPE, 0xC0000090}, {SIGILL, 0xC000001D},
    {SIGABRT, 0x40000015},  // fatal application exit
};

struct CrashState {
    std::atomic<CrashWriterProc> m_pWriter{nullptr};
    std::atomic<bool> m_bInstalled{false};
    std::atomic<bool> m_bBusy{false};
    // Indexed by signal number. Filled at installation and used both to chain a crash onward and
    // to restore the old actions on removal.
    struct sigaction m_previous[NSIG]{};
    char m_szReportPath[kCrashPathSize]{};
    std::atomic<int> m_nVersionMajor{1}, m_nVersionMinor{193};
    long m_nUtcOffset = 0;  // seconds east of UTC, taken at installation (localtime is not signal-safe)
    // Kept here and not on the alternate stack; m_bBusy sees to it that one handler at a time
    // fills it.
    CrashInfo m_info{};
};
CrashState g_crash;

// Serves the thread that calls InstallCrashHandler. Other threads get a heap stack of the same
// size from InstallCrashAltStack.
alignas(16) char g_mainAltStack[kAltStackSize];

// Frees a thread's alternate stack when the thread ends; the stack is switched off first.
struct CAltStack {
    std::unique_ptr<char[]> m_pStack;
    ~CAltStack()
    {
        if (!m_pStack) return;
        stack_t ss{};
        ss.ss_flags = SS_DISABLE;
        sigaltstack(&ss, nullptr);
    }
};
thread_local CAltStack t_altStack;

bool SetAltStack(void* stack, size_t size)
{
    stack_t ss{};
    ss.ss_sp = stack;
    ss.ss_size = size;
    ss.ss_flags = 0;
    return sigaltstack(&ss, nullptr) == 0;
}

// Cuts text that is too long and turns null into an empty string. The terminator is written
// unconditionally, so size must be at least 1.
void CopyText(char* out, size_t size, const char* text)
{
    size_t n = 0;
    if (text)
        while (n + 1 < size && text[n]) {
            out[n] = text[n];
            ++n;
        }
    out[n] = 0;
}

// Unsigned number into text, right to left; returns the start inside buf (which holds 24 bytes).
char* Digits(char* end, unsigned long long v, unsigned base, bool upper)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    *--end = 0;
    // The loop runs at least once, so 0 gives "0". The longest result, a 64-bit value in decimal,
    // takes 20 digits and the terminator.
    do {
        *--end = set[v % base];
        v /= base;
    } while (v);
    return end;
}

// Bounded output for CrashFormatV. Characters beyond the room are dropped and not counted, so the
// count is the length really stored, unlike snprintf's result.
struct COut {
    char* m_p;
    size_t m_nLeft;  // room left, the terminator excluded
    int m_nCount = 0;
    void Put(char c)
    {
        if (m_nLeft) {
            *m_p++ = c;
            --m_nLeft;
            ++m_nCount;
        }
    }
    void Pad(char c, int n)
    {
        while (n-- > 0) Put(c);
    }
};

void FillRegisters(const ucontext_t* uc, CrashRegisters& r)
{
    // On other processors the registers stay zero, and so does the fault address that CrashHandler
    // takes from rip.
    r = CrashRegisters{};
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    r.rax = uint64_t(g[REG_RAX]);
    r.rbx = uint64_t(g[REG_RBX]);
    r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]);
    r.rsi = uint64_t(g[REG_RSI]);
    r.rdi = uint64_t(g[REG_RDI]);
    r.rbp = uint64_t(g[REG_RBP]);
    r.rsp = uint64_t(g[REG_RSP]);
    r.r8 = uint64_t(g[REG_R8]);
    r.r9 = uint64_t(g[REG_R9]);
    r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]);
    r.r12 = uint64_t(g[REG_R12]);
    r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]);
    r.r15 = uint64_t(g[REG_R15]);
    r.rip = uint64_t(g[REG_RIP]);
    r.eflags = uint64_t(g[REG_EFL]);
    // The kernel packs the selectors into 16-bit fields: cs lowest, then gs, then fs. For
    // 0x002B000000000033 this gives cs 0x33, gs 0 and fs 0.
    const uint64_t csgsfs = uint64_t(g[REG_CSGSFS]);
    r.cs = uint16_t(csgsfs);
    r.gs = uint16_t(csgsfs >> 16);
    r.fs = uint16_t(csgsfs >> 32);
    r.err = uint64_t(g[REG_ERR]);
    r.trapno = uint64_t(g[REG_TRAPNO]);
    r.cr2 = uint64_t(g[REG_CR2]);
#else
    (void)uc;
#endif
}

void FillStack(CrashInfo& info)
{
    // The 16 extra entries make room for the handler's own frames, so dropping them does not
    // shorten the reported stack.
    void* pcs[kCrashMaxFrames + 16];
    int n = backtrace(pcs, int(sizeof(pcs) / sizeof(pcs[0])));
    // Drop the handler's own frames: the stack starts at the faulting instruction.
    int first = 0;
    // If no entry equals the faulting address, first stays 0 and the whole trace is kept, handler
    // frames included.
    for (int i = 0; i < n; ++i)
        if (reinterpret_cast<uintptr_t>(pcs[i]) == info.nFaultAddress) {
            first = i;
            break;
        }
    info.nFrames = 0;
    for (int i = first; i < n && info.nFrames < kCrashMaxFrames; ++i) {
        uintptr_t pc = reinterpret_cast<uintptr_t>(pcs[i]);
        // Return addresses point after their call; the call itself is one byte back.
        uintptr_t lookup = i == first ? pc : pc - 1;
        // A call that is the last instruction of a function returns to the start of whatever
        // follows. With a return address of 0x1005 the lookup uses 0x1004, which still lies in the
        // caller; the first frame is the faulting instruction itself and is not shifted.
        CrashModuleAddress& f = info.frames[info.nFrames++];
        GetCrashModuleAddress(lookup, &f);
        // The true address is put back for printing, while the module, segment and symbol offsets
        // still belong to the lookup address.
        f.nAddress = pc;
    }
}

void ChainToPrevious(int sig, siginfo_t* si, void* uc)
{
    struct sigaction prev = g_crash.m_previous[sig];
    // Reinstated before anything else, so that a re-run instruction or a raise below reaches the
    // old action and not this handler again.
    sigaction(sig, &prev, nullptr);
    // The two handler forms share storage in a union, and SA_SIGINFO tells which one is set and
    // how it must be called.
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
        prev.sa_sigaction(sig, si, uc);
        return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        prev.sa_handler(sig);
        return;
    }
    // The default action. A fault raised by the CPU comes again when the instruction re-runs on
    // return; a signal that was sent (abort, kill) is sent again and arrives once the handler ends.
    if (si->si_code <= 0 || sig == SIGABRT) raise(sig);
}

void CrashHandler(int sig, siginfo_t* si, void* ucv)
{
    // One report at a time: a fault inside the report, or a second thread dying meanwhile, goes
    // straight to the previous handler.
    if (g_crash.m_bBusy.exchange(true)) {
        ChainToPrevious(sig, si, ucv);
        return;
    }
    // If the previous handler lets the program go on, the interrupted code must find errno as it
    // left it.
    const int savedErrno = errno;
    CrashInfo& info = g_crash.m_info;
    std::memset(&info, 0, sizeof(info));
    info.nSignal = sig;
    info.nCode = si->si_code;
    info.pszSignalName = CrashSignalName(sig);
    info.pszCodeName = CrashCodeName(sig, si->si_code);
    // Gives "SIGSEGV SEGV_MAPERR" for a known code and plain "SIGSEGV", without a trailing space,
    // for an unknown one.
    CrashFormat(info.szExceptionName, sizeof(info.szExceptionName), "%s%s%s", info.pszSignalName,
                info.pszCodeName[0] ? " " : "", info.pszCodeName);
    FillRegisters(static_cast<const ucontext_t*>(ucv), info.regs);
    info.nFaultAddress = uintptr_t(info.regs.rip);
    const bool memoryFault = sig == SIGSEGV || sig == SIGBUS;
    // For a signal that was sent, such as the one from abort, si_addr holds no address because its
    // storage carries the sender's ids. The fault address stands in for it then, except for
    // SIGSEGV and SIGBUS.
    info.nDataAddress = memoryFault || si->si_code > 0 ? reinterpret_cast<uintptr_t>(si->si_addr) : info.nFaultAddress;
    // Needs the registers and the data address from the steps above, as the stack overflow test
    // compares the two.
    info.dwExceptionCode = CrashExceptionCode(sig, si->si_code, info.nDataAddress, uintptr_t(info.regs.rsp));
    GetCrashModuleAddress(info.nFaultAddress, &info.fault);
    info.nPid = int(getpid());
    info.nTid = int(syscall(SYS_gettid));
    info.nVersionMajor = g_crash.m_nVersionMajor.load();
    info.nVersionMinor = g_crash.m_nVersionMinor.load();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Shifting the UTC seconds, by 3600 for UTC+1 for example, lets CrashFormatTime get the local
    // date by plain division.
    info.nLocalTime = int64_t(now.tv_sec) + g_crash.m_nUtcOffset;
    FillStack(info);

    // An empty path switches the report off; the signal is still passed on below.
    if (g_crash.m_szReportPath[0]) {
        // O_APPEND keeps the earlier reports in the file.
        int fd = open(g_crash.m_szReportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // A null writer selects the default report. The writer only borrows fd, which is
            // synced and closed here.
            CrashWriterProc writer = g_crash.m_pWriter.load();
            (writer ? writer : WriteDefaultCrashReport)(info, fd);
            fsync(fd);
            close(fd);
        }
    }
    errno = savedErrno;
    // The report is out: a previous handler that recovers leaves the next crash to be reported.
    g_crash.m_bBusy = false;
    ChainToPrevious(sig, si, ucv);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d)
{
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. For
    // z = 0 the steps give era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January 1970.
    z += 719468;
    // Rounds toward minus infinity: z = -1 gives era -1. Plain division would give era 0 and make
    // doe, which is unsigned, wrap.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February. These belong to the next
    // calendar year, hence the 1 added to y below.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

// The full path of the executable when `base` is where it is loaded, else null. This library is
// linked into the executable, so one of its own functions tells the executable's base. Filled on
// first use (readlink and dladdr may run in the handler).
const char* MainModulePath(uintptr_t base)
{
    static char s_path[kCrashPathSize];
    static std::atomic<uintptr_t> s_base{0};
    if (!s_base.load()) {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<void*>(&MainModulePath), &self) || !self.dli_fbase) return nullptr;
        // readlink does not terminate its result, so one byte is held back for the zero.
        ssize_t n = readlink("/proc/self/exe", s_path, sizeof(s_path) - 1);
        if (n <= 0) return nullptr;
        s_path[n] = 0;
        // Stored last: a nonzero base tells other callers that the path is complete.
        s_base = reinterpret_cast<uintptr_t>(self.dli_fbase);
    }
    return base == s_base.load() ? s_path : nullptr;
}

// Prints one address in up to four parts. Address 0x401136, in a module at 0x400000 whose second
// loadable segment starts at 0x401000, comes out as "0000000000401136  02:00000136 name+1136",
// followed by the symbol and its offset when one is known.
void PrintModuleLine(int fd, const CrashModuleAddress& a)
{
    CrashPrint(fd, "%016zX  %02X:%08zX %s", size_t(a.nAddress), unsigned(a.nSegment), size_t(a.nSegmentOffset),
               a.szModule);
    if (a.szModule[0]) CrashPrint(fd, "+%zX", size_t(a.nOffset));
    if (a.szSymbol[0]) CrashPrint(fd, " (%s+%zX)", a.szSymbol, size_t(a.nSymbolOffset));
    CrashPrint(fd, "\n");
}

}  // namespace

// Returns a fixed word for an unknown signal and never null, so the result can go straight into a
// format.
const char* CrashSignalName(int signal)
{
    for (const SignalName& s : kSignalNames)
        if (s.nSignal == signal) return s.pszName;
    return "SIGNAL";
}

// An unknown code gives an empty string, not null; CrashHandler looks at its first character.
const char* CrashCodeName(int signal, int code)
{
    // A signal's own codes are small positive numbers; the shared ones (sent, queued, kernel) never
    // collide with them.
    for (const CodeEntry& c : kCodes)
        if (c.nCode == code && (c.nSignal == signal || c.nSignal == 0)) return c.pszName;
    return "";
}

DWORD CrashExceptionCode(int signal, int code, uintptr_t dataAddress, uintptr_t stackPointer)
{
    // A fault just below the stack pointer is the stack's guard page.
    if (signal == SIGSEGV && code > 0 && dataAddress < stackPointer + kStackOverflowReach &&
        dataAddress + kStackOverflowReach > stackPointer)
        return 0xC00000FD;
    if (code > 0)
        for (const CodeEntry& c : kCodes)
            if (c.nSignal == signal && c.nCode == code) return c.dwException;
    // Reached for sent signals and for codes without a row of this signal. SI_KERNEL is positive
    // but has a signal 0 row, so a SIGSEGV carrying it gets 0xC0000005 here.
    for (const DefaultException& d : kDefaultExceptions)
        if (d.nSignal == signal) return d.dwException;
    return 0;
}

// On FALSE only nAddress is filled and the rest is zero. TRUE means the module was found; the
// symbol may still be empty, and nSegment is 0 when no loadable segment holds the address.
BOOL GetCrashModuleAddress(uintptr_t address, CrashModuleAddress* out)
{
    if (!out) return FALSE;
    std::memset(out, 0, sizeof(*out));
    out->nAddress = address;
    Dl_info dl{};
    if (!address || !dladdr(reinterpret_cast<void*>(address), &dl) || !dl.dli_fbase) return FALSE;
    out->nModuleBase = reinterpret_cast<uintptr_t>(dl.dli_fbase);
    // The executable's own name comes as it was started ("./quelmar"); its full path is better.
    const char* exe = MainModulePath(out->nModuleBase);
    CopyText(out->szModule, sizeof(out->szModule), exe ? exe : dl.dli_fname);
    out->nOffset = address - out->nModuleBase;
    if (dl.dli_sname && dl.dli_saddr) {
        CopyText(out->szSymbol, sizeof(out->szSymbol), dl.dli_sname);
        out->nSymbolOffset = address - reinterpret_cast<uintptr_t>(dl.dli_saddr);
    }
    // The module's ELF header and program headers are mapped at its base: find the loadable
    // segment holding the address. A position-dependent executable is linked at its base.
    const auto* eh = reinterpret_cast<const ElfW(Ehdr)*>(dl.dli_fbase);
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_phentsize != sizeof(ElfW(Phdr))) return TRUE;
    // In a position-independent module p_vaddr counts from the base: base 0x555555554000 and
    // p_vaddr 0x1000 give a start of 0x555555555000.
    const uintptr_t bias = eh->e_type == ET_EXEC ? 0 : out->nModuleBase;
    const auto* ph = reinterpret_cast<const ElfW(Phdr)*>(out->nModuleBase + eh->e_phoff);
    int load = 0;
    for (int i = 0; i < eh->e_phnum; ++i) {
        if (ph[i].p_type != PT_LOAD) continue;
        // Only loadable segments are numbered, starting at 1, so the number is not the index in
        // the program header table.
        ++load;
        const uintptr_t start = bias + ph[i].p_vaddr;
        if (address >= start && address < start + ph[i].p_memsz) {
            out->nSegment = load;
            out->nSegmentOffset = address - start;
            break;
        }
    }
    return TRUE;
}

// A small printf for use inside the handler. It knows the flags '-' and '0', a width, the length
// letters and d, i, u, x, X, p, c, s and %; a precision limits only %s. The result is cut to fit
// and terminated, and the return value is the stored length. A null buffer or zero size gives 0.
int CrashFormatV(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0) return 0;
    COut out{buffer, size - 1};
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        bool left = false, zero = false;
        for (;; ++p) {
            if (*p == '-') left = true;
            else if (*p == '0') zero = true;
            else break;
        }
        int width = 0, precision = -1;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        if (*p == '.') {
            precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        int longs = 0;  // 0 int, 1 long, 2 long long, 3 size_t/intmax
        bool narrow = false;
        for (;; ++p) {
            if (*p == 'l') ++longs;
            else if (*p == 'z' || *p == 'j') longs = 3;
            else if (*p == 'h') narrow = true;
            else break;
        }
        char digits[24];
        const char* text = nullptr;
        int textLen = 0;
        char sign = 0;
        switch (*p) {
        case 'd':
        case 'i': {
            long long v = longs == 0 ? va_arg(args, int) : longs == 1 ? va_arg(args, long) : va_arg(args, long long);
            // A short arrives promoted to int, so it is read as int above and cut back here.
            if (narrow) v = short(v);
            // Negating in unsigned arithmetic also works for the smallest long long, whose
            // magnitude 9223372036854775808 does not fit the signed type.
            unsigned long long mag = v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v;
            if (v < 0) sign = '-';
            text = Digits(digits + sizeof(digits), mag, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'p': {
            unsigned long long v;
            if (*p == 'p') v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            else if (longs == 0) v = va_arg(args, unsigned);
            else if (longs == 1) v = va_arg(args, unsigned long);
            else v = va_arg(args, unsigned long long);
            if (narrow && *p != 'p') v = (unsigned short)v;
            text = Digits(digits + sizeof(digits), v, *p == 'u' ? 10 : 16, *p == 'X');
            if (*p == 'p') {
                out.Put('0');
                out.Put('x');
            }
            break;
        }
        case 'c':
            digits[0] = char(va_arg(args, int));
            digits[1] = 0;
            text = digits;
            break;
        case 's':
            text = va_arg(args, const char*);
            if (!text) text = "(null)";
            break;
        case '%':
            out.Put('%');
            continue;
        case 0:
            // Steps back so that the loop's own increment lands on the terminator; otherwise the
            // scan would go on past the end of the format.
            --p;  // a lone '%' at the end
            continue;
        // An unknown conversion is copied as it stands and takes no argument, so later conversions
        // would read the wrong ones. Floating-point formats fall in here.
        default:
            out.Put('%');
            out.Put(*p);
            continue;
        }
        while (text[textLen] && (*p != 's' || precision < 0 || textLen < precision)) ++textLen;
        const int len = textLen + (sign ? 1 : 0);
        // '-' wins over '0', and text is never padded with zeros.
        const bool zeroPad = zero && !left && *p != 's' && *p != 'c';
        if (!left && !zeroPad) out.Pad(' ', width - len);
        // The sign goes after padding spaces but before padding zeros: -42 gives "   -42" for %6d
        // and "-00042" for %06d.
        if (sign) out.Put(sign);
        if (zeroPad) out.Pad('0', width - len);
        for (int i = 0; i < textLen; ++i) out.Put(text[i]);
        if (left) out.Pad(' ', width - len);
    }
    *out.m_p = 0;
    return out.m_nCount;
}

int CrashFormat(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = CrashFormatV(buffer, size, format, args);
    va_end(args);
    return n;
}

// Formats into a stack buffer of kCrashPrintSize bytes, so longer text is cut, and writes it out
// at once. Returns the number of bytes written, which falls short when a write fails.
int CrashPrint(int fd, const char* format, ...)
{
    char line[kCrashPrintSize];
    va_list args;
    va_start(args, format);
    const int n = CrashFormatV(line, sizeof(line), format, args);
    va_end(args);
    int done = 0;
    while (done < n) {
        // write may take only part of the text or be interrupted by a signal. Both continue from
        // where it stopped; another error or a zero result ends the loop.
        ssize_t w = write(fd, line + done, size_t(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += int(w);
    }
    return done;
}

// Both buffers must hold 9 bytes, 8 characters and the terminator.
void CrashFormatTime(int64_t localTime, char* date9, char* time9)
{
    int64_t days = localTime / 86400, secs = localTime % 86400;
    // The remainder of a negative time is negative. For -1 this turns day 0, second -1 into day
    // -1, second 86399, which prints as 12/31/69 and 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    CrashFormat(date9, 9, "%02u/%02u/%02u", m, d, unsigned(((y % 100) + 100) % 100));
    CrashFormat(time9, 9, "%02u:%02u:%02u", unsigned(secs / 3600), unsigned(secs / 60 % 60), unsigned(secs % 60));
}

// Each part is written as soon as it is formatted, so whatever was printed before a failure is
// already in the file.
void WriteDefaultCrashReport(const CrashInfo& info, int fd)
{
    char date[9], time[9];
    CrashFormatTime(info.nLocalTime, date, time);
    CrashPrint(fd, "\n\n\n==================   logged at %s, %s    ==========================\n\n", date, time);
    CrashPrint(fd, "Client Version: %d.%d\n", info.nVersionMajor, info.nVersionMinor);
    CrashPrint(fd, "Exception code: %08X %s\n", info.dwExceptionCode, info.szExceptionName);
    CrashPrint(fd, "Fault address:  ");
    PrintModuleLine(fd, info.fault);
    CrashPrint(fd, "Data address:   %016zX\n", size_t(info.nDataAddress));
    CrashPrint(fd, "Process %d, thread %d\n", info.nPid, info.nTid);
    const CrashRegisters& r = info.regs;
    CrashPrint(fd, "\nRegisters:\n");
    CrashPrint(fd, "RAX:%016lX RBX:%016lX RCX:%016lX RDX:%016lX\n", r.rax, r.rbx, r.rcx, r.rdx);
    CrashPrint(fd, "RSI:%016lX RDI:%016lX RBP:%016lX RSP:%016lX\n", r.rsi, r.rdi, r.rbp, r.rsp);
    CrashPrint(fd, "R8: %016lX R9: %016lX R10:%016lX R11:%016lX\n", r.r8, r.r9, r.r10, r.r11);
    CrashPrint(fd, "R12:%016lX R13:%016lX R14:%016lX R15:%016lX\n", r.r12, r.r13, r.r14, r.r15);
    CrashPrint(fd, "CS:RIP:%04X:%016lX  FS:%04X  GS:%04X\n", unsigned(r.cs), r.rip, unsigned(r.fs), unsigned(r.gs));
    CrashPrint(fd, "Flags:%08lX  Trap:%lu  Error:%lX  CR2:%016lX\n", r.eflags, r.trapno, r.err, r.cr2);
    CrashPrint(fd, "\nCall stack:\nAddress           Logical addr  Module\n");
    for (int i = 0; i < info.nFrames; ++i) PrintModuleLine(fd, info.frames[i]);
    CrashPrint(fd, "\n");
}

// An alternate stack belongs to one thread, so each further thread that is to survive a stack
// overflow long enough to report it must call this itself. Repeated calls on a thread do nothing.
BOOL InstallCrashAltStack()
{
    if (t_altStack.m_pStack) return TRUE;
    std::unique_ptr<char[]> stack(new (std::nothrow) char[kAltStackSize]);
    if (!stack || !SetAltStack(stack.get(), kAltStackSize)) return FALSE;
    // Ownership moves only once the kernel has accepted the stack; on failure the local pointer
    // frees it.
    t_altStack.m_pStack = std::move(stack);
    return TRUE;
}

// Turns "/opt/app" into "/opt/app.RPT". An empty path stays empty, which means no report.
std::string CrashReportPathFor(const std::string& executablePath)
{
    return executablePath.empty() ? std::string() : executablePath + ".RPT";
}

const char* CrashReportPath()
{
    return g_crash.m_szReportPath;
}

void SetCrashReportPath(const char* path)
{
    // A path that does not fit writes no report rather than one somewhere else.
    if (!path || std::strlen(path) >= kCrashPathSize) {
        g_crash.m_szReportPath[0] = 0;
        return;
    }
    CopyText(g_crash.m_szReportPath, kCrashPathSize, path);
}

void SetCrashVersion(int major, int minor)
{
    g_crash.m_nVersionMajor = major;
    g_crash.m_nVersionMinor = minor;
}

// A later call while installed only swaps the writer. The first one sets the report path itself,
// so SetCrashReportPath has effect only when called afterwards.
BOOL InstallCrashHandler(CrashWriterProc writer)
{
    g_crash.m_pWriter = writer;
    if (g_crash.m_bInstalled) return TRUE;

    char exe[kCrashPathSize];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    // A failed readlink leaves an empty name and so an empty report path.
    exe[n > 0 ? n : 0] = 0;
    SetCrashReportPath(CrashReportPathFor(exe).c_str());

    time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local)) g_crash.m_nUtcOffset = local.tm_gmtoff;
    // The first backtrace loads the unwinder; that must not happen inside the handler.
    void* warm[4];
    backtrace(warm, 4);
    // Called for its side effect: base 0 matches no module, but the executable's path and base are
    // now cached before any crash.
    MainModulePath(0);

    if (!SetAltStack(g_mainAltStack, sizeof(g_mainAltStack))) return FALSE;
    struct sigaction sa{};
    sa.sa_sigaction = CrashHandler;
    // SA_ONSTACK moves the handler to the alternate stack, without which a stack overflow would
    // leave it no room to run. SA_SIGINFO brings the signal details and the register context.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Blocks other signals on the crashing thread, so that one sent meanwhile does not interrupt
    // the report.
    sigfillset(&sa.sa_mask);
    for (int sig : kFatalSignals)
        if (sigaction(sig, &sa, &g_crash.m_previous[sig]) != 0) return FALSE;
    g_crash.m_bInstalled = true;
    return TRUE;
}

// Puts back the actions saved at installation and allows a new installation. The alternate stacks
// stay in place.
void RemoveCrashHandler()
{
    if (!g_crash.m_bInstalled) return;
    for (int sig : kFatalSignals) sigaction(sig, &g_crash.m_previous[sig], nullptr);
    g_crash.m_bInstalled = false;
}
