// The status window: its texts for a fixture character, the tension multipliers and rating
// percentages, the stat raise with its request and recomputed maxima, and on the real device the
// status icons with the hovered name's box.

#include "net/characterdata.h"
#include "shell/config/messagetable.h"
#include "tests/ui/gamewnd_fixture.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/skin_writer.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the status window against a character that each test writes itself: CStatusWorld stands
// in for the own character's world and hands out values that the tests edit in place.
// StatusFixture installs it, raises the window and routes stat raises to a recorder, so g_sent
// holds the requests that would have gone out. Text tests rebuild the cells and look them up by
// their exact position, while button tests go through the root's mouse handling and then read the
// values, the record and the chat log. The device tests draw whole frames and compare pixels. The
// world pointer and g_sent are shared beyond one test, so the fixture restores the first and
// clears the second.
class CStatusWorld : public IOwnCharacterWorld {
public:
    OwnCharacterValues* Values() override { return &m_values; }
    bool InMonsterForm() override { return m_bMist; }
    OwnCharacterValues m_values;
    bool m_bMist = false;
};

// Global because the recorder is a plain function and has no fixture to write to; it outlives each
// test.
std::vector<int> g_sent;
int RecordStatRaise(int nStat)
{
    g_sent.push_back(nStat);
    return 1;
}

// The text of the cell at (x, y); "?" when none stands there.
std::string CellText(const std::vector<StatusTextCell>& cells, int x, int y)
{
    for (const StatusTextCell& c : cells)
        if (c.x == x && c.y == y) return c.szText;
    // A missing cell differs from one with empty text, which the check of a class outside the
    // table relies on: it expects "" there, not "?".
    return "?";
}

// The base decides whether the tests run with or without a device. Since it is a template
// parameter, inherited members need this-> inside the template.
template <class Base> class StatusFixture : public GameWindowFixture<Base> {
protected:
    void Prepare() override
    {
        // Kept so that TearDown can put it back. m_World dies with the fixture, so the global
        // pointer must not go on pointing at it.
        m_pSavedWorld = GetOwnCharacterWorld();
        SetOwnCharacterWorld(&m_World);
    }
    void SetUp() override
    {
        GameWindowFixture<Base>::SetUp();
        m_Status().m_pfnSendStatRaise = RecordStatRaise;
        this->Raise(m_Status());
        g_sent.clear();
    }
    void TearDown() override
    {
        SetOwnCharacterWorld(m_pSavedWorld);
        GameWindowFixture<Base>::TearDown();
    }
    // A method in spite of its name: it reaches the window inside the root, so calls need the
    // parentheses.
    CUIStatus& m_Status() { return this->m_Root.m_Status; }
    std::vector<StatusTextCell> Cells() { return m_Status().BuildTextCells(Subject()); }
    // Gathers what the window needs to build its texts. The values go in by pointer and the
    // player's fields are read at each call, so a test can change either and call Cells again to
    // see the effect.
    StatusSubject Subject()
    {
        StatusSubject s;
        s.pValues = &m_World.m_values;
        s.pszName = g_pMyPlayer->m_szName;
        // The size of the whole array, not the length of the name.
        s.nNameSize = sizeof g_pMyPlayer->m_szName;
        s.nClass = g_pMyPlayer->m_bClass;
        s.nAttackSpeed = g_pMyPlayer->m_bAttackSpeed;
        s.dwStatus = g_pMyPlayer->m_dwStatus;
        return s;
    }
    // A click on a stat button through the root.
    void Click(CUIWnd& button)
    {
        const int x = button.m_rcAbsolute.left + 2, y = button.m_rcAbsolute.top + 2;
        this->m_Root.OnMouseMove(x, y);
        // The button must be visible and on top to be hovered. A failure here leaves only this
        // helper: the press is skipped, but the calling test goes on.
        ASSERT_EQ(this->m_Root.m_pHovered, &button);
        this->m_Root.OnLButtonDown(x, y);
        this->m_Root.OnLButtonUp(x, y);
    }

    CStatusWorld m_World;
    IOwnCharacterWorld* m_pSavedWorld = nullptr;
};

using UIStatusTest = StatusFixture<UIFixture>;

// Gives the fields mostly distinct values, so that a text drawn from the wrong field or at the
// wrong place shows up as a mismatch.
TEST_F(UIStatusTest, TextsOfAFixtureCharacter)
{
    OwnCharacterValues& v = m_World.m_values;
    g_pMyPlayer->m_bClass = 1;
    v.byLevel = 5;
    // Above 2147483647, so a signed 32-bit format would show a negative number.
    v.dwExp = 3000000000u;
    v.sHp = 50, v.sHpMax = 60, v.wMp = 7, v.wMpMax = 16;
    v.abyStats[STAT_STRENGTH] = 11, v.abyStats[STAT_HEALTH] = 12, v.abyStats[STAT_AGILITY] = 13,
    v.abyStats[STAT_WISDOM] = 14;
    v.sBonus = 3;
    // Four different values make the rotated order visible: index 1 stands at y 227, 2 at 244, 3
    // at 261 and index 0 last at 278.
    v.abyResist[0] = 1, v.abyResist[1] = 2, v.abyResist[2] = 3, v.abyResist[3] = 4;
    // Entry 2 is expected at y 176; the tension test finds entry 0 at 142, two rows of 17 pixels
    // higher.
    v.aDamage[2] = {9, 17};
    const auto cells = Cells();
    EXPECT_EQ(CellText(cells, 80, 33), "Tester");
    EXPECT_EQ(CellText(cells, 100, 91), MessageLine(412));
    EXPECT_EQ(CellText(cells, 100, 108), "5");
    EXPECT_EQ(CellText(cells, 100, 125), "3000000000");
    EXPECT_EQ(CellText(cells, 100, 142), "2692");
    EXPECT_EQ(CellText(cells, 100, 159), "50 / 60");
    EXPECT_EQ(CellText(cells, 100, 176), "7 / 16");
    EXPECT_EQ(CellText(cells, 49, 202), "11");   // strength
    EXPECT_EQ(CellText(cells, 132, 202), "12");  // health
    EXPECT_EQ(CellText(cells, 49, 219), "13");   // dexterity
    EXPECT_EQ(CellText(cells, 132, 219), "14");  // wisdom
    EXPECT_EQ(CellText(cells, 100, 236), "3");
    EXPECT_EQ(CellText(cells, 189, 176), "9~17");
    // The resistances: second, third, fourth, first.
    EXPECT_EQ(CellText(cells, 189, 227), "2");
    EXPECT_EQ(CellText(cells, 189, 244), "3");
    EXPECT_EQ(CellText(cells, 189, 261), "4");
    EXPECT_EQ(CellText(cells, 189, 278), "1");

    // "Next" at the table's last row and past it.
    for (auto [nLevel, pszNext] : {std::pair{1, "220"}, {98, "1624162780"}, {99, "0"}, {100, "0"}, {255, "0"}}) {
        // 255 is the highest level a byte can hold. From 99 on the text must be "0" instead of a
        // read past the table.
        v.byLevel = uint8_t(nLevel);
        EXPECT_EQ(CellText(Cells(), 100, 142), pszNext) << nLevel;
    }
}

// One of the status bits 4, 8 and 16 selects a set of multipliers, the lowest one winning: 4 | 16
// gives the same texts as 4 alone. Only the shown values change, and fractions are cut, not
// rounded.
TEST_F(UIStatusTest, TensionMultipliesTheShownValuesByTheFirstLevelSet)
{
    OwnCharacterValues& v = m_World.m_values;
    // Chosen so that truncation shows: 37 x 1.5 = 55.5 must read 55, and 15 x 1.1 = 16.5 must read
    // 16.
    v.wDefence = 37, v.wHitRating = 15, v.wDodge = 20;
    v.aDamage[0] = {10, 21};
    struct Case {
        uint32_t dwStatus;
        const char *pszDefence, *pszHit, *pszDodge, *pszDamage;
    } cases[] = {
        {0, "37", "15 (10%)", "20 (10%)", "10~21"},
        {4, "55", "16 (10%)", "21 (10%)", "12~26"},          // 1.5, 1.1, 1.05, 1.25 truncated
        {8, "74", "22 (10%)", "22 (10%)", "15~31"},
        {16, "185", "30 (10%)", "22 (10%)", "20~42"},        // five times the defence
        {4 | 16, "55", "16 (10%)", "21 (10%)", "12~26"},     // the first of 4, 8, 16 counts
        {1 | 2 | 32, "37", "15 (10%)", "20 (10%)", "10~21"}, // other bits change nothing
    };
    g_pMyPlayer->m_bClass = 0;
    // Class 0 with kind 2 has 10% for both ratings, and the percentage stays at 10 whatever the
    // tension does to the number before it.
    m_Status().SetWeaponKind(2);
    for (const Case& c : cases) {
        g_pMyPlayer->m_dwStatus = c.dwStatus;
        const auto cells = Cells();
        EXPECT_EQ(CellText(cells, 100, 257), c.pszDefence) << c.dwStatus;
        EXPECT_EQ(CellText(cells, 100, 274), c.pszHit) << c.dwStatus;
        EXPECT_EQ(CellText(cells, 100, 291), c.pszDodge) << c.dwStatus;
        EXPECT_EQ(CellText(cells, 189, 142), c.pszDamage) << c.dwStatus;
    }
}

// The last argument picks the rating, 0 for hit and 1 for evasion. Classes and weapon kinds
// outside the table, such as -1, 14 or 255, must give 0.
TEST_F(UIStatusTest, RatingPercentagesByClassAndWeaponKind)
{
    struct Case {
        int nClass, nKind, nHit, nEvasion;
    } cases[] = {
        {0, 0, 20, 10},  {0, 5, -10, -20}, {0, 13, 0, -10}, {1, 3, 20, 0},   {1, 5, -20, -40},
        {1, 10, 20, 0},  {2, 9, 10, 10},   {2, 10, -10, 0}, {2, 12, 0, -10}, {3, 0, 0, 0},
        {-1, 2, 0, 0},   {0, 14, 0, 0},    {1, 255, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusRatingPercent(c.nClass, c.nKind, 0), c.nHit) << c.nClass << "/" << c.nKind;
        EXPECT_EQ(StatusRatingPercent(c.nClass, c.nKind, 1), c.nEvasion) << c.nClass << "/" << c.nKind;
    }
    // Through the window: the copied weapon kind picks the column.
    g_pMyPlayer->m_bClass = 1;
    // The percentage is only shown beside the rating: 40 with 20% reads "40 (20%)", not 48.
    m_World.m_values.wHitRating = 40;
    m_Status().SetWeaponKind(10);
    EXPECT_EQ(CellText(Cells(), 100, 274), "40 (20%)");
    g_pMyPlayer->m_bClass = 7;  // a class outside the table
    EXPECT_EQ(CellText(Cells(), 100, 274), "40 (0%)");
    EXPECT_EQ(CellText(Cells(), 100, 91), "");
}

// Each case clicks one button and checks the request, the stat, the points left and both maxima.
// The request number is not the button's index: strength sends 3, health 0, dexterity 2 and wisdom
// 1.
TEST_F(UIStatusTest, StatRaiseTable)
{
    struct Case {
        int nClass, nLevel, nHealth, nWisdom;
        int nButton;
        int nRequest;
        int nHpMax, nMpMax;
    } cases[] = {
        {0, 1, 1, 1, STATUS_BUTTON_STRENGTH, 3, 4, 4},     // a level-1 warrior with health 1: 4 hit points
        {0, 1, 1, 1, STATUS_BUTTON_HEALTH, 0, 8, 4},
        {1, 5, 10, 3, STATUS_BUTTON_HEALTH, 0, 56, 16},    // ranger: L x 3 + H x 4 - 3
        {1, 5, 10, 3, STATUS_BUTTON_DEXTERITY, 2, 52, 16},
        {2, 3, 4, 6, STATUS_BUTTON_WISDOM, 1, 20, 36},     // mage: (L + 2H) x 2 - 2, (W + L) x 4 - 4
    };
    for (const Case& c : cases) {
        OwnCharacterValues& v = m_World.m_values;
        // Clears what the case before raised, so each maximum follows from this case's numbers
        // alone.
        v = {};
        g_pMyPlayer->m_bClass = uint8_t(c.nClass);
        v.byLevel = uint8_t(c.nLevel);
        v.abyStats[STAT_HEALTH] = uint8_t(c.nHealth);
        v.abyStats[STAT_WISDOM] = uint8_t(c.nWisdom);
        // Two points, so that one is left after the click and the buttons must stay visible.
        v.sBonus = 2;
        // Needed after setting the points: the click below fails on a button that is not shown.
        m_Status().ShowStatButtons();
        g_sent.clear();
        OwnCharacterValues before = v;
        Click(m_Status().m_aStatButtons[c.nButton]);
        ASSERT_EQ(g_sent, std::vector<int>{c.nRequest}) << c.nButton;
        // Indexed by button, so its order must match that of the STATUS_BUTTON constants.
        const int stat[] = {STAT_STRENGTH, STAT_AGILITY, STAT_HEALTH, STAT_WISDOM};
        EXPECT_EQ(v.abyStats[stat[c.nButton]], before.abyStats[stat[c.nButton]] + 1);
        EXPECT_EQ(v.sBonus, 1);
        // The maxima come from the stat after the raise. Ranger, level 5, health 10 to 11: 15 + 44
        // - 3 = 56. Mage, level 3, wisdom 6 to 7: (7 + 3) x 4 - 4 = 36 magic points.
        EXPECT_EQ(v.sHpMax, c.nHpMax) << c.nClass;
        EXPECT_EQ(v.wMpMax, c.nMpMax) << c.nClass;
        EXPECT_TRUE(m_Status().m_aStatButtons[3].IsVisible());
    }
}

TEST_F(UIStatusTest, TheLastPointHidesAllFourButtonsAndNoPointsRaiseNothing)
{
    OwnCharacterValues& v = m_World.m_values;
    v.sBonus = 1;
    m_Status().ShowStatButtons();
    for (CUIButton& b : m_Status().m_aStatButtons) EXPECT_TRUE(b.IsVisible());
    Click(m_Status().m_aStatButtons[STATUS_BUTTON_WISDOM]);
    EXPECT_EQ(v.sBonus, 0);
    for (CUIButton& b : m_Status().m_aStatButtons) EXPECT_FALSE(b.IsVisible());
    // A raise with no point left (a second click in the same frame) spends and sends nothing.
    EXPECT_EQ(m_Status().RaiseStat(STATUS_BUTTON_STRENGTH), 0);
    EXPECT_EQ(v.sBonus, 0);
    EXPECT_EQ(v.abyStats[STAT_STRENGTH], 0);
    // Still the one request from the click on the wisdom button.
    EXPECT_EQ(g_sent.size(), 1u);
    // ShowStatButtons shows nothing without points.
    m_Status().ShowStatButtons();
    EXPECT_FALSE(m_Status().m_aStatButtons[0].IsVisible());
}

TEST_F(UIStatusTest, AFullStatAndTheMistFormRefuseWithTheirLines)
{
    OwnCharacterValues& v = m_World.m_values;
    // Points are left throughout, so a refusal below cannot come from a lack of them.
    v.sBonus = 2;
    m_Status().ShowStatButtons();
    const int lines[] = {667, 668, 669, 670};
    const int stat[] = {STAT_STRENGTH, STAT_AGILITY, STAT_HEALTH, STAT_WISDOM};
    for (int i = 0; i < STATUS_STAT_BUTTONS; ++i) {
        // The top of a byte; one more would wrap the stat to 0.
        v.abyStats[stat[i]] = 255;
        // Emptied for each button so that exactly one new line can be required.
        m_Root.m_SysChat.m_log.clear();
        Click(m_Status().m_aStatButtons[i]);
        EXPECT_EQ(v.abyStats[stat[i]], 255);
        EXPECT_EQ(v.sBonus, 2);
        ASSERT_EQ(m_Root.m_SysChat.m_log.size(), 1u);
        EXPECT_EQ(m_Root.m_SysChat.m_log[0].text, MessageLine(lines[i]));
        EXPECT_EQ(m_Root.m_SysChat.m_log[0].dwColor, DWORD(RGB(255, 186, 0)));
        ASSERT_FALSE(m_Root.m_SysChat.m_ShownMessages.empty());
        // The refusal must also reach the messages on screen. That list is not cleared between
        // buttons, so the newest entry is compared.
        EXPECT_STREQ(m_Root.m_SysChat.m_ShownMessages.back()->szText, MessageLine(lines[i]));
        EXPECT_EQ(m_Root.m_SysChat.m_ShownMessages.back()->crColor, COLORREF(RGB(255, 186, 0)));
    }
    // Below the limit again, which leaves the mist form as the only reason to refuse.
    v.abyStats[STAT_WISDOM] = 3;
    m_World.m_bMist = true;
    m_Root.m_SysChat.m_log.clear();
    Click(m_Status().m_aStatButtons[STATUS_BUTTON_WISDOM]);
    EXPECT_EQ(v.abyStats[STAT_WISDOM], 3);
    ASSERT_EQ(m_Root.m_SysChat.m_log.size(), 1u);
    EXPECT_EQ(m_Root.m_SysChat.m_log[0].text, MessageLine(666));
    // Covers all five refused clicks, since nothing clears the record after SetUp.
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(UIStatusTest, CloseButtonAndEscHideTheWindowAndReleaseItsPanelButton)
{
    for (bool bEsc : {false, true}) {
        // SetUp has raised the window, so it is hidden first and the S key has to open it.
        m_Status().Show(false);
        m_Root.OnKeyDown('S');
        ASSERT_TRUE(m_Status().IsVisible());
        ASSERT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_STATUS].m_nPressed, 1);
        // Escape is handed straight to the window's handler, while the close button is clicked
        // through the root; both must end in the same state.
        if (bEsc)
            m_Status().OnKeyDown(&m_Status(), VK_ESCAPE);
        else
            Click(m_Status().m_CloseButton);
        EXPECT_FALSE(m_Status().IsVisible()) << bEsc;
        EXPECT_EQ(m_Root.m_pFocused, nullptr);
        EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_STATUS].m_nPressed, 0);
    }
    // A press in the window ends a skill drag.
    m_Root.OnKeyDown('S');
    m_Root.m_SkillMagic.m_bDragging = 1;
    m_Root.m_SkillMagic.m_nDragSkill = 23;
    Click(m_Status().m_CloseButton);
    EXPECT_EQ(m_Root.m_SkillMagic.m_bDragging, 0);
    EXPECT_EQ(m_Root.m_SkillMagic.m_nDragSkill, -1);
}

// On the device with the sample frame sets, whose frame b has a colour of its own.
class UIStatusDeviceTest : public StatusFixture<UIDeviceFixture> {
protected:
    void SetUp() override
    {
        StatusFixture<UIDeviceFixture>::SetUp();
        SetUpUIPass(m_pDevice, m_Camera);  // the own player's creation lit the device its own way
    }
};
static uint16_t FrameColour(int b) { return skinfile::SampleFrameColour(b); }

TEST_F(UIStatusDeviceTest, ElevenBitsShowTenIconsAndOnlyTheyAreHovered)
{
    // Bits 1, 3, 5, ..., 21: eleven set.
    uint32_t dwStatus = 0;
    for (int b = 1; b <= 21; b += 2) dwStatus |= 1u << b;
    g_pMyPlayer->m_dwStatus = dwStatus;
    const auto bits = CUIStatus::ShownStatusBits(dwStatus);
    // The list stops at ten, lowest bits first: 1, 3, ... 19. Bit 21 is the one left out.
    ASSERT_EQ(bits.size(), 10u);
    EXPECT_EQ(bits.back(), 19);

    // Places count from 0, so this is the third icon, which belongs to bit 5.
    const POINT third = m_Status().StatusIconPos(2);
    m_Root.OnMouseMove(third.x + 7, third.y + 7);
    const auto px = Frame([&] { m_Root.Render(); }, 0, "status-icons");
    EXPECT_EQ(m_Status().m_nHoveredStatus, 5);
    for (int n = 0; n < 10; ++n) {
        const POINT pt = m_Status().StatusIconPos(n);
        if (n == 2) continue;  // under the name box
        EXPECT_TRUE(Matches(At(px, pt.x + 7, pt.y + 10), FrameColour(bits[size_t(n)]))) << n;
    }
    // The eleventh place stays without an icon and is not hovered.
    const POINT eleventh = m_Status().StatusIconPos(10);
    // Bit 21 would be drawn here if the limit of ten did not hold.
    EXPECT_FALSE(Matches(At(px, eleventh.x + 7, eleventh.y + 7), FrameColour(21)));
    m_Root.OnMouseMove(eleventh.x + 7, eleventh.y + 7);
    Frame([&] { m_Root.Render(); });
    EXPECT_EQ(m_Status().m_nHoveredStatus, -1);

    // The hovered name's box darkens what lies above the mouse.
    const int mx = third.x + 7, my = third.y + 7;
    m_Root.OnMouseMove(mx, my);
    const auto hovered = Frame([&] { m_Root.Render(); }, 0, "status-hover");
    // Far enough below the icon that the name box is gone from the sampled pixel.
    m_Root.OnMouseMove(mx, my + 200);
    const auto plain = Frame([&] { m_Root.Render(); });
    // Below the name's line the box shows the icon under it at half its brightness.
    const WORD a = At(hovered, mx, my), b = At(plain, mx, my);
    EXPECT_TRUE(Matches(b, FrameColour(5)));
    // Needed beside the next check, which a pixel without any green would pass even if no box were
    // drawn.
    EXPECT_NE(a, b);
    // Compares the six-bit green field of the 16-bit pixels, with one step allowed for rounding: a
    // plain value of 40 permits at most 21 under the box.
    EXPECT_LE((a >> 5) & 63, ((b >> 5) & 63) / 2 + 1);
}

}  // namespace
