// The UI root: hit tests, capture, drags and glue, z-order, modal state, keys and the world's
// windows built from their table.

#include "net/characterdata.h"
#include "platform/cp949.h"
#include "platform/inject.h"
#include "platform/profile.h"
#include "platform/winclass.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include "tests/support/sentrequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Wnds = std::initializer_list<CUIWnd*>;

// One call that reached a recording window. The owner is the window whose handler ran, the sender
// the one the event is about, often a child. a and b hold x and y, or the wheel step or key code
// with b left 0.
struct UIEvent {
    std::string what;
    CUIWnd* pOwner;
    CUIWnd* pSender;
    int a, b;
};

std::vector<UIEvent> g_events;

// A window that records every event it gets as owner.
class CRecordingWnd : public CUIWnd {
public:
    void OnMoved(CUIWnd* p, int x, int y) override { Note("moved", p, x, y); }
    void OnMouseMove(CUIWnd* p, int x, int y) override { Note("move", p, x, y); }
    void OnMouseWheel(CUIWnd* p, int n) override { Note("wheel", p, n, 0); }
    void OnLButtonDown(CUIWnd* p, int x, int y) override { Note("down", p, x, y); }
    void OnLButtonDownHidden(CUIWnd* p, int x, int y) override { Note("downhidden", p, x, y); }
    void OnLButtonUp(CUIWnd* p, int x, int y) override { Note("up", p, x, y); }
    void OnRButtonDown(CUIWnd* p, int x, int y) override { Note("rdown", p, x, y); }
    void OnLButtonDblClk(CUIWnd* p, int x, int y) override { Note("dblclk", p, x, y); }
    void OnKeyDown(CUIWnd* p, int vk) override { Note("key", p, vk, 0); }

private:
    void Note(const char* what, CUIWnd* p, int a, int b) { g_events.push_back({what, this, p, a, b}); }
};

// A window at (x, y) relative to its parent (or the screen), w x h, linked like a created one.
void Place(CUIWnd& wnd, CUIWnd* pParent, int x, int y, int w, int h, DWORD dwStyle)
{
    const RECT rc = {x, y, 0, 0};
    wnd.CreateFromImage("", "none.dat", dwStyle, &rc, pParent);
    // SetBounds wants screen coordinates, so the parent's corner is added to the offset: a child
    // at (20, 20) in a parent at (100, 100) starts at (120, 120). It also makes the whole window
    // its hit rectangle, which the drag test then shortens by hand.
    wnd.SetBounds((pParent ? pParent->m_rcAbsolute.left : 0) + x, (pParent ? pParent->m_rcAbsolute.top : 0) + y, w, h);
}

// These tests feed mouse and key calls straight into m_Root and look at m_pHovered, m_pCaptured
// and m_pFocused, at the list order and at the recorded events. Init is not run in this group, so
// the root's member windows are not listed until a test places them.
class UIRootTest : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        g_events.clear();
        // The held item and the requested tab are globals that outlive a test, so they are reset
        // before and after. A leftover pending mark, for one, would make the next root report that
        // it is not idle.
        ResetHeldItem();
        g_nRequestedPartyTab = -1;
    }
    void TearDown() override
    {
        ResetHeldItem();
        g_nRequestedPartyTab = -1;
        UIFixture::TearDown();
    }
    std::vector<std::string> Events(const char* what = nullptr) const
    {
        std::vector<std::string> out;
        for (const UIEvent& e : g_events)
            if (!what || e.what == what) out.push_back(e.what);
        return out;
    }
    // The pointer leads into g_events and is good until the next event is recorded or the list is
    // cleared. Null means there was no such event.
    const UIEvent* Last(const char* what) const
    {
        for (auto it = g_events.rbegin(); it != g_events.rend(); ++it)
            if (it->what == what) return &*it;
        return nullptr;
    }
    // Drags from the press point to the release point through one move.
    void Drag(int x0, int y0, int x1, int y1)
    {
        // A press goes to the hovered window, which a mouse move sets, so each drag begins with a
        // move to the press point.
        m_Root.OnMouseMove(x0, y0);
        m_Root.OnLButtonDown(x0, y0);
        m_Root.OnMouseMove(x1, y1);
        m_Root.OnLButtonUp(x1, y1);
    }
};

TEST_F(UIRootTest, HitTestFindsTheTopmostInnermostVisibleWindow)
{
    CRecordingWnd bottom, top, child, grandchild, hiddenTop;
    Place(bottom, nullptr, 100, 100, 300, 300, UIS_VISIBLE);
    Place(child, &bottom, 10, 10, 100, 100, UIS_VISIBLE);
    Place(grandchild, &child, 10, 10, 20, 20, UIS_VISIBLE);
    Place(top, nullptr, 300, 300, 200, 200, UIS_VISIBLE);
    // Listed last and as large as the screen, so it would win every row if hidden windows could be
    // hit.
    Place(hiddenTop, nullptr, 0, 0, 1024, 768, 0);

    // At (350, 350) bottom and top overlap and the later listed one wins. (125, 125) lies in
    // bottom, child and grandchild, and the innermost is returned; (150, 150) is outside the
    // grandchild's 120 to 140, so child is.
    struct Case {
        int x, y;
        CUIWnd* pExpected;
    } cases[] = {
        {50, 50, nullptr},         {150, 150, &child},  {125, 125, &grandchild}, {350, 350, &top},
        {399, 399, &top},          {250, 250, &bottom}, {600, 600, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(m_Root.HitTest(c.x, c.y), c.pExpected) << c.x << "," << c.y;

    // Children of a hidden window are never hit; an unlinked window is in no list.
    child.Show(false);
    EXPECT_EQ(m_Root.HitTest(125, 125), &bottom);
    CRecordingWnd unlinked;
    Place(unlinked, nullptr, 600, 600, 50, 50, UIS_VISIBLE | UIS_UNLINKED);
    EXPECT_EQ(m_Root.HitTest(610, 610), nullptr);
}

TEST_F(UIRootTest, HoverSkipsMouseTransparentWindowsAndEventsGoToTheOwner)
{
    CRecordingWnd wnd, button;
    Place(wnd, nullptr, 100, 100, 200, 200, UIS_VISIBLE);
    Place(button, &wnd, 20, 20, 40, 40, UIS_VISIBLE);
    m_Root.OnMouseMove(130, 130);
    EXPECT_EQ(m_Root.m_pHovered, &button);
    ASSERT_NE(Last("move"), nullptr);
    EXPECT_EQ(Last("move")->pOwner, &wnd);
    EXPECT_EQ(Last("move")->pSender, &button);
    EXPECT_EQ(wnd.m_nLastMouseX, 130);

    button.m_dwStyle |= UIS_MOUSE_TRANSPARENT;
    m_Root.OnMouseMove(130, 130);
    // The hover is not passed on to wnd beneath. With nothing hovered, the press and the wheel
    // turn that follow reach nobody.
    EXPECT_EQ(m_Root.m_pHovered, nullptr);
    m_Root.OnLButtonDown(130, 130);
    EXPECT_EQ(m_Root.m_pCaptured, nullptr);
    EXPECT_TRUE(Events("down").empty());

    m_Root.OnMouseWheel(120);
    EXPECT_TRUE(Events("wheel").empty());
    m_Root.OnMouseMove(200, 200);
    m_Root.OnMouseWheel(-120);
    ASSERT_NE(Last("wheel"), nullptr);
    EXPECT_EQ(Last("wheel")->pSender, &wnd);
    EXPECT_EQ(Last("wheel")->a, -120);
}

TEST_F(UIRootTest, ModalWindowKeepsTheHoverExceptForItsDirectChildren)
{
    CRecordingWnd other, dialog, button, inner;
    Place(other, nullptr, 0, 0, 400, 400, UIS_VISIBLE);
    Place(dialog, nullptr, 500, 300, 200, 100, UIS_VISIBLE);
    Place(button, &dialog, 10, 10, 50, 50, UIS_VISIBLE);
    Place(inner, &button, 5, 5, 10, 10, UIS_VISIBLE);
    EXPECT_EQ(m_Root.SetModal(&dialog), &dialog);

    // The point (100, 100) is inside other, but in modal mode the hover stays with the dialog, so
    // a press there cannot reach other.
    m_Root.OnMouseMove(100, 100);
    EXPECT_EQ(m_Root.m_pHovered, &dialog);
    m_Root.OnMouseMove(530, 330);
    EXPECT_EQ(m_Root.m_pHovered, &button);
    m_Root.OnMouseMove(516, 316);  // the grandchild is hit, the dialog stays hovered
    EXPECT_EQ(m_Root.m_pHovered, &dialog);

    m_Root.ResetPointers();
    EXPECT_EQ(m_Root.m_bModalMode, 0);
    m_Root.OnMouseMove(100, 100);
    EXPECT_EQ(m_Root.m_pHovered, &other);
}

TEST_F(UIRootTest, PressedStatesFollowTheMouseUnlessToggleOrKeep)
{
    CRecordingWnd wnd, plain, toggle, keep;
    Place(wnd, nullptr, 0, 100, 400, 100, UIS_VISIBLE);
    Place(plain, &wnd, 0, 0, 50, 50, UIS_VISIBLE);
    Place(toggle, &wnd, 100, 0, 50, 50, UIS_VISIBLE | UIS_TOGGLE);
    Place(keep, &wnd, 200, 0, 50, 50, UIS_VISIBLE | UIS_KEEP_PRESSED);

    // m_nPressed is 1 while the window is held with the mouse over it, 2 while it is held with the
    // mouse elsewhere, and 0 after the release. The capture from the press keeps the moves coming
    // to plain even at (300, 300).
    m_Root.OnMouseMove(10, 110);
    m_Root.OnLButtonDown(10, 110);
    EXPECT_EQ(plain.m_nPressed, 1);
    EXPECT_EQ(m_Root.m_pCaptured, &plain);
    EXPECT_EQ(m_Root.m_pFocused, &plain);
    m_Root.OnMouseMove(300, 300);
    EXPECT_EQ(plain.m_nPressed, 2);
    ASSERT_NE(Last("move"), nullptr);
    EXPECT_EQ(Last("move")->pSender, &plain);  // only the captured window hears the move
    m_Root.OnMouseMove(10, 110);
    EXPECT_EQ(plain.m_nPressed, 1);
    m_Root.OnLButtonUp(10, 110);
    EXPECT_EQ(plain.m_nPressed, 0);
    ASSERT_NE(Last("up"), nullptr);
    EXPECT_EQ(Last("up")->pSender, &plain);

    // Each press flips the toggle, and neither leaving it nor releasing elsewhere takes that back,
    // so three rounds read 1, 0, 1.
    for (int i : {1, 0, 1}) {
        m_Root.OnMouseMove(110, 110);
        m_Root.OnLButtonDown(110, 110);
        m_Root.OnMouseMove(300, 300);
        m_Root.OnLButtonUp(300, 300);
        EXPECT_EQ(toggle.m_nPressed, i);
    }
    m_Root.OnMouseMove(210, 110);
    m_Root.OnLButtonDown(210, 110);
    m_Root.OnMouseMove(300, 300);
    m_Root.OnLButtonUp(300, 300);
    EXPECT_EQ(keep.m_nPressed, 1);
}

TEST_F(UIRootTest, DragsMoveByTheHitRectangleAlongTheAllowedAxis)
{
    // The drag goes from (410, 310) by (50, 60), so a free window at (400, 300) ends at (450,
    // 360). A vertical one keeps its left of 400 and a horizontal one its top of 300.
    struct Case {
        DWORD dwStyle;
        int nPressY;  // inside or below the 20-pixel hit rectangle
        int nLeft, nTop;
    } cases[] = {
        {UIS_VISIBLE | UIS_DRAGGABLE, 310, 450, 360},
        {UIS_VISIBLE | UIS_DRAGGABLE | UIS_DRAG_VERTICAL, 310, 400, 360},
        {UIS_VISIBLE | UIS_DRAGGABLE | UIS_DRAG_HORIZONTAL, 310, 450, 300},
        {UIS_VISIBLE | UIS_DRAGGABLE, 350, 400, 300},  // below the hit rectangle: no drag
        {UIS_VISIBLE, 310, 400, 300},
    };
    for (const Case& c : cases) {
        // The window of the last round no longer exists, but the list would still hold its
        // pointer, so it is emptied before the next one is linked.
        m_Root.m_TopLevel.clear();
        CRecordingWnd wnd;
        Place(wnd, nullptr, 400, 300, 200, 100, c.dwStyle);
        // Place makes the whole window grab the mouse for a drag. This leaves the strip from y 300
        // to 320, so a press at 310 drags and one at 350 does not.
        wnd.m_rcHit.bottom = wnd.m_rcHit.top + 20;
        g_events.clear();
        Drag(410, c.nPressY, 460, c.nPressY + 60);
        EXPECT_EQ(wnd.m_rcAbsolute.left, c.nLeft) << c.dwStyle;
        EXPECT_EQ(wnd.m_rcAbsolute.top, c.nTop) << c.dwStyle;
        EXPECT_EQ(wnd.m_rcAbsolute.right - wnd.m_rcAbsolute.left, 200);
        if (c.nLeft != 400 || c.nTop != 300) {
            ASSERT_NE(Last("moved"), nullptr);
            EXPECT_EQ(Last("moved")->a, c.nLeft);
            EXPECT_EQ(Last("moved")->b, c.nTop);
        } else {
            EXPECT_EQ(Last("moved"), nullptr);
        }
        EXPECT_EQ(m_Root.m_bDragging, 0);
        m_Root.ResetPointers();
    }
}

TEST_F(UIRootTest, DraggedWindowsGlueToTheScreenEdgesAndToOtherWindows)
{
    // The dragged window is 200 x 100; with bOther another window stands at (300, 200)-(500, 400).
    struct Case {
        bool bOther;
        // An edge glues when it is less than 20 pixels away: top 19 goes to 0, top 20 stays. On
        // the far side the right edge counts: left 820 puts it at 1020, so the window moves to
        // 1024 - 200 = 824, while 800 leaves 24 pixels and stays. A drop beyond the screen, as at
        // (-40, 700), is brought back to (0, 668).
        int nDropLeft, nDropTop;
        // Between windows, left 85 puts the right edge at 285, 15 short of 300, so left becomes
        // 100. In the last row the left edge is 10 pixels from the line at 500, but the top of 440
        // lies 40 below the other window, so the two are not neighbours.
        int nLeft, nTop;
    } cases[] = {
        {false, 15, 300, 0, 300},    {false, 25, 300, 25, 300},   {false, 500, 19, 500, 0},
        {false, 500, 20, 500, 20},   {false, 820, 300, 824, 300}, {false, 800, 300, 800, 300},
        {false, 500, 660, 500, 668}, {false, -40, 700, 0, 668},
        {true, 510, 250, 500, 250},  // left edge to its right edge
        {true, 85, 250, 100, 250},   // right edge to its left edge
        {true, 350, 90, 350, 100},   // bottom to its top
        {true, 350, 415, 350, 400},  // top to its bottom
        {true, 530, 250, 530, 250},  // too far
        {true, 510, 440, 510, 440},  // beside it, but not within 20 pixels of it
    };
    for (const Case& c : cases) {
        m_Root.m_TopLevel.clear();
        CRecordingWnd other, wnd;
        if (c.bOther) Place(other, nullptr, 300, 200, 200, 200, UIS_VISIBLE);
        Place(wnd, nullptr, 600, 500, 200, 100, UIS_VISIBLE | UIS_DRAGGABLE);
        // The press is on the window's own corner, so the release point is the left and top it
        // would have without glue.
        Drag(600, 500, c.nDropLeft, c.nDropTop);
        EXPECT_EQ(wnd.m_rcAbsolute.left, c.nLeft) << c.bOther << " " << c.nDropLeft << "," << c.nDropTop;
        EXPECT_EQ(wnd.m_rcAbsolute.top, c.nTop) << c.bOther << " " << c.nDropLeft << "," << c.nDropTop;
        m_Root.ResetPointers();
    }
}

TEST_F(UIRootTest, PartyWindowDroppedBesideTheInventoryTakesTheFriendsWindowAlong)
{
    Place(m_Root.m_Inventory, nullptr, 300, 200, 200, 300, UIS_VISIBLE);
    Place(m_Root.m_Party, nullptr, 700, 100, 150, 200, UIS_VISIBLE | UIS_DRAGGABLE);
    Place(m_Root.m_Friend, nullptr, 700, 100, 150, 200, UIS_DRAGGABLE);
    // Pressed 10 pixels inside its corner, the window is dropped at (512, 252). Its left edge is
    // 12 from the inventory's right edge at 500 and glues there. The friends window is hidden and
    // not dragged, yet it must follow, since the party tabs share one place.
    Drag(710, 110, 522, 262);
    EXPECT_EQ(m_Root.m_Party.m_rcAbsolute.left, 500);
    EXPECT_EQ(m_Root.m_Party.m_rcAbsolute.top, 252);
    EXPECT_EQ(m_Root.m_Friend.m_rcAbsolute.left, 500);
    EXPECT_EQ(m_Root.m_Friend.m_rcAbsolute.top, 252);
}

TEST_F(UIRootTest, BringToFrontRaisesTheWindowAndEveryAncestor)
{
    CRecordingWnd a, b, c, c1, c2, c21, c22;
    Place(a, nullptr, 0, 0, 10, 10, UIS_VISIBLE);
    Place(b, nullptr, 0, 0, 10, 10, UIS_VISIBLE);
    Place(c, nullptr, 0, 0, 10, 10, UIS_VISIBLE);
    Place(c1, &c, 0, 0, 5, 5, UIS_VISIBLE);
    Place(c2, &c, 0, 0, 5, 5, UIS_VISIBLE);
    Place(c21, &c2, 0, 0, 5, 5, UIS_VISIBLE);
    Place(c22, &c2, 0, 0, 5, 5, UIS_VISIBLE);
    // The end of a list is its front. Raising a gives b, c, a; raising c21 then moves c to the
    // end, and does the same for c2 within c and for c21 within c2, while the others keep their
    // order.
    m_Root.BringToFront(&a);
    m_Root.BringToFront(&c21);
    EXPECT_EQ(m_Root.m_TopLevel, (std::list<CUIWnd*>{&b, &a, &c}));
    EXPECT_EQ(c.m_Children, (std::list<CUIWnd*>{&c1, &c2}));
    EXPECT_EQ(c2.m_Children, (std::list<CUIWnd*>{&c22, &c21}));

    // A press raises the pressed window's tree as well.
    m_Root.OnMouseMove(2, 2);
    EXPECT_EQ(m_Root.m_pHovered, &c21);
    m_Root.OnMouseMove(2, 2);
    m_Root.BringToFront(&b);
    // b is now on top at (2, 2), but the hover still says c21. The press raises c, which shows
    // that it goes by the hover and makes no new hit test.
    m_Root.OnLButtonDown(2, 2);
    EXPECT_EQ(m_Root.m_TopLevel.back(), &c);
    m_Root.OnLButtonUp(2, 2);

    CRecordingWnd unlinked;
    Place(unlinked, nullptr, 0, 0, 10, 10, UIS_VISIBLE | UIS_UNLINKED);
    // Raising must not insert a window that was not listed, so a, b and c remain.
    m_Root.BringToFront(&unlinked);
    EXPECT_EQ(m_Root.m_TopLevel.size(), 3u);
}

TEST_F(UIRootTest, PressOutsideEveryWindowGoesToTheFocusedWindowOnlyWithAHeldItem)
{
    CRecordingWnd wnd;
    Place(wnd, nullptr, 0, 0, 100, 100, UIS_VISIBLE);
    m_Root.OnMouseMove(10, 10);
    m_Root.OnLButtonDown(10, 10);
    m_Root.OnLButtonUp(10, 10);
    ASSERT_EQ(m_Root.m_pFocused, &wnd);
    g_events.clear();

    m_Root.OnMouseMove(500, 500);
    m_Root.OnLButtonDown(500, 500);
    EXPECT_TRUE(Events("down").empty());
    // With an item in hand, a press on empty ground goes to the focused window, since no window is
    // hovered. If the focused one is hidden, it gets OnLButtonDownHidden, and nothing is captured.
    g_HeldItem.m_bHolding = 1;
    m_Root.OnLButtonDown(500, 500);
    ASSERT_NE(Last("down"), nullptr);
    EXPECT_EQ(Last("down")->pSender, &wnd);
    wnd.Show(false);
    m_Root.OnLButtonDown(500, 500);
    ASSERT_NE(Last("downhidden"), nullptr);
    EXPECT_EQ(m_Root.m_pCaptured, nullptr);
}

TEST_F(UIRootTest, PartyTabSwitchOnReleaseTakesOnlyTheThreeTabs)
{
    // The rows build on each other: a request names the tab to show, and the one visible before is
    // hidden. 3 and -7 are outside 0 to 2 and leave the party tab as it was, but even they are
    // used up, as the request returns to -1.
    struct Case {
        int nRequest;
        CUIWnd* pShown;
        int nTab;
    } cases[] = {
        {1, &m_Root.m_Friend, 1}, {2, &m_Root.m_Companion, 2}, {0, &m_Root.m_Party, 0},
        {0, &m_Root.m_Party, 0},  {3, &m_Root.m_Party, 0},     {-7, &m_Root.m_Party, 0},
    };
    m_Root.m_Party.Show(true);
    for (const Case& c : cases) {
        g_nRequestedPartyTab = c.nRequest;
        m_Root.OnLButtonUp(0, 0);
        EXPECT_EQ(g_nRequestedPartyTab, -1);
        EXPECT_EQ(m_Root.m_nPartyTab, c.nTab) << c.nRequest;
        for (CUIWnd* pTab : Wnds{&m_Root.m_Party, &m_Root.m_Friend, &m_Root.m_Companion})
            EXPECT_EQ(pTab->IsVisible(), pTab == c.pShown) << c.nRequest;
    }
}

// A window that records its drawing calls.
class CDrawRecordingWnd : public CUIWnd {
public:
    explicit CDrawRecordingWnd(std::string name) : m_name(std::move(name)) {}
    void Render() override { s_calls.push_back(m_name + ".render"); }
    void PostRender() override { s_calls.push_back(m_name + ".post"); }
    void RenderHidden() override { s_calls.push_back(m_name + ".hidden"); }
    void RenderTooltip() override { s_calls.push_back(m_name + ".tooltip"); }

    static inline std::vector<std::string> s_calls;

private:
    std::string m_name;
};

TEST_F(UIRootTest, RenderDrawsTreesInOrderWithTheHoveredChildsTooltip)
{
    CDrawRecordingWnd a("a"), a1("a1"), a2("a2"), a21("a21"), hidden("h"), b("b"), b1("b1");
    Place(a, nullptr, 0, 0, 300, 300, UIS_VISIBLE);
    Place(a1, &a, 0, 0, 50, 50, UIS_VISIBLE | UIS_TOOLTIP);
    Place(a2, &a, 100, 0, 50, 50, UIS_VISIBLE | UIS_TOOLTIP);
    Place(a21, &a2, 0, 0, 10, 10, UIS_VISIBLE);
    Place(hidden, nullptr, 0, 0, 10, 10, 0);
    Place(b, nullptr, 500, 0, 100, 100, UIS_VISIBLE);
    Place(b1, &b, 0, 0, 10, 10, 0);  // hidden child: not drawn

    m_Root.OnMouseMove(120, 40);  // over a2, outside a21
    ASSERT_EQ(m_Root.m_pHovered, &a2);
    CDrawRecordingWnd::s_calls.clear();
    m_Root.Render();
    // A parent renders first, then its children one after the other, and PostRender follows once
    // its whole subtree is done. The tooltip of the hovered a2 comes after a.post, so nothing of
    // its own tree paints over it. A hidden top-level window gets RenderHidden, while a hidden
    // child such as b1 gets no call.
    const std::vector<std::string> expected = {"a.render",  "a1.render", "a1.post",  "a2.render", "a21.render",
                                               "a21.post",  "a2.post",   "a.post",   "a2.tooltip", "h.hidden",
                                               "b.render",  "b.post"};
    EXPECT_EQ(CDrawRecordingWnd::s_calls, expected);

    // No tooltip without the style; the held item is drawn by the inventory only for its sources.
    a2.m_dwStyle &= ~DWORD(UIS_TOOLTIP);
    CDrawRecordingWnd::s_calls.clear();
    m_Root.Render();
    EXPECT_EQ(std::count(CDrawRecordingWnd::s_calls.begin(), CDrawRecordingWnd::s_calls.end(), "a2.tooltip"), 0);
    // Inventory, equipment and bank sources are drawn. An open shop question holds the item back
    // even when it comes from the inventory.
    struct Case {
        int bHolding;
        int nSource;
        bool bShopConfirm;
        int nDrawn;
    } cases[] = {
        {0, HELD_INVENTORY, false, 0}, {1, HELD_INVENTORY, false, 1}, {1, HELD_EQUIPMENT, false, 1},
        {1, HELD_BANK, false, 1},      {1, HELD_NONE, false, 0},      {1, 7, false, 0},
        {1, HELD_INVENTORY, true, 0},
    };
    for (const Case& c : cases) {
        g_HeldItem.m_bHolding = c.bHolding;
        g_HeldItem.m_nSourceKind = c.nSource;
        m_Root.m_NpcShop.m_ConfirmDlg.Show(c.bShopConfirm);
        const int nBefore = m_Root.m_Inventory.m_nHeldItemRenders;
        m_Root.Render();
        EXPECT_EQ(m_Root.m_Inventory.m_nHeldItemRenders - nBefore, c.nDrawn) << c.nSource;
    }
}

// --- keys ------------------------------------------------------------------------------------

TEST_F(UIRootTest, KeysGoToTheFocusedWindowUnlessItIsChatPanelOrQuickBar)
{
    CRecordingWnd wnd, child;
    Place(wnd, nullptr, 0, 0, 100, 100, UIS_VISIBLE);
    Place(child, &wnd, 0, 0, 10, 10, UIS_VISIBLE);
    m_Root.m_pFocused = &child;
    // The focused window takes Esc for itself, so the system menu stays shut. The owner's handler
    // runs, with the focused child as sender.
    m_Root.OnKeyDown(VK_ESCAPE);
    ASSERT_NE(Last("key"), nullptr);
    EXPECT_EQ(Last("key")->pSender, &child);
    EXPECT_EQ(Last("key")->a, VK_ESCAPE);
    EXPECT_FALSE(m_Root.m_SysMenu.IsVisible());
    // The chat window hears every key: Right with an empty input line steps its chat mode.
    m_Root.OnKeyDown(VK_RIGHT);
    EXPECT_EQ(m_Root.m_SysChat.m_nChatMode, CHAT_MODE_PARTY);

    // From the chat window, the panel or the quick bar (or a child of one) Esc opens the menu.
    CRecordingWnd panelChild;
    Place(panelChild, &m_Root.m_MainPanel, 0, 0, 10, 10, UIS_VISIBLE);
    for (CUIWnd* pFocus : Wnds{&m_Root.m_SysChat, &panelChild, &m_Root.m_QuickSlot, nullptr}) {
        g_events.clear();
        m_Root.m_pFocused = pFocus;
        m_Root.OnKeyDown(VK_ESCAPE);
        EXPECT_TRUE(Events("key").empty());
        EXPECT_TRUE(m_Root.m_SysMenu.IsVisible());
        EXPECT_EQ(m_Root.m_pFocused, &m_Root.m_SysMenu);
        // Opening the menu gave it the focus. Putting the old focus back sends the second Esc
        // through the root again, which closes the menu.
        m_Root.m_pFocused = pFocus;
        m_Root.OnKeyDown(VK_ESCAPE);
        EXPECT_FALSE(m_Root.m_SysMenu.IsVisible());
        EXPECT_EQ(m_Root.m_pFocused, nullptr);
    }
    // While the chat line takes text, Esc is the chat's own.
    m_Root.m_SysChat.m_InputLine.m_bDraw = 1;
    m_Root.OnKeyDown(VK_ESCAPE);
    EXPECT_FALSE(m_Root.m_SysMenu.IsVisible());
}

TEST_F(UIRootTest, ToggleKeysShowFocusPressAndHide)
{
    struct Case {
        int vk;
        CUIWnd* pWnd;
        int nButton;
    } cases[] = {
        {'S', &m_Root.m_Status, PANEL_STATUS},     {'I', &m_Root.m_Inventory, PANEL_INVENTORY},
        {'T', &m_Root.m_SkillMagic, PANEL_SKILLMAGIC}, {'J', &m_Root.m_Journal, PANEL_JOURNAL},
        {'P', &m_Root.m_Party, PANEL_PARTY},
    };
    CRecordingWnd other;
    Place(other, nullptr, 0, 0, 10, 10, UIS_VISIBLE);
    for (const Case& c : cases) {
        // Place lists the window while it is hidden. Without a list entry the first key could not
        // raise it to the end of m_TopLevel.
        Place(*c.pWnd, nullptr, 100, 100, 50, 50, 0);
        m_Root.OnKeyDown(c.vk);
        EXPECT_TRUE(c.pWnd->IsVisible()) << char(c.vk);
        EXPECT_EQ(m_Root.m_pFocused, c.pWnd);
        EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[c.nButton].m_nPressed, 1);
        EXPECT_EQ(m_Root.m_TopLevel.back(), c.pWnd);
        m_Root.OnKeyDown(c.vk);
        EXPECT_FALSE(c.pWnd->IsVisible()) << char(c.vk);
        EXPECT_EQ(m_Root.m_pFocused, nullptr);
        EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[c.nButton].m_nPressed, 0);
    }
    // I waits while an item move is pending.
    g_HeldItem.m_bPending = 1;
    m_Root.OnKeyDown('I');
    EXPECT_FALSE(m_Root.m_Inventory.IsVisible());
}

TEST_F(UIRootTest, SpaceTwiceRestoresTheMainPanelAndItsClicks)
{
    Place(m_Root.m_MainPanel, nullptr, 700, 0, 324, 34, UIS_VISIBLE | UIS_DRAGGABLE);
    m_Root.OnMouseMove(710, 10);
    EXPECT_EQ(m_Root.m_pHovered, &m_Root.m_MainPanel);
    m_Root.OnKeyDown(VK_SPACE);
    EXPECT_EQ(m_Root.m_bMainPanelShown, 0);
    EXPECT_FALSE(m_Root.m_MainPanel.IsVisible());
    EXPECT_EQ(m_Root.m_pHovered, nullptr);  // the key re-ran the hover at the last position
    m_Root.OnKeyDown(VK_SPACE);
    EXPECT_EQ(m_Root.m_bMainPanelShown, 1);
    EXPECT_TRUE(m_Root.m_MainPanel.IsVisible());
    EXPECT_EQ(m_Root.m_MainPanel.m_dwStyle & UIS_MOUSE_TRANSPARENT, 0u);
    EXPECT_EQ(m_Root.m_pHovered, &m_Root.m_MainPanel);
    // No mouse move comes between the key and this press. The hover that the key refreshed is what
    // lets the panel be captured.
    m_Root.OnLButtonDown(710, 10);
    EXPECT_EQ(m_Root.m_pCaptured, &m_Root.m_MainPanel);
}

TEST_F(UIRootTest, MinimapKeyStepsThroughThreeViewsThenHides)
{
    Place(m_Root.m_MiniMap, nullptr, 833, 33, 192, 240, 0);
    const int views[] = {0, 1, 2};
    // The first key shows the map in view 0 and two more step to 1 and 2, with the panel button
    // held down throughout. The fourth hides the map and lifts the button.
    for (int nView : views) {
        m_Root.OnKeyDown('M');
        EXPECT_TRUE(m_Root.m_MiniMap.IsVisible());
        EXPECT_EQ(m_Root.m_MiniMap.m_nView, nView);
        EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_MINIMAP].m_nPressed, 1);
    }
    m_Root.OnKeyDown('M');
    EXPECT_FALSE(m_Root.m_MiniMap.IsVisible());
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_MINIMAP].m_nPressed, 0);
}

TEST_F(UIRootTest, MonsterFormRefusesItemKeysAloudAndDropsTheRest)
{
    // The refusal text is read from the message table, so one is loaded for this test, and the
    // previous pointer is put back at the end, after the release.
    CMessageTable* pSaved = g_pMessageTable;
    ASSERT_TRUE(InitMessageTable());
    m_Root.m_bMistForm = 1;
    // The F keys map to quick slots from 0, so F3 is slot 2; -1 means no slot was used.
    m_Root.OnKeyDown(VK_F1 + 2);
    EXPECT_EQ(m_Root.m_QuickSlot.m_nLastUsedSlot, -1);
    ASSERT_EQ(m_Root.m_SysChat.m_log.size(), 1u);
    ASSERT_EQ(m_Root.m_SysChat.ShownSystemMessages().size(), 1u);
    const SystemMessage& shown = *m_Root.m_SysChat.ShownSystemMessages().front();
    EXPECT_EQ(Utf8(m_Root.m_SysChat.m_log[0].text), "미스트에 감염된 상태에서는 아이템이나 스킬을 사용할 수 없습니다.");
    EXPECT_EQ(m_Root.m_SysChat.m_log[0].dwColor, 0x0101FFu);
    EXPECT_EQ(Utf8(shown.szText), Utf8(m_Root.m_SysChat.m_log[0].text));
    EXPECT_EQ(shown.crColor, 0x0101FFu);
    // The inventory key is dropped without a word: the log still holds one line at the end of the
    // test. The status window opens as usual.
    m_Root.OnKeyDown('I');
    EXPECT_FALSE(m_Root.m_Inventory.IsVisible());
    m_Root.OnKeyDown('S');
    EXPECT_TRUE(m_Root.m_Status.IsVisible());

    m_Root.m_bMistForm = 0;
    m_Root.OnKeyDown(VK_F1 + 2);
    EXPECT_EQ(m_Root.m_QuickSlot.m_nLastUsedSlot, 2);
    EXPECT_EQ(m_Root.m_SysChat.m_log.size(), 1u);
    ReleaseMessageTable();
    g_pMessageTable = pSaved;
}

TEST_F(UIRootTest, ChatKeyHidesToTheInputLineAndBack)
{
    Place(m_Root.m_SysChat, nullptr, 0, 494, 540, 274, UIS_VISIBLE | UIS_DRAGGABLE);
    // Hiding the chat leaves its input line: the window is no longer visible but m_bInputOnly is
    // set, and the panel button follows the visibility.
    m_Root.OnKeyDown('C');
    EXPECT_FALSE(m_Root.m_SysChat.IsVisible());
    EXPECT_EQ(m_Root.m_SysChat.m_bInputOnly, 1);
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_CHAT].m_nPressed, 0);
    m_Root.OnKeyDown('C');
    EXPECT_TRUE(m_Root.m_SysChat.IsVisible());
    EXPECT_EQ(m_Root.m_SysChat.m_bInputOnly, 0);
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_CHAT].m_nPressed, 1);
}

TEST_F(UIRootTest, IdleOnlyWithoutPendingMovesBusyWindowsOrTheGuild)
{
    EXPECT_EQ(m_Root.IsIdle(), 1);
    g_HeldItem.m_bPending = 1;
    EXPECT_EQ(m_Root.IsIdle(), 0);
    g_HeldItem.m_bPending = 0;
    CUIWnd* busy[] = {&m_Root.m_Bank,      &m_Root.m_NpcDlg,    &m_Root.m_Trade,    &m_Root.m_CommDlg,
                      &m_Root.m_Upgrade,   &m_Root.m_ExpToItem, &m_Root.m_CreateRoom, &m_Root.m_ChatRoom,
                      &m_Root.m_GuildCreate, &m_Root.m_ShopRoom};
    for (CUIWnd* pWnd : busy) {
        pWnd->Show(true);
        EXPECT_EQ(m_Root.IsIdle(), 0);
        pWnd->Show(false);
    }
    m_Root.m_Status.Show(true);
    m_Root.m_Inventory.Show(true);
    EXPECT_EQ(m_Root.IsIdle(), 1);
    m_Root.m_Guild.m_bOpen = 1;
    EXPECT_EQ(m_Root.IsIdle(), 0);
}

TEST_F(UIRootTest, CloseAllHidesTheGameWindowsAndCancelsATrade)
{
    // Both rounds set everything up anew, because CloseAll undid it in the first. The flag decides
    // whether the quick bar stays and whether the leader's party survives: with false both go,
    // with true both stay.
    for (bool bKeepQuickBar : {false, true}) {
        CUIWnd* closed[] = {&m_Root.m_SkillMagic, &m_Root.m_Making, &m_Root.m_Upgrade, &m_Root.m_Status,
                            &m_Root.m_Inventory,  &m_Root.m_Party,  &m_Root.m_Companion, &m_Root.m_Friend,
                            &m_Root.m_Journal};
        for (CUIWnd* pWnd : closed) pWnd->Show(true);
        for (CUIButton& button : m_Root.m_MainPanel.m_aButtons) button.m_nPressed = 1;
        m_Root.m_QuickSlot.Show(true);
        m_Root.m_Trade.Show(true);
        m_Root.m_Guild.Open();
        m_Root.m_pFocused = &m_Root.m_Status;
        g_HeldItem.m_bHolding = 1;
        m_Root.m_Party.m_bInParty = m_Root.m_Party.m_bLeader = 1;

        m_Root.CloseAll(bKeepQuickBar);
        for (CUIWnd* pWnd : closed) EXPECT_FALSE(pWnd->IsVisible());
        for (int i : {0, 1, 2, 3, 4, 7}) EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[i].m_nPressed, 0) << i;
        // CloseAll leaves these three alone. Button 5, for one, belongs to the chat window, which
        // is not among those closed here.
        for (int i : {5, 6, 8}) EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[i].m_nPressed, 1) << i;
        EXPECT_EQ(m_Root.m_QuickSlot.IsVisible(), bKeepQuickBar);
        EXPECT_FALSE(m_Root.m_Trade.IsVisible());
        EXPECT_EQ(m_Root.m_Guild.IsOpen(), 0);
        EXPECT_EQ(m_Root.m_pFocused, nullptr);
        EXPECT_EQ(g_HeldItem.m_bHolding, 0);  // back in the inventory
        EXPECT_EQ(m_Root.m_Party.m_bInParty, bKeepQuickBar ? 1 : 0);  // the leader disbanded
    }
}

TEST_F(UIRootTest, DoubleClickGoesToTheFocusedWindowsOwner)
{
    CRecordingWnd wnd, child;
    Place(wnd, nullptr, 0, 0, 100, 100, UIS_VISIBLE);
    Place(child, &wnd, 0, 0, 10, 10, UIS_VISIBLE);
    // The mouse is over child, but with no focus the double click has no receiver: the point is
    // not used to find a window.
    m_Root.OnLButtonDblClk(5, 5);
    EXPECT_TRUE(Events("dblclk").empty());
    m_Root.m_pFocused = &child;
    m_Root.OnLButtonDblClk(5, 6);
    ASSERT_NE(Last("dblclk"), nullptr);
    EXPECT_EQ(Last("dblclk")->pOwner, &wnd);
    EXPECT_EQ(Last("dblclk")->pSender, &child);
}

// --- the jamo hotkeys ------------------------------------------------------------------------

LRESULT QuietProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// Adds a main window and an off-screen child that has the keyboard, because the composition under
// test needs text input to be on.
class UIJamoTest : public UIRootTest {
protected:
    void SetUp() override
    {
        UIRootTest::SetUp();
        WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, QuietProc, "QuelmarJamoTest", nullptr};
        RegisterClassEx(&wc);
        m_hMain = CreateWindowEx(0, "QuelmarJamoTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        ASSERT_NE(m_hMain, nullptr);
        m_hEdit = CreateWindowEx(0, "QuelmarJamoTest", "", WS_CHILD, -800, -800, 100, 20, m_hMain, 0, nullptr);
        SetFocus(m_hEdit);  // text input is on while a child has the keyboard
        m_Root.m_hImc = ImmGetContext(m_hMain);
        Drain();
    }
    void TearDown() override
    {
        // The composition is ended while its window still exists, and the root lets go of the
        // context before the window goes. m_hMain is null if its creation failed, hence the
        // IsWindow check. Destroying it takes the child m_hEdit along.
        CancelImeComposition();
        m_Root.m_hImc = nullptr;
        if (IsWindow(m_hMain)) DestroyWindow(m_hMain);
        Drain();
        UIRootTest::TearDown();
    }
    static void Drain()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    HWND m_hMain = nullptr;
    HWND m_hEdit = nullptr;
};

TEST_F(UIJamoTest, ALoneJamoBecomesItsHotkeyAndTheCompositionIsCancelled)
{
    // Each letter shares a key with its hotkey on the Korean two-set keyboard: ㅂ is typed with Q,
    // ㄴ with S. The last two rows leave the message as it came, but their composition is cancelled
    // all the same.
    struct Case {
        const char* utf8;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {"ㅂ", WM_KEYDOWN, 'Q'}, {"ㅠ", WM_KEYDOWN, 'B'}, {"ㄴ", WM_KEYDOWN, 'S'}, {"ㅑ", WM_KEYDOWN, 'I'},
        {"ㅅ", WM_KEYDOWN, 'T'}, {"ㅔ", WM_KEYDOWN, 'P'}, {"ㅊ", WM_KEYDOWN, 'C'}, {"ㅎ", WM_KEYDOWN, 'G'},
        {"ㅡ", WM_KEYDOWN, 'M'}, {"ㄱ", WM_KEYDOWN, 'R'}, {"ㅓ", WM_KEYDOWN, 'J'},
        {"ㅁ", WM_IME_STARTCOMPOSITION, 0},  // a jamo outside the set
        {"가", WM_IME_STARTCOMPOSITION, 0},
    };
    for (const Case& c : cases) {
        InjectTextEditing(c.utf8);
        Drain();
        ASSERT_EQ(GetImeComposition(), Cp949(c.utf8));
        // The message is passed by pointer and rewritten in place: a start of composition with ㄱ
        // becomes WM_KEYDOWN with 'R', so the caller can go on as if the letter key had been
        // pressed.
        UINT nMsg = WM_IME_STARTCOMPOSITION;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        m_Root.TranslateJamoHotkey(m_hEdit, &nMsg, &wParam, &lParam);
        EXPECT_EQ(nMsg, c.message) << c.utf8;
        EXPECT_EQ(wParam, c.wParam) << c.utf8;
        EXPECT_TRUE(GetImeComposition().empty()) << c.utf8;
        Drain();
    }
}

TEST_F(UIJamoTest, OtherMessagesAndAnEmptyCompositionPassUnchanged)
{
    UINT nMsg = WM_IME_STARTCOMPOSITION;
    WPARAM wParam = 5;
    LPARAM lParam = 0;
    m_Root.TranslateJamoHotkey(m_hEdit, &nMsg, &wParam, &lParam);
    EXPECT_EQ(nMsg, WM_IME_STARTCOMPOSITION);
    EXPECT_EQ(wParam, 5u);

    InjectTextEditing("ㄱ");
    Drain();
    nMsg = WM_KEYDOWN;
    wParam = 'X';
    m_Root.TranslateJamoHotkey(m_hEdit, &nMsg, &wParam, &lParam);
    EXPECT_EQ(nMsg, WM_KEYDOWN);
    EXPECT_EQ(wParam, WPARAM('X'));
    EXPECT_EQ(GetImeComposition(), Cp949("ㄱ"));  // only the start of a composition is looked at

    // The composition is still ㄱ, which would turn into R, but without an input context in the
    // root the message is left as it is.
    m_Root.m_hImc = nullptr;
    nMsg = WM_IME_STARTCOMPOSITION;
    m_Root.TranslateJamoHotkey(m_hEdit, &nMsg, &wParam, &lParam);
    EXPECT_EQ(nMsg, WM_IME_STARTCOMPOSITION);
}

// --- the member windows ---------------------------------------------------------------------

class UIRootInitTest : public UIRootTest {
protected:
    static const char* LayoutFile() { return ".\\UI_().ini"; }  // no character, no server
    // The values are written as decimal text and flushed before Init reads them. The file name has
    // to match the one Init builds, or the section would be missed.
    static void WriteSection(const char* pszSection, DWORD dwStyle, int nLeft, int nTop)
    {
        WritePrivateProfileString(pszSection, "STYLE", std::to_string(dwStyle).c_str(), LayoutFile());
        WritePrivateProfileString(pszSection, "LEFT", std::to_string(nLeft).c_str(), LayoutFile());
        WritePrivateProfileString(pszSection, "TOP", std::to_string(nTop).c_str(), LayoutFile());
        FlushPrivateProfile(LayoutFile());
    }
};

TEST_F(UIRootInitTest, WindowsAreListedInTheirCreationOrder)
{
    m_Root.Init();
    EXPECT_STREQ(m_Root.m_szLayoutPath, LayoutFile());
    // List order is also the drawing order from back to front until a window is raised, so it
    // decides which one covers which at the start. A window added to Init has to be added here at
    // its place.
    const std::vector<CUIWnd*> expected = {
        &m_Root.m_ButtonShapes, &m_Root.m_CommDlg,    &m_Root.m_InputDlg,    &m_Root.m_ShopInputDlg,
        &m_Root.m_MainPanel,    &m_Root.m_QuickSlot,  &m_Root.m_Status,      &m_Root.m_Inventory,
        &m_Root.m_SkillMagic,   &m_Root.m_MiniMap,    &m_Root.m_NpcDlg,      &m_Root.m_NpcShop,
        &m_Root.m_NpcShop.m_ConfirmDlg,  // the shop's own question, made by the shop
        &m_Root.m_SysMenu,      &m_Root.m_Trade,      &m_Root.m_SysChat,     &m_Root.m_Party,
        &m_Root.m_Companion,    &m_Root.m_Friend,     &m_Root.m_Making,      &m_Root.m_Upgrade,
        &m_Root.m_ExpToItem,    &m_Root.m_Journal,    &m_Root.m_PkBonus,     &m_Root.m_CreateRoom,
        &m_Root.m_ChatRoom,     &m_Root.m_ShopRoom,   &m_Root.m_Bank,        &m_Root.m_Resurrect,
        &m_Root.m_ChatMacro,    &m_Root.m_GuildCreate, &m_Root.m_GuildRole,  &m_Root.m_GuildExp,
        &m_Root.m_GuildGold,    &m_Root.m_GuildRankUp, &m_Root.m_Guild.Tab(0), &m_Root.m_Guild.Tab(1),
        &m_Root.m_Guild.Tab(2), &m_Root.m_Guild.Tab(3),
    };
    EXPECT_EQ(std::vector<CUIWnd*>(m_Root.m_TopLevel.begin(), m_Root.m_TopLevel.end()), expected);
    // Without a layout every window keeps its creation place and style.
    EXPECT_EQ(m_Root.m_MainPanel.m_dwStyle, DWORD(UIS_VISIBLE | UIS_DRAGGABLE));
    EXPECT_EQ(m_Root.m_MainPanel.m_rcAbsolute.left, 700);
    EXPECT_EQ(m_Root.m_Status.m_rcAbsolute.top, 105);
    EXPECT_EQ(m_Root.m_PkBonus.m_rcAbsolute.left, 0);
    EXPECT_EQ(m_Root.m_PkBonus.m_rcAbsolute.top, 150);
    EXPECT_EQ(m_Root.m_MainPanel.m_Children.size(), size_t(MAIN_PANEL_BUTTON_COUNT));
    // The buttons start 18 pixels into the panel at 700 and stand 34 apart, so the last one is at
    // 718 + 272 = 990.
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[0].m_rcAbsolute.left, 718);
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[8].m_rcAbsolute.left, 718 + 8 * 34);
}

TEST_F(UIRootInitTest, RestoredWindowsPressTheirPanelButtonsAndHiddenRowsStayHidden)
{
    const DWORD dwShown = UIS_VISIBLE | UIS_TITLE | UIS_DRAGGABLE;
    WriteSection("STATUS", dwShown, 10, 20);
    WriteSection("CHAT", dwShown, 0, 400);
    WriteSection("MINIMAP", 0x24, 833, 33);  // hidden by its layout
    // PARTY places the party, companion and friends windows, and MAKING the making and upgrade
    // windows, which is why one section moves several.
    WriteSection("PARTY", dwShown, 600, 100);
    WriteSection("MAKING", dwShown, 600, 100);
    m_Root.Init();
    EXPECT_TRUE(m_Root.m_Status.IsVisible());
    EXPECT_EQ(m_Root.m_Status.m_rcAbsolute.left, 10);
    EXPECT_EQ(m_Root.m_Status.m_rcAbsolute.top, 20);
    EXPECT_FALSE(m_Root.m_MiniMap.IsVisible());
    EXPECT_TRUE(m_Root.m_Party.IsVisible());
    // Rows that hide after OnCreate do so whatever the layout said.
    for (CUIWnd* pWnd : Wnds{&m_Root.m_Companion, &m_Root.m_Friend, &m_Root.m_Making, &m_Root.m_Upgrade})
        EXPECT_FALSE(pWnd->IsVisible());
    EXPECT_EQ(m_Root.m_Friend.m_rcAbsolute.left, 600);  // ...but keep the shared place
    // Pressed are 0 for the status window, 4 for the party and 5 for the chat, the windows that
    // came up from their sections.
    const int expected[MAIN_PANEL_BUTTON_COUNT] = {1, 0, 0, 0, 1, 1, 0, 0, 0};
    for (int i = 0; i < MAIN_PANEL_BUTTON_COUNT; ++i)
        EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[i].m_nPressed, expected[i]) << i;
}

// The own player's spare stat points, as the protocol keeps them.
class CStatPointsWorld : public IOwnCharacterWorld {
public:
    // The pointer leads into this object, which therefore has to stay alive while it is set as the
    // world. The test puts the saved world back before its local one ends.
    OwnCharacterValues* Values() override { return &m_values; }
    OwnCharacterValues m_values;
};

TEST_F(UIRootInitTest, TheOwnPlayerNamesTheLayoutAndOpensTheGuildAndStatButtons)
{
    CStatPointsWorld world;
    world.m_values.sBonus = 3;
    IOwnCharacterWorld* pSavedWorld = GetOwnCharacterWorld();
    SetOwnCharacterWorld(&world);
    // A slash cannot stand in a file name, so the layout path has an X in its place: a/b gives
    // aXb.
    g_pMyPlayer = new CMyPlayer(1, 0, 0, 0, "a/b");
    m_Root.Init();
    EXPECT_STREQ(m_Root.m_szLayoutPath, ".\\UI_aXb().ini");
    EXPECT_TRUE(m_Root.m_Status.m_aStatButtons[0].IsVisible());

    // G opens the guild's current tab only for a member of a guild.
    m_Root.OnKeyDown('G');
    EXPECT_EQ(m_Root.m_Guild.IsOpen(), 0);
    // Membership is read from the guild name; while it was empty, G did nothing.
    std::snprintf(g_pMyPlayer->m_szGuildName, sizeof(g_pMyPlayer->m_szGuildName), "%s", "Guild");
    m_Root.m_Guild.m_nTab = 1;
    m_Root.OnKeyDown('G');
    EXPECT_EQ(m_Root.m_Guild.IsOpen(), 1);
    EXPECT_TRUE(m_Root.m_Guild.Tab(1).IsVisible());
    EXPECT_FALSE(m_Root.m_Guild.Tab(0).IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, &m_Root.m_Guild.Tab(1));
    EXPECT_EQ(m_Root.m_TopLevel.back(), &m_Root.m_Guild.Tab(1));
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_GUILD].m_nPressed, 1);
    m_Root.OnKeyDown('G');
    EXPECT_EQ(m_Root.m_Guild.IsOpen(), 0);
    EXPECT_FALSE(m_Root.m_Guild.Tab(1).IsVisible());
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_GUILD].m_nPressed, 0);

    g_pMyPlayer->m_bSkillId = 12;
    m_Root.CloseAll(1);
    EXPECT_EQ(g_pMyPlayer->m_bSkillId, 0xFF);
    delete g_pMyPlayer;
    g_pMyPlayer = nullptr;
    SetOwnCharacterWorld(pSavedWorld);
}

TEST_F(UIRootInitTest, DestructionWritesEverySectionAndThePartyWindowLast)
{
    g_pUIWndMng = nullptr;
    // The sections are written by the destructor, and m_Root has to live on to read them back, so
    // a second root is built and destroyed. The global pointer is switched to it and back by hand.
    auto pRoot = std::make_unique<CUIWndMng>();
    g_pUIWndMng = pRoot.get();
    pRoot->Init();
    // These three windows share the section PARTY. Reading 100 below means that the party window's
    // place was kept, not the 200 or 300 of the other two.
    pRoot->m_Party.MoveTo(100, 110, 0);
    pRoot->m_Companion.MoveTo(200, 210, 0);
    pRoot->m_Friend.MoveTo(300, 310, 0);
    pRoot->m_Making.MoveTo(400, 410, 0);
    pRoot->m_Upgrade.MoveTo(500, 510, 0);  // reads "MAKING" but never writes it
    pRoot->m_Status.MoveTo(7, 8, 0);
    pRoot->m_Status.Show(true);
    pRoot.reset();
    g_pUIWndMng = &m_Root;
    EXPECT_EQ(GetPrivateProfileInt("PARTY", "LEFT", -1, LayoutFile()), 100);
    EXPECT_EQ(GetPrivateProfileInt("PARTY", "TOP", -1, LayoutFile()), 110);
    EXPECT_EQ(GetPrivateProfileInt("MAKING", "LEFT", -1, LayoutFile()), 400);
    EXPECT_EQ(GetPrivateProfileInt("STATUS", "LEFT", -1, LayoutFile()), 7);
    EXPECT_EQ(GetPrivateProfileInt("STATUS", "STYLE", -1, LayoutFile()) & UIS_VISIBLE, int(UIS_VISIBLE));
    // -1 is the default for a missing key, so another value shows that the section was written.
    for (const char* pszSection : {"MAINPANEL", "QUICKSLOT", "INVENTORY", "SKILLMAGIC", "MINIMAP", "CHAT", "JOURNAL"})
        EXPECT_NE(GetPrivateProfileInt(pszSection, "STYLE", -1, LayoutFile()), -1) << pszSection;

    // The next root brings the layout back.
    m_Root.Init();
    EXPECT_EQ(m_Root.m_Party.m_rcAbsolute.left, 100);
    EXPECT_EQ(m_Root.m_Companion.m_rcAbsolute.left, 100);
    EXPECT_EQ(m_Root.m_Status.m_rcAbsolute.left, 7);
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_STATUS].m_nPressed, 1);
}

}  // namespace

namespace {

// A root destroyed while one of its hidden edit windows has the keyboard gives it back to the main
// window and lets go of the input context.
TEST(UIRootLifetimeTest, DestructionHandsTheKeyboardBackToTheMainWindow)
{
    CTempDir dir(true);
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5));
    const HWND hMain = GetUIMainWindow();
    ASSERT_EQ(hMain, g_pGraphics->m_hWnd);
    const HWND hEdit = CreateWindowEx(0, "QuelmarGfxTest", "", WS_CHILD, -800, -800, 100, 20, hMain, 0, nullptr);
    ASSERT_NE(hEdit, nullptr);

    // The first round starts with the keyboard on the edit window and the destructor has to move
    // it; the second starts on the main window, where it must stay.
    for (HWND hFocus : {hEdit, hMain}) {
        auto pRoot = std::make_unique<CUIWndMng>();
        g_pUIWndMng = pRoot.get();
        pRoot->GetImeContext();
        EXPECT_EQ(pRoot->m_hImc, ImmGetContext(hMain));
        SetFocus(hFocus);
        pRoot.reset();
        g_pUIWndMng = nullptr;
        EXPECT_EQ(GetFocus(), hMain);
    }
    gfx.Close();
}

// Keys 3-9 and 0 say chat shortcuts 0-7, at most one per 2000 ms, only while no edit box has the
// keyboard.
TEST(UIRootLifetimeTest, MacroKeysSayTheirLinesOnlyFromTheMainWindow)
{
    CTempDir dir(true);
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5));
    const HWND hMain = GetUIMainWindow();
    const HWND hEdit = CreateWindowEx(0, "QuelmarGfxTest", "", WS_CHILD, -800, -800, 100, 20, hMain, 0, nullptr);
    {
        CSentRequests sent;
        CMyPlayer me(1, 0, 0, 0, "Hero");
        g_pMyPlayer = &me;
        CUIWndMng root;
        g_pUIWndMng = &root;
        std::snprintf(root.m_ChatMacro.m_aszTexts[7], sizeof root.m_ChatMacro.m_aszTexts[7], "%s", "slogan");
        SetFocus(hMain);
        // '4' comes 1000 ms after '3' and is dropped. It does not restart the wait: '0' at 12001
        // is 2001 ms after the last line that was said, and goes out. nLine names the line last
        // spoken, so it stays 0 for '4' and 6 for 'A'.
        struct Case {
            int vk;
            DWORD dwTime;
            int nSent;
            int nLine;
        } cases[] = {
            {'3', 10000, 1, 0}, {'4', 11000, 0, 0}, {'0', 12001, 1, 7}, {'9', 14002, 1, 6}, {'A', 20000, 0, 6},
        };
        for (const Case& c : cases) {
            g_dwFrameTime = c.dwTime;
            root.OnKeyDown(c.vk);
            EXPECT_EQ(int(sent.Take().size()), c.nSent) << char(c.vk);
            EXPECT_STREQ(me.m_szSpeech, root.m_ChatMacro.m_aszTexts[c.nLine]) << char(c.vk);
        }
        SetFocus(hEdit);
        // 30000 is long past the 2000 ms limit, so nothing but the focus on the edit window can
        // hold the line back.
        g_dwFrameTime = 30000;
        root.OnKeyDown('5');
        EXPECT_TRUE(sent.Take().empty());
        // Both globals are cleared before me and root go out of scope, or they would point to dead
        // objects.
        g_pUIWndMng = nullptr;
        g_pMyPlayer = nullptr;
    }
    g_dwFrameTime = 0;
    gfx.Close();
}

}  // namespace
