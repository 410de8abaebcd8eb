// The scroll bar on the sample "btn.inf" shapes: thumb size and place, arrows, wheel, a list that
// shrinks under the bar, and drag stepping.

#include "tests/ui/ui_fixture.h"
#include "ui/UIScrollBar.h"

namespace {

class UIScrollBarTest : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        WriteSkin("btn.inf", skinfile::SampleButtonSkin());
        WriteSkin("list.inf", skinfile::SampleWindowSkin(200, 260));
        RECT rc0{0, 0, 0, 0};
        m_Root.m_ButtonShapes.Create("", "btn.inf", 0, &rc0, nullptr);
        RECT rcList{100, 50, 0, 0};
        m_List.Create("list", "list.inf", UIS_VISIBLE, &rcList, nullptr);
        RECT track{20, 30, 9, 160};
        m_Bar.Create(&track, &m_List);
    }
    void TearDown() override
    {
        m_Root.m_TopLevel.clear();
        UIFixture::TearDown();
    }
    int ThumbHeight() const { return m_Bar.m_rcAbsolute.bottom - m_Bar.m_rcAbsolute.top; }
    int ThumbTop() const { return m_Bar.m_rcAbsolute.top; }

    CUIWnd m_List;
    CUIScrollBar m_Bar;
};

TEST_F(UIScrollBarTest, CreatedFromTheButtonShapes)
{
    EXPECT_EQ(m_Bar.m_rcAbsolute, (RECT{120, 80, 129, 96}));
    EXPECT_EQ(m_Bar.m_dwStyle, DWORD(0x4E));
    EXPECT_EQ(m_Bar.m_nPressOffsetX, 0);
    EXPECT_EQ(m_Bar.m_nPressOffsetY, 0);
    EXPECT_EQ(m_Bar.m_UpArrow.m_rcAbsolute, (RECT{118, 69, 127, 80}));
    EXPECT_EQ(m_Bar.m_DownArrow.m_rcAbsolute, (RECT{118, 241, 127, 252}));
    EXPECT_EQ(m_Bar.m_DownArrow.m_dwStyle, DWORD(0x42));
    // All three are the list's children, so their events reach the list.
    EXPECT_EQ(m_List.m_Children.size(), 3u);
    EXPECT_EQ(m_Bar.m_UpArrow.GetOwner(), &m_List);
}

TEST_F(UIScrollBarTest, ThumbAndArrowsAsTheTableSays)
{
    struct Case {
        const char* name;
        int total, visible, first, last;
        int thumbHeight, thumbTop;
        int firstAfterDownArrow, firstAfterUpArrow;
    };
    const Case cases[] = {
        {"no lines: the thumb fills the track", 0, 10, 0, 0, 160, 80, 0, 0},
        {"every line visible", 8, 10, 0, 8, 160, 80, 0, 0},
        {"100 lines, 10 visible", 100, 10, 0, 10, 16, 80, 3, 0},
        {"half the lines visible", 40, 20, 10, 30, 80, 120, 13, 7},
        {"at the end", 100, 10, 90, 100, 16, 224, 90, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Bar.SetTotal(c.total, 0);
        m_Bar.SetVisible(c.visible, 0);
        m_Bar.SetRange(c.first, c.last, 1);
        EXPECT_EQ(ThumbHeight(), c.thumbHeight);
        EXPECT_EQ(ThumbTop(), c.thumbTop);
        EXPECT_FLOAT_EQ(m_Bar.m_Mesh.m_Shapes[0].m_Vertices[0].y, -float(c.thumbHeight)) << "stretched";
        EXPECT_EQ(m_Bar.m_rcRelative.top, c.thumbTop - 50);
        m_Bar.OnLButtonDown(&m_Bar.m_DownArrow, 0, 0);
        EXPECT_EQ(m_Bar.m_nFirst, c.firstAfterDownArrow);
        m_Bar.SetRange(c.first, c.last, 1);
        m_Bar.OnLButtonDown(&m_Bar.m_UpArrow, 0, 0);
        EXPECT_EQ(m_Bar.m_nFirst, c.firstAfterUpArrow);
        EXPECT_EQ(m_Bar.m_nLast - m_Bar.m_nFirst, c.last - c.first);
    }
}

TEST_F(UIScrollBarTest, ScrollingIsCutAtBothEnds)
{
    m_Bar.SetTotal(100, 0);
    m_Bar.SetVisible(10, 0);
    m_Bar.SetRange(0, 10, 1);
    EXPECT_EQ(m_Bar.ScrollDown(95), 90);
    EXPECT_EQ(m_Bar.m_nFirst, 90);
    EXPECT_EQ(m_Bar.m_nLast, 100);
    EXPECT_EQ(ThumbTop() + ThumbHeight(), 240) << "the thumb ends at the track's bottom";
    m_Bar.OnMouseWheel(&m_Bar, -120);
    EXPECT_EQ(m_Bar.m_nFirst, 90);
    m_Bar.OnMouseWheel(&m_Bar, 120);
    EXPECT_EQ(m_Bar.m_nFirst, 89);
    EXPECT_EQ(m_Bar.ScrollUp(500), 89);
    m_Bar.OnMouseWheel(&m_Bar, 120);
    EXPECT_EQ(m_Bar.m_nFirst, 0) << "wheel up at the top";
    EXPECT_EQ(m_Bar.ScrollUp(-4), 0);
    EXPECT_EQ(m_Bar.m_nFirst, 0);

    // The list shrank below the last visible line: the range comes back inside it and scrolling
    // down never moves up.
    m_Bar.SetRange(90, 100, 0);
    m_Bar.SetTotal(5, 1);
    EXPECT_EQ(m_Bar.m_nFirst, 5);
    EXPECT_EQ(m_Bar.m_nLast, 5);
    EXPECT_EQ(m_Bar.ScrollDown(3), 0);
    EXPECT_EQ(m_Bar.m_nFirst, 5);
    EXPECT_GE(ThumbTop(), 80);
    EXPECT_LE(ThumbTop() + ThumbHeight(), 240);
}

TEST_F(UIScrollBarTest, DragStepsByLinesOfTheTrack)
{
    m_Bar.SetTotal(100, 0);
    m_Bar.SetVisible(10, 0);
    m_Bar.SetRange(0, 10, 1);
    // A move of the thumb without a press on it does nothing.
    m_Bar.OnMouseMove(&m_Bar, 124, 150);
    EXPECT_EQ(m_Bar.m_nFirst, 0);
    m_Bar.OnLButtonDown(&m_Bar, 124, 100);
    EXPECT_EQ(m_Bar.m_bDragging, 1);
    // 1.6 pixels a line.
    m_Bar.OnMouseMove(&m_Bar, 124, 117);
    EXPECT_EQ(m_Bar.m_nFirst, 10);
    EXPECT_EQ(m_Bar.m_nDragAnchorY, 117);
    EXPECT_EQ(ThumbTop(), 80 + 16) << "back on the line grid";
    m_Bar.OnMouseMove(&m_Bar, 124, 112);
    EXPECT_EQ(m_Bar.m_nFirst, 7);
    // Another window's move is not a drag of this bar.
    m_Bar.OnMouseMove(&m_Bar.m_UpArrow, 124, 300);
    EXPECT_EQ(m_Bar.m_nFirst, 7);
    // Far below the end: cut at the end, and the anchor stays where the thumb stopped.
    m_Bar.OnMouseMove(&m_Bar, 124, 600);
    EXPECT_EQ(m_Bar.m_nFirst, 90);
    EXPECT_EQ(m_Bar.m_nDragAnchorY, 112);
    m_Bar.OnLButtonUp(&m_Bar, 124, 600);
    EXPECT_EQ(m_Bar.m_bDragging, 0);
    m_Bar.OnMouseMove(&m_Bar, 124, 100);
    EXPECT_EQ(m_Bar.m_nFirst, 90);

    // No lines: no step, whatever the mouse does.
    m_Bar.SetTotal(0, 1);
    m_Bar.OnLButtonDown(&m_Bar, 124, 100);
    m_Bar.OnMouseMove(&m_Bar, 124, 400);
    m_Bar.OnMouseMove(&m_Bar, 124, 0);
    EXPECT_EQ(m_Bar.m_nFirst, 0);
    EXPECT_EQ(ThumbHeight(), 160);
}

// A list window that passes its scroll bar's events back to it, as every owner of one does.
class CListWnd : public CUIWnd {
public:
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override { m_Bar.OnLButtonDown(pSender, x, y); }
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override { m_Bar.OnLButtonUp(pSender, x, y); }
    void OnMouseMove(CUIWnd* pSender, int x, int y) override { m_Bar.OnMouseMove(pSender, x, y); }
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override { m_Bar.OnMouseWheel(pSender, nDelta); }
    CUIScrollBar m_Bar;
};

// The root drags the thumb with the mouse (vertically only); the bar steps by lines meanwhile and
// its layout puts the thumb back on the line grid.
TEST_F(UIScrollBarTest, DraggedThroughTheRoot)
{
    CListWnd list;
    RECT rcList{300, 50, 0, 0};
    list.Create("list", "list.inf", UIS_VISIBLE, &rcList, nullptr);
    RECT track{20, 30, 9, 160};
    list.m_Bar.Create(&track, &list);
    CUIScrollBar& bar = list.m_Bar;
    bar.SetTotal(100, 0);
    bar.SetVisible(10, 0);
    bar.SetRange(0, 10, 1);
    m_Root.OnMouseMove(324, 88);
    ASSERT_EQ(m_Root.m_pHovered, &bar);
    m_Root.OnLButtonDown(324, 88);
    EXPECT_EQ(bar.m_bDragging, 1);
    EXPECT_EQ(bar.m_nPressed, 1);
    m_Root.OnMouseMove(340, 105);  // 17 pixels down: ten lines of 1.6
    EXPECT_EQ(bar.m_nFirst, 10);
    EXPECT_EQ(bar.m_rcAbsolute.left, 320) << "the thumb moves vertically only";
    EXPECT_EQ(bar.m_rcAbsolute.top, 80 + 16) << "on the line grid";
    m_Root.OnMouseMove(340, 300);
    EXPECT_EQ(bar.m_nFirst, 90);
    EXPECT_EQ(bar.m_rcAbsolute.bottom, 240);
    m_Root.OnLButtonUp(340, 300);
    EXPECT_EQ(bar.m_bDragging, 0);
    EXPECT_EQ(bar.m_nPressed, 0);
    m_Root.OnMouseMove(900, 700);
    m_Root.OnMouseWheel(120);  // over no window: the wheel goes nowhere
    EXPECT_EQ(bar.m_nFirst, 90);
    // The wheel over the thumb reaches the bar through its owner.
    m_Root.OnMouseMove(324, 230);
    ASSERT_EQ(m_Root.m_pHovered, &bar);
    m_Root.OnMouseWheel(120);
    EXPECT_EQ(bar.m_nFirst, 89);
    m_Root.m_TopLevel.remove(&list);
}

}  // namespace
