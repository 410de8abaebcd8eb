/*
 * Checks icon decoding on files built in memory, then window creation with an icon file named in
 * the class. Image paints pictures with a few marked pixels, MakeIco packs them, and DecodeIcon
 * must give back the one nearest the wanted size as 32-bit pixels. The malformed files all come
 * from one good file, cut short or with a field overwritten, except for the empty one.
 */
#include "platform/icon.h"
#include "platform/window.h"
#include "tools/writers/ico_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Pixels are 0xAARRGGBB. Indexes 0, 1 and the last may be marked, so index 2 is the first that
// surely holds the fill, and the tests read it there.
ICOWRITERIMAGE Image(int size, int bitCount, uint32_t fill)
{
    ICOWRITERIMAGE img{size, size, bitCount, std::vector<uint32_t>(size_t(size * size), fill)};
    img.pixels[0] = 0x00000000;                   // top-left transparent
    img.pixels[size_t(size * size - 1)] = 0xFF00FF00;  // bottom-right green
    // Only a 32-bit picture can store partial alpha; the lower depths have just a one-bit mask.
    if (bitCount == 32) img.pixels[1] = 0x80FF0000;    // half-transparent red
    return img;
}

}  // namespace

TEST(Icon, DecodesTheEntryNearestInSize)
{
    std::vector<uint8_t> ico = MakeIco({Image(16, 24, 0xFF102030), Image(32, 32, 0xFF405060), Image(48, 8, 0xFF0000FF)});
    struct CASE {
        int want, width, bitCount;
        // No entry is 64 wide, so the last case must settle for 48, the nearest.
        uint32_t fill;
    } cases[] = {{32, 32, 32, 0xFF405060}, {16, 16, 24, 0xFF102030}, {64, 48, 8, 0xFF0000FF}};
    for (const CASE& c : cases) {
        ICONIMAGE out;
        ASSERT_TRUE(DecodeIcon(ico.data(), ico.size(), c.want, out)) << c.want;
        EXPECT_EQ(out.nWidth, c.width);
        EXPECT_EQ(out.nHeight, c.width);
        EXPECT_EQ(out.pixels[0] >> 24, 0u) << "mask or alpha keeps the corner transparent";
        EXPECT_EQ(out.pixels[2], c.fill);
        EXPECT_EQ(out.pixels.back(), 0xFF00FF00u) << "rows come out top row first";
        if (c.bitCount == 32) {
            EXPECT_EQ(out.pixels[1], 0x80FF0000u);
        }
    }
}

TEST(Icon, MalformedFilesAreRefusedWithoutReadingPastThem)
{
    std::vector<uint8_t> good = MakeIco({Image(32, 32, 0xFF405060)});
    // Overwrites bytes in a copy of the good file; the patch must fit inside it. With one picture,
    // the 6-byte header and 16-byte directory entry put the bitmap header at 22, hence the 22 + n
    // offsets. Offsets 14 and 18 are the entry's size and position fields. Numbers are
    // little-endian, so {0x00, 0x10, 0x00, 0x00} is a width of 4096.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            f[at + i] = bytes[i];
        return f;
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"bitmap cut", std::vector<uint8_t>(good.begin(), good.end() - 200)},
        {"not an icon", with(2, {2, 0})},
        {"no entries", with(4, {0, 0})},
        {"entry beyond the file", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"entry size beyond the file", with(14, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"huge width", with(22 + 4, {0x00, 0x10, 0x00, 0x00})},
        {"negative height", with(22 + 8, {0x00, 0x00, 0x00, 0x80})},
        {"16-bit colour", with(22 + 14, {16, 0})},
        {"compressed", with(22 + 16, {1, 0, 0, 0})},
    };
    for (const auto& [name, bytes] : cases) {
        ICONIMAGE out;
        EXPECT_FALSE(DecodeIcon(bytes.data(), bytes.size(), 32, out)) << name;
    }
}

TEST(Icon, WindowClassIconFileIsLoadedWhenPresentAndOptional)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quelmar-icon-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "Quelmar.ico").string();
    ASSERT_TRUE(WriteIcoFile(path, {Image(32, 32, 0xFF405060)}));
    int n = 0;
    for (const std::string& icon : {path, (dir / "missing.ico").string()}) {
        WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, DefWindowProc, "QuelmarIconTest", nullptr};
        // Each round needs its own class name, or the second window would use the class registered
        // with the first icon.
        std::string name = "QuelmarIconTest" + std::to_string(n++);
        wc.lpszClassName = name.c_str();
        wc.lpszIconFile = icon.c_str();
        RegisterClassEx(&wc);  // classes live for the process: a repeated run finds them made
        HWND hwnd = CreateWindowEx(0, name.c_str(), "icon", WS_POPUP, 0, 0, 64, 64, nullptr, 0, nullptr);
        EXPECT_NE(hwnd, nullptr) << icon;
        DestroyWindow(hwnd);
    }
    std::filesystem::remove_all(dir);
}
