#pragma once
// Globals of the frame loop shared by the whole program.

#include "platform/wintypes.h"

// The time of the current frame (GetTickCount at its start); stands still while a map loads.
extern DWORD g_dwFrameTime;

// Frame-loop state of the window and the connection (main thread only).
extern int g_bAppActive;          // frames run only while non-zero
extern int g_bShowDebugInfo;      // the debug overlay
extern int g_bScreenShotRequest;  // served and cleared at the end of the next frame
extern int g_nConnectStage;       // 0 start-up, 1 log-in server, 2 game server, 3 repeated log-in attempts
extern int g_nConnectStep;        // step within the stage; 3 at start-up
extern int g_nReconnectCount;     // attempts made in stage 3; never reset
extern int g_nConnectRetryCount;  // stage 1 and 2 retries of the current hop's connect

// Stage and step of a new hop: its connect starts with no retries made.
void SetConnectStage(int nStage, int nStep);
