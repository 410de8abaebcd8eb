#pragma once
// The pre-game controls (image buttons, edit boxes) and the chat history of the log-in screens.
// Start-up makes the manager and the debug overlay draws its edits and history; the controls
// themselves come with their own work.

#include "platform/wintypes.h"

class CChatHistory {
public:
    void Render() {}
};

class CControlManager {
public:
    CControlManager() = default;

    void RenderEdits() {}

    void* m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    CChatHistory m_ChatHistory;
};

extern CControlManager* g_pControlManager;
