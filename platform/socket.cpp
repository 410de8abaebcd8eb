/*
 * Gives Winsock-style calls over non-blocking Linux TCP sockets. Socket numbers map to shared
 * objects in one process-wide table, whose mutex guards both the map and the changing state of
 * each socket. Sends are copied, queued in order and finished by a background thread, which also
 * settles connects and posts their window notices. Receives are only registered by WSARecv; the
 * bytes are read, and the routine called, when the posting thread enters an alertable
 * WSAWaitForMultipleEvents. Notices and completion routines run with the mutex released, so they
 * may call back into these functions. Closing removes the number at once, while the descriptor
 * lives until the last reference goes.
 */
#include "platform/socket.h"

#include "platform/window.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Stored in an overlapped structure's Internal while its operation is in flight; completion
// overwrites it with an error code, 0 for success.
constexpr uintptr_t kStatusPending = 0x103;
constexpr size_t kMaxSendResults = 16;  // outcomes kept per socket, one per overlapped structure
// WSASend refuses a call with more buffers than this with WSAEINVAL.
constexpr DWORD kMaxSendBuffers = 64;
// A closed socket with linger on goes on delivering its sends in flight, in the background, for its
// linger time but never longer than this.
constexpr int kMaxLingerSeconds = 10;

// Per thread, so a failure on one thread does not overwrite the error another is about to read.
thread_local int t_nLastError = 0;

// Returns SOCKET_ERROR so a caller can record the error and fail in one statement.
int SetError(int error)
{
    t_nLastError = error;
    return SOCKET_ERROR;
}

struct ErrnoMap {
    int nErrno;
    int nWsa;
};
// Several errno values share one code: EPIPE and ECONNRESET both read as WSAECONNRESET, and
// EINPROGRESS reads as WSAEWOULDBLOCK like EAGAIN.
constexpr ErrnoMap kErrnoMap[] = {
    {EAGAIN, WSAEWOULDBLOCK},        {EINPROGRESS, WSAEWOULDBLOCK},   {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},         {EBADF, WSAENOTSOCK},            {EMSGSIZE, WSAEMSGSIZE},
    {EADDRINUSE, WSAEADDRINUSE},     {EADDRNOTAVAIL, WSAEADDRNOTAVAIL}, {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},   {ENETRESET, WSAENETRESET},       {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},     {EPIPE, WSAECONNRESET},          {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},            {EISCONN, WSAEISCONN},           {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},       {ETIMEDOUT, WSAETIMEDOUT},       {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},       {EHOSTUNREACH, WSAEHOSTUNREACH}, {EINVAL, WSAEINVAL},
    {EFAULT, WSAEFAULT},             {EACCES, WSAEACCES},             {EPERM, WSAEACCES},
    {EMFILE, WSAEMFILE},             {ENFILE, WSAEMFILE},             {EINTR, WSAEINTR},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT}, {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
};

// An errno that is not in the table becomes WSAENETDOWN, so a failure is not mistaken for success.
int WsaFromErrno(int e)
{
    for (const ErrnoMap& m : kErrnoMap)
        if (m.nErrno == e) return m.nWsa;
    return WSAENETDOWN;
}

// Connect errors that are the outcome of the attempt (reported by the notice, as a connect under
// way would) rather than a fault of the call.
bool IsConnectOutcome(int e)
{
    // WSAConnect returns any other error directly, except EINPROGRESS, and leaves the socket's
    // connect state as it was.
    return e == ECONNREFUSED || e == ETIMEDOUT || e == ENETUNREACH || e == EHOSTUNREACH || e == ECONNRESET ||
           e == ENETDOWN || e == EHOSTDOWN;
}

// One queued WSASend. It owns a copy of the bytes, so the caller's buffers are free again when
// WSASend returns; the overlapped structure itself stays the caller's and is written on
// completion.
struct CPendingSend {
    WSAOVERLAPPED* m_pOverlapped;
    std::vector<char> m_bytes;
    size_t m_nDone;  // bytes of m_bytes handed to the kernel
    size_t m_nTotal;  // the caller's whole length (bytes that went out at once included)

    // The copy may hold a secret (the log-in request's password): cleared before it is freed.
    void Wipe()
    {
        // explicit_bzero is not optimised away as a plain memset before a free could be.
        if (!m_bytes.empty()) explicit_bzero(m_bytes.data(), m_bytes.size());
    }
};

// Outcome of a finished send, looked up by the address of its overlapped structure; error 0 means
// success.
struct CSendResult {
    WSAOVERLAPPED* m_pOverlapped;
    int m_nError;
    DWORD m_nBytes;
};

// One socket. The descriptor closes with the last reference: a thread still polling it holds one.
struct CSocketObject {
    SOCKET m_id = INVALID_SOCKET;
    // Set once in WSASocketA and closed only by the destructor, which is why a waiting thread can
    // use it without the lock while it holds a reference.
    int m_fd = -1;
    // The object can outlive closesocket. From then on RecordResult leaves the caller's structures
    // alone and CompleteReceive refuses to run the routine.
    bool m_bClosed = false;
    bool m_bLingerOn = false;
    // 0 with linger on means an abortive close, which the kernel carries out; a positive value is
    // handled by closesocket.
    int m_nLingerSeconds = 0;
    // connect notice
    HWND m_hWnd = nullptr;
    UINT m_nMsg = 0;
    bool m_bConnecting = false;      // the kernel is still connecting
    bool m_bOutcomeKnown = false;    // the outcome is in, not yet notified
    // Set by TakeNotice and cleared by the next WSAConnect attempt, so each attempt gives at most
    // one notice.
    bool m_bNotified = false;
    // A Winsock code, 0 when connected; meaningful only while m_bOutcomeKnown is set.
    int m_nConnectError = 0;
    // the one posted receive
    bool m_bRecvPending = false;
    // The caller's own memory, written directly by recv in CompleteReceive, so it must stay valid
    // until the routine runs or the socket is closed.
    char* m_pRecvBuf = nullptr;
    uint32_t m_nRecvLen = 0;
    WSAOVERLAPPED* m_pRecvOverlapped = nullptr;
    LPWSAOVERLAPPED_COMPLETION_ROUTINE m_pRecvRoutine = nullptr;
    // Only this thread's alertable wait may complete the receive.
    std::thread::id m_recvThread;
    // sends in flight, oldest first, and the outcomes of finished ones
    std::deque<CPendingSend> m_sends;
    // Oldest first, since RecordResult appends at the end and drops from the front.
    std::vector<CSendResult> m_results;
    std::chrono::steady_clock::time_point m_lingerUntil;  // closed and lingering: when to give up

    ~CSocketObject()
    {
        // A lingering socket that ran out of time still has unsent copies here.
        for (CPendingSend& p : m_sends) p.Wipe();
        if (m_fd >= 0) ::close(m_fd);
    }
    bool WantsConnectPoll() const { return m_bConnecting && m_hWnd && m_nMsg; }

    void RecordResult(WSAOVERLAPPED* ov, int error, DWORD bytes)
    {
        if (m_bClosed) return;  // the caller's structure may be gone after closesocket
        // A structure reused for a new send replaces its old outcome, so a lookup cannot find the
        // stale one. With 16 outcomes stored, a 17th structure pushes out the oldest.
        auto it = std::find_if(m_results.begin(), m_results.end(),
                               [ov](const CSendResult& r) { return r.m_pOverlapped == ov; });
        if (it != m_results.end()) m_results.erase(it);
        if (m_results.size() >= kMaxSendResults) m_results.erase(m_results.begin());
        m_results.push_back({ov, error, bytes});
        // The structure carries the outcome too, so WSAGetOverlappedResult can still answer from
        // it after the stored one was pushed out.
        ov->Internal = uintptr_t(error);
        ov->InternalHigh = bytes;
    }
    // Writes what the kernel takes of the queued sends; false when the socket failed (every
    // queued send then failed with that error).
    bool PumpSends()
    {
        // Only the front send is written, which keeps the byte stream in call order. If the kernel
        // takes 6 of 10 bytes and then reports EAGAIN, m_nDone stays at 6 and the next call sends
        // the remaining 4. The caller holds the table lock.
        while (!m_sends.empty()) {
            CPendingSend& p = m_sends.front();
            while (p.m_nDone < p.m_bytes.size()) {
                // MSG_NOSIGNAL turns a broken connection into EPIPE instead of a SIGPIPE that
                // would end the process by default.
                ssize_t n = ::send(m_fd, p.m_bytes.data() + p.m_nDone, p.m_bytes.size() - p.m_nDone,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    p.m_nDone += size_t(n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
                // A return of 0 for a non-empty write is treated as EPIPE and so reported as
                // WSAECONNRESET.
                FailSends(WsaFromErrno(n < 0 ? errno : EPIPE));
                return false;
            }
            // A zero-length send skips the inner loop and completes here with 0 bytes. The pop
            // comes last because p refers to the front element.
            RecordResult(p.m_pOverlapped, 0, DWORD(p.m_nTotal));
            p.Wipe();
            m_sends.pop_front();
        }
        return true;
    }
    void FailSends(int error)
    {
        // Every queued send is reported with 0 bytes, including a front one that was partly
        // written.
        for (CPendingSend& p : m_sends) {
            RecordResult(p.m_pOverlapped, error, 0);
            p.Wipe();
        }
        m_sends.clear();
    }
};
using SocketPtr = std::shared_ptr<CSocketObject>;

// Holds copies of what the message needs, so it can be posted after the lock is released and
// without the socket object.
struct CNotice {
    HWND hwnd;
    UINT msg;
    SOCKET s;
    int error;
};

// Every socket, and the one thread that finishes connects and sends in the background.
class CSocketTable {
public:
    // The first call creates the table; the language makes that initialisation thread-safe.
    static CSocketTable& Get()
    {
        // Never destroyed: the background thread may run until the process ends.
        static CSocketTable* s = new CSocketTable;
        return *s;
    }

    // Not recursive: it must be released before a completion routine runs, as the routine may well
    // post the next receive.
    std::mutex m_lock;
    std::condition_variable m_sendDone;  // a send finished or a socket closed

    // The caller holds the lock; an unknown or closed number gives null.
    SocketPtr Find(SOCKET s)
    {
        auto it = m_sockets.find(s);
        return it == m_sockets.end() ? nullptr : it->second;
    }
    SOCKET Add(const SocketPtr& obj)
    {
        // Numbers count up from 1 and are reused only after wrapping, skipping live ones.
        do {
            m_nNext = m_nNext >= 0x7FFFFFFF ? 1 : m_nNext + 1;
        } while (m_sockets.count(m_nNext));
        // The object keeps its number so that a connect notice can name the socket.
        obj->m_id = m_nNext;
        m_sockets.emplace(m_nNext, obj);
        return m_nNext;
    }
    // Handing back the reference keeps the descriptor open while closesocket finishes its work.
    SocketPtr Remove(SOCKET s)
    {
        auto it = m_sockets.find(s);
        if (it == m_sockets.end()) return nullptr;
        SocketPtr obj = it->second;
        m_sockets.erase(it);
        return obj;
    }
    // The returned references keep the descriptors open while the caller polls them without the
    // lock.
    std::vector<SocketPtr> PendingReceivesOf(std::thread::id thread)
    {
        std::vector<SocketPtr> out;
        for (auto& [id, obj] : m_sockets)
            if (obj->m_bRecvPending && obj->m_recvThread == thread) out.push_back(obj);
        return out;
    }
    // Takes the connect outcome for notifying (under the lock); the caller posts it unlocked.
    static bool TakeNotice(CSocketObject& obj, CNotice& out)
    {
        // An outcome that arrives before a window is registered stays untaken, and WSAAsyncSelect
        // picks it up later.
        if (!obj.m_bOutcomeKnown || obj.m_bNotified || !obj.m_hWnd || !obj.m_nMsg) return false;
        obj.m_bNotified = true;
        out = CNotice{obj.m_hWnd, obj.m_nMsg, obj.m_id, obj.m_nConnectError};
        return true;
    }
    static void Post(const CNotice& n)
    {
        // The message carries the socket number in wParam, and the event and error in the low and
        // high words of lParam.
        PostMessage(n.hwnd, n.msg, WPARAM(n.s), WSAMAKESELECTREPLY(WORD(FD_CONNECT), WORD(n.error)));
    }
    // Wakes the background thread to look at the sockets again (caller holds the lock).
    void Wake()
    {
        // The thread starts on first need, and the lock ensures only one is started. If eventfd
        // fails, no thread is marked as running and the next Wake tries again.
        if (!m_bThread) {
            m_nWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (m_nWakeFd < 0) return;
            m_bThread = true;
            std::thread(&CSocketTable::Run, this).detach();
        }
        // The eventfd is a counter: several wakes add up and are cleared by one read, and a wake
        // that comes before poll is still seen by it.
        uint64_t one = 1;
        (void)!::write(m_nWakeFd, &one, sizeof(one));
    }

private:
    CSocketTable() = default;
    void Run();

    std::unordered_map<SOCKET, SocketPtr> m_sockets;
    // The last number given out; starting at 0 makes the first socket 1.
    SOCKET m_nNext = 0;
    bool m_bThread = false;
    int m_nWakeFd = -1;

public:
    // These are no longer in m_sockets, so this list keeps them alive until Run drops them.
    // Guarded by m_lock.
    std::vector<SocketPtr> m_lingering;  // closed sockets still delivering their sends
};

// Each round collects the sockets to watch under the lock, polls without it, then handles what
// became ready under the lock again. State can change during the poll, so the second step looks at
// the flags afresh.
void CSocketTable::Run()
{
    std::vector<pollfd> fds;
    std::vector<SocketPtr> watched;
    std::vector<CNotice> notices;
    for (;;) {
        // Slot 0 is the wake descriptor, so watched[i] belongs to fds[i + 1].
        fds.assign(1, pollfd{m_nWakeFd, POLLIN, 0});
        watched.clear();
        // -1 makes poll wait without limit; only lingering sockets set a deadline.
        int timeout = -1;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A connecting socket with no window and no queued sends is left out; WSAAsyncSelect
            // wakes the thread once a window is given.
            for (auto& [id, obj] : m_sockets)
                if (obj->WantsConnectPoll() || !obj->m_sends.empty()) watched.push_back(obj);
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_lingering.begin(); it != m_lingering.end();) {
                CSocketObject& obj = **it;
                if (obj.m_sends.empty() || now >= obj.m_lingerUntil) {
                    it = m_lingering.erase(it);  // delivered or out of time: the descriptor closes
                    continue;
                }
                // The cast cuts off fractions, so 1 is added to wake after the deadline and not
                // just before it: 2.7 ms left becomes 3. Without it, a last 0.4 ms would become 0
                // and poll would spin.
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(obj.m_lingerUntil - now).count() + 1;
                timeout = timeout < 0 ? int(left) : std::min(timeout, int(left));
                watched.push_back(*it++);
            }
            // Writability signals both a settled connect and room for more bytes.
            for (const SocketPtr& obj : watched) fds.push_back(pollfd{obj->m_fd, POLLOUT, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR) {
            // The pause keeps a lasting poll failure from turning into a busy loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Resets the counter to 0; otherwise the next poll would return at once.
        if (fds[0].revents & POLLIN) {
            uint64_t v = 0;
            (void)!::read(m_nWakeFd, &v, sizeof(v));
        }
        notices.clear();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (size_t i = 0; i < watched.size(); ++i) {
                CSocketObject& obj = *watched[i];
                if (!fds[i + 1].revents) continue;
                // A socket closed without linger during the poll also lands here, but its queue
                // was emptied by closesocket, so nothing is sent.
                if (obj.m_bClosed) {
                    obj.PumpSends();  // lingering
                    continue;
                }
                if (obj.m_bConnecting) {
                    int err = 0;
                    socklen_t len = sizeof(err);
                    // SO_ERROR yields the result of the finished connect, 0 meaning connected.
                    if (getsockopt(obj.m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                    obj.m_bConnecting = false;
                    obj.m_bOutcomeKnown = true;
                    obj.m_nConnectError = err ? WsaFromErrno(err) : 0;
                    CNotice n{};
                    if (TakeNotice(obj, n)) notices.push_back(n);
                }
                // Tested after the connect step, so sends queued during the connect can start in
                // the same pass.
                if (!obj.m_sends.empty()) {
                    obj.PumpSends();
                    // Notified even after partial progress; the waiter rechecks whether its own
                    // send is done.
                    m_sendDone.notify_all();
                }
            }
        }
        watched.clear();  // descriptors of sockets closed meanwhile close here
        for (const CNotice& n : notices) Post(n);
    }
}

// Runs the posted receive of `obj` if its socket has something (bytes, the peer's close, an
// error); true when the completion routine ran.
bool CompleteReceive(CSocketTable& table, const SocketPtr& obj)
{
    // The routine and its arguments are copied out under the lock, because they are used after it
    // is released.
    LPWSAOVERLAPPED_COMPLETION_ROUTINE routine = nullptr;
    WSAOVERLAPPED* ov = nullptr;
    int error = 0;
    DWORD bytes = 0;
    {
        std::lock_guard<std::mutex> lock(table.m_lock);
        // The socket may have been closed since the poll, or an earlier routine may have changed
        // it, so the poll result alone is not enough.
        if (obj->m_bClosed || !obj->m_bRecvPending || obj->m_recvThread != std::this_thread::get_id()) return false;
        if (obj->m_nRecvLen > 0) {
            ssize_t n;
            do n = ::recv(obj->m_fd, obj->m_pRecvBuf, obj->m_nRecvLen, MSG_DONTWAIT);
            while (n < 0 && errno == EINTR);
            // Nothing to read after all: the receive stays posted for a later wait.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
            // When the peer has closed, recv returns 0 and the routine gets error 0 with 0 bytes.
            if (n < 0) error = WsaFromErrno(errno);
            else bytes = DWORD(n);
        }
        // A zero-length receive completes, with 0 bytes, once the socket is readable.
        obj->m_bRecvPending = false;
        routine = obj->m_pRecvRoutine;
        ov = obj->m_pRecvOverlapped;
        ov->Internal = uintptr_t(error);
        ov->InternalHigh = bytes;
    }
    // The pending flag is already clear and the lock released, so the routine can post the next
    // receive on the same socket.
    routine(DWORD(error), bytes, ov, 0);
    return true;
}

}  // namespace

int WSAStartup(WORD versionRequested, WSADATA* data)
{
    if (!data) return WSAEFAULT;
    const WORD highest = 0x0202;  // 2.2: the major version in the low byte, the minor in the high
    const BYTE major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    std::memset(data, 0, sizeof(*data));
    data->wHighVersion = highest;
    // The highest version is already filled in, so a refused caller can still read it.
    if (major < 1) return WSAVERNOTSUPPORTED;
    // A request for 1.1 or 2.0 is granted as asked; 2.2 and anything above, such as 3.0, get 2.2.
    data->wVersion = (major > 2 || (major == 2 && minor >= 2)) ? highest : versionRequested;
    std::strcpy(data->szDescription, "Quelmar sockets");
    std::strcpy(data->szSystemStatus, "Running");
    return 0;
}

// Startups are not counted and nothing is released: open sockets and the background thread carry
// on.
int WSACleanup()
{
    return 0;
}

// Reading does not clear the value, and most successful calls leave it alone, so it means
// something only right after a failure.
int WSAGetLastError()
{
    return t_nLastError;
}

void WSASetLastError(int error)
{
    t_nLastError = error;
}

SOCKET WSASocketA(int af, int type, int protocol, void* /*protocolInfo*/, unsigned /*group*/, DWORD /*flags*/)
{
    // Only IPv4 stream sockets over TCP are offered; each other choice gets its own error code.
    if (af != AF_INET) return SetError(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM) return SetError(WSAESOCKTNOSUPPORT);
    if (protocol != 0 && protocol != IPPROTO_TCP) return SetError(WSAEPROTONOSUPPORT);
    auto obj = std::make_shared<CSocketObject>();
    // Non-blocking because connect is called with the table lock held, where blocking would stall
    // every other socket. SOCK_CLOEXEC keeps started programs from inheriting the descriptor.
    obj->m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (obj->m_fd < 0) return SetError(WsaFromErrno(errno));
    auto& table = CSocketTable::Get();
    std::lock_guard<std::mutex> lock(table.m_lock);
    return table.Add(obj);
}

int closesocket(SOCKET s)
{
    auto& table = CSocketTable::Get();
    SocketPtr obj;
    {
        std::lock_guard<std::mutex> lock(table.m_lock);
        // Once removed, the number is unknown to new calls, though a running wait may still hold
        // the object.
        obj = table.Remove(s);
        if (!obj) return SetError(WSAENOTSOCK);
        // Lingering needs unsent data and a positive time. A request for 30 seconds is cut to 10
        // by kMaxLingerSeconds.
        if (obj->m_bLingerOn && obj->m_nLingerSeconds > 0 && !obj->m_sends.empty()) {
            // Lingering without blocking: the rest in flight goes out in the background.
            obj->m_lingerUntil = std::chrono::steady_clock::now() +
                                 std::chrono::seconds(std::min(obj->m_nLingerSeconds, kMaxLingerSeconds));
            table.m_lingering.push_back(obj);
        } else {
            // Must run before m_bClosed is set, since RecordResult ignores closed sockets and the
            // aborted sends would otherwise go unrecorded.
            obj->FailSends(WSA_OPERATION_ABORTED);
        }
        obj->m_bClosed = true;
        // A thread waiting on a posted receive holds the descriptor open: shutting the receive side
        // wakes that wait so it lets go.
        if (obj->m_bRecvPending) ::shutdown(obj->m_fd, SHUT_RD);
        // The posted receive is dropped without calling its routine.
        obj->m_bRecvPending = false;
        // Lets a thread blocked in WSAGetOverlappedResult notice the close.
        table.m_sendDone.notify_all();
        // Makes the background thread let go of a socket it is polling, or take up the new linger
        // deadline.
        table.Wake();
    }
    return 0;  // the descriptor closes with the last reference, here or in a waiting thread
}

int SetSocketLinger(SOCKET s, BOOL on, int seconds)
{
    auto& table = CSocketTable::Get();
    std::lock_guard<std::mutex> lock(table.m_lock);
    SocketPtr obj = table.Find(s);
    if (!obj) return SetError(WSAENOTSOCK);
    if (seconds < 0 || seconds > 0xFFFF) return SetError(WSAEINVAL);
    // Only the abortive close reaches the kernel; see the header for why a wait never does.
    linger kernel{on && seconds == 0 ? 1 : 0, 0};
    // Linger on with 0 seconds makes the kernel reset the connection on close; every other setting
    // switches the kernel option off, and closesocket uses the stored values.
    if (setsockopt(obj->m_fd, SOL_SOCKET, SO_LINGER, &kernel, sizeof(kernel)) != 0) return SetError(WsaFromErrno(errno));
    obj->m_bLingerOn = on != FALSE;
    obj->m_nLingerSeconds = seconds;
    return 0;
}

// Reports the stored request and not the kernel option; either output pointer may be null.
int GetSocketLinger(SOCKET s, BOOL* on, int* seconds)
{
    auto& table = CSocketTable::Get();
    std::lock_guard<std::mutex> lock(table.m_lock);
    SocketPtr obj = table.Find(s);
    if (!obj) return SetError(WSAENOTSOCK);
    if (on) *on = obj->m_bLingerOn;
    if (seconds) *seconds = obj->m_nLingerSeconds;
    return 0;
}

// A nonzero value turns off Nagle's algorithm, so small writes do not wait for earlier data to be
// acknowledged.
int SetSocketNoDelay(SOCKET s, BOOL noDelay)
{
    auto& table = CSocketTable::Get();
    std::lock_guard<std::mutex> lock(table.m_lock);
    SocketPtr obj = table.Find(s);
    if (!obj) return SetError(WSAENOTSOCK);
    int v = noDelay ? 1 : 0;
    if (setsockopt(obj->m_fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof(v)) != 0) return SetError(WsaFromErrno(errno));
    return 0;
}

// Asks the kernel each time, as no copy is kept in the socket object.
int GetSocketNoDelay(SOCKET s, BOOL* noDelay)
{
    auto& table = CSocketTable::Get();
    std::lock_guard<std::mutex> lock(table.m_lock);
    SocketPtr obj = table.Find(s);
    if (!obj) return SetError(WSAENOTSOCK);
    int v = 0;
    socklen_t len = sizeof(v);
    if (getsockopt(obj->m_fd, IPPROTO_TCP, TCP_NODELAY, &v, &len) != 0) return SetError(WsaFromErrno(errno));
    if (noDelay) *noDelay = v ? TRUE : FALSE;
    return 0;
}

int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events)
{
    // FD_CONNECT is the one event supported; 0 cancels the request and needs no window or message.
    if (events & ~FD_CONNECT) return SetError(WSAEINVAL);
    if (events && (!hwnd || !msg)) return SetError(WSAEINVAL);
    auto& table = CSocketTable::Get();
    CNotice notice{};
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(table.m_lock);
        SocketPtr obj = table.Find(s);
        if (!obj) return SetError(WSAENOTSOCK);
        // Clearing both fields stops further notices, since TakeNotice and WantsConnectPoll
        // require them.
        obj->m_hWnd = events ? hwnd : nullptr;
        obj->m_nMsg = events ? msg : 0;
        post = CSocketTable::TakeNotice(*obj, notice);  // an outcome that came in before the request
        if (obj->WantsConnectPoll()) table.Wake();
    }
    if (post) CSocketTable::Post(notice);
    return 0;
}

int WSAConnect(SOCKET s, const sockaddr* name, int nameLength)
{
    if (!name || nameLength < int(sizeof(sockaddr_in))) return SetError(WSAEFAULT);
    if (name->sa_family != AF_INET) return SetError(WSAEAFNOSUPPORT);
    auto& table = CSocketTable::Get();
    CNotice notice{};
    bool post = false;
    int rc = -1;
    {
        std::lock_guard<std::mutex> lock(table.m_lock);
        SocketPtr obj = table.Find(s);
        if (!obj) return SetError(WSAENOTSOCK);
        if (obj->m_bConnecting) return SetError(WSAEALREADY);
        // After a failed attempt this lets a new one through; only a successful connect blocks it.
        if (obj->m_bOutcomeKnown && obj->m_nConnectError == 0) return SetError(WSAEISCONN);
        do rc = ::connect(obj->m_fd, name, sizeof(sockaddr_in));
        while (rc < 0 && errno == EINTR);
        const int e = rc < 0 ? errno : 0;
        if (rc < 0 && e != EINPROGRESS && !IsConnectOutcome(e)) return SetError(WsaFromErrno(e));
        // Cleared only once the attempt counts, so its outcome can be notified afresh.
        obj->m_bNotified = false;
        if (e == EINPROGRESS) {
            obj->m_bConnecting = true;
            obj->m_bOutcomeKnown = false;
            table.Wake();
        } else {
            // Settled already (loopback can refuse at once): the notice still brings the outcome.
            obj->m_bConnecting = false;
            obj->m_bOutcomeKnown = true;
            obj->m_nConnectError = e ? WsaFromErrno(e) : 0;
            post = CSocketTable::TakeNotice(*obj, notice);
        }
    }
    if (post) CSocketTable::Post(notice);
    // An immediate success returns 0, and the notice is posted as well when a window is
    // registered.
    if (rc == 0) {
        t_nLastError = 0;
        return 0;
    }
    // Also returned when the connect failed at once: for ECONNREFUSED the caller sees
    // WSAEWOULDBLOCK here and WSAECONNREFUSED in the notice.
    return SetError(WSAEWOULDBLOCK);
}

int WSARecv(SOCKET s, WSABUF* buffers, DWORD count, DWORD* /*received*/, DWORD* /*flags*/, WSAOVERLAPPED* overlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE routine)
{
    // Exactly one buffer and a completion routine are required, since the routine is how the
    // result is delivered.
    if (!buffers || count != 1 || !overlapped || !routine) return SetError(WSAEINVAL);
    if (!buffers[0].buf && buffers[0].len) return SetError(WSAEFAULT);
    auto& table = CSocketTable::Get();
    std::lock_guard<std::mutex> lock(table.m_lock);
    SocketPtr obj = table.Find(s);
    if (!obj) return SetError(WSAENOTSOCK);
    // One receive per socket at a time; the next can be posted from the routine of the last.
    if (obj->m_bRecvPending) return SetError(WSAEINPROGRESS);
    obj->m_bRecvPending = true;
    obj->m_pRecvBuf = buffers[0].buf;
    obj->m_nRecvLen = buffers[0].len;
    obj->m_pRecvOverlapped = overlapped;
    obj->m_pRecvRoutine = routine;
    obj->m_recvThread = std::this_thread::get_id();
    overlapped->Internal = kStatusPending;
    overlapped->InternalHigh = 0;
    // Reported as pending even if bytes are already waiting: nothing is read before an alertable
    // wait on this thread.
    return SetError(WSA_IO_PENDING);
}

int WSASend(SOCKET s, const WSABUF* buffers, DWORD count, DWORD* sent, DWORD /*flags*/, WSAOVERLAPPED* overlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE routine)
{
    // Sends take no completion routine; their outcome is fetched with WSAGetOverlappedResult.
    if (!buffers || count == 0 || count > kMaxSendBuffers || !overlapped || routine) return SetError(WSAEINVAL);
    size_t total = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!buffers[i].buf && buffers[i].len) return SetError(WSAEFAULT);
        total += buffers[i].len;
    }
    // Keeps the total within what the DWORD byte counts can hold.
    if (total > 0x7FFFFFFF) return SetError(WSAEMSGSIZE);
    auto& table = CSocketTable::Get();
    std::lock_guard<std::mutex> lock(table.m_lock);
    SocketPtr obj = table.Find(s);
    if (!obj) return SetError(WSAENOTSOCK);

    CPendingSend p{overlapped, {}, 0, total};
    // Reserving the whole size avoids a reallocation, which would free an earlier copy of the
    // bytes without wiping it.
    p.m_bytes.reserve(total);
    for (DWORD i = 0; i < count; ++i) p.m_bytes.insert(p.m_bytes.end(), buffers[i].buf, buffers[i].buf + buffers[i].len);
    // With sends already queued, this one must wait its turn or its bytes would overtake theirs.
    const bool wasIdle = obj->m_sends.empty();
    obj->m_sends.push_back(std::move(p));
    if (wasIdle) {
        // Nothing ahead of it: as much as the kernel takes goes now.
        if (!obj->PumpSends()) return SetError(int(overlapped->Internal));
        // An empty queue means the whole send went out now, and PumpSends has already recorded its
        // outcome.
        if (obj->m_sends.empty()) {
            if (sent) *sent = DWORD(total);
            t_nLastError = 0;
            return 0;
        }
    }
    // The lock has been held since the send was queued, so the background thread cannot have
    // finished it and have its result overwritten here.
    overlapped->Internal = kStatusPending;
    overlapped->InternalHigh = 0;
    table.Wake();
    return SetError(WSA_IO_PENDING);
}

BOOL WSAGetOverlappedResult(SOCKET s, WSAOVERLAPPED* overlapped, DWORD* transferred, BOOL wait, DWORD* flags)
{
    if (!overlapped) {
        SetError(WSAEFAULT);
        return FALSE;
    }
    if (flags) *flags = 0;
    auto& table = CSocketTable::Get();
    std::unique_lock<std::mutex> lock(table.m_lock);
    SocketPtr obj = table.Find(s);
    if (!obj) {
        SetError(WSAENOTSOCK);
        return FALSE;
    }
    // Matches by structure address among the queued sends and the posted receive.
    auto inFlight = [&] {
        return std::any_of(obj->m_sends.begin(), obj->m_sends.end(),
                           [&](const CPendingSend& p) { return p.m_pOverlapped == overlapped; }) ||
               (obj->m_bRecvPending && obj->m_pRecvOverlapped == overlapped);
    };
    while (inFlight()) {
        if (!wait) {
            SetError(WSA_IO_INCOMPLETE);
            return FALSE;
        }
        // Releases the lock while waiting, then the loop checks again, since the signal may
        // concern another send or socket.
        table.m_sendDone.wait(lock);
        // A lingering socket still has its sends queued but records no more outcomes, so waiting
        // on would not bring one.
        if (obj->m_bClosed) break;
    }
    for (const CSendResult& r : obj->m_results)
        if (r.m_pOverlapped == overlapped) {
            if (transferred) *transferred = r.m_nBytes;
            if (r.m_nError) {
                SetError(r.m_nError);
                return FALSE;
            }
            return TRUE;
        }
    // Not a send of this socket: whatever the structure itself says (a finished receive).
    if (overlapped->Internal == kStatusPending) {
        // Still marked pending but not in flight: either the close cut it off, or it does not
        // belong to this socket.
        SetError(obj->m_bClosed ? WSA_OPERATION_ABORTED : WSAEINVAL);
        return FALSE;
    }
    if (transferred) *transferred = DWORD(overlapped->InternalHigh);
    if (overlapped->Internal) {
        SetError(int(overlapped->Internal));
        return FALSE;
    }
    return TRUE;
}

DWORD WSAWaitForMultipleEvents(DWORD count, const HANDLE* events, BOOL waitAll, DWORD timeout, BOOL alertable)
{
    // Without alertable no receive can complete, so the general wait does the work; the loop below
    // serves alertable waits and waits on no events at all.
    if (!alertable && count > 0) return WaitForMultipleObjects(count, events, waitAll, timeout);
    if (waitAll || count > MAXIMUM_WAIT_OBJECTS || (count && !events)) {
        SetError(WSAEINVAL);
        return WSA_WAIT_FAILED;
    }
    // Every handle must have a descriptor to poll, so others are refused before the wait begins.
    for (DWORD i = 0; i < count; ++i)
        if (EventFd(events[i]) < 0) {
            SetError(WSAEINVAL);
            return WSA_WAIT_FAILED;
        }
    auto& table = CSocketTable::Get();
    const auto start = std::chrono::steady_clock::now();
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt each round; the references keep the descriptors open during the poll, even if
        // another thread closes a socket.
        std::vector<SocketPtr> mine;
        if (alertable) {
            std::lock_guard<std::mutex> lock(table.m_lock);
            mine = table.PendingReceivesOf(std::this_thread::get_id());
        }
        fds.clear();
        for (DWORD i = 0; i < count; ++i) fds.push_back(pollfd{EventFd(events[i]), POLLIN, 0});
        for (const SocketPtr& obj : mine) fds.push_back(pollfd{obj->m_fd, POLLIN, 0});
        int ms = -1;
        if (timeout != WSA_INFINITE) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // Time already spent is taken off: 100 ms asked and 30 spent leaves 70. The floor of 0
            // matters because poll reads a negative value as no limit.
            ms = int(std::max<int64_t>(0, int64_t(timeout) - spent.count()));
        }
        int rc = ::poll(fds.data(), nfds_t(fds.size()), ms);
        if (rc < 0) {
            if (errno == EINTR) continue;
            SetError(WsaFromErrno(errno));
            return WSA_WAIT_FAILED;
        }
        // Completions first: a finished receive's routine runs before the wait reports anything.
        bool completed = false;
        // The events fill the first count slots, so receive i is at count + i. All ready receives
        // complete in this pass, not just the first.
        for (size_t i = 0; i < mine.size(); ++i)
            if (fds[count + i].revents && CompleteReceive(table, mine[i])) completed = true;
        if (completed) return WSA_WAIT_IO_COMPLETION;
        // The zero-time wait confirms the event is still signalled, as another thread may have
        // taken it since the poll. The lowest ready index wins.
        for (DWORD i = 0; i < count; ++i)
            if ((fds[i].revents & POLLIN) && WaitForSingleObject(events[i], 0) == WAIT_OBJECT_0)
                return WSA_WAIT_EVENT_0 + i;
        // If something was ready but came to nothing, the loop polls again with the remaining
        // time.
        if (rc == 0 && ms >= 0) return WSA_WAIT_TIMEOUT;
    }
}
