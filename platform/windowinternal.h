#pragma once
// Shared between the window registry, the message loop, the copy-data channel and injection.
// Not for game code.

#include "platform/window.h"

#include <string>

union SDL_Event;
struct SDL_Window;

// Window registry (platform/window.cpp). All main-thread calls except IsWindow.
uintptr_t NewWindowHandleId();        // unique, never reused; also for windows of other processes
HWND GetMainWindow();                 // the first top-level window still alive, or null
HWND GetTopLevelOf(HWND hwnd);
bool IsTopLevelWindow(HWND hwnd);
bool ClassHasStyle(HWND hwnd, UINT style);
WNDPROC GetWindowProc(HWND hwnd);
bool GetWindowTitle(HWND hwnd, std::string& title);
HWND FindLocalWindow(const char* className, const char* title);
HWND FindWindowBySdlId(uint32_t sdlWindowId);  // the top-level window of that SDL window, or null

// Icon of a top-level window from a Windows icon file (platform/icon.cpp); false when unreadable.
bool SetWindowIconFromFile(SDL_Window* window, const char* path);

// Message loop (platform/msgloop.cpp).
void PumpEvents();                    // SDL and injected events, copy-data connections
void KillWindowTimers(HWND hwnd);
void ResetTranslatorGeometry(int x, int y, int width, int height, bool dblClks);
void UpdateTextInputForFocus(HWND focus);
bool IsTextInputOn();
void QueueInjectedEvent(const SDL_Event& ev);

// Copy-data channel (platform/copydata.cpp).
void RegisterWindowTitle(HWND hwnd, const std::string& title);
void UnregisterWindowTitle(HWND hwnd);
void PollCopyData();
bool IsRemoteWindow(HWND hwnd);
// The abstract socket address (without its leading NUL) that a window of this title listens on.
std::string CopyDataSocketName(const std::string& title);
