#pragma once
// Globals of the frame loop shared by the whole program.

#include "platform/wintypes.h"

// The time of the current frame (GetTickCount at its start); stands still while a map loads.
extern DWORD g_dwFrameTime;
