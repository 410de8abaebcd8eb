// Font specs parsed into LOGFONTA fields.

#include "shell/gfx/UIFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(UIFont, SpecFields)
{
    struct Case {
        std::string spec;
        LONG height, width, escapement, orientation, weight;
        BYTE italic, underline, strike, charset, outPrec, clipPrec, pitch;
        const char* face;
    };
    const std::string gulim = "\xB1\xBC\xB8\xB2";  // 굴림 in code page 949
    const std::string dotum = "\xB5\xB8\xBF\xF2";  // 돋움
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
        SCOPED_TRACE(c.spec);
        const LOGFONTA lf = ParseFontSpec(c.spec.c_str());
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
        EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);  // whatever the spec says
        EXPECT_EQ(lf.lfPitchAndFamily, c.pitch);
        EXPECT_STREQ(lf.lfFaceName, c.face);
    }
    // A spec longer than 255 characters is read only up to 255.
    std::string longSpec = "-12,0,0,0,400,0,0,0,129,3,2,1,50," + std::string(300, ' ') + "Face";
    EXPECT_STREQ(ParseFontSpec(longSpec.c_str()).lfFaceName, "");
    EXPECT_EQ(ParseFontSpec(nullptr).lfHeight, 0);
}

}  // namespace
