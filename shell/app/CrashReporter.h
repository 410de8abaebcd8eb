#pragma once
// The crash report: one static object installs the fatal-signal handler before WinMain runs; a
// crash appends a report (time, client version, exception, fault address, registers, call stack)
// to the file next to the executable, then the previous handler runs.

#include "platform/crash.h"

class CCrashReporter {
public:
    CCrashReporter() { Install(); }
    // Process exit: the previous handlers come back, and a key hook shutdown left is removed.
    ~CCrashReporter();
    CCrashReporter(const CCrashReporter&) = delete;
    CCrashReporter& operator=(const CCrashReporter&) = delete;

    static void Install();
    // Runs inside the signal handler: only async-signal-safe calls.
    static void WriteReport(const CrashInfo& info, int fd);
    // The status name of an exception code; null for a code without one.
    static const char* ExceptionName(DWORD dwCode);
};
