/*
 * Takes the process from entry to exit: it creates the window, starts the services, opens the
 * login scene, then alternates between draining window messages and running a frame. A frame walks
 * a table of small step functions that test the globals they depend on and report whether they did
 * their work. The first step stores the frame time in a global that the frame rate count reads
 * later in the same frame. A shutdown requested inside a step ends the frame right after it, and
 * the loop ends when it takes WM_QUIT.
 */
#include "shell/app/WinMain.h"

#include "net/gameclient.h"
#include "platform/clock.h"
#include "shell/app/Startup.h"
#include "shell/app/Trace.h"
#include "shell/core/frameglobals.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/hud/ControlManager.h"
#include "shell/gfx/ScreenShot.h"
#include "shell/scenes/Scene.h"
#include "world/map/ViewRange.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <cstdio>
#include <cstring>

namespace {

struct FRAMERATE {
    bool bStarted = false;
    DWORD dwWindowStart = 0;
    DWORD dwFrameCount = 0;
    float fValue = 0.f;
};
FRAMERATE s_FrameRate;

// COLORREF holds its bytes as 0x00BBGGRR, so 0x0000FF below is red, not blue.
constexpr COLORREF OVERLAY_TEXT = 0x00FF00;
constexpr COLORREF OVERLAY_VERSION_BACK = 0x0000FF;
constexpr COLORREF OVERLAY_TRANSPARENT = 0x010101;
constexpr COLORREF OVERLAY_PK_TEXT = 0x0000FF;

void CountFrame()
{
    FRAMERATE& f = s_FrameRate;
    ++f.dwFrameCount;
    // Unsigned subtraction stays right when the millisecond tick wraps to 0. The value changes
    // once per window: 61 frames in 1016 ms give 61 / 1.016, about 60.0.
    const DWORD dwElapsed = g_dwFrameTime - f.dwWindowStart;
    if (dwElapsed > FPS_WINDOW_MS) {
        f.fValue = float(f.dwFrameCount) / (float(dwElapsed) * 0.001f);
        f.dwFrameCount = 0;
        f.dwWindowStart = g_dwFrameTime;
    }
}

bool DrawDebugOverlay()
{
    if (!g_bShowDebugInfo || !g_pGraphics) return false;
    CGraphics& g = *g_pGraphics;
    IDirectDrawSurface7* pBack = g.GetBackBuffer();
    g.PrintText(pBack, 120, 0, OVERLAY_TEXT, OVERLAY_VERSION_BACK, " Version : %d ", CLIENT_VERSION);
    g.PrintText(pBack, 10, 120, OVERLAY_TEXT, OVERLAY_TRANSPARENT, "FPS : %5.1f", double(s_FrameRate.fValue));
    const int nPlayers = g_pObjectManager ? g_pObjectManager->GetPlayerCount() : 0;
    const int nMonsters = g_pObjectManager ? g_pObjectManager->GetMonsterCount() : 0;
    g.PrintText(pBack, 10, 140, OVERLAY_TEXT, OVERLAY_TRANSPARENT, "Character Count : %d", nPlayers);
    g.PrintText(pBack, 10, 160, OVERLAY_TEXT, OVERLAY_TRANSPARENT, "Monster Count : %d", nMonsters);
    if (g_pMyPlayer && (g_pMyPlayer->m_wState & STATE_PK_MODE))
        g.PrintText(pBack, 10, 180, OVERLAY_PK_TEXT, OVERLAY_TRANSPARENT, "PK Mode");
    if (g_pControlManager) {
        g_pControlManager->RenderEdits();
        if (g_pControlManager->m_pChatHistory) g_pControlManager->m_pChatHistory->Render();
    }
    return true;
}

// The frame's steps in their fixed order; each answers whether it did its work (for the trace).
struct FRAMESTEP {
    const char* pszName;
    bool (*pfnRun)();
};

// The order matters: the time comes first because later steps read it, the mouse is drawn after
// the scene and the overlay so that it lies on top, and presenting follows all drawing. In "(call,
// true)" the comma runs the call and answers true; a null global answers false, so the step leaves
// no trace line.
constexpr FRAMESTEP kFrameSteps[] = {
    {"frame time",
     [] {
         g_dwFrameTime = GetTickCount();
         return true;
     }},
    {"receive", [] { return g_pNetClient && (g_pNetClient->ProcessReceived(), true); }},
    {"view range", [] { return g_pViewRange && (g_pViewRange->ProcessRemovals(), true); }},
    {"scene lighting", [] { return g_pSceneLighting && (g_pSceneLighting->Update(), true); }},
    // No scene after a failed construction: the frame goes on without one.
    {"scene", [] { return g_pCurrentScene && (g_pCurrentScene->Update(), true); }},
    {"frame rate",
     [] {
         CountFrame();
         return true;
     }},
    {"debug overlay", DrawDebugOverlay},
    {"mouse", [] { return g_pMouse && (g_pMouse->Draw(0), true); }},
    // While a map loads the loading thread presents.
    {"present",
     [] {
         if (!g_pGraphics || (g_pMouse && g_pMouse->m_bBusy && g_pLoadingScene)) return false;
         g_pGraphics->Present();
         return true;
     }},
    {"screenshot",
     [] {
         if (!g_bScreenShotRequest) return false;
         CScreenShot shot;
         shot.SaveScreenShot(0);
         // Cleared after the save, so one request gives one picture.
         g_bScreenShotRequest = 0;
         return true;
     }},
    {"send", [] { return g_pNetClient && (g_pNetClient->FlushSend(), true); }},
};

bool RegisterWindowClass()
{
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, which the window procedure hands to
    // the scene.
    WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_DBLCLKS, WndProc, WINDOW_CLASS_NAME, WINDOW_ICON_FILE};
    return RegisterClassEx(&wc) != 0;
}

HWND CreateMainWindow()
{
    // Centres the window: on a 1920 x 1080 screen it starts at (448, 156). A smaller screen gives
    // negative coordinates, which cut both sides equally.
    const int nX = (GetSystemMetrics(SM_CXSCREEN) - SCREEN_WIDTH) / 2;
    const int nY = (GetSystemMetrics(SM_CYSCREEN) - SCREEN_HEIGHT) / 2;
    return CreateWindowEx(0, WINDOW_CLASS_NAME, WINDOW_TITLE, WS_POPUP, nX, nY, SCREEN_WIDTH, SCREEN_HEIGHT, nullptr,
                          0, nullptr);
}

int RunMessageLoop()
{
    MSG msg{};
    for (;;) {
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessage returns WM_QUIT like any other message, so it has to be tested for here.
            if (msg.message == WM_QUIT) return int(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!g_bAppActive) {
            // Sleeps until a message arrives instead of spinning; going back to the top dispatches
            // it, and it may be the one that activates the program again.
            WaitMessage();
            continue;
        }
        RunFrame();
    }
}

}  // namespace

void RunFrame()
{
    if (!s_FrameRate.bStarted) {
        s_FrameRate.bStarted = true;
        s_FrameRate.dwWindowStart = GetTickCount();
    }
    BeginFrame();
    for (const FRAMESTEP& step : kFrameSteps) {
        if (step.pfnRun()) DevTrace(step.pszName);
        if (EndFrameStep()) return;  // the program shut down during the step
    }
    EndFrame();
}

float GetFramesPerSecond()
{
    return s_FrameRate.fValue;
}

void ResetFrameRate()
{
    s_FrameRate = FRAMERATE{};
}

int SendVersionToUpdater()
{
    char szVersion[16];
    // For version 193 the text is "193 1" and the length 5; the terminator is not counted in the
    // data sent.
    const int nLength = std::snprintf(szVersion, sizeof(szVersion), "%d 1", CLIENT_VERSION);
    HWND hUpdater = FindWindow(nullptr, MessageLine(UPDATER_TITLE_LINE));
    if (!hUpdater) return 0;
    const COPYDATASTRUCT data{0, DWORD(nLength), szVersion};
    SendCopyData(hUpdater, nullptr, &data);
    return 1;
}

int WinMain(void* hInstance, void*, const char* pszCommandLine, int nCmdShow)
{
    const char* pszLine = pszCommandLine ? pszCommandLine : "";
    // Comes before the command check, because SendVersionToUpdater looks up the window title in
    // this table.
    InitMessageTable();
    if (std::strcmp(pszLine, GETVERSION_COMMAND) == 0) {
        SendVersionToUpdater();
        ReleaseMessageTable();
        return 0;
    }
    if (!RegisterWindowClass()) return 0;
    HWND hWnd = CreateMainWindow();
    if (!hWnd) return 0;
    g_hInstance = hInstance;
    g_hWnd = hWnd;
    ShowCursor(FALSE);
    if (!InitApplication(hWnd, pszLine, nCmdShow)) {
        ShutdownApplication(hWnd);
        ShowCursor(TRUE);
        ReleaseMessageTable();
        return 0;
    }
    // Without this the loop would wait for messages instead of running frames.
    g_bAppActive = 1;
    g_dwFrameTime = GetTickCount();
    ChangeScene(SCENE_LOGIN);
    const int nExitCode = RunMessageLoop();
    ReleaseMessageTable();
    return nExitCode;
}
