#pragma once
// Locks, events and threads.

#include "platform/wintypes.h"

#include <functional>
#include <mutex>

// The game's lock object: a recursive lock; the constructor initialises, the destructor deletes.
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a CCriticalSection for a scope.
class CAutoLock {
public:
    explicit CAutoLock(CCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~CAutoLock() { m_cs.Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCriticalSection& m_cs;
};

// Events and threads are handles; an event is backed by a file descriptor (eventfd) so a wait can
// take sockets and events together (EventFd).
struct HANDLE__;
typedef HANDLE__* HANDLE;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

HANDLE CreateEvent(BOOL manualReset, BOOL initialState);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
int EventFd(HANDLE event);  // readable while the event is signalled
// Threads: the function runs on a new thread; wait on the handle to join it.
HANDLE CreateThread(std::function<void()> fn);
// WaitForSingleObject on an auto-reset event resets it; on a thread waits for it to end.
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms);
BOOL CloseHandle(HANDLE h);
