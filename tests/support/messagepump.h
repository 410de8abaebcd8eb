#pragma once
// Input for tests that drive windows: every queued message dispatched as the frame loop does, and
// keys and committed text injected as the desktop would send them, then dispatched.

#include "platform/inject.h"
#include "platform/window.h"

inline void PumpMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// A press and release of the key.
inline void PressKey(int vk)
{
    InjectKey(vk, true);
    InjectKey(vk, false);
    PumpMessages();
}

inline void TypeText(const char* pszUtf8)
{
    InjectText(pszUtf8);
    PumpMessages();
}
