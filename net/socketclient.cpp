#include "net/socketclient.h"

#include "net/nethost.h"
#include "platform/cp949.h"
#include "shell/core/log.h"

#include <algorithm>
#include <cstring>

namespace {

// The receive's completion routine: the overlapped structure carries the client it belongs to.
void RecvCompletionRoutine(DWORD dwError, DWORD dwBytes, WSAOVERLAPPED* pOverlapped, DWORD)
{
    if (auto* pClient = pOverlapped ? reinterpret_cast<DT_CClientIOCPEx*>(pOverlapped->hEvent) : nullptr)
        pClient->OnReceiveCompleted(dwError, dwBytes);
}

}  // namespace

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

void DT_CSocket::CloseSocket()
{
    const SOCKET hSocket = GetSocket();
    if (hSocket == INVALID_SOCKET) return;
    SetSocketLinger(hSocket, TRUE, SOCKET_LINGER_SECONDS);
    closesocket(hSocket);
    SetSocket(INVALID_SOCKET);
    ResetState();
}

int DT_CSocket::AsyncSelect(HWND hWnd, UINT nMsg, long lEvents)
{
    const SOCKET hSocket = GetSocket();
    if (hSocket == INVALID_SOCKET) return 0;
    return WSAAsyncSelect(hSocket, hWnd, nMsg, lEvents) == 0 ? 1 : 0;
}

int DT_CSocket::PostReceive(LPWSAOVERLAPPED_COMPLETION_ROUTINE pfnRoutine)
{
    m_RecvBuf.buf = reinterpret_cast<char*>(m_abyReceive + m_dwFill);
    m_RecvBuf.len = static_cast<uint32_t>(GetReceiveRoom());
    m_dwRecvFlags = 0;
    m_RecvOverlapped = WSAOVERLAPPED{};
    m_RecvOverlapped.hEvent = reinterpret_cast<HANDLE>(m_pCompletionClient);
    if (WSARecv(GetSocket(), &m_RecvBuf, 1, &m_dwReceived, &m_dwRecvFlags, &m_RecvOverlapped, pfnRoutine) == 0)
        return 1;
    const int nError = WSAGetLastError();
    if (nError == WSA_IO_PENDING) return 1;
    m_nLastError = nError;
    return 0;
}

// DT_COverlappedSocket ---------------------------------------------------------------------------

DT_COverlappedSocket::~DT_COverlappedSocket() { CloseSocket(); }

void DT_COverlappedSocket::ResetState()
{
    ReturnHeldPackets();
    ClearReceivePositions();
    m_pSendInFlight = nullptr;
    m_bSendReady = 1;
    m_bTakeNewBuffer = 1;
    m_pReceivePacket = nullptr;
}

int DT_COverlappedSocket::SendPacket(DT_CPacket* pPacket)
{
    if (GetSocket() == INVALID_SOCKET) return -2;
    if (!m_bSendReady) return -1;
    return PostSend(pPacket);
}

int DT_COverlappedSocket::PostSend(DT_CPacket* pPacket)
{
    m_pSendInFlight = pPacket;
    m_bSendReady = 0;
    m_SendBuf.buf = reinterpret_cast<char*>(pPacket->m_abyData);
    m_SendBuf.len = pPacket->m_dwFilled;
    m_SendOverlapped = WSAOVERLAPPED{};
    m_dwSent = 0;
    if (WSASend(GetSocket(), &m_SendBuf, 1, &m_dwSent, 0, &m_SendOverlapped, nullptr) == 0) {
        m_bSendReady = 1;
        return 1;
    }
    const int nError = WSAGetLastError();
    if (nError == WSA_IO_PENDING) return 1;
    m_nLastError = nError;
    return 0;
}

// DT_CClientIOCPEx: pools, framing and pumps ------------------------------------------------------

DT_CClientIOCPEx::DT_CClientIOCPEx() { m_pCompletionClient = this; }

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
        m_bReceiveStalled = 0;
        const int nResult = m_pReceivePacket->Parse(*this);
        switch (nResult) {
        case PARSE_COMPLETE: {
            const SOCKET hSocket = GetSocket();
            m_pReceivePacket->m_anSocket[0] = m_pReceivePacket->m_anSocket[1] = hSocket;
            m_ReceivePool.Queue(m_pReceivePacket->m_nPoolIndex);
            m_pReceivePacket = nullptr;
            if (m_dwReadPos == m_dwFill) {
                ClearReceivePositions();
                return 1;
            }
            ++m_nFrameCount;
            break;
        }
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
    if (nTake) std::memcpy(m_abyReceive + m_dwFill, pBytes, static_cast<size_t>(nTake));
    m_dwFill += static_cast<DWORD>(nTake);
    return OnReceived(nTake);
}

int DT_CClientIOCPEx::PostPacket(const void* pPayload, int nLength, BOOL bWipeAfterSend)
{
    const int nIndex = m_SendPool.TakeFree();
    DT_CPacket* pPacket = m_SendPool.Get(nIndex);
    if (!pPacket) return 0;
    const SOCKET hSocket = GetSocket();
    if (!pPacket->Build(hSocket, hSocket, pPayload, nLength, nIndex)) {
        m_SendPool.Recycle(pPacket);
        return 0;
    }
    pPacket->m_bWipeOnReset = bWipeAfterSend;
    OnPacketBuilt();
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
    // Taken before the drain: every frame that came in before the session ended is handled first.
    const BOOL bSessionLost = m_bSessionLost.exchange(0);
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
    // Freed buffers let a stalled receive go on.
    if (m_bReceiveStalled && m_hStartReceive) SetEvent(m_hStartReceive);
    // A handler may have closed the connection meanwhile: that close shows nothing.
    if (bSessionLost && IsConnected()) {
        GetNetHost()->ShowMessageBox(1, Cp949("접속 끊김").c_str(), Cp949("서버와의 접속이 끊겼습니다.").c_str(), 2, 0);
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

DT_CClientIOCPEx::~DT_CClientIOCPEx()
{
    if (IsConnected()) Close();
    CAutoLock lock(m_csSend);
    CloseSocket();
}

int DT_CClientIOCPEx::CreateSocket()
{
    // A socket left by an unanswered connect belongs to no connection any more.
    if (GetSocket() != INVALID_SOCKET) {
        CAutoLock lock(m_csSend);
        CloseSocket();
    }
    const SOCKET hSocket = WSASocketA(AF_INET, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (hSocket == INVALID_SOCKET) return 0;
    SetSocket(hSocket);
    if (SetSocketLinger(hSocket, TRUE, SOCKET_LINGER_SECONDS) != 0 || SetSocketNoDelay(hSocket, FALSE) != 0 ||
        !AsyncSelect(m_hWnd, WM_SOCKET_NOTIFY, FD_CONNECT)) {
        CAutoLock lock(m_csSend);
        CloseSocket();
        return 0;
    }
    return 1;
}

int DT_CClientIOCPEx::Connect(const char* pszAddress, int nPort)
{
    if (IsConnected()) return 0;
    // Dotted IPv4 only: the server table and the server messages carry nothing else.
    in_addr address{};
    if (!pszAddress || inet_pton(AF_INET, pszAddress, &address) != 1 || nPort <= 0 || nPort > 0xFFFF) return 0;
    if (!CreateSocket()) return 0;
    m_dwAddress = address.s_addr;
    m_wPort = static_cast<WORD>(nPort);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = m_dwAddress;
    sa.sin_port = htons(m_wPort);
    if (WSAConnect(GetSocket(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0) return 1;
    const int nError = WSAGetLastError();
    if (nError == WSAEWOULDBLOCK) return 1;
    WriteLog(nullptr, 1, "%s",
             Cp949("서버와의 접속 시도에 실패하였습니다. 서버를 확인하여 주십시오! (GetLastError():" +
                   std::to_string(nError) + ")\n").c_str());
    CAutoLock lock(m_csSend);
    CloseSocket();
    return 0;
}

int DT_CClientIOCPEx::OnSocketEvent(WPARAM wParam, LPARAM lParam)
{
    // A notice about a socket an earlier connect left behind, or one that arrives once connected,
    // belongs to no attempt under way (socket numbers are not handed out again).
    if (static_cast<SOCKET>(wParam) != GetSocket() || IsConnected()) return 0;
    if (WSAGETSELECTERROR(lParam)) {
        {
            CAutoLock lock(m_csSend);
            CloseSocket();
        }
        GetNetHost()->PostWindowMessage(WM_RECONNECT, 0, 0);
        return 0;
    }
    if (WSAGETSELECTEVENT(lParam) != FD_CONNECT) return 1;
    ClearReceivePositions();
    m_bSessionLost = 0;
    m_bReceiveStalled = 0;
    m_bReceivePosted = 0;
    m_bReceiveEnded = 0;
    m_hThreadEnded = CreateEvent(TRUE, FALSE);
    m_hStartReceive = CreateEvent(TRUE, FALSE);
    m_hStop = CreateEvent(TRUE, FALSE);
    if (!m_hThreadEnded || !m_hStartReceive || !m_hStop || !StartIoThread()) {
        CloseEvents();
        CAutoLock lock(m_csSend);
        CloseSocket();
        return 0;
    }
    m_bConnected = 1;
    SetEvent(m_hStartReceive);
    if (!AsyncSelect(m_hWnd, 0, 0)) WriteLog(nullptr, 1, "%s", Cp949("## AsyncSocket 해제를 실패하였습니다.!! \n##").c_str());
    return 1;
}

int DT_CClientIOCPEx::Close()
{
    if (!IsConnected()) return 0;
    m_bConnected = 0;
    if (m_hStop) SetEvent(m_hStop);
    if (m_hIoThread) {
        // The thread only ever waits on its events and the socket, so the stop reaches it; one that
        // is late is still waited for, never left running on the state freed below.
        if (WaitForSingleObject(m_hThreadEnded, CLOSE_WAIT_MS) != WAIT_OBJECT_0)
            WriteLog(nullptr, 1, "I/O thread did not stop within %u ms\n", unsigned(CLOSE_WAIT_MS));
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
    CloseEvents();
    m_bSessionLost = 0;  // a close of our own shows no disconnect box
    m_bReceiveStalled = 0;
    return 1;
}

void DT_CClientIOCPEx::CloseEvents()
{
    for (HANDLE* ph : {&m_hThreadEnded, &m_hStartReceive, &m_hStop}) {
        if (*ph) CloseHandle(*ph);
        *ph = nullptr;
    }
}

// I/O thread ------------------------------------------------------------------------------------

int DT_CClientIOCPEx::StartIoThread()
{
    m_hIoThread = CreateThread([this] { RunIONotification(); });
    return m_hIoThread ? 1 : 0;
}

void DT_CClientIOCPEx::OnReceiveCompleted(DWORD dwError, DWORD dwBytes)
{
    m_bReceivePosted = 0;
    if (dwBytes == 0) {
        // An orderly close, a reset or any other receive error ends the session visibly; the main
        // thread shows the box and closes the socket under the send lock.
        m_nLastError = static_cast<int>(dwError);
        m_bReceiveEnded = 1;
        if (IsConnected()) m_bSessionLost = 1;
        return;
    }
    m_dwFill += dwBytes;
    OnReceived(static_cast<int>(dwBytes));
}

int DT_CClientIOCPEx::ContinueReceiving()
{
    if (m_bReceivePosted) return 1;
    // Bytes that wait for a receive buffer are cut first; while none is free no receive is posted.
    if (m_bReceiveStalled) OnReceived(0);
    if (m_bReceiveStalled) return 1;
    if (GetReceiveRoom() <= 0) return 1;
    if (!PostReceive(&RecvCompletionRoutine)) return 0;
    m_bReceivePosted = 1;
    return 1;
}

void DT_CClientIOCPEx::RunIONotification()
{
    const HANDLE ahEvents[2] = {m_hStartReceive, m_hStop};
    for (;;) {
        const DWORD dwResult = WSAWaitForMultipleEvents(2, ahEvents, FALSE, WSA_INFINITE, TRUE);
        if (dwResult == WSA_WAIT_IO_COMPLETION) {
            if (m_bReceiveEnded || !ContinueReceiving()) break;
        } else if (dwResult == WSA_WAIT_EVENT_0) {
            ResetEvent(m_hStartReceive);
            if (!ContinueReceiving()) break;
        } else if (dwResult == WSA_WAIT_EVENT_0 + 1) {
            ResetEvent(m_hStop);
            break;
        } else if (dwResult == WSA_WAIT_FAILED) {
            break;
        }
    }
    SetEvent(m_hThreadEnded);
}

// Send pump ---------------------------------------------------------------------------------------

int DT_CClientIOCPEx::FlushSend()
{
    CAutoLock lock(m_csSend);
    if (m_pSendInFlight) {
        const SOCKET hSocket = GetSocket();
        DWORD dwBytes = 0, dwFlags = 0;
        if (hSocket != INVALID_SOCKET &&
            !WSAGetOverlappedResult(hSocket, &m_SendOverlapped, &dwBytes, FALSE, &dwFlags) &&
            WSAGetLastError() == WSA_IO_INCOMPLETE)
            return 1;  // still on its way: the queue waits behind it
        m_SendPool.Recycle(m_pSendInFlight);
        m_pSendInFlight = nullptr;
        m_bSendReady = 1;
    }
    while (DT_CPacket* pPacket = m_SendPool.PopQueued()) {
        // A frame built for an earlier connection (a keep-alive thread queues it late, after a
        // close drained the queue) never goes to the next server.
        if (pPacket->m_anSocket[0] != GetSocket()) {
            m_SendPool.Recycle(pPacket);
            continue;
        }
        const int nResult = SendPacket(pPacket);
        if (nResult == 1 && !m_bSendReady) return 1;  // pending: it stays the packet in flight
        if (m_pSendInFlight == pPacket) m_pSendInFlight = nullptr;
        m_SendPool.Recycle(pPacket);
        m_bSendReady = 1;
    }
    return 1;
}
