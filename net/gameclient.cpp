/*
 * Runs the client's connection to the server: received payloads go to the message dispatcher while
 * two background threads send periodic keep-alives. The main thread samples scene, player and
 * account state under a mutex before each drain, and the threads build their packets from that
 * copy. Start creates the stop event before the threads that wait on it, and the destructor ends
 * both threads before it closes the connection.
 */
#include "net/gameclient.h"

#include "net/loginroad.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "platform/clock.h"
#include "shell/config/accountinfo.h"

DT_CGameClient* g_pNetClient = nullptr;

DT_CGameClient::DT_CGameClient(int) {}

DT_CGameClient::~DT_CGameClient()
{
    // The threads call through this object and send on its connection, so both must have ended
    // before Close runs.
    StopKeepAliveThreads();
    Close();
}

int DT_CGameClient::StartWinSock()
{
    WSADATA data{};
    return WSAStartup(0x0202, &data) == 0 ? 1 : 0;
}

// Waiting on the stop event in short slices instead of one sleep lets a stop end the thread at once
// (never in the middle of a send) and lets the interval follow the tick count, test clock included.
constexpr DWORD KEEP_ALIVE_SLICE_MS = 20;

HANDLE DT_CGameClient::StartKeepAliveThread(DWORD dwInterval, int (DT_CGameClient::*pfnSend)(const NetSampledState&))
{
    const HANDLE hStop = m_hKeepAliveStop;
    return CreateThread([this, hStop, dwInterval, pfnSend] {
        DWORD dwLast = GetTickCount();
        while (WaitForSingleObject(hStop, KEEP_ALIVE_SLICE_MS) == WAIT_TIMEOUT) {
            const DWORD dwNow = GetTickCount();
            // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from
            // 0xFFFFFF00 to 0x100 is 512 ms.
            if (dwNow - dwLast < dwInterval) continue;
            dwLast = dwNow;
            KeepAliveStep(pfnSend);
        }
    });
}

int DT_CGameClient::Start(HWND hWnd)
{
    if (!Init(hWnd)) return 0;
    // Manual reset, so the one SetEvent in StopKeepAliveThreads releases both threads. A second
    // Start keeps the event and the running threads.
    if (!m_hKeepAliveStop) m_hKeepAliveStop = CreateEvent(TRUE, FALSE);
    if (m_hKeepAliveStop && !m_hAliveThread) {
        m_hAliveThread = StartKeepAliveThread(ALIVE_INTERVAL_MS, &DT_CGameClient::SendAlive);
        m_hCharacterAliveThread = StartKeepAliveThread(CHARACTER_ALIVE_INTERVAL_MS, &DT_CGameClient::SendCharacterAlive);
    }
    return 1;
}

void DT_CGameClient::StopKeepAliveThreads()
{
    if (m_hKeepAliveStop) SetEvent(m_hKeepAliveStop);
    for (HANDLE* ph : {&m_hAliveThread, &m_hCharacterAliveThread}) {
        if (!*ph) continue;
        // A handle is closed only after its thread has returned, and the event only after both,
        // since the loops wait on it.
        WaitForSingleObject(*ph, INFINITE);
        CloseHandle(*ph);
        *ph = nullptr;
    }
    if (m_hKeepAliveStop) CloseHandle(m_hKeepAliveStop);
    m_hKeepAliveStop = nullptr;
}

void DT_CGameClient::KeepAliveStep(int (DT_CGameClient::*pfnSend)(const NetSampledState&))
{
    const NetSampledState state = GetSampledState();
    if (IsConnected() && state.nSceneType == WORLD_SCENE_TYPE) (this->*pfnSend)(state);
}

void DT_CGameClient::OnReceivePacket(const BYTE* pPayload, int nLength, int, int)
{
    DispatchServerMessage(pPayload, nLength);
}

NetSampledState DT_CGameClient::ReadState()
{
    INetHost* pHost = GetNetHost();
    return {pHost->GetCurrentSceneType(), pHost->OwnPlayerExists(), pHost->GetOwnPlayerId(),
            g_pAccountInfo && g_pAccountInfo->m_byPendingTeleport ? 1 : 0, GetRequestId()};
}

void DT_CGameClient::SampleState()
{
    // Read before the lock is taken, so a thread copying the sample waits only for the assignment.
    const NetSampledState state = ReadState();
    std::lock_guard<std::mutex> lock(m_sampleLock);
    m_sampled = state;
}

NetSampledState DT_CGameClient::GetSampledState() const
{
    std::lock_guard<std::mutex> lock(m_sampleLock);
    return m_sampled;
}

int DT_CGameClient::SendAlive(const NetSampledState& state)
{
    CMsgBuilder msg(TSMSG_ALIVE, state.dwRequestId);
    return SendPacketNow(msg.Data(), msg.Size());
}

int DT_CGameClient::SendCharacterAlive(const NetSampledState& state)
{
    if (!state.bOwnPlayer || state.bTeleportPending) return 0;
    CMsgBuilder msg(TSMSG_CHARACTER_ALIVE, state.dwRequestId);
    msg.U32(state.dwOwnPlayerId);
    return SendPacketNow(msg.Data(), msg.Size());
}
