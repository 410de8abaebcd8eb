/*
 * Checks the INI functions by writing settings, comparing the file's exact bytes and reading
 * values back by section and key. Put and Bytes go around the profile calls to the raw file, so
 * formatting is tested apart from parsing. The path cache is flushed before and after each test,
 * so that lookups from one test's files do not reach the next.
 */
#include "platform/profile.h"

#include "platform/files.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { FlushPathCache(); }
    // m_dir is a member, so it is destroyed only after this flush.
    void TearDown() override { FlushPathCache(); }

    static void Put(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteWholeFile(name, bytes.data(), bytes.size()));
    }
    static std::string Bytes(const char* name)
    {
        std::vector<uint8_t> v;
        ReadWholeFile(name, v);
        return std::string(v.begin(), v.end());
    }
    static std::string Get(const char* section, const char* key, const char* def, const char* file,
                           DWORD size = 256)
    {
        // The filler is not zero, so a terminator found at buf[n] was written by the call. Cutting
        // by n rather than at the first null keeps the nulls inside name lists.
        std::string buf(size, '\x7F');
        DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
        EXPECT_EQ(buf[n], '\0');
        return buf.substr(0, n);
    }

    CTempDir m_dir{true};
};

TEST_F(ProfileTest, CreatesFileSectionAndKeyWithCrLf)
{
    const char* file = ".\\UI_Name(Server).ini";
    ASSERT_TRUE(WritePrivateProfileString("QUICKSLOT", "Q0_TYPE", "-1", file));
    ASSERT_TRUE(WritePrivateProfileString("QUICKSLOT", "Q0_INDEX", "12", file));
    ASSERT_TRUE(WritePrivateProfileString("Status", "LEFT", "300", file));
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file));  // the game's flush
    // New keys go to the end of their section and new sections to the end of the file, with no
    // blank lines added.
    EXPECT_EQ(Bytes("UI_Name(Server).ini"), "[QUICKSLOT]\r\nQ0_TYPE=-1\r\nQ0_INDEX=12\r\n[Status]\r\nLEFT=300\r\n");
    // Names match without regard to case. The defaults 7 and -5 differ from the stored values, so
    // a failed lookup shows.
    EXPECT_EQ(GetPrivateProfileInt("quickslot", "q0_type", 7, file), -1);
    EXPECT_EQ(GetPrivateProfileInt("QuickSlot", "Q0_Index", 7, file), 12);
    EXPECT_EQ(GetPrivateProfileInt("STATUS", "left", 7, file), 300);
    EXPECT_EQ(GetPrivateProfileInt("STATUS", "TOP", 7, file), 7);
    EXPECT_EQ(GetPrivateProfileInt("Missing", "LEFT", -5, file), -5);
    EXPECT_EQ(GetPrivateProfileInt("Status", "LEFT", -5, "NoSuchFile.ini"), -5);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "NoDir\\x.ini"));
}

TEST_F(ProfileTest, ReplacesInPlaceAndKeepsOtherLinesByteExact)
{
    // The input mixes CRLF with bare newlines, pads one key with spaces and ends without a
    // newline.
    Put("Layout.ini",
        "; saved by hand\r\n[STATUS]\r\nSTYLE=3\r\n Left = 10 \r\n\r\n[Inven]\nLEFT=5\n[Skill]\r\nTOP=1");
    // Finds the key as " Left = 10 " and writes "Left=20": the file's spelling of the key stays,
    // the spaces go.
    ASSERT_TRUE(WritePrivateProfileString("status", "LEFT", "20", "layout.INI"));
    // The new key lands after the section's last key, ahead of the blank line before [Inven].
    ASSERT_TRUE(WritePrivateProfileString("Status", "WIDTH", "100", "Layout.ini"));
    // TOP=1 has no line end, so it must get one first, or the new key would join it.
    ASSERT_TRUE(WritePrivateProfileString("SKILL", "LEFT", "2", "Layout.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Chat", "TOP", "-1", "Layout.ini"));
    EXPECT_EQ(Bytes("Layout.ini"),
              "; saved by hand\r\n[STATUS]\r\nSTYLE=3\r\nLeft=20\r\nWIDTH=100\r\n\r\n[Inven]\nLEFT=5\n"
              "[Skill]\r\nTOP=1\r\nLEFT=2\r\n[Chat]\r\nTOP=-1\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // no case twin made
}

TEST_F(ProfileTest, IntegersParseLikeWindows)
{
    struct Case {
        const char* value;
        int expected;
    };
    // Parsing stops at the first character that is not a digit, so "12px" gives 12. Text with no
    // digits, such as "-", gives the default 99, while "-0" is a real 0. Quotes are removed before
    // parsing.
    const Case cases[] = {
        {"42", 42}, {"  -1", -1}, {"+7", 7}, {"12px", 12}, {"-0", 0}, {"2147483647", 2147483647},
        {"abc", 99}, {"", 99}, {"-", 99}, {"\"5\"", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(WritePrivateProfileString("N", "V", c.value, "n.ini"));
        EXPECT_EQ(GetPrivateProfileInt("N", "V", 99, "n.ini"), c.expected);
    }
}

TEST_F(ProfileTest, StringsTrimQuoteTruncateAndDefault)
{
    // Blanks around a value are dropped unless quotes protect them. H holds two double-byte
    // characters: with size 4 there is room for 3 bytes, but the third would be half a character,
    // so 2 come back.
    Put("s.ini", "[S]\r\nA =  spaced value  \r\nQ=\"quoted \"\r\nH=\xC7\xD1\xB1\xDB\r\nE=\r\n");
    struct Case {
        const char* key;
        const char* def;
        DWORD size;
        std::string expected;
    };
    const Case cases[] = {
        {"a", "d", 256, "spaced value"},
        {"Q", "d", 256, "quoted "},
        {"H", "d", 256, "\xC7\xD1\xB1\xDB"},
        {"H", "d", 4, "\xC7\xD1"},  // cut to size - 1 without splitting a double-byte character
        {"A", "d", 5, "spac"},
        {"E", "d", 256, ""},         // present but empty: not the default
        {"Missing", "def  ", 256, "def"},
        {"Missing", nullptr, 256, ""},
        {"Missing", "default", 3, "de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Get("S", c.key, c.def, "s.ini", c.size), c.expected);
    }
    // Size 1 has room for the terminator alone; size 0 has room for nothing, and both return 0.
    char one = 'x';
    EXPECT_EQ(GetPrivateProfileString("S", "A", "d", &one, 1, "s.ini"), 0u);
    EXPECT_EQ(one, '\0');
    EXPECT_EQ(GetPrivateProfileString("S", "A", "d", &one, 0, "s.ini"), 0u);
}

TEST_F(ProfileTest, DoubleByteNamesCompareByWholeCharacters)
{
    // Two different section names whose trail bytes are 'a' and 'A'.
    ASSERT_TRUE(WritePrivateProfileString("\xB0\x61", "K", "1", "k.ini"));
    // Folding case byte by byte would find the first section here and replace its 1, and both
    // reads below would give 2.
    ASSERT_TRUE(WritePrivateProfileString("\xB0\x41", "K", "2", "k.ini"));
    EXPECT_EQ(GetPrivateProfileInt("\xB0\x61", "k", 0, "k.ini"), 1);
    EXPECT_EQ(GetPrivateProfileInt("\xB0\x41", "k", 0, "k.ini"), 2);
}

TEST_F(ProfileTest, ListsAndDeletes)
{
    Put("l.ini", "[One]\r\nA=1\r\nB=2\r\n[Two]\r\nC=3\r\n");
    // A null section lists the sections and a null key lists a section's keys, each name followed
    // by a null. The explicit lengths keep those nulls in the expected strings.
    EXPECT_EQ(Get(nullptr, nullptr, "", "l.ini"), std::string("One\0Two\0", 8));
    EXPECT_EQ(Get("one", nullptr, "", "l.ini"), std::string("A\0B\0", 4));
    EXPECT_EQ(Get("one", nullptr, "", "l.ini", 4), std::string("A\0", 2));  // cut: size - 2
    EXPECT_EQ(Get("None", nullptr, "", "l.ini"), "");

    // A null value deletes the key; a null key deletes the whole section.
    ASSERT_TRUE(WritePrivateProfileString("ONE", "a", nullptr, "l.ini"));
    EXPECT_EQ(Bytes("l.ini"), "[One]\r\nB=2\r\n[Two]\r\nC=3\r\n");
    ASSERT_TRUE(WritePrivateProfileString("one", nullptr, nullptr, "l.ini"));
    EXPECT_EQ(Bytes("l.ini"), "[Two]\r\nC=3\r\n");
    // Deleting from a file that does not exist succeeds and must not create it.
    EXPECT_TRUE(WritePrivateProfileString("Gone", nullptr, nullptr, "absent.ini"));
    EXPECT_FALSE(FileExists("absent.ini"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "K", "V", "l.ini"));
    EXPECT_TRUE(FlushPrivateProfile(nullptr));
}

}  // namespace
