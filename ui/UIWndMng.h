#pragma once
// The UI root of the world scene. The window procedure hands it every message of the world scene
// first; the windows, routing and layouts come with the UI root's own work.

#include "platform/wintypes.h"
#include "ui/UIMiniMap.h"

class CUIWndMng {
public:
    CUIWndMng() = default;

    void TranslateJamoHotkey(HWND /*hWnd*/, UINT* /*pMsg*/, WPARAM* /*pwParam*/, LPARAM* /*plParam*/) {}

    CUIMiniMap m_MiniMap;
};

extern CUIWndMng* g_pUIWndMng;
