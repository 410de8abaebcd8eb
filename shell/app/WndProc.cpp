// The window procedure and what it calls: activation, focus, the tracking size and Reconnect.

#include "shell/app/WinMain.h"

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "platform/cp949.h"
#include "shell/app/Startup.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/hud/MessageBox.h"
#include "shell/scenes/CharSelectScene.h"
#include "shell/scenes/Scene.h"
#include "ui/UIWndMng.h"

#include <string>

namespace {

constexpr int LINE_DISCONNECTED_TITLE = 153;
constexpr int LINE_GAME_SERVER_FAILED = 154;
constexpr int LINE_CHAR_SELECT_FAILED = 155;

void ClearHeldButtons()
{
    if (g_pMouse) g_pMouse->ClearHeldButtons();
}

// An empty address in the configuration falls back to the built-in default.
const char* LoginAddress(const CConfig& config)
{
    return config.m_szLoginServerAddress[0] ? config.m_szLoginServerAddress : DEFAULT_LOGIN_SERVER_ADDRESS;
}

// Coordinates are unpacked as signed words, since a position left of or above the origin is
// negative. They mean something only for the messages that carry a point or a size; the other
// cases ignore them.
LRESULT DispatchToScene(CScene& scene, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    const int nX = GET_X_LPARAM(lParam);
    const int nY = GET_Y_LPARAM(lParam);
    switch (nMsg) {
    case WM_DESTROY: ShutdownApplication(hWnd); return 0;
    case WM_MOVE: scene.OnMove(hWnd, nX, nY); return 0;
    case WM_SIZE: scene.OnSize(hWnd, wParam, nX, nY); return 0;
    case WM_KILLFOCUS: OnKillFocus(hWnd, wParam); return 0;
    case WM_PAINT: {
        // Everything is drawn by the frame; the paint only validates the window.
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    // Nonzero tells Windows that the background is done, so it does not erase the window between
    // frames.
    case WM_ERASEBKGND: return 1;
    case WM_ACTIVATEAPP: OnActivateApp(hWnd, wParam, lParam); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(hWnd, reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_KEYDOWN:
        // The low word is the repeat count, the high word holds the scan code and key flags.
        scene.OnKeyDown(hWnd, wParam, 1, int(int16_t(LOWORD(uintptr_t(lParam)))), HIWORD(uintptr_t(lParam)));
        return 0;
    case WM_COMMAND: scene.OnCommand(hWnd, LOWORD(wParam), lParam, HIWORD(wParam)); return 0;
    case WM_MOUSEMOVE: scene.OnMouseMove(hWnd, nX, nY, wParam); return 0;
    case WM_LBUTTONDOWN: scene.OnLButtonDown(hWnd, 0, nX, nY, wParam); return 0;
    case WM_LBUTTONUP: scene.OnLButtonUp(hWnd, nX, nY, wParam); return 0;
    case WM_LBUTTONDBLCLK: scene.OnLButtonDblClk(hWnd, 1, nX, nY, wParam); return 0;
    case WM_RBUTTONDOWN: scene.OnRButtonDown(hWnd, 0, nX, nY, wParam); return 0;
    case WM_RBUTTONUP: scene.OnRButtonUp(hWnd, nX, nY, wParam); return 0;
    case WM_MOUSEWHEEL: return scene.OnMouseWheel(hWnd, HIWORD(wParam));
    case WM_CONNECT_NOTICE: return g_pNetClient ? g_pNetClient->OnSocketEvent(wParam, lParam) : 0;
    case WM_CLOSE_CONNECTION: return g_pNetClient ? g_pNetClient->Disconnect() : 0;
    case WM_RECONNECT_REQUEST: return Reconnect();
    default: return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

}  // namespace

LRESULT WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (!g_pCurrentScene) {
        // Only a failed scene construction leaves a running program without a scene; closing the
        // window must still shut it down.
        if (nMsg == WM_DESTROY && IsApplicationRunning()) {
            ShutdownApplication(hWnd);
            return 0;
        }
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
    // The hotkey translation gets the addresses of the message and both parameters, so it can
    // rewrite them before the scene sees them. It applies to the game scene alone.
    if (g_pCurrentScene->m_nSceneType == SCENE_GAME && g_pUIWndMng)
        g_pUIWndMng->TranslateJamoHotkey(hWnd, &nMsg, &wParam, &lParam);
    return DispatchToScene(*g_pCurrentScene, hWnd, nMsg, wParam, lParam);
}

void OnActivateApp(HWND hWnd, WPARAM wParam, LPARAM)
{
    if (wParam == 1 || wParam == 2) {
        g_bAppActive = 1;
        ClearHeldButtons();
        return;
    }
    // Stops the frames: the message loop now waits between messages. The timer still wakes it, and
    // its callback asks for the foreground again after 500 ms. Setting the same timer id again
    // restarts the pending timer, so repeated losses of focus do not pile up.
    g_bAppActive = 0;
    WriteLog(g_pGraphics, 1, "%s", Cp949("포커스를 잃었다.\n").c_str());
    SetTimer(hWnd, REFOCUS_TIMER_ID, REFOCUS_DELAY_MS, RefocusTimerProc);
    ClearHeldButtons();
}

void RefocusTimerProc(HWND hWnd, UINT, uintptr_t nTimerId, DWORD)
{
    SetForegroundWindow(hWnd);
    SetActiveWindow(hWnd);
    // A window timer repeats until it is killed; this makes it fire once for each loss of focus.
    KillTimer(hWnd, nTimerId);
}

void OnKillFocus(HWND, WPARAM)
{
    ClearHeldButtons();
}

void OnGetMinMaxInfo(HWND, MINMAXINFO* pInfo)
{
    if (!pInfo) return;
    // The window has no menu.
    const LONG nWidth = SCREEN_WIDTH + 2 * GetSystemMetrics(SM_CXFRAME);
    const LONG nHeight = SCREEN_HEIGHT + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    // Equal minimum and maximum sizes leave nothing to drag. With a 4 pixel frame and a 23 pixel
    // caption both are 1032 x 799.
    pInfo->ptMinTrackSize = POINT{nWidth, nHeight};
    pInfo->ptMaxTrackSize = POINT{nWidth, nHeight};
}

// Decides without acting: it reads its arguments and returns a plan, so Reconnect and the retry
// timer can both ask it. Stage 3 returns to the login server without a box. Stage 1 at step 0 and
// stage 2 at step 1 are the hops that carry message lines, and a title line of 0 or more is how
// the callers recognise them. Step 2 of either stage answers 0; other combinations ask for nothing
// and answer 1.
RECONNECTPLAN PlanReconnect(int nStage, int nStep, int nReconnectCount, const CConfig* pConfig)
{
    RECONNECTPLAN plan{nullptr, 0, -1, -1, false, false, false, 1};
    if (nStage == 3) {
        // With a limit of 5, counts 0 to 4 plan another attempt and count 5 ends the program.
        if (nReconnectCount >= RECONNECT_LIMIT) {
            plan.bDestroy = true;
        } else if (pConfig) {
            plan.pszAddress = LoginAddress(*pConfig);
            plan.nPort = pConfig->m_nLoginServerPort;
            plan.bCountAttempt = true;
        }
        return plan;
    }
    if (nStage != 1 && nStage != 2) return plan;
    if (nStep == 2) {
        plan.nResult = 0;
        return plan;
    }
    if (nStage == 1 && nStep == 0) {
        if (pConfig) {
            plan.pszAddress = LoginAddress(*pConfig);
            plan.nPort = pConfig->m_nLoginServerPort;
        }
        // Set even without a configuration, so the hop still reaches RetryHop, which ends it for
        // want of an address.
        plan.nTitleLine = LINE_DISCONNECTED_TITLE;
        plan.nTextLine = LINE_CHAR_SELECT_FAILED;
    } else if (nStage == 2 && nStep == 1) {
        if (pConfig && pConfig->m_bDevelop) {
            // The development game server runs where the development log-in server runs.
            plan.pszAddress = LoginAddress(*pConfig);
            plan.nPort = DEV_SERVER_PORT;
        } else if (pConfig) {
            // The selected entry must lie in the table and hold an address.
            const int nEntry = pConfig->m_bySelectedGroup * CONFIG_SERVERS_PER_GROUP + pConfig->m_bySelectedServer;
            const ServerEntry* pEntry = pConfig->GetServerEntry(nEntry);
            if (pEntry && pEntry->szAddress[0]) {
                plan.pszAddress = pEntry->szAddress;
                plan.nPort = pConfig->m_nWorldServerPort;
            }
        }
        plan.nTitleLine = LINE_DISCONNECTED_TITLE;
        plan.nTextLine = LINE_GAME_SERVER_FAILED;
        plan.bClearCharSelectWait = true;
    }
    return plan;
}

namespace {

void ShowReconnectBox(const RECONNECTPLAN& plan)
{
    if (g_pMessageBox) g_pMessageBox->Show(1, MessageLine(plan.nTitleLine), MessageLine(plan.nTextLine), 0, 0);
}

// A world or game server hop whose connect failed: the box once, then a few spaced retries. When
// none is left the request is over, so its notice goes and the box's OK acts again.
void RetryHop(const RECONNECTPLAN& plan)
{
    // Read before the count is raised below; afterwards the first failure could not be told from
    // the second.
    const bool bFirstFailure = g_nConnectRetryCount == 0;
    if (bFirstFailure) ShowReconnectBox(plan);
    // Failures one to three raise the count to 1, 2 and 3 and set the timer; the fourth finds 3
    // and gives up. That makes one original connect and three retries, 3 seconds apart.
    if (plan.pszAddress && g_nConnectRetryCount < CONNECT_RETRY_LIMIT) {
        ++g_nConnectRetryCount;
        SetTimer(g_hWnd, CONNECT_RETRY_TIMER_ID, CONNECT_RETRY_DELAY_MS, ConnectRetryTimerProc);
    } else {
        if (plan.pszAddress)
            WriteLog(g_pGraphics, 1, "reconnect: gave up after %d retries\n", g_nConnectRetryCount);
        else
            WriteLog(g_pGraphics, 1, "reconnect: no server entry for group %d server %d\n",
                     g_pConfig ? g_pConfig->m_bySelectedGroup : -1, g_pConfig ? g_pConfig->m_bySelectedServer : -1);
        if (g_pConfig) g_pConfig->ClearNotice();
        // Shows the box again if the player closed it during the retries. A first failure without
        // an address has already shown it above.
        if (!bFirstFailure && g_pMessageBox && !g_pMessageBox->m_bVisible) ShowReconnectBox(plan);
    }
    if (plan.bClearCharSelectWait && g_pCharSelectScene) g_pCharSelectScene->m_bWaiting = 0;
}

}  // namespace

int Reconnect()
{
    const RECONNECTPLAN plan = PlanReconnect(g_nConnectStage, g_nConnectStep, g_nReconnectCount, g_pConfig);
    if (plan.bDestroy) {
        // Posted rather than called, so the shutdown starts from the message loop and not from
        // inside this handler.
        PostMessage(g_hWnd, WM_DESTROY, 0, 0);
        return plan.nResult;
    }
    // These hops do not connect here; the timer does it after the delay. What remains below is the
    // stage 3 attempt, which connects at once.
    if (plan.nTitleLine >= 0) {
        RetryHop(plan);
        return plan.nResult;
    }
    if (plan.pszAddress && g_pNetClient) g_pNetClient->Connect(plan.pszAddress, plan.nPort);
    if (plan.bCountAttempt) ++g_nReconnectCount;
    return plan.nResult;
}

void ConnectRetryTimerProc(HWND hWnd, UINT, uintptr_t nTimerId, DWORD)
{
    // Killed first, because the timer would otherwise fire again every 3 seconds. A further
    // failure sets it anew through Reconnect and RetryHop.
    KillTimer(hWnd, nTimerId);
    // A new hop since the retry was set up has its own connect (its stage cleared the count).
    if (g_nConnectRetryCount == 0) return;
    // Planned afresh, since stage, step or selected server may have changed during the delay. The
    // title line test keeps stage 3 out of this path.
    const RECONNECTPLAN plan = PlanReconnect(g_nConnectStage, g_nConnectStep, g_nReconnectCount, g_pConfig);
    if (plan.nTitleLine >= 0 && plan.pszAddress && g_pNetClient) g_pNetClient->Connect(plan.pszAddress, plan.nPort);
}
