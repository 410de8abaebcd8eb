#pragma once
// The client's window and a recorder of the developer trace, for the start-up, shutdown and frame
// tests. The game's own window procedure runs.

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "shell/app/Startup.h"
#include "shell/app/Trace.h"
#include "shell/app/WinMain.h"
#include "shell/scenes/Scene.h"
#include "tests/support/tempdir.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/sound_tbl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<std::string> g_traceLog;

// The trace of a successful InitApplication.
inline const std::vector<std::string> kStartupOrder = {
    "g_pConfig",         "g_pKeyHook",        "g_pGraphics",         "g_pMouse",          "g_pCamera",
    "g_pItemTable",      "device state",      "g_pTerrain",        "g_pObjectManager",    "g_pOverheadTextList", "g_pNetClient",
    "g_pPathFinder",     "g_pViewRange",      "g_pControlManager",   "g_pRenderList",     "g_pMessageBox",
    "g_pAccountInfo",    "connect",           "g_pEffectBank",       "g_pSkillEffectList", "g_pPointEffectList",
    "g_pSceneLighting",  "g_pMonsterEffectList", "g_pFrustum",       "g_pLightTemplates", "g_pLightList",
    "g_pDamageManager",  "g_pWeather",        "g_pSoundManager",     "g_pUIRoomMng",
};

// The trace of ShutdownApplication with every object there. The UI root leaves first of the rest,
// while the own player and the configuration whose names its layout files carry still exist.
inline const std::vector<std::string> kShutdownOrder = {
    "delete g_pKeyHook",         "delete g_pCurrentScene",     "delete g_pMessageBox",
    "delete g_pViewRange",       "delete g_pControlManager",   "disconnect",
    "delete g_pUIWndMng",        "delete g_pCamera",           "delete g_pMouse",
    "delete g_pMyPlayer",        "delete g_pObjectManager",    "delete g_pConfig",
    "delete g_pGraphics",        "delete g_pTerrain",          "delete g_pNetClient",
    "delete g_pPathFinder",      "delete g_pRenderList",       "delete g_pItemTable",
    "delete g_pEffectBank",      "delete g_pSkillEffectList",  "delete g_pPointEffectList",
    "delete g_pMonsterEffectList", "delete g_pFrustum",        "delete g_pSceneLighting",
    "delete g_pLightTemplates",  "delete g_pLightList",        "delete g_pSoundManager",
    "delete g_pAccountInfo",     "delete g_pDamageManager",    "delete g_pSkillTable",
    "delete g_pWeather",         "delete g_pUIRoomMng",        "delete g_pOverheadTextList",
    "quit",
};

inline void RecordTrace(const char* pszStep)
{
    g_traceLog.emplace_back(pszStep);
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_DBLCLKS, WndProc, WINDOW_CLASS_NAME, nullptr};
        RegisterClassEx(&wc);
        m_hWnd = CreateWindowEx(0, WINDOW_CLASS_NAME, WINDOW_TITLE, WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        g_hWnd = m_hWnd;
        Drain();
        g_traceLog.clear();
        SetTraceSink(RecordTrace);
    }
    void TearDown() override
    {
        SetTraceSink(nullptr);
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        Drain();
        ClearTestClock();
    }
    // Dispatches everything queued; the WM_QUIT code seen, or -1.
    int Drain()
    {
        MSG msg;
        int nQuit = -1;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                nQuit = int(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return nQuit;
    }
    std::vector<std::string> TakeTrace()
    {
        std::vector<std::string> out;
        out.swap(g_traceLog);
        return out;
    }
    HWND m_hWnd = nullptr;
};

// Start-up runs in a fresh working directory holding the sample configuration and item data (and
// the sample sounds when asked for); whatever a test leaves running is shut down after it.
class SampleDataAppTest : public AppTest {
protected:
    explicit SampleDataAppTest(bool bWithSounds = false) : m_bWithSounds(bWithSounds) {}
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(WriteConfigSample(m_dir.Path()));
        ASSERT_TRUE(itemfiles::WriteSampleItemData(m_dir.Path()));
        if (m_bWithSounds) {
            ASSERT_TRUE(WriteSampleSounds(m_dir.Path()));
        }
        FlushPathCache();
    }
    void TearDown() override
    {
        ShutdownApplication(m_hWnd);
        SetSceneFactory(nullptr);
        AppTest::TearDown();
    }
    bool m_bWithSounds;
    CTempDir m_dir{true};
};
