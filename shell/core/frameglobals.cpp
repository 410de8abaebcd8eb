/*
 * Gives the shared frame state its start values; a new hop clears its retry count but keeps the
 * reconnect count.
 */
#include "shell/core/frameglobals.h"

DWORD g_dwFrameTime = 0;
int g_bAppActive = 0;
int g_bShowDebugInfo = 0;
int g_bScreenShotRequest = 0;
int g_nConnectStage = 0;
int g_nConnectStep = 3;
int g_nReconnectCount = 0;
int g_nConnectRetryCount = 0;

void SetConnectStage(int nStage, int nStep)
{
    g_nConnectStage = nStage;
    g_nConnectStep = nStep;
    g_nConnectRetryCount = 0;
}
