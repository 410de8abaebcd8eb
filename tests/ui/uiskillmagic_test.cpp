// The skill and magic book: pages, groups and scrolling, the drag toward the quick-slot bar, the
// class tables, the damage line and, on the real device, which icon sheet a row draws from and the
// page-0 progress bar.

#include "tests/ui/gamewnd_fixture.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/smc_writer.h"
#include "world/map/SkillTable.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

template <class Base> class SkillBookFixture : public GameWindowFixture<Base> {
protected:
    void Prepare() override
    {
        m_Skills = smcfile::SampleSkillBook();
        LoadSkills();
        g_pSkillTable = &m_Table;
    }
    void SetUp() override
    {
        GameWindowFixture<Base>::SetUp();
        this->Raise(Book());
    }
    void TearDown() override
    {
        g_pSkillTable = nullptr;
        GameWindowFixture<Base>::TearDown();
    }
    void LoadSkills() { ASSERT_TRUE(m_Table.LoadFromBytes(smcfile::BuildSmc(m_Skills))); }
    CUISkillMagic& Book() { return this->m_Root.m_SkillMagic; }
    void Click(CUIWnd& wnd)
    {
        const int x = wnd.m_rcAbsolute.left + 3, y = wnd.m_rcAbsolute.top + 3;
        this->m_Root.OnMouseMove(x, y);
        ASSERT_EQ(this->m_Root.m_pHovered, &wnd);
        this->m_Root.OnLButtonDown(x, y);
        this->m_Root.OnLButtonUp(x, y);
    }
    // A press on the icon of page-1 row r.
    void PressRow(int r)
    {
        const int x = Book().m_rcAbsolute.left + 17 + 20, y = Book().m_rcAbsolute.top + 98 + 57 * r + 20;
        Book().OnLButtonDown(&Book(), x, y);
    }

    std::vector<smcfile::Skill> m_Skills;
    CSkillTable m_Table;
};

using UISkillMagicTest = SkillBookFixture<UIFixture>;

TEST_F(UISkillMagicTest, TheClassTablesAsListed)
{
    const SkillBookClass* pMage = GetSkillBook(2);
    ASSERT_NE(pMage, nullptr);
    EXPECT_EQ(SkillBookList(pMage->anBasic, 8), (std::vector<int>{1, 7, 13, 10, 11, 12}));
    EXPECT_EQ(SkillBookGroupCount(*pMage), 7);
    EXPECT_EQ(SkillBookList(pMage->aGroups[2].anSkills, 11),
              (std::vector<int>{117, 116, 118, 119, 120, 121, 122, 123, 124, 125}));
    EXPECT_EQ(pMage->aGroups[6].nTitle, 17);
    EXPECT_TRUE(SkillBookList(pMage->aGroups[6].anSkills, 11).empty());
    EXPECT_EQ(SkillBookGroupCount(*GetSkillBook(0)), 9);
    EXPECT_EQ(SkillBookGroupCount(*GetSkillBook(1)), 8);
    EXPECT_EQ(GetSkillBook(1)->aGroups[5].nTitle, 10);
    EXPECT_EQ(SkillBookList(GetSkillBook(1)->aGroups[5].anSkills, 11),
              (std::vector<int>{49, 50, 48, 47, 143, 144, 145, 146}));
    EXPECT_EQ(GetSkillBook(3), nullptr);
    EXPECT_STREQ(Book().m_apszGroupTitles[17], MessageLine(1442));
    EXPECT_STREQ(Book().m_apszWeaponTexts[13], MessageLine(1424));
}

TEST_F(UISkillMagicTest, TabsReplaceTheSkinAndTheCurrentTabDoesNothing)
{
    // The current page's tab reloads nothing: with its skin gone the window keeps its shapes.
    const int nShapes = Book().m_Mesh.GetShapeCount();
    ASSERT_GT(nShapes, 0);
    std::filesystem::remove("UI/skillmagic1.inf");
    FlushPathCache();
    Click(Book().m_aTabs[0]);
    EXPECT_EQ(Book().m_nPage, 0);
    EXPECT_EQ(Book().m_Mesh.GetShapeCount(), nShapes);
    EXPECT_FALSE(Book().m_ScrollBar.IsVisible());

    // Page 1 (a warrior): group 0, one group button per group with the group's title shape.
    Click(Book().m_aTabs[1]);
    EXPECT_EQ(Book().m_nPage, 1);
    EXPECT_EQ(Book().m_nGroup, 0);
    EXPECT_TRUE(Book().m_ScrollBar.IsVisible());
    EXPECT_EQ(Book().m_nLines, 4);
    for (int j = 0; j < SKILLBOOK_GROUP_BUTTONS; ++j) {
        EXPECT_EQ(Book().m_aGroupButtons[j].IsVisible(), j < 9) << j;
        if (j < 9) {
            EXPECT_EQ(Book().m_aGroupButtons[j].m_rcAbsolute.left, Book().m_rcAbsolute.left + 306);
            EXPECT_EQ(Book().m_aGroupButtons[j].m_rcAbsolute.top, Book().m_rcAbsolute.top + 97 + 41 * j);
        }
    }
    int w = 0, h = 0;
    skinfile::SampleButtonSize(78 + 8, &w, &h);
    EXPECT_EQ(Book().m_aGroupButtons[8].Width(), w) << "shape 78 + the title index";
    // Page 3 hides the buttons and the bar; page 1 again shows group 0.
    Click(Book().m_aGroupButtons[2]);
    EXPECT_EQ(Book().m_nGroup, 2);
    EXPECT_EQ(Book().m_nLines, 8);
    Click(Book().m_aTabs[3]);
    EXPECT_EQ(Book().m_nPage, 3);
    EXPECT_FALSE(Book().m_aGroupButtons[0].IsVisible());
    EXPECT_FALSE(Book().m_ScrollBar.IsVisible());
    EXPECT_EQ(Book().m_nGroup, 0);
}

TEST_F(UISkillMagicTest, ALongGroupScrollsAndTheOffsetIsAlwaysTheBarsFirstLine)
{
    g_pMyPlayer->m_bClass = 2;
    Book().SelectPage(1);
    Click(Book().m_aGroupButtons[2]);  // ten plain magic skills
    ASSERT_EQ(Book().m_nLines, 10);
    EXPECT_EQ(Book().m_ScrollBar.m_nFirst, 0);
    EXPECT_EQ(Book().m_ScrollBar.m_nLast, 8);
    Book().OnMouseWheel(&Book(), -120);
    EXPECT_EQ(Book().m_nScroll, 1);
    Click(Book().m_ScrollBar.m_DownArrow);
    EXPECT_EQ(Book().m_nScroll, 2) << "cut at the end of the list";
    Click(Book().m_ScrollBar.m_UpArrow);
    EXPECT_EQ(Book().m_nScroll, 0);

    // A thumb drag through the root moves the offset once per line, not twice.
    CUIScrollBar& bar = Book().m_ScrollBar;
    const int x = bar.m_rcAbsolute.left + 2, y = bar.m_rcAbsolute.top + 2;
    m_Root.OnMouseMove(x, y);
    ASSERT_EQ(m_Root.m_pHovered, &bar);
    m_Root.OnLButtonDown(x, y);
    m_Root.OnMouseMove(x, y + 43);  // one line of 430 / 10 pixels
    EXPECT_EQ(bar.m_nFirst, 1);
    EXPECT_EQ(Book().m_nScroll, 1);
    m_Root.OnMouseMove(x, y + 400);
    EXPECT_EQ(Book().m_nScroll, bar.m_nFirst);
    EXPECT_EQ(Book().m_nScroll, 2);
    m_Root.OnLButtonUp(x, y + 400);

    // A group button resets the offset.
    Click(Book().m_aGroupButtons[3]);
    EXPECT_EQ(Book().m_nScroll, 0);
}

TEST_F(UISkillMagicTest, OnlyALearnedUsableSkillOnAFilledRowStartsADrag)
{
    // Warrior page 1, group 0: skills 23-26. 23 learned, 24 not, 25 learned but not usable.
    m_Skills[25].windowValue = 0;
    LoadSkills();
    m_Table.SetLevel(23, 2);
    m_Table.SetLevel(25, 1);
    Book().SelectPage(1);
    struct Case {
        int nRow, bDrag, nSkill;
    } cases[] = {{0, 1, 23}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}, {7, 0, -1}};
    for (const Case& c : cases) {
        PressRow(c.nRow);
        EXPECT_EQ(Book().m_bDragging, c.bDrag) << c.nRow;
        EXPECT_EQ(Book().m_nDragSkill, c.nSkill) << c.nRow;
    }
    // A drag started on page 1 ends with a press in another window.
    PressRow(0);
    ASSERT_EQ(Book().m_bDragging, 1);
    m_Root.m_Status.OnLButtonDown(&m_Root.m_Status, 0, 0);
    EXPECT_EQ(Book().m_bDragging, 0);
    // Pages other than 1 start no drag.
    Book().SelectPage(0);
    PressRow(0);
    EXPECT_EQ(Book().m_bDragging, 0);
}

TEST_F(UISkillMagicTest, TheDamageLineAddsOnlyTheElementsWithAMaximum)
{
    smcfile::Skill plain, fire;
    plain.damage[2][0][0] = 8, plain.damage[2][0][1] = 16;
    fire = plain;
    fire.damage[2][1][0] = 5, fire.damage[2][1][1] = 9;
    fire.damage[2][3][0] = 0, fire.damage[2][3][1] = 4;
    fire.damage[2][2][0] = 7;  // a minimum without a maximum shows nothing
    m_Skills = {plain, fire};
    LoadSkills();
    EXPECT_EQ(SkillDamageText(*m_Table.GetSkill(0), 2), "\xA1\xE1 \xB5\xA5\xB9\xCC\xC1\xF6 : 8 ~ 16");
    EXPECT_EQ(SkillDamageText(*m_Table.GetSkill(1), 2),
              "\xA1\xE1 \xB5\xA5\xB9\xCC\xC1\xF6 : 8 ~ 16, 5 ~ 9(F), 0 ~ 4(L)");
    EXPECT_EQ(SkillDamageText(*m_Table.GetSkill(1), 3), "\xA1\xE1 \xB5\xA5\xB9\xCC\xC1\xF6 : 0 ~ 0");
}

class UISkillMagicDeviceTest : public SkillBookFixture<UIDeviceFixture> {
protected:
    void SetUp() override
    {
        SkillBookFixture<UIDeviceFixture>::SetUp();
        SetUpUIPass(m_pDevice, m_Camera);  // the own player's creation lit the device its own way
    }
};

TEST_F(UISkillMagicDeviceTest, RowsDrawFromTheirSheetAndPageZeroBarsNeedAProgressToReach)
{
    // Warrior page 0: skills 1, 0, 3, ... Skill 1 learned at level 2 with half its progress,
    // skill 0 learned at a level whose needed progress is 0, skill 3 not learned.
    m_Skills[0].expLimit[4] = 0;
    LoadSkills();
    m_Table.SetLevel(1, 2);
    m_Table.SetExperience(1, 50);  // of 100
    m_Table.SetLevel(0, 4);
    m_Table.SetExperience(0, 30);
    const auto px = Frame([&] { m_Root.Render(); }, 0, "skillbook-page0");
    const int L = Book().m_rcAbsolute.left, T = Book().m_rcAbsolute.top;
    auto iconAt = [&](int r) { return At(px, L + 17 + 3 + 10, T + 82 + 57 * r + 3 + 10); };
    EXPECT_TRUE(Matches(iconAt(0), SampleIconColour(1, false)));
    EXPECT_TRUE(Matches(iconAt(1), SampleIconColour(0, false)));
    EXPECT_TRUE(Matches(iconAt(2), SampleIconColour(3, true))) << "not learned: the grey sheet";
    auto red = [&](int r, int x) { return Matches(At(px, L + x, T + 82 + 57 * r + 14), Rgb555(31, 0, 0)); };
    EXPECT_TRUE(red(0, 224));
    EXPECT_TRUE(red(0, 223 + 50));
    EXPECT_FALSE(red(0, 223 + 54)) << "half of 104 pixels";
    EXPECT_FALSE(red(1, 224)) << "nothing needed: no bar";
    EXPECT_FALSE(red(2, 224));
    // The black band across the tabs.
    EXPECT_EQ(At(px, L + 200, T + 40), 0);
}

TEST_F(UISkillMagicDeviceTest, ThePagesAsAPlayerSeesThem)
{
    g_pMyPlayer->m_bClass = 2;
    for (int s : {117, 116, 118, 86, 96, 106, 1, 7}) m_Table.SetLevel(s, 3);
    m_Table.SetExperience(117, 20);
    Book().SelectPage(1);
    Book().SelectGroup(2);
    Frame([&] { m_Root.Render(); }, 0, "skillbook-page1");
    Book().SelectGroup(6);
    EXPECT_EQ(Book().m_nLines, 0);
    const auto empty = Frame([&] { m_Root.Render(); }, 0, "skillbook-page1-empty");
    const int L = Book().m_rcAbsolute.left, T = Book().m_rcAbsolute.top;
    // The empty group's title is drawn, its rows are not.
    int nLit = 0;
    for (int x = L + 23; x < L + 296; ++x) nLit += At(empty, x, T + 84) == 0xFFFF;
    EXPECT_GT(nLit, 0);
    EXPECT_FALSE(Matches(At(empty, L + 30, T + 110), SampleIconColour(117, false)));
    Book().SelectPage(3);
    const auto overview = Frame([&] { m_Root.Render(); }, 0, "skillbook-page3");
    EXPECT_TRUE(Matches(At(overview, L + 16 + 10, T + 77 + 10), SampleIconColour(1, false)));
    EXPECT_TRUE(Matches(At(overview, L + 16 + 37 * 2 + 10, T + 128 + 10), SampleIconColour(117, false)));
    EXPECT_TRUE(Matches(At(overview, L + 16 + 37 * 2 + 10, T + 128 + 37 + 10), SampleIconColour(116, false)));
    EXPECT_TRUE(Matches(At(overview, L + 16 + 37 * 2 + 10, T + 128 + 37 * 3 + 10), SampleIconColour(119, true)));
}

TEST_F(UISkillMagicDeviceTest, DraggedIconNearEachScreenEdgeIsCutNotSqueezed)
{
    const int s = 23;  // cell (150, 50)
    struct Case {
        int x, y;
        RECT dst, src;
    } cases[] = {
        {500, 300, {486, 286, 514, 314}, {150, 50, 200, 100}},
        {5, 300, {0, 286, 19, 314}, {166, 50, 200, 100}},        // 9 pixels off the left: 16 source pixels
        {1020, 300, {1006, 286, 1023, 314}, {150, 50, 181, 100}}, // 11 off the right: 19
        {300, 3, {286, 0, 314, 17}, {150, 69, 200, 100}},         // 11 off the top: 19
        {300, 765, {286, 751, 314, 767}, {150, 50, 200, 79}},     // 12 off the bottom: 21
        {0, 0, {0, 0, 14, 14}, {175, 75, 200, 100}},
    };
    for (const Case& c : cases) {
        RECT dst{}, src{};
        ASSERT_EQ(SkillDragRects(s, c.x, c.y, &dst, &src), 1) << c.x << "," << c.y;
        EXPECT_EQ(dst, c.dst) << c.x << "," << c.y;
        EXPECT_EQ(src, c.src) << c.x << "," << c.y;
    }
    RECT dst{}, src{};
    EXPECT_EQ(SkillDragRects(s, -40, 300, &dst, &src), 0);
    // Drawn by the book's post-render at the mouse.
    Book().m_bDragging = 1;
    Book().m_nDragSkill = s;
    m_Root.OnMouseMove(1020, 300);
    const auto px = Frame([&] { m_Root.Render(); }, 0, "skillbook-drag-edge");
    EXPECT_TRUE(Matches(At(px, 1015, 290), SampleIconColour(s, false)));
}

}  // namespace
