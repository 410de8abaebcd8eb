#pragma once
// The few socket calls the client chain makes, over non-blocking POSIX TCP: overlapped-style
// connect with a completion callback, one receive at a time into the caller's buffer, and sends that
// either finish, stay in flight (checked later without waiting) or fail.

#include "platform/wintypes.h"

#include <cstddef>
#include <functional>

constexpr int SOCKET_NONE = -1;
constexpr WORD FD_CONNECT_EVENT = 0x10;

// Makes a TCP socket with Nagle on and a bounded linger; SOCKET_NONE on failure.
int SocketCreate();
// Starts a non-blocking connect; 0 under way, else the error. pfnDone runs once on a watcher thread
// with the outcome (0 or the error).
int SocketConnect(int nSocket, DWORD dwAddressNet, WORD wPortHost, std::function<void(int)> pfnDone);
// Stops the connect watcher, if one runs, without its callback.
void SocketCancelNotice(int nSocket);
void SocketClose(int nSocket);
// Ends both directions so a thread waiting on the socket wakes.
void SocketShutdown(int nSocket);

// Waits until the socket is readable or an event fd is; returns the index of the first ready one
// (0 = the socket, 1.. = the events), -1 on a failed wait.
int SocketWaitReadable(int nSocket, const int* pEventFds, int nEvents);
// One receive; >0 bytes, 0 orderly close, <0 minus the error (-EAGAIN when nothing waits).
int SocketReceive(int nSocket, void* pBuffer, size_t nSize);

struct SocketSendState {
    const BYTE* pData = nullptr;
    size_t nSize = 0;
    size_t nSent = 0;
};
enum SocketSendResult { SEND_DONE, SEND_PENDING, SEND_FAILED };
// Sends what is left of the state's bytes without blocking.
SocketSendResult SocketSend(int nSocket, SocketSendState& state, int* pnError);

DWORD ParseIPv4(const char* pszAddress, bool* pbOk);  // network order
