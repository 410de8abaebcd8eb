/*
 * Checks waits on events, threads and a critical section by comparing three views of the same
 * object: the wait result, the return value of the call, and the readiness of the event's
 * descriptor. Waits can consume a signal while polling the descriptor does not, so the order of
 * checks inside a test matters. Threads started here share locals by reference and are held back
 * by events, which makes the outcome depend on signals rather than on scheduling. Short sleeps
 * only give a wrong wake-up time to show itself.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Polls with a zero timeout and reads nothing, so an auto-reset event is still signalled
// afterwards. A wait used for the same question would take the signal.
bool FdReadable(HANDLE h)
{
    pollfd p{EventFd(h), POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(SyncTest, ManualAndAutoResetEvents)
{
    struct Case {
        BOOL bManual, bInitial;
        DWORD firstWait, secondWait;
    };
    const Case cases[] = {
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},   // manual stays signalled
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},   // auto is reset by the wait that took it
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.bManual << " initial " << c.bInitial);
        HANDLE ev = CreateEvent(c.bManual, c.bInitial);
        ASSERT_NE(ev, nullptr);
        // Comes before the first wait, which would already have reset an auto-reset event.
        EXPECT_EQ(FdReadable(ev), c.bInitial != FALSE);
        EXPECT_EQ(WaitForSingleObject(ev, 0), c.firstWait);
        EXPECT_EQ(WaitForSingleObject(ev, 0), c.secondWait);
        // secondWait also tells the final state: only the manual event that began signalled is
        // still readable, the other three are not.
        EXPECT_EQ(FdReadable(ev), c.secondWait == WAIT_OBJECT_0);

        // Setting twice is still one signal; a reset clears it for either kind.
        EXPECT_TRUE(SetEvent(ev));
        EXPECT_TRUE(SetEvent(ev));
        EXPECT_TRUE(FdReadable(ev));
        EXPECT_TRUE(ResetEvent(ev));
        EXPECT_FALSE(FdReadable(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        // The ResetEvent above hid whether two sets were counted. Here two sets are followed by
        // two waits, and the second must time out.
        if (!c.bManual) {
            SetEvent(ev);
            SetEvent(ev);
            EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
            EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        }
        EXPECT_TRUE(CloseHandle(ev));
    }
}

TEST(SyncTest, WaitAnyTakesOnlyTheSatisfyingEvent)
{
    HANDLE hs[3] = {CreateEvent(TRUE, FALSE), CreateEvent(FALSE, TRUE), CreateEvent(FALSE, TRUE)};
    // Index 0 is not signalled, so the first signalled one is index 1, and the result carries that
    // index as an offset.
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(FdReadable(hs[2]));  // the later auto-reset event is left signalled
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 10), WAIT_TIMEOUT);
    SetEvent(hs[0]);
    SetEvent(hs[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0);  // lowest index wins
    // The manual event at index 0 is not consumed, so it satisfies the same wait again and index 2
    // is never reached.
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(FdReadable(hs[2]));
    for (HANDLE h : hs) CloseHandle(h);
}

TEST(SyncTest, WaitAllNeedsEveryObjectAndTakesTheAutoResetOnes)
{
    HANDLE hs[3] = {CreateEvent(FALSE, TRUE), CreateEvent(TRUE, TRUE), CreateEvent(FALSE, FALSE)};
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(FdReadable(hs[0]));  // a failed wait-all takes nothing
    // The lambda uses hs by reference, so the join below has to come before the handles are
    // closed.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(hs[2]);
    });
    // Only hs[2] was missing. The 5000 ms limit is far above the setter's 20 ms, so a slow machine
    // does not fail the test.
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 5000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(FdReadable(hs[0]));
    EXPECT_TRUE(FdReadable(hs[1]));
    EXPECT_FALSE(FdReadable(hs[2]));
    for (HANDLE h : hs) CloseHandle(h);
}

TEST(SyncTest, TimedWaitLastsAtLeastItsTimeout)
{
    HANDLE ev = CreateEvent(TRUE, FALSE);
    // Taken before the wait starts, so the measured span covers the whole wait.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 30), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    CloseHandle(ev);
}

TEST(SyncTest, ThreadJoinWithTimeout)
{
    HANDLE go = CreateEvent(TRUE, FALSE);
    std::atomic<int> ran{0};
    // The thread uses go and ran by reference. The infinite wait on th below is what keeps both
    // alive until it has finished.
    HANDLE th = CreateThread([&] {
        WaitForSingleObject(go, INFINITE);
        ran = 1;
    });
    ASSERT_NE(th, nullptr);
    EXPECT_EQ(WaitForSingleObject(th, 20), WAIT_TIMEOUT);
    EXPECT_FALSE(FdReadable(th));
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(th, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(WaitForSingleObject(th, 0), WAIT_OBJECT_0);  // an ended thread stays signalled
    HANDLE both[2] = {go, th};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(th));
    CloseHandle(go);
}

TEST(SyncTest, OneSetReleasesOneWaiterOfAnAutoResetEvent)
{
    HANDLE ev = CreateEvent(FALSE, FALSE);
    std::atomic<int> woken{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(CreateThread([&] {
            // The limit lets a thread that is never woken end by itself, leaving woken short
            // instead of hanging the test.
            if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0) ++woken;
        }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetEvent(ev);
    // Gives the first waiter up to about a second to count itself. The 50 ms after it is the time
    // in which a second, wrongly released waiter would show.
    for (int i = 0; i < 1000 && woken.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(woken.load(), 1);
    for (int i = 1; i < 4; ++i) {
        // Waits for the count to move before setting again, because two sets with no wait between
        // them would merge into one signal and leave a thread asleep.
        int before = woken.load();
        SetEvent(ev);
        for (int j = 0; j < 1000 && woken.load() == before; ++j)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(woken.load(), 4);
    for (HANDLE h : threads) CloseHandle(h);
    CloseHandle(ev);
}

TEST(SyncTest, ClosingARunningThreadLeavesItRunning)
{
    HANDLE go = CreateEvent(TRUE, FALSE);
    HANDLE done = CreateEvent(TRUE, FALSE);
    HANDLE th = CreateThread([&] {
        WaitForSingleObject(go, INFINITE);
        SetEvent(done);
    });
    // go is not set yet, so the thread cannot have finished when its handle is closed.
    EXPECT_TRUE(CloseHandle(th));
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    CloseHandle(go);
    CloseHandle(done);
}

TEST(SyncTest, BadArguments)
{
    // Signalled on purpose: a valid wait on it would succeed at once, so WAIT_FAILED can only come
    // from the arguments.
    HANDLE ev = CreateEvent(TRUE, TRUE);
    HANDLE withNull[2] = {ev, nullptr};
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, ev);
    EXPECT_EQ(WaitForMultipleObjects(0, withNull, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, withNull, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(DWORD(tooMany.size()), tooMany.data(), FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(ResetEvent(nullptr));
    EXPECT_EQ(EventFd(nullptr), -1);
    EXPECT_EQ(CreateThread(nullptr), nullptr);
    EXPECT_FALSE(CloseHandle(nullptr));
    CloseHandle(ev);
}

TEST(SyncTest, CriticalSectionIsRecursive)
{
    CCriticalSection cs;
    CAutoLock outer(cs);
    {
        CAutoLock inner(cs);
        // Third level of the lock on this thread. TryLock has no guard object, so it needs its own
        // Unlock.
        EXPECT_TRUE(cs.TryLock());
        cs.Unlock();
    }
    bool bOther = true;
    // The inner levels are released but outer still holds the lock, so another thread must be
    // refused. bOther starts true so that only a real refusal makes it false.
    std::thread([&] { bOther = cs.TryLock(); }).join();
    EXPECT_FALSE(bOther);
}

}  // namespace
