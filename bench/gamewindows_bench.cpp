// The minimap and the skill book's overview, read as ratios in one process against the drawing
// benchmarks' empty frame (BM_Gfx_EmptyFrameBaseline) and this file's own empty frame: the
// minimap at the largest zoom of an 800 x 800 area (the scaled copy of the whole image into the
// view texture every frame) with its markers, and page 3 of a mage's book with every skill learned.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "bench/bench_display.h"
#include "bench/bench_frames.h"
#include "bench/bench_scratch.h"
#include "platform/files.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "tests/support/uipass.h"
#include "tools/writers/book_map_images.h"
#include "tools/writers/skin_writer.h"
#include "tools/writers/smc_writer.h"
#include "ui/UIWndMng.h"
#include "world/map/SkillTable.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The device as the world scene's UI pass, the sample skins and pictures in a scratch folder, an
// own player in the middle of the sample field's area and a root with its windows.
class CGameWindowsRig {
public:
    CGameWindowsRig() : m_display("QuelmarGameWindowsBench"), m_Scratch("quelmar-gamewnd-bench")
    {
        if (!m_display.Ok()) return;
        if (!skinfile::WriteSampleSkins(".") || !WriteBookAndMapImages(".") || !WriteSampleFieldAreaImage(".")) return;
        FlushPathCache();
        InitMessageTable();
        m_Table.LoadFromBytes(smcfile::BuildSmc(smcfile::SampleSkillBook()));
        for (int s = 0; s < m_Table.GetCount(); ++s) m_Table.SetLevel(s, 1 + s % 9);
        g_pSkillTable = &m_Table;
        g_pObjectManager = &m_Objects;
        g_pMyPlayer = new CMyPlayer(7, 100, 100, 6, "Bench");
        g_pMyPlayer->m_bClass = 2;
        g_pMyPlayer->m_matWorld._41 = 400 * 30.0f;
        g_pMyPlayer->m_matWorld._43 = -400 * 30.0f;
        SetUpUIPass(g_pGraphics->GetDevice(), m_Camera);
        m_pRoot = std::make_unique<CUIWndMng>();
        g_pUIWndMng = m_pRoot.get();
        m_pRoot->Init();
        m_pRoot->m_szLayoutPath[0] = 0;  // nothing is written back
        SetUpUIPass(g_pGraphics->GetDevice(), m_Camera);
        // Four party members and twenty monsters around the player (the debug markers).
        for (int i = 0; i < 4; ++i) {
            CGameObject* p = m_Objects.CreatePlayer(200 + i, 100 + i, 100 - i, 0, "member");
            if (!p) continue;
            p->m_matWorld._41 = float(395 + 3 * i) * 30.0f;
            p->m_matWorld._43 = -float(402 - 2 * i) * 30.0f;
            m_aMembers[i].m_nSlot = i + 1;
            m_aMembers[i].m_dwId = uint32_t(200 + i);
            m_pRoot->m_Party.m_Members.push_back(&m_aMembers[i]);
        }
        for (int i = 0; i < 20; ++i) m_Objects.CreateMonster(300 + i, 90 + i, 95 + i % 7, 0, 0, 0, 0, 0);
        g_bShowDebugInfo = 1;
        CUIMiniMap& map = m_pRoot->m_MiniMap;
        map.ChangeMap(0, 1);
        for (int i = 0; i < 20; ++i) map.OnMouseWheel(&map, 120);
        m_pRoot->m_SkillMagic.SelectPage(3);
        SetPresentBound(false);
        m_bOk = map.m_nZoom == 800;
    }
    ~CGameWindowsRig()
    {
        SetPresentBound(true);
        g_bShowDebugInfo = 0;
        m_pRoot.reset();
        g_pUIWndMng = nullptr;
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pObjectManager = nullptr;
        g_pSkillTable = nullptr;
        ReleaseMessageTable();
    }
    CGameWindowsRig(const CGameWindowsRig&) = delete;
    CGameWindowsRig& operator=(const CGameWindowsRig&) = delete;

    bool Ok() const { return m_bOk; }
    void Clear() { ClearBenchFrame(); }
    void Present() { m_display.Graphics()->Present(); }
    static void Finish() { glFinish(); }
    void Draw(CUIWnd& wnd)
    {
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->BeginScene();
        wnd.Render();
        wnd.PostRender();
        pDevice->EndScene();
    }
    CUIWndMng& Root() { return *m_pRoot; }

private:
    CBenchDisplay m_display;
    CBenchScratchDir m_Scratch;
    CCamera m_Camera;
    CSkillTable m_Table;
    CObjectManager m_Objects;
    PartyMember m_aMembers[4];
    std::unique_ptr<CUIWndMng> m_pRoot;
    bool m_bOk = false;
};

}  // namespace

static void BM_GameWindows_EmptyFrameBaseline(benchmark::State& state)
{
    RunRigFrames<CGameWindowsRig>(state, [](CGameWindowsRig&, int) {});
}
BENCHMARK(BM_GameWindows_EmptyFrameBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The minimap at zoom 800 over an 800 x 800 area: the whole image scaled into the 256 x 256 view
// texture, the view, 5 markers in the clip and 24 debug markers, and the two texts.
static void BM_GameWindows_MiniMapLargestZoom(benchmark::State& state)
{
    int nMarkers = 0;
    RunRigFrames<CGameWindowsRig>(state, [&nMarkers](CGameWindowsRig& rig, int) {
        rig.Draw(rig.Root().m_MiniMap);
        nMarkers = rig.Root().m_MiniMap.m_nDrawnMarkers;
    });
    state.counters["markers"] = nMarkers;
}
BENCHMARK(BM_GameWindows_MiniMapLargestZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

// Page 3 of the mage's book: six basic and 48 group icons with their labels and levels.
static void BM_GameWindows_SkillBookOverview(benchmark::State& state)
{
    RunRigFrames<CGameWindowsRig>(state, [](CGameWindowsRig& rig, int) { rig.Draw(rig.Root().m_SkillMagic); });
}
BENCHMARK(BM_GameWindows_SkillBookOverview)->Unit(benchmark::kMillisecond)->UseRealTime();
