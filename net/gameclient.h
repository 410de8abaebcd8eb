#pragma once
// The network client of the program: the socket client with the server-message dispatcher and the
// two keep-alive threads.

#include "net/socketclient.h"

#include <mutex>

constexpr DWORD ALIVE_INTERVAL_MS = 5000;
constexpr DWORD CHARACTER_ALIVE_INTERVAL_MS = 8000;
constexpr int WORLD_SCENE_TYPE = 2;

// What the keep-alive requests test and carry. The keep-alive threads use a copy the main thread
// takes before each receive drain, so they never read the scenes, the own player or the account
// state themselves.
struct NetSampledState {
    int nSceneType;
    BOOL bOwnPlayer;
    DWORD dwOwnPlayerId;
    BOOL bTeleportPending;
    DWORD dwRequestId;
};

class DT_CGameClient : public DT_CClientIOCPEx {
public:
    explicit DT_CGameClient(int nUnused = 1);
    ~DT_CGameClient() override;

    int StartWinSock();
    int Start(HWND hWnd);
    // The dispatcher: every server payload, on the main thread, in arrival order.
    void OnReceivePacket(const BYTE* pPayload, int nLength, int nSocket1, int nSocket2) override;

    // The state as it is now (main thread).
    static NetSampledState ReadState();
    // Takes the keep-alive threads' copy now (the receive drain does it every frame).
    void SampleState();
    NetSampledState GetSampledState() const;

    // TSMSG_ALIVE and TSMSG_CHARACTER_ALIVE built from the given state and sent at once; the
    // character keep-alive only while the own player exists and no teleport is pending.
    int SendAlive(const NetSampledState& state);
    int SendCharacterAlive(const NetSampledState& state);

protected:
    void OnBeforeDrain() override { SampleState(); }

private:
    // One keep-alive thread's step, taken when its interval has passed: sends only while the world
    // scene is current and the client is connected.
    void KeepAliveStep(int (DT_CGameClient::*pfnSend)(const NetSampledState&));
    HANDLE StartKeepAliveThread(DWORD dwInterval, int (DT_CGameClient::*pfnSend)(const NetSampledState&));
    void StopKeepAliveThreads();

    mutable std::mutex m_sampleLock;
    NetSampledState m_sampled{-1, 0, 0, 0, 0};

    HANDLE m_hAliveThread = nullptr;
    HANDLE m_hCharacterAliveThread = nullptr;
    HANDLE m_hKeepAliveStop = nullptr;
};

extern DT_CGameClient* g_pNetClient;
