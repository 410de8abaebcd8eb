/*
 * Tests the quick-slot bar from the drop of an item or skill to its use, its drawing and its saved
 * layout. A slot holds only a type and an index, which is an inventory position or a skill number,
 * so the item itself is looked up when the slot is used or drawn. Two pages share one row of eight
 * buttons, and the slot meant is page * 8 + button. Most tests call the bar's handlers directly
 * and then take the requests, sounds or chat lines these caused; taking them empties the list for
 * the next check.
 */
#include "net/msgcatalogue.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "tests/ui/itemuse_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace itemusefix;

namespace {

constexpr int POTION = 0;  // consumable index: hit points

}  // namespace

class QuickSlotTest : public ItemUseFixture {
protected:
    void SetUp() override
    {
        ItemUseFixture::SetUp();
        InitRoot();
    }
    CUIQuickSlot& Bar() { return m_Root.m_QuickSlot; }
    // Lifts the item at an inventory position (or a bank position) into the hand.
    void Hold(int nPosition, int nSourceKind = HELD_INVENTORY)
    {
        g_HeldItem.m_bHolding = 1;
        g_HeldItem.m_nSourceKind = nSourceKind;
        g_HeldItem.m_nSourceIndex = nPosition;
        // Copied from the inventory even for HELD_BANK, so a bank drop in these tests differs from
        // an inventory drop only in its source kind.
        g_HeldItem.m_Item.Assign(m_pMe->m_aInventory[nPosition]);
    }
    // nButton counts on the shown page, so Press(1) means slot 1 on page 0 and slot 9 on page 1.
    void Press(int nButton) { Bar().OnLButtonDown(&Bar().m_aButtons[nButton], 0, 0); }
    static std::string LogText()
    {
        std::ifstream in(LOG_FILE_NAME, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The error codes of the log's lines, in order.
    static std::string LogCodes()
    {
        std::istringstream in(LogText());
        std::string line, codes;
        while (std::getline(in, line)) {
            const size_t at = line.find("Error Code ");
            // The label is 11 characters long and the code is the four behind it, so a line with
            // "Error Code 1008" adds "1008 ".
            if (at != std::string::npos) codes += line.substr(at + 11, 4) + " ";
        }
        return codes;
    }
    static void Slot(const QuickSlotRecord& r, int nType, int nIndex)
    {
        EXPECT_EQ(r.nType, nType);
        EXPECT_EQ(r.nIndex, nIndex);
    }
};

TEST_F(QuickSlotTest, CreatedFromItsSkinWithTheSlotsAndThePageSwitch)
{
    EXPECT_EQ(Bar().m_dwStyle, DWORD(UIS_VISIBLE | UIS_DRAGGABLE));
    EXPECT_EQ(Bar().m_Children.size(), size_t(QUICK_SLOT_COUNT + 1));
    EXPECT_EQ(Bar().m_aButtons[7].m_rcAbsolute.left, Bar().m_rcAbsolute.left + 18 + 7 * 34);
    // Eight buttons, 34 apart from 18 on, end at 18 + 8 * 34 = 290, where the page switch begins.
    EXPECT_EQ(Bar().m_PageBtn.m_rcAbsolute.left, Bar().m_rcAbsolute.left + 290);
    EXPECT_EQ(Bar().m_PageBtn.m_dwStyle, 0x82u);
    for (const QuickSlotRecord& r : Bar().m_aSlots) Slot(r, QUICK_EMPTY, -1);
}

TEST_F(QuickSlotTest, DropsOnASlot)
{
    Give(5, Consumable(POTION), 4);
    Give(6, Consumable(3), 2);
    Give(7, MakeItemCode(ITEM_CAT_GENERAL, 1));

    // A consumable from the grid is kept by its position and goes back to the inventory.
    Hold(5);
    Press(2);
    Slot(Bar().m_aSlots[2], QUICK_ITEM, 5);
    EXPECT_EQ(g_HeldItem.m_bHolding, 0);

    // The same position on another slot changes nothing, the item still goes back.
    Hold(5);
    Press(3);
    Slot(Bar().m_aSlots[3], QUICK_EMPTY, -1);
    EXPECT_EQ(g_HeldItem.m_bHolding, 0);

    // From the bank, or not a consumable: only back.
    Hold(6, HELD_BANK);
    Press(4);
    Hold(7);
    Press(5);
    // Each drop has one reason to fail: position 6 is a consumable but comes from the bank,
    // position 7 comes from the inventory but is no consumable.
    Slot(Bar().m_aSlots[4], QUICK_EMPTY, -1);
    Slot(Bar().m_aSlots[5], QUICK_EMPTY, -1);

    // On page 1 the buttons name slots 8-15.
    Bar().SetPage(1);
    Hold(6);
    Press(0);
    Slot(Bar().m_aSlots[8], QUICK_ITEM, 6);

    // A skill dragged from the book, once.
    m_Root.m_SkillMagic.m_bDragging = 1;
    m_Root.m_SkillMagic.m_nDragSkill = 3;
    Press(1);
    Slot(Bar().m_aSlots[9], QUICK_SKILL, 3);
    EXPECT_EQ(m_Root.m_SkillMagic.m_bDragging, 0);
    EXPECT_EQ(m_Root.m_SkillMagic.m_nDragSkill, -1);
    m_Root.m_SkillMagic.m_bDragging = 1;
    m_Root.m_SkillMagic.m_nDragSkill = 3;
    Press(2);
    // Skill 3 is already in slot 9, so slot 10 stays empty, but the drag ends all the same.
    Slot(Bar().m_aSlots[10], QUICK_EMPTY, -1);
    EXPECT_EQ(m_Root.m_SkillMagic.m_bDragging, 0);

    // A plain click empties a slot.
    Press(1);
    Slot(Bar().m_aSlots[9], QUICK_EMPTY, -1);
    Bar().SetPage(0);
    Press(2);
    Slot(Bar().m_aSlots[2], QUICK_EMPTY, -1);
}

TEST_F(QuickSlotTest, PageSwitchByHalvesAndWhatItDropsFromTheHand)
{
    CUIQuickPageBtn& page = Bar().m_PageBtn;
    const RECT rc = page.m_rcAbsolute;
    Bar().OnLButtonDown(&page, rc.left + 5, rc.bottom - 2);
    EXPECT_EQ(Bar().m_nPage, 1);
    EXPECT_EQ(page.m_nState, 1);
    Give(5, Consumable(POTION));
    Hold(5);
    Bar().OnLButtonDown(&page, rc.left + 5, rc.top + 2);
    EXPECT_EQ(Bar().m_nPage, 0);
    EXPECT_EQ(page.m_nState, 2);
    EXPECT_EQ(g_HeldItem.m_bHolding, 1) << "a consumable stays in the hand for a slot";
    Give(6, MakeItemCode(ITEM_CAT_GENERAL, 1));
    Hold(6);
    Bar().OnLButtonDown(&page, rc.left + 5, rc.top + 2);
    EXPECT_EQ(g_HeldItem.m_bHolding, 0);
    EXPECT_EQ(TakeSounds(), (std::vector<int>{7, 7, 7}));
}

TEST_F(QuickSlotTest, KeysUseTheCurrentPage)
{
    Give(3, Consumable(POTION), 5);
    Give(4, Consumable(3), 5);
    Bar().m_aSlots[0] = {0, QUICK_ITEM, 4};
    Bar().m_aSlots[8] = {0, QUICK_ITEM, 3};
    // Key 2 turns to page 1, so F1 uses slot 8 and position 3; after key 1 the right click on the
    // first button uses slot 0 and position 4.
    m_Root.OnKeyDown('2');
    m_Root.OnKeyDown(VK_F1);
    m_Root.OnKeyDown('1');
    // The hand is reset between the two uses because a pending hand refuses a use.
    ResetHeldItem();
    Bar().OnRButtonDown(&Bar().m_aButtons[0], 0, 0);
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{Request(TSMSG_REQUEST_CONSUME_ITEM_USE, {3}),
                                              Request(TSMSG_REQUEST_CONSUME_ITEM_USE, {4})}));
}

TEST_F(QuickSlotTest, UseRefusalsAndTheLogsErrorCodes)
{
    Give(10, ITEM_CODE_NONE);
    Give(11, MakeItemCode(ITEM_CAT_GENERAL, 1));
    Give(12, Consumable(12), 2);
    Give(13, Consumable(14), 2);
    const QuickSlotRecord slots[] = {{0, QUICK_ITEM, 10}, {0, QUICK_ITEM, 11}, {0, QUICK_ITEM, 12},
                                     {0, QUICK_ITEM, 13}, {0, QUICK_SKILL, 3}};
    std::copy(std::begin(slots), std::end(slots), Bar().m_aSlots);
    Bar().UseSlot(7);  // empty
    Bar().UseSlot(0);  // nothing at the position
    Bar().UseSlot(1);  // not a consumable
    Bar().SetPage(1);
    // On page 1 number 8 comes to slot 8 + 8 = 16, while the last slot is 15.
    Bar().UseSlot(8);  // past the last slot
    Bar().SetPage(0);
    EXPECT_EQ(LogCodes(), "1008 1005 1006 1004 ");
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(TakeLines().empty()) << "the error codes go only to the log";

    // The bar's own wording of the gender refusals.
    Bar().UseSlot(3);
    m_pMe->m_nKindGroup = 1;
    Bar().UseSlot(2);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{MessageLine(623), MessageLine(622)}));

    // Skills become the current skill unless one is being used.
    m_pMe->m_bMotion = 9;
    Bar().UseSlot(4);
    EXPECT_EQ(m_pMe->m_bSkillId, SKILL_NONE);
    m_pMe->m_bMotion = 1;
    Bar().UseSlot(4);
    EXPECT_EQ(m_pMe->m_bSkillId, 3);

    // Dead, pending or a room open: nothing.
    Give(14, Consumable(POTION), 2);
    Bar().m_aSlots[5] = {0, QUICK_ITEM, 14};
    g_HeldItem.m_bPending = 1;
    Bar().UseSlot(5);
    ResetHeldItem();
    m_Root.m_ChatRoom.Show(true);
    Bar().UseSlot(5);
    m_Root.m_ChatRoom.Show(false);
    m_pMe->m_bMotion = 6;
    Bar().UseSlot(5);
    // One check serves all three refusals: each cause was set while the others were off, so a
    // request let through by one would show here.
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(QuickSlotTest, AUsedUpConsumableEmptiesItsSlotOnTheNextDraw)
{
    Give(20, Consumable(POTION), 1);
    Bar().m_aSlots[0] = {0, QUICK_ITEM, 20};
    Bar().m_aSlots[1] = {0, QUICK_ITEM, 21};
    Bar().PostRender();
    Slot(Bar().m_aSlots[0], QUICK_ITEM, 20);
    // Nothing was put at position 21, so the draw empties this slot, while position 20 still has
    // its one item.
    Slot(Bar().m_aSlots[1], QUICK_EMPTY, -1);
    m_Root.m_Inventory.UseConsumablePermit(20);
    Bar().PostRender();
    Slot(Bar().m_aSlots[0], QUICK_EMPTY, -1);

    // While its item is in the hand the slot shows the hand's item.
    Give(22, Consumable(POTION), 3);
    Bar().m_aSlots[2] = {0, QUICK_ITEM, 22};
    Hold(22);
    // Emptied only after Hold has copied the item; the other way round the hand would hold
    // nothing.
    Give(22, ITEM_CODE_NONE);
    Bar().PostRender();
    Slot(Bar().m_aSlots[2], QUICK_ITEM, 22);
}

TEST_F(QuickSlotTest, ATeleportScrollFromTheBarSendsItsUseOnceWhenTheEffectEnds)
{
    Give(30, Consumable(7));
    Bar().m_aSlots[0] = {0, QUICK_ITEM, 30};
    Bar().UseSlot(0);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(m_Account.m_byPendingTeleport, 1);
    ASSERT_NE(m_pMe->m_apFixedEffects[FIXED_TELEPORT], nullptr);
    // A second press while it runs is refused.
    Bar().UseSlot(0);
    TakeLines();
    // The own player's update at the effect's end sends the use once (the program's services).
    m_pMe->Update();
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Request(TSMSG_REQUEST_CONSUME_ITEM_USE, {30})});
    EXPECT_EQ(m_Account.m_byPendingTeleport, 0);
    m_pMe->Update();
    EXPECT_TRUE(TakeSent().empty());
    // These globals outlive the fixture, so they are set back for the tests that follow.
    g_nConnectStage = 0;
    g_nConnectStep = 0;
}

TEST_F(QuickSlotTest, LayoutRoundTripAndDamagedValues)
{
    for (int nSkill : {2, 3, 4}) m_Skills.SetLevel(nSkill, 1);
    // The slots go skill, item, empty in turn. 2 + s % 9 / 3 gives skills 2, 3 and 4 for slots 0,
    // 3 and 6, then 2 again for slot 9; slot 13 holds item position 90 + 4 = 94.
    for (int s = 0; s < QUICK_SLOT_TOTAL; ++s)
        Bar().m_aSlots[s] = s % 3 == 0 ? QuickSlotRecord{0, QUICK_SKILL, 2 + s % 9 / 3}
                            : s % 3 == 1 ? QuickSlotRecord{0, QUICK_ITEM, 90 + s / 3}
                                         : QuickSlotRecord{};
    QuickSlotRecord saved[QUICK_SLOT_TOTAL];
    std::copy(std::begin(Bar().m_aSlots), std::end(Bar().m_aSlots), saved);
    Bar().SaveLayout("QUICKSLOT");
    // Overwritten first, so a slot that LoadLayout fails to set, an empty one included, shows up
    // as item 1.
    for (QuickSlotRecord& r : Bar().m_aSlots) r = {0, QUICK_ITEM, 1};
    Bar().LoadLayout("QUICKSLOT");
    for (int s = 0; s < QUICK_SLOT_TOTAL; ++s) {
        SCOPED_TRACE(s);
        Slot(Bar().m_aSlots[s], saved[s].nType, saved[s].nIndex);
    }

    // Values a damaged or old file holds, and a skill no longer learned.
    const char* pszFile = m_Root.m_szLayoutPath;
    // Type 0 is an item and 1 a skill. Position 95 is still accepted, while 96 and -1 are dropped,
    // as are type 7, skill 9999 and skill 5, which this test never teaches.
    const std::pair<const char*, const char*> keys[] = {
        {"Q0_TYPE", "7"},  {"Q0_INDEX", "1"},  {"Q1_TYPE", "0"},    {"Q1_INDEX", "96"},  {"Q2_TYPE", "1"},
        {"Q2_INDEX", "9999"}, {"Q3_TYPE", "0"}, {"Q3_INDEX", "-1"}, {"Q4_TYPE", "1"},    {"Q4_INDEX", "5"},
        {"Q5_TYPE", "0"},  {"Q5_INDEX", "95"}, {"Q6_TYPE", "1"},    {"Q6_INDEX", "4"},   {"LEFT", "-5"},
    };
    for (auto [key, value] : keys) WritePrivateProfileString("QUICKSLOT", key, value, pszFile);
    FlushPrivateProfile(pszFile);
    // Skill 4 was learned for the first half; without its level the entry in slot 6 is dropped
    // too.
    m_Skills.SetLevel(4, 0);
    Bar().LoadLayout("QUICKSLOT");
    for (int s : {0, 1, 2, 3, 4, 6}) Slot(Bar().m_aSlots[s], QUICK_EMPTY, -1);
    Slot(Bar().m_aSlots[5], QUICK_ITEM, 95);
    EXPECT_EQ(Bar().m_rcAbsolute.left, 0);
}

TEST_F(QuickSlotTest, RemapAndFindTakeTheFirstMatchAndTheSortClearsItems)
{
    // Written straight into the slots, since a drop refuses the same position a second time.
    Bar().m_aSlots[1] = {0, QUICK_ITEM, 7};
    Bar().m_aSlots[4] = {0, QUICK_ITEM, 7};
    Bar().m_aSlots[5] = {0, QUICK_SKILL, 7};
    EXPECT_EQ(Bar().FindIndex(7), 1);
    EXPECT_EQ(Bar().FindIndex(8), -1);
    Bar().RemapIndex(7, 96);
    // Only the first match moves, so slot 4 keeps position 7.
    Slot(Bar().m_aSlots[1], QUICK_ITEM, 96);
    Slot(Bar().m_aSlots[4], QUICK_ITEM, 7);
    Bar().ClearInventoryEntries();
    Slot(Bar().m_aSlots[1], QUICK_EMPTY, -1);
    Slot(Bar().m_aSlots[4], QUICK_EMPTY, -1);
    Slot(Bar().m_aSlots[5], QUICK_SKILL, 7);
}
