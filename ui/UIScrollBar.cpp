/*
 * Implements a vertical scroll bar whose own window is the thumb, with two arrow buttons placed
 * under the same parent. The position is a line range from m_nFirst up to m_nLast, out of
 * m_nTotal; arrows, dragging and the wheel change it through ScrollUp and ScrollDown, which then
 * call Layout to turn the range into the thumb's height and place. Create comes before the
 * setters, because it clears the counts they fill in.
 */
#include "ui/UIScrollBar.h"

#include "ui/UIWndMng.h"

#include <algorithm>

namespace {

constexpr int ARROW_WIDTH = 9;
constexpr int ARROW_HEIGHT = 11;

const CUIMesh* ButtonShapes()
{
    return g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
}

}  // namespace

CUIScrollBar::CUIScrollBar()
{
    m_nPressOffsetX = 0;
    m_nPressOffsetY = 0;
}

void CUIScrollBar::Create(const RECT* pTrack, CUIWnd* pParent)
{
    // right and bottom carry the track's width and height, not its edges, which is why the down
    // arrow sits at top + bottom + 1.
    const RECT rc = pTrack ? *pTrack : RECT{};
    m_nTrackX = rc.left;
    m_nTrackY = rc.top;
    m_nTrackWidth = rc.right;
    m_nTrackHeight = rc.bottom;
    m_nTotal = m_nVisible = m_nFirst = m_nLast = m_bDragging = 0;
    CreateFromShape("", ButtonShapes(), UI_SCROLL_THUMB_SHAPE, UI_SCROLL_THUMB_STYLE, &rc, pParent);
    const RECT rcUp{rc.left - 2, rc.top - ARROW_HEIGHT, ARROW_WIDTH, ARROW_HEIGHT};
    m_UpArrow.CreateFromShape("", ButtonShapes(), UI_SCROLL_UP_SHAPE, UI_SCROLL_ARROW_STYLE, &rcUp, pParent);
    const RECT rcDown{rc.left - 2, rc.top + rc.bottom + 1, ARROW_WIDTH, ARROW_HEIGHT};
    m_DownArrow.CreateFromShape("", ButtonShapes(), UI_SCROLL_DOWN_SHAPE, UI_SCROLL_ARROW_STYLE, &rcDown, pParent);
}

void CUIScrollBar::ClampRange()
{
    const int nTotal = std::max(m_nTotal, 0);
    // m_nFirst is clamped before m_nLast, which uses it as lower bound. When the total drops to 8,
    // a range of 5 to 15 becomes 5 to 8.
    m_nFirst = std::clamp(m_nFirst, 0, nTotal);
    m_nLast = std::clamp(m_nLast, m_nFirst, nTotal);
}

void CUIScrollBar::SetTotal(int nTotal, int bLayout)
{
    m_nTotal = nTotal;
    ClampRange();
    if (bLayout) Layout();
}

void CUIScrollBar::SetVisible(int nVisible, int bLayout)
{
    m_nVisible = nVisible;
    ClampRange();
    if (bLayout) Layout();
}

void CUIScrollBar::SetRange(int nFirst, int nLast, int bLayout)
{
    // The range is taken as given, without ClampRange, so the caller has to keep it within the
    // total.
    m_nFirst = nFirst;
    m_nLast = nLast;
    if (bLayout) Layout();
}

int CUIScrollBar::ScrollUp(int nLines)
{
    // Both ends move by the same amount, so the range keeps its length. With m_nFirst at 2, a
    // request for 3 lines moves and returns 2; a negative request moves nothing.
    nLines = std::clamp(nLines, 0, std::max(m_nFirst, 0));
    m_nFirst -= nLines;
    m_nLast -= nLines;
    Layout();
    return nLines;
}

int CUIScrollBar::ScrollDown(int nLines)
{
    nLines = std::clamp(nLines, 0, std::max(m_nTotal - m_nLast, 0));
    m_nFirst += nLines;
    m_nLast += nLines;
    Layout();
    return nLines;
}

void CUIScrollBar::Layout()
{
    int nFirst = m_nFirst, nLast = m_nLast, nTotal = m_nTotal;
    // When everything fits, the thumb fills the track; this also keeps the divisions below away
    // from a zero total.
    if (!(nTotal > 0 && m_nVisible < nTotal)) nFirst = 0, nLast = 1, nTotal = 1;
    // On a track 100 high with 50 lines, the range 10 to 20 gives a thumb 20 high, 20 below the
    // track's top. The minimum height can make it taller, so its top is capped to keep the bottom
    // on the track.
    const float fHeight = float(m_nTrackHeight) * float(nLast - nFirst) / float(nTotal);
    const int nHeight = std::max(int(fHeight), m_nMinThumbHeight);
    if (!m_Mesh.m_Shapes.empty()) {
        std::vector<UIVertex>& vertices = m_Mesh.m_Shapes[0].m_Vertices;
        for (size_t i = 0; i < std::min<size_t>(2, vertices.size()); ++i) vertices[i].y = -float(nHeight);
    }
    const int nParentTop = m_pParent ? m_pParent->m_rcAbsolute.top : 0;
    const int nTop = std::min(nFirst * m_nTrackHeight / nTotal + m_nTrackY + nParentTop,
                              m_nTrackY + m_nTrackHeight + nParentTop - nHeight);
    m_rcAbsolute.top = m_rcHit.top = nTop;
    m_rcAbsolute.bottom = m_rcHit.bottom = nTop + nHeight;
    m_rcRelative.top = nTop - nParentTop;
    m_rcRelative.bottom = m_rcRelative.top + nHeight;
}

void CUIScrollBar::OnLButtonDown(CUIWnd* pSender, int /*x*/, int y)
{
    if (pSender == &m_UpArrow) {
        ScrollUp(UI_SCROLL_ARROW_LINES);
    } else if (pSender == &m_DownArrow) {
        ScrollDown(UI_SCROLL_ARROW_LINES);
    } else if (pSender == this) {
        m_bDragging = 1;
        m_nDragAnchorY = y;
    }
}

void CUIScrollBar::OnLButtonUp(CUIWnd* /*pSender*/, int /*x*/, int /*y*/)
{
    // The sender is ignored, so a release over an arrow ends the drag too.
    m_bDragging = 0;
}

void CUIScrollBar::OnMouseMove(CUIWnd* pSender, int /*x*/, int y)
{
    if (pSender != this || !m_bDragging || m_nTotal <= 0) return;
    // One line is this many pixels of the track; a track with no pixels per line takes no step.
    const float fLinePixels = float(m_nTrackHeight) / float(m_nTotal);
    if (!(fLinePixels > 0.0f)) return;
    // With 100 pixels for 50 lines, a drag of 5 pixels gives 2 lines. Less than a line moves
    // nothing and leaves the anchor, so small movements add up.
    const int nLines = int(float(y - m_nDragAnchorY) / fLinePixels);
    const int nMoved = nLines <= 0 ? ScrollUp(-nLines) : ScrollDown(nLines);
    // At an end the anchor stays put, so dragging beyond it does not shift the point that movement
    // is measured from.
    const bool bAtEnd = m_nFirst == 0 || m_nLast == m_nTotal ||
                        m_rcRelative.top == m_nTrackY + m_nTrackHeight - m_nMinThumbHeight;
    if (nMoved && !bAtEnd) m_nDragAnchorY = y;
}

void CUIScrollBar::OnMouseWheel(CUIWnd* /*pSender*/, int nDelta)
{
    // Only the sign of nDelta counts: one line per event, however large the delta.
    if (nDelta > 0)
        ScrollUp(1);
    else
        ScrollDown(1);
}
