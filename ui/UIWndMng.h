#pragma once
// The UI root of the world scene. The window procedure hands it every message of the world scene
// first; the windows, routing and layouts come with the UI root's own work. What the window base
// and the buttons already read of it: the top-level z-order, the hovered window, the layout file
// and the shape set of "btn.inf" the buttons copy from.

#include "platform/wintypes.h"
#include "ui/UIMiniMap.h"
#include "ui/UIWnd.h"

#include <list>

class CUIWndMng {
public:
    CUIWndMng() = default;

    void TranslateJamoHotkey(HWND /*hWnd*/, UINT* /*pMsg*/, WPARAM* /*pwParam*/, LPARAM* /*plParam*/) {}

    char m_szLayoutPath[260] = {};
    CUIWnd* m_pHovered = nullptr;
    std::list<CUIWnd*> m_TopLevel;  // first = bottom, last = top
    CUIWnd m_ButtonShapes;          // hidden; holds the shapes of "btn.inf"
    CUIMiniMap m_MiniMap;
};

extern CUIWndMng* g_pUIWndMng;
