// The window base without a device: rectangles from the three creators and ReplaceShape, list
// membership, MoveTo of a tree, centring, HasChild, layout save and load, formatted text cuts.

#include "platform/profile.h"
#include "tests/ui/ui_fixture.h"
#include "ui/UIWnd.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fstream>

namespace {

using skinfile::Quad;
using skinfile::Skin;

bool InList(const std::list<CUIWnd*>& list, const CUIWnd* w)
{
    return std::find(list.begin(), list.end(), w) != list.end();
}

class UIWndTest : public UIFixture {};

// A source set of three shapes for CreateFromShape: 0 at (0, 0) 10 x 10, 1 at (30, 40) 20 x 10,
// 2 at (-5, 2) 8 x 6.
Skin SourceSkin()
{
    Skin s;
    s.shapes = {Quad(0, 0, 10, 10, 0xFF), Quad(30, 40, 20, 10, 0xFF), Quad(-5, 2, 8, 6, 0xFF)};
    return s;
}

TEST_F(UIWndTest, CreatorsPlaceAndLinkAsTheTableSays)
{
    // Title bar 50 x 20 at (10, 5), body 80 x 60 at (0, 25): the origin is inside, the hit
    // rectangle is the first shape over the full width.
    Skin framed;
    // The shapes cover x 0 to 80 and y 5 to 85. The window is measured from the origin, so it is
    // 80 x 85 and includes the 5 empty rows on top; the hit rectangle ends at the title bar's
    // bottom, 5 + 20 = 25.
    framed.shapes = {Quad(10, 5, 50, 20, 0xFF), Quad(0, 25, 80, 60, 0xFF)};
    WriteSkin("framed.inf", framed);
    // A skin reaching left of and above its origin: the vertices are shifted to (0, 0).
    Skin shifted;
    // Covers x -10 to 30 and y -4 to 26, hence 40 x 30. After the shift the first shape ends at y
    // 10, which is the hit height.
    shifted.shapes = {Quad(-10, -4, 30, 10, 0xFF), Quad(-10, 6, 40, 20, 0xFF)};
    WriteSkin("shifted.inf", shifted);
    CUIMesh source;
    const std::vector<uint8_t> bytes = skinfile::BuildInf(SourceSkin());
    ASSERT_EQ(source.LoadFromMemory(bytes.data(), bytes.size(), "source"), 1);

    CUIWnd parent;
    RECT rcParent{100, 100, 0, 0};
    parent.Create("parent", "framed.inf", UIS_VISIBLE, &rcParent, nullptr);

    struct Case {
        const char* name;
        int kind;  // 0 Create, 1 CreateFromShape, 2 CreateFromImage + SetBounds
        const char* file;
        int shape;
        // Left and top are the offset from the parent or the screen. Right and bottom are read as
        // a width and height and end up in the frame size members, even when a skin sets the real
        // size.
        RECT rect;
        bool withParent;
        DWORD style;
        RECT abs, hit, rel;
        // The mesh counts y upwards, so a shape 5 pixels below the origin has its first vertex at
        // y -5.
        float firstX, firstY;  // first vertex after creation
    };
    const Case cases[] = {
        {"skin, top level", 0, "framed.inf", 0, {100, 200, 0, 0}, false, UIS_VISIBLE,
         {100, 200, 180, 285}, {100, 200, 180, 225}, {100, 200, 180, 285}, 10, -5},
        {"skin under a parent", 0, "framed.inf", 0, {5, 7, 0, 0}, true, UIS_VISIBLE,
         {105, 107, 185, 192}, {105, 107, 185, 132}, {5, 7, 85, 92}, 10, -5},
        {"skin beyond its origin is shifted", 0, "shifted.inf", 0, {0, 0, 0, 0}, false, UIS_VISIBLE,
         {0, 0, 40, 30}, {0, 0, 40, 10}, {0, 0, 40, 30}, 0, 0},
        {"missing skin: an empty rectangle at the offset", 0, "none.inf", 0, {3, 4, 0, 0}, false, UIS_VISIBLE,
         {3, 4, 3, 4}, {3, 4, 3, 4}, {3, 4, 3, 4}, 0, 0},
        {"shape starts at its first vertex", 1, nullptr, 1, {5, 5, 20, 10}, true, UIS_VISIBLE,
         {105, 105, 125, 115}, {105, 105, 125, 115}, {5, 5, 25, 15}, 0, 0},
        {"shape left of the origin", 1, nullptr, 2, {0, 0, 8, 6}, false, UIS_VISIBLE,
         {0, 0, 8, 6}, {0, 0, 8, 6}, {0, 0, 8, 6}, 0, 0},
        {"image sized by SetBounds", 2, "none.dat", 0, {10, 20, 0, 0}, true, UIS_VISIBLE,
         {40, 60, 70, 100}, {40, 60, 70, 100}, {10, 20, 40, 60}, 0, 0},
        {"unlinked window", 0, "framed.inf", 0, {5, 7, 0, 0}, true, UIS_VISIBLE | UIS_UNLINKED,
         {105, 107, 185, 192}, {105, 107, 185, 132}, {5, 7, 85, 92}, 10, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUIWnd w;
        CUIWnd* pParent = c.withParent ? &parent : nullptr;
        if (c.kind == 0) w.Create("t", c.file, c.style, &c.rect, pParent);
        if (c.kind == 1) w.CreateFromShape("t", &source, c.shape, c.style, &c.rect, pParent);
        if (c.kind == 2) {
            w.CreateFromImage("t", c.file, c.style, &c.rect, pParent);
            // SetBounds takes screen coordinates and leaves the creation offset alone: the
            // absolute rectangle starts at (40, 60), while the relative one keeps (10, 20) and
            // gains the size, giving {10, 20, 40, 60}.
            w.SetBounds(40, 60, 30, 40);
        }
        EXPECT_EQ(w.m_rcAbsolute, c.abs);
        EXPECT_EQ(w.m_rcHit, c.hit);
        EXPECT_EQ(w.m_rcRelative, c.rel);
        // An unlinked window still knows its parent and is placed by it; it is just absent from
        // the child list.
        EXPECT_EQ(w.m_pParent, pParent);
        EXPECT_EQ(w.m_nFrameWidth, c.rect.right);
        EXPECT_EQ(w.m_nFrameHeight, c.rect.bottom);
        if (!w.m_Mesh.m_Shapes.empty()) {
            EXPECT_FLOAT_EQ(w.m_Mesh.m_Shapes[0].m_Vertices[0].x, c.firstX);
            EXPECT_FLOAT_EQ(w.m_Mesh.m_Shapes[0].m_Vertices[0].y, c.firstY);
        }
        const bool bLinked = !(c.style & UIS_UNLINKED);
        EXPECT_EQ(InList(pParent ? parent.m_Children : m_Root.m_TopLevel, &w), bLinked);
        // The lists hold plain pointers and w dies at the end of the round, so it must be taken
        // out. Removing from a list that lacks it does nothing.
        parent.m_Children.remove(&w);
        m_Root.m_TopLevel.remove(&w);
    }
}

TEST_F(UIWndTest, ReplaceShapeRecomputesAndKeepsTheRest)
{
    CUIMesh source;
    const std::vector<uint8_t> bytes = skinfile::BuildInf(SourceSkin());
    ASSERT_EQ(source.LoadFromMemory(bytes.data(), bytes.size(), "source"), 1);
    CUIWnd parent, w;
    RECT rcParent{100, 100, 0, 0};
    parent.Create("p", "none.inf", UIS_VISIBLE, &rcParent, nullptr);
    RECT rc{5, 5, 10, 10};
    w.CreateFromShape("button", &source, 0, UIS_VISIBLE | UIS_TOOLTIP, &rc, &parent);
    RECT rcNew{7, 9, 20, 10};
    // Shape 1 lies at (30, 40) in the source but is drawn from the window's corner. The parent's
    // (100, 100) plus (7, 9) gives (107, 109), and the 20 x 10 of rcNew gives the far corner (127,
    // 119).
    w.ReplaceShape(&source, 1, &rcNew);
    EXPECT_EQ(w.m_rcAbsolute, (RECT{107, 109, 127, 119}));
    EXPECT_EQ(w.m_rcHit, w.m_rcAbsolute);
    EXPECT_EQ(w.m_rcRelative, (RECT{7, 9, 27, 19}));
    EXPECT_EQ(w.m_nFrameWidth, 20);
    EXPECT_STREQ(w.m_szTitle, "button");
    EXPECT_EQ(w.m_dwStyle, DWORD(UIS_VISIBLE | UIS_TOOLTIP));
    EXPECT_EQ(std::count(parent.m_Children.begin(), parent.m_Children.end(), &w), 1);
    EXPECT_EQ(w.m_Mesh.GetShapeCount(), 1);
    EXPECT_FLOAT_EQ(w.m_Mesh.m_Shapes[0].m_Vertices[2].x, 20.0f);
    // A shape the source does not have leaves an empty set.
    w.ReplaceShape(&source, 9, &rcNew);
    EXPECT_EQ(w.m_Mesh.GetShapeCount(), 0);
    parent.m_Children.clear();
    m_Root.m_TopLevel.clear();
}

TEST_F(UIWndTest, MoveToKeepsEveryOffsetOfATree)
{
    Skin box;
    box.shapes = {Quad(0, 0, 200, 20, 0xFF), Quad(0, 20, 200, 80, 0xFF)};
    WriteSkin("box.inf", box);
    Skin small;
    small.shapes = {Quad(0, 0, 30, 30, 0xFF)};
    WriteSkin("small.inf", small);
    CUIWnd top, child, grandchild;
    RECT rcTop{10, 10, 0, 0}, rcChild{20, 30, 0, 0}, rcGrand{4, 6, 0, 0};
    top.Create("top", "box.inf", UIS_VISIBLE, &rcTop, nullptr);
    child.Create("child", "small.inf", UIS_VISIBLE, &rcChild, &top);
    grandchild.Create("grand", "small.inf", UIS_VISIBLE, &rcGrand, &child);
    // Each level adds its offset: 10 + 20 + 4 = 34 across and 10 + 30 + 6 = 46 down. GetOwner
    // walks up the same chain to the window without a parent.
    EXPECT_EQ(grandchild.m_rcAbsolute, (RECT{34, 46, 64, 76}));
    EXPECT_EQ(grandchild.GetOwner(), &top);
    EXPECT_EQ(top.GetOwner(), &top);

    top.MoveTo(500, 300, 0);
    EXPECT_EQ(top.m_rcAbsolute, (RECT{500, 300, 700, 400}));
    EXPECT_EQ(top.m_rcHit, (RECT{500, 300, 700, 320}));
    EXPECT_EQ(top.m_rcRelative, top.m_rcAbsolute);
    EXPECT_EQ(child.m_rcAbsolute, (RECT{520, 330, 550, 360}));
    EXPECT_EQ(child.m_rcRelative, (RECT{20, 30, 50, 60}));
    EXPECT_EQ(grandchild.m_rcAbsolute, (RECT{524, 336, 554, 366}));
    EXPECT_EQ(grandchild.m_rcHit, grandchild.m_rcAbsolute);

    // A child moved on its own gets a new offset, which the next move of the tree keeps.
    child.MoveTo(600, 310, 0);
    // MoveTo takes screen coordinates for a child too: with top at (500, 300), moving to (600,
    // 310) leaves the offset (100, 10).
    EXPECT_EQ(child.m_rcRelative, (RECT{100, 10, 130, 40}));
    EXPECT_EQ(grandchild.m_rcAbsolute, (RECT{604, 316, 634, 346}));
    top.MoveTo(0, 0, 0);
    EXPECT_EQ(child.m_rcAbsolute, (RECT{100, 10, 130, 40}));
    EXPECT_EQ(grandchild.m_rcAbsolute, (RECT{104, 16, 134, 46}));

    // Centring: 200 x 100 on the screen, a child on its parent, a window on another.
    top.Center();
    // (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334. The 30 x 30 child then lands at 412 + 85 =
    // 497 and 334 + 35 = 369.
    EXPECT_EQ(top.m_rcAbsolute, (RECT{412, 334, 612, 434}));
    child.Center();
    EXPECT_EQ(child.m_rcAbsolute, (RECT{497, 369, 527, 399}));
    grandchild.CenterOn(&top);
    EXPECT_EQ(grandchild.m_rcAbsolute, (RECT{497, 369, 527, 399}));
    // Odd differences shift arithmetically: a window wider than the screen lands left of 0.
    Skin wide;
    // 1024 - 1101 is -77. A shift by one rounds down to -39, where a division would give -38.
    wide.shapes = {Quad(0, 0, 1101, 10, 0xFF)};
    WriteSkin("wide.inf", wide);
    CUIWnd big;
    RECT rc0{0, 0, 0, 0};
    big.Create("big", "wide.inf", UIS_UNLINKED, &rc0, nullptr);
    big.Center();
    EXPECT_EQ(big.m_rcAbsolute.left, -39);

    // HasChild: only listed, visible children.
    EXPECT_EQ(top.HasChild(&child), 1);
    child.Show(false);
    EXPECT_EQ(top.HasChild(&child), 0);
    // The grandchild is visible itself but sits in child's list, not in top's, and child is
    // hidden.
    EXPECT_EQ(top.HasChild(&grandchild), 0);
    m_Root.m_TopLevel.clear();
}

TEST_F(UIWndTest, LayoutRoundTripAndItsLimits)
{
    // The path is set by hand because no Init runs here to build it.
    std::snprintf(m_Root.m_szLayoutPath, sizeof m_Root.m_szLayoutPath, "%s", ".\\UI_tester(srv).ini");
    Skin box;
    box.shapes = {Quad(0, 0, 200, 100, 0xFF)};
    WriteSkin("box.inf", box);
    Skin wide;
    wide.shapes = {Quad(0, 0, 1100, 50, 0xFF)};
    WriteSkin("wide.inf", wide);
    RECT rc{30, 40, 0, 0};
    {
        CUIWnd w;
        w.Create("w", "box.inf", UIS_VISIBLE | UIS_DRAGGABLE, &rc, nullptr);
        w.MoveTo(321, 123, 0);
        w.SaveLayout("BOX");
    }
    {
        std::ifstream in("UI_tester(srv).ini");
        ASSERT_TRUE(bool(in)) << "the layout is flushed after each section";
    }
    {
        CUIWnd w;
        // Created without the draggable bit and at (30, 40), so the style and the place checked
        // below must come from the section.
        w.Create("w", "box.inf", UIS_VISIBLE, &rc, nullptr);
        w.LoadLayout("BOX");
        EXPECT_EQ(w.m_dwStyle, DWORD(UIS_VISIBLE | UIS_DRAGGABLE));
        EXPECT_EQ(w.m_rcAbsolute, (RECT{321, 123, 521, 223}));
        EXPECT_EQ(w.m_nLayoutWidth, 200);
        EXPECT_EQ(w.m_nLayoutHeight, 100);
        // A missing section keeps everything.
        w.LoadLayout("NONE");
        EXPECT_EQ(w.m_rcAbsolute, (RECT{321, 123, 521, 223}));
    }
    struct Case {
        const char* name;
        const char* skin;
        const char* left;
        const char* top;
        int expectLeft, expectTop;
    };
    // The wide window, 1100 against a screen of 1024, is held at left 0 but keeps its top of 20.
    // In the last row both values lie past the screen, 768 being the first row below it, and both
    // fall back to 0.
    const Case cases[] = {
        {"negative left and top come back as 0", "box.inf", "-5", "-1", 0, 0},
        {"partly off the right and bottom is kept", "box.inf", "1000", "700", 1000, 700},
        {"a window wider than the screen stands at 0", "wide.inf", "300", "20", 0, 20},
        {"a corner beyond the screen is damage", "box.inf", "5000", "768", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePrivateProfileString("CASE", "LEFT", c.left, m_Root.m_szLayoutPath);
        WritePrivateProfileString("CASE", "TOP", c.top, m_Root.m_szLayoutPath);
        CUIWnd w;
        w.Create("w", c.skin, UIS_VISIBLE, &rc, nullptr);
        w.LoadLayout("CASE");
        EXPECT_EQ(w.m_rcAbsolute.left, c.expectLeft);
        EXPECT_EQ(w.m_rcAbsolute.top, c.expectTop);
    }
    // A child window neither saves nor loads.
    CUIWnd parent, child;
    parent.Create("p", "box.inf", UIS_VISIBLE, &rc, nullptr);
    RECT rcChild{1, 1, 0, 0};
    child.Create("c", "box.inf", UIS_VISIBLE, &rcChild, &parent);
    child.SaveLayout("CHILD");
    // The default of -99 comes back when the key is missing, so it shows that the child wrote
    // nothing.
    EXPECT_EQ(GetPrivateProfileInt("CHILD", "LEFT", -99, m_Root.m_szLayoutPath), -99);
    m_Root.m_TopLevel.clear();
}

// The attribute lets the compiler check the arguments against the format string; it has to stand
// on a declaration apart from the body.
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...)
{
    char sz[UI_TEXT_SIZE];
    va_list args;
    va_start(args, pszFormat);
    FormatUIText(sz, pszFormat, args);
    va_end(args);
    return sz;
}

// A lone lead byte at the cut would make a double-byte reader take the terminator for its second
// half and run on past the end.
TEST(UIText, FormattedTextIsBoundedAndNeverSplitsACharacter)
{
    EXPECT_EQ(Format("%s %d", "hp", 12), "hp 12");
    const std::string longAscii(400, 'a');
    EXPECT_EQ(Format("%s", longAscii.c_str()), std::string(259, 'a'));
    // "가" is two bytes. After one ASCII byte 129 of them end exactly at byte 259; after two the
    // 129th would be split, so it is dropped whole.
    std::string pairs;
    for (int i = 0; i < 200; ++i) pairs += "\xB0\xA1";
    const std::string one = "x" + pairs, two = "xy" + pairs;
    EXPECT_EQ(Format("%s", one.c_str()), one.substr(0, 259));
    EXPECT_EQ(Format("%s", two.c_str()), two.substr(0, 258));
}

}  // namespace
