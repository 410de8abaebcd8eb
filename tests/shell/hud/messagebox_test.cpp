// The message box over the sample pictures on a real device: its layout, the mouse and Enter
// paths with the sounds they play, the result ids, replacement by a second box, and the drawing
// of frame, buttons, title and text bands.

#include "shell/hud/MessageBox.h"

#include "platform/cp949.h"
#include "shell/config/config.h"
#include "shell/gfx/Image.h"
#include "tests/shell/hud/hud_fixture.h"

#include <string>

namespace {

// The sample frame is 300 x 110 and the buttons 60 x 22.
constexpr RECT kFrame{362, 329, 662, 439};
// Yes starts 15 pixels in from the frame's left edge (362 + 15 = 377), No ends 15 in from its
// right (662 - 15 = 647), and OK is centred on x 512. All three end 5 pixels above the frame's
// bottom.
constexpr RECT kYes{377, 412, 437, 434};
constexpr RECT kOk{482, 412, 542, 434};
constexpr RECT kNo{587, 412, 647, 434};

// RECT is a plain Windows struct without an operator==, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class MessageBoxTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The constructor already works out the frame, text and title rectangles from the picture
        // sizes, so the box is made only after the base fixture's set-up has run.
        m_pBox = std::make_unique<CMessageBox>();
    }
    void TearDown() override
    {
        // Reverse of the set-up order: the box goes first, so it never outlives what the base
        // fixture provides.
        m_pBox.reset();
        HudTest::TearDown();
    }
    static int MidX(const RECT& r) { return (r.left + r.right) / 2; }
    static int MidY(const RECT& r) { return (r.top + r.bottom) / 2; }
    std::unique_ptr<CMessageBox> m_pBox;
};

TEST_F(MessageBoxTest, FrameIsCentredAndButtonsSitOnItsBottomEdge)
{
    CMessageBox& b = *m_pBox;
    // Centred on a 1024 x 768 screen: (1024 - 300) / 2 = 362 and (768 - 110) / 2 = 329. The three
    // rectangles are valid before the first Show.
    EXPECT_TRUE(SameRect(b.m_rcFrame, kFrame));
    EXPECT_TRUE(SameRect(b.m_rcText, RECT{372, 356, 650, 399}));
    EXPECT_TRUE(SameRect(b.m_rcTitle, RECT{366, 332, 656, 351}));
    // One row per box type. The rectangles and picture pairs are read only as far as nButtons
    // reaches, so the unused ones stay empty.
    struct Case {
        int nType;
        int nButtons;
        RECT rc0, rc1;
        int nPair0, nPair1;
    } cases[] = {
        {MSGBOX_NONE, 0, {}, {}, 0, 0},
        {MSGBOX_OK, 1, kOk, {}, MSGBOXBUTTON_OK, 0},
        {MSGBOX_YESNO, 2, kYes, kNo, MSGBOXBUTTON_YES, MSGBOXBUTTON_NO},
        {5, 0, {}, {}, 0, 0},  // an unknown type has no buttons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        // The ids 4 and 5 go to the buttons in order, so an OK box uses 4 and leaves 5 unused. The
        // box is not closed between rows, so each Show also has to replace the previous row's
        // buttons.
        b.Show(c.nType, "t", "x", 4, 5);
        EXPECT_EQ(b.m_bVisible, 1);
        ASSERT_EQ(b.m_nButtonCount, c.nButtons);
        if (c.nButtons > 0) {
            EXPECT_TRUE(SameRect(b.m_aButtons[0].rc, c.rc0));
            EXPECT_EQ(b.m_aButtons[0].nImagePair, c.nPair0);
            EXPECT_EQ(b.m_aButtons[0].byResultId, 4);
        }
        if (c.nButtons > 1) {
            EXPECT_TRUE(SameRect(b.m_aButtons[1].rc, c.rc1));
            EXPECT_EQ(b.m_aButtons[1].nImagePair, c.nPair1);
            EXPECT_EQ(b.m_aButtons[1].byResultId, 5);
        }
    }
}

TEST_F(MessageBoxTest, ReleaseOverAButtonReturnsItsIdAndEnterStandsForTheFirst)
{
    CMessageBox& b = *m_pBox;
    struct Case {
        const char* pszName;
        int nType;
        int nX, nY;    // release point; -1: Enter (Close)
        int nResult;
        // Needed beside nResult because 0 has two meanings: a release that hit nothing leaves the
        // box open, while a box without buttons closes and also returns 0.
        bool bClosed;
    } cases[] = {
        {"No released", MSGBOX_YESNO, MidX(kNo), MidY(kNo), 10, true},
        {"Yes released", MSGBOX_YESNO, MidX(kYes), MidY(kYes), 9, true},
        {"Enter on Yes/No", MSGBOX_YESNO, -1, -1, 9, true},
        {"Enter on OK", MSGBOX_OK, -1, -1, 9, true},
        {"OK released", MSGBOX_OK, MidX(kOk), MidY(kOk), 9, true},
        {"left edge pixel", MSGBOX_OK, kOk.left, MidY(kOk), 0, false},
        {"top edge pixel", MSGBOX_OK, MidX(kOk), kOk.top, 0, false},
        {"right edge pixel", MSGBOX_YESNO, kNo.right, MidY(kNo), 0, false},
        {"bottom edge pixel", MSGBOX_YESNO, MidX(kYes), kYes.bottom, 0, false},
        {"first pixel inside", MSGBOX_OK, kOk.left + 1, kOk.top + 1, 9, true},
        {"beside the buttons", MSGBOX_YESNO, 512, 420, 0, false},
        {"no buttons, inside the frame", MSGBOX_NONE, 512, 384, 0, true},
        {"no buttons, on the frame's edge", MSGBOX_NONE, kFrame.left, 384, 0, false},
        {"no buttons, Enter", MSGBOX_NONE, -1, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Every case starts from a fresh box with id 9 on the first button and 10 on the second,
        // whether or not the case before it closed.
        b.Show(c.nType, "t", "x", 9, 10);
        // A negative x selects the Enter path. The hit test is strict on all four sides: for OK, x
        // 482 misses and 483 hits, and for No, x 647 misses.
        const int nResult = c.nX < 0 ? b.Close() : b.OnLButtonUp(c.nX, c.nY);
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(b.m_bVisible, c.bClosed ? 0 : 1);
        if (c.bClosed) {
            EXPECT_EQ(b.m_nButtonCount, 0);
        }
    }
    // A hidden box answers nothing.
    b.Close();
    EXPECT_EQ(b.OnLButtonUp(MidX(kOk), MidY(kOk)), 0);
    // Closing twice is harmless: with the buttons gone there is no first id left to return, so the
    // result is 0.
    EXPECT_EQ(b.Close(), 0);
}

TEST_F(MessageBoxTest, HoverPlaysSixOnEachEntryAndAPressPlaysSeven)
{
    // TakePlayed hands over the sounds since the last call and empties the list, so each step
    // below sees only its own.
    StartSound();
    CMessageBox& b = *m_pBox;
    b.OnMouseMove(MidX(kYes), MidY(kYes));  // hidden: nothing
    b.OnLButtonDown(MidX(kYes), MidY(kYes));
    EXPECT_TRUE(TakePlayed().empty());

    b.Show(MSGBOX_YESNO, "t", "x", 9, 10);
    // The steps depend on their order, since each starts from the hover flags the previous one
    // left. Sound 6 belongs to the change from off to on, which is why moving within Yes is silent
    // and coming back from its edge is not.
    struct Step {
        const char* pszName;
        bool bPress;
        int nX, nY;
        std::vector<int> played;
        int bYesHover, bNoHover;
    } steps[] = {
        {"onto Yes", false, MidX(kYes), MidY(kYes), {6}, 1, 0},
        {"within Yes", false, MidX(kYes) + 3, MidY(kYes) + 2, {}, 1, 0},
        {"onto Yes's edge: off", false, kYes.left, MidY(kYes), {}, 0, 0},
        {"back onto Yes", false, MidX(kYes), MidY(kYes), {6}, 1, 0},
        {"over to No", false, MidX(kNo), MidY(kNo), {6}, 0, 1},
        {"away", false, 10, 10, {}, 0, 0},
        {"press on No", true, MidX(kNo), MidY(kNo), {7}, 0, 1},
        {"press beside", true, 512, 420, {}, 0, 1},
        {"move on No after the press", false, MidX(kNo), MidY(kNo), {}, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszName);
        // A press never yields a result id; that comes with the release. The press on No also sets
        // its hover flag without sound 6, so the later move onto No stays silent, and a press
        // beside the buttons leaves the flags alone.
        if (s.bPress) EXPECT_EQ(b.OnLButtonDown(s.nX, s.nY), 0);
        else b.OnMouseMove(s.nX, s.nY);
        EXPECT_EQ(TakePlayed(), s.played);
        EXPECT_EQ(b.m_aButtons[0].bHover, s.bYesHover);
        EXPECT_EQ(b.m_aButtons[1].bHover, s.bNoHover);
    }
    // The release clears the hover it passes over and closes on No.
    EXPECT_EQ(b.OnLButtonUp(MidX(kNo), MidY(kNo)), 10);
    EXPECT_TRUE(TakePlayed().empty());
}

TEST_F(MessageBoxTest, ASecondShowReplacesTheFirstWhoseResultIsNeverDelivered)
{
    CConfig config;
    g_pConfig = &config;
    config.SetNotice("waiting");
    CMessageBox& b = *m_pBox;
    b.Show(MSGBOX_YESNO, "first", "question", 9, 10);
    // Show itself drops the notice waiting in the configuration, so the two cannot be up together.
    EXPECT_FALSE(config.HasNotice());
    b.Show(MSGBOX_OK, "second", "notice", 4, 0);
    // config is a local object, so the global pointer is cleared before it can dangle. The later
    // Show calls in this test therefore also run without a configuration.
    g_pConfig = nullptr;
    EXPECT_STREQ(b.m_szTitle, "second");
    EXPECT_STREQ(b.m_szText, "notice");
    EXPECT_EQ(b.m_nButtonCount, 1);
    EXPECT_EQ(b.OnLButtonUp(MidX(kNo), MidY(kNo)), 0);  // the first box's No is gone
    // Enter now gives the second box's id 4; neither 9 nor 10 of the first box survives.
    EXPECT_EQ(b.Close(), 4);

    // Texts are cut at 1023 bytes.
    const std::string longText(1500, 'a');
    b.Show(MSGBOX_OK, longText.c_str(), longText.c_str(), 1, 0);
    // Building a std::string from the buffer stops at the terminator, so equality proves both the
    // cut at 1023 and the zero after it.
    EXPECT_EQ(std::string(b.m_szTitle), longText.substr(0, 1023));
    EXPECT_EQ(std::string(b.m_szText), longText.substr(0, 1023));
    // A null title is accepted and leaves an empty string, not the long title of the call before.
    b.Show(MSGBOX_OK, nullptr, nullptr, 1, 0);
    EXPECT_STREQ(b.m_szTitle, "");
}

class MessageBoxDrawTest : public MessageBoxTest {
protected:
    std::vector<WORD> Draw()
    {
        // The surface is cleared to 0 first, so a pixel that still reads 0 was not touched by
        // Render.
        m_gfx.ClearBack(0);
        m_pBox->Render();
        return BackPixels();
    }
    // Rows of [y0, y1) inside the text area's columns that hold lit pixels.
    std::vector<int> LitRows(const std::vector<WORD>& px, int y0, int y1, WORD background)
    {
        std::vector<int> rows;
        for (int y = y0; y < y1; ++y)
            for (int x = m_pBox->m_rcText.left; x < m_pBox->m_rcText.right; ++x)
                if (At(px, x, y) != background) {
                    rows.push_back(y);
                    // One differing pixel is enough, so each row is listed once and in ascending
                    // order, which RowRuns relies on.
                    break;
                }
        return rows;
    }
    // Consecutive rows as (first, last) runs.
    static std::vector<std::pair<int, int>> RowRuns(const std::vector<int>& rows)
    {
        std::vector<std::pair<int, int>> runs;
        for (int y : rows) {
            // A row directly below the last run extends it, and any gap starts a new one: 3, 4, 5,
            // 9 becomes (3, 5) and (9, 9).
            if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
            else runs.emplace_back(y, y);
        }
        return runs;
    }
    // The sample colours are defined in 5-5-5 while the surface is 5-6-5, so they are converted
    // before comparing.
    static WORD P(uint16_t p555) { return ConvertTo565(p555); }
};

TEST_F(MessageBoxDrawTest, FrameIsKeyedButtonsShowTheirHoveredPicture)
{
    m_pBox->Show(MSGBOX_YESNO, "t", "x", 9, 10);
    std::vector<WORD> px = Draw();
    EXPECT_EQ(At(px, kFrame.left, kFrame.top), 0);                     // key corner left out
    EXPECT_EQ(At(px, kFrame.left + 3, kFrame.top), P(HUD_DIALOG_BORDER));
    EXPECT_EQ(At(px, kFrame.left + 5, kFrame.top + 80), P(HUD_DIALOG_FILL));
    EXPECT_EQ(At(px, kFrame.right, kFrame.top + 80), 0);
    EXPECT_EQ(At(px, kYes.left, kYes.top), P(DialogButtonColor(0, false)));
    // right and bottom are exclusive, so this is the last pixel of No. Together with the first
    // pixel of Yes it pins down position and size.
    EXPECT_EQ(At(px, kNo.right - 1, kNo.bottom - 1), P(DialogButtonColor(2, false)));
    m_pBox->OnMouseMove(MidX(kNo), MidY(kNo));
    px = Draw();
    EXPECT_EQ(At(px, kYes.left, kYes.top), P(DialogButtonColor(0, false)));
    EXPECT_EQ(At(px, kNo.left, kNo.top), P(DialogButtonColor(2, true)));

    m_pBox->Show(MSGBOX_OK, "t", "x", 1, 0);
    px = Draw();
    EXPECT_EQ(At(px, kOk.left, kOk.top), P(DialogButtonColor(1, false)));
    // The place where Yes stood shows plain frame fill again, because the OK box has no button
    // there.
    EXPECT_EQ(At(px, kYes.left, kYes.top), P(HUD_DIALOG_FILL));

    // Hidden, and a box without buttons, draw nothing.
    for (int nType : {-1, int(MSGBOX_NONE)}) {
        if (nType < 0) m_pBox->Close();
        else m_pBox->Show(nType, "t", "x", 0, 0);
        px = Draw();
        // A box of type MSGBOX_NONE counts as visible after Show, yet Render leaves the screen
        // alone just as for a closed one.
        EXPECT_EQ(At(px, kFrame.left + 5, kFrame.top + 80), 0) << nType;
    }
}

TEST_F(MessageBoxDrawTest, TitleAndEachTextLineAreCentredInTheirBands)
{
    const RECT& text = m_pBox->m_rcText;
    // The area is 43 rows high, so integer division gives bands of 14 starting at 356, 370 and
    // 384, with one row left over.
    const int nBand = (text.bottom - text.top) / 3;  // 14
    const WORD fill = P(HUD_DIALOG_FILL);

    // Three lines: three runs of lit rows, each centred in its band.
    m_pBox->Show(MSGBOX_OK, "t", Cp949("가나\r\n다\r\n라마바").c_str(), 1, 0);
    std::vector<WORD> px = Draw();
    // The search reaches 5 rows past the area on both sides to catch text that spills out. It
    // covers 351 to 403, which stays clear of the title above and the buttons from 412 on.
    std::vector<std::pair<int, int>> runs = RowRuns(LitRows(px, text.top - 5, text.bottom + 5, fill));
    ASSERT_EQ(runs.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int y0 = text.top + nBand * k, y1 = y0 + nBand;
        EXPECT_GE(runs[k].first, y0);
        EXPECT_LT(runs[k].second, y1);
        // For the first band y0 + y1 - 1 is 356 + 369 = 725; text lit from row 358 to 367 also
        // sums to 725 and is exactly centred.
        EXPECT_LE(std::abs(runs[k].first + runs[k].second - (y0 + y1 - 1)), 4);  // twice the offset: within 2 pixels
    }

    // One line: in the middle of the whole area.
    m_pBox->Show(MSGBOX_OK, "t", Cp949("한 줄").c_str(), 1, 0);
    px = Draw();
    runs = RowRuns(LitRows(px, text.top - 5, text.bottom + 5, fill));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_LE(std::abs(runs[0].first + runs[0].second - (text.top + text.bottom - 1)), 4);

    // The title: centred in the title area, horizontally too.
    const RECT& title = m_pBox->m_rcTitle;
    // The limits start crossed over, so a title with no lit pixel fails the check below instead of
    // passing as centred.
    int nLeft = 1024, nRight = -1;
    for (int y = title.top; y < title.bottom; ++y)
        for (int x = title.left; x < title.right; ++x)
            if (At(px, x, y) != fill && At(px, x, y) != P(HUD_DIALOG_BORDER)) {
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
            }
    ASSERT_LE(nLeft, nRight);
    EXPECT_LE(std::abs((nLeft + nRight) / 2 - (title.left + title.right) / 2), 2);
}

TEST(MessageBoxNoDevice, MissingPicturesLeaveEmptySizesAndTheBoxStillWorks)
{
    CMessageBox box;  // no graphics device: nothing loads
    // Without a picture the frame has size 0 x 0, and centring it gives the middle of the screen,
    // (512, 384).
    EXPECT_EQ(box.m_rcFrame.left, 512);
    EXPECT_EQ(box.m_rcFrame.top, 384);
    box.Show(MSGBOX_YESNO, "t", "x", 9, 10);
    // The 15 pixel inset still counts from the frame's left edge: 512 + 15 = 527.
    EXPECT_EQ(box.m_aButtons[0].rc.left, 527);
    box.Render();
    EXPECT_EQ(box.Close(), 9);
}

}  // namespace
