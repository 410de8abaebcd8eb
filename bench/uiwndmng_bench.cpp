// The UI root's frame, read as ratios in one process: every member window shown on the sample
// skins (35 windows and their buttons) against the same frame without windows, and against the
// drawing benchmarks' empty frame (BM_Gfx_EmptyFrameBaseline) when both are run together.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "bench/bench_display.h"
#include "bench/bench_frames.h"
#include "platform/files.h"
#include "shell/config/messagetable.h"
#include "tests/support/uipass.h"
#include "tools/writers/skin_writer.h"
#include "ui/UIWndMng.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The device set up as the world scene's UI pass, the sample skins in a scratch folder and a root
// whose every window is shown.
class CUIRootRig {
public:
    explicit CUIRootRig(bool bTitles = true) : m_display("QuelmarUIRootBench")
    {
        if (!m_display.Ok()) return;
        m_oldCwd = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() / ("quelmar-uiroot-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        if (!skinfile::WriteSampleSkins(".")) return;
        FlushPathCache();
        InitMessageTable();
        SetUpUIPass(g_pGraphics->GetDevice(), m_Camera);
        m_pRoot = std::make_unique<CUIWndMng>();
        g_pUIWndMng = m_pRoot.get();
        m_pRoot->Init();
        m_pRoot->m_szLayoutPath[0] = 0;  // nothing is written back
        for (CUIWnd* pWnd : m_pRoot->m_TopLevel) {
            pWnd->Show(true);
            if (!bTitles) pWnd->m_dwStyle &= ~DWORD(UIS_TITLE);
        }
        SetPresentBound(false);
        m_bOk = true;
    }
    ~CUIRootRig()
    {
        SetPresentBound(true);
        m_pRoot.reset();
        g_pUIWndMng = nullptr;
        ReleaseMessageTable();
        if (!m_dir.empty()) {
            std::error_code ec;
            std::filesystem::current_path(m_oldCwd, ec);
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    CUIRootRig(const CUIRootRig&) = delete;
    CUIRootRig& operator=(const CUIRootRig&) = delete;

    bool Ok() const { return m_bOk; }
    void Clear() { ClearBenchFrame(); }
    void Present() { m_display.Graphics()->Present(); }
    static void Finish() { glFinish(); }
    void RenderWindows()
    {
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->BeginScene();
        m_pRoot->Render();
        pDevice->EndScene();
    }

private:
    CBenchDisplay m_display;
    CCamera m_Camera;
    std::filesystem::path m_oldCwd;
    std::filesystem::path m_dir;
    std::unique_ptr<CUIWndMng> m_pRoot;
    bool m_bOk = false;
};

}  // namespace

// The baseline: the same frame without windows.
static void BM_UIWndMng_EmptyFrameBaseline(benchmark::State& state)
{
    RunRigFrames<CUIRootRig>(state, [](CUIRootRig&, int) {});
}
BENCHMARK(BM_UIWndMng_EmptyFrameBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_UIWndMng_RenderEveryWindow(benchmark::State& state)
{
    RunRigFrames<CUIRootRig>(state, [](CUIRootRig& rig, int) { rig.RenderWindows(); });
}
BENCHMARK(BM_UIWndMng_RenderEveryWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the titles: what the shapes cost apart from the titles' text on the back buffer.
class CUntitledRootRig : public CUIRootRig {
public:
    CUntitledRootRig() : CUIRootRig(false) {}
};

static void BM_UIWndMng_RenderEveryWindowUntitled(benchmark::State& state)
{
    RunRigFrames<CUntitledRootRig>(state, [](CUntitledRootRig& rig, int) { rig.RenderWindows(); });
}
BENCHMARK(BM_UIWndMng_RenderEveryWindowUntitled)->Unit(benchmark::kMillisecond)->UseRealTime();
