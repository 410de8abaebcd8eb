// The word filter on every Enter, read as a ratio in one process: FilterCurse of a 60-byte Korean
// line holding two listed words against a 2,000-entry list, against HasCurse of the same line (the
// ratio is the cost of building the filtered text).

#include "platform/cp949.h"
#include "platform/files.h"
#include "tests/support/tempdir.h"
#include "tools/writers/chat_writer.h"
#include "ui/WordFilter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 2,000 two-syllable words from the Hangul block, "바보" and "멍청" among them, loaded once.
void LoadBenchList()
{
    static bool s_bLoaded = false;
    if (s_bLoaded) return;
    s_bLoaded = true;
    CTempDir dir(true);
    std::vector<std::string> lines;
    const char32_t first = U'가';
    for (int i = 0; i < 1998; ++i) {
        const char32_t a = first + char32_t(i * 7 % 11172), b = first + char32_t((i * 13 + 5) % 11172);
        std::u32string w{a, b};
        std::string utf8;
        for (char32_t c : w) {
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
        lines.push_back(utf8 + "\t**");
    }
    lines.push_back("바보\t친구");
    lines.push_back("멍청\t천재");
    chatfile::WriteCp949Lines("Curse.txt", lines);
    FlushPathCache();
    LoadCurseList("Curse.txt");
    FlushPathCache();
}

// 60 bytes: 28 Hangul characters and four spaces.
const std::string& BenchLine()
{
    static const std::string s_line = Cp949("오늘 사냥터에서 바보 같은 몬스터를 멍청하게 잡았다 재미있다!");
    return s_line;
}

}  // namespace

static void BM_WordFilter_HasCurse(benchmark::State& state)
{
    LoadBenchList();
    const std::string& line = BenchLine();
    for (auto _ : state) benchmark::DoNotOptimize(HasCurse(line.c_str()));
    state.counters["list"] = double(GetCurseList().size());
    state.counters["bytes"] = double(line.size());
}
BENCHMARK(BM_WordFilter_HasCurse);

static void BM_WordFilter_FilterCurse(benchmark::State& state)
{
    LoadBenchList();
    const std::string& line = BenchLine();
    char szText[260];
    for (auto _ : state) {
        std::memcpy(szText, line.c_str(), line.size() + 1);
        benchmark::DoNotOptimize(FilterCurse(szText, sizeof szText));
    }
}
BENCHMARK(BM_WordFilter_FilterCurse);
