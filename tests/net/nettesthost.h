#pragma once
// A recording INetHost for the protocol tests: plain fields for the account and configuration,
// and records of boxes, posted window messages, scene changes, notices and chat lines.

#include "net/nethost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct RecordedBox {
    int nType;
    std::string title;
    std::string text;
    int nId1;
    int nId2;
};

struct PostedMessage {
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
};

class CTestNetHost : public INetHost {
public:
    CTestNetHost() { SetNetHost(this); }
    ~CTestNetHost() override { SetNetHost(nullptr); }

    // Any thread.
    int GetCurrentSceneType() override { return m_nSceneType.load(); }
    BOOL OwnPlayerExists() override { return m_bOwnPlayer.load(); }
    DWORD GetOwnPlayerId() override { return m_dwOwnPlayerId; }
    BOOL IsTeleportPending() override { return m_bTeleportPending.load(); }
    void PostWindowMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back({nMsg, wParam, lParam});
        m_cv.notify_all();
    }
    // Waits until a message was posted (or the time is up) and takes it.
    bool WaitPosted(PostedMessage& out, int nMs = 3000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(nMs), [&] { return !m_posted.empty(); })) return false;
        out = m_posted.front();
        m_posted.pop_front();
        return true;
    }
    size_t PostedCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted.size();
    }

    DWORD GetLoginId() override { return m_dwLoginId; }
    void SetLoginId(DWORD v) override { m_dwLoginId = v; }
    DWORD GetLoginTicket() override { return m_dwTicket; }
    void SetLoginTicket(DWORD v) override { m_dwTicket = v; }
    int GetServerIndex() override { return m_nServerIndex; }
    void SetServerIndex(int v) override { m_nServerIndex = v; }
    const char* GetAccountName() override { return m_name.c_str(); }
    const char* GetPassword() override { return m_password.c_str(); }
    void SetLoginResult(BYTE v) override { m_nLoginResult = v; }
    BOOL GetHelloSeen() override { return m_bHelloSeen; }
    void SetHelloSeen(BOOL v) override { m_bHelloSeen = v; }
    void SetReady(BOOL v) override { m_bReady = v; }
    BYTE GetWorldEntryPhase() override { return m_byWorldEntryPhase; }
    void SetRejoinTime(DWORD v) override { m_dwRejoinTime = v; }
    const char* GetGameServerAddress() override { return m_gameAddress.c_str(); }
    WORD GetGameServerPort() override { return m_wGamePort; }
    void SetGameServer(const char* psz, WORD w) override
    {
        m_gameAddress = psz;
        m_wGamePort = w;
    }
    DWORD GetJoinValue(int n) override { return n == 1 ? m_dwJoin1 : m_dwJoin2; }
    void SetJoinValues(DWORD a, DWORD b) override
    {
        m_dwJoin1 = a;
        m_dwJoin2 = b;
    }
    void SetServerGroupStates(const BYTE* p, size_t n) override { m_groupStates.assign(p, p + n); }
    int GetServerGroupState(size_t i) override { return i < m_groupStates.size() ? m_groupStates[i] : 0; }
    int GetSelectedSlot() override { return m_nSelectedSlot; }
    NetCharacterSlot GetSlot(int n) override { return n >= 0 && n < 3 ? m_aSlots[n] : NetCharacterSlot{}; }
    BYTE GetRegion() override { return m_byRegion; }
    BYTE GetMap() override { return m_byMap; }

    BOOL IsDevelopment() override { return m_bDevelopment; }
    void SetVersionAccepted(BOOL v) override { m_nVersionAccepted = v; }
    const char* GetLoginServerAddress() override { return "127.0.0.1"; }
    int GetLoginServerPort() override { return m_nLoginPort; }
    int GetWorldServerPort() override { return m_nWorldPort; }
    int GetServerCount() override { return static_cast<int>(m_servers.size()); }
    const char* GetServerAddress(int n) override
    {
        return n >= 0 && n < static_cast<int>(m_servers.size()) ? m_servers[n].c_str() : nullptr;
    }
    void SetServerLoad(int n, int v) override
    {
        if (n >= 0 && n < static_cast<int>(m_loads.size())) m_loads[n] = v;
    }
    void SetUserLimit(int v) override { m_nUserLimit = v; }
    int GetSelectedGroup() override { return m_nGroup; }
    int GetSelectedServer() override { return m_nServer; }
    void SetSelectedServer(int g, int s) override
    {
        m_nGroup = g;
        m_nServer = s;
    }
    void SetNotice(const char* psz) override { m_notice = psz; }
    void ClearNotice() override { m_notice.clear(); }
    void SetConnectStage(int a, int b) override
    {
        m_nStage = a;
        m_nStep = b;
    }

    void ShowMessageBox(int t, const char* a, const char* b, BYTE x, BYTE y) override
    {
        m_boxes.push_back({t, a, b, x, y});
    }
    const char* GetMessageLine(int n) override
    {
        m_lineText = "line " + std::to_string(n);
        return m_lineText.c_str();
    }
    void ChangeScene(int n) override
    {
        m_scenes.push_back(n);
        m_nSceneType = n;
    }
    void ShowServerList(int b) override { m_serverLists.push_back(b); }
    void AddChatNotice(const char* psz, COLORREF c) override { m_chat.push_back({psz, c}); }
    void SetGuildFoundationResult(const char* psz) override { m_guildResult = psz; }
    void WriteLog(const char* psz) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(psz);
    }
    DWORD GetFrameTime() override { return m_dwFrameTime; }

    std::atomic<int> m_nSceneType{0};
    std::atomic<BOOL> m_bOwnPlayer{0};
    std::atomic<BOOL> m_bTeleportPending{0};
    DWORD m_dwOwnPlayerId = 0;
    DWORD m_dwLoginId = 0, m_dwTicket = 0;
    int m_nServerIndex = 0;
    std::string m_name = "demo", m_password = "demo-pass";
    int m_nLoginResult = 255;
    BOOL m_bHelloSeen = 0, m_bReady = 0;
    BYTE m_byWorldEntryPhase = 255;
    DWORD m_dwRejoinTime = 0;
    std::string m_gameAddress;
    WORD m_wGamePort = 0;
    DWORD m_dwJoin1 = 0, m_dwJoin2 = 0;
    std::vector<BYTE> m_groupStates;
    int m_nSelectedSlot = 1;
    NetCharacterSlot m_aSlots[3] = {};
    BYTE m_byRegion = 0, m_byMap = 0;
    BOOL m_bDevelopment = 0;
    int m_nVersionAccepted = -1;
    int m_nLoginPort = 6114, m_nWorldPort = 2000;
    std::vector<std::string> m_servers;
    std::vector<int> m_loads;
    int m_nUserLimit = 0;
    int m_nGroup = 0, m_nServer = 0;
    std::string m_notice;
    int m_nStage = -1, m_nStep = -1;
    std::vector<RecordedBox> m_boxes;
    std::vector<int> m_scenes;
    std::vector<int> m_serverLists;
    std::vector<std::pair<std::string, COLORREF>> m_chat;
    std::string m_guildResult;
    std::vector<std::string> m_log;
    DWORD m_dwFrameTime = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<PostedMessage> m_posted;
    std::string m_lineText;
};
