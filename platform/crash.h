#pragma once
// Crash reports. Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are caught on an
// alternate stack; the handler gathers what a report needs into static storage, appends one report
// to the report file through the installed writer, then hands the signal to the handler that was
// there before (by default the process then dies of the signal).
//
// Everything a writer receives and every helper here that is marked so is async-signal-safe: no
// allocation, no locks, no stdio; output goes straight to the file descriptor.

#include "platform/wintypes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kCrashMaxFrames = 64;
constexpr size_t kCrashPathSize = 4096;
constexpr size_t kCrashPrintSize = 1024;  // one CrashPrint line at most

// Where a code address lies: the module (executable or shared library) that maps it, the offset
// from the module's load base, the loadable segment (1-based, the counterpart of a section number)
// and the offset inside it, and the nearest exported symbol when the module exports one.
struct CrashModuleAddress {
    uintptr_t nAddress;
    char szModule[512];  // empty when no module maps the address
    uintptr_t nModuleBase;
    uintptr_t nOffset;
    int nSegment;  // 0 when outside every loadable segment
    uintptr_t nSegmentOffset;
    char szSymbol[256];  // empty when not known
    uintptr_t nSymbolOffset;
};

// x86-64 general registers of the faulting thread (all zero on other machines).
struct CrashRegisters {
    uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip, eflags;
    uint16_t cs, gs, fs;
    uint64_t err, trapno, cr2;
};

struct CrashInfo {
    int nSignal;
    int nCode;                  // si_code
    const char* pszSignalName;  // "SIGSEGV"
    const char* pszCodeName;    // "SEGV_MAPERR"; "" when the code has no name
    char szExceptionName[64];   // signal and code: "SIGSEGV SEGV_MAPERR"
    DWORD dwExceptionCode;      // the matching exception code: 0xC0000005 for an access violation
    uintptr_t nFaultAddress;    // the instruction
    uintptr_t nDataAddress;     // si_addr: the memory touched (SIGSEGV, SIGBUS), else the instruction
    CrashModuleAddress fault;   // where the instruction lies
    CrashRegisters regs;
    int nPid, nTid;
    int nVersionMajor, nVersionMinor;
    int64_t nLocalTime;         // seconds since 1970 in local time (for CrashFormatTime)
    int nFrames;                // the stack, innermost first, starting at the faulting frame
    CrashModuleAddress frames[kCrashMaxFrames];
};

// Writes one report onto `fd` (opened for appending). Runs inside the signal handler.
typedef void (*CrashWriterProc)(const CrashInfo& info, int fd);

// Installs the handler for the fatal signals (keeping each one's previous action), an alternate
// stack for the calling thread, and the report path <executable path>.RPT. `writer` null uses
// WriteDefaultCrashReport. A second call replaces the writer only.
BOOL InstallCrashHandler(CrashWriterProc writer = nullptr);
// Puts the previous actions back (process exit).
void RemoveCrashHandler();
// An alternate stack for the calling thread, so a stack overflow on that thread is reported too; it
// is freed when the thread ends. InstallCrashHandler covers the thread that calls it; other
// threads call this first thing.
BOOL InstallCrashAltStack();

// The report path: the executable's path with ".RPT" appended (executables here have no extension
// to replace). Set another path, or "" for no report at all.
std::string CrashReportPathFor(const std::string& executablePath);
const char* CrashReportPath();
void SetCrashReportPath(const char* path);
void SetCrashVersion(int major, int minor);

// The matching exception code and the names of a signal and its code (async-signal-safe).
DWORD CrashExceptionCode(int signal, int code, uintptr_t dataAddress, uintptr_t stackPointer);
const char* CrashSignalName(int signal);
const char* CrashCodeName(int signal, int code);
// Module, segment and symbol of an address (async-signal-safe in practice: dladdr and reading the
// module's own program headers). FALSE when no module maps it.
BOOL GetCrashModuleAddress(uintptr_t address, CrashModuleAddress* out);

// printf-style formatting without the C library, for writers: %d %i %u %x %X %p %s %hs %c %%, with
// '-', '0', a width, a precision for strings, and the h/l/ll/z/j size prefixes. Always terminates;
// output beyond `size` is cut. Result: the characters stored.
int CrashFormatV(char* buffer, size_t size, const char* format, va_list args);
int CrashFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats at most kCrashPrintSize bytes and writes them all to fd. Result: bytes written.
int CrashPrint(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "mm/dd/yy" and "hh:mm:ss" of CrashInfo::nLocalTime.
void CrashFormatTime(int64_t localTime, char* date9, char* time9);

// The layer's report: the header line with date and time, version, exception, fault address,
// registers and the call stack with modules, offsets and symbols.
void WriteDefaultCrashReport(const CrashInfo& info, int fd);
