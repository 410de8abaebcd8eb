/*
 * Tests what the client does after a failed connection, from the decision to the full retry cycle.
 * PlanReconnect turns stage, step, failure count and configuration into a plan, which the table
 * checks field by field without a window. The fixture tests then set the connection globals and
 * let Reconnect or WM_RECONNECT_REQUEST carry a plan out on the real scene and message box. The
 * last test lets a client meet a closed port and moves a test clock by hand, so the pauses between
 * attempts can be measured exactly.
 */
#include "tests/shell/app/app_fixture.h"

#include "shell/app/Startup.h"
#include "shell/core/frameglobals.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/hud/MessageBox.h"
#include "shell/scenes/CharSelectScene.h"
#include "shell/scenes/LoginScene.h"
#include "tests/net/loopback.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The fields up to nServer are the input and the rest is the expected plan. The rows use six table
// entries per group: group 1, server 0 is entry 1 * 6 + 0 = 6, and group 40 would start at entry
// 240, far past the 8 entries that FillConfig makes.
struct PLANCASE {
    const char* pszName;
    int nStage, nStep, nCount;
    int bDevelop;
    int nGroup, nServer;
    const char* pszAddress;  // null: no attempt
    int nPort;
    int nTextLine;           // -1: no box
    // bCount asks for the attempt to be added to the failure count, bDestroy for the window to be
    // closed in place of another attempt.
    bool bCount, bDestroy;
    int nResult;
};

// Server table: group 0 has two servers, group 1 one (entry 6); entry 7 exists with no address.
const PLANCASE kPlanCases[] = {
    {"log-in retry", 1, 0, 0, 0, 0, 0, "10.0.0.1", 6114, 155, false, false, 1},
    {"log-in retry, development", 1, 0, 0, 1, 0, 0, "10.0.0.1", 6114, 155, false, false, 1},
    {"game server", 2, 1, 0, 0, 0, 1, "10.0.1.2", 2000, 154, false, false, 1},
    {"game server, second group", 2, 1, 0, 0, 1, 0, "10.0.2.1", 2000, 154, false, false, 1},
    {"game server, development", 2, 1, 0, 1, 1, 5, "10.0.0.1", 6114, 154, false, false, 1},
    {"game server outside the table", 2, 1, 0, 0, 0, 5, nullptr, 0, 154, false, false, 1},
    {"game server of a missing group", 2, 1, 0, 0, 40, 0, nullptr, 0, 154, false, false, 1},
    {"game server entry without address", 2, 1, 0, 0, 1, 1, nullptr, 0, 154, false, false, 1},
    {"stage 1 step 2", 1, 2, 0, 0, 0, 0, nullptr, 0, -1, false, false, 0},
    {"stage 2 step 2", 2, 2, 0, 0, 0, 0, nullptr, 0, -1, false, false, 0},
    {"stage 1 other step", 1, 1, 0, 0, 0, 0, nullptr, 0, -1, false, false, 1},
    {"stage 2 other step", 2, 0, 0, 0, 0, 0, nullptr, 0, -1, false, false, 1},
    {"stage 3 first", 3, 0, 0, 0, 0, 0, "10.0.0.1", 6114, -1, true, false, 1},
    {"stage 3 fifth", 3, 7, 4, 0, 0, 0, "10.0.0.1", 6114, -1, true, false, 1},
    {"stage 3 sixth gives up", 3, 0, 5, 0, 0, 0, nullptr, 0, -1, false, true, 1},
    {"start-up stage", 0, 3, 0, 0, 0, 0, nullptr, 0, -1, false, false, 1},
    {"unknown stage", 9, 1, 0, 0, 0, 0, nullptr, 0, -1, false, false, 1},
};

void FillServer(CConfig& config, int nEntry, const char* pszAddress)
{
    // Filling entry 6 while the table has two entries grows it to seven and leaves entries 2 to 5
    // value-initialised, so gaps in the table are allowed.
    if (config.m_servers.size() <= size_t(nEntry)) config.m_servers.resize(size_t(nEntry) + 1);
    ServerEntry& e = config.m_servers[size_t(nEntry)];
    e = ServerEntry{};
    // strncpy writes no terminator when the source fills the limit; stopping one short leaves the
    // last byte as the reset above made it.
    std::strncpy(e.szAddress, pszAddress, sizeof(e.szAddress) - 1);
}

void FillConfig(CConfig& config)
{
    std::strcpy(config.m_szLoginServerAddress, "10.0.0.1");
    FillServer(config, 0, "10.0.1.1");
    FillServer(config, 1, "10.0.1.2");
    FillServer(config, 6, "10.0.2.1");
    FillServer(config, 7, "");
    // Taken after the last fill, because FillServer grows the vector without updating this count.
    // From an empty table the result is 8.
    config.m_wServerCount = WORD(config.m_servers.size());
}

}  // namespace

TEST(ReconnectPlan, ByStageAndStepWithTheServerTableChecked)
{
    CConfig config;
    FillConfig(config);
    for (const PLANCASE& c : kPlanCases) {
        SCOPED_TRACE(c.pszName);
        // One configuration serves all the rows, so each row sets all three fields and inherits
        // nothing from the row before it.
        config.m_bDevelop = c.bDevelop;
        config.m_bySelectedGroup = BYTE(c.nGroup);
        config.m_bySelectedServer = BYTE(c.nServer);
        const RECONNECTPLAN plan = PlanReconnect(c.nStage, c.nStep, c.nCount, &config);
        if (c.pszAddress) {
            ASSERT_NE(plan.pszAddress, nullptr);
            EXPECT_STREQ(plan.pszAddress, c.pszAddress);
            EXPECT_EQ(plan.nPort, c.nPort);
        } else {
            EXPECT_EQ(plan.pszAddress, nullptr);
        }
        EXPECT_EQ(plan.nTextLine, c.nTextLine);
        EXPECT_EQ(plan.nTitleLine, c.nTextLine < 0 ? -1 : 153);
        // Only the game server failure, text 154, ends the wait of the character selection; the
        // log-in failure, text 155, leaves it alone.
        EXPECT_EQ(plan.bClearCharSelectWait, c.nTextLine == 154);
        EXPECT_EQ(plan.bCountAttempt, c.bCount);
        EXPECT_EQ(plan.bDestroy, c.bDestroy);
        EXPECT_EQ(plan.nResult, c.nResult);
    }
}

TEST(ReconnectPlan, NoConfigurationMeansNoAttempt)
{
    for (int nStage : {1, 2, 3}) {
        // Stage 2 needs step 1 and the others step 0, the combinations that do give an address in
        // the table above. The null address is therefore due to the missing configuration and not
        // to the step.
        const RECONNECTPLAN plan = PlanReconnect(nStage, nStage == 2 ? 1 : 0, 0, nullptr);
        EXPECT_EQ(plan.pszAddress, nullptr) << nStage;
    }
}

class ReconnectTest : public AppTest {
protected:
    void TearDown() override
    {
        delete g_pConfig;
        g_pConfig = nullptr;
        // A test that has already freed these objects sets the pointers to null, which makes the
        // deletes here harmless.
        delete g_pMessageBox;
        g_pMessageBox = nullptr;
        ChangeScene(-1);
        ReleaseMessageTable();
        AppTest::TearDown();
    }
};

TEST_F(ReconnectTest, GameServerFailureShowsTheBoxAndEndsTheWait)
{
    InitMessageTable();
    g_pConfig = new CConfig;
    FillConfig(*g_pConfig);
    g_pMessageBox = new CMessageBox;
    ChangeScene(SCENE_CHAR_SELECT);
    ASSERT_NE(g_pCharSelectScene, nullptr);
    // Set beforehand so that the 0 expected below can only come from the handling of the failure.
    g_pCharSelectScene->m_bWaiting = 1;
    g_pConfig->m_bySelectedServer = 5;  // outside the table: no attempt, the box all the same
    g_nConnectStage = 2;
    g_nConnectStep = 1;
    // SendMessage returns after the window procedure has finished, so the box and the flag can be
    // checked at once without pumping the queue.
    EXPECT_EQ(SendMessage(m_hWnd, WM_RECONNECT_REQUEST, 0, 0), 1);
    EXPECT_EQ(g_pCharSelectScene->m_bWaiting, 0);
    EXPECT_EQ(g_pMessageBox->m_bVisible, 1);
    EXPECT_EQ(g_pMessageBox->m_nButtonCount, 1);  // an OK box
    EXPECT_STREQ(g_pMessageBox->m_szTitle, MessageLine(153));
    EXPECT_STREQ(g_pMessageBox->m_szText, MessageLine(154));
    // The loader made "\n" into CR-LF for the box to break the text there.
    EXPECT_NE(std::strstr(g_pMessageBox->m_szText, "\r\n"), nullptr);
}

TEST_F(ReconnectTest, StageThreeGivesUpOnTheSixthFailureByDestroyingTheWindow)
{
    g_pConfig = new CConfig;
    FillConfig(*g_pConfig);
    ChangeScene(SCENE_LOGIN);
    g_nConnectStage = 3;
    // Four failures are already counted. The first Reconnect makes the fifth attempt and raises
    // the count to 5; the second finds 5, leaves it there and destroys the window.
    g_nReconnectCount = 4;
    EXPECT_EQ(Reconnect(), 1);
    EXPECT_EQ(g_nReconnectCount, 5);
    // Pumped before the check so that a close request posted by the fifth failure would have taken
    // effect by now.
    Drain();
    EXPECT_TRUE(IsWindow(m_hWnd));
    EXPECT_EQ(Reconnect(), 1);
    EXPECT_EQ(g_nReconnectCount, 5);
    // WM_DESTROY arrives as a posted message; the window procedure runs the shutdown.
    MSG msg;
    bool bDestroy = false;
    // Messages are taken off the queue and inspected without being dispatched, so the window
    // procedure does not act on the one being looked for.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        bDestroy = bDestroy || (msg.message == WM_DESTROY && msg.hwnd == m_hWnd);
    EXPECT_TRUE(bDestroy);
}

// A world or game server that refuses every connect: a few attempts, each after the pause, then
// the box stays with its request over, and Enter closes it on the log-in screen.
TEST_F(ReconnectTest, RefusedHopsAreRetriedAFewTimesSpacedThenTheBoxStays)
{
    struct HOP {
        const char* pszName;
        int nStage, nStep, nScene;
    };
    const HOP kHops[] = {{"world server hop", 1, 0, SCENE_LOGIN}, {"game server hop", 2, 1, SCENE_CHAR_SELECT}};
    InitMessageTable();
    int nClosedPort = 0;
    {
        CLoopbackPeer peer;  // bound, then closed: nothing listens there afterwards
        nClosedPort = peer.Port();
    }
    for (const HOP& hop : kHops) {
        SCOPED_TRACE(hop.pszName);
        g_pConfig = new CConfig;
        FillConfig(*g_pConfig);
        // Both hops must end at the closed port: stage 1 retries the log-in server's address and
        // port, stage 2 takes its address from the server table, here entry 0, and uses the world
        // server port.
        std::strcpy(g_pConfig->m_szLoginServerAddress, "127.0.0.1");
        FillServer(*g_pConfig, 0, "127.0.0.1");
        g_pConfig->m_nLoginServerPort = nClosedPort;
        g_pConfig->m_nWorldServerPort = nClosedPort;
        g_pConfig->SetNotice("...");
        g_pMessageBox = new CMessageBox;
        DT_CGameClient client;
        g_pNetClient = &client;
        client.Start(m_hWnd);
        ChangeScene(hop.nScene);
        if (g_pCharSelectScene) g_pCharSelectScene->m_bWaiting = 1;
        // Set before the first Connect so that every recorded failure is on the test clock,
        // counted from 100000.
        SetTestClock(100000);
        SetConnectStage(hop.nStage, hop.nStep);
        // A result of 1 means that the attempt has started. The refusal comes later as
        // WM_RECONNECT_REQUEST, which the pump below collects.
        ASSERT_EQ(client.Connect("127.0.0.1", nClosedPort), 1);

        // The test clock moves only while no attempt is on its way, however slow the machine is.
        std::vector<DWORD> failures;
        const auto pump = [&] {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // The time is noted before the dispatch, since handling the message is what sets
                // the next attempt going.
                if (msg.message == WM_RECONNECT_REQUEST) failures.push_back(GetTickCount());
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        };
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Eight pauses of test time leave room for a retry beyond the limit to show itself. The
        // real-time end stops the loop if the clock stands still because an attempt never
        // finishes.
        while (GetTickCount() - 100000 < 8 * CONNECT_RETRY_DELAY_MS && std::chrono::steady_clock::now() < realEnd) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (client.GetSocket() == INVALID_SOCKET) AdvanceTestClock(100);
        }
        pump();
        // The Connect above accounts for the first failure and the retries for the other
        // CONNECT_RETRY_LIMIT.
        ASSERT_EQ(failures.size(), size_t(1 + CONNECT_RETRY_LIMIT));
        for (size_t i = 1; i < failures.size(); ++i) {
            EXPECT_GE(failures[i] - failures[i - 1], CONNECT_RETRY_DELAY_MS) << i;
            // The clock moves in steps of 100 ms, so a retry may be noticed a little late; three
            // steps are allowed.
            EXPECT_LE(failures[i] - failures[i - 1], CONNECT_RETRY_DELAY_MS + 300) << i;
        }
        EXPECT_EQ(g_pMessageBox->m_bVisible, 1);
        EXPECT_STREQ(g_pMessageBox->m_szText, MessageLine(hop.nStage == 1 ? 155 : 154));
        EXPECT_FALSE(g_pConfig->HasNotice());
        if (g_pCharSelectScene) {
            EXPECT_EQ(g_pCharSelectScene->m_bWaiting, 0);
        }
        if (g_pLoginScene) {
            SendMessage(m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
            EXPECT_EQ(g_pMessageBox->m_bVisible, 0);
        }
        client.Close();
        // The client is a local of this pass, so the global must be cleared before the pass ends
        // and the object is destroyed.
        g_pNetClient = nullptr;
        ChangeScene(-1);
        delete g_pMessageBox;
        g_pMessageBox = nullptr;
        delete g_pConfig;
        g_pConfig = nullptr;
        ClearTestClock();
    }
}
