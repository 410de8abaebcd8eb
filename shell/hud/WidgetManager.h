#pragma once
// The world scene's HUD widgets: the top-level widgets with their children, the hovered, captured
// and pressed widget, dragging with sticky screen edges, and the two buttons of the bottom-right
// corner (revival and tension), both hidden until the game shows them.

#include "shell/hud/Widget.h"

#include <vector>

constexpr int WIDGET_EDGE_MARGIN = 10;
constexpr int WIDGET_EDGE_RELEASE = 2;  // pixels pulled away inside the margin before it lets go
constexpr RECT HUD_BUTTON_RECT{992, 736, 1024, 768};
constexpr const char* REVIVAL_BUTTON_FILE = "ico_sur.dat";
constexpr const char* TENSION_BUTTON_FILE = "ico_ten.dat";

class CWidgetManager {
public:
    CWidgetManager() = default;
    ~CWidgetManager();
    CWidgetManager(const CWidgetManager&) = delete;
    CWidgetManager& operator=(const CWidgetManager&) = delete;

    // Becomes the current manager and loads both buttons, hidden.
    void Create();
    void RenderAll();
    // The last visible widget (depth first, list order) under the point; null for none.
    CWidget* HitTest(int nX, int nY);
    void OnMouseMove(int nX, int nY);
    // 1 when a widget takes the press.
    int OnLButtonDown(int nX, int nY);
    void OnLButtonUp(int nX, int nY);
    void OnRButtonDown(int nX, int nY);
    void OnRButtonUp(int nX, int nY);

    void AddTopLevel(CWidget* pWidget) { m_TopLevel.push_back(pWidget); }
    void RemoveTopLevel(CWidget* pWidget);
    // A widget going away is forgotten as hovered, captured or pressed.
    void Forget(CWidget* pWidget);

    CWidget* m_pHovered = nullptr;
    CWidget* m_pCaptured = nullptr;
    CWidget* m_pPressed = nullptr;
    std::vector<CWidget*> m_TopLevel;
    CButtonWidget m_RevivalBtn;
    CUITensionBtn m_TensionBtn;
    int m_bBringToFront = 1;
    int m_bDragging = 0;
    int m_bDragX = 0, m_bDragY = 0;
    int m_nDragStartX = 0, m_nDragStartY = 0;
    int m_nX = 0, m_nY = 0;
    int m_nLastDx = 0, m_nLastDy = 0;
    int m_anEdgeSum[4] = {};  // left, top, right, bottom

private:
    void KeepOnScreen(CWidget* pWidget, int dx, int dy);
};

// The manager of the world scene while it lives (set by Create); null otherwise.
extern CWidgetManager* g_pWidgetManager;
