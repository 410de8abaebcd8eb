/*
 * Gives Win32-style tick, sleep and local-time calls on top of POSIX clocks, with process-wide
 * overrides for tests. The tick override is two atomics, so readers take no lock; the local time
 * has many fields and is guarded by a mutex. Sleep ignores the overrides and waits in real time.
 */
#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

namespace {
std::atomic<bool> g_bTestClock{false};
std::atomic<DWORD> g_dwTestTicks{0};
std::mutex g_localMutex;
bool g_bTestLocal = false;
SYSTEMTIME g_testLocal{};
}

DWORD GetTickCount()
{
    if (g_bTestClock.load()) return g_dwTestTicks.load();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast keeps the low 32 bits, so the count runs from 4294967295 back to 0 about every 49.7
    // days.
    return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

DWORD timeGetTime()
{
    return GetTickCount();
}

void Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void GetLocalTime(SYSTEMTIME* st)
{
    {
        std::lock_guard<std::mutex> lock(g_localMutex);
        if (g_bTestLocal) {
            *st = g_testLocal;
            return;
        }
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    st->wYear = WORD(t.tm_year + 1900);
    st->wMonth = WORD(t.tm_mon + 1);
    st->wDayOfWeek = WORD(t.tm_wday);
    st->wDay = WORD(t.tm_mday);
    st->wHour = WORD(t.tm_hour);
    st->wMinute = WORD(t.tm_min);
    st->wSecond = WORD(t.tm_sec);
    st->wMilliseconds = WORD(ts.tv_nsec / 1000000);
}

void SetTestClock(DWORD ms)
{
    // The value goes in before the flag, so a reader that sees the flag set cannot pick up an
    // older tick.
    g_dwTestTicks.store(ms);
    g_bTestClock.store(true);
}

void AdvanceTestClock(DWORD ms)
{
    g_dwTestTicks.fetch_add(ms);
}

void SetTestLocalTime(const SYSTEMTIME& st)
{
    std::lock_guard<std::mutex> lock(g_localMutex);
    g_testLocal = st;
    g_bTestLocal = true;
}

void ClearTestClock()
{
    g_bTestClock.store(false);
    std::lock_guard<std::mutex> lock(g_localMutex);
    g_bTestLocal = false;
}

bool IsTestClock()
{
    return g_bTestClock.load();
}
