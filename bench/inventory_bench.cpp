// The inventory window at full load, read as ratios in one process against the drawing benchmarks'
// empty frame (BM_Gfx_EmptyFrameBaseline) and this file's own empty frame: the window's PostRender
// with every one of the 96 cells covered (a set cloak and counted potions), twelve items worn, the
// character preview, and the hovered cloak's description rebuilt every frame; and that description
// alone, as it is rebuilt every frame while an item is hovered.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "bench/bench_display.h"
#include "bench/bench_frames.h"
#include "bench/bench_scratch.h"
#include "platform/files.h"
#include "shell/config/messagetable.h"
#include "tests/support/uipass.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/skin_writer.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr uint16_t Code(int nCategory, int nIndex) { return uint16_t(nIndex << 6 | nCategory); }
constexpr uint16_t SET_CLOAK = Code(ITEM_CAT_ARMOUR, 230);  // 2 x 2, a member of an armour set
constexpr uint16_t POTION = Code(ITEM_CAT_CONSUMABLE, 0);

// The sample skins and item database in a scratch folder, the root with its windows, an own
// player with a full inventory and every slot worn, the inventory bound and open with the mouse
// over the cloak.
class CInventoryRig {
public:
    CInventoryRig() : m_display("QuelmarInventoryBench"), m_Scratch("quelmar-inventory-bench")
    {
        if (!m_display.Ok()) return;
        if (!skinfile::WriteSampleSkins(".") || !itemfiles::WriteDatabase(".", itemfiles::InventorySampleDatabase())) return;
        FlushPathCache();
        InitMessageTable();
        m_pTable = std::make_unique<CItemTable>();
        g_pItemTable = m_pTable.get();
        if (!m_pTable->Load()) return;
        g_pMyPlayer = new CMyPlayer(7, 5, 5, 0, "Bench");
        CMyPlayer& me = *g_pMyPlayer;
        // The cloak over cells 0, 1, 6 and 7; a potion stack in each of the other 92 cells.
        Put(0, SET_CLOAK, 1);
        for (int i = 0; i < 96; ++i)
            if (i != 0 && i != 1 && i != 6 && i != 7) Put(i, POTION, uint32_t(1 + i % 29));
        // Armour pieces of the sets on the body, a sword, a shield, a bow carried, three accessories.
        const uint16_t worn[12] = {Code(1, 41),   Code(1, 42),   Code(1, 43),   Code(1, 44),
                                   Code(1, 46),   Code(1, 230),  Code(0, 1),    Code(1, 5),
                                   Code(0, 3),    Code(2, 1),    Code(2, 2),    Code(2, 3)};
        for (int s = 0; s < 12; ++s) {
            CItem item(ItemData{worn[s], 0, 100, 1, 0, 0, 0});
            me.EquipItem(&item, s, 1);
        }
        SetUpUIPass(g_pGraphics->GetDevice(), m_Camera);
        m_pRoot = std::make_unique<CUIWndMng>();
        g_pUIWndMng = m_pRoot.get();
        m_pRoot->Init();
        m_pRoot->m_szLayoutPath[0] = 0;  // nothing is written back
        SetUpUIPass(g_pGraphics->GetDevice(), m_Camera);
        CUIInventory& inv = m_pRoot->m_Inventory;
        inv.AutoSort();
        inv.Show(true);
        const int x = int(inv.m_rcGrid.left) + 20, y = int(inv.m_rcGrid.top) + 20;
        m_pRoot->m_nMouseX = x;
        m_pRoot->m_nMouseY = y;
        inv.OnMouseMove(&inv, x, y);
        SetPresentBound(false);
        int nCovered = 0;
        for (int i = 0; i < 96; ++i) nCovered += inv.m_Cells[size_t(i)].m_wCode < ITEM_CODE_NONE;
        m_bOk = inv.m_pHovered && inv.m_pHovered->m_ItemData.m_wCode == SET_CLOAK && nCovered == 96;
    }
    ~CInventoryRig()
    {
        SetPresentBound(true);
        m_pRoot.reset();
        g_pUIWndMng = nullptr;
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pItemTable = nullptr;
        m_pTable.reset();
        ReleaseMessageTable();
    }
    CInventoryRig(const CInventoryRig&) = delete;
    CInventoryRig& operator=(const CInventoryRig&) = delete;

    bool Ok() const { return m_bOk; }
    void Clear() { ClearBenchFrame(); }
    void Present() { m_display.Graphics()->Present(); }
    static void Finish() { glFinish(); }
    // One pass of the scene's UI drawing around fn.
    template <class Fn> void Draw(Fn fn)
    {
        IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
        pDevice->BeginScene();
        fn(m_pRoot->m_Inventory);
        pDevice->EndScene();
    }

private:
    static void Put(int nIndex, uint16_t wCode, uint32_t dwCount)
    {
        g_pMyPlayer->m_aInventory[nIndex].m_ItemData = ItemData{wCode, 0, 100, dwCount, 0, 0, 0};
    }

    CBenchDisplay m_display;
    CBenchScratchDir m_Scratch;
    CCamera m_Camera;
    std::unique_ptr<CItemTable> m_pTable;
    std::unique_ptr<CUIWndMng> m_pRoot;
    bool m_bOk = false;
};

}  // namespace

static void BM_Inventory_EmptyFrameBaseline(benchmark::State& state)
{
    RunRigFrames<CInventoryRig>(state, [](CInventoryRig&, int) {});
}
BENCHMARK(BM_Inventory_EmptyFrameBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window and its PostRender: the grid's icons and counts, the preview, the worn icons and the
// hovered cloak's description.
static void BM_Inventory_FullPostRender(benchmark::State& state)
{
    RunRigFrames<CInventoryRig>(state, [](CInventoryRig& rig, int) {
        rig.Draw([](CUIInventory& inv) {
            inv.Render();
            inv.PostRender();
        });
    });
}
BENCHMARK(BM_Inventory_FullPostRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hovered cloak's description alone (its set members looked up among the worn items).
static void BM_Inventory_SetItemDescription(benchmark::State& state)
{
    RunRigFrames<CInventoryRig>(state, [](CInventoryRig& rig, int) {
        rig.Draw([](CUIInventory& inv) { inv.BuildItemDescription(0); });
    });
}
BENCHMARK(BM_Inventory_SetItemDescription)->Unit(benchmark::kMillisecond)->UseRealTime();
