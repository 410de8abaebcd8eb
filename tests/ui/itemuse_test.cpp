/*
 * Using a bag item runs in two halves, and the tests take them apart. UseInventoryItem either
 * sends a request with the item's position and marks the hand as pending, or refuses; the permit
 * functions, called directly or through their receive handlers, then change gauges and skills,
 * play a sound and take the item. Targeted items and teleport scrolls send nothing at first and
 * leave their state in the mouse and account objects instead. The money dialog comes last.
 * TakeSent, TakeLines and TakeSounds empty what they return, so a case sees just its own effects
 * as long as the earlier ones were taken.
 */
#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "platform/cp949.h"
#include "shell/gfx/Mouse.h"
#include "tests/ui/itemuse_fixture.h"
#include "world/map/Terrain.h"

#include <gtest/gtest.h>

#include <functional>

using namespace itemusefix;

class ItemUseTest : public ItemUseFixture {
protected:
    // The frame is nine bytes, eight of header and one of position: for position 7 its size field
    // reads 9 and its last byte 7. A position above 255 would lose its high bits.
    static Bytes PositionRequest(int16_t nCode, int nPosition) { return Request(nCode, {uint8_t(nPosition)}); }
};

// Each row puts three of an item at position 7, applies its obstacle and uses the item once,
// checking the request, the pending mark, the message lines and their colour together.
TEST_F(ItemUseTest, RightClickUseDecisions)
{
    struct Case {
        const char* name;
        uint16_t wCode;
        // Runs after ResetState and Give. The lambdas capture the fixture and read m_pMe when
        // called, because ResetState makes a new player for every row and a pointer taken earlier
        // would dangle.
        std::function<void()> setUp;
        int16_t nSent;           // 0: nothing sent
        std::vector<int> lines;  // message lines shown, in order
    };
    // Returns a function that opens the window later, inside the loop; opening it while the table
    // is built would be undone by ResetState.
    auto show = [](CUIWnd& w) { return [&w] { w.Show(true); }; };
    auto none = [] {};
    const int16_t USE = TSMSG_REQUEST_CONSUME_ITEM_USE, SPECIAL = TSMSG_REQUEST_SPECIAL_ITEM_USE;
    const Case cases[] = {
        {"hit-point potion", Consumable(0), none, USE, {}},
        {"an item in the hand", Consumable(0), [] { g_HeldItem.m_bHolding = 1; }, 0, {}},
        {"trade open", Consumable(0), show(m_Root.m_Trade), 0, {}},
        {"chat room open", Consumable(0), show(m_Root.m_ChatRoom), 0, {}},
        {"shop room open", Consumable(0), show(m_Root.m_ShopRoom), 0, {}},
        {"create room open", Consumable(0), show(m_Root.m_CreateRoom), 0, {}},
        {"dead", Consumable(0), [this] { m_pMe->m_bMotion = 6; }, 0, {}},
        {"empty cell", ITEM_CODE_NONE, none, 0, {}},
        {"mist", Consumable(0), [this] { m_Root.m_bMistForm = 1; }, 0, {743}},
        {"mist before pending", Consumable(0),
         [this] {
             m_Root.m_bMistForm = 1;
             g_HeldItem.m_bPending = 1;
         },
         0,
         {743}},
        {"pending", Consumable(0), [] { g_HeldItem.m_bPending = 1; }, 0, {}},
        {"hit points full", Consumable(0), [this] { m_pMe->m_Values.sHp = 500; }, 0, {}},
        {"mana potion", Consumable(3), none, USE, {}},
        {"mana full", Consumable(3), [this] { m_pMe->m_Values.wMp = 300; }, 0, {}},
        {"12 refused for a woman", Consumable(12), [this] { m_pMe->m_nKindGroup = 1; }, 0, {744}},
        {"13 refused for a woman", Consumable(13), [this] { m_pMe->m_nKindGroup = 1; }, 0, {744}},
        {"12 for a man", Consumable(12), none, USE, {}},
        {"14 refused for a man", Consumable(14), none, 0, {745}},
        {"15 refused for a man", Consumable(15), none, 0, {745}},
        {"14 for a woman", Consumable(14), [this] { m_pMe->m_nKindGroup = 1; }, USE, {}},
        {"full hit points before the gender", Consumable(14), [this] { m_pMe->m_Values.sHp = 500; }, 0,
         {}},
        {"other kind", Consumable(9), none, USE, {}},
        {"bounty", Special(0), none, 0, {746}},
        {"skill book", Special(1), none, SPECIAL, {}},
        {"skill book of another class", Special(2), none, 0, {}},
        {"plain special", Special(40), none, SPECIAL, {}},
        {"other category", MakeItemCode(ITEM_CAT_GENERAL, 0), none, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that sends leaves the hand pending, which would silence the next row's use.
        ResetState();
        if (c.wCode != ITEM_CODE_NONE) Give(7, c.wCode, 3);
        c.setUp();
        // The expected drop is reckoned from this value: 100 lies more than 20 above the band
        // start at 0, so potion 0 brings it to 80.
        const uint16_t wTension = m_pMe->m_wTension = 100;
        m_Root.m_Inventory.UseInventoryItem(7);
        const std::vector<Bytes> sent = TakeSent();
        if (c.nSent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], PositionRequest(c.nSent, 7));
            // The mark stays until a permit clears it, and holds back further uses until then.
            EXPECT_EQ(g_HeldItem.m_bPending, 1);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        std::vector<std::string> expect;
        for (int n : c.lines) expect.push_back(MessageLine(n));
        // Read before TakeLines, which empties the log the colour comes from.
        const DWORD crColor = LastColor();
        EXPECT_EQ(TakeLines(), expect);
        if (!c.lines.empty()) {
            EXPECT_EQ(crColor, c.lines[0] == 743 ? RGB(255, 1, 1) : RGB(255, 186, 0));
        }
        if (c.wCode == Consumable(0) && c.nSent) {
            EXPECT_EQ(m_pMe->m_wTension, wTension - 20);
        }
    }
}

// The refusal reaches the player through the skill host's Notify and not the chat log, which is
// why the same book shows no lines in the table of decisions. The host reports class 0, and
// special 2 teaches MAGE_SKILL.
TEST_F(ItemUseTest, SkillBookOfAnotherClassReportsTheSkillTablesRefusal)
{
    Give(3, Special(2));
    m_Root.m_Inventory.UseInventoryItem(3);
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_EQ(m_SkillHost.m_notices.size(), 1u);
    EXPECT_EQ(m_SkillHost.m_notices[0], MessageLine(276));
}

// Consumable 6 is of kind 3. Its use just stores the mode and the bag position in the mouse; the
// hand is not marked pending because no request is under way.
TEST_F(ItemUseTest, TargetedConsumableWaitsForTheNextWorldClick)
{
    Give(12, Consumable(6));
    m_Root.m_Inventory.UseInventoryItem(12);
    EXPECT_EQ(m_Mouse.m_nActionMode, 6);
    EXPECT_EQ(m_Mouse.m_byActionItem, 12);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(g_HeldItem.m_bPending, 0);
}

TEST_F(ItemUseTest, PotionTensionDropStopsAtTheBandStarts)
{
    // A potion takes off 20 but never crosses the start of the band the tension stands in: 419
    // would fall to 399 and stops at 400, while 420 reaches 400 exactly. 1200 falls to 1180, so no
    // band starts there.
    const std::pair<int, int> cases[] = {{0, 0},     {15, 0},    {20, 0},    {21, 1},    {400, 400},
                                         {419, 400}, {420, 400}, {800, 800}, {819, 800}, {1200, 1180}};
    for (auto [nBefore, nAfter] : cases) EXPECT_EQ(LowerTensionForPotion(nBefore), nAfter) << nBefore;

    // Only potions 0-2 and 11, and only without a tension status.
    struct Case {
        int nIndex;
        uint32_t dwStatus;
        int nTension;
    };
    // Starting from 419 tells the results apart: 400 means lowered, 419 untouched. Status bits 4,
    // 8 and 16 prevent the drop, 32 does not. The request goes out in every row, so the status
    // affects the tension and not the use.
    const Case uses[] = {{0, 0, 400}, {1, 0, 400}, {2, 0, 400}, {11, 0, 400}, {3, 0, 419}, {9, 0, 419},
                         {0, 4, 419}, {0, 8, 419}, {0, 16, 419}, {0, 32, 400}};
    for (const Case& c : uses) {
        SCOPED_TRACE(c.nIndex);
        // Clears the pending mark of the row before, without which this use would send nothing.
        ResetHeldItem();
        m_pMe->m_wTension = 419;
        m_pMe->m_dwStatus = c.dwStatus;
        Give(0, Consumable(c.nIndex));
        m_Root.m_Inventory.UseInventoryItem(0);
        EXPECT_EQ(TakeSent().size(), 1u);
        EXPECT_EQ(m_pMe->m_wTension, c.nTension);
    }
}

// ---- teleport scrolls ----------------------------------------------------------------------

TEST_F(ItemUseTest, CanTeleportRefusesInItsOrder)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int nLine;  // -1 the guild text, 738 allowed
    };
    // Three rows break two rules at once to show which is reported: the level (734) before the
    // same field (735), a running teleport (736) before an open trade (752), and the upgrade
    // window (753) before the bank (737). Trade and shop share one line, as do upgrade and exp to
    // item.
    const Case cases[] = {
        {"allowed", [] {}, 738},
        {"level 9 on the same field", [this] {
             // ResetState gives level 20 and map 5, which pass. Map 0 is the field that
             // destination 0 leads to.
             m_pMe->m_Values.byLevel = 9;
             m_Account.m_byMap = 0;
         }, 734},
        {"same field", [this] { m_Account.m_byMap = 0; }, 735},
        {"teleport running, trade open", [this] {
             m_Mouse.m_bTeleporting = 1;
             m_Root.m_Trade.Show(true);
         }, 736},
        {"trade", [this] { m_Root.m_Trade.Show(true); }, 752},
        {"npc shop", [this] { m_Root.m_NpcShop.Show(true); }, 752},
        {"upgrade, bank open", [this] {
             m_Root.m_Upgrade.Show(true);
             m_Root.m_Bank.Show(true);
         }, 753},
        {"exp to item", [this] { m_Root.m_ExpToItem.Show(true); }, 753},
        {"bank", [this] { m_Root.m_Bank.Show(true); }, 737},
        {"guild", [this] { m_Root.m_Guild.m_bOpen = 1; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetState();
        c.setUp();
        // The question itself writes to the chat log, one line whether it allows or refuses, so a
        // caller should ask once per attempt.
        const int bAllowed = m_Root.m_Inventory.CanTeleport(0);
        EXPECT_EQ(bAllowed, c.nLine == 738);
        const DWORD crColor = LastColor();
        const std::vector<std::string> lines = TakeLines();
        ASSERT_EQ(lines.size(), 1u);
        if (c.nLine == 738) {
            // Lines are converted to UTF-8 to compare with this source's literals. The allowed and
            // the guild texts are spelled out; the other refusals are looked up in the message
            // table.
            EXPECT_EQ(Utf8(lines[0]), "메디쿠나 마을로 텔레포트합니다.");
            EXPECT_EQ(crColor, RGB(255, 255, 255));
        } else {
            EXPECT_EQ(Utf8(lines[0]), c.nLine < 0 ? "길드창이 열린 상태에서 텔레포트할 수 없습니다."
                                                   : Utf8(MessageLine(c.nLine)));
            EXPECT_EQ(crColor, RGB(255, 0, 0));
        }
    }
}

// Consumable 7 is of kind 5 with destination 0. The use records the destination and the scroll's
// position for the later request and starts the effect, while the scroll stays in the bag.
TEST_F(ItemUseTest, ScrollStartsTheTeleportOnceAndSendsNothingYet)
{
    Give(5, Consumable(7));
    m_Root.m_Inventory.UseInventoryItem(5);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(m_Account.m_byPendingTeleport, 1);
    EXPECT_EQ(m_Account.m_nPendingTeleportDest, 0);
    EXPECT_EQ(m_Account.m_nPendingTeleportItem, 5);
    EXPECT_EQ(m_Mouse.m_bTeleporting, 1);
    EXPECT_NE(m_pMe->m_apFixedEffects[FIXED_TELEPORT], nullptr);
    // No request is waiting for an answer, so what blocks a second scroll is the mouse's
    // teleporting flag, not the pending mark.
    EXPECT_EQ(g_HeldItem.m_bPending, 0);
    EXPECT_EQ(TakeLines().size(), 1u);

    // A second scroll while the first runs is refused.
    Give(6, Consumable(7));
    m_Root.m_Inventory.UseInventoryItem(6);
    EXPECT_EQ(TakeLines(), std::vector<std::string>{MessageLine(736)});
    // The refused scroll must not overwrite the recorded position, or the wrong item would be used
    // up when the effect ends.
    EXPECT_EQ(m_Account.m_nPendingTeleportItem, 5);
}

// Consumable 8 names destination 12. The refusal is silent, unlike those of CanTeleport, and
// happens before any teleport state is set.
TEST_F(ItemUseTest, ScrollToADestinationOutsideTheTableIsRefused)
{
    Give(5, Consumable(8));
    m_Root.m_Inventory.UseInventoryItem(5);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_EQ(m_Account.m_byPendingTeleport, 0);
    EXPECT_EQ(m_Mouse.m_bTeleporting, 0);
    EXPECT_EQ(m_pMe->m_apFixedEffects[FIXED_TELEPORT], nullptr);
}

// ---- permits -------------------------------------------------------------------------------

TEST_F(ItemUseTest, ConsumablePermitFillsByIndexWithItsSound)
{
    struct Case {
        int nIndex;
        int nHp, nMp, nSound;  // after: hit points 100 and mana 10 before
    };
    // Amounts come from CONSUMABLES: potion 11 adds 10 to 100 hit points, potion 4 adds 60 to 10
    // mana. The sound follows the index and not the kind, since potions 0 and 2 both heal but play
    // 16 and 14. A sound of -1 means silence.
    const Case cases[] = {
        {0, 150, 10, 16}, {1, 200, 10, 16}, {11, 110, 10, 16}, {2, 300, 10, 14}, {12, 140, 10, 14},
        {3, 100, 40, 16}, {4, 100, 70, 16}, {5, 100, 100, 14}, {13, 100, 50, 14}, {9, 100, 10, 14},
        {14, 170, 10, 15}, {15, 100, 80, 15}, {6, 100, 10, -1}, {7, 100, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        // The player is kept from row to row, so both gauges are put back by hand.
        m_pMe->m_Values.sHp = 100;
        m_pMe->m_Values.wMp = 10;
        // Two are given so that one remains after the permit and GetName below still finds an item
        // to name.
        Give(20, Consumable(c.nIndex), 2);
        g_HeldItem.m_bPending = 1;
        m_Root.m_Inventory.UseConsumablePermit(20);
        EXPECT_EQ(m_pMe->m_Values.sHp, c.nHp);
        EXPECT_EQ(m_pMe->m_Values.wMp, c.nMp);
        EXPECT_EQ(TakeSounds(), c.nSound < 0 ? std::vector<int>{} : std::vector<int>{c.nSound});
        EXPECT_EQ(m_pMe->m_aInventory[20].m_ItemData.m_dwCount, 1u);
        EXPECT_EQ(g_HeldItem.m_bPending, 0);
        const std::vector<std::string> lines = TakeLines();
        ASSERT_EQ(lines.size(), 1u);
        char szName[64];
        m_pMe->m_aInventory[20].GetName(szName, sizeof szName, TRUE);
        EXPECT_EQ(Utf8(lines[0]), Utf8(szName) + " 아이템을 사용하였습니다.");
    }
}

// Potion 2 would bring 480 to 680 and mana potion 15 would bring 290 to 360; both stop at the
// maxima of 500 and 300.
TEST_F(ItemUseTest, ConsumablePermitClampsAndRemovesTheLastItem)
{
    m_pMe->m_Values.sHp = 480;
    m_pMe->m_Values.wMp = 290;
    CItem& potion = Give(30, Consumable(2), 1);
    // The window keeps a pointer to the hovered bag cell. It has to be dropped when the last item
    // goes, or the window would go on describing an empty cell.
    m_Root.m_Inventory.m_pHovered = &potion;
    m_Root.m_Inventory.UseConsumablePermit(30);
    EXPECT_EQ(m_pMe->m_Values.sHp, 500);
    EXPECT_EQ(potion.m_ItemData.m_wCode, ITEM_CODE_NONE);
    EXPECT_EQ(m_Root.m_Inventory.m_pHovered, nullptr);
    Give(31, Consumable(15), 4);
    m_Root.m_Inventory.UseConsumablePermit(31);
    EXPECT_EQ(m_pMe->m_Values.wMp, 300);
}

TEST_F(ItemUseTest, PermitsNamingNoSuchItemChangeNothing)
{
    Give(40, Special(7));
    Give(41, Consumable(0), 0);
    g_HeldItem.m_bPending = 1;
    // Position 39 is empty, 40 holds a special and 41 a consumable with a count of 0; the last
    // three name no item. The second loop gives the special permit an empty cell and a consumable
    // in the same way.
    for (int nIndex : {39, 40, 41, 96, 255, -1}) m_Root.m_Inventory.UseConsumablePermit(nIndex);
    Give(42, Consumable(0), 3);
    for (int nIndex : {39, 42, 200}) m_Root.m_Inventory.UseSpecialPermit(nIndex);
    EXPECT_EQ(m_pMe->m_Values.sHp, 100);
    EXPECT_EQ(m_pMe->m_aInventory[40].m_ItemData.m_wCode, Special(7));
    EXPECT_EQ(m_pMe->m_aInventory[42].m_ItemData.m_dwCount, 3u);
    // A permit that matches nothing returns before clearing the mark, so the use under way keeps
    // waiting for its own answer.
    EXPECT_EQ(g_HeldItem.m_bPending, 1);
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(ItemUseTest, SpecialPermitByCodeBand)
{
    // The band of the item code decides, not the record's kind, which is plain for every row.
    // Indexes 6 to 47 raise the skill with sound 28; 48 (3077) and 89 (5701) play 27 without a
    // gain; 90 (5765) to 161 (10309) raise it with 27. Outside the bands the item is still used
    // up.
    struct Case {
        int nIndex;  // code = index x 64 + 5
        int nLevelGain, nSound;
    };
    // 325 and 10373 lie outside every band; 389 is the first book above 384, 3013 the last
    // below 3072, and so on.
    const Case cases[] = {{5, 0, -1},  {6, 1, 28},  {47, 1, 28}, {48, 0, 27},
                          {89, 0, 27}, {90, 1, 27}, {161, 1, 27}, {162, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        // Levels add up in the shared skill table over the rows, so the gain is measured from the
        // level just before the permit.
        const int nLevel = m_Skills.GetLevel(PLAIN_SKILL);
        CItem& item = Give(50, Special(c.nIndex));
        m_Root.m_Inventory.m_pHovered = &item;
        g_HeldItem.m_bPending = 1;
        m_Root.m_Inventory.UseSpecialPermit(50);
        EXPECT_EQ(m_Skills.GetLevel(PLAIN_SKILL), nLevel + c.nLevelGain);
        EXPECT_EQ(TakeSounds(), c.nSound < 0 ? std::vector<int>{} : std::vector<int>{c.nSound});
        EXPECT_EQ(item.m_ItemData.m_wCode, ITEM_CODE_NONE);
        EXPECT_EQ(m_Root.m_Inventory.m_pHovered, nullptr);
        EXPECT_EQ(g_HeldItem.m_bPending, 0);
        EXPECT_EQ(TakeLines().size(), 1u);
    }
}

TEST_F(ItemUseTest, SpecialPermitOfASkillOutsideTheTableRaisesNothing)
{
    // The pointer is cleared with the table, so nothing can read the freed one while the new
    // database is written and loaded.
    m_pItems.reset();
    g_pItemTable = nullptr;
    // A book naming skill 900 (beyond the sample table).
    using namespace itemfiles;
    Database db = SampleDatabase(7);
    Bytes r = db.raw[5][0];
    r[SPECIAL_KIND_OFFSET] = SPECIAL_SKILL_BOOK;
    Put16(r, SPECIAL_SKILL_OFFSET, 900);
    // Seven copies fill indexes 0 to 6, which makes Special(6) valid; its code 389 lies in the
    // band that raises a skill with sound 28.
    db.raw[5].assign(7, r);
    ASSERT_TRUE(WriteDatabase(m_Dir.Path(), db));
    FlushPathCache();
    m_pItems = std::make_unique<CItemTable>();
    g_pItemTable = m_pItems.get();
    ASSERT_EQ(m_pItems->Load(), 1);
    Give(1, Special(6));
    m_Root.m_Inventory.UseSpecialPermit(1);
    // A skill number beyond the table must not stop the rest of the permit: the sound plays and
    // the book is used up.
    EXPECT_EQ(TakeSounds(), std::vector<int>{28});
    EXPECT_EQ(m_pMe->m_aInventory[1].m_ItemData.m_wCode, ITEM_CODE_NONE);
}

TEST_F(ItemUseTest, PermitHandlersReadThePositionAndDropShortFrames)
{
    Give(9, Consumable(0), 2);
    const Bytes permit = Request(TSMSG_PERMIT_CONSUME_ITEM_USE, {9});
    // One byte short, the frame lacks its position, and the handler must leave the bag alone
    // instead of reading past the end.
    Receive_TS_PermitConsumeItemUse(permit.data(), int(permit.size() - 1));
    EXPECT_EQ(m_pMe->m_aInventory[9].m_ItemData.m_dwCount, 2u);
    Receive_TS_PermitConsumeItemUse(permit.data(), int(permit.size()));
    EXPECT_EQ(m_pMe->m_aInventory[9].m_ItemData.m_dwCount, 1u);
    EXPECT_EQ(m_pMe->m_Values.sHp, 150);

    Give(10, Special(60));
    const Bytes special = Request(TSMSG_PERMIT_SPECIAL_ITEM_USE, {10});
    // Eight bytes are the header alone, so this frame is dropped too.
    Receive_TS_PermitSpecialItemUse(special.data(), 8);
    EXPECT_EQ(m_pMe->m_aInventory[10].m_ItemData.m_wCode, Special(60));
    Receive_TS_PermitSpecialItemUse(special.data(), int(special.size()));
    EXPECT_EQ(m_pMe->m_aInventory[10].m_ItemData.m_wCode, ITEM_CODE_NONE);
}

// ---- gold ----------------------------------------------------------------------------------

TEST_F(ItemUseTest, MoneyDialogAmounts)
{
    struct Case {
        const char* text;
        uint32_t dwGold;
        bool bBank;
        Bytes sent;  // empty: nothing, the dialog stays
    };
    // The payload is the amount, low byte first, then the picked cell: 1000 becomes 232, 3, 0, 0,
    // 33, 44.
    auto field = [](uint32_t v) {
        // The chat command's sender, which stamps the request id of the log-in road.
        return Request(TSMSG_REQUEST_MONEY_TO_FIELD, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24), 33, 44},
                       GetRequestId());
    };
    // 4294967296 is one more than 32 bits hold. It is capped at 4294967295 and not wrapped to 0:
    // refused as too much with 1000 gold, but sent when the player owns exactly that cap. The
    // amount may equal the gold (1000) and not exceed it (1001).
    const Case cases[] = {
        {"0", 1000, false, {}},
        {"-5", 1000, false, {}},
        {"", 1000, false, {}},
        {"4294967296", 1000, false, {}},
        {"4294967296", 0xFFFFFFFF, false, field(0xFFFFFFFF)},
        {"1001", 1000, false, {}},
        {"1000", 1000, false, field(1000)},
        {"250", 1000, true, Request(TSMSG_BANK_MONEY, {250, 0, 0, 0, 1, 0, 0, 0})},
    };
    // A drop on the field takes its target cell from the global terrain.
    CTerrain terrain;
    terrain.m_nPickedX = 33;
    terrain.m_nPickedY = 44;
    g_pTerrain = &terrain;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.bBank ? " bank" : ""));
        m_pMe->m_Values.dwGold = c.dwGold;
        m_Root.m_Bank.m_dwGold = 5;
        // An open bank window turns the same dialog from a drop on the field into a deposit.
        m_Root.m_Bank.Show(c.bBank);
        m_Root.m_InputDlg.Show(true);
        // An accepted amount hides the dialog and ends its modal state, so both are set up anew
        // for every row.
        m_Root.SetModal(&m_Root.m_InputDlg);
        EXPECT_EQ(CUIInventory::ApplyMoneyAmount(c.text), c.sent.empty() ? 0 : 1);
        const std::vector<Bytes> sent = TakeSent();
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(m_Root.m_InputDlg.IsVisible());
            EXPECT_EQ(m_Root.m_pModal, &m_Root.m_InputDlg);
            EXPECT_EQ(m_pMe->m_Values.dwGold, c.dwGold);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.sent);
        EXPECT_FALSE(m_Root.m_InputDlg.IsVisible());
        EXPECT_EQ(m_Root.m_pModal, nullptr);
        if (c.bBank) {
            // Both sums change as soon as the request is sent, without waiting for the server: 5 +
            // 250 = 255 in the bank and 1000 - 250 = 750 on the player.
            EXPECT_EQ(m_Root.m_Bank.m_dwGold, 255u);
            EXPECT_EQ(m_pMe->m_Values.dwGold, 750u);
        } else {
            EXPECT_EQ(m_pMe->m_Values.dwGold, 0u) << "both drops take all the gold";
        }
    }
    // The terrain is local to this test, so the global pointer is cleared before it goes out of
    // scope.
    g_pTerrain = nullptr;
}
