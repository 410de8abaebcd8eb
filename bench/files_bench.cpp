#include <benchmark/benchmark.h>

#include "platform/cp949.h"
#include "platform/files.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Costs paid on every game file open and every drawn text line: resolving a mixed-case game path
// from the cached listings (read against a plain fopen/fclose of the same file), and converting a
// line of code page 949 text (read against copying the same bytes).

namespace {

// A small data folder under the temp directory, made once per run and removed at exit.
struct CDataRoot {
    std::filesystem::path m_dir = std::filesystem::temp_directory_path() / "quelmar-bench-files";
    CDataRoot()
    {
        std::filesystem::create_directories(m_dir / "MapData" / "Map01");
        for (int i = 0; i < 200; ++i) {
            auto file = m_dir / "MapData" / "Map01" / ("Tile" + std::to_string(i) + ".BMP");
            if (FILE* f = std::fopen(file.c_str(), "wb")) std::fclose(f);
        }
    }
    ~CDataRoot()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
};

std::string DataRoot()
{
    static CDataRoot root;
    return root.m_dir.string();
}

void BM_Files_ResolveCached(benchmark::State& state)
{
    std::string gamePath = DataRoot() + "\\mapdata\\MAP01\\tile150.bmp";
    ResolvePath(gamePath);
    for (auto _ : state) benchmark::DoNotOptimize(ResolvePath(gamePath));
}
BENCHMARK(BM_Files_ResolveCached);

void BM_Files_OpenCloseBaseline(benchmark::State& state)
{
    std::string real = DataRoot() + "/MapData/Map01/Tile150.BMP";
    for (auto _ : state) {
        FILE* f = std::fopen(real.c_str(), "rb");
        benchmark::DoNotOptimize(f);
        if (f) std::fclose(f);
    }
}
BENCHMARK(BM_Files_OpenCloseBaseline);

const std::string& Line949()
{
    static const std::string line = Cp949("[파티] 전사레오: 던전 입구에서 모이세요. Lv 45 이상, 포션 준비 필수!");
    return line;
}

void BM_Cp949_LineToUtf8(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        Cp949ToUtf8(Line949(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Cp949_LineToUtf8);

void BM_Cp949_LineCopyBaseline(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        out = Line949();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Cp949_LineCopyBaseline);

}  // namespace
