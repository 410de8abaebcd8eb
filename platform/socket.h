#pragma once
// TCP sockets for the game's network client, in the Windows Sockets vocabulary the client is
// written in:
// - a non-blocking connect whose outcome is posted to a window (WSAAsyncSelect with FD_CONNECT:
//   wParam the socket, lParam the event in its low half and the error in its high half);
// - one receive at a time, posted with a completion routine that runs on the posting thread inside
//   its alertable wait (WSAWaitForMultipleEvents), which waits on events and that socket at once;
// - sends that go out at once or stay in flight in order until they have gone, checked later
//   without waiting (WSAGetOverlappedResult).
// inet_addr, htons and sockaddr_in are the system's own (same meaning).

#include "platform/sync.h"
#include "platform/wintypes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Socket values are the layer's own numbers: they start at 1, count up and are not handed out again
// until the count wraps, so neither 0 nor a socket closed a moment ago names a live socket.
typedef int32_t SOCKET;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr DWORD WSA_FLAG_OVERLAPPED = 0x01;

// Notice events (the low half of the notice's lParam). Only FD_CONNECT is notified.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr WORD WSAGETSELECTEVENT(LPARAM lParam) { return LOWORD(uintptr_t(lParam)); }
constexpr WORD WSAGETSELECTERROR(LPARAM lParam) { return HIWORD(uintptr_t(lParam)); }
constexpr LPARAM WSAMAKESELECTREPLY(WORD event, WORD error) { return MAKELPARAM(event, error); }

// Error numbers (WSAGetLastError, completion routines, the notice's error half).
constexpr int WSA_OPERATION_ABORTED = 995;
constexpr int WSA_IO_INCOMPLETE = 996;
constexpr int WSA_IO_PENDING = 997;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAVERNOTSUPPORTED = 10092;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
};
// Grants the version asked for, up to 2.2. The sockets work without it; it is kept for the
// client's version check.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();  // per thread
void WSASetLastError(int error);

// An IPv4 TCP socket (af AF_INET, type SOCK_STREAM, protocol 0 or IPPROTO_TCP), non-blocking.
SOCKET WSASocketA(int af, int type, int protocol, void* protocolInfo, unsigned group, DWORD flags);
// Closes at once, never waiting for the linger time. A posted receive is dropped. Sends still in
// flight are dropped too, unless linger is on with a time: then they go on out in the background,
// in order, for up to that time (at most 10 s), before the connection closes. Either way the
// socket value is gone at once, and the caller's overlapped structures are never written again.
int closesocket(SOCKET s);

// Linger. On Linux a kernel linger time makes close() block for up to that long whatever the
// socket mode, which would freeze the main thread; so the kernel never gets one, and the layer
// lingers itself without blocking (see closesocket): the wait is bounded by the linger time and
// 10 s, and it runs on the layer's background thread. The kernel's own graceful close then
// delivers what it holds. Linger on with 0 seconds is the abortive close (reset) and is passed to
// the kernel as it is.
int SetSocketLinger(SOCKET s, BOOL on, int seconds);
int GetSocketLinger(SOCKET s, BOOL* on, int* seconds);
// Nagle's algorithm off (TRUE) or on (FALSE); read back from the kernel.
int SetSocketNoDelay(SOCKET s, BOOL noDelay);
int GetSocketNoDelay(SOCKET s, BOOL* noDelay);

// Asks for the connect notice as `msg` to `hwnd` (events FD_CONNECT), or cancels it (msg 0 and
// events 0); a notice already posted stays posted. Other events are refused (WSAEINVAL).
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events);
// Starts connecting to an IPv4 address. Result 0 (connected) or SOCKET_ERROR with WSAEWOULDBLOCK
// (under way); either way the outcome, a refusal included, comes as the notice. Only a bad address
// or socket fails here.
int WSAConnect(SOCKET s, const sockaddr* name, int nameLength);

struct WSABUF {
    uint32_t len;
    char* buf;
};
struct WSAOVERLAPPED {
    uintptr_t Internal;      // status: 0 done, else pending or the error
    uintptr_t InternalHigh;  // bytes transferred
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;  // not used by the layer: free for the caller's own pointer
};
typedef void (*LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD error, DWORD transferred, WSAOVERLAPPED* overlapped,
                                                   DWORD flags);

// Posts the one receive of a socket into buffers[0] (count must be 1). It completes on this thread,
// inside WSAWaitForMultipleEvents with alertable set: `routine` gets the bytes received, 0 with
// error 0 when the peer closed in order, or the error (WSAECONNRESET for a reset). Result
// SOCKET_ERROR with WSA_IO_PENDING once posted; WSAEINPROGRESS while another receive is posted;
// WSAENOTSOCK for a socket that is closed. `received` and `flags` are left as they are.
int WSARecv(SOCKET s, WSABUF* buffers, DWORD count, DWORD* received, DWORD* flags, WSAOVERLAPPED* overlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE routine);
// Sends the buffers' bytes in order. Result 0 with *sent the whole length when they went out at
// once; SOCKET_ERROR with WSA_IO_PENDING when the rest is in flight (it goes out behind anything
// sent before, and WSAGetOverlappedResult on the same overlapped structure tells when it has
// gone); SOCKET_ERROR with the error when the socket failed. `overlapped` is required, a
// completion routine is not supported.
int WSASend(SOCKET s, const WSABUF* buffers, DWORD count, DWORD* sent, DWORD flags, WSAOVERLAPPED* overlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE routine);
// The outcome of the last send made with `overlapped`: TRUE and the bytes when it has gone; FALSE
// with WSA_IO_INCOMPLETE while still in flight (wait FALSE), or with the error it failed with.
BOOL WSAGetOverlappedResult(SOCKET s, WSAOVERLAPPED* overlapped, DWORD* transferred, BOOL wait, DWORD* flags);

constexpr DWORD WSA_WAIT_EVENT_0 = 0;
constexpr DWORD WSA_WAIT_IO_COMPLETION = 0xC0;
constexpr DWORD WSA_WAIT_TIMEOUT = 258;
constexpr DWORD WSA_WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD WSA_INFINITE = 0xFFFFFFFFu;
// Waits for any of the events (waitAll must be FALSE) and, when alertable, for the receives this
// thread has posted. A receive that completes runs its routine here, before the wait returns
// WSA_WAIT_IO_COMPLETION; otherwise the result is WSA_WAIT_EVENT_0 + the index of the signalled
// event (an auto-reset event is reset by the wait), WSA_WAIT_TIMEOUT or WSA_WAIT_FAILED.
DWORD WSAWaitForMultipleEvents(DWORD count, const HANDLE* events, BOOL waitAll, DWORD timeout, BOOL alertable);
