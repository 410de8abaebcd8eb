// The weapon browser over a fixture weapon table: the trees, the names, scrolling and its thumb,
// expanding and collapsing, the category buttons and the hovered weapon.

#include "tests/ui/ui_window_fixture.h"
#include "tools/writers/item_writers.h"
#include "ui/UIMaking.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using itemfiles::Bytes;

// Builds the bytes of one weapon record. A craft value of 1 gets the weapon listed, while -1 keeps
// it out of the trees.
Bytes Weapon(const char* pszName, int nType, int nSeries, int16_t nCraft = 1)
{
    itemfiles::WeaponFields f;
    f.name = pszName;
    f.weaponType = uint8_t(nType);
    f.series = uint8_t(nSeries);
    f.craftValue = nCraft;
    return itemfiles::WeaponBody(f);
}

// Holds the window by pointer so that it can be created after the base set-up and destroyed before
// the base tear-down.
class UIMakingTest : public UIWindowFixture {
protected:
    void SetUp() override
    {
        UIWindowFixture::SetUp();
        m_pWnd = std::make_unique<CUIMaking>();  // the series names come from the loaded table
        MakeWindow(*m_pWnd, "making.inf", 440, 300, 100, 100);
    }
    void TearDown() override
    {
        // Emptied first, so the root keeps no pointer to the window that the next line destroys.
        m_Root.m_TopLevel.clear();
        m_pWnd.reset();
        UIWindowFixture::TearDown();
    }
    void Build(const std::vector<Bytes>& records)
    {
        // The trees keep pointers into the record bytes, so the records are stored in the fixture
        // and stay alive for as long as the window may read them.
        m_Records = records;
        std::vector<const uint8_t*> bodies;
        for (const Bytes& b : m_Records) bodies.push_back(b.data());
        m_pWnd->BuildTrees(bodies);
    }
    // Category c with nSeries series of nWeapons weapons each.
    void BuildSeries(int c, int nSeries, int nWeapons)
    {
        std::vector<Bytes> records;
        // Names count by tens per series: three series of five are w0 to w4, w10 to w14 and w20 to
        // w24.
        for (int s = 0; s < nSeries; ++s)
            for (int w = 0; w < nWeapons; ++w) records.push_back(Weapon(("w" + std::to_string(s * 10 + w)).c_str(), c, s));
        Build(records);
        m_pWnd->SelectCategory(c);
    }
    // The thumb's top edge measured from the window's, so the expected numbers don't depend on
    // where the window stands. The track runs from 121 to 235.
    int ThumbY() const { return m_pWnd->m_Thumb.m_rcAbsolute.top - m_pWnd->m_rcAbsolute.top; }
    std::vector<std::string> Names(const MakingSeries& s) const
    {
        std::vector<std::string> names;
        for (const MakingWeapon& w : s.weapons) {
            char sz[33];
            MakingWeaponName(w.pRecord, sz);
            names.push_back(sz);
        }
        return names;
    }

    std::unique_ptr<CUIMaking> m_pWnd;
    std::vector<Bytes> m_Records;
};

TEST_F(UIMakingTest, TreesKeepFirstAppearanceAndLeaveOutUncraftedAndOtherTypes)
{
    // Series 2 comes before series 0 here, so a tree sorted by key would fail. "never" is dropped
    // for its craft value and "shield" because type 10 is past the ten categories 0 to 9.
    Build({Weapon("B1", 3, 2), Weapon("A1", 3, 0), Weapon("never", 3, 0, -1), Weapon("B2", 3, 2),
           Weapon("shield", 10, 0), Weapon("far", 0, 25), Weapon("C1", 9, 3)});
    const MakingCategory& swords = m_pWnd->m_aCategories[3];
    ASSERT_EQ(swords.series.size(), 2u);
    EXPECT_EQ(swords.series[0].nKey, 2);
    EXPECT_EQ(Names(swords.series[0]), (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(swords.series[1].nKey, 0);
    EXPECT_EQ(Names(swords.series[1]), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(swords.nLines, 2);  // collapsed: only the series lines
    EXPECT_EQ(swords.series[0].weapons[0].rc.right, 20);
    EXPECT_EQ(m_pWnd->m_aCategories[9].series.size(), 1u);
    int nWeapons = 0;
    for (const MakingCategory& c : m_pWnd->m_aCategories)
        for (const MakingSeries& s : c.series) nWeapons += int(s.weapons.size());
    // Seven records less the two dropped ones. "far" is among the five, since an unknown series
    // key costs a weapon its series name but not its place.
    EXPECT_EQ(nWeapons, 5);

    // Names: rows 0 and 1 as given, the others derived; a key past the 20 columns has none.
    EXPECT_EQ(Utf8(MakingSeriesName(0, 1)), "탈론 계열");
    EXPECT_EQ(Utf8(MakingSeriesName(1, 3)), "테스트");
    // Derived names end in the key plus one: key 2 gives 3, and key 3 in the next line gives 4.
    EXPECT_EQ(Utf8(MakingSeriesName(3, 2)), "소드3");
    EXPECT_EQ(Utf8(MakingSeriesName(9, 3)), "활4");
    EXPECT_STREQ(MakingSeriesName(0, 4), "");
    EXPECT_STREQ(MakingSeriesName(0, 25), "");
    EXPECT_STREQ(MakingSeriesName(10, 0), "");
    m_pWnd->SelectCategory(0);
    // Expanded by hand, so the line count has to be set to match: one series line and one weapon
    // line.
    m_pWnd->m_aCategories[0].series[0].bExpanded = 1;
    m_pWnd->m_aCategories[0].nLines = 2;
    Frame([&] { m_pWnd->Render(); });  // the series of key 25 draws without a name
}

TEST_F(UIMakingTest, ElevenLinesDoNotScrollAndTwelveScrollOne)
{
    // Eleven lines fill the view exactly, so there is nothing to scroll and the position stays at
    // 0.
    BuildSeries(4, 11, 1);
    EXPECT_EQ(m_pWnd->Current().nLines, 11);
    EXPECT_EQ(ThumbY(), 235);  // at the bottom of its track
    m_pWnd->ScrollDown();
    m_pWnd->OnMouseWheel(m_pWnd.get(), -120);
    EXPECT_EQ(m_pWnd->Current().nPosition, 0);
    EXPECT_EQ(ThumbY(), 235);

    BuildSeries(4, 12, 1);
    // Twelve lines leave 12 - 11 = 1 step, so the thumb knows just the two ends of its track.
    m_pWnd->PlaceThumb();
    EXPECT_EQ(ThumbY(), 121);
    m_pWnd->OnMouseWheel(m_pWnd.get(), -120);
    EXPECT_EQ(m_pWnd->Current().nPosition, 1);
    EXPECT_EQ(ThumbY(), 235);
    m_pWnd->ScrollDown();
    EXPECT_EQ(m_pWnd->Current().nPosition, 1);
    m_pWnd->OnMouseWheel(m_pWnd.get(), 120);
    // The wheel has already gone back to 0, so this checks that scrolling up stops there.
    m_pWnd->ScrollUp();
    EXPECT_EQ(m_pWnd->Current().nPosition, 0);
    // The arrows, pressed.
    m_pWnd->m_DownArrow.m_nPressed = 1;
    m_pWnd->OnLButtonDown(&m_pWnd->m_DownArrow, 0, 0);
    EXPECT_EQ(m_pWnd->Current().nPosition, 1);
    m_pWnd->m_UpArrow.m_nPressed = 1;
    m_pWnd->OnLButtonDown(&m_pWnd->m_UpArrow, 0, 0);
    EXPECT_EQ(m_pWnd->Current().nPosition, 0);
}

TEST_F(UIMakingTest, CollapsingNearTheEndMovesThePositionBack)
{
    BuildSeries(2, 3, 5);
    for (MakingSeries& s : m_pWnd->Current().series) {
        m_pWnd->m_pHoveredSeries = &s;  // as the last render found it under the mouse
        m_pWnd->OnLButtonDown(m_pWnd.get(), 0, 0);
    }
    // Three series lines and 3 * 5 weapon lines.
    EXPECT_EQ(m_pWnd->Current().nLines, 18);
    for (int i = 0; i < 10; ++i) m_pWnd->ScrollDown();
    // Ten steps were asked for, but the last position is 18 - 11 = 7.
    EXPECT_EQ(m_pWnd->Current().nPosition, 7);
    m_pWnd->m_pHoveredSeries = &m_pWnd->Current().series[2];
    m_pWnd->OnLButtonDown(m_pWnd.get(), 0, 0);
    // Collapsing the third series takes away its five weapon lines. Position 7 would then show
    // empty rows below the last line, so it is pulled back to 13 - 11 = 2.
    EXPECT_EQ(m_pWnd->Current().nLines, 13);
    EXPECT_EQ(m_pWnd->Current().nPosition, 2);  // the list still ends at its last line
    EXPECT_EQ(ThumbY(), 235);
}

TEST_F(UIMakingTest, ThumbDragsAreClampedToTheTrack)
{
    // 31 lines with 11 in view.
    BuildSeries(5, 31, 1);  // 20 positions
    const int top = m_pWnd->m_rcAbsolute.top;
    const struct {
        // y is a screen coordinate, while thumb is measured from the window's top. The track is
        // 235 - 121 = 114 pixels long, so a drag to 178 is 57 pixels in and gives 57 * 20 / 114 =
        // 10.
        int y, position, thumb;
    } cases[] = {{top + 50, 0, 121}, {top + 121, 0, 121}, {top + 178, 10, 178}, {top + 235, 20, 235}, {top + 400, 20, 235}};
    for (const auto& c : cases) {
        m_pWnd->OnMoved(&m_pWnd->m_Thumb, 0, c.y);
        EXPECT_EQ(m_pWnd->Current().nPosition, c.position) << c.y - top;
        EXPECT_EQ(ThumbY(), c.thumb) << c.y - top;
    }
    m_pWnd->OnMoved(m_pWnd.get(), 0, top + 121);  // another sender: nothing
    EXPECT_EQ(m_pWnd->Current().nPosition, 20);
}

TEST_F(UIMakingTest, CategoryButtonsSwitchAndTheHoveredWeaponShowsItsLine)
{
    Build({Weapon("Axe one", 5, 1), Weapon("Bow one", 9, 0)});
    m_pWnd->m_aCategoryButtons[9].m_nPressed = 1;
    m_pWnd->OnLButtonDown(&m_pWnd->m_aCategoryButtons[9], 0, 0);
    EXPECT_EQ(m_pWnd->m_nCategory, 9);
    m_pWnd->m_aCategoryButtons[5].m_nPressed = 1;
    m_pWnd->OnLButtonDown(&m_pWnd->m_aCategoryButtons[5], 0, 0);
    EXPECT_EQ(m_pWnd->m_nCategory, 5);
    // Choosing a category also releases the button of the one before, so one button at a time
    // looks pressed.
    EXPECT_EQ(m_pWnd->m_aCategoryButtons[9].m_nPressed, 0);
    EXPECT_EQ(m_pWnd->m_aCategoryButtons[5].m_nPressed, 1);

    // The mouse over the series line, then a press there expands it; then over the weapon.
    const int x = m_pWnd->m_rcAbsolute.left, y = m_pWnd->m_rcAbsolute.top;
    m_Root.m_nMouseX = x + 32;
    m_Root.m_nMouseY = y + 117;
    // Render works out what lies under the mouse and the press acts on that result, so a frame is
    // needed between moving the mouse and pressing.
    Frame([&] { m_pWnd->Render(); });
    ASSERT_NE(m_pWnd->m_pHoveredSeries, nullptr);
    m_pWnd->OnLButtonDown(m_pWnd.get(), m_Root.m_nMouseX, m_Root.m_nMouseY);
    EXPECT_EQ(m_pWnd->Current().nLines, 2);
    // The weapon line is 15 pixels below its series line.
    m_Root.m_nMouseY = y + 132;
    m_Root.m_nMouseX = x + 55;
    const std::vector<WORD> px = Frame([&] { m_pWnd->Render(); }, 0, "making_hovered_weapon");
    ASSERT_NE(m_pWnd->m_pHoveredWeapon, nullptr);
    // Each render sets the hovered series anew; a stale one would make the next press collapse the
    // series.
    EXPECT_EQ(m_pWnd->m_pHoveredSeries, nullptr);
    int nText = 0;
    for (int yy = y + 100; yy < y + 115; ++yy)
        for (int xx = x + 300; xx < x + 420; ++xx) nText += Matches(At(px, xx, yy), Rgb555(26, 26, 26));
    EXPECT_GT(nText, 10);  // "재료 찍는 코드"
}

}  // namespace
