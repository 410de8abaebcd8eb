// Mutated scene models, ".dat" images and BMP pictures into their readers: a fixed number of
// inputs from a fixed seed, each placed at the very end of a readable page, so a reader that goes
// past its bytes (or a decoder past its target) faults in any build. Loaded scene models are also
// posed at odd frames, where a key search could leave its keys.

#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Image.h"
#include "shell/gfx/SceneModel.h"
#include "shell/gfx/ScreenShot.h"
#include "tests/support/guardedbuffer.h"
#include "tests/support/mutate.h"
#include "tests/support/tempdir.h"
#include "tools/writers/dat_writer.h"
#include "tools/writers/scn_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Values that sit on the edges of what a reader checks: signs, overflow, floats that are not
// numbers.
const uint32_t kExtremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00002000, 0x00002001,
                              0x7FC00000 /* NaN */, 0x7F800000 /* +inf */, 0xFF800000 /* -inf */};

void Mutate(Bytes& b)
{
    const int nKind = Rand() % (MUTATE_BYTE_KINDS + 2);
    if (nKind < MUTATE_BYTE_KINDS) {
        MutateBytes(b, nKind);
    } else if (b.size() >= 4) {
        // An extreme 32-bit value over a field (counts, sizes and floats of these files).
        const size_t at = size_t(Rand()) % (b.size() - 3);
        const uint32_t v = kExtremes[size_t(Rand()) % std::size(kExtremes)];
        std::memcpy(&b[at], &v, 4);
    }
}

// A mutated copy of one of the seeds: one to three mutations.
Bytes Mutant(const std::vector<Bytes>& seeds, int i)
{
    Bytes b = seeds[size_t(i) % seeds.size()];
    for (int m = 0, n = 1 + Rand() % 3; m < n; ++m) Mutate(b);
    return b;
}

TEST(ReaderFuzz, MutatedSceneModelsLoadOrAreRefused)
{
    CTempDir dir(true);  // refusals are logged in the working directory
    SRand(20261219);
    const std::vector<Bytes> seeds = {scnfile::BuildScn(scnfile::MakeAccountScene()),
                                      scnfile::BuildScn(scnfile::MakeCharacterScene())};
    size_t nLargest = 0;
    for (const Bytes& s : seeds) nLargest = std::max(nLargest, s.size());
    CGuardedBuffer buffer(nLargest + 4096);
    const DWORD saved = g_dwFrameTime;
    int nLoaded = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes b = Mutant(seeds, i);
        if (b.size() > buffer.Capacity()) b.resize(buffer.Capacity());
        CSceneModel model;
        if (!model.LoadFromMemory(buffer.Place(b), b.size(), "fuzz.scn")) continue;
        ++nLoaded;
        for (float frame : {0.0f, 0.5f, 4.0f, 9.99f, 1e30f, -1.0f, std::nanf("")}) model.Pose(frame);
        for (DWORD t : {0u, 1u, 999u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            g_dwFrameTime = t;
            model.Update();
        }
    }
    g_dwFrameTime = saved;
    // The mutations leave enough files whole to reach the poses.
    EXPECT_GT(nLoaded, 300);
}

TEST(ReaderFuzz, MutatedDatImagesDecodeInsideTheirTarget)
{
    SRand(20261220);
    const std::vector<Bytes> seeds = {BuildDatImage(MakeTestCard(37, 5, 0x001F)), BuildDatImage(MakeTestCard(8, 8, 0)),
                                      BuildDatImage(MakeTestCard(3, 40, 0x7C00))};
    CGuardedBuffer input(8192), target(256 * 256 * 2);
    int nParsed = 0;
    for (int i = 0; i < 6000; ++i) {
        Bytes b = Mutant(seeds, i);
        if (b.size() > input.Capacity()) b.resize(input.Capacity());
        DatImage image;
        if (!ParseDatImage(input.Place(b), b.size(), &image)) continue;
        ++nParsed;
        ASSERT_LE(image.nWidth, DAT_MAX_SIDE);
        ASSERT_LE(image.nHeight, DAT_MAX_SIDE);
        // A target that ends at the guard page, cut to at most 256 x 256 (the decoder cuts too).
        const int w = std::min(image.nWidth, 256), h = std::min(image.nHeight, 256);
        const Bytes zero(size_t(w) * size_t(h) * 2, 0);
        const PixelTarget t{target.Place(zero), long(w) * 2, w, h};
        PixelRule rule;
        rule.bConvert565 = i % 2 == 0;
        rule.bWriteSkip = i % 3 == 0;
        DecodeRle(image.runs.data(), image.runs.size(), image.nWidth, image.nHeight, t, rule);
    }
    EXPECT_GT(nParsed, 1000);
}

TEST(ReaderFuzz, MutatedBmpPicturesReadInsideTheirBytes)
{
    SRand(20261221);
    auto bmp = [](int w, int h) {
        const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
        std::vector<BYTE> pixels(row * size_t(h));
        for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = BYTE(k * 7);
        return BuildBmpFile(w, h, pixels);
    };
    const std::vector<Bytes> seeds = {bmp(3, 2), bmp(5, 7), bmp(16, 1)};
    CGuardedBuffer input(4096);
    int nParsed = 0;
    for (int i = 0; i < 6000; ++i) {
        Bytes b = Mutant(seeds, i);
        if (b.size() > input.Capacity()) b.resize(input.Capacity());
        BmpPicture picture;
        const char* pszFault = nullptr;
        if (!ParseBmpPicture(input.Place(b), b.size(), &picture, &pszFault)) {
            ASSERT_NE(pszFault, nullptr);
            continue;
        }
        ++nParsed;
        ASSERT_EQ(picture.pixels.size(), size_t(picture.nWidth) * size_t(picture.nHeight));
    }
    EXPECT_GT(nParsed, 1000);
}

}  // namespace
