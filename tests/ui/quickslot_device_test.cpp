// The quick-slot bar and the main panel on the real device with the sample skins and items: icons,
// the F-key labels and counts, the tooltip of a hovered slot.

#include "shell/config/messagetable.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/book_map_images.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/itemuse_sample.h"
#include "tools/writers/skin_writer.h"
#include "tools/writers/smc_writer.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/map/SkillTable.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuickSlotDeviceTest : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        ASSERT_TRUE(WriteBookAndMapImages("."));  // the skill book's icon sheets
        itemfiles::Database db = itemfiles::SampleDatabase(7);
        itemusesample::AddUseItems(db);
        ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), db));
        FlushPathCache();
        ASSERT_TRUE(InitMessageTable());
        m_pItems = std::make_unique<CItemTable>();
        g_pItemTable = m_pItems.get();
        ASSERT_EQ(m_pItems->Load(), 1);
        ASSERT_TRUE(m_Skills.LoadFromBytes(smcfile::BuildSmc(smcfile::SampleSkills())));
        g_pSkillTable = &m_Skills;
        m_pMe = std::make_unique<CMyPlayer>(77, 2, 2, 0, "Me");
        g_pMyPlayer = m_pMe.get();
        m_Root.Init();
    }
    void TearDown() override
    {
        g_pMyPlayer = nullptr;
        g_pSkillTable = nullptr;
        g_pItemTable = nullptr;
        ReleaseMessageTable();
        UIDeviceFixture::TearDown();
    }
    void Give(int nPosition, uint16_t wCode, uint32_t dwCount)
    {
        CItem& item = m_pMe->m_aInventory[nPosition];
        item.m_ItemData.Reset();
        item.m_ItemData.m_wCode = wCode;
        item.m_ItemData.m_dwCount = dwCount;
    }
    static int CountWhite(const std::vector<WORD>& px, const RECT& rc)
    {
        int n = 0;
        for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, 768); ++y)
            for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, 1024); ++x) n += At(px, x, y) == 0xFFFF;
        return n;
    }

    std::unique_ptr<CItemTable> m_pItems;
    CSkillTable m_Skills;
    std::unique_ptr<CMyPlayer> m_pMe;
};

TEST_F(QuickSlotDeviceTest, SlotsShowTheirKeysCountsAndTheHoveredName)
{
    CUIQuickSlot& bar = m_Root.m_QuickSlot;
    Give(0, MakeItemCode(ITEM_CAT_CONSUMABLE, itemusesample::HP_POTION), 5);
    Give(1, MakeItemCode(ITEM_CAT_CONSUMABLE, itemusesample::MP_POTION), 12);
    m_Skills.SetLevel(3, 1);
    bar.m_aSlots[0] = {0, QUICK_ITEM, 0};
    bar.m_aSlots[1] = {0, QUICK_ITEM, 1};
    bar.m_aSlots[3] = {0, QUICK_SKILL, 3};
    const RECT rcFirst = bar.m_aButtons[0].m_rcAbsolute;
    m_Root.OnMouseMove(rcFirst.left + 10, rcFirst.top + 10);
    ASSERT_EQ(m_Root.m_pHovered, &bar.m_aButtons[0]);
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "quickslot-bar");
    // Labels on the filled slots (the tooltip box covers the first ones' keys, not their counts).
    for (int i : {3}) {
        const RECT& rc = bar.m_aButtons[i].m_rcAbsolute;
        EXPECT_GT(CountWhite(px, {rc.left + 3, rc.top + 2, rc.left + 16, rc.top + 14}), 4) << i;
    }
    for (int i : {0, 1}) {
        const RECT& rc = bar.m_aButtons[i].m_rcAbsolute;
        EXPECT_GT(CountWhite(px, {rc.left + 16, rc.top + 17, rc.right, rc.bottom}), 4) << i;
    }
    const RECT& rcEmpty = bar.m_aButtons[6].m_rcAbsolute;  // clear of the tooltip
    EXPECT_EQ(CountWhite(px, {rcEmpty.left + 3, rcEmpty.top + 2, rcEmpty.left + 16, rcEmpty.top + 14}), 0);
    // The skill's icon: the sheet's cell colour in the 28 x 28 square inside its slot, not beside it.
    const RECT& rcSkill = bar.m_aButtons[3].m_rcAbsolute;
    EXPECT_TRUE(Matches(At(px, rcSkill.left + 26, rcSkill.top + 26), SampleIconColour(3, false))) << "no skill icon";
    EXPECT_FALSE(Matches(At(px, rcSkill.left + 32, rcSkill.top + 26), SampleIconColour(3, false)));
    // The hovered slot's name in a box above the mouse.
    EXPECT_GT(CountWhite(px, {rcFirst.left + 10, 0, rcFirst.left + 120, rcFirst.top + 10}), 10);
}

}  // namespace
