// The NPC dialog, the NPC shop, the bank, the upgrade and the experience windows on the real
// device with the sample skins, items and NPC roster: each draws its skin, texts and items.

#include "shell/config/messagetable.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/npc_sample.h"
#include "tools/writers/skin_writer.h"
#include "ui/HeldItem.h"
#include "ui/UINameTables.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Renders the NPC, bank, upgrade and experience windows into real frames and checks that each
// fills enough of its rectangle with pixels that are not black. The fixture writes the sample
// skins and item data first, loads the tables from them, fills the player's inventory and only
// then initialises the root. Each test then opens and places its windows, renders one frame and
// measures it. Tables, objects and player belong to the fixture and are reached by the windows
// through globals, so TearDown clears those globals first.
class TradeWindowsDeviceTest : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        ASSERT_TRUE(npcsample::WriteUpgradeProgress("."));
        ASSERT_TRUE(itemfiles::WriteSampleItemData("."));
        // Comes after the sample files are written and before the first table is loaded from them.
        FlushPathCache();
        ASSERT_TRUE(InitMessageTable());
        FillUINameTables();
        m_Table = std::make_unique<CItemTable>();
        g_pItemTable = m_Table.get();
        ASSERT_EQ(m_Table->Load(), 1);
        ASSERT_EQ(m_Objects.ReadNpcTable(BuildNfc(npcsample::SampleNpcs())), 1);
        g_pObjectManager = &m_Objects;
        m_Me.m_Values.byLevel = 30;
        m_Me.m_Values.dwGold = 1234567;
        m_Me.m_Values.dwExp = 300000;
        for (CItem& item : m_Me.m_aInventory) item.m_ItemData.Reset();
        // The flags 1 | (6 << 1) make 13: the lowest bit is set and the value 6 sits in the bits
        // above it. The upgrade test relies on this weapon being in cell 0.
        Put(0, 0, npcsample::FIRST_WEAPON + 1, 1 | (6 << 1), 1);
        Put(1, 3, npcsample::LIFE_MATERIAL + 1, 0, 3);
        g_pMyPlayer = &m_Me;
        ResetHeldItem();
        m_Root.Init();
        m_Root.m_Inventory.AutoSort();
    }
    void TearDown() override
    {
        ResetHeldItem();
        g_pMyPlayer = nullptr;
        g_pObjectManager = nullptr;
        // Cleared before the table is released, so the global never points to a destroyed table.
        g_pItemTable = nullptr;
        m_Table.reset();
        ReleaseMessageTable();
        UIDeviceFixture::TearDown();
    }
    void Put(int nIndex, int nCategory, int nItem, uint32_t dwFlags, uint32_t dwCount)
    {
        ItemData& d = m_Me.m_aInventory[nIndex].m_ItemData;
        d.Reset();
        d.m_wCode = MakeItemCode(nCategory, nItem);
        d.m_dwFlags = dwFlags;
        d.m_dwCount = dwCount;
    }
    // Counts the pixels that are not 0. The rectangle is clipped to the 1024 x 768 frame, so a
    // window that reaches past an edge does not read outside the pixels.
    static int CountLit(const std::vector<WORD>& px, const RECT& rc)
    {
        int n = 0;
        for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, 768); ++y)
            for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, 1024); ++x) n += At(px, x, y) != 0;
        return n;
    }
    void ExpectDrawn(const std::vector<WORD>& px, const CUIWnd& wnd)
    {
        const RECT& rc = wnd.m_rcAbsolute;
        // More than half of the whole rectangle must be lit: a 200 x 100 window needs over 10000
        // pixels. Parts outside the frame still count in the area, so tests should place windows
        // well inside it.
        EXPECT_GT(CountLit(px, rc), (rc.right - rc.left) * (rc.bottom - rc.top) / 2) << wnd.m_szTitle;
    }

    std::unique_ptr<CItemTable> m_Table;
    CObjectManager m_Objects;
    CMyPlayer m_Me;
};

TEST_F(TradeWindowsDeviceTest, TheNpcDialogAndItsShop)
{
    m_Root.m_NpcDlg.Show(true);
    m_Root.m_NpcDlg.SetNpcEntry(9301, 0, m_Objects.GetNpcTableEntry(0));
    m_Root.m_NpcDlg.MoveTo(40, 120, 0);
    // The test never shows the shop itself; it has to come up through the calls from here on.
    m_Root.m_NpcDlg.RunMenu(0);
    m_Root.m_NpcShop.MoveTo(300, 100, 0);
    m_Root.m_NpcShop.OnMoved(&m_Root.m_NpcShop, 300, 100);
    m_Root.m_NpcShop.SetupPages();
    // Leaves the pointer five pixels inside the grid's corner, so the frame is rendered with the
    // mouse over the shop's first cell.
    m_Root.OnMouseMove(m_Root.m_NpcShop.m_Grid.m_rcAbsolute.left + 5, m_Root.m_NpcShop.m_Grid.m_rcAbsolute.top + 5);
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "npc-dialog-and-shop");
    ExpectDrawn(px, m_Root.m_NpcDlg);
    ExpectDrawn(px, m_Root.m_NpcShop);
    EXPECT_TRUE(m_Root.m_NpcShop.m_aTabs[2].IsVisible());
}

TEST_F(TradeWindowsDeviceTest, TheBankWithItemsAndGold)
{
    m_Root.m_Bank.Show(true);
    m_Root.m_Bank.MoveTo(100, 120, 0);
    m_Root.m_Bank.OnMoved(nullptr, 0, 0);
    m_Root.m_Bank.m_dwGold = 9876543;
    ItemData d;
    // The variable is declared without an initialiser, so it must be reset before single fields
    // are set.
    d.Reset();
    d.m_wCode = MakeItemCode(0, npcsample::FIRST_WEAPON);
    ASSERT_TRUE(m_Root.m_Bank.PlaceListed(0, d));
    d.m_wCode = MakeItemCode(3, npcsample::LIFE_MATERIAL);
    // Set only for the second item; the weapon was placed with the count that Reset gives.
    d.m_dwCount = 12;
    ASSERT_TRUE(m_Root.m_Bank.PlaceListed(13, d));
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "bank");
    ExpectDrawn(px, m_Root.m_Bank);
}

TEST_F(TradeWindowsDeviceTest, TheUpgradeAndExperienceWindows)
{
    m_Root.m_Upgrade.OpenWeapon();
    m_Root.m_Upgrade.MoveTo(60, 120, 0);
    // Entry 0 of the three arrays describes one item, so position, index and category must agree
    // with the weapon that SetUp put into inventory cell 0.
    m_Root.m_Upgrade.m_anPosition[0] = 0;
    m_Root.m_Upgrade.m_asIndex[0] = int16_t(npcsample::FIRST_WEAPON + 1);
    m_Root.m_Upgrade.m_asCategory[0] = 0;
    m_Root.m_Upgrade.StartUpgrade();  // no material yet: the status line
    // Uses the same inventory weapon; a result other than 1 ends the test before a frame is
    // rendered.
    ASSERT_EQ(m_Root.m_ExpToItem.Open(0, m_Me.m_aInventory[0].m_ItemData), 1);
    m_Root.m_ExpToItem.MoveTo(330, 300, 0);
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "upgrade-and-experience");
    ExpectDrawn(px, m_Root.m_Upgrade);
    ExpectDrawn(px, m_Root.m_ExpToItem);
}

}  // namespace
