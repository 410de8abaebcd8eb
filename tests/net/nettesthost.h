/*
 * Stands in for the game around the network code and keeps what that code reports, so tests can
 * check it afterwards. Constructing a CTestNetHost installs it and its tables in globals, and
 * destroying it clears them, so only one may live at a time and it must outlive the client that
 * uses it. Calls are recorded in public members without a lock; posted messages alone go through a
 * queue guarded by a mutex, as they may come from another thread. WaitPosted moves the window's
 * messages into that same queue, so a test reads both kinds in one place.
 */
#pragma once
// The protocol tests' surroundings: a recording INetHost (boxes, posted window messages, scene
// changes, chat lines, connect stages) and an environment with the account state, the
// configuration and a message table whose line n reads "L<n>". Socket tests also get a window:
// the sockets post their connect notices to it, and WaitPosted takes them off its queue.

#include "net/nethost.h"
#include "platform/window.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The strings are copies, so a box can be checked after the caller's buffers are gone.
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
    CTestNetHost()
    {
        SetNetHost(this);
        m_pAccount = std::make_unique<CAccountInfo>();
        m_pConfig = std::make_unique<CConfig>();
        // Lines are numbered from 0 to 1499, so a test can tell from a text such as "L42" which
        // message number was looked up.
        std::string text;
        for (int i = 0; i < 1500; ++i) text += "L" + std::to_string(i) + "\r\n";
        m_table.Load(text.data(), text.size());
        g_pAccountInfo = m_pAccount.get();
        g_pConfig = m_pConfig.get();
        g_pMessageTable = &m_table;
        std::strcpy(g_pAccountInfo->m_szAccount, "demo");
        g_pAccountInfo->SetPassword("demo-pass");
    }
    ~CTestNetHost() override
    {
        if (m_hWnd) DestroyWindow(m_hWnd);
        // The globals are cleared here because the objects they point to are freed right after
        // this body, when the members are destroyed.
        SetNetHost(nullptr);
        g_pAccountInfo = nullptr;
        g_pConfig = nullptr;
        g_pMessageTable = nullptr;
    }
    CAccountInfo& Account() { return *m_pAccount; }
    CConfig& Config() { return *m_pConfig; }
    void AddServer(const char* pszAddress)
    {
        ServerEntry e{};
        // The entry starts zeroed and the last byte is never written, so a cut address still ends
        // in a zero.
        std::strncpy(e.szAddress, pszAddress, sizeof(e.szAddress) - 1);
        e.nUserCount = SERVER_USER_COUNT_UNKNOWN;
        m_pConfig->m_servers.push_back(e);
        // The configuration keeps the count apart from the vector, so it is set again after each
        // push.
        m_pConfig->m_wServerCount = WORD(m_pConfig->m_servers.size());
    }

    int GetCurrentSceneType() override { return m_nSceneType; }
    void ChangeScene(int n) override
    {
        m_scenes.push_back(n);
        // The new scene counts as current at once, so a later GetCurrentSceneType sees it.
        m_nSceneType = n;
    }
    void ShowServerList(int b) override { m_serverLists.push_back(b); }
    void ShowMessageBox(int t, const char* a, const char* b, BYTE x, BYTE y) override
    {
        m_boxes.push_back({t, a, b, x, y});
    }
    BOOL OwnPlayerExists() override { return m_bOwnPlayer; }
    DWORD GetOwnPlayerId() override { return m_dwOwnPlayerId; }
    void AddChatNotice(const char* psz, COLORREF c) override { m_chat.push_back({psz, c}); }
    void SetGuildFoundationResult(const char* psz) override { m_guildResult = psz; }
    void SetConnectStage(int a, int b) override
    {
        m_nStage = a;
        m_nStep = b;
    }
    void PostWindowMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) override
    {
        // The mutex is not recursive: a caller that already holds it must not come here.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back({nMsg, wParam, lParam});
        m_cv.notify_all();
    }
    int GetLoginServerPort() override { return m_nLoginPort; }
    int GetWorldServerPort() override { return m_nWorldPort; }

    // The window the client is started with (made on first use).
    HWND Window()
    {
        if (!m_hWnd) {
            WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, DefWindowProc, "QuelmarNetTest", nullptr};
            RegisterClassEx(&wc);
            m_hWnd = CreateWindowEx(0, "QuelmarNetTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        }
        return m_hWnd;
    }
    // Waits until a message was posted, through the host or to the window (or the time is up), and
    // takes it.
    bool WaitPosted(PostedMessage& out, int nMs = 3000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
        for (;;) {
            MSG msg{};
            // This runs before the lock is taken, because PostWindowMessage takes the same mutex.
            // The peek covers all windows of this thread; messages for other windows are removed
            // and dropped.
            while (m_hWnd && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.hwnd == m_hWnd) PostWindowMessage(msg.message, msg.wParam, msg.lParam);
            std::unique_lock<std::mutex> lock(m_mutex);
            // A message arriving at the window does not signal m_cv, so the wait is cut into
            // slices of at most 2 ms and the window is looked at again after each.
            const auto step = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
            // A message already queued is taken without waiting, even when nMs is 0.
            if (m_cv.wait_until(lock, step, [&] { return !m_posted.empty(); })) {
                out = m_posted.front();
                m_posted.pop_front();
                return true;
            }
            // The time is checked only after a try; on false, out is left as it was.
            if (std::chrono::steady_clock::now() >= until) return false;
        }
    }

    int m_nSceneType = 0;
    BOOL m_bOwnPlayer = 0;
    DWORD m_dwOwnPlayerId = 0;
    int m_nLoginPort = LOGIN_SERVER_PORT, m_nWorldPort = WORLD_SERVER_PORT;
    // -1 means that no connect stage was reported yet.
    int m_nStage = -1, m_nStep = -1;
    std::vector<RecordedBox> m_boxes;
    std::vector<int> m_scenes;
    std::vector<int> m_serverLists;
    std::vector<std::pair<std::string, COLORREF>> m_chat;
    std::string m_guildResult;

private:
    std::unique_ptr<CAccountInfo> m_pAccount;
    std::unique_ptr<CConfig> m_pConfig;
    CMessageTable m_table;
    HWND m_hWnd = nullptr;
    // Guards m_posted only.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<PostedMessage> m_posted;
};
