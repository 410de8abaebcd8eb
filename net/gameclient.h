#pragma once
// The network client of the program: the socket client with the server-message dispatcher and the
// two keep-alive threads.

#include "net/socketclient.h"

constexpr DWORD ALIVE_INTERVAL_MS = 5000;
constexpr DWORD CHARACTER_ALIVE_INTERVAL_MS = 8000;
constexpr int WORLD_SCENE_TYPE = 2;

// What the keep-alive requests test, sampled by the main thread before each receive drain, so the
// keep-alive threads never read the scenes, the own player or the account state themselves.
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

    int StartWinSock() { return 1; }  // the platform's sockets need no start-up
    int Start(HWND hWnd);
    // The dispatcher: every server payload, on the main thread, in arrival order.
    void OnReceivePacket(const BYTE* pPayload, int nLength, int nSocket1, int nSocket2) override;

    // Samples the keep-alive state now (the receive drain does it every frame).
    void SampleState();
    NetSampledState GetSampledState() const;

protected:
    void OnBeforeDrain() override { SampleState(); }

private:
    void StopKeepAliveThreads();

    std::atomic<int> m_nSceneType{-1};
    std::atomic<BOOL> m_bOwnPlayer{0};
    std::atomic<DWORD> m_dwOwnPlayerId{0};
    std::atomic<BOOL> m_bTeleportPending{0};
    std::atomic<DWORD> m_dwRequestId{0};

    HANDLE m_hAliveThread = nullptr;
    HANDLE m_hCharacterAliveThread = nullptr;
    HANDLE m_hKeepAliveStop = nullptr;
};

extern DT_CGameClient* g_pNetClient;

// The keep-alive step of one thread, taken when its interval has passed: sends only while the world
// scene is current and the client is connected.
void AliveThreadStep();
void CharacterAliveThreadStep();
