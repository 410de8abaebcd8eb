// The kill-bonus panel: the gain line, the digits from the two HUD sheets and the labels under the
// mouse.

#include "tests/ui/ui_window_fixture.h"
#include "tools/writers/dat_writer.h"
#include "ui/UIPkBonus.h"

#include <string>

namespace {

// Digit d of a sheet: red 3 d, green 31 in the gold sheet and 0 in the other, blue 20.
uint16_t DigitColour(int d, bool bGold) { return Rgb555(3 * d, bGold ? 31 : 0, 20); }

// Fills the sheet with flat cells of 15 pixels, four to a row, so that a pixel's colour tells its
// digit and its sheet. Pixel (20, 17) is in column 1 of row 1, which makes it digit 5.
DatPicture DigitSheet(bool bGold)
{
    DatPicture pic;
    pic.width = 60;
    pic.height = 45;
    pic.pixels.resize(size_t(pic.width * pic.height));
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) pic.pixels[size_t(y * pic.width + x)] = DigitColour(x / 15 + 4 * (y / 15), bGold);
    return pic;
}

// Gives the root's own panel two sheets of plain colours, so that the tests can read the drawn
// digits back from single pixels.
class UIPkBonusTest : public UIWindowFixture {
protected:
    void SetUp() override
    {
        UIWindowFixture::SetUp();
        ASSERT_TRUE(WriteDatImage("UI/stb2_gold.dat", DigitSheet(true)));
        ASSERT_TRUE(WriteDatImage("UI/stb2_level.dat", DigitSheet(false)));
        // Earlier lookups are forgotten before the panel searches for the sheets just written.
        FlushPathCache();
        MakeWindow(m_Panel, "usermob.inf", 200, 115, 0, 150);
        ASSERT_NE(m_Panel.m_pGoldDigits, nullptr);
        ASSERT_NE(m_Panel.m_pOtherDigits, nullptr);
        // Under the mouse the panel draws its labels and not its digits, which would spoil the
        // digit tests.
        m_Root.m_nMouseX = 600;  // away from the panel
        m_Root.m_nMouseY = 600;
    }
    // The colour at the left part of digit n of row r (the next digit overlaps its right part).
    WORD DigitPixel(const std::vector<WORD>& px, int nRow, int n) const
    {
        // Digits begin at 30, 10 and step 10 across and 20 down, while a cell is 15 wide. Digit 2
        // of row 1 is read at 54, 37, before the next cell covers it.
        return At(px, m_Panel.m_rcAbsolute.left + 30 + 10 * n + 4, m_Panel.m_rcAbsolute.top + 10 + 20 * nRow + 7);
    }

    CUIPkBonus& m_Panel = m_Root.m_PkBonus;
};

TEST_F(UIPkBonusTest, TheGainIsAnnouncedOnlyWithBonusExperience)
{
    struct Step {
        uint32_t kills, gold, exp, penalty;
        const char* line;  // null: none
    };
    // The values are running totals and the line tells the increase since the step before, so the
    // order of the steps matters. Step 3 goes from 50 to 80 experience and from 100 to 250 gold,
    // which gives 30 and 150. Step 4 raises neither but is still announced, with zeros, because
    // its experience total isn't zero.
    const Step steps[] = {
        {1, 100, 0, 0, nullptr},  // gold changed, no experience: quiet
        {2, 100, 50, 5, "▶ 유저 킬에 대해 경험치 50, 골드 0의 보너스를 획득."},
        {3, 250, 80, 6, "▶ 유저 킬에 대해 경험치 30, 골드 150의 보너스를 획득."},
        {4, 250, 80, 6, "▶ 유저 킬에 대해 경험치 0, 골드 0의 보너스를 획득."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kills);
        // The messages are cleared but the panel isn't: its old totals are what the next gain is
        // measured from.
        m_Root.m_SysChat.m_log.clear();
        m_Root.m_SysChat.m_ShownMessages.clear();
        m_Panel.SetValues(s.kills, s.gold, s.exp, s.penalty);
        // The totals are stored in the quiet step too. Its 100 gold is therefore already counted,
        // and step 2 reports a gain of 0.
        EXPECT_EQ(m_Panel.m_dwKillCount, s.kills);
        EXPECT_EQ(m_Panel.m_dwBonusGold, s.gold);
        EXPECT_EQ(m_Panel.m_dwBonusExp, s.exp);
        EXPECT_EQ(m_Panel.m_dwPenalty, s.penalty);
        if (!s.line) {
            EXPECT_TRUE(m_Root.m_SysChat.m_log.empty());
            EXPECT_TRUE(m_Root.m_SysChat.ShownSystemMessages().empty());
            continue;
        }
        ASSERT_EQ(m_Root.m_SysChat.m_log.size(), 1u);
        ASSERT_EQ(m_Root.m_SysChat.ShownSystemMessages().size(), 1u);
        EXPECT_EQ(Utf8(m_Root.m_SysChat.m_log[0].text), s.line);
        EXPECT_EQ(m_Root.m_SysChat.m_log[0].dwColor, 0x0101FFu);
        EXPECT_EQ(std::string(m_Root.m_SysChat.ShownSystemMessages().front()->szText), m_Root.m_SysChat.m_log[0].text);
    }
}

TEST_F(UIPkBonusTest, NumbersAreDigitCellsTenPixelsApartFromTheTwoSheets)
{
    m_Panel.m_dwKillCount = 1234;
    m_Panel.m_dwBonusGold = 3000000000u;  // above 2^31: still digits, no sign
    m_Panel.m_dwBonusExp = 7;
    const std::vector<WORD> px = Frame([&] { m_Panel.Render(); }, 0, "pkbonus_digits");
    const auto is = [&](WORD w, int d, bool bGold) { return Matches(w, DigitColour(d, bGold)); };
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(is(DigitPixel(px, 0, n), n + 1, false)) << "kill digit " << n;
    // The cell of the fourth digit ends at 30 + 45, so the point at 30 + 48 lies behind the
    // number.
    EXPECT_FALSE(is(At(px, m_Panel.m_rcAbsolute.left + 30 + 48, m_Panel.m_rcAbsolute.top + 17), 4, false));
    // Ten digits: a 3 and nine zeros, from the gold sheet.
    EXPECT_TRUE(is(DigitPixel(px, 1, 0), 3, true));
    for (int n = 1; n < 10; ++n) EXPECT_TRUE(is(DigitPixel(px, 1, n), 0, true)) << "gold digit " << n;
    EXPECT_TRUE(is(DigitPixel(px, 2, 0), 7, false));
    // A value of zero is drawn as a single 0 and not left blank.
    EXPECT_TRUE(is(DigitPixel(px, 3, 0), 0, false));  // penalty 0
    EXPECT_TRUE(is(DigitPixel(px, 4, 0), 0, false));  // no own player: no logout loss
}

TEST_F(UIPkBonusTest, TheMouseOverThePanelShowsTheLabelsInstead)
{
    m_Panel.m_dwKillCount = 1234;
    m_Root.m_nMouseX = m_Panel.m_rcAbsolute.left + 5;
    m_Root.m_nMouseY = m_Panel.m_rcAbsolute.top + 5;
    const std::vector<WORD> px = Frame([&] { m_Panel.Render(); }, 0, "pkbonus_labels");
    // The labels are recognised by their white pixels. Afterwards the four digit places must lack
    // the colours that 1234 would give them.
    int nWhite = 0;
    for (int y = 10; y < 105; ++y)
        for (int x = 30; x < 190; ++x)
            nWhite += At(px, m_Panel.m_rcAbsolute.left + x, m_Panel.m_rcAbsolute.top + y) == 0xFFFF;
    EXPECT_GT(nWhite, 100);
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(Matches(DigitPixel(px, 0, n), DigitColour(n + 1, false)));
}

TEST_F(UIPkBonusTest, ThePanelShowsWithTheOwnMonsterFormAndGoesWithIt)
{
    // Hidden first, so that the visibility checked next comes from SetMistForm.
    m_Panel.Show(false);
    m_Root.SetMistForm(1);
    EXPECT_TRUE(m_Panel.IsVisible());
    EXPECT_EQ(m_Root.m_bMistForm, 1);
    m_Root.SetMistForm(0);
    EXPECT_FALSE(m_Panel.IsVisible());
    EXPECT_EQ(m_Root.m_bMistForm, 0);
}

TEST(PkBonusDigitCell, FourCellsToARowAndNothingButDigits)
{
    RECT rc{};
    // 7 is column 3 of row 1, so its cell runs from 45, 15 to 60, 30.
    ASSERT_TRUE(CUIPkBonus::DigitCell('7', &rc));
    EXPECT_EQ(rc.left, 45);
    EXPECT_EQ(rc.top, 15);
    EXPECT_EQ(rc.right, 60);
    EXPECT_EQ(rc.bottom, 30);
    // The colon follows '9' in ASCII, so it catches a range check that is one too wide.
    for (char c : {'-', '+', ' ', ':'}) EXPECT_FALSE(CUIPkBonus::DigitCell(c, &rc)) << c;
}

}  // namespace
