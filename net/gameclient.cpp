#include "net/gameclient.h"

#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "platform/clock.h"
#include "shell/config/accountinfo.h"

DT_CGameClient* g_pNetClient = nullptr;

DT_CGameClient::DT_CGameClient(int) {}

DT_CGameClient::~DT_CGameClient()
{
    StopKeepAliveThreads();
    Close();
}

// Waiting on the stop event in short slices instead of one sleep lets a stop end the thread at once
// (never in the middle of a send) and lets the interval follow the tick count, test clock included.
constexpr DWORD KEEP_ALIVE_SLICE_MS = 20;

static HANDLE StartKeepAliveThread(HANDLE hStop, DWORD dwInterval, void (*pfnStep)())
{
    return CreateThread([hStop, dwInterval, pfnStep] {
        DWORD dwLast = GetTickCount();
        while (WaitForSingleObject(hStop, KEEP_ALIVE_SLICE_MS) == WAIT_TIMEOUT) {
            const DWORD dwNow = GetTickCount();
            if (dwNow - dwLast < dwInterval) continue;
            dwLast = dwNow;
            pfnStep();
        }
    });
}

int DT_CGameClient::Start(HWND hWnd)
{
    if (!Init(hWnd)) return 0;
    if (!m_hKeepAliveStop) m_hKeepAliveStop = CreateEvent(TRUE, FALSE);
    if (m_hKeepAliveStop && !m_hAliveThread) {
        m_hAliveThread = StartKeepAliveThread(m_hKeepAliveStop, ALIVE_INTERVAL_MS, &AliveThreadStep);
        m_hCharacterAliveThread =
            StartKeepAliveThread(m_hKeepAliveStop, CHARACTER_ALIVE_INTERVAL_MS, &CharacterAliveThreadStep);
    }
    return 1;
}

void DT_CGameClient::StopKeepAliveThreads()
{
    if (m_hKeepAliveStop) SetEvent(m_hKeepAliveStop);
    for (HANDLE* ph : {&m_hAliveThread, &m_hCharacterAliveThread}) {
        if (!*ph) continue;
        WaitForSingleObject(*ph, INFINITE);
        CloseHandle(*ph);
        *ph = nullptr;
    }
    if (m_hKeepAliveStop) CloseHandle(m_hKeepAliveStop);
    m_hKeepAliveStop = nullptr;
}

void DT_CGameClient::OnReceivePacket(const BYTE* pPayload, int nLength, int, int)
{
    DispatchServerMessage(pPayload, nLength);
}

void DT_CGameClient::SampleState()
{
    INetHost* pHost = GetNetHost();
    m_nSceneType = pHost->GetCurrentSceneType();
    m_bOwnPlayer = pHost->OwnPlayerExists();
    m_dwOwnPlayerId = pHost->GetOwnPlayerId();
    m_bTeleportPending = g_pAccountInfo && g_pAccountInfo->m_byPendingTeleport ? 1 : 0;
    m_dwRequestId = GetRequestId();
}

NetSampledState DT_CGameClient::GetSampledState() const
{
    return {m_nSceneType.load(), m_bOwnPlayer.load(), m_dwOwnPlayerId.load(), m_bTeleportPending.load(),
            m_dwRequestId.load()};
}

static bool KeepAliveWanted()
{
    return g_pNetClient && g_pNetClient->IsConnected() &&
           g_pNetClient->GetSampledState().nSceneType == WORLD_SCENE_TYPE;
}

void AliveThreadStep()
{
    if (KeepAliveWanted()) SendAliveMsg();
}

void CharacterAliveThreadStep()
{
    if (KeepAliveWanted()) SendCharacterAliveMsg();
}
