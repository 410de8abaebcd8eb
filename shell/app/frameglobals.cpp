/*
 * Defines the program's single frame time, zero until something writes it.
 */
#include "shell/app/frameglobals.h"

DWORD g_dwFrameTime = 0;
