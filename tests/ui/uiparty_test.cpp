// The party window's roster and buttons, its faces column with the gauges, and the three tabs'
// switch and shared place through the UI root.

#include "net/partymessages.h"
#include "tests/net/social_fixture.h"
#include "tests/ui/ui_device_fixture.h"
#include "ui/UIParty.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Tests the party window without drawing it: Make builds a roster, the buttons are worked by
// calling their handlers, and the results are read from the roster, the sent packets and the log.
class PartyWindowTest : public SocialFixture {
protected:
    void SetUp() override
    {
        SocialFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        // The skins were written just now, so cached path lookups are dropped before Init searches
        // for them.
        FlushPathCache();
        m_Root.Init();
        // Whatever was sent during the start is thrown away, so that a test counts its own
        // packets.
        TakeSent();
    }
    CUIParty& Party() { return m_Root.m_Party; }
    // A roster of n: founded (own first, leader) or joined (own last).
    void Make(int n, bool bFounded)
    {
        CUIParty& party = Party();
        // Tests call Make several times, so the roster of the last call has to go first.
        party.Clear();
        party.m_bInParty = 1;
        party.m_bLeader = bFounded;
        if (bFounded) party.AddSelf(1);
        for (int i = 1; i < n; ++i) {
            // Members get the ids 1 to n - 1, so n counts the own character too. If the own
            // character joined, member 1 carries the leader flag.
            const Bytes record = PartyRecord("M" + std::to_string(i), uint32_t(i), 30, 0, 0, !bFounded && i == 1);
            party.AddMember(record.data());
        }
        if (!bFounded) party.AddSelf(0);
    }
    void Press(CUIButton& button)
    {
        // The release handler acts on a button that was pressed; the mark is set by hand because
        // no press went before.
        button.m_nPressed = 1;
        Party().OnLButtonUp(&button, 0, 0);
    }
    std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        // Read from the list and not from the slots, so the order compared is the order of the
        // rows.
        for (const PartyMember* p : Party().m_Members) ids.push_back(p->m_dwId);
        return ids;
    }
    // Button 1 disbands, 2 kicks and 3 leaves; the drawing tests further down also use 6 for a
    // whisper and 7 for party chat.
    CUIButton& Action(int i) { return Party().m_aActionButtons[i]; }
};

TEST_F(PartyWindowTest, TheOwnCharacterIsFirstWhenItFoundedAndLastWhenItJoined)
{
    Make(3, true);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{OWN_ID, 1, 2}));
    EXPECT_EQ(Party().m_Members[0]->m_bOwn, 1);
    // AddSelf is given no record, so the level has to come from the own character.
    EXPECT_EQ(Party().m_Members[0]->m_byLevel, 30);
    Make(3, false);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 2, OWN_ID}));
    // Slots are reused lowest first after a removal; the list keeps the order of arrival.
    Party().RemoveMember(1);
    const Bytes record = PartyRecord("New", 9, 1, 0, 0, 0);
    Party().AddMember(record.data());
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2, OWN_ID, 9}));
    // Member 1 had slot 0. The newcomer takes that slot and still stands last in the list, so a
    // row number can't be used as a slot number.
    EXPECT_EQ(Party().m_Members.back()->m_nSlot, 0);
    Party().RemoveMember(55);  // unknown: nothing
    EXPECT_EQ(Party().GetMemberCount(), 3);
    // Clear keeps the pending inviter.
    Party().m_nPendingInviterId = 4;
    Party().Clear();
    EXPECT_EQ(Party().m_nPendingInviterId, 4);
    // -1 marks a free slot.
    for (const PartyMember& slot : Party().m_aSlots) EXPECT_EQ(slot.m_nSlot, -1);
}

TEST_F(PartyWindowTest, KickNeedsTheLeaderAndARowBelowTheCountButNeverRowZero)
{
    // The roster in after is in list order, and sent tells whether the click produced a packet.
    struct Case {
        int members;
        bool founded;
        int row;
        std::vector<uint32_t> after;
        bool sent;
    };
    // Row 3 of three members is the first one past the end. In the last case the row is valid and
    // just the leadership is missing.
    const Case cases[] = {
        {2, true, 1, {}, true},                  // a party of two ends at once
        {3, true, 2, {OWN_ID, 1}, true},         // of three only the kicked member goes
        {3, true, 0, {OWN_ID, 1, 2}, false},     // row 0 is the own character
        {3, true, 3, {OWN_ID, 1, 2}, false},     // beyond the members
        {3, false, 1, {1, 2, OWN_ID}, false},    // not the leader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " row " << c.row);
        Make(c.members, c.founded);
        Party().m_nSelectedRow = c.row;
        Press(Action(2));
        EXPECT_EQ(Ids(), c.after);
        EXPECT_EQ(TakeSent().size(), c.sent ? 1u : 0u);
    }
    Make(2, true);
    Party().m_nSelectedRow = 1;
    Press(Action(2));
    // The empty roster in the table above doesn't show whether the party flag went too, so that is
    // checked here.
    EXPECT_EQ(Party().m_bInParty, 0);
}

TEST_F(PartyWindowTest, LeavingAsLeaderDisbandsSilentlyAndAsMemberNamesTheFirstMember)
{
    Make(3, true);
    // Leaving resets the pending inviter, while a plain Clear keeps it; the 7 makes the difference
    // visible.
    Party().m_nPendingInviterId = 7;
    Press(Action(3));
    // The leader sends 10024 with an empty body, while a member, below, sends 10018 with the id of
    // the first member and its own.
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Payload(10024, 0)});
    EXPECT_TRUE(LogTexts().empty());
    EXPECT_EQ(Party().m_nPendingInviterId, 0);
    EXPECT_TRUE(Party().m_Members.empty());

    Make(3, false);
    Party().Leave();
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Payload(10018, 0, Body().U32(1).U32(OWN_ID))});
    EXPECT_EQ(LogTexts(), std::vector<std::string>{Line(1046)});
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0xFF06u);
    Party().Leave();  // outside a party: nothing
    EXPECT_TRUE(TakeSent().empty());
    // Disband by a member does nothing.
    Make(2, false);
    // The own character joined this party, so the button is refused for want of leadership and
    // both members stay.
    Press(Action(1));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(Party().GetMemberCount(), 2);
}

TEST_F(PartyWindowTest, RowsSelectOnlyMembers)
{
    Make(2, true);
    const RECT& rc = Party().m_rcAbsolute;
    // Rows begin 79 pixels below the window's top and are 37 high. This point is 5 pixels into row
    // 1. The later one falls in row 3, which is empty with two members, so the selection stays as
    // it was.
    Party().OnLButtonDown(&Party(), rc.left + 30, rc.top + 79 + 37 + 5);
    EXPECT_EQ(Party().m_nSelectedRow, 1);
    // The slot is kept beside the row, because the two can differ once members have left.
    EXPECT_EQ(Party().m_nSelectedSlot, Party().m_Members[1]->m_nSlot);
    Party().OnLButtonDown(&Party(), rc.left + 30, rc.top + 79 + 37 * 3 + 5);
    EXPECT_EQ(Party().m_nSelectedRow, 1);
}

TEST_F(PartyWindowTest, FaceBoxesStartAt160AndSkipTheOwnCharacter)
{
    Make(1, true);
    // An id of 0 means nobody: a lone own character gets no box.
    EXPECT_EQ(Party().MemberAtPoint(10, 170), 0u);
    Make(2, true);
    EXPECT_EQ(Party().MemberAtPoint(10, 160), 1u);
    // A box reaches to x 143, and boxes follow one another every 44 pixels: y 204 already belongs
    // to the second one, which is empty here.
    EXPECT_EQ(Party().MemberAtPoint(143, 199), 1u);
    EXPECT_EQ(Party().MemberAtPoint(144, 170), 0u);
    EXPECT_EQ(Party().MemberAtPoint(10, 204), 0u);
    Make(5, false);
    // There are four others here and the own character is last. The fourth box begins at 292, so y
    // 293 gives member 4. A fifth would begin at 336, but the own character has none.
    EXPECT_EQ(Party().MemberAtPoint(10, 160 + 44 * 3 + 1), 4u);
    EXPECT_EQ(Party().MemberAtPoint(10, 160 + 44 * 4 + 1), 0u);
}

TEST(PartyLooks, NameColoursFollowTheLevelDifference)
{
    const COLORREF yellow = RGB(227, 227, 0), white = RGB(255, 255, 255), green = RGB(149, 255, 149),
                   grey = RGB(128, 128, 128);
    // The bands end at differences of 5, 10 and 20, so the cases stand on both sides of these
    // borders. The -21 shows that a much lower level is grey just like a much higher one.
    const std::pair<int, COLORREF> cases[] = {{0, yellow}, {5, yellow}, {6, white},  {10, white},
                                              {11, green}, {20, green}, {21, grey}, {-21, grey}};
    for (const auto& [d, colour] : cases) EXPECT_EQ(PartyNameColor(40, 40 + d, 0), colour) << d;
    // A third argument of 1 gives white whatever the levels are; the difference of 89 would
    // otherwise be grey.
    EXPECT_EQ(PartyNameColor(1, 90, 1), white);
}

TEST(PartyLooks, GaugeWidthsAreHeldToTheFrame)
{
    struct Case {
        int hp, max, width;
    };
    // The width is the share of 96, so 50 of 100 gives 48. Too much HP stops at the full width,
    // zero or less keeps one pixel, and a maximum of zero or below gives 0 instead of being
    // divided by.
    const Case cases[] = {{0, 100, 1}, {50, 100, 48}, {100, 100, 96}, {150, 100, 96}, {-5, 100, 1}, {10, 0, 0}, {10, -3, 0}};
    for (const Case& c : cases) EXPECT_EQ(PartyGaugeWidth(c.hp, c.max, 96), c.width) << c.hp << "/" << c.max;
}

// --- the three tabs -------------------------------------------------------------------------

class SocialTabsTest : public PartyWindowTest {
protected:
    // Sends a full move, press and release through the root, so its search for the control under
    // the mouse is tested as well. The window must be visible and in front to receive them.
    void Release(CUIButton& tab)
    {
        const int x = tab.m_rcAbsolute.left + 5, y = tab.m_rcAbsolute.top + 5;
        m_Root.OnMouseMove(x, y);
        m_Root.OnLButtonDown(x, y);
        m_Root.OnLButtonUp(x, y);
    }
};

TEST_F(SocialTabsTest, ATabButtonsReleaseSwitchesAndTheFourthKeepsTheTab)
{
    CUIParty& party = m_Root.m_Party;
    party.Show(true);
    m_Root.BringToFront(&party);
    Release(party.m_aTabButtons[1]);
    // The button leaves its request in a global, and the root takes it up within the same release;
    // -1 means that no request is waiting.
    EXPECT_EQ(g_nRequestedPartyTab, -1);
    EXPECT_EQ(m_Root.m_nPartyTab, 1);
    EXPECT_FALSE(party.IsVisible());
    EXPECT_TRUE(m_Root.m_Friend.IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, &m_Root.m_Friend);
    // The three tabs share this panel button, so it stays down while one tab replaces another.
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_PARTY].m_nPressed, 1);
    Release(m_Root.m_Friend.m_aTabButtons[2]);
    EXPECT_TRUE(m_Root.m_Companion.IsVisible());
    // The fourth button leaves tab 2 open and no request behind.
    Release(m_Root.m_Companion.m_aTabButtons[3]);
    EXPECT_EQ(m_Root.m_nPartyTab, 2);
    EXPECT_TRUE(m_Root.m_Companion.IsVisible());
    EXPECT_EQ(g_nRequestedPartyTab, -1);
    // The companion's close hides it and releases the panel button.
    Release(m_Root.m_Companion.m_CloseButton);
    EXPECT_FALSE(m_Root.m_Companion.IsVisible());
    EXPECT_EQ(m_Root.m_MainPanel.m_aButtons[PANEL_PARTY].m_nPressed, 0);
}

TEST_F(SocialTabsTest, MovingOneTabMovesTheOtherTwo)
{
    CUIWnd* tabs[] = {&m_Root.m_Party, &m_Root.m_Friend, &m_Root.m_Companion};
    for (CUIWnd* pMoved : tabs) {
        pMoved->MoveTo(300 + int(pMoved - tabs[0]) % 7, 200, 0);
        // Called by hand, because no drag is running that would report the move.
        pMoved->OnMoved(pMoved, pMoved->m_rcAbsolute.left, 200);
        for (CUIWnd* pOther : tabs) EXPECT_EQ(pOther->m_rcAbsolute.left, pMoved->m_rcAbsolute.left);
    }
    // Dragging the friends window by its title bar takes the others along.
    CUIFriend& friends = m_Root.m_Friend;
    friends.Show(true);
    m_Root.BringToFront(&friends);
    const int x = friends.m_rcHit.left + 60, y = friends.m_rcHit.top + 5;
    // Here the root's mouse handlers have to report the move themselves. The windows are compared
    // with one another, not with the 100 and 40 pixels dragged.
    m_Root.OnMouseMove(x, y);
    m_Root.OnLButtonDown(x, y);
    m_Root.OnMouseMove(x + 100, y + 40);
    m_Root.OnLButtonUp(x + 100, y + 40);
    for (CUIWnd* pOther : tabs) EXPECT_EQ(pOther->m_rcAbsolute.top, friends.m_rcAbsolute.top);
    EXPECT_EQ(m_Root.m_Party.m_rcAbsolute.left, friends.m_rcAbsolute.left);
}

// --- on the device --------------------------------------------------------------------------

class PartyFacesTest : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        FlushPathCache();
        g_pObjectManager = &m_Objects;
        // The roster's own entry is made from this player, so it must exist before a test calls
        // AddSelf.
        g_pMyPlayer = new CMyPlayer(100, 50, 50, 0, "Own");
        g_pMyPlayer->m_Values.byLevel = 30;
        m_Root.Init();
        SetUpUIPass(m_pDevice, m_Camera);  // the own player lit the scene its own way
    }
    void TearDown() override
    {
        // The player is deleted while the device still exists, since the base TearDown comes last.
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pObjectManager = nullptr;
        UIDeviceFixture::TearDown();
    }
    CScopedMessageTable m_Messages;
    CObjectManager m_Objects;
};

TEST_F(PartyFacesTest, FacesTheirCellsAndGaugesDownTheLeftEdge)
{
    CUIParty& party = m_Root.m_Party;
    party.m_bInParty = party.m_bLeader = 1;
    party.AddSelf(1);
    // Sex 1 class 2, in view and near with half its HP; sex 0 class 1 far away; sex 1 class 0 not in view.
    const Bytes a = PartyRecord("Near", 1, 30, 2, 1, 0), b = PartyRecord("Far", 2, 45, 1, 0, 0),
                c = PartyRecord("Gone", 3, 60, 0, 1, 0);
    // The records bring the level, class and sex; the HP comes from the player objects created
    // below.
    for (const Bytes* r : {&a, &b, &c}) party.AddMember(r->data());
    // The own player stands at 50, 50. The far member gets full HP, so an empty gauge can be put
    // down to its distance, and id 3 gets no object in the world.
    auto* pNear = static_cast<CPlayer*>(m_Objects.CreatePlayer(1, 55, 45, 0, "Near"));
    pNear->m_sPartyHp = 50;
    pNear->m_sPartyHpMax = 100;
    auto* pFar = static_cast<CPlayer*>(m_Objects.CreatePlayer(2, 70, 50, 0, "Far"));
    pFar->m_sPartyHp = pFar->m_sPartyHpMax = 100;
    party.Show(true);
    // Far to the right, so that the window doesn't cover the faces on the left edge.
    party.MoveTo(700, 100, 0);
    m_Root.BringToFront(&party);
    const std::vector<WORD> px = Frame([&] {
        m_Root.Render();
        party.RenderFaces();
    }, 0, "party_faces");
    // Faces at (8, y - 1) for y = 165, 209, 253, each its own cell's colour.
    EXPECT_TRUE(Matches(At(px, 20, 176), skinfile::SampleFaceColour(1, 2)));
    EXPECT_TRUE(Matches(At(px, 20, 220), skinfile::SampleFaceColour(0, 1)));
    // No player object exists for this member, so the face has to come from the sex and class in
    // its record.
    EXPECT_TRUE(Matches(At(px, 20, 264), skinfile::SampleFaceColour(1, 0)));
    // The near member's gauge is half full; the far one's only framed.
    const int nGaugeY = 165 + 18 + 3;
    // Half the HP fills the bar at 10 pixels but not at 60. The far member's bar lies 44 lower:
    // its inside must lack the fill colour, and its left edge must show the frame.
    EXPECT_TRUE(Matches(At(px, 44 + 10, nGaugeY), skinfile::SampleGaugeColour(true)));
    EXPECT_FALSE(Matches(At(px, 44 + 60, nGaugeY), skinfile::SampleGaugeColour(true)));
    EXPECT_FALSE(Matches(At(px, 44 + 10, nGaugeY + 44), skinfile::SampleGaugeColour(true)));
    EXPECT_TRUE(Matches(At(px, 44, 165 + 18 + 2 + 44), skinfile::SampleGaugeColour(false)));
    // The own character has no face on the world screen but the first row of the window.
    EXPECT_TRUE(Matches(At(px, 700 + 30, 100 + 90), skinfile::SampleFaceColour(0, 0)));
}

TEST_F(PartyFacesTest, WhisperNeedsARowAndPartyChatOpensTheChatInput)
{
    CUIParty& party = m_Root.m_Party;
    party.m_bInParty = party.m_bLeader = 1;
    party.AddSelf(1);
    const Bytes record = PartyRecord("Mia", 1, 30, 0, 0, 0);
    party.AddMember(record.data());
    auto input = [&] {
        char sz[UIEDIT_TEXT_MAX];
        m_Root.m_SysChat.m_InputLine.GetText(sz, sizeof sz);
        return std::string(sz);
    };
    auto press = [&](int i) {
        party.m_aActionButtons[i].m_nPressed = 1;
        party.OnLButtonUp(&party.m_aActionButtons[i], 0, 0);
    };
    // -1 is no selection and 2 is one past the two members; in both cases the input line stays
    // empty.
    for (int row : {-1, 2}) {
        party.m_nSelectedRow = row;
        press(6);
        EXPECT_EQ(input(), "") << row;
    }
    party.m_nSelectedRow = 1;
    press(6);
    // The name is taken from the selected row, and the blank behind it lets the message follow
    // directly.
    EXPECT_EQ(input(), "/@ Mia ");
    EXPECT_EQ(m_Root.m_SysChat.IsTyping(), 1);
    // The edit window must hold the keyboard focus, or the message typed next would go elsewhere.
    EXPECT_EQ(GetFocus(), m_Root.m_SysChat.m_InputLine.GetEditWindow());
    press(7);
    // The start of the party line replaces the whisper's and isn't added behind it.
    EXPECT_EQ(input(), "/# ");
}

TEST_F(PartyFacesTest, FriendsWindowShowsItsPageWithTheSelectionAndOnlineNames)
{
    CUIFriend& friends = m_Root.m_Friend;
    for (const char* psz : {"Amy", "Bob", "Cid"}) friends.AddFriend(psz);
    // The online friend, Cid, and the selected one, Bob, are in different rows, so the two colours
    // are tested apart.
    friends.m_List.m_Entries[2].m_bOnline = 1;
    friends.SetSelection(1);
    friends.Show(true);
    friends.MoveTo(300, 100, 0);
    m_Root.BringToFront(&friends);
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "friends");
    // The highlight behind the selected row; the online name in green.
    EXPECT_TRUE(Matches(At(px, 300 + 32, 100 + 90 + 14 + 3), Rgb555(17, 17, 17)));
    // Rows are 14 pixels high from 90 down, so row 2, the online one, runs from 118 to 132.
    // Letters cover just a part of it, so its green pixels are counted against a low limit.
    int nGreen = 0;
    for (int x = 335; x < 365; ++x)
        for (int y = 100 + 90 + 28; y < 100 + 90 + 42; ++y) nGreen += Matches(At(px, x, y), Rgb555(0, 31, 0));
    EXPECT_GT(nGreen, 5);
}

TEST_F(PartyFacesTest, TradeWindowShowsBothNamesAndGold)
{
    CUITrade& trade = m_Root.m_Trade;
    std::strcpy(trade.m_szPartnerName, "Pal");
    trade.m_dwPartnerGold = 1000;
    trade.m_dwOwnGold = 25000;
    trade.SetApprovals(0, 1);
    trade.Show(true);
    trade.MoveTo(200, 150, 0);
    trade.OnMoved(&trade, 200, 150);
    m_Root.BringToFront(&trade);
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "trade");
    // The rectangle is relative to the window at 200, 150. The letters themselves aren't compared:
    // more than 5 pure white pixels count as text in the field.
    auto whiteIn = [&](int l, int t, int r, int b) {
        int n = 0;
        for (int y = 150 + t; y < 150 + b; ++y)
            for (int x = 200 + l; x < 200 + r; ++x) n += At(px, x, y) == 0xFFFF;
        return n;
    };
    EXPECT_GT(whiteIn(15, 32, 173, 50), 5);    // partner name
    EXPECT_GT(whiteIn(186, 230, 344, 248), 5);  // own name
    EXPECT_GT(whiteIn(73, 62, 169, 84), 5);     // partner gold
    EXPECT_GT(whiteIn(243, 264, 337, 284), 5);  // own gold
}

}  // namespace
