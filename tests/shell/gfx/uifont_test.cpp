// Font descriptions parsed into LOGFONTA fields, and the font table on a real device context.

#include "shell/gfx/UIFont.h"
#include "tests/shell/gfx/graphics_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks ParseFontDescription field by field without drawing, then works the font table through
// the device context of a small black surface. The fixture keeps that context open, and Metrics
// reads whichever font is selected in it, so text height and weight tell the tests which font is
// in use. The table outlives a single test, so each one creates the entries it needs and TearDown
// deletes what is left.
TEST(UIFont, DescriptionFields)
{
    struct Case {
        std::string description;
        LONG height, width, escapement, orientation, weight;
        BYTE italic, underline, strike, charset, outPrec, clipPrec, pitch;
        const char* face;
    };
    const std::string gulim = "\xB1\xBC\xB8\xB2";  // 굴림 in code page 949
    const std::string dotum = "\xB5\xB8\xBF\xF2";  // 돋움
    // Commas and spaces both separate fields, so "Two Words" yields only "Two", and missing fields
    // stay zero or empty. The twelfth number is the quality, which is ignored and so has no column
    // here. The pitch is cut to a byte: 290 - 256 = 34. Of 40 face letters 31 are kept, leaving
    // room for the NUL in the 32 bytes of lfFaceName.
    const Case cases[] = {
        {"-16,0,0,0,700,0,0,0,129,3,2,1,50," + gulim, -16, 0, 0, 0, 700, 0, 0, 0, 129, 3, 2, 50, gulim.c_str()},
        {"-13,0,0,0,400,0,0,0,129,3,2,1,50," + dotum, -13, 0, 0, 0, 400, 0, 0, 0, 129, 3, 2, 50, dotum.c_str()},
        {"-12 5 10 20 400 1 1 1 0 1 2 4 34 Arial", -12, 5, 10, 20, 400, 1, 1, 1, 0, 1, 2, 34, "Arial"},
        {"-12, 0, 0, 0, 400", -12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, ""},
        {"", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
        {"-12,0,0,0,400,0,0,0,129,3,2,1,290,Two Words", -12, 0, 0, 0, 400, 0, 0, 0, 129, 3, 2, 34, "Two"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13," + std::string(40, 'F'), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13,
         "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const LOGFONTA lf = ParseFontDescription(c.description.c_str());
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWidth, c.width);
        EXPECT_EQ(lf.lfEscapement, c.escapement);
        EXPECT_EQ(lf.lfOrientation, c.orientation);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfUnderline, c.underline);
        EXPECT_EQ(lf.lfStrikeOut, c.strike);
        EXPECT_EQ(lf.lfCharSet, c.charset);
        EXPECT_EQ(lf.lfOutPrecision, c.outPrec);
        EXPECT_EQ(lf.lfClipPrecision, c.clipPrec);
        EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);  // whatever the font description says
        EXPECT_EQ(lf.lfPitchAndFamily, c.pitch);
        EXPECT_STREQ(lf.lfFaceName, c.face);
    }
    // A font description longer than 255 characters is read only up to 255.
    std::string longDescription = "-12,0,0,0,400,0,0,0,129,3,2,1,50," + std::string(300, ' ') + "Face";
    // The numbers take 33 characters and the spaces 300, so the face would start at offset 333,
    // past the part that is read.
    EXPECT_STREQ(ParseFontDescription(longDescription.c_str()).lfFaceName, "");
    EXPECT_EQ(ParseFontDescription(nullptr).lfHeight, 0);
}

}  // namespace

// The table on a real device context: what each index makes, replacing, selecting an empty entry.
class UIFontTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5));
        m_pSurface = m_gfx.MakeSurface(64, 32, [](int, int) { return 0; });
        ASSERT_NE(m_pSurface, nullptr);
        ASSERT_EQ(m_pSurface->GetDC(&m_hDC), DD_OK);
    }
    void TearDown() override
    {
        // TearDown runs even after a failed assertion in SetUp, so the context may be null.
        // Releasing it first means no font is deleted while the context still uses it.
        if (m_hDC) m_pSurface->ReleaseDC(m_hDC);
        DeleteUIFonts();
        m_gfx.Close();
    }
    TEXTMETRICA Metrics()
    {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(m_hDC, &tm));
        return tm;
    }
    GraphicsFixture m_gfx;
    IDirectDrawSurface7* m_pSurface = nullptr;
    HDC m_hDC = nullptr;
};

TEST_F(UIFontTableTest, BoldSixteenPixelHangulWithoutAntialiasing)
{
    CreateUIFont(3, UI_FONT_DESCRIPTIONS[3]);
    ASSERT_NE(GetUIFont(3), nullptr);
    SelectUIFont(m_hDC, 3);
    const TEXTMETRICA tm = Metrics();
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
    // Monochrome glyphs: every pixel is either the background or the text colour.
    SetBkMode(m_hDC, TRANSPARENT);
    // An opaque background would fill the text box with the context's default white, which would
    // count as ink even if no glyph were drawn.
    SetTextColor(m_hDC, RGB(255, 255, 255));
    const std::string text = "\xC7\xD1\xB1\xDB";  // 한글
    EXPECT_TRUE(TextOutA(m_hDC, 2, 2, text.c_str(), int(text.size())));
    ASSERT_EQ(m_pSurface->ReleaseDC(m_hDC), DD_OK);
    // The null keeps TearDown from releasing the context a second time.
    m_hDC = nullptr;
    size_t nInk = 0, nOther = 0;
    for (WORD p : GraphicsFixture::Pixels(m_pSurface)) {
        nInk += p == 0xFFFF;
        nOther += p != 0xFFFF && p != 0;
    }
    EXPECT_GT(nInk, 20u);
    EXPECT_EQ(nOther, 0u);
}

TEST_F(UIFontTableTest, ReplacingDeletesTheOldFontAndClearingDeletesNothing)
{
    // A context whose font is deleted falls back to the stock font, which shows the deletion
    // whatever address the next font is given.
    const LONG nStock = Metrics().tmHeight;
    CreateUIFont(2, "-30,0,0,0,400,0,0,0,129,3,2,1,50,\xB1\xBC\xB8\xB2");
    SelectUIFont(m_hDC, 2);
    // The fallback is visible only if this font and the stock font differ in height, so the test
    // stops here if they don't.
    ASSERT_NE(Metrics().tmHeight, nStock);
    CreateUIFont(2, UI_FONT_DESCRIPTIONS[2]);
    EXPECT_EQ(Metrics().tmHeight, nStock);

    SelectUIFont(m_hDC, 2);
    const LONG nEleven = Metrics().tmHeight;
    // ClearUIFonts forgets its handles, so the test must hold this one and delete it itself. That
    // the later DeleteObject succeeds also shows the font was still alive.
    HFONT hKept = GetUIFont(2);
    ClearUIFonts();
    EXPECT_EQ(GetUIFont(2), nullptr);
    EXPECT_EQ(Metrics().tmHeight, nEleven);  // still selected: the clear deleted nothing
    EXPECT_TRUE(DeleteObject(hKept));

    // Valid indexes run from 0 to UI_FONT_COUNT - 1; creating just outside either end is ignored.
    CreateUIFont(-1, UI_FONT_DESCRIPTIONS[0]);
    CreateUIFont(UI_FONT_COUNT, UI_FONT_DESCRIPTIONS[0]);
    EXPECT_EQ(GetUIFont(UI_FONT_COUNT), nullptr);
    CreateUIFont(0, UI_FONT_DESCRIPTIONS[0]);
    SelectUIFont(m_hDC, 0);
    DeleteUIFonts();
    EXPECT_EQ(Metrics().tmHeight, nStock);
    for (int i = 0; i < UI_FONT_COUNT; ++i) EXPECT_EQ(GetUIFont(i), nullptr);
}

TEST_F(UIFontTableTest, SelectingAnEmptyEntryKeepsTheSelectedFont)
{
    CreateUIFont(1, UI_FONT_DESCRIPTIONS[1]);
    SelectUIFont(m_hDC, 1);
    const TEXTMETRICA before = Metrics();
    EXPECT_EQ(before.tmHeight - before.tmInternalLeading, 13);
    // Only entry 1 was filled in this test, so neither index yields a font and the context keeps
    // the 13-pixel one.
    SelectUIFont(m_hDC, 7);
    SelectUIFont(m_hDC, 42);
    const TEXTMETRICA after = Metrics();
    EXPECT_EQ(after.tmHeight, before.tmHeight);
    EXPECT_EQ(after.tmWeight, before.tmWeight);
}
