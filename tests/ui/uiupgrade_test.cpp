// The upgrade window: slot checks in both modes, the material a weapon or armour piece needs, the
// three requests, the outcome's timeline and what it changes.

#include "net/msgcatalogue.h"
#include "tests/ui/itemwindow_fixture.h"
#include "ui/UIUpgrade.h"

#include <gtest/gtest.h>

namespace {

// The life flag is bit 0 and the level sits in the four bits above it. A weapon with life at level
// 7 has flags 1 | 14 = 15.
constexpr uint32_t LIFE = 1;
uint32_t Level(int n) { return uint32_t(n) << 1; }

// Each test starts with the window open in weapon mode; the armour tests switch with OpenArmor or
// set m_nMode. Slot 0 takes the piece to upgrade and slots 1 to 4 its material. m_anPosition
// keeps, per slot, the inventory position of what lies there, or -1.
class UpgradeTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        Make(m_Root.m_Upgrade, "upgrade.inf");
        m_Root.m_Upgrade.OpenWeapon();
    }
    CUIUpgrade& Wnd() { return m_Root.m_Upgrade; }
    // Holds the inventory item and presses on the slot's centre.
    void Drop(int nPosition, int nSlot)
    {
        // The slot rectangles are relative to the window, so its absolute corner is added. The
        // press goes straight to the window's handler, with the window as its own sender, and so
        // does not depend on the root's hover or focus.
        Hold(nPosition);
        const RECT& rc = CUIUpgrade::s_aSlotRects[nSlot];
        Wnd().OnLButtonDown(&Wnd(), Wnd().m_rcAbsolute.left + (rc.left + rc.right) / 2,
                            Wnd().m_rcAbsolute.top + (rc.top + rc.bottom) / 2);
    }
    // Weapon index i (grade TEST_WEAPONS[i]) at position 0 and material m at position 1, placed.
    void Prepare(int nWeapon, uint32_t dwFlags, int nMaterial)
    {
        Put(0, ITEM_CAT_WEAPON, nWeapon, dwFlags);
        Put(1, ITEM_CAT_GENERAL, nMaterial, 0, 1);
        Drop(0, 0);
        Drop(1, 1);
        ASSERT_EQ(Wnd().m_anPosition[0], 0);
        ASSERT_EQ(Wnd().m_anPosition[1], 1);
    }
};

TEST_F(UpgradeTest, SlotChecksOfBothModes)
{
    // The rows probe the edges of each rule. A weapon with life is refused at levels 3 and 6 and
    // passes at 7, while one without life passes at level 0. Weapon mode takes general items 3 and
    // 8 as material and refuses 2 and 9; armour mode refuses 3 and takes 4.
    struct Case {
        int mode, slot, category, index;
        uint32_t flags;
        int expected;  // 0 accepted, else the status line
    } cases[] = {
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_WEAPON, 0, Level(0), 0},
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_WEAPON, 0, Level(3) | LIFE, 1178},
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_WEAPON, 0, Level(6) | LIFE, 1178},
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_WEAPON, 0, Level(7) | LIFE, 0},
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_WEAPON, 8, 0, 1177},   // special kind 1
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_WEAPON, 9, 0, 1177},   // special kind 7
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_WEAPON, 10, 0, 0},     // special kind 6
        {UPGRADE_MODE_WEAPON, 0, ITEM_CAT_ARMOUR, 0, 0, 1176},
        {UPGRADE_MODE_WEAPON, 1, ITEM_CAT_GENERAL, 2, 0, 1179},
        {UPGRADE_MODE_WEAPON, 2, ITEM_CAT_GENERAL, 3, 0, 0},
        {UPGRADE_MODE_WEAPON, 3, ITEM_CAT_GENERAL, 8, 0, 0},
        {UPGRADE_MODE_WEAPON, 4, ITEM_CAT_GENERAL, 9, 0, 1179},
        {UPGRADE_MODE_WEAPON, 1, ITEM_CAT_CONSUMABLE, 3, 0, 1179},
        {UPGRADE_MODE_ARMOUR, 0, ITEM_CAT_ARMOUR, 0, 0, 0},
        {UPGRADE_MODE_ARMOUR, 0, ITEM_CAT_ARMOUR, 3, 0, 1183},
        {UPGRADE_MODE_ARMOUR, 0, ITEM_CAT_WEAPON, 0, 0, 1182},
        {UPGRADE_MODE_ARMOUR, 1, ITEM_CAT_GENERAL, 3, 0, 1184},
        {UPGRADE_MODE_ARMOUR, 1, ITEM_CAT_GENERAL, 4, 0, 0},
        {UPGRADE_MODE_ARMOUR, 1, ITEM_CAT_GENERAL, 8, 0, 0},
    };
    for (const Case& c : cases) {
        Wnd().Reset();
        Wnd().m_nMode = c.mode;
        CItem item;
        item.m_ItemData.Reset();
        item.m_ItemData.m_wCode = MakeItemCode(c.category, c.index);
        item.m_ItemData.m_dwFlags = c.flags;
        // With every slot emptied by Reset, position 5 cannot clash with a placed item, so a
        // refusal comes from the item or the slot's rule.
        EXPECT_EQ(Wnd().CheckSlot(c.slot, item, 5), c.expected)
            << "mode " << c.mode << " slot " << c.slot << " item " << c.category << "/" << c.index;
    }
}

TEST_F(UpgradeTest, PlacingRefusesTheSamePositionASecondMaterialAndTheBuffer)
{
    Put(0, ITEM_CAT_WEAPON, 0);
    Put(1, ITEM_CAT_GENERAL, 3);
    Put(2, ITEM_CAT_GENERAL, 4);
    Put(96, ITEM_CAT_WEAPON, 0);
    Drop(0, 0);
    EXPECT_EQ(Wnd().m_anPosition[0], 0);
    EXPECT_FALSE(g_HeldItem.m_bHolding) << "the held item goes back either way";
    // The same position is refused even in the slot that already holds it. The status text is the
    // letter L followed by the number that CheckSlot returns, here 1180.
    Drop(0, 0);
    EXPECT_STREQ(Wnd().m_szStatus, "L1180");
    Drop(1, 1);
    // Slot 3 is free, yet the material in slot 1 blocks it: slots 1 to 4 share one material at a
    // time.
    Drop(2, 3);
    EXPECT_STREQ(Wnd().m_szStatus, "L1181");
    EXPECT_EQ(Wnd().m_anPosition[3], -1);
    // A material may replace the one in its own slot.
    Drop(2, 1);
    EXPECT_EQ(Wnd().m_anPosition[1], 2);
    // The hand buffer (96) never takes part: a result could not find it again.
    Wnd().SetStatus("");
    Drop(96, 0);
    EXPECT_EQ(Wnd().m_anPosition[0], 0);
    EXPECT_STREQ(Wnd().m_szStatus, "");
    // An empty hand empties the slot.
    ResetHeldItem();
    // The press is made by hand because Drop would first pick an item up.
    const RECT& rc = CUIUpgrade::s_aSlotRects[1];
    Wnd().OnLButtonDown(&Wnd(), Wnd().m_rcAbsolute.left + rc.left + 1, Wnd().m_rcAbsolute.top + rc.top + 1);
    EXPECT_EQ(Wnd().m_anPosition[1], -1);
}

TEST_F(UpgradeTest, MaterialByLevelAndGrade)
{
    // Without life the material is 3 for weapon 0 and weapon 7 alike. With life it climbs with the
    // weapon's grade: weapon 0 needs 4, weapons 1 and 2 need 5, 3 and 4 need 6, 5 and 6 need 7,
    // and weapon 7 needs 8.
    struct Case {
        int mode, weapon;
        uint32_t flags;
        int material;
    } cases[] = {
        {UPGRADE_MODE_WEAPON, 0, Level(0), 3},         {UPGRADE_MODE_WEAPON, 0, Level(7) | LIFE, 4},
        {UPGRADE_MODE_WEAPON, 1, Level(7) | LIFE, 5},  {UPGRADE_MODE_WEAPON, 2, Level(7) | LIFE, 5},
        {UPGRADE_MODE_WEAPON, 3, Level(7) | LIFE, 6},  {UPGRADE_MODE_WEAPON, 4, Level(8) | LIFE, 6},
        {UPGRADE_MODE_WEAPON, 5, Level(8) | LIFE, 7},  {UPGRADE_MODE_WEAPON, 6, Level(8) | LIFE, 7},
        {UPGRADE_MODE_WEAPON, 7, Level(8) | LIFE, 8},  {UPGRADE_MODE_WEAPON, 7, Level(0), 3},
    };
    for (const Case& c : cases) {
        CItem item;
        item.m_ItemData.Reset();
        item.m_ItemData.m_wCode = MakeItemCode(ITEM_CAT_WEAPON, c.weapon);
        item.m_ItemData.m_dwFlags = c.flags;
        EXPECT_EQ(GetUpgradeMaterialIndex(c.mode, item), c.material) << "weapon " << c.weapon;
    }
    CItem armour;
    armour.m_ItemData.Reset();
    armour.m_ItemData.m_wCode = MakeItemCode(ITEM_CAT_ARMOUR, 0);  // grade 30, level 0: no life material
    EXPECT_EQ(GetUpgradeMaterialIndex(UPGRADE_MODE_ARMOUR, armour), 5);
}

TEST_F(UpgradeTest, TheThreeRequestsByteForByte)
{
    m_Host.Account().m_aSlots[0].dwCharacterId = 77;
    // The selected slot counts from 1, so 1 picks m_aSlots[0] and the requests carry its character
    // id, 77.
    m_Host.Account().m_bySelectedSlot = 1;
    Prepare(0, Level(0), 3);
    m_Sent.Take();
    Wnd().StartUpgrade();
    const std::vector<Bytes> life = m_Sent.Take();
    ASSERT_EQ(life.size(), 1u);
    EXPECT_EQ(life[0], Payload(TSMSG_REQUEST_WEAPON_UPGRADE, 77, Body().U8(0).U16(0).U8(1)));
    EXPECT_TRUE(g_HeldItem.m_bPending);
    EXPECT_STREQ(Wnd().m_szStatus, "L1187");

    // Three unused material entries of three bytes each, position 0xFF and index 0xFFFF. With the
    // 6 bytes of the piece and the first material they make a body of 15, and an 8-byte header
    // brings the message to the 23 checked below.
    const Bytes noMaterials = Body().U8(0xFF).U16(0xFFFF).U8(0xFF).U16(0xFFFF).U8(0xFF).U16(0xFFFF);
    // The request above left the window busy, and a busy window ignores drops, so Prepare would
    // place nothing without this.
    Wnd().Reset();
    ResetHeldItem();
    Prepare(2, Level(7) | LIFE, 5);
    Wnd().StartUpgrade();
    const std::vector<Bytes> stone = m_Sent.Take();
    ASSERT_EQ(stone.size(), 1u);
    EXPECT_EQ(stone[0], Payload(TSMSG_REQUEST_WEAPON_UPGRADE_STONE, 77,
                                Cat({Body().U8(0).U16(2).U8(1).U16(5), noMaterials})));

    ResetHeldItem();
    Wnd().OpenArmor();
    Put(0, ITEM_CAT_ARMOUR, 1);
    Put(1, ITEM_CAT_GENERAL, 5);
    Drop(0, 0);
    // The material lies in slot 4 but is sent as the first entry, with the empty ones after it:
    // the request packs used slots to the front.
    Drop(1, 4);
    Wnd().StartUpgrade();
    const std::vector<Bytes> armour = m_Sent.Take();
    ASSERT_EQ(armour.size(), 1u);
    EXPECT_EQ(armour[0].size(), 23u);
    EXPECT_EQ(armour[0], Payload(TSMSG_REQUEST_ARMOR_UPGRADE, 77, Cat({Body().U8(0).U16(1).U8(1).U16(5), noMaterials})));
}

TEST_F(UpgradeTest, RefusedUpgradesSendNothing)
{
    Wnd().StartUpgrade();
    EXPECT_STREQ(Wnd().m_szStatus, "L1198");
    // The slot check lets material 4 in, so the mismatch is found by StartUpgrade, which wants
    // exactly the material for this weapon.
    Prepare(0, Level(0), 4);  // life needs material 3
    Wnd().StartUpgrade();
    EXPECT_STREQ(Wnd().m_szStatus, "L1188");
    Wnd().OpenArmor();
    Wnd().StartUpgrade();
    EXPECT_STREQ(Wnd().m_szStatus, "L1199");
    EXPECT_TRUE(m_Sent.Take().empty());
    EXPECT_FALSE(Wnd().m_bBusy);
}

TEST_F(UpgradeTest, ProgressWidths)
{
    EXPECT_EQ(GetUpgradeProgressWidth(0), 0);
    // The full bar is 187 pixels at 3000 ms. 1500 * 187 / 3000 = 93.5 is cut to 93, and 4000 ms is
    // held at 187 where the plain formula would give 249.
    EXPECT_EQ(GetUpgradeProgressWidth(1500), 93);
    EXPECT_EQ(GetUpgradeProgressWidth(3000), 187);
    EXPECT_EQ(GetUpgradeProgressWidth(4000), 187);
}

TEST_F(UpgradeTest, AResultIsShownNoSoonerThan3001MsAfterTheRequest)
{
    Prepare(0, Level(0), 3);
    Wnd().StartUpgrade();
    const DWORD dwStart = g_dwFrameTime;
    g_dwFrameTime = dwStart + 1000;
    // An early answer is kept, not applied. The handler gets no data and sets m_bResult;
    // ShowResultWhenDue changes the items once more than 3000 ms have passed since the request.
    Receive_TS_WeaponUpgradeResult(nullptr, 0);
    EXPECT_TRUE(Wnd().m_bResult);
    g_dwFrameTime = dwStart + 3000;
    Wnd().ShowResultWhenDue();
    EXPECT_TRUE(Wnd().IsVisible());
    EXPECT_TRUE(g_HeldItem.m_bPending);
    g_dwFrameTime = dwStart + 3001;
    Wnd().ShowResultWhenDue();
    EXPECT_FALSE(Wnd().IsVisible());
    EXPECT_FALSE(g_HeldItem.m_bPending);
    EXPECT_FALSE(Wnd().m_bBusy);
    const ItemData& d = m_Me.m_aInventory[0].m_ItemData;
    EXPECT_EQ(d.m_dwFlags, LIFE | Level(1));
    EXPECT_EQ(d.m_dwCount, 0u);
    EXPECT_EQ(m_Me.m_aInventory[1].m_ItemData.m_wCode, ITEM_CODE_NONE) << "the material is used up";
    ASSERT_FALSE(ChatLines().empty());
    EXPECT_EQ(ChatLines().back(), "L1193L1196");
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0xFCFA79u);
}

TEST_F(UpgradeTest, TheFourOutcomes)
{
    struct Case {
        // The result is the new level, judged against the old level 7: 0 destroys the weapon, 6 is
        // one level lost, 7 is no change and 8 is one gained.
        int result;
        const char* line;
        bool destroyed;
        uint32_t color;
    } cases[] = {
        {0, "L1193L1194", true, 0x0101FF},
        {6, "L1193L1195", false, 0x0101FF},
        {7, "L1193L1197", false, 0x0101FF},
        {8, "L1193L1196", false, 0xFCFA79},
    };
    for (const Case& c : cases) {
        ResetHeldItem();
        // Showing the previous result closed the window and used up the material, so each row
        // reopens it and places fresh items.
        Wnd().OpenWeapon();
        Prepare(0, Level(7) | LIFE, 4);
        Wnd().StartUpgrade();
        // The armour handler also reads the stone result of a weapon: 8 header bytes, the byte 0
        // and the level make the 10 passed. The temporary payload lives until the call ends.
        Receive_TS_ArmorUpgradeResult(Payload(TSMSG_WEAPON_UPGRADE_STONE_RESULT, 0, Body().U8(0).U8(uint32_t(c.result))).data(), 10);
        g_dwFrameTime += 3001;
        Wnd().ShowResultWhenDue();
        EXPECT_EQ(ChatLines().back(), c.line) << c.result;
        EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, c.color);
        const ItemData& d = m_Me.m_aInventory[0].m_ItemData;
        if (c.destroyed)
            EXPECT_EQ(d.m_wCode, ITEM_CODE_NONE);
        else
            EXPECT_EQ(d.m_dwFlags, LIFE | Level(c.result)) << c.result;
        EXPECT_EQ(m_Me.m_aInventory[1].m_ItemData.m_wCode, ITEM_CODE_NONE);
        EXPECT_FALSE(g_HeldItem.m_bPending);
    }
}

TEST_F(UpgradeTest, AResultAfterTheItemVanishedStillEndsTheRequest)
{
    Prepare(0, Level(0), 3);
    Wnd().StartUpgrade();
    // The weapon goes while the request is under way. The pending mark must still be lifted, or
    // the inventory would stay blocked, but the material is kept and no chat line is written.
    m_Me.m_aInventory[0].m_ItemData.Reset();
    Receive_TS_WeaponUpgradeResult(nullptr, 0);
    g_dwFrameTime += 3001;
    Wnd().ShowResultWhenDue();
    EXPECT_FALSE(g_HeldItem.m_bPending);
    EXPECT_FALSE(Wnd().IsVisible());
    EXPECT_EQ(m_Me.m_aInventory[1].m_ItemData.m_wCode, MakeItemCode(ITEM_CAT_GENERAL, 3)) << "nothing changed";
    EXPECT_TRUE(ChatLines().empty());
}

TEST_F(UpgradeTest, ResultLevelsOutsideTheFlagBitsAndUnexpectedResultsAreRefused)
{
    Receive_TS_WeaponUpgradeResult(nullptr, 0);
    EXPECT_FALSE(Wnd().m_bResult) << "nothing was asked";
    Prepare(0, Level(7) | LIFE, 4);
    Wnd().StartUpgrade();
    // 16 is the first level that does not fit four bits: shifted by one it is 32 and would set a
    // flag beyond them. A refused message leaves the request open, which is why the good one
    // further down still counts.
    for (uint32_t level : {16u, 255u}) {
        const Bytes msg = Payload(TSMSG_ARMOR_UPGRADE_RESULT, 0, Body().U8(0).U8(level));
        Receive_TS_ArmorUpgradeResult(msg.data(), int(msg.size()));
        EXPECT_FALSE(Wnd().m_bResult) << level;
    }
    const Bytes cut = Payload(TSMSG_ARMOR_UPGRADE_RESULT, 0, Body().U8(0));
    Receive_TS_ArmorUpgradeResult(cut.data(), int(cut.size()));
    EXPECT_FALSE(Wnd().m_bResult);
    const Bytes good = Payload(TSMSG_ARMOR_UPGRADE_RESULT, 0, Body().U8(0).U8(15));
    Receive_TS_ArmorUpgradeResult(good.data(), int(good.size()));
    EXPECT_TRUE(Wnd().m_bResult);
    EXPECT_EQ(Wnd().m_byResultLevel, 15);
}

TEST_F(UpgradeTest, ABusyWindowIgnoresTheMouse)
{
    Prepare(0, Level(0), 3);
    Wnd().StartUpgrade();
    Put(2, ITEM_CAT_GENERAL, 4);
    Drop(2, 2);
    EXPECT_EQ(Wnd().m_anPosition[2], -1);
    // The hand is the telling check. Slot 2 would refuse a second material in an idle window too,
    // but there a refusal puts the held item back.
    EXPECT_TRUE(g_HeldItem.m_bHolding) << "the busy window does not even take the hand";
}

}  // namespace
