// The character-select scene's name rules and preview motions as tables.

#include "platform/cp949.h"
#include "shell/scenes/CharSelectScene.h"

#include <gtest/gtest.h>

#include <string>

TEST(CharSelectName, NamesAreRefusedWithTheLinesOfTheirFirstFault)
{
    struct Case {
        std::string name;  // code page 949
        int nTitle, nText;
    } cases[] = {
        {"", 59, 60},
        {Cp949("가 나"), 53, 54},
        {"Alpha 1", 53, 54},
        {"[GM]Kay", 55, 56},
        {Cp949("가]"), 55, 56},
        {"a b[", 53, 54},
        {"[a b", 55, 56},
        {"Alpha12", 0, 0},
        {Cp949("한글이름"), 0, 0},
        {Cp949("가Ab1"), 0, 0},
        {Cp949("Ａbc"), 57, 58},  // full-width Latin
        {Cp949("漢字"), 57, 58},
        {Cp949("가★"), 57, 58},
        {"\x81", 57, 58},  // a lead byte without its trail
    };
    for (const Case& c : cases) {
        const NAMECHECK check = CheckNameText(c.name.c_str());
        EXPECT_EQ(check.nTitleLine, c.nTitle) << Utf8(c.name);
        EXPECT_EQ(check.nTextLine, c.nText) << Utf8(c.name);
    }
    // Every byte that makes an unsafe file name, between two letters and after a Hangul syllable.
    for (char c : std::string("\\/:*?\"<>|\t\x01\x1f\x7f")) {
        for (const std::string& name : {std::string("a") + c + "b", Cp949("가") + c}) {
            const NAMECHECK check = CheckNameText(name.c_str());
            EXPECT_EQ(check.nTitleLine, 57) << int(c);
            EXPECT_EQ(check.nTextLine, 58) << int(c);
        }
    }
}

TEST(CharSelectMotion, EndedAnimationsSettle)
{
    const int expected[] = {0, 2, 2, 4, 4, 0, 6, 9};
    const int motions[] = {0, 1, 2, 3, 4, 5, 6, 9};
    for (size_t i = 0; i < std::size(motions); ++i) EXPECT_EQ(SettledMotion(motions[i]), expected[i]) << motions[i];
}
