#pragma once
// The network client of the program: the socket client with the server-message dispatcher and the
// two keep-alive threads.

#include "net/socketclient.h"

constexpr DWORD ALIVE_INTERVAL_MS = 5000;
constexpr DWORD CHARACTER_ALIVE_INTERVAL_MS = 8000;
constexpr int WORLD_SCENE_TYPE = 2;

class DT_CGameClient : public DT_CClientIOCPEx {
public:
    explicit DT_CGameClient(int nUnused = 1);
    ~DT_CGameClient() override;

    int StartWinSock() { return 1; }  // the platform's sockets need no start-up
    int Start(HWND hWnd);
    // The dispatcher: every server payload, on the main thread, in arrival order.
    void OnReceivePacket(const BYTE* pPayload, int nLength, int nSocket1, int nSocket2) override;

private:
    void StopKeepAliveThreads();

    HANDLE m_hAliveThread = nullptr;
    HANDLE m_hCharacterAliveThread = nullptr;
    HANDLE m_hKeepAliveStop = nullptr;
};

extern DT_CGameClient* g_pNetClient;

// The keep-alive step of one thread, taken when its interval has passed: sends only while the world
// scene is current and the client is connected.
void AliveThreadStep();
void CharacterAliveThreadStep();
