// Window skins drawn as the UI pass draws them, read as a ratio in one process: every sample
// window skin with the main panel's and the quick bar's buttons (54 shape sets), against the
// same frame without them.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "bench/bench_display.h"
#include "bench/bench_frames.h"
#include "bench/bench_scratch.h"
#include "platform/files.h"
#include "tests/support/uipass.h"
#include "tools/writers/skin_writer.h"
#include "ui/UIButton.h"
#include "ui/UIWndMng.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Every ".inf" the sample data holds besides "btn.inf", each made a window.
class CSkinRig {
public:
    // A failed display or skin write returns with m_bOk still false; the destructor runs all the
    // same and copes with empty lists.
    CSkinRig() : m_scratch("quelmar-uiskin-bench"), m_display("QuelmarSkinBench")
    {
        if (!m_display.Ok() || !skinfile::WriteSampleSkins(".")) return;
        FlushPathCache();
        SetUpUIPass(g_pGraphics->GetDevice(), m_camera);
        // The root must be in place before the first window is created below.
        g_pUIWndMng = &m_root;
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("UI")) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".inf" || name == "btn.inf") continue;
            auto w = std::make_unique<CUIWnd>();
            // The steps spread the windows over the screen and wrap: window 20 goes to x = 740 %
            // 600 = 140 and y = 1060 % 400 = 260.
            RECT rc{(n * 37) % 600, (n * 53) % 400, 0, 0};
            w->Create(name.c_str(), name.c_str(), UIS_VISIBLE, &rc, nullptr);
            // Buttons come after Create because AddButtons reads the shape count of the window's
            // mesh.
            if (name == "panel.inf" || name == "quick.inf") AddButtons(*w);
            // Moving the unique_ptr leaves the window at its address, so the mesh and parent
            // pointers given to its buttons stay valid.
            m_windows.push_back(std::move(w));
            ++n;
        }
        SetPresentBound(false);
        m_bOk = !m_windows.empty();
    }
    ~CSkinRig()
    {
        SetPresentBound(true);
        // Buttons were created with pointers to their window and its mesh, so they are destroyed
        // before the windows.
        m_buttons.clear();
        m_windows.clear();
        g_pUIWndMng = nullptr;
    }
    CSkinRig(const CSkinRig&) = delete;
    CSkinRig& operator=(const CSkinRig&) = delete;

    bool Ok() const { return m_bOk; }
    void Clear() { ClearBenchFrame(); }
    void Present() { m_display.Graphics()->Present(); }
    static void Finish() { glFinish(); }

    void Draw()
    {
        g_pGraphics->GetDevice()->BeginScene();
        for (auto& w : m_windows) w->Render();
        // Drawn after all windows, so a button also covers any other window that overlaps its
        // panel.
        for (auto& b : m_buttons) b->Render();
        g_pGraphics->GetDevice()->EndScene();
    }

    // Buttons are counted too, so the reported "windows" figure is the number of shape sets drawn.
    size_t Windows() const { return m_windows.size() + m_buttons.size(); }

private:
    void AddButtons(CUIWnd& parent)
    {
        // Shape 0 gets no button, so a mesh of n shapes yields n - 1 buttons, all given the same
        // 34 by 34 rectangle.
        for (int i = 1; i < parent.m_Mesh.GetShapeCount(); ++i) {
            auto b = std::make_unique<CUIButton>();
            RECT rc{0, 0, 34, 34};
            b->CreateFromShape("", &parent.m_Mesh, i, UIS_VISIBLE | UIS_TOGGLE, &rc, &parent);
            m_buttons.push_back(std::move(b));
        }
    }

    CBenchScratchDir m_scratch;
    CBenchDisplay m_display;
    CCamera m_camera;
    CUIWndMng m_root;
    std::vector<std::unique_ptr<CUIWnd>> m_windows;
    std::vector<std::unique_ptr<CUIButton>> m_buttons;
    bool m_bOk = false;
};

}  // namespace

static void BM_UISkin_EmptyFrameBaseline(benchmark::State& state)
{
    RunRigFrames<CSkinRig>(state, [](CSkinRig&, int) {});
}
BENCHMARK(BM_UISkin_EmptyFrameBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_UISkin_RenderSampleWindows(benchmark::State& state)
{
    // The rig lives inside RunRigFrames, so the count is copied out during the frames; it stays 0
    // if no frame was drawn.
    size_t nWindows = 0;
    RunRigFrames<CSkinRig>(state, [&](CSkinRig& rig, int) {
        rig.Draw();
        nWindows = rig.Windows();
    });
    state.counters["windows"] = double(nWindows);
}
BENCHMARK(BM_UISkin_RenderSampleWindows)->Unit(benchmark::kMillisecond)->UseRealTime();
