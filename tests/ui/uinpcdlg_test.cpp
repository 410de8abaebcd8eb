// The NPC dialog: titles from the NPC's menu codes, the buttons acting by code, and the stat
// correction's price, boxes and request.

#include "net/msgcatalogue.h"
#include "tests/ui/itemwindow_fixture.h"
#include "ui/UINpcDlg.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

namespace {

// Drives the NPC dialog with table entries built in memory. SetNpcEntry turns an entry's menu
// codes into button titles, and RunMenu or a click acts on the code behind a button. Code 6 opens
// the stat correction box in the root's CommDlg, whose answers run through the global callbacks
// g_pfnCommDlgOk and g_pfnCommDlgCancel. What accepting sends is read back from m_Sent.
class NpcDlgTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        Make(m_Root.m_NpcDlg, "tradesel.inf");
        Make(m_Root.m_CommDlg, "commdlg.inf");
        m_Root.m_CommDlg.CreateButtons();
        // Starts hidden, so a visible box later proves that a menu action opened it.
        m_Root.m_CommDlg.Show(false);
    }
    CUINpcDlg& Dlg() { return m_Root.m_NpcDlg; }
    // bJob goes into bDialogImage, which selects the job name the dialog shows; bSpecial goes into
    // bValue2, which marks the special trade.
    static NpcTableEntry Entry(std::vector<uint8_t> codes, uint8_t bSpecial, uint8_t bJob = 0)
    {
        NpcTableEntry e;
        e.bDialogImage = bJob;
        e.bValue2 = bSpecial;
        e.MenuCodes = std::move(codes);
        std::snprintf(e.szName, sizeof e.szName, "Smith");
        std::snprintf(e.szGreeting, sizeof e.szGreeting, "Hello");
        return e;
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> t;
        for (CUIButton& b : Dlg().m_aMenuButtons) t.push_back(b.m_szTitle);
        return t;
    }
    using Titles4 = std::vector<std::string>;
};

TEST_F(NpcDlgTest, TitlesFollowTheMenuCodesAndNeverGoStale)
{
    // Code n has the title L467 + n, so code 6 gives L473. With the special trade the last code's
    // button shows L480 instead; among nine codes the last has no button, so L480 does not appear.
    struct Case {
        std::vector<uint8_t> codes;
        uint8_t special;
        Titles4 expected;
    } cases[] = {
        {{0, 6, 1}, 0, {"L467", "L473", "L468", ""}},          // the last button shows its own code
        {{5}, 1, {"L480", "", "", ""}},                        // count 1 with the special trade
        {{0, 6, 2}, 1, {"L467", "L473", "L480", ""}},
        {{}, 0, {"", "", "", ""}},                             // count 0 empties every title
        {{0, 1, 2, 3, 4, 5, 6, 8, 9}, 1, {"L467", "L468", "L469", "L470"}},  // four buttons, no fifth
        {{20, 0}, 0, {"", "L467", "", ""}},                    // a code outside 0-15 has no title
    };
    // A null entry must be accepted even before any entry was set; the call only has to return.
    Dlg().SetNpcEntry(1, 0, nullptr);
    for (const Case& c : cases) {
        // A full dialog first: nothing of it may remain.
        const NpcTableEntry full = Entry({3, 3, 3, 3}, 0);
        Dlg().SetNpcEntry(1, 0, &full);
        const NpcTableEntry e = Entry(c.codes, c.special, 4);
        Dlg().SetNpcEntry(2, 0, &e);
        EXPECT_EQ(Titles(), c.expected) << "count " << c.codes.size();
        // The count is that of the entry's codes, nine in the long case, so it can exceed the four
        // buttons and is no bound for indexing them.
        EXPECT_EQ(Dlg().m_byMenuCount, c.codes.size());
    }
    EXPECT_STREQ(Dlg().m_szJob, "L460");
    EXPECT_STREQ(Dlg().m_szName, "Smith");
    const NpcTableEntry badJob = Entry({0}, 0, 11);
    Dlg().SetNpcEntry(3, 0, &badJob);
    EXPECT_STREQ(Dlg().m_szJob, "") << "job 11 is past the eleven names";
}

TEST_F(NpcDlgTest, MenuButtonsActOnlyBelowTheCountAndNeverWhileTheShopShows)
{
    const NpcTableEntry e = Entry({6, 20}, 0);
    Dlg().SetNpcEntry(5, 0, &e);
    Dlg().RunMenu(2);  // no code
    Dlg().RunMenu(1);  // code 20
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
    // Button 0 holds code 6, which opens the box. The same click is made with the shop shown and
    // then hidden, so only the shop can explain the difference.
    m_Root.m_NpcShop.Show(true);
    Click(Dlg().m_aMenuButtons[0]);
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible()) << "ignored while the shop is open";
    m_Root.m_NpcShop.Show(false);
    Click(Dlg().m_aMenuButtons[0]);
    EXPECT_TRUE(m_Root.m_CommDlg.IsVisible());
}

TEST_F(NpcDlgTest, StatCorrectionPrices)
{
    // The price is (level - 21)² * 4725 / 2 + 420000 in whole numbers. Level 22 gives 4725 / 2 =
    // 2362, hence 422362. Multiplying before halving matters, since halving 4725 first would lose
    // half a unit for each squared step.
    EXPECT_EQ(GetStatCorrectionPrice(21), 420000);
    EXPECT_EQ(GetStatCorrectionPrice(22), 422362);
    EXPECT_EQ(GetStatCorrectionPrice(23), 429450);
    EXPECT_EQ(GetStatCorrectionPrice(100), 79 * 79 * 4725 / 2 + 420000);
    EXPECT_EQ(GetStatCorrectionPrice(255), 129781050);
}

TEST_F(NpcDlgTest, StatCorrectionBoxes)
{
    const NpcTableEntry e = Entry({6}, 0);
    Dlg().SetNpcEntry(5, 0, &e);
    CUICommDlg& box = m_Root.m_CommDlg;

    // One level below the minimum of 21: the box only informs, so it has a single button, moved
    // from offset 44 back to 4 on closing.
    m_Me.m_Values.byLevel = 20;
    Dlg().RunMenu(0);
    EXPECT_TRUE(box.IsVisible());
    EXPECT_EQ(m_Root.m_pModal, &box);
    EXPECT_NE(std::string(box.m_szText).find(" 21 "), std::string::npos) << box.m_szText;
    EXPECT_EQ(g_pfnCommDlgOk, &StatCorrectionCloseCallback);
    EXPECT_FALSE(box.m_CancelButton.IsVisible());
    EXPECT_EQ(box.m_OkButton.m_rcAbsolute.left, box.m_rcAbsolute.left + 44);
    // Calling the callback directly stands in for pressing OK.
    g_pfnCommDlgOk();
    EXPECT_FALSE(box.IsVisible());
    EXPECT_TRUE(box.m_CancelButton.IsVisible()) << "the closing callback puts the second button back";
    EXPECT_EQ(box.m_OkButton.m_rcAbsolute.left, box.m_rcAbsolute.left + 4);
    EXPECT_EQ(m_Root.m_pModal, nullptr);

    m_Me.m_Values.byLevel = 22;
    m_Me.m_Values.dwGold = 422361;  // one short
    Dlg().RunMenu(0);
    // A find from position 0 that returns 0 means the text starts with the price, grouped by
    // commas.
    EXPECT_EQ(std::string(box.m_szText).rfind("422,362 ", 0), 0u) << box.m_szText;
    EXPECT_EQ(g_pfnCommDlgCancel, nullptr);
    g_pfnCommDlgOk();
    EXPECT_TRUE(m_Sent.Take().empty());

    m_Me.m_Values.dwGold = 500000;
    // With enough gold the same menu code offers a real choice: OK accepts and Cancel only closes.
    Dlg().RunMenu(0);
    EXPECT_EQ(g_pfnCommDlgOk, &StatCorrectionAcceptCallback);
    EXPECT_EQ(g_pfnCommDlgCancel, &StatCorrectionCloseCallback);
    EXPECT_TRUE(box.m_CancelButton.IsVisible());
}

class RecordingOwnWorld : public IOwnCharacterWorld {
public:
    // This id must come back as the first field of the request.
    uint32_t OwnPlayerId() override { return 500; }
};

TEST_F(NpcDlgTest, AcceptingSendsTheGoldThatRemains)
{
    RecordingOwnWorld world;
    SetOwnCharacterWorld(&world);
    m_Me.m_Values.byLevel = 22;
    m_Me.m_Values.dwGold = 500000;
    const NpcTableEntry e = Entry({6}, 0);
    Dlg().SetNpcEntry(5, 0, &e);
    Dlg().RunMenu(0);
    // Drops whatever was sent before, so the count below covers the acceptance alone.
    m_Sent.Take();
    g_pfnCommDlgOk();
    const std::vector<Bytes> sent = m_Sent.Take();
    // Detached before the ASSERT, which may leave the test early while the global still points at
    // the local world.
    SetOwnCharacterWorld(nullptr);
    ASSERT_EQ(sent.size(), 1u);
    // The request carries the gold left after paying, 500000 - 422362 = 77638, and not the price.
    EXPECT_EQ(sent[0], Payload(TSMSG_STAT_REALLOCATION, 0, Body().U32(500).U32(500000 - 422362)));
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
}

TEST_F(NpcDlgTest, CloseClearsTheUIPressAndTheDialog)
{
    const NpcTableEntry e = Entry({0}, 0);
    Dlg().SetNpcEntry(5, 0, &e);
    Click(Dlg().m_CloseButton);
    EXPECT_FALSE(Dlg().IsVisible());
    // The click's press must not leave the root's focus on a control of the hidden dialog.
    EXPECT_EQ(m_Root.m_pFocused, nullptr);
}

}  // namespace
