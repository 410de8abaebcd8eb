#include "platform/cp949.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Cp949Test, RoundTripsHangulAndAscii)
{
    struct Case {
        const char* cp949;
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", "", u""},
        {"Quelmar 1.0\r\n", "Quelmar 1.0\r\n", u"Quelmar 1.0\r\n"},
        {"\xC7\xD1\xB1\xDB", "한글", u"한글"},
        {"\xC8\xAE\xC0\xCE", "확인", u"확인"},
        {"\x8C\x63", "똠", u"똠"},  // outside the basic table: an extended code with an ASCII trail byte
        {"\xB1\xBC\xB8\xB2 A\\B", "굴림 A\\B", u"굴림 A\\B"},  // 0x5C stays a backslash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string utf8, cp949;
        std::u16string utf16;
        EXPECT_TRUE(Cp949ToUtf8(c.cp949, utf8));
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_TRUE(Utf8ToCp949(c.utf8, cp949));
        EXPECT_EQ(cp949, c.cp949);
        EXPECT_TRUE(Cp949ToUtf16(c.cp949, utf16));
        EXPECT_EQ(utf16, c.utf16);
        EXPECT_TRUE(Utf16ToCp949(c.utf16, cp949));
        EXPECT_EQ(cp949, c.cp949);
        EXPECT_EQ(Utf8(c.cp949), c.utf8);
        EXPECT_EQ(Cp949(c.utf8), c.cp949);
    }
}

TEST(Cp949Test, MalformedInputIsReportedWithThePartBeforeItOrLeftOutForDisplay)
{
    struct Case {
        const char* in;
        const char* before;
        const char* leftOut;  // the display form: only the bad character goes
    };
    const Case cp949Cases[] = {
        {"AB\xC7", "AB", "AB"},                    // lead byte cut off at the end
        {"\xC7\xD1\xFF\xB1\xDB", "한", "한글"},   // 0xFF is no character
        {"x\x80y", "x", "xy"},
        {"\xC7\x30\xB1\xDB", "", "0글"},           // a lead byte before a byte that cannot trail
    };
    for (const auto& c : cp949Cases) {
        SCOPED_TRACE(c.in);
        std::string out = "stale";
        EXPECT_FALSE(Cp949ToUtf8(c.in, out));
        EXPECT_EQ(out, c.before);
        std::u16string wide;
        EXPECT_FALSE(Cp949ToUtf16(c.in, wide));
        EXPECT_EQ(Utf8(c.in), c.leftOut);
    }
    const Case utf8Cases[] = {
        {"ok\xFF", "ok", "ok"},                           // not UTF-8
        {"\xED\x95", "", ""},                             // cut-off sequence
        {"\xED\x95x", "", "x"},                           // cut off before a whole character
        {"A\xF0\x9F\x98\x80\xED\x95\x9C", "A", "A\xC7\xD1"},  // an emoji has no code page 949 form
    };
    for (const auto& c : utf8Cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_FALSE(Utf8ToCp949(c.in, out));
        EXPECT_EQ(out, c.before);
        EXPECT_EQ(Cp949(c.in), c.leftOut);
    }
    std::string out;
    EXPECT_FALSE(Utf16ToCp949(std::u16string(1, char16_t(0xD800)), out));  // lone surrogate
    // The converter is reset between calls: a failure leaves no state behind.
    EXPECT_TRUE(Cp949ToUtf8("\xC7\xD1", out));
    EXPECT_EQ(out, "한");
}

TEST(Cp949Test, LongTextAndThreads)
{
    std::string cp949;
    for (int i = 0; i < 5000; ++i) cp949 += "\xC7\xD1\xB1\xDB-";
    std::string ref;
    ASSERT_TRUE(Cp949ToUtf8(cp949, ref));
    EXPECT_EQ(ref.size(), 5000u * 7);
    bool bOk[4] = {};
    std::thread ts[4];
    for (int t = 0; t < 4; ++t)
        ts[t] = std::thread([&, t] {
            bOk[t] = true;
            for (int i = 0; i < 20; ++i) bOk[t] = bOk[t] && Cp949(Utf8(cp949)) == cp949;
        });
    for (auto& t : ts) t.join();
    for (bool b : bOk) EXPECT_TRUE(b);
}

TEST(Cp949Test, LeadBytes)
{
    const std::pair<unsigned char, bool> cases[] = {
        {0x00, false}, {'A', false}, {0x7F, false}, {0x80, false},
        {0x81, true},  {0xB0, true}, {0xFE, true},  {0xFF, false}};
    for (auto [c, bLead] : cases) EXPECT_EQ(IsDBCSLeadByte(c), bLead) << int(c);
}

}  // namespace
