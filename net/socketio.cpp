/*
 * Wraps non-blocking TCP calls and turns a connect's outcome into a callback. SocketConnect starts
 * a watcher thread that polls the socket together with a cancel pipe, and a map guarded by
 * s_watchMutex ties that watcher to the socket number. SocketClose and SocketCancelNotice end it
 * through StopWatch. Receives and sends run on the caller's thread, retry after a signal, and
 * leave a send's progress in the caller's SocketSendState.
 */
#include "net/socketio.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A linger of the game's 1000 seconds would let a close block the main thread for minutes; a close
// waits at most this long for unsent bytes.
constexpr int LINGER_SECONDS = 1;

struct ConnectWatch {
    std::thread thread;
    int nCancelFd[2] = {-1, -1};
};

std::mutex s_watchMutex;
std::map<int, std::unique_ptr<ConnectWatch>> s_watches;

void StopWatch(int nSocket, bool bJoin)
{
    std::unique_ptr<ConnectWatch> pWatch;
    {
        // The watch leaves the map under the lock, but the join waits until the lock is released:
        // a callback still running may close its own socket and need this mutex, and joining under
        // it would deadlock.
        std::lock_guard<std::mutex> lock(s_watchMutex);
        auto it = s_watches.find(nSocket);
        if (it == s_watches.end()) return;
        pWatch = std::move(it->second);
        s_watches.erase(it);
    }
    const char c = 1;
    if (write(pWatch->nCancelFd[1], &c, 1) < 0) {}
    if (pWatch->thread.joinable()) {
        // A callback may stop its own watch; a thread cannot join itself, so it is detached
        // instead.
        if (bJoin && pWatch->thread.get_id() != std::this_thread::get_id())
            pWatch->thread.join();
        else
            pWatch->thread.detach();
    }
    close(pWatch->nCancelFd[0]);
    close(pWatch->nCancelFd[1]);
}

}  // namespace

int SocketCreate()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return SOCKET_NONE;
    linger lg{1, LINGER_SECONDS};
    int nNoDelay = 0;
    if (setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg)) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nNoDelay, sizeof(nNoDelay)) != 0) {
        close(fd);
        return SOCKET_NONE;
    }
    return fd;
}

int SocketConnect(int nSocket, DWORD dwAddressNet, WORD wPortHost, std::function<void(int)> pfnDone)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(wPortHost);
    sa.sin_addr.s_addr = dwAddressNet;
    // An error the connect reports at once comes back through the callback as well, as a
    // non-blocking connect's outcome always does.
    int nImmediate = 0;
    if (connect(nSocket, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0 && errno != EINPROGRESS)
        nImmediate = errno ? errno : ECONNREFUSED;
    auto pWatch = std::make_unique<ConnectWatch>();
    if (pipe2(pWatch->nCancelFd, O_CLOEXEC) != 0) return errno;
    const int nCancel = pWatch->nCancelFd[0];
    // Held until the watch is in the map, so a callback that fires at once and closes the socket
    // finds its watch there.
    std::lock_guard<std::mutex> lock(s_watchMutex);
    pWatch->thread = std::thread([nSocket, nCancel, nImmediate, pfnDone = std::move(pfnDone)] {
        if (nImmediate) return pfnDone(nImmediate);
        pollfd fds[2] = {{nSocket, POLLOUT, 0}, {nCancel, POLLIN, 0}};
        for (;;) {
            const int n = poll(fds, 2, -1);
            if (n < 0 && errno == EINTR) continue;
            // The cancel pipe is tested before the outcome is read: with both descriptors ready,
            // the callback is skipped.
            if (n < 0 || (fds[1].revents & POLLIN)) return;
            break;
        }
        int nResult = 0;
        socklen_t len = sizeof(nResult);
        // Writable means the connect has ended, not that it worked; SO_ERROR holds 0 or the error,
        // such as ECONNREFUSED.
        if (getsockopt(nSocket, SOL_SOCKET, SO_ERROR, &nResult, &len) != 0) nResult = errno;
        pfnDone(nResult);
    });
    s_watches[nSocket] = std::move(pWatch);
    return 0;
}

void SocketCancelNotice(int nSocket) { StopWatch(nSocket, true); }

void SocketClose(int nSocket)
{
    if (nSocket == SOCKET_NONE) return;
    // The watcher goes first, or it could poll a descriptor number the system has already given to
    // something else.
    StopWatch(nSocket, true);
    close(nSocket);
}

void SocketShutdown(int nSocket)
{
    if (nSocket != SOCKET_NONE) shutdown(nSocket, SHUT_RDWR);
}

int SocketWaitReadable(int nSocket, const int* pEventFds, int nEvents)
{
    std::vector<pollfd> fds;
    fds.push_back({nSocket, POLLIN, 0});
    for (int i = 0; i < nEvents; ++i) fds.push_back({pEventFds[i], POLLIN, 0});
    for (;;) {
        const int n = poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // Events first: a stop must win over data.
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents) return static_cast<int>(i);
        if (fds[0].revents) return 0;
    }
}

int SocketReceive(int nSocket, void* pBuffer, size_t nSize)
{
    for (;;) {
        const ssize_t n = recv(nSocket, pBuffer, nSize, 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        return -errno;
    }
}

// The state carries a partial send over to the next call, so its bytes must stay in place until
// then. With nSize 100 and 60 bytes taken before the socket is full, nSent is 60 and the result
// SEND_PENDING; the next call starts at byte 60. MSG_NOSIGNAL makes a broken connection an EPIPE
// error here instead of a signal that ends the process.
SocketSendResult SocketSend(int nSocket, SocketSendState& state, int* pnError)
{
    while (state.nSent < state.nSize) {
        const ssize_t n = send(nSocket, state.pData + state.nSent, state.nSize - state.nSent, MSG_NOSIGNAL);
        if (n > 0) {
            state.nSent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SEND_PENDING;
        if (pnError) *pnError = n < 0 ? errno : EPIPE;
        return SEND_FAILED;
    }
    return SEND_DONE;
}

DWORD ParseIPv4(const char* pszAddress, bool* pbOk)
{
    in_addr a{};
    const bool bOk = pszAddress && inet_pton(AF_INET, pszAddress, &a) == 1;
    if (pbOk) *pbOk = bOk;
    return bOk ? a.s_addr : 0;
}
