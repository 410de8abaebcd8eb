// The ".dat" image: parsing with its checks, the run decoder's rules, and LoadImage on a real
// device in both display formats.

#include "shell/gfx/Image.h"

#include "platform/files.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tools/writers/binwriter.h"
#include "tools/writers/dat_writer.h"

#include <cstring>

namespace {

// Fills the target and its guards before decoding. No case produces this value, so finding it
// afterwards proves that the word was not written.
constexpr WORD kUntouched = 0xAAAA;

struct DecodeCase {
    const char* name;
    int width, height;
    // 0x00C0, n passes over n pixels and 0x00C1, n is followed by n literal pixels. In the first
    // case the leading 5 counts the words after it, 0x00C0, 3 moves to column 3, and 0x00C1, 1,
    // 0x7C00 writes red there.
    std::vector<WORD> runs;
    PixelRule rule;
    // A 0 does not mean that the target was left alone: the row that is wider than its image
    // returns 0 after writing 1 and 2.
    int expected;  // DecodeRle's result
    std::vector<WORD> pixels;  // the whole 4 x 2 target afterwards, row by row
};

// Builds the rule for one case. wOr is set in each literal, so 0x1234 with 0x8000 becomes 0x9234.
// With bSkip, passed-over pixels are written as wSkip instead of keeping what the target held.
PixelRule Rule(bool b565, WORD wOr = 0, bool bSkip = false, WORD wSkip = 0)
{
    PixelRule r;
    r.bConvert565 = b565;
    r.wOr = wOr;
    r.bWriteSkip = bSkip;
    r.wSkip = wSkip;
    return r;
}

constexpr WORD U = kUntouched;

// Three limits are easy to confuse here. A row is cut at the image's width of 2 although the
// target has room for 4. A literal run that claims more words than remain writes nothing, not even
// the two that are there. A skip run of 60000 stops at the end of its own row, so the second row
// stays untouched.
const DecodeCase kDecodes[] = {
    {"three transparent then pure red, 5-5-5", 4, 1, {5, 0x00C0, 3, 0x00C1, 1, 0x7C00}, Rule(false), 1,
     {U, U, U, 0x7C00, U, U, U, U}},
    {"three transparent then pure red, 5-6-5", 4, 1, {5, 0x00C0, 3, 0x00C1, 1, 0x7C00}, Rule(true), 1,
     {U, U, U, 0xF800, U, U, U, U}},
    {"literal run of 3 writes all three", 4, 1, {6, 0x00C1, 3, 1, 2, 3, 0x00C0, 1}, Rule(false), 1,
     {1, 2, 3, U, U, U, U, U}},
    {"texture rule: literal gets the alpha bit, skip the key", 4, 1, {6, 0x00C1, 2, 0x1234, 0x0001, 0x00C0, 2},
     Rule(false, 0x8000, true, 0x0000), 1, {0x9234, 0x8001, 0, 0, U, U, U, U}},
    {"stray word passed over without counting", 4, 1, {4, 0x7777, 0x00C1, 2, 5, 6, 0x00C0, 2}, Rule(false), 0,
     {5, 6, U, U, U, U, U, U}},
    {"two rows, each at the start of its target row", 4, 2, {4, 0x00C1, 2, 9, 8, 0x00C0, 2, 4, 0x00C0, 2, 0x00C1, 2, 7, 6},
     Rule(false), 0, {9, 8, U, U, U, U, 7, 6}},
    {"row wider than the image is cut at its width", 2, 1, {6, 0x00C1, 4, 1, 2, 3, 4}, Rule(false), 0,
     {1, 2, U, U, U, U, U, U}},
    {"literal run beyond the data stops", 4, 2, {6, 0x00C1, 4, 1, 2}, Rule(false), 0, {U, U, U, U, U, U, U, U}},
    {"rows missing from the data", 4, 2, {6, 0x00C1, 4, 1, 2, 3, 4}, Rule(false), 0, {1, 2, 3, 4, U, U, U, U}},
    {"skip run longer than the row writes only inside it", 4, 1, {2, 0x00C0, 60000}, Rule(false, 0, true, 0x1111), 0,
     {0x1111, 0x1111, 0x1111, 0x1111, U, U, U, U}},
    {"empty data", 4, 1, {}, Rule(false), 0, {U, U, U, U, U, U, U, U}},
};

TEST(DatImage, DecodeRuns)
{
    for (const DecodeCase& c : kDecodes) {
        SCOPED_TRACE(c.name);
        // The target is 4 x 2 words inside a guarded buffer.
        std::vector<WORD> buf(4 * 2 + 8, kUntouched);
        // The pitch of 8 is in bytes, which is four WORDs. The target starts at word 4 of 16,
        // leaving four guard words on either side.
        PixelTarget t{reinterpret_cast<BYTE*>(buf.data() + 4), 8, 4, 2};
        // For the empty case data() may be null, so the decoder has to go by the count of 0 and
        // not read through the pointer.
        EXPECT_EQ(DecodeRle(c.runs.data(), c.runs.size(), c.width, c.height, t, c.rule), c.expected);
        EXPECT_EQ(std::vector<WORD>(buf.begin() + 4, buf.begin() + 12), c.pixels);
        // Words 4 to 11 were compared above. These eight lie just before and just after the
        // target, so a write that overruns either end shows up here.
        for (int i : {0, 1, 2, 3, 12, 13, 14, 15}) EXPECT_EQ(buf[size_t(i)], kUntouched) << "guard " << i;
    }
}

// Red and green move up by one bit and blue stays. Green has five bits in the source and six in
// the result, and its new low bit is 0, which is why 0x03E0 gives 0x07C0 and not 0x07E0.
TEST(DatImage, KeyAndPixelConversion)
{
    EXPECT_EQ(ConvertTo565(0x001F), 0x001F);  // pure blue
    EXPECT_EQ(ConvertTo565(0x03E0), 0x07C0);  // pure green
    EXPECT_EQ(ConvertTo565(0x7C00), 0xF800);  // pure red
    EXPECT_EQ(ConvertTo565(0xFC00), 0xF800);  // bit 15 dropped
}

// Writes the file layout by hand: width, height, count of run words, the words themselves, then
// the key. The count n and the number of words really written are separate arguments, so that a
// header can disagree with its file.
std::vector<uint8_t> Header(int32_t w, int32_t h, int32_t n, size_t nPayloadWords, bool bKey)
{
    CBinWriter wr;
    wr.I32(w);
    wr.I32(h);
    wr.I32(n);
    for (size_t i = 0; i < nPayloadWords; ++i) wr.U16(0);
    if (bKey) wr.U16(0x1F);
    return wr.Take();
}

TEST(DatImage, ParseChecksTheHeaderAgainstTheFile)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
    };
    std::vector<uint8_t> garbage(300);
    // A fixed pattern keeps the case repeatable. Its first four bytes are 11, 48, 85 and 122,
    // which as a width lie far beyond the 100000 that the table also refuses.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    // The run words are all zero even where 1 is expected, so parsing checks sizes and counts but
    // does not judge the runs. There must be at least one word for each row: three words do for
    // three rows, while four words for DAT_MAX_SIDE rows are refused.
    const Case cases[] = {
        {"consistent", Header(2, 1, 3, 3, true), 1},
        {"no run words, not even the row's count", Header(2, 1, 0, 0, true), 0},
        {"one word for each row is enough to be read", Header(2, 3, 3, 3, true), 1},
        {"the largest picture with four words", Header(DAT_MAX_SIDE, DAT_MAX_SIDE, 4, 4, true), 0},
        {"key missing", Header(2, 1, 3, 3, false), 0},
        {"fewer words than counted", Header(2, 1, 100, 3, true), 0},
        {"negative word count", Header(2, 1, -1, 3, true), 0},
        {"zero width", Header(0, 1, 0, 0, true), 0},
        {"negative height", Header(2, -4, 0, 0, true), 0},
        {"huge size", Header(100000, 2, 0, 0, true), 0},
        {"truncated header", std::vector<uint8_t>{1, 0, 0, 0, 1, 0}, 0},
        {"empty file", {}, 0},
        {"garbage", garbage, 0},
    };
    for (const Case& c : cases) {
        DatImage img;
        EXPECT_EQ(ParseDatImage(c.bytes.data(), c.bytes.size(), &img), c.expected) << c.name;
    }
    DatImage img;
    std::vector<uint8_t> ok = Header(2, 1, 3, 3, true);
    ASSERT_EQ(ParseDatImage(ok.data(), ok.size(), &img), 1);
    EXPECT_EQ(img.nWidth, 2);
    EXPECT_EQ(img.nHeight, 1);
    EXPECT_EQ(img.runs.size(), 3u);
    // Header puts 0x1F behind the three run words, so this also shows that the key is read from
    // the right offset.
    EXPECT_EQ(img.wKey, 0x1F);
}

// Take returns null when the texture is granted and something else when it is refused. The budget
// is a running total of pixels: 4096 x 4096 is 16777216, and four textures of 2048 x 2048 reach
// the same sum, after which even 2048 x 1 is refused.
TEST(DatImage, TextureBudgetOfOneFile)
{
    struct Take {
        int64_t width, height;
        size_t words;
        bool granted;
    };
    struct Case {
        const char* name;
        std::vector<Take> takes;
    };
    const int64_t kSide = DAT_MAX_SIDE;
    // A refused request costs nothing: 64 x 64 is still granted after one that was too large, and
    // 8 x 8 passes with 8 words after failing with 7, one short of its rows. The sizes just over
    // DAT_MAX_SIDE come with enough words, so that the side alone is what refuses them.
    const Case cases[] = {
        {"sizes out of range", {{0, 4, 4, false}, {4, -1, 4, false}, {kSide + 1, 1, 1, false}, {1, kSide + 1, kSide + 1, false}}},
        {"run data short of its rows", {{8, 8, 7, false}, {8, 8, 8, true}}},
        {"the whole budget in one texture, then nothing", {{4096, 4096, 4096, true}, {1, 1, 1, false}}},
        {"one texture larger than the budget", {{kSide, kSide, size_t(kSide), false}, {64, 64, 64, true}}},
        {"many small ones up to the budget", {{2048, 2048, 2048, true}, {2048, 2048, 2048, true}, {2048, 2048, 2048, true},
                                              {2048, 2048, 2048, true}, {2048, 1, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since the takes within a case add up.
        CTextureBudget budget;
        for (const Take& t : c.takes)
            EXPECT_EQ(budget.Take(t.width, t.height, t.words) == nullptr, t.granted) << t.width << " x " << t.height;
    }
}

TEST(DatImage, WriterRoundTrip)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{300, 200}}) {
        DatPicture pic = MakeTestCard(w, h, 0x001F);
        std::vector<uint8_t> bytes = BuildDatImage(pic);
        DatImage img;
        ASSERT_EQ(ParseDatImage(bytes.data(), bytes.size(), &img), 1);
        EXPECT_EQ(img.wKey, 0x001F);
        // The buffer starts out filled with the key, so pixels that the decoder passes over
        // compare equal to the key-coloured pixels of the picture.
        std::vector<WORD> out(size_t(w) * size_t(h), 0x001F);
        // Rows are packed without padding: a width of 37 gives a pitch of 74 bytes.
        PixelTarget t{reinterpret_cast<BYTE*>(out.data()), long(w) * 2, w, h};
        EXPECT_EQ(DecodeRle(img.runs.data(), img.runs.size(), w, h, t, PixelRule{}), 1);
        EXPECT_EQ(out, pic.pixels) << w << " x " << h;
    }
}

class ImageLoadTest : public ::testing::TestWithParam<EPixelFormat> {
protected:
    void SetUp() override { ASSERT_TRUE(m_gfx.Open(GetParam())); }
    void TearDown() override { m_gfx.Close(); }
    CGraphics& G() { return *m_gfx.m_pGraphics; }
    // Constructed before SetUp opens the device, so the tests can write and load files by bare
    // name. As it is declared ahead of m_gfx, it is also destroyed after it.
    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
};

INSTANTIATE_TEST_SUITE_P(Formats, ImageLoadTest, ::testing::Values(EPixelFormat::R5G6B5, EPixelFormat::X1R5G5B5),
                         [](const auto& info) { return info.param == EPixelFormat::R5G6B5 ? "565" : "555"; });

TEST_P(ImageLoadTest, LoadsIntoANewSurface)
{
    DatPicture pic;
    pic.width = 4;
    pic.height = 2;
    pic.key = 0x03E0;  // pure green
    pic.pixels = {0x03E0, 0x03E0, 0x03E0, 0x7C00, 0x001F, 0x7FFF, 0x03E0, 0x0421};
    ASSERT_TRUE(WriteDatImage("pic.dat", pic));
    IDirectDrawSurface7* s = nullptr;
    int w = 0, h = 0;
    // The file was written as "pic.dat", so this also checks that the lookup ignores case.
    ASSERT_EQ(G().LoadImage("PIC.DAT", &s, &w, &h, 1, 1), 1);
    ASSERT_NE(s, nullptr);
    // The caller owns the surface that LoadImage hands back, so it goes to the fixture to be
    // released.
    m_gfx.m_owned.emplace_back(s);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    const bool b565 = G().Is565();
    auto conv = [&](WORD p) { return b565 ? ConvertTo565(p) : p; };
    // Skipped pixels stay black on a new surface; literals are converted on 5-6-5.
    EXPECT_EQ(GraphicsFixture::Pixels(s), (std::vector<WORD>{0, 0, 0, conv(0x7C00), conv(0x001F), conv(0x7FFF), 0,
                                                             conv(0x0421)}));
    DDCOLORKEY key{};
    ASSERT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // The key goes through the same conversion as the pixels. It is therefore 0x07C0 on 5-6-5, not
    // the 0x07E0 that matching full green would give.
    EXPECT_EQ(key.dwColorSpaceLowValue, b565 ? 0x07C0u : 0x03E0u);
    // Loading again releases the old surface and makes a new one.
    IDirectDrawSurface7* again = nullptr;
    // Here the pointer starts out null, so a second surface is made beside the first and both need
    // an owner. Null is accepted for the width and height.
    ASSERT_EQ(G().LoadImage("pic.dat", &again, nullptr, nullptr, 1, 0), 1);
    m_gfx.m_owned.emplace_back(again);
}

TEST_P(ImageLoadTest, ExistingSurfaceIsWrittenWithinItsSize)
{
    ASSERT_TRUE(WriteDatImage("card.dat", MakeTestCard(64, 32, 0)));
    // The picture is 64 x 32 and the surface only 16 x 8, so most of the picture has no place to
    // go. The 0x1111 fill makes a written pixel recognisable.
    IDirectDrawSurface7* s = m_gfx.MakeSurface(16, 8, [](int, int) { return 0x1111; });
    IDirectDrawSurface7* target = s;
    ASSERT_EQ(G().LoadImage("card.dat", &target, nullptr, nullptr, 0, 1), 1);
    EXPECT_EQ(target, s);
    const std::vector<WORD> px = GraphicsFixture::Pixels(s);
    EXPECT_NE(px[1], 0x1111);  // the card's top border arrived, cut to the surface
    // With the create flag at 0 there must be a surface to write to, so a null one is a failure.
    IDirectDrawSurface7* none = nullptr;
    EXPECT_EQ(G().LoadImage("card.dat", &none, nullptr, nullptr, 0, 1), 0);
}

TEST_P(ImageLoadTest, BadFilesCreateNothing)
{
    // The header counts 500 run words but only 10 follow.
    std::vector<uint8_t> shortFile = Header(8, 8, 500, 10, true);
    ASSERT_TRUE(WriteWholeFile("short.dat", shortFile.data(), shortFile.size()));
    std::vector<uint8_t> garbage(64, 0xEE);
    ASSERT_TRUE(WriteWholeFile("garbage.dat", garbage.data(), garbage.size()));
    for (const char* name : {"missing.dat", "short.dat", "garbage.dat"}) {
        IDirectDrawSurface7* s = nullptr;
        // A value that no picture can have, which shows that a failed load leaves the caller's
        // width alone.
        int w = -1;
        EXPECT_EQ(G().LoadImage(name, &s, &w, nullptr, 1, 1), 0) << name;
        EXPECT_EQ(s, nullptr) << name;
        EXPECT_EQ(w, -1) << name;
    }
    // Runs that do not add up (a stray word, a literal run of 9 with one pixel left) are drawn
    // as far as they go, inside the surface.
    CBinWriter wr;
    // A 4 x 3 picture with 5 run words passes the parser, which asks for one word for each row.
    // The load then returns 1, although a literal run beyond the data makes DecodeRle return 0:
    // bad runs spoil the picture, not the load.
    wr.I32(4);
    wr.I32(3);
    wr.I32(5);
    for (WORD v : {4, 7, 0x00C1, 9, 0x7C00}) wr.U16(v);
    wr.U16(0);
    const std::vector<uint8_t> bad = wr.Take();
    ASSERT_TRUE(WriteWholeFile("runs.dat", bad.data(), bad.size()));
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(G().LoadImage("runs.dat", &s, nullptr, nullptr, 1, 1), 1);
    if (s) m_gfx.m_owned.emplace_back(s);
}

// A surface that cannot be locked once made (a mode switch under way) is let go again: 0 means
// nothing was made, and the cursor, which loads its picture so, keeps nothing behind.
TEST_P(ImageLoadTest, ALockThatFailsLeavesNoSurface)
{
    ASSERT_TRUE(WriteDatImage("card.dat", MakeTestCard(16, 8, 0)));
    ASSERT_TRUE(WriteInterfaceSample(m_dir.Path()));
    IDirectDraw7* dd = G().GetDirectDraw();
    IDirectDrawSurface7* held = G().CreateSurface(4, 4, 1);
    ASSERT_NE(held, nullptr);
    const size_t before = dd->SurfaceCount();
    dd->LoseNewSurfaces(true);
    // With the create flag the surface passed in is released, so held must not be used after this
    // call. That is why it was not given to m_owned.
    IDirectDrawSurface7* s = held;
    EXPECT_EQ(G().LoadImage("card.dat", &s, nullptr, nullptr, 1, 1), 0);
    EXPECT_EQ(s, nullptr);
    // The count in before includes held. Creating a surface and letting it go cancel out, which
    // leaves one fewer.
    EXPECT_EQ(dd->SurfaceCount(), before - 1);  // the one held was released, the new one let go
    {
        CMouse mouse;
        EXPECT_EQ(dd->SurfaceCount(), before - 1);
    }
    // Switched back so that the surface made next can be locked.
    dd->LoseNewSurfaces(false);
    // Without the create flag the caller's surface is only written, and stays the caller's.
    IDirectDrawSurface7* own = G().CreateSurface(16, 8, 1);
    ASSERT_NE(own, nullptr);
    m_gfx.m_owned.emplace_back(own);
    // The loss makes the lock fail on a surface that the caller owns. The load returns 0 but keeps
    // the pointer, and the same call succeeds once the surface is restored.
    own->ForceLost();
    IDirectDrawSurface7* p = own;
    EXPECT_EQ(G().LoadImage("card.dat", &p, nullptr, nullptr, 0, 1), 0);
    EXPECT_EQ(p, own);
    own->Restore();
    EXPECT_EQ(G().LoadImage("card.dat", &p, nullptr, nullptr, 0, 1), 1);
}

}  // namespace
