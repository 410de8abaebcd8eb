#pragma once
// The socket client chain: DT_CSocket (the overlapped socket and the receive byte buffer),
// DT_COverlappedSocket (the send state), DT_CClientIOCPEx (window notices, the I/O thread, the
// packet pools and pumps). DT_CGameClient (net/gameclient.h) adds the dispatcher and the keep-alive
// threads.

#include "net/packet.h"
#include "platform/socket.h"
#include "platform/sync.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>

constexpr UINT WM_SOCKET_NOTIFY = 0x464;    // the connect notice
constexpr UINT WM_SOCKET_CLOSE = 0x466;     // close the connection
constexpr UINT WM_RECONNECT = 3024;         // a connect failed: reconnect by stage
constexpr int RECEIVE_BUFFER_SIZE = 40000;
constexpr int SEND_POOL_SIZE = 300;
constexpr int RECEIVE_POOL_SIZE = 1000;
constexpr DWORD CLOSE_WAIT_MS = 3000;
constexpr int SOCKET_LINGER_SECONDS = 1000;

class DT_CClientIOCPEx;

class DT_CSocket {
public:
    DT_CSocket();
    virtual ~DT_CSocket();
    DT_CSocket(const DT_CSocket&) = delete;
    DT_CSocket& operator=(const DT_CSocket&) = delete;

    virtual SOCKET GetSocket() const { return m_hSocket.load(); }
    virtual void SetSocket(SOCKET hSocket) { m_hSocket = hSocket; }
    virtual void OnPacketNoSocket(const BYTE*, int, int, int) {}
    virtual void OnReceivePacket(const BYTE*, int, int, int) {}

    void CloseSocket();
    int AsyncSelect(HWND hWnd, UINT nMsg, long lEvents);
    // Posts the one receive into the buffer behind the fill; 1 posted, 0 failed.
    int PostReceive(LPWSAOVERLAPPED_COMPLETION_ROUTINE pfnRoutine);
    // A pointer at the read position; the position moves n bytes on, never past the fill.
    const BYTE* ReadReceived(int n);
    int CompactReceiveBuffer();
    DWORD GetUnread() const { return m_dwFill - m_dwReadPos; }
    DWORD GetReadPos() const { return m_dwReadPos; }
    DWORD GetFill() const { return m_dwFill; }
    // Room a receive may ask for (39999 - fill).
    int GetReceiveRoom() const { return RECEIVE_BUFFER_SIZE - 1 - static_cast<int>(m_dwFill); }
    BOOL IsConnected() const { return m_bConnected.load(); }
    int GetLastError() const { return m_nLastError.load(); }

protected:
    virtual void ResetState() {}
    void ClearReceivePositions()
    {
        m_dwReadPos = m_dwFill = 0;
        m_nFrameCount = 0;
    }

    // Read by the keep-alive threads as the socket copies of their frames.
    std::atomic<SOCKET> m_hSocket{INVALID_SOCKET};
    WSABUF m_RecvBuf{};
    WSAOVERLAPPED m_RecvOverlapped{};
    DWORD m_dwReceived = 0;
    DWORD m_dwRecvFlags = 0;
    // The client the receive completion routine works on (kept in the overlapped structure too).
    DT_CClientIOCPEx* m_pCompletionClient = nullptr;
    int m_nFrameCount = 0;
    WORD m_wPort = 0;
    DWORD m_dwAddress = 0;
    DWORD m_dwReadPos = 0;
    DWORD m_dwFill = 0;
    BYTE m_abyReceive[RECEIVE_BUFFER_SIZE];
    WSABUF m_SendBuf{};
    WSAOVERLAPPED m_SendOverlapped{};
    DWORD m_dwSent = 0;
    // Read by the I/O and keep-alive threads without the send lock.
    std::atomic<BOOL> m_bConnected{0};
    std::atomic<int> m_nLastError{0};
};

class DT_COverlappedSocket : public DT_CSocket {
public:
    ~DT_COverlappedSocket() override;
    int SendPacket(DT_CPacket* pPacket);

protected:
    void ResetState() override;
    // Gives the buffers a connection holds back to their pools (the client owns the pools).
    virtual void ReturnHeldPackets() {}
    int PostSend(DT_CPacket* pPacket);

    DT_CPacket* m_pReceivePacket = nullptr;
    BOOL m_bTakeNewBuffer = 1;
    DT_CPacket* m_pSendInFlight = nullptr;
    BOOL m_bSendReady = 1;
};

class DT_CClientIOCPEx : public DT_COverlappedSocket {
public:
    DT_CClientIOCPEx();
    ~DT_CClientIOCPEx() override;

    int Init(HWND hWnd);
    int Connect(const char* pszAddress, int nPort);
    // The connect notice: wParam the socket it is about, lParam the event and the error.
    int OnSocketEvent(WPARAM wParam, LPARAM lParam);
    int Close();
    int Disconnect() { return Close(); }

    int PostPacket(const void* pPayload, int nLength, BOOL bWipeAfterSend = 0);
    int SendPacketNow(const void* pPayload, int nLength);
    int FlushSend();
    int ProcessReceived();

    // Cuts the received bytes (fill already raised by n) into receive-pool buffers; I/O thread.
    int OnReceived(int n);
    // Copies bytes behind the fill as a receive would and cuts them (the framing without a socket).
    int DeliverReceived(const void* pBytes, int n);
    // The receive's completion, on the I/O thread inside its alertable wait.
    void OnReceiveCompleted(DWORD dwError, DWORD dwBytes);

    DT_CPacketPool& GetSendPool() { return m_SendPool; }
    DT_CPacketPool& GetReceivePool() { return m_ReceivePool; }
    HWND GetWindow() const { return m_hWnd; }

protected:
    // Runs on the main thread at the start of every receive drain.
    virtual void OnBeforeDrain() {}
    // Runs on the sending thread between building a frame (with the socket it is for) and queueing
    // it; tests hold a sender here to play a preemption.
    virtual void OnPacketBuilt() {}
    void ReturnHeldPackets() override;
    void DrainReceiveQueue();
    void DrainSendQueue();
    int CreateSocket();
    int StartIoThread();
    void RunIONotification();
    // Posts the next receive unless the bytes already received wait for a free receive buffer.
    int ContinueReceiving();
    void CloseEvents();

    HWND m_hWnd = nullptr;
    HANDLE m_hThreadEnded = nullptr;
    HANDLE m_hStartReceive = nullptr;
    HANDLE m_hStop = nullptr;
    HANDLE m_hIoThread = nullptr;
    DT_CPacketPool m_SendPool;
    DT_CPacketPool m_ReceivePool;
    CCriticalSection m_csSend;
    // I/O thread only: a receive is posted and not completed yet.
    BOOL m_bReceivePosted = 0;
    // I/O thread only: the session ended under it (peer close or receive error).
    BOOL m_bReceiveEnded = 0;
    // Set by the I/O thread when the session ended under it; the receive drain shows the box.
    std::atomic<BOOL> m_bSessionLost{0};
    // Set by the I/O thread while received bytes wait for a free receive buffer; no receive is
    // posted then (a full byte buffer would ask for zero bytes, which reads as a close).
    std::atomic<BOOL> m_bReceiveStalled{0};
};
