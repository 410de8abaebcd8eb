#include "platform/sync.h"

#include "platform/crash.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// The thread sanitizer does not see an eventfd poll as synchronisation: a signal releases the
// handle and a satisfied wait acquires it, so what happened before SetEvent is seen after the wait.
#define SYNC_RELEASE(p) __tsan_release(const_cast<void*>(static_cast<const void*>(p)))
#define SYNC_ACQUIRE(p) __tsan_acquire(const_cast<void*>(static_cast<const void*>(p)))
#else
#define SYNC_RELEASE(p) (void)(p)
#define SYNC_ACQUIRE(p) (void)(p)
#endif

// Every handle owns one eventfd whose counter is non-zero while the object is signalled: an event
// between SetEvent and its reset, a thread once its function has returned. Waits poll the fds.
struct HANDLE__ {
    virtual ~HANDLE__() = default;
    virtual int Fd() const = 0;
    virtual bool IsAutoReset() const { return false; }
    virtual void OnWaitSatisfied() {}
};

namespace {

class CEventFd {
public:
    CEventFd() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~CEventFd()
    {
        // A signal still writing (its waiter woke and closed the handle at once) finishes first, so
        // its write can never reach a descriptor number that is reused meanwhile.
        { std::lock_guard<std::mutex> lock(m_signalMutex); }
        if (m_fd >= 0) close(m_fd);
    }
    CEventFd(const CEventFd&) = delete;
    CEventFd& operator=(const CEventFd&) = delete;

    int Fd() const { return m_fd; }
    bool Signal() const
    {
        std::lock_guard<std::mutex> lock(m_signalMutex);
        SYNC_RELEASE(this);
        uint64_t one = 1;
        // EAGAIN means the counter is saturated: it is signalled already.
        return write(m_fd, &one, sizeof(one)) == sizeof(one) || errno == EAGAIN;
    }
    // Takes the signal; true when this caller was the one to take it.
    bool Take() const
    {
        uint64_t value = 0;
        bool bTaken = read(m_fd, &value, sizeof(value)) == sizeof(value);
        if (bTaken) SYNC_ACQUIRE(this);
        return bTaken;
    }
    bool IsSignalled() const
    {
        pollfd p{m_fd, POLLIN, 0};
        bool bSignalled = poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
        if (bSignalled) SYNC_ACQUIRE(this);
        return bSignalled;
    }
    // A wait saw the descriptor readable.
    void Acquired() const { SYNC_ACQUIRE(this); }

private:
    int m_fd;
    mutable std::mutex m_signalMutex;
};

class CEvent final : public HANDLE__ {
public:
    explicit CEvent(bool bManualReset) : m_bManualReset(bManualReset) {}
    int Fd() const override { return m_fd.Fd(); }
    bool IsAutoReset() const override { return !m_bManualReset; }
    void OnWaitSatisfied() override { m_fd.Acquired(); }
    bool Valid() const { return m_fd.Fd() >= 0; }
    bool Set() { return m_fd.Signal(); }
    void Reset() { m_fd.Take(); }
    bool Take() { return m_fd.Take(); }

private:
    CEventFd m_fd;
    bool m_bManualReset;
};

// Shared with the running thread, which may outlive its handle (CloseHandle does not stop it).
struct ThreadState {
    CEventFd m_done;
};

class CThread final : public HANDLE__ {
public:
    CThread() : m_pState(std::make_shared<ThreadState>()) {}
    void Start(std::function<void()> fn)
    {
        m_thread = std::thread([state = m_pState, fn = std::move(fn)] {
            InstallCrashAltStack();  // a fault on this thread still gets its report
            fn();
            state->m_done.Signal();
        });
    }
    ~CThread() override
    {
        std::lock_guard<std::mutex> lock(m_joinMutex);
        if (!m_thread.joinable()) return;
        if (m_pState->m_done.IsSignalled())
            m_thread.join();
        else
            m_thread.detach();
    }
    int Fd() const override { return m_pState->m_done.Fd(); }
    void OnWaitSatisfied() override
    {
        // The function has returned; joining only waits for the thread's own exit.
        std::lock_guard<std::mutex> lock(m_joinMutex);
        if (m_thread.joinable()) m_thread.join();
    }
    bool Valid() const { return m_pState->m_done.Fd() >= 0; }

private:
    std::shared_ptr<ThreadState> m_pState;
    std::mutex m_joinMutex;
    std::thread m_thread;
};

// Serialises wait-all takes of auto-reset events, so two such waiters cannot each take half.
std::mutex g_waitAllMutex;

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline for poll (-1 for no deadline).
int PollTimeout(bool bInfinite, Clock::time_point deadline)
{
    if (bInfinite) return -1;
    // Rounded up, so a wait never ends early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
}

bool PollReadable(std::vector<pollfd>& fds, int timeout)
{
    for (auto& p : fds) p.revents = 0;
    int r;
    do {
        r = poll(fds.data(), fds.size(), timeout);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return false;
    // A closed or broken descriptor would otherwise wake the wait again and again.
    for (const auto& p : fds)
        if (p.revents & (POLLNVAL | POLLERR)) return false;
    return true;
}

// Wait any: the lowest signalled index wins; an auto-reset event must be taken, and another
// waiter may take it first, so the wait goes on until one is taken.
DWORD TryAny(const std::vector<HANDLE>& hs, const std::vector<pollfd>& fds)
{
    for (size_t i = 0; i < hs.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        if (hs[i]->IsAutoReset()) {
            if (!static_cast<CEvent*>(hs[i])->Take()) continue;
        } else {
            hs[i]->OnWaitSatisfied();
        }
        return WAIT_OBJECT_0 + DWORD(i);
    }
    return WAIT_TIMEOUT;
}

// Wait all: every object signalled at once; then every auto-reset event among them is taken.
bool TryAll(const std::vector<HANDLE>& hs, const std::vector<pollfd>& fds)
{
    for (const auto& p : fds)
        if (!(p.revents & POLLIN)) return false;
    std::lock_guard<std::mutex> lock(g_waitAllMutex);
    std::vector<CEvent*> taken;
    for (HANDLE h : hs) {
        if (!h->IsAutoReset()) continue;
        auto* ev = static_cast<CEvent*>(h);
        bool bAlready = false;
        for (CEvent* t : taken) bAlready = bAlready || t == ev;
        if (bAlready) continue;
        if (!ev->Take()) {
            // A single-object waiter took one first: give back what was taken and wait again.
            for (CEvent* t : taken) t->Set();
            return false;
        }
        taken.push_back(ev);
    }
    for (HANDLE h : hs)
        if (!h->IsAutoReset()) h->OnWaitSatisfied();
    return true;
}

}  // namespace

HANDLE CreateEvent(BOOL manualReset, BOOL initialState)
{
    auto ev = std::make_unique<CEvent>(manualReset != FALSE);
    if (!ev->Valid()) return nullptr;
    if (initialState) ev->Set();
    return ev.release();
}

BOOL SetEvent(HANDLE event)
{
    auto* ev = dynamic_cast<CEvent*>(event);
    return ev && ev->Set() ? TRUE : FALSE;
}

BOOL ResetEvent(HANDLE event)
{
    auto* ev = dynamic_cast<CEvent*>(event);
    if (!ev) return FALSE;
    ev->Reset();
    return TRUE;
}

int EventFd(HANDLE event)
{
    return event ? event->Fd() : -1;
}

HANDLE CreateThread(std::function<void()> fn)
{
    if (!fn) return nullptr;
    auto th = std::make_unique<CThread>();
    if (!th->Valid()) return nullptr;
    th->Start(std::move(fn));
    return th.release();
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms)
{
    return WaitForMultipleObjects(1, &h, FALSE, ms);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) return WAIT_FAILED;
    std::vector<HANDLE> hs(handles, handles + count);
    std::vector<pollfd> fds;
    for (HANDLE h : hs) {
        if (!h) return WAIT_FAILED;
        fds.push_back(pollfd{h->Fd(), POLLIN, 0});
    }

    bool bInfinite = ms == INFINITE;
    auto deadline = Clock::now() + std::chrono::milliseconds(bInfinite ? 0 : ms);
    for (;;) {
        int timeout = PollTimeout(bInfinite, deadline);
        if (waitAll) {
            // Poll every fd that is not yet readable; when all are, try to take them together.
            if (!PollReadable(fds, 0)) return WAIT_FAILED;
            if (TryAll(hs, fds)) return WAIT_OBJECT_0;
            std::vector<pollfd> pending;
            for (const auto& p : fds)
                if (!(p.revents & POLLIN)) pending.push_back(pollfd{p.fd, POLLIN, 0});
            if (timeout == 0) return WAIT_TIMEOUT;
            if (pending.empty()) {
                // All were readable but an auto-reset one was taken elsewhere: look again shortly.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (!PollReadable(pending, timeout)) return WAIT_FAILED;
            continue;
        }
        if (!PollReadable(fds, timeout)) return WAIT_FAILED;
        DWORD r = TryAny(hs, fds);
        if (r != WAIT_TIMEOUT) return r;
        if (timeout == 0) return WAIT_TIMEOUT;
    }
}

BOOL CloseHandle(HANDLE h)
{
    if (!h) return FALSE;
    delete h;
    return TRUE;
}
