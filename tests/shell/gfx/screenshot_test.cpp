// Screenshots in a temporary folder: the day's numbering, the BMP bytes, the pixel conversion
// with its marker bit, and that "saved" is told only for a written file.

#include "shell/gfx/ScreenShot.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "shell/config/messagetable.h"
#include "tests/shell/gfx/graphics_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Record is a plain function with no test object to write to, so the lines it receives are kept at
// file scope. SetUp empties the list, otherwise the size checks would count lines from an earlier
// test.
std::vector<std::string> g_reports;
// Checks the colour on each call, so a test that compares only the text still fails on a wrong
// colour.
void Record(const char* pszLine, COLORREF crColor)
{
    g_reports.push_back(pszLine);
    EXPECT_EQ(crColor, 0x00FF06u);
}

// Reads little-endian, lowest byte first: 36 00 00 00 gives 54. There is no bounds check, so the
// caller must assert the file size first.
uint32_t U32(const std::vector<uint8_t>& v, size_t at)
{
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}
uint32_t U16(const std::vector<uint8_t>& v, size_t at) { return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8; }

// The clock and the report callback are global, so SetUp installs them and TearDown takes them
// back out. The fixed date 7 March 2026 is what makes the prefix 20260307_ predictable.
class ScreenShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SYSTEMTIME st{};
        st.wYear = 2026;
        st.wMonth = 3;
        st.wDay = 7;
        SetTestClock(5000);
        SetTestLocalTime(st);
        g_reports.clear();
        SetScreenShotReport(Record);
    }
    void TearDown() override
    {
        m_gfx.Close();
        SetScreenShotReport(nullptr);
        ClearTestClock();
    }
    // An empty file is enough to occupy a number. The ScreenShot folder must already exist, and a
    // failed ASSERT here leaves only Touch, not the calling test.
    void Touch(int n)
    {
        char sz[64];
        std::snprintf(sz, sizeof sz, "ScreenShot/20260307_%03d.bmp", n);
        std::FILE* f = std::fopen(sz, "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
};

TEST_F(ScreenShotTest, FirstFreeNumberOfTheDay)
{
    std::filesystem::create_directory("ScreenShot");
    EXPECT_EQ(NextScreenShotPath(), "./ScreenShot/20260307_001.bmp");
    Touch(1);
    Touch(2);
    EXPECT_EQ(NextScreenShotPath(), "./ScreenShot/20260307_003.bmp");
    // With 001 gone and 002 still there, the answer is 001: gaps are filled, rather than counting
    // on from the highest number.
    std::filesystem::remove("ScreenShot/20260307_001.bmp");
    EXPECT_EQ(NextScreenShotPath(), "./ScreenShot/20260307_001.bmp");
    for (int n = 1; n <= 998; ++n) Touch(n);
    EXPECT_EQ(NextScreenShotPath(), "./ScreenShot/20260307_999.bmp");
    Touch(999);
    // Once 999 is taken, an empty string means that no number is left.
    EXPECT_EQ(NextScreenShotPath(), "");
}

TEST_F(ScreenShotTest, SavesTheFrontAsABmpAndTellsThePlayer)
{
    ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5));
    m_gfx.ClearBack(0xFFFF);
    ASSERT_EQ(m_gfx.m_pGraphics->Present(), 1);
    // A table that already exists is used and left in place; only one made here is released, after
    // the message has been compared.
    const bool bOwnTable = !g_pMessageTable;
    if (bOwnTable) {
        ASSERT_TRUE(InitMessageTable());
    }
    CScreenShot shot;
    ASSERT_EQ(shot.SaveScreenShot(), S_OK);
    EXPECT_STREQ(g_szScreenShotName, "20260307_001.bmp");
    ASSERT_EQ(g_reports.size(), 1u);
    // "스크린 샷(%s)을 저장했습니다." with the name
    EXPECT_EQ(g_reports[0], "\xBD\xBA\xC5\xA9\xB8\xB0 \xBC\xA6(20260307_001.bmp)\xC0\xBB "
                            "\xC0\xFA\xC0\xE5\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.");
    if (bOwnTable) ReleaseMessageTable();
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadWholeFile("ScreenShot/20260307_001.bmp", file));
    // 54 is the 14-byte file header plus the 40-byte info header. A row is 1024 * 3 = 3072 bytes,
    // already a multiple of 4, so no padding is added.
    ASSERT_EQ(file.size(), 54u + 1024u * 768u * 3u);
    // The first value, 19778, is 0x4D42, the letters "BM" read as a little-endian word.
    const struct {
        size_t at, size;
        uint32_t value;
    } header[] = {{0, 2, 19778},         {2, 4, 54 + 1024 * 768 * 3}, {6, 4, 0},    {10, 4, 54}, {14, 4, 40},
                  {18, 4, 1024},         {22, 4, 768},                {26, 2, 1},    {28, 2, 24}, {30, 4, 0},
                  {34, 4, 1024 * 768 * 3}, {38, 4, 3780},             {42, 4, 3780}, {46, 4, 0},  {50, 4, 0}};
    for (const auto& h : header)
        EXPECT_EQ(h.size == 2 ? U16(file, h.at) : U32(file, h.at), h.value) << "offset " << h.at;
    // White 5-6-5 pixels: 0xF8 or 0xF9 for blue and red, 0xFC or 0xFD for green, the low bit the
    // same marker in all three.
    for (size_t i = 54; i < 54 + 3 * 64; i += 3) {
        const int bit = file[i] & 1;
        EXPECT_EQ(file[i], 0xF8 | bit);
        EXPECT_EQ(file[i + 1], 0xFC | bit);
        EXPECT_EQ(file[i + 2], 0xF8 | bit);
    }
    // The first file is still on disk, so the same day's next save moves on to 002.
    ASSERT_EQ(shot.SaveScreenShot(), S_OK);
    EXPECT_STREQ(g_szScreenShotName, "20260307_002.bmp");
}

TEST_F(ScreenShotTest, NothingToldWhenNothingWasWritten)
{
    ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5));
    {
        // A file where the folder should be: the folder can't be made, so the write fails.
        std::FILE* f = std::fopen("ScreenShot", "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        CScreenShot shot;
        EXPECT_EQ(shot.SaveScreenShot(), E_FAIL);
        EXPECT_TRUE(g_reports.empty());
        EXPECT_STREQ(g_szScreenShotName, "");
        // The plain file has to go, or the next block could not have a folder of the same name.
        std::filesystem::remove("ScreenShot");
    }
    {
        CScreenShot shot;  // makes the folder
        for (int n = 1; n <= SCREENSHOT_MAX_NUMBER; ++n) Touch(n);
        EXPECT_EQ(shot.SaveScreenShot(), E_FAIL);  // the 1000th of the day
        EXPECT_TRUE(g_reports.empty());
        EXPECT_STREQ(g_szScreenShotName, "");
    }
    {
        // No device: the capture fails first.
        CGraphics* saved = g_pGraphics;
        // The check below is an EXPECT, so a failure still reaches the line that restores the
        // pointer before TearDown closes the graphics.
        g_pGraphics = nullptr;
        CScreenShot shot;
        EXPECT_TRUE(FAILED(shot.SaveScreenShot()));
        g_pGraphics = saved;
    }
}

TEST(ScreenShotPixels, MarkerBits)
{
    // 5-5-5: alternating from pixel to pixel, holding over every tenth pixel.
    std::vector<WORD> row(30, 0x7FFF);
    std::vector<BYTE> out(row.size() * 3);
    ConvertScreenShotRow(row.data(), int(row.size()), false, 0, out.data());
    std::string bits;
    for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(out[i * 3] & 0xFE, 0xF8);
        EXPECT_EQ(out[i * 3 + 1] & 0xFE, 0xF8);
        EXPECT_EQ(out[i * 3 + 2] & 0xFE, 0xF8);
        bits += char('0' + (out[i * 3] & 1));
    }
    // The bit flips from pixel to pixel but repeats across each ten: pixels 9 and 10 are both 1,
    // 19 and 20 both 0. Thirty pixels cover both kinds of repeat.
    EXPECT_EQ(bits, "010101010110101010100101010101");
    // 5-6-5 channels.
    const WORD p = 0x8410;  // red 16, green 32, blue 16
    BYTE px[3];
    ConvertScreenShotRow(&p, 1, true, 0, px);
    EXPECT_EQ(px[0] & 0xFE, 0x80);
    EXPECT_EQ(px[1] & 0xFE, 0x80);
    EXPECT_EQ(px[2] & 0xFE, 0x80);
}

}  // namespace
