/*
 * Draws the world HUD's widgets and routes mouse input to them. A mouse move finds the widget
 * under the point, a left press captures that widget, further moves drag it and hold it to the
 * screen edges, and the release ends the capture. Presses and releases use the widget found by the
 * last move instead of testing their own point, so a move to a new place has to come first.
 * Drawing and hit testing walk the same lists in the same order, so what is drawn last also takes
 * the mouse.
 */
#include "shell/hud/WidgetManager.h"

#include <algorithm>

CWidgetManager* g_pWidgetManager = nullptr;

namespace {

bool Contains(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void RenderTree(CWidget& w)
{
    if (w.IsHidden()) return;
    w.Render();
    for (CWidget* pChild : w.m_Children) RenderTree(*pChild);
}

// Each match overwrites pHit, so a child beats its parent and a later sibling an earlier one.
// Children are tested even where they lie outside their parent's rectangle; a hidden widget cuts
// off its whole branch.
void HitTree(CWidget& w, int x, int y, CWidget*& pHit)
{
    if (w.IsHidden()) return;
    if (Contains(w.m_rcScreen, x, y)) pHit = &w;
    for (CWidget* pChild : w.m_Children) HitTree(*pChild, x, y, pHit);
}

// The end of a list is drawn last, so this brings the widget to the front while the others keep
// their order.
void ToBack(std::vector<CWidget*>& list, CWidget* p)
{
    const auto it = std::find(list.begin(), list.end(), p);
    if (it != list.end()) std::rotate(it, it + 1, list.end());
}

}  // namespace

CWidgetManager::~CWidgetManager()
{
    // The buttons leave the lists while this is still the current manager.
    CWidgetManager* pPrevious = g_pWidgetManager;
    g_pWidgetManager = this;
    m_TensionBtn.Release();
    m_RevivalBtn.Release();
    g_pWidgetManager = pPrevious == this ? nullptr : pPrevious;
}

void CWidgetManager::Create()
{
    g_pWidgetManager = this;
    m_RevivalBtn.CreateFromFile(nullptr, "revival", REVIVAL_BUTTON_FILE, WIDGET_HUD_BUTTON_STYLE, HUD_BUTTON_RECT);
    // Both buttons share one rectangle. The tension button joins the list second, so it covers the
    // revival button if both are shown.
    m_TensionBtn.CreateFromFile(nullptr, "tension", TENSION_BUTTON_FILE, WIDGET_HUD_BUTTON_STYLE, HUD_BUTTON_RECT);
}

void CWidgetManager::RemoveTopLevel(CWidget* pWidget)
{
    std::erase(m_TopLevel, pWidget);
}

void CWidgetManager::Forget(CWidget* pWidget)
{
    if (m_pHovered == pWidget) m_pHovered = nullptr;
    if (m_pCaptured == pWidget) m_pCaptured = nullptr;
    if (m_pPressed == pWidget) m_pPressed = nullptr;
}

void CWidgetManager::RenderAll()
{
    for (CWidget* pWidget : m_TopLevel) RenderTree(*pWidget);
}

CWidget* CWidgetManager::HitTest(int nX, int nY)
{
    CWidget* pHit = nullptr;
    for (CWidget* pWidget : m_TopLevel) HitTree(*pWidget, nX, nY, pHit);
    return pHit;
}

void CWidgetManager::OnMouseMove(int nX, int nY)
{
    m_pHovered = HitTest(nX, nY);
    // The step must be taken before m_nX and m_nY are overwritten by the new point.
    const int dx = nX - m_nX, dy = nY - m_nY;
    m_nX = nX;
    m_nY = nY;
    if (!m_pCaptured) return;
    m_nLastDx = dx;
    m_nLastDy = dy;
    if (m_bDragging) m_pCaptured->DragBy(dx, dy);
    m_pCaptured->m_nState = m_pCaptured == m_pHovered ? WIDGET_PRESSED_OVER : WIDGET_PRESSED_ELSEWHERE;
    KeepOnScreen(m_pCaptured, dx, dy);
}

// Near an edge a widget sticks to it until it has been pulled more than a pixel away inside the
// margin; leaving the margin starts the count again.
void CWidgetManager::KeepOnScreen(CWidget* pWidget, int dx, int dy)
{
    CWidget* p = (pWidget->m_nStyle & WIDGET_KEEP_PARENT) && pWidget->m_pParent ? pWidget->m_pParent : pWidget;
    if (p->m_nStyle & WIDGET_FIXED) return;
    struct Side {
        int nGap, nAway, nSnapX, nSnapY, nEdge;
    };
    const RECT& rc = p->m_rcScreen;
    const Side sides[4] = {
        {int(rc.left), dx, -int(rc.left), 0, WIDGET_EDGE_LEFT},
        {int(rc.top), dy, 0, -int(rc.top), WIDGET_EDGE_TOP},
        {1024 - int(rc.right), -dx, 1024 - int(rc.right), 0, WIDGET_EDGE_RIGHT},
        {768 - int(rc.bottom), -dy, 0, 768 - int(rc.bottom), WIDGET_EDGE_BOTTOM},
    };
    for (int i = 0; i < 4; ++i) {
        const Side& s = sides[i];
        if (s.nGap >= WIDGET_EDGE_MARGIN) {
            m_anEdgeSum[i] = 0;
            if (p->m_nScreenEdge == s.nEdge) p->m_nScreenEdge = WIDGET_EDGE_NONE;
            continue;
        }
        // Movement away from the edge adds up, movement towards it subtracts, down to 0. With the
        // left edge at 5, a step of +1 gives 1 and the widget snaps back to 0; another +1 gives 2,
        // and it stays where the drag put it.
        m_anEdgeSum[i] = std::max(0, m_anEdgeSum[i] + s.nAway);
        if (m_anEdgeSum[i] < WIDGET_EDGE_RELEASE) {
            p->MoveBy(s.nSnapX, s.nSnapY);
            p->m_nScreenEdge = s.nEdge;
        }
    }
}

int CWidgetManager::OnLButtonDown(int nX, int nY)
{
    // A press on empty space still reaches the last pressed widget if it is focusable, once:
    // m_pPressed is then cleared.
    if (!m_pHovered) {
        int nResult = 0;
        if (m_pPressed && m_pPressed->m_bFocusable) {
            m_pPressed->OnLButtonDown(nX, nY);
            nResult = 1;
        }
        m_pPressed = nullptr;
        return nResult;
    }
    CWidget* w = m_pHovered;
    m_pCaptured = m_pPressed = w;
    m_nDragStartX = m_nX = nX;
    m_nDragStartY = m_nY = nY;
    m_bDragging = 1;
    w->m_nState = WIDGET_PRESSED_OVER;
    w->OnLButtonDown(nX, nY);
    if (m_bBringToFront) {
        if (w->m_pParent) ToBack(w->m_pParent->m_Children, w);
        ToBack(m_TopLevel, w->GetTopLevel());
    }
    return 1;
}

void CWidgetManager::OnLButtonUp(int nX, int nY)
{
    if (CWidget* w = m_pCaptured) {
        // OnMouseMove keeps this state current, so a release away from the widget is not
        // delivered. The handler must leave the widget alive, as its state is written next.
        if (w->m_nState == WIDGET_PRESSED_OVER) w->OnLButtonUp(nX, nY);
        w->m_nState = WIDGET_IDLE;
    }
    m_pCaptured = nullptr;
    m_bDragging = m_bDragX = m_bDragY = 0;
}

void CWidgetManager::OnRButtonDown(int nX, int nY)
{
    if (m_pHovered) m_pHovered->OnRButtonDown(nX, nY);
}

void CWidgetManager::OnRButtonUp(int nX, int nY)
{
    if (m_pHovered) m_pHovered->OnRButtonUp(nX, nY);
}
