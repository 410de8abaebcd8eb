// The updater handshake: a top-level window's title names a UNIX-domain socket (abstract
// namespace, per user) on which other processes hand it bytes as WM_COPYDATA.
// Request: u32 magic, u64 dwData, u32 cbData, cbData bytes. Answer: i64 result.

#include "platform/window.h"

#include "platform/bytereader.h"
#include "platform/windowinternal.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t COPYDATA_MAGIC = 0x59504351;  // "QCPY"
constexpr uint32_t MAX_COPYDATA = 1u << 20;
// 4 bytes of magic, 8 of dwData and 4 of cbData, packed. SendCopyData copies the fields in one by
// one because a struct of these types would carry padding.
constexpr size_t HEADER_SIZE = 16;
constexpr int IO_TIMEOUT_MS = 3000;

struct LISTENER {
    HWND hwnd;
    int fd;
};

struct CCopyData {
    std::vector<LISTENER> listeners;
    // FindWindow hands out these handles for windows of other processes. An entry holds no
    // connection, so SendCopyData connects afresh for each message.
    std::unordered_map<uintptr_t, std::string> remotes;  // handle -> title
};

CCopyData& State()
{
    static CCopyData s;
    return s;
}

// Reduces a title of any length to 64 bits, which print as 16 hex digits and so fit the socket
// name. Both processes must get the same value for a title, so the constants are part of the
// protocol.
uint64_t Fnv1a(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

socklen_t AddressFor(const std::string& title, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // Leading NUL: the abstract namespace, gone with the process, nothing left on disk.
    std::string name = CopyDataSocketName(title);
    // The name has at most 15 + 10 + 1 + 16 = 42 characters, which fits sun_path without a length
    // check.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    // An abstract name is compared over its whole given length. Passing sizeof(addr) would make
    // the trailing zeros part of the name, so both sides must compute the length this way.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Only a process of the same user may talk to a window, either way.
bool PeerIsSameUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// The time left is worked out again on each round, so interrupted polls do not stretch the
// deadline. A hang-up or socket error also counts as ready; the recv or send that follows then
// reports it.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, int(left.count()));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// Moves all n bytes through io (one non-blocking recv or send) before the deadline; false on an
// error, the deadline or the peer's end.
template <class TByte, class TIo>
bool TransferFull(int fd, short events, TByte* p, size_t n, std::chrono::steady_clock::time_point deadline, TIo io)
{
    while (n) {
        if (!WaitFor(fd, events, deadline)) return false;
        ssize_t r = io(p, n);
        if (r == 0) return false;
        if (r < 0) {
            // Readiness can be gone by the time of the call, so these errors lead back to WaitFor,
            // which still ends at the deadline.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool ReadFull(int fd, void* buf, size_t n, std::chrono::steady_clock::time_point deadline)
{
    return TransferFull(fd, POLLIN, static_cast<char*>(buf), n, deadline,
                        [fd](char* p, size_t k) { return recv(fd, p, k, MSG_DONTWAIT); });
}

bool WriteFull(int fd, const void* buf, size_t n, std::chrono::steady_clock::time_point deadline)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would by
    // default end the process.
    return TransferFull(fd, POLLOUT, static_cast<const char*>(buf), n, deadline,
                        [fd](const char* p, size_t k) { return send(fd, p, k, MSG_DONTWAIT | MSG_NOSIGNAL); });
}

int ConnectTo(const std::string& title)
{
    sockaddr_un addr;
    socklen_t len = AddressFor(title, addr);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || !PeerIsSameUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Handles one request on an accepted connection, which the caller closes. A single deadline covers
// the header, the data and the answer, and the time spent in the window procedure counts against
// it.
void Serve(HWND hwnd, int conn)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(IO_TIMEOUT_MS);
    uint8_t header[HEADER_SIZE];
    if (!PeerIsSameUser(conn) || !ReadFull(conn, header, sizeof(header), deadline)) return;
    CByteReader reader(header, sizeof(header));
    uint32_t magic = reader.U32();
    uint64_t dwData = 0;
    reader.Read(dwData);
    uint32_t cbData = reader.U32();
    if (!reader.Ok() || magic != COPYDATA_MAGIC || cbData > MAX_COPYDATA) {
        std::fprintf(stderr, "window: refused a malformed copy-data request\n");
        return;
    }
    // The size has been checked against the 1048576-byte limit by now, so a peer cannot ask for a
    // larger allocation.
    std::vector<uint8_t> data(cbData);
    if (cbData && !ReadFull(conn, data.data(), cbData, deadline)) return;
    // lpData points into the local vector and is valid only during SendMessage; a receiver that
    // needs the bytes later must copy them. wParam is 0 because the sender's window handle has no
    // meaning in this process.
    COPYDATASTRUCT cds{uintptr_t(dwData), cbData, data.empty() ? nullptr : data.data()};
    int64_t result = SendMessage(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    WriteFull(conn, &result, sizeof(result), deadline);
}

}  // namespace

void RegisterWindowTitle(HWND hwnd, const std::string& title)
{
    // Dropping the old socket first keeps at most one listener per window and makes this call
    // serve for a title change. An empty title just leaves the window unregistered.
    UnregisterWindowTitle(hwnd);
    if (title.empty()) return;
    sockaddr_un addr;
    socklen_t len = AddressFor(title, addr);
    // The listener must be non-blocking: PollCopyData accepts until there is nothing left, and a
    // blocking accept would stall it there.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 8) != 0) {
        // Another process holds a window of this title; this one is found only in-process.
        close(fd);
        return;
    }
    State().listeners.push_back({hwnd, fd});
}

void UnregisterWindowTitle(HWND hwnd)
{
    std::erase_if(State().listeners, [hwnd](const LISTENER& l) {
        if (l.hwnd != hwnd) return false;
        close(l.fd);
        return true;
    });
}

void PollCopyData()
{
    // A window procedure may destroy windows while a request is served: work on a copy.
    std::vector<LISTENER> listeners = State().listeners;
    for (const LISTENER& l : listeners) {
        for (;;) {
            // Checked again before each accept, since the previous request may have destroyed or
            // renamed the window. Both fields are compared because a closed descriptor number can
            // be reused by another listener.
            bool alive = std::any_of(State().listeners.begin(), State().listeners.end(),
                                     [&](const LISTENER& x) { return x.fd == l.fd && x.hwnd == l.hwnd; });
            if (!alive) break;
            int conn = accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) break;
            Serve(l.hwnd, conn);
            close(conn);
        }
    }
}

std::string CopyDataSocketName(const std::string& title)
{
    char name[64];
    std::snprintf(name, sizeof(name), "quelmar.window.%u.%016llx", unsigned(getuid()),
                  static_cast<unsigned long long>(Fnv1a(title)));
    return name;
}

bool IsRemoteWindow(HWND hwnd)
{
    return State().remotes.count(reinterpret_cast<uintptr_t>(hwnd)) != 0;
}

HWND FindWindow(const char* className, const char* title)
{
    if (HWND local = FindLocalWindow(className, title)) return local;
    // Another process is asked by title only (the channel does not carry the class), and never
    // when the title's socket is this process's own.
    if (className || !title || !*title || FindLocalWindow(nullptr, title)) return nullptr;
    int fd = ConnectTo(title);
    if (fd < 0) return nullptr;
    // The connection was only a probe for a listening owner. On the other side Serve meets the end
    // of the stream instead of a header and returns without a message.
    close(fd);
    // Repeated searches for one title give the same handle, so the map does not grow with each
    // call.
    for (const auto& [handle, t] : State().remotes)
        if (t == title) return reinterpret_cast<HWND>(handle);
    uintptr_t handle = NewWindowHandleId();
    State().remotes[handle] = title;
    return reinterpret_cast<HWND>(handle);
}

// Delivers to a window of this process directly and to a remote handle over its socket. Bad
// arguments, an unknown handle, oversized data and a failed transfer give 0, which the caller
// cannot tell from a receiver that answered 0.
LRESULT SendCopyData(HWND target, HWND from, const COPYDATASTRUCT* data)
{
    if (!data || (data->cbData && !data->lpData)) return 0;
    if (IsWindow(target)) return SendMessage(target, WM_COPYDATA, WPARAM(from), reinterpret_cast<LPARAM>(data));
    auto it = State().remotes.find(reinterpret_cast<uintptr_t>(target));
    if (it == State().remotes.end() || data->cbData > MAX_COPYDATA) return 0;
    int fd = ConnectTo(it->second);
    if (fd < 0) return 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(IO_TIMEOUT_MS);
    uint8_t header[HEADER_SIZE];
    uint64_t dwData = data->dwData;
    std::memcpy(header, &COPYDATA_MAGIC, 4);
    std::memcpy(header + 4, &dwData, 8);
    std::memcpy(header + 12, &data->cbData, 4);
    int64_t result = 0;
    bool ok = WriteFull(fd, header, sizeof(header), deadline) &&
              (!data->cbData || WriteFull(fd, data->lpData, data->cbData, deadline)) &&
              ReadFull(fd, &result, sizeof(result), deadline);
    close(fd);
    return ok ? LRESULT(result) : 0;
}
