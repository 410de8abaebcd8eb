#include "net/socketclient.h"

#include "net/nethost.h"
#include "shell/app/log.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <cstring>
#include <vector>

// DT_CSocket -------------------------------------------------------------------------------------

DT_CSocket::DT_CSocket() { std::memset(m_abyReceive, 0, sizeof(m_abyReceive)); }

DT_CSocket::~DT_CSocket() = default;

const BYTE* DT_CSocket::ReadReceived(int n)
{
    const BYTE* p = m_abyReceive + m_dwReadPos;
    const DWORD dwStep = n > 0 ? std::min<DWORD>(static_cast<DWORD>(n), m_dwFill - m_dwReadPos) : 0;
    m_dwReadPos += dwStep;
    return p;
}

int DT_CSocket::CompactReceiveBuffer()
{
    // The cut header starts at its marker, one byte before the read position.
    const DWORD dwFrom = m_dwReadPos ? m_dwReadPos - 1 : 0;
    const DWORD dwCount = m_dwFill - dwFrom;
    std::memmove(m_abyReceive, m_abyReceive + dwFrom, dwCount);
    m_dwReadPos = 0;
    m_dwFill = dwCount;
    m_nFrameCount = 0;
    return 1;
}

// DT_COverlappedSocket ---------------------------------------------------------------------------

void DT_COverlappedSocket::ResetState()
{
    ReturnHeldPackets();
    ClearReceivePositions();
    m_pSendInFlight = nullptr;
    m_bSendReady = 1;
    m_bTakeNewBuffer = 1;
    m_pReceivePacket = nullptr;
}

// DT_CClientIOCPEx: pools, framing and pumps ------------------------------------------------------

DT_CClientIOCPEx::DT_CClientIOCPEx() = default;

int DT_CClientIOCPEx::Init(HWND hWnd)
{
    m_hWnd = hWnd;
    if (!m_SendPool.Create(SEND_POOL_SIZE) || !m_ReceivePool.Create(RECEIVE_POOL_SIZE)) return 0;
    m_SendPool.ResetAll();
    m_ReceivePool.ResetAll();
    return 1;
}

void DT_CClientIOCPEx::ReturnHeldPackets()
{
    // A partly filled receive packet and a packet in flight belong to the connection that ends.
    if (m_pReceivePacket) m_ReceivePool.Recycle(m_pReceivePacket);
    if (m_pSendInFlight) m_SendPool.Recycle(m_pSendInFlight);
    m_pReceivePacket = nullptr;
    m_pSendInFlight = nullptr;
}

int DT_CClientIOCPEx::OnReceived(int /*n*/)
{
    for (;;) {
        if (m_bTakeNewBuffer) {
            const int nIndex = m_ReceivePool.TakeFree();
            m_pReceivePacket = m_ReceivePool.Get(nIndex);
            if (m_pReceivePacket) m_pReceivePacket->m_nPoolIndex = nIndex;
        }
        m_bTakeNewBuffer = 1;
        if (!m_pReceivePacket) {
            // Pool exhausted: the bytes wait in the receive buffer for a free buffer.
            m_bReceiveStalled = GetUnread() != 0;
            return 1;
        }
        const int nResult = m_pReceivePacket->Parse(*this);
        switch (nResult) {
        case PARSE_COMPLETE:
            m_pReceivePacket->m_anSocket[0] = m_pReceivePacket->m_anSocket[1] = m_nSocket;
            m_ReceivePool.Queue(m_pReceivePacket->m_nPoolIndex);
            m_pReceivePacket = nullptr;
            if (m_dwReadPos == m_dwFill) {
                ClearReceivePositions();
                return 1;
            }
            ++m_nFrameCount;
            break;
        case PARSE_PARTIAL:
            m_bTakeNewBuffer = 0;
            ClearReceivePositions();
            return 1;
        case PARSE_HEADER_CUT:
            m_ReceivePool.Recycle(m_pReceivePacket);
            m_pReceivePacket = nullptr;
            if (!CompactReceiveBuffer()) {
                ClearReceivePositions();
                return 0;
            }
            return 1;
        default:
            ClearReceivePositions();
            m_ReceivePool.Recycle(m_pReceivePacket);
            m_pReceivePacket = nullptr;
            return 0;
        }
    }
}

int DT_CClientIOCPEx::DeliverReceived(const void* pBytes, int n)
{
    const int nTake = std::clamp(n, 0, GetReceiveRoom());
    if (nTake) std::memcpy(GetReceiveTail(), pBytes, static_cast<size_t>(nTake));
    m_dwFill += static_cast<DWORD>(nTake);
    return OnReceived(nTake);
}

int DT_CClientIOCPEx::PostPacket(const void* pPayload, int nLength, BOOL bWipeAfterSend)
{
    const int nIndex = m_SendPool.TakeFree();
    DT_CPacket* pPacket = m_SendPool.Get(nIndex);
    if (!pPacket) return 0;
    if (!pPacket->Build(m_nSocket, m_nSocket, pPayload, nLength, nIndex)) {
        m_SendPool.Recycle(pPacket);
        return 0;
    }
    pPacket->m_bWipeOnReset = bWipeAfterSend;
    return m_SendPool.Queue(nIndex);
}

int DT_CClientIOCPEx::SendPacketNow(const void* pPayload, int nLength)
{
    if (!PostPacket(pPayload, nLength)) return 0;
    FlushSend();
    return 1;
}

int DT_CClientIOCPEx::ProcessReceived()
{
    OnBeforeDrain();
    while (DT_CPacket* pPacket = m_ReceivePool.PopQueued()) {
        int nLength = 0;
        const BYTE* pPayload = pPacket->GetPayload(&nLength);
        if (pPayload) {
            if (pPacket->m_anSocket[0] != 0)
                OnReceivePacket(pPayload, nLength, pPacket->m_anSocket[0], pPacket->m_anSocket[1]);
            else
                OnPacketNoSocket(pPayload, nLength, pPacket->m_anSocket[0], pPacket->m_anSocket[1]);
        }
        m_ReceivePool.Recycle(pPacket);
    }
    // A freed buffer lets a stalled receive go on.
    if (m_bReceiveStalled.exchange(0) && m_hStartReceive) SetEvent(m_hStartReceive);
    if (m_bSessionLost.exchange(0) && IsConnected()) {
        GetNetHost()->ShowMessageBox(1, "접속 끊김", "서버와의 접속이 끊겼습니다.", 2, 0);
        CAutoLock lock(m_csSend);
        CloseSocket();
    }
    return 1;
}

void DT_CClientIOCPEx::DrainReceiveQueue()
{
    while (DT_CPacket* pPacket = m_ReceivePool.PopQueued()) m_ReceivePool.Recycle(pPacket);
}

void DT_CClientIOCPEx::DrainSendQueue()
{
    while (DT_CPacket* pPacket = m_SendPool.PopQueued()) m_SendPool.Recycle(pPacket);
}

// Connect, notice and close ------------------------------------------------------------------------

void DT_CSocket::CloseSocket()
{
    if (m_nSocket == SOCKET_NONE) return;
    SocketClose(m_nSocket);
    m_nSocket = SOCKET_NONE;
    ResetState();
}

DT_CClientIOCPEx::~DT_CClientIOCPEx()
{
    if (IsConnected()) Close();
    CAutoLock lock(m_csSend);
    CloseSocket();
}

int DT_CClientIOCPEx::CreateSocket()
{
    // A socket left by an unanswered connect belongs to no connection any more.
    if (m_nSocket != SOCKET_NONE) {
        CAutoLock lock(m_csSend);
        CloseSocket();
    }
    const int nSocket = SocketCreate();
    if (nSocket == SOCKET_NONE) return 0;
    SetSocket(nSocket);
    return 1;
}

int DT_CClientIOCPEx::Connect(const char* pszAddress, int nPort)
{
    if (IsConnected()) return 0;
    if (!CreateSocket()) return 0;
    bool bOk = false;
    const DWORD dwAddress = ParseIPv4(pszAddress, &bOk);
    if (!bOk || nPort <= 0 || nPort > 0xFFFF) {
        CAutoLock lock(m_csSend);
        CloseSocket();
        return 0;
    }
    m_dwAddress = dwAddress;
    m_wPort = static_cast<WORD>(nPort);
    const int nSocket = m_nSocket;
    const int nError = SocketConnect(nSocket, dwAddress, m_wPort, [nSocket](int nResult) {
        GetNetHost()->PostWindowMessage(WM_SOCKET_NOTIFY, static_cast<WPARAM>(nSocket),
                                        static_cast<LPARAM>(FD_CONNECT_EVENT | (static_cast<DWORD>(nResult & 0xFFFF) << 16)));
    });
    if (nError) {
        WriteLog(nullptr, 1, "서버와의 접속 시도에 실패하였습니다. 서버를 확인하여 주십시오! (GetLastError():%d)\n", nError);
        CAutoLock lock(m_csSend);
        CloseSocket();
        return 0;
    }
    return 1;
}

int DT_CClientIOCPEx::OnSocketEvent(HWND, LPARAM lParam)
{
    const WORD wEvent = static_cast<WORD>(lParam & 0xFFFF);
    const WORD wError = static_cast<WORD>((lParam >> 16) & 0xFFFF);
    if (wError) {
        {
            CAutoLock lock(m_csSend);
            CloseSocket();
        }
        GetNetHost()->PostWindowMessage(WM_RECONNECT, 0, 0);
        return 0;
    }
    if (wEvent != FD_CONNECT_EVENT) return 1;
    if (IsConnected() || m_nSocket == SOCKET_NONE) return 0;
    ClearReceivePositions();
    m_bSessionLost = 0;
    m_bReceiveStalled = 0;
    m_hThreadEnded = CreateEvent(TRUE, FALSE);
    m_hStartReceive = CreateEvent(TRUE, FALSE);
    m_hStop = CreateEvent(TRUE, FALSE);
    StartIoThread();
    m_bConnected = 1;
    SetEvent(m_hStartReceive);
    SocketCancelNotice(m_nSocket);
    return 1;
}

int DT_CClientIOCPEx::Close()
{
    if (!IsConnected()) return 0;
    m_bConnected = 0;
    if (m_hStop) SetEvent(m_hStop);
    if (m_hIoThread) {
        if (WaitForSingleObject(m_hThreadEnded, CLOSE_WAIT_MS) != WAIT_OBJECT_0) {
            // A thread that did not stop in time must still be gone before its state is freed.
            SocketShutdown(m_nSocket);
        }
        WaitForSingleObject(m_hIoThread, INFINITE);
        CloseHandle(m_hIoThread);
        m_hIoThread = nullptr;
    }
    {
        CAutoLock lock(m_csSend);
        CloseSocket();
        DrainReceiveQueue();
        DrainSendQueue();
    }
    for (HANDLE* ph : {&m_hThreadEnded, &m_hStartReceive, &m_hStop}) {
        if (*ph) CloseHandle(*ph);
        *ph = nullptr;
    }
    m_bSessionLost = 0;  // a close of our own shows no disconnect box
    return 1;
}

// I/O thread ------------------------------------------------------------------------------------

int DT_CClientIOCPEx::StartIoThread()
{
    m_hIoThread = CreateThread([this] { RunIONotification(); });
    return m_hIoThread ? 1 : 0;
}

void DT_CClientIOCPEx::ReportSessionLost()
{
    if (IsConnected()) m_bSessionLost = 1;
}

void DT_CClientIOCPEx::OnReceiveCompleted(int nError, int nBytes)
{
    if (nBytes <= 0) {
        // An orderly close, a reset or any other receive error ends the session visibly.
        m_nLastError = nError;
        ReportSessionLost();
        return;
    }
    m_dwFill += static_cast<DWORD>(nBytes);
    OnReceived(nBytes);
}

void DT_CClientIOCPEx::RunIONotification()
{
    constexpr DWORD STALL_RETRY_MS = 20;
    const HANDLE ahWait[2] = {m_hStop, m_hStartReceive};
    const DWORD dwFirst = WaitForMultipleObjects(2, ahWait, FALSE, INFINITE);
    if (dwFirst == WAIT_OBJECT_0 + 1 && !m_bSessionLost) {
        ResetEvent(m_hStartReceive);
        const int anEvents[2] = {EventFd(m_hStop), EventFd(m_hStartReceive)};
        for (;;) {
            if (GetReceiveRoom() <= 0) {
                // The buffer is full of bytes that wait for a free receive buffer: never ask for a
                // zero-byte receive (it would read as a close); retry the cut when buffers come back.
                if (GetUnread()) OnReceived(0);
                if (GetReceiveRoom() <= 0) {
                    m_bReceiveStalled = 1;
                    if (WaitForMultipleObjects(2, ahWait, FALSE, STALL_RETRY_MS) == WAIT_OBJECT_0) break;
                    ResetEvent(m_hStartReceive);
                    continue;
                }
            }
            const int nReady = SocketWaitReadable(m_nSocket, anEvents, 2);
            if (nReady == 1 || nReady < 0) break;
            if (nReady == 2) {
                ResetEvent(m_hStartReceive);
                if (GetUnread()) OnReceived(0);
                continue;
            }
            const int n = SocketReceive(m_nSocket, GetReceiveTail(), static_cast<size_t>(GetReceiveRoom()));
            if (n == -EAGAIN || n == -EWOULDBLOCK) continue;
            OnReceiveCompleted(n < 0 ? -n : 0, n > 0 ? n : 0);
            if (n <= 0) break;
        }
    }
    SetEvent(m_hThreadEnded);
}

// Send pump ---------------------------------------------------------------------------------------

int DT_COverlappedSocket::SendPacket(DT_CPacket* pPacket)
{
    if (m_nSocket == SOCKET_NONE) return -2;
    if (!m_bSendReady) return -1;
    return PostSend(pPacket);
}

int DT_COverlappedSocket::PostSend(DT_CPacket* pPacket)
{
    m_pSendInFlight = pPacket;
    m_bSendReady = 0;
    m_SendState = SocketSendState{pPacket->m_abyData, pPacket->m_dwFilled, 0};
    int nError = 0;
    switch (SocketSend(m_nSocket, m_SendState, &nError)) {
    case SEND_DONE:
        m_bSendReady = 1;
        return 1;
    case SEND_PENDING:
        return 1;
    default:
        m_nLastError = nError;
        return 0;
    }
}

int DT_CClientIOCPEx::FlushSend()
{
    CAutoLock lock(m_csSend);
    if (m_pSendInFlight) {
        int nError = 0;
        const SocketSendResult eResult =
            m_nSocket == SOCKET_NONE ? SEND_FAILED : SocketSend(m_nSocket, m_SendState, &nError);
        if (eResult == SEND_PENDING) return 1;
        m_SendPool.Recycle(m_pSendInFlight);
        m_pSendInFlight = nullptr;
        m_bSendReady = 1;
    }
    while (DT_CPacket* pPacket = m_SendPool.PopQueued()) {
        const int nResult = SendPacket(pPacket);
        if (nResult == 1 && !m_bSendReady) return 1;  // pending: it stays the packet in flight
        if (m_pSendInFlight == pPacket) m_pSendInFlight = nullptr;
        m_SendPool.Recycle(pPacket);
        m_bSendReady = 1;
    }
    return 1;
}
