// The chat log's frame, read as a ratio in one process: a frame that draws a 300-line log (its
// visible lines formatted into the log's surface and copied to the back buffer) against the same
// frame without the log.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "bench/bench_display.h"
#include "bench/bench_frames.h"
#include "platform/cp949.h"
#include "platform/ddraw.h"
#include "ui/UIChatLog.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 300;

// The device of start-up and a chat-window-sized log holding 300 lines in four colours.
class CChatLogRig {
public:
    CChatLogRig() : m_display("QuelmarChatLogBench")
    {
        if (!m_display.Ok()) return;
        const RECT rc{6, 500, 520, 240};
        m_log.Create("", "none.dat", UIS_VISIBLE | UIS_CHATLOG, &rc, nullptr, UICHATLOG_NO_LIMIT);
        m_log.SetDefaultFormat(0xFFFFFF);
        m_log.SetBounds(6, 500, 520, 240);
        const COLORREF colours[] = {0xFFFFFF, 0x0101FF, 0x00BAFF, 0x00FF06};
        const std::string line = Cp949("[일반] 상인 : 물약 팝니다, 싸게 드려요 ");
        for (int i = 0; i < kLines; ++i)
            m_log.AddLine((line + std::to_string(i)).c_str(), 1, colours[i % 4]);
        SetPresentBound(false);
        m_bOk = m_log.GetRichEditWindow() != nullptr && m_log.m_pSurface != nullptr;
    }
    ~CChatLogRig() { SetPresentBound(true); }
    CChatLogRig(const CChatLogRig&) = delete;
    CChatLogRig& operator=(const CChatLogRig&) = delete;

    bool Ok() const { return m_bOk; }
    void Clear() { ClearBenchFrame(); }
    void Present() { m_display.Graphics()->Present(); }
    static void Finish() { glFinish(); }

private:
    CBenchDisplay m_display;

public:
    CUIChatLog m_log;

private:
    bool m_bOk = false;
};

}  // namespace

// The baseline: the same frame without the log.
static void BM_UIChatLog_EmptyFrameBaseline(benchmark::State& state)
{
    RunRigFrames<CChatLogRig>(state, [](CChatLogRig&, int) {});
}
BENCHMARK(BM_UIChatLog_EmptyFrameBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_UIChatLog_Render300Lines(benchmark::State& state)
{
    RunRigFrames<CChatLogRig>(state, [](CChatLogRig& rig, int) { rig.m_log.Render(); });
}
BENCHMARK(BM_UIChatLog_Render300Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
