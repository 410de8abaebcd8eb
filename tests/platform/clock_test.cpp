#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Restores the real clock even when an assertion ends the test early.
struct TestClockGuard {
    ~TestClockGuard() { ClearTestClock(); }
};

TEST(ClockTest, TestClockDrivesBothTickCountsAndWraps)
{
    TestClockGuard guard;
    SetTestClock(0xFFFFFF00u);
    EXPECT_TRUE(IsTestClock());
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFF00u);
    AdvanceTestClock(0x100 + 5);
    EXPECT_EQ(GetTickCount(), 5u);  // 32-bit wrap; callers subtract with wrapping arithmetic
    EXPECT_EQ(DWORD(GetTickCount() - 0xFFFFFF00u), 0x105u);
    Sleep(1);  // a real sleep does not move the test clock
    EXPECT_EQ(timeGetTime(), 5u);
}

TEST(ClockTest, TestLocalTimeAndRestore)
{
    TestClockGuard guard;
    const SYSTEMTIME st{2024, 2, 4, 29, 23, 59, 58, 999};
    SetTestClock(1000);
    SetTestLocalTime(st);
    SYSTEMTIME got{};
    GetLocalTime(&got);
    EXPECT_EQ(got.wYear, 2024);
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDayOfWeek, 4);
    EXPECT_EQ(got.wDay, 29);
    EXPECT_EQ(got.wHour, 23);
    EXPECT_EQ(got.wMinute, 59);
    EXPECT_EQ(got.wSecond, 58);
    EXPECT_EQ(got.wMilliseconds, 999);

    ClearTestClock();
    EXPECT_FALSE(IsTestClock());
    DWORD a = GetTickCount();
    Sleep(5);
    EXPECT_GE(DWORD(GetTickCount() - a), 5u);  // monotonic, in milliseconds

    time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    GetLocalTime(&got);
    EXPECT_EQ(got.wYear, t.tm_year + 1900);
    EXPECT_GE(got.wMonth, 1);
    EXPECT_LE(got.wMonth, 12);
    EXPECT_LT(got.wMilliseconds, 1000);
}

}  // namespace
