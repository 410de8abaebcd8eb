#include <benchmark/benchmark.h>

#include "platform/cp949.h"
#include "platform/richedit.h"
#include "tests/support/chatlog.h"

#include <string>

// One coloured chat line appended the way the chat log appends (select the end, replace, colour
// the new characters) and taken out again, on a log already holding Arg lines: the figure is the
// ratio of the long log's time to the empty log's, which stays near 1 because only the last
// paragraph re-wraps.

namespace {

void BM_RichEdit_AppendLine(benchmark::State& state)
{
    const std::string line = Cp949("[일반] 상인 : 물약 팝니다, 싸게 드려요 chat line\n");
    CRichEditControl log(0, 250, 165);
    for (int i = 0; i < state.range(0); ++i) AppendToLog(log, line, COLORREF(0x10101 * (i % 8)));
    CHARRANGE all{0, -1};
    log.Send(EM_EXSETSEL, 0, LPARAM(&all));
    log.Send(EM_EXGETSEL, 0, LPARAM(&all));
    const LONG size = all.cpMax;
    for (auto _ : state) {
        AppendToLog(log, line, 0xFFFFFF);
        benchmark::DoNotOptimize(log.Send(EM_GETLINECOUNT));
        // Take the line out again so every iteration appends to a log of the same size.
        log.Send(EM_SETSEL, WPARAM(size), -1);
        log.Send(EM_REPLACESEL, 0, LPARAM(""));
    }
}
BENCHMARK(BM_RichEdit_AppendLine)->Arg(0)->Arg(3000);

}  // namespace
