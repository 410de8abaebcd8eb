#pragma once
// The SDL window behind a top-level window of the layer, for the graphics device.

#include "platform/wintypes.h"

struct SDL_Window;

// The SDL window of a top-level window; null for a child window or an unknown handle.
SDL_Window* GetSdlWindow(HWND hwnd);
