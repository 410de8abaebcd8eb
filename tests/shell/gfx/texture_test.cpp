// The texture loaders on a real device, on both texture paths: the A1R5G5B5 texture helper's
// (literals get the alpha bit, keyed pixels keep the key) and the small-texture path's 16-bit
// texture without alpha (5-6-5 on this device: literals and keys converted).

#include "shell/gfx/Image.h"

#include "platform/files.h"
#include "shell/gfx/ScreenShot.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tools/writers/dat_writer.h"

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

namespace {

// One row: literal 0x1234 and pure green, then two transparent pixels.
const std::vector<WORD> kRuns = {6, RLE_LITERAL, 2, 0x1234, 0x03E0, RLE_SKIP, 2};

class TextureTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
        ASSERT_NE(G().GetDevice(), nullptr);
        G().m_bySmallTexture = Small() ? 1 : 0;
    }
    void TearDown() override
    {
        for (IDirectDrawSurface7* t : m_textures)
            if (t) t->Release();
        m_gfx.Close();
    }
    CGraphics& G() { return *m_gfx.m_pGraphics; }
    bool Small() const { return GetParam(); }
    // The small path writes 5-6-5; the texture helper keeps X1R5G5B5 with the alpha bit.
    WORD Conv(WORD p) const { return Small() ? ConvertTo565(p) : p; }
    WORD Lit(WORD p) const { return Small() ? ConvertTo565(p) : WORD(p | 0x8000); }
    IDirectDrawSurface7** Slot()
    {
        m_textures.push_back(nullptr);
        return &m_textures.back();
    }
    static WORD Key(IDirectDrawSurface7* t)
    {
        DDCOLORKEY key{0xDEAD, 0xDEAD};
        t->GetColorKey(DDCKEY_SRCBLT, &key);
        return WORD(key.dwColorSpaceLowValue);
    }
    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
    std::deque<IDirectDrawSurface7*> m_textures;  // slots stay put as more are added
};

INSTANTIATE_TEST_SUITE_P(Paths, TextureTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SmallTexture" : "TextureHelper"; });

TEST_P(TextureTest, DatFileKeyedPixelsHoldTheKey)
{
    DatPicture pic;
    pic.width = 4;
    pic.height = 2;
    pic.key = 0x03E0;  // pure green; bit 15 clear, so alpha 0 on the helper's texture
    pic.pixels = {0x1234, 0x7C00, 0x03E0, 0x03E0, 0x03E0, 0x001F, 0x7FFF, 0x03E0};
    ASSERT_TRUE(WriteDatImage("tex.dat", pic));
    IDirectDrawSurface7** pp = Slot();
    int w = 0, h = 0;
    ASSERT_EQ(G().LoadTexture("TEX.dat", pp, &w, &h), 1);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    const WORD key = Conv(0x03E0);
    EXPECT_EQ(GraphicsFixture::Pixels(*pp), (std::vector<WORD>{Lit(0x1234), Lit(0x7C00), key, key, key, Lit(0x001F),
                                                                Lit(0x7FFF), key}));
    EXPECT_EQ(Key(*pp), key);

    // The keyed loader reads the same file through the run-data path.
    IDirectDrawSurface7** pk = Slot();
    ASSERT_EQ(G().LoadKeyedTexture("tex.dat", pk), 1);
    EXPECT_EQ(GraphicsFixture::Pixels(*pk), GraphicsFixture::Pixels(*pp));
    EXPECT_EQ(Key(*pk), key);
}

TEST_P(TextureTest, PixelsFromRunsAndRawWords)
{
    // Run data with the key flag: skipped pixels stay 0 (transparent black) and 0 is the key.
    IDirectDrawSurface7** pRun = Slot();
    ASSERT_EQ(G().CreateTextureFromPixels(kRuns.data(), kRuns.size(), 4, 1, pRun, 1, 1), 1);
    EXPECT_EQ(GraphicsFixture::Pixels(*pRun), (std::vector<WORD>{Lit(0x1234), Lit(0x03E0), 0, 0}));
    EXPECT_EQ(Key(*pRun), 0);

    // Raw words carry their own alpha bit on the helper's texture; the small path converts them.
    const std::vector<WORD> raw = {0x1234, 0x8001, 0x7FFF, 0x0000};
    IDirectDrawSurface7** pRaw = Slot();
    ASSERT_EQ(G().CreateTextureFromPixels(raw.data(), raw.size(), 2, 2, pRaw, 0, 0), 1);
    EXPECT_EQ(GraphicsFixture::Pixels(*pRaw), (std::vector<WORD>{Conv(0x1234), Conv(0x8001), Conv(0x7FFF), 0}));
    EXPECT_EQ(Key(*pRaw), 0xDEAD);  // no key asked for

    // Fewer raw words than the size needs: refused, nothing made.
    IDirectDrawSurface7** pShort = Slot();
    EXPECT_EQ(G().CreateTextureFromPixels(raw.data(), 3, 2, 2, pShort, 0, 0), 0);
    EXPECT_EQ(*pShort, nullptr);

    // Run data filled with the caller's key, converted in place on the small path.
    WORD wKey = 0x03E0;
    IDirectDrawSurface7** pRle = Slot();
    ASSERT_EQ(G().CreateTextureFromRle(kRuns.data(), kRuns.size(), 4, 1, pRle, &wKey), 1);
    EXPECT_EQ(wKey, Conv(0x03E0));
    EXPECT_EQ(GraphicsFixture::Pixels(*pRle), (std::vector<WORD>{Lit(0x1234), Lit(0x03E0), wKey, wKey}));
    EXPECT_EQ(Key(*pRle), wKey);
}

TEST_P(TextureTest, FailuresAreReportedAndLeaveNoTexture)
{
    ASSERT_TRUE(WriteDatImage("tex.dat", MakeTestCard(8, 8, 0)));
    IDirectDrawSurface7** pp = Slot();
    EXPECT_EQ(G().LoadKeyedTexture("missing.dat", pp), 0);
    EXPECT_EQ(G().LoadTexture("missing.dat", pp, nullptr, nullptr), 0);
    EXPECT_EQ(*pp, nullptr);
    // Without a device no texture can be made: the keyed loader says so too.
    IDirect3DDevice7* pDevice = G().m_pDevice;
    G().m_pDevice = nullptr;
    EXPECT_EQ(G().LoadKeyedTexture("tex.dat", pp), 0);
    EXPECT_EQ(G().LoadTexture("tex.dat", pp, nullptr, nullptr), 0);
    EXPECT_EQ(*pp, nullptr);
    G().m_pDevice = pDevice;
    ASSERT_EQ(G().LoadKeyedTexture("tex.dat", pp), 1);
    EXPECT_NE(*pp, nullptr);
}

// The texture pointer is out only: what the caller held is neither released nor kept in it,
// whether a texture is made or not.
TEST_P(TextureTest, TheTexturePointerIsOnlyWritten)
{
    ASSERT_TRUE(WriteDatImage("tex.dat", MakeTestCard(8, 8, 0)));
    const std::vector<BYTE> bmp = BuildBmpFile(2, 1, std::vector<BYTE>(8, 0x40));
    ASSERT_TRUE(WriteWholeFile("tex.bmp", bmp.data(), bmp.size()));
    const std::vector<WORD> raw(4, 0x1234);
    struct Case {
        const char* name;
        std::function<int(IDirectDrawSurface7**)> load;
        int expected;
    };
    const Case cases[] = {
        {"LoadTexture", [&](auto pp) { return G().LoadTexture("tex.dat", pp, nullptr, nullptr); }, 1},
        {"LoadTexture of no file", [&](auto pp) { return G().LoadTexture("none.dat", pp, nullptr, nullptr); }, 0},
        {"LoadKeyedTexture", [&](auto pp) { return G().LoadKeyedTexture("tex.dat", pp); }, 1},
        {"LoadKeyedTexture of no file", [&](auto pp) { return G().LoadKeyedTexture("none.dat", pp); }, 0},
        {"LoadBmpTexture", [&](auto pp) { return G().LoadBmpTexture("tex.bmp", pp); }, 1},
        {"LoadBmpTexture of no file", [&](auto pp) { return G().LoadBmpTexture("none.bmp", pp); }, 0},
        {"CreateTextureFromPixels", [&](auto pp) { return G().CreateTextureFromPixels(raw.data(), 4, 2, 2, pp, 0, 0); }, 1},
        {"CreateTextureFromPixels of too few words",
         [&](auto pp) { return G().CreateTextureFromPixels(raw.data(), 3, 2, 2, pp, 0, 0); }, 0},
        {"CreateTextureFromRle", [&](auto pp) { WORD k = 0; return G().CreateTextureFromRle(kRuns.data(), kRuns.size(), 4, 1, pp, &k); }, 1},
        {"CreateTextureFromRle of no size",
         [&](auto pp) { WORD k = 0; return G().CreateTextureFromRle(kRuns.data(), kRuns.size(), 0, 1, pp, &k); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface7** pHeld = Slot();
        ASSERT_EQ(G().CreateTextureFromPixels(raw.data(), 4, 2, 2, pHeld, 0, 0), 1);
        IDirectDrawSurface7** pp = Slot();
        *pp = *pHeld;
        (*pHeld)->AddRef();
        EXPECT_EQ(c.load(pp), c.expected);
        EXPECT_NE(*pp, *pHeld);
        EXPECT_EQ(*pp != nullptr, c.expected == 1);
        EXPECT_EQ((*pHeld)->Release(), 1u);  // the loader took nothing from the caller's texture
    }
}

// A 24-bit BMP of 3 x 2 pixels (rows padded to 12 bytes), top row first in bgr.
std::vector<BYTE> Bmp(const std::array<std::array<BYTE, 3>, 6>& bgr, bool bTopDown = false)
{
    constexpr int w = 3, h = 2, row = 12;
    std::vector<BYTE> pixels(size_t(row) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[size_t(bTopDown ? y : h - 1 - y) * row + size_t(x) * 3 + size_t(c)] = bgr[size_t(y * w + x)][size_t(c)];
    std::vector<BYTE> file = BuildBmpFile(w, h, pixels);
    if (bTopDown) {
        const int32_t nNegative = -h;
        std::memcpy(&file[22], &nNegative, 4);
    }
    return file;
}

TEST_P(TextureTest, BmpTextureBlackIsTransparentAndTheDarkestColoursAreLifted)
{
    const std::array<std::array<BYTE, 3>, 6> bgr = {{{4, 0, 0}, {0, 0, 0}, {255, 255, 255},
                                                     {0, 0, 255}, {8, 8, 8}, {7, 0, 0}}};
    // Every non-black pixel gets bit 15: on the helper's texture the words go in as they are.
    const std::vector<WORD> want = {Conv(0x8001), 0, Conv(0xFFFF), Conv(0xFC00), Conv(0x8421), Conv(0x8001)};
    for (bool bTopDown : {false, true}) {
        SCOPED_TRACE(bTopDown ? "top-down rows" : "bottom-up rows");
        const std::vector<BYTE> file = Bmp(bgr, bTopDown);
        ASSERT_TRUE(WriteWholeFile("glow.bmp", file.data(), file.size()));
        IDirectDrawSurface7** pp = Slot();
        ASSERT_EQ(G().LoadBmpTexture("GLOW.BMP", pp), 1);
        EXPECT_EQ(GraphicsFixture::Pixels(*pp), want);
        EXPECT_EQ(Key(*pp), 0);
    }

    // Files that are not an uncompressed 24-bit picture of their stated size are refused.
    const std::vector<BYTE> good = Bmp(bgr);
    auto With = [&](size_t at, BYTE v) {
        std::vector<BYTE> f = good;
        f[at] = v;
        return f;
    };
    auto WithHeight = [&](int32_t h) {
        std::vector<BYTE> f = good;
        std::memcpy(&f[22], &h, 4);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    const Case bad[] = {
        {"32 bits per pixel", With(28, 32)},
        {"compressed", With(30, 1)},
        {"not a BMP", With(0, 'X')},
        {"pixels cut short", std::vector<BYTE>(good.begin(), good.end() - 4)},
        {"header only", std::vector<BYTE>(good.begin(), good.begin() + 30)},
        {"pixel offset past the end", With(11, 0x10)},
        {"zero width", With(18, 0)},
        {"zero height", WithHeight(0)},
        {"most negative height", WithHeight(INT32_MIN)},
        {"top-down height beyond any picture", WithHeight(-DAT_MAX_SIDE - 1)},
        {"height beyond any picture", WithHeight(DAT_MAX_SIDE + 1)},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile("bad.bmp", c.bytes.data(), c.bytes.size()));
        IDirectDrawSurface7** pp = Slot();
        EXPECT_EQ(G().LoadBmpTexture("bad.bmp", pp), 0);
        EXPECT_EQ(*pp, nullptr);
    }
    EXPECT_EQ(G().LoadBmpTexture("none.bmp", Slot()), 0);
}

}  // namespace
