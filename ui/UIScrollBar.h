#pragma once
// A vertical scroll bar of three buttons: the thumb (the scroll bar window itself, dragged
// vertically by the root) and two arrows. The owning window forwards the bar's events to it and
// then reads first and last to redraw its lines.

#include "ui/UIButton.h"

// Shapes of "btn.inf".
constexpr int UI_SCROLL_THUMB_SHAPE = 67;
constexpr int UI_SCROLL_UP_SHAPE = 29;
constexpr int UI_SCROLL_DOWN_SHAPE = 28;
constexpr DWORD UI_SCROLL_THUMB_STYLE = UIS_VISIBLE | UIS_DRAGGABLE | UIS_DRAG_VERTICAL | UIS_PRESS_OFFSET;
constexpr DWORD UI_SCROLL_ARROW_STYLE = UIS_VISIBLE | UIS_PRESS_OFFSET;
constexpr int UI_SCROLL_ARROW_LINES = 3;

class CUIScrollBar : public CUIButton {
public:
    CUIScrollBar();

    // The track {x, y, width, height} relative to the parent; the arrows stand above and below it.
    void Create(const RECT* pTrack, CUIWnd* pParent);
    void SetTotal(int nTotal, int bLayout);
    void SetVisible(int nVisible, int bLayout);
    void SetRange(int nFirst, int nLast, int bLayout);
    // Lines actually moved.
    int ScrollUp(int nLines);
    int ScrollDown(int nLines);
    void Layout();

    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;

    int m_nMinThumbHeight = 16;
    int m_nDragAnchorY = 0;
    int m_bDragging = 0;
    int m_nTotal = 0;
    int m_nVisible = 0;
    int m_nTrackWidth = 0;
    int m_nTrackHeight = 0;
    int m_nTrackX = 0;
    int m_nTrackY = 0;
    int m_nFirst = 0;
    int m_nLast = 0;
    CUIButton m_UpArrow;
    CUIButton m_DownArrow;

private:
    // First and last back inside 0..total (a list that shrank under them).
    void ClampRange();
};
