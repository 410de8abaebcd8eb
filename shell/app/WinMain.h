#pragma once
// Process entry, the window procedure, the frame loop and the reactions to connection failures.

#include "platform/window.h"

class CConfig;

constexpr int CLIENT_VERSION = 193;
constexpr const char* WINDOW_CLASS_NAME = "Quelmar";
constexpr const char* WINDOW_TITLE = "Quelmar";
constexpr const char* WINDOW_ICON_FILE = "Quelmar.ico";
constexpr const char* GETVERSION_COMMAND = "GETVERSION";
constexpr int UPDATER_TITLE_LINE = 101;
constexpr UINT WM_CONNECT_NOTICE = 0x464;
constexpr UINT WM_CLOSE_CONNECTION = 0x466;
constexpr UINT WM_RECONNECT_REQUEST = 3024;
constexpr uintptr_t REFOCUS_TIMER_ID = 1133;
constexpr UINT REFOCUS_DELAY_MS = 500;
constexpr int RECONNECT_LIMIT = 5;
// A failed connect to the world or game server is tried again a few times, spaced so that the
// server has a moment and the box stays up for the player to answer.
constexpr int CONNECT_RETRY_LIMIT = 3;
constexpr UINT CONNECT_RETRY_DELAY_MS = 3000;
constexpr uintptr_t CONNECT_RETRY_TIMER_ID = 3024;
constexpr DWORD FPS_WINDOW_MS = 1000;

// Exit code: 0 when start-up fails, else WM_QUIT's wParam.
int WinMain(void* hInstance, void* hPrevInstance, const char* pszCommandLine, int nCmdShow);
LRESULT WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// "GETVERSION": the version text to the updater's window; 1 when a window took it.
int SendVersionToUpdater();

// One frame in its fixed order.
void RunFrame();
float GetFramesPerSecond();
void ResetFrameRate();  // the next frame starts a new window

void OnActivateApp(HWND hWnd, WPARAM wParam, LPARAM lParam);
void OnKillFocus(HWND hWnd, WPARAM wParam);
void OnGetMinMaxInfo(HWND hWnd, MINMAXINFO* pInfo);
void RefocusTimerProc(HWND hWnd, UINT nMsg, uintptr_t nTimerId, DWORD dwTime);

// What a failed connect leads to, by stage and step.
struct RECONNECTPLAN {
    const char* pszAddress;  // null: no new attempt
    int nPort;
    int nTitleLine;          // message box lines; -1 none
    int nTextLine;
    bool bClearCharSelectWait;
    bool bCountAttempt;      // stage 3
    bool bDestroy;           // stage 3 gave up
    int nResult;
};
RECONNECTPLAN PlanReconnect(int nStage, int nStep, int nReconnectCount, const CConfig* pConfig);
// Handler of window message 3024.
int Reconnect();
// Timer callback of a spaced stage 1 or 2 retry: connects as the stage and step now ask.
void ConnectRetryTimerProc(HWND hWnd, UINT nMsg, uintptr_t nTimerId, DWORD dwTime);
