/*
 * Times two overlay workloads, damage numbers and speech balloons, and reports each as a multiple
 * of a plainer drawing job. Both benchmarks build a rig, stop with an error if it has no display,
 * then call one of its frame methods per iteration and add up the time themselves. The rig
 * publishes its config, item table, camera and damage manager through globals and clears them in
 * its destructor, so two rigs must not exist at once.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_display.h"
#include "bench/bench_scratch.h"
#include "bench/bench_timing.h"
#include "platform/random.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "tools/writers/damage_images.h"
#include "world/items/Damage.h"
#include "world/items/ItemTable.h"
#include "world/objects/OverheadText.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>


// The world's overlays at full load on the real device: 200 damage numbers in one frame (read
// against clearing the back buffer the same number of frames, counter "x_clear") and 500 speech
// balloons laid out, darkened and drawn (read against PrintText of the same 500 texts, counter
// "x_printtext"), both measured in this process.

namespace {

// Start-up's device, camera, device state and item fonts on a hidden window, the damage pictures
// written to a scratch folder.
class COverlayRig {
public:
    COverlayRig()
    {
        WriteDamageImages(".");
        m_pDisplay = std::make_unique<CBenchDisplay>("QuelmarOverlayBench");
        // Returning here leaves Ok() false and creates none of the global objects; the destructor
        // still runs, and deleting a null pointer does nothing.
        if (!m_pDisplay->Ok()) return;
        m_config.m_nFontCount = 2;
        std::snprintf(m_config.m_aFonts[1].szFace, sizeof m_config.m_aFonts[1].szFace, "%s", Cp949("굴림").c_str());
        m_config.m_aFonts[1].nHeight = 14;
        m_config.m_aFonts[1].nWidth = 6;
        g_pConfig = &m_config;
        g_pItemTable = new CItemTable();
        g_pCamera = new CCamera();
        InitDirect3DState();
        g_pDamageManager = new CDamageManager();
        m_bOk = true;
    }
    // Deletes the objects while the display still exists, then closes it. g_pConfig points at a
    // member, so it is cleared and not deleted.
    ~COverlayRig()
    {
        delete g_pDamageManager;
        g_pDamageManager = nullptr;
        delete g_pCamera;
        g_pCamera = nullptr;
        delete g_pItemTable;
        g_pItemTable = nullptr;
        g_pConfig = nullptr;
        m_pDisplay.reset();
    }
    bool Ok() const { return m_bOk; }

    // n numbers around the camera's target, all of one age so none leaves during the run.
    void AddDamages(int n)
    {
        // The fixed seed repeats the same positions and values on each run, which keeps timings
        // comparable.
        SRand(7);
        g_dwFrameTime = 10000;
        D3DMATRIX m;
        for (int i = 0; i < n; ++i) {
            MatrixTranslation(&m, 570.0f + float(Rand() % 800), 0.0f, -1400.0f + float(Rand() % 800));
            const int flags[] = {0, 1, 3, DAMAGE_FLAG_MISS, DAMAGE_FLAG_SPECIAL};
            g_pDamageManager->Add(m, 100.0f, Rand() % 5000, flags[i % 5], 0);
        }
        // The clock goes from 10000 to 10120 after the last Add and DamageFrame does not move it,
        // so each iteration draws the numbers at age 120.
        g_dwFrameTime += 10 * 12;
    }
    void DamageFrame()
    {
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->BeginScene();
        g_pDamageManager->BeginRender();
        g_pDamageManager->Render();
        g_pDamageManager->EndRender();
        pDevice->EndScene();
    }
    static std::string BalloonText(int i)
    {
        return Cp949(i % 2 ? "같이 사냥 가실 분?" : "Over here, ") + std::to_string(i);
    }
    // The factor and the wrap scatter neighbouring balloons: i = 10 gives x = 982, i = 11 gives x
    // = 79. For the indices used, x stays within 12 to 1011 and y within 28 to 767.
    static float BalloonX(int i) { return float((i * 97) % 1000 + 12); }
    static float BalloonY(int i) { return float((i * 29) % 740 + 28); }
    void BalloonFrame(COverheadTextList& list, int n)
    {
        for (int i = 0; i < n; ++i) list.Add(nullptr, 0xFFFFFF, BalloonText(i).c_str(), BalloonX(i), BalloonY(i));
        list.Render();
    }
    // Builds the same strings at the same positions as BalloonFrame, so the cost of making the
    // texts falls on both sides of the ratio.
    void PrintFrame(int n)
    {
        IDirectDrawSurface7* pBack = g_pGraphics->GetBackBuffer();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(g_pGraphics->PrintText(pBack, int(BalloonX(i)), int(BalloonY(i)), 0xFFFFFF,
                                                            PRINTTEXT_TRANSPARENT, "%s", BalloonText(i).c_str()));
    }

private:
    // Declared first, so it exists before the constructor body writes to "." and is destroyed
    // after the display member.
    CBenchScratchDir m_dir{"quelmar-overlay-bench"};
    std::unique_ptr<CBenchDisplay> m_pDisplay;
    CConfig m_config;
    bool m_bOk = false;
};

void BM_Overlays_200DamageNumbers(benchmark::State& state)
{
    COverlayRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    rig.AddDamages(200);
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.DamageFrame();
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Mean frame time over the time of one clear: 3 ms against 0.5 ms reads as 6. The clears run
    // after the loop and add nothing to dSeconds.
    state.counters["x_clear"] = dSeconds / double(state.iterations()) / SecondsPerRun([&] { ClearBenchFrame(); }, 20);
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(BM_Overlays_200DamageNumbers)->Unit(benchmark::kMillisecond);

void BM_Overlays_500Balloons(benchmark::State& state)
{
    COverlayRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    COverheadTextList list;
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.BalloonFrame(list, 500);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_printtext"] = dSeconds / double(state.iterations()) / SecondsPerRun([&] { rig.PrintFrame(500); }, 3);
    state.SetItemsProcessed(int64_t(state.iterations()) * 500);
}
BENCHMARK(BM_Overlays_500Balloons)->Unit(benchmark::kMillisecond);

}  // namespace
