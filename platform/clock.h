#pragma once
// Millisecond clock (wrapping 32-bit), sleep and local time, with a settable test clock.

#include "platform/wintypes.h"

DWORD GetTickCount();
DWORD timeGetTime();
void Sleep(DWORD ms);
void GetLocalTime(SYSTEMTIME* st);

// Test clock: while set, GetTickCount/timeGetTime return the test value (and timers use it) and
// GetLocalTime returns the test local time when one was given.
void SetTestClock(DWORD ms);
void AdvanceTestClock(DWORD ms);
void SetTestLocalTime(const SYSTEMTIME& st);
void ClearTestClock();
bool IsTestClock();
