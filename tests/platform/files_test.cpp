/*
 * Checks the file layer that maps game paths, written with backslashes and in any case, to the
 * real names on a case-sensitive disk. The fixture builds a small tree in a temporary folder and
 * flushes the path cache around each test, since that cache outlives a single test. Files made or
 * renamed through std::filesystem bypass the layer, and later lookups must notice them; the rest
 * goes through the layer's own read, write and directory functions. The last test splits bytes in
 * memory and needs no files.
 */
#include "platform/files.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Makes a file under its exact name, behind the layer's back (as an installer or another tool would).
void MakeRaw(const std::string& path, const std::string& content = "x")
{
    // A bare file name has an empty parent, and then there is no folder to make.
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the next lookup.
    std::ofstream(path, std::ios::binary) << content;
}

// Counts what lies directly in dir. A write that wrongly made a second file differing only in case
// would show up as 2.
size_t CountEntries(const std::string& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests reuse the same relative names in different temporary folders, so a listing left by
        // an earlier test could give wrong answers.
        FlushPathCache();
        MakeRaw("EffectData/Heal.dat");
        MakeRaw("Item/Item.lst");
        MakeRaw("MapData/Map01/Tile.BMP");
    }
    void TearDown() override { FlushPathCache(); }
    // Built before SetUp and destroyed after TearDown; the relative paths in SetUp and the tests
    // count on being resolved inside it.
    CTempDir m_dir{true};
};

TEST_F(FilesTest, ResolvesGamePathsCaseInsensitively)
{
    struct Case {
        const char* gamePath;
        // Expected even for a missing file: parts that are found take their real case, and from
        // the first missing part on the name stays as given, with forward slashes. So
        // effectdata\NoDir\X.dat gives EffectData/NoDir/X.dat.
        const char* real;
        bool bExists;
    };
    const Case cases[] = {
        {"EffectData\\Heal.dat", "EffectData/Heal.dat", true},
        {"effectdata\\HEAL.DAT", "EffectData/Heal.dat", true},
        {".\\EFFECTDATA\\heal.dat", "EffectData/Heal.dat", true},
        {"./Item/item.LST", "Item/Item.lst", true},
        {"mapdata\\map01\\tile.bmp", "MapData/Map01/Tile.BMP", true},
        {"MAPDATA\\\\Map01\\TILE.bmp", "MapData/Map01/Tile.BMP", true},
        {"item", "Item", true},
        {"EffectData\\Missing.dat", "EffectData/Missing.dat", false},
        {"effectdata\\NoDir\\X.dat", "EffectData/NoDir/X.dat", false},
        {"NoDir\\item.lst", "NoDir/item.lst", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gamePath);
        EXPECT_EQ(ResolvePath(c.gamePath), c.real);
        EXPECT_EQ(FileExists(c.gamePath), c.bExists);
    }
}

TEST_F(FilesTest, AbsolutePathsResolveToo)
{
    EXPECT_EQ(ResolvePath(m_dir.Path() + "\\effectdata\\heal.DAT"), m_dir / "EffectData/Heal.dat");
}

TEST_F(FilesTest, FileMadeAfterTheListingIsFoundOnTheMiss)
{
    ASSERT_TRUE(FileExists("effectdata\\heal.dat"));  // the folder is now listed
    // Asked before the file exists, so the test also catches a miss that is remembered for too
    // long.
    EXPECT_FALSE(FileExists("EFFECTDATA\\late.dat"));
    MakeRaw("EffectData/Late.DAT");
    EXPECT_EQ(ResolvePath("EFFECTDATA\\late.dat"), "EffectData/Late.DAT");
    EXPECT_TRUE(FileExists("effectdata\\LATE.dat"));
}

TEST_F(FilesTest, FileReplacedUnderAnotherCaseIsFoundAgain)
{
    ASSERT_EQ(ResolvePath("effectdata\\heal.dat"), "EffectData/Heal.dat");  // now cached
    std::filesystem::rename("EffectData/Heal.dat", "EffectData/HEAL.DAT");  // as an updater might
    // The cached name is no longer on disk, so a cached answer must be checked before it is
    // returned.
    EXPECT_EQ(ResolvePath("effectdata\\heal.dat"), "EffectData/HEAL.DAT");
    // Written under a spelling that differs from the renamed file; it must land in HEAL.DAT and
    // not beside it.
    ASSERT_TRUE(WriteWholeFile("EffectData\\Heal.dat", "v2", 2));
    EXPECT_EQ(CountEntries("EffectData"), 1u);
}

TEST_F(FilesTest, ExactNameWinsOverCaseVariants)
{
    // Needs a case-sensitive file system, as otherwise both calls would write one file.
    MakeRaw("Pair/a.txt", "lower");
    MakeRaw("Pair/A.txt", "upper");
    EXPECT_EQ(ResolvePath("pair\\a.txt"), "Pair/a.txt");
    EXPECT_EQ(ResolvePath("pair\\A.txt"), "Pair/A.txt");
    // 'A' (0x41) sorts before 'a' (0x61), so A.txt is the first candidate.
    EXPECT_EQ(ResolvePath("pair\\A.TXT"), "Pair/A.txt");  // no exact one: the first in order
}

TEST_F(FilesTest, TrailBytesOfDoubleByteNamesAreNotFolded)
{
    // 0xB0 0x61 and 0xB0 0x41 are two different characters whose trail bytes look like 'a' and 'A'.
    MakeRaw("\xB0\x61.dat");
    // Only the extension is folded here; 0x61 belongs to the character begun by 0xB0.
    EXPECT_EQ(ResolvePath("\xB0\x61.DAT"), "\xB0\x61.dat");
    EXPECT_FALSE(FileExists("\xB0\x41.dat"));
}

// Mixed line ends, 0x1A and a zero byte must all come back unchanged.
TEST_F(FilesTest, ReadAndWriteAreByteExact)
{
    const std::string bytes("line1\r\nline2\nline3\r\x1A\0tail\xFF", 25);
    ASSERT_TRUE(WriteWholeFile("Logs.txt", bytes.data(), bytes.size()));
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadWholeFile("LOGS.TXT", got));
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes);

    // Text mode writes the same bytes: nothing rewrites line ends.
    FILE* f = OpenGameFile("logs.txt", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("more\r\n", f);
    std::fclose(f);
    ASSERT_TRUE(AppendToFile("logs.TXT", "end\n", 4));
    ASSERT_TRUE(ReadWholeFile("Logs.txt", got));
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes + "more\r\nend\n");

    ASSERT_TRUE(WriteWholeFile("Empty.bin", "", 0));
    // An empty file is a success, and got must lose the contents of the previous read.
    ASSERT_TRUE(ReadWholeFile("empty.bin", got));
    EXPECT_TRUE(got.empty());
}

TEST_F(FilesTest, WritingUnderAnotherCaseReplacesTheExistingFile)
{
    ASSERT_TRUE(WriteWholeFile("EFFECTDATA\\HEAL.DAT", "new", 3));
    EXPECT_EQ(CountEntries("EffectData"), 1u);
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadWholeFile("EffectData/Heal.dat", got));
    EXPECT_EQ(std::string(got.begin(), got.end()), "new");
}

TEST_F(FilesTest, ReadFailures)
{
    // Filled beforehand, so that the check below proves a failed read empties the vector.
    std::vector<uint8_t> got{1, 2, 3};
    EXPECT_FALSE(ReadWholeFile("Nothing.dat", got));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(ReadWholeFile("effectdata", got));  // a directory is not a file
    EXPECT_EQ(OpenGameFile("Nothing.dat", "rb"), nullptr);
    EXPECT_EQ(OpenGameFile("Item\\Item.lst", nullptr), nullptr);
}

TEST_F(FilesTest, CreatesDirectories)
{
    EXPECT_TRUE(CreateGameDirectory("ScreenShot"));
    EXPECT_TRUE(std::filesystem::is_directory("ScreenShot"));
    // An existing directory counts as success, and the trailing backslash is accepted.
    EXPECT_TRUE(CreateGameDirectory("SCREENSHOT\\"));  // exists already, under another case
    ASSERT_TRUE(WriteWholeFile("screenshot\\Shot0001.bmp", "BM", 2));
    EXPECT_TRUE(std::filesystem::exists("ScreenShot/Shot0001.bmp"));
    // Only the last part is created; a missing parent makes the call fail.
    EXPECT_FALSE(CreateGameDirectory("NoParent\\Child"));
    EXPECT_FALSE(CreateGameDirectory("item\\item.lst"));  // a file is in the way
    EXPECT_FALSE(CreateGameDirectory(""));
}

// A line feed ends a line instead of separating two, so "one\r\ntwo\n" gives two lines and no
// empty third. Zero bytes are ordinary content.
TEST(SplitFileLines, LinesEndAtTheirLineFeedWithoutTheCarriageReturn)
{
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } kCases[] = {
        {"", {}},
        {"one\r\ntwo\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},              // the last line needs no line feed
        {"\n\r\n", {"", ""}},                     // empty lines stay
        {"a\rb\r", {"a\rb"}},                     // only the CR before the end goes
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SplitFileLines(std::vector<uint8_t>(c.text.begin(), c.text.end())), c.lines) << c.text;
}

}  // namespace
