// The party messages against the party window's roster: invitations and their refusals, joins and
// party lists with their checked counts, kicks, leavers, disbands, party chat, member hit points and
// the requests byte for byte.

#include "net/partymessages.h"
#include "tests/net/social_fixture.h"
#include "ui/UIParty.h"

#include <gtest/gtest.h>

namespace {

// Feeds server payloads through the social fixture and reads the result from the party window, the
// chat log and the requests sent. The builders take loose counts and records so that a test can
// also send lists that do not add up.
class PartyMessagesTest : public SocialFixture {
protected:
    CUIParty& Party() { return m_Root.m_Party; }
    // Keeps the roster's own order, since the tests check where the own character stands as well
    // as who is in.
    std::vector<uint32_t> RosterIds()
    {
        std::vector<uint32_t> ids;
        for (const PartyMember* p : Party().m_Members) ids.push_back(p->m_dwId);
        return ids;
    }
    static Bytes Invite(const std::string& name, uint32_t id) { return Payload(10016, 0, Body().Text(name, 20).U32(id)); }
    static Bytes Join(const Bytes& record) { return Payload(10014, 0, Cat({Body().U32(0), record})); }
    // The count sits in the upper four bits of the first byte, so 3 is sent as 0x30 and 15 is the
    // largest possible. It is not taken from the records.
    static Bytes Info(int nCount, const std::vector<Bytes>& records)
    {
        Bytes body{uint8_t(nCount << 4)};
        for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
        return Payload(10017, 0, body);
    }
    // A party the own character founded: own first, then the members.
    void Found(std::initializer_list<uint32_t> members)
    {
        // The first join founds the party and puts the own character in front, so Found({2, 3, 4})
        // gives the own id, 2, 3, 4.
        for (uint32_t id : members) Receive(Join(PartyRecord("M" + std::to_string(id), id, 30, 0, 0, 0)));
        // Requests and log lines caused by the setup are dropped, so that a test sees only what it
        // triggers itself.
        TakeSent();
        m_Root.m_SysChat.m_log.clear();
    }
};

TEST_F(PartyMessagesTest, AnInvitationIsAnsweredAtOnceInAPartyOrWhileBusyAndAskedOtherwise)
{
    // The two automatic answers differ in their reason byte: 1 when already in a party, 3 when a
    // window such as the trade is open. The party flag is cleared before the second so that only
    // the open window can cause it.
    Party().m_bInParty = 1;
    Receive(Invite("Bob", 7));
    m_Root.m_Trade.Show(true);  // a busy window
    Party().m_bInParty = 0;
    Receive(Invite("Bob", 8));
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Payload(1343, 0, Body().U32(7).U8(1)));
    EXPECT_EQ(sent[1], Payload(1343, 0, Body().U32(8).U8(3)));
    // An automatic refusal leaves nothing behind: no question, no chat line and no pending
    // inviter.
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
    EXPECT_TRUE(LogTexts().empty());
    EXPECT_EQ(Party().m_nPendingInviterId, 0);

    m_Root.m_Trade.Show(false);
    Receive(Invite("Bob", 9));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(LogTexts(), std::vector<std::string>{Line(341, "Bob")});
    EXPECT_TRUE(m_Root.m_CommDlg.IsVisible());
    EXPECT_STREQ(m_Root.m_CommDlg.m_szText, Line(1044, "Bob").c_str());
    EXPECT_EQ(Party().m_nPendingInviterId, 9);

    // Accepted: the roster waits for the server's list; the inviter id stays until then.
    g_pfnCommDlgOk();
    // The dialog's OK handler is called directly. It sends the acceptance for the pending inviter,
    // but fills no roster yet.
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Payload(1342, 0, Body().U32(9))});
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
    EXPECT_TRUE(Party().IsVisible());
    // The friend window is lined up with the party window's left edge when the latter opens.
    EXPECT_EQ(m_Root.m_Friend.m_rcAbsolute.left, Party().m_rcAbsolute.left);
    EXPECT_EQ(Party().m_nPendingInviterId, 9);

    // The list of three, two of them in view: each asked once; the own character joins last.
    AddPlayer(9, "Bob");
    AddPlayer(11, "Cid");
    Receive(Info(3, {PartyRecord("Bob", 9, 31, 1, 0, 1), PartyRecord("Cid", 11, 20, 2, 1, 0),
                     PartyRecord("Dan", 12, 40, 0, 0, 0)}));
    // Dan, id 12, was not added as a player in view, so no hit point request goes out for him
    // although he is on the roster.
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{Payload(1369, 0, Body().U32(9)), Payload(1369, 0, Body().U32(11))}));
    // Joining by a list puts the own character last, while founding a party by a join puts it
    // first.
    EXPECT_EQ(RosterIds(), (std::vector<uint32_t>{9, 11, 12, OWN_ID}));
    EXPECT_EQ(Party().m_bInParty, 1);
    EXPECT_EQ(Party().m_bLeader, 0);
    EXPECT_EQ(Party().m_nPendingInviterId, 0);
    EXPECT_EQ(Party().m_Members[0]->m_bLeader, 1);
    EXPECT_EQ(Party().m_Members[1]->m_byClass, 2);
    EXPECT_EQ(Party().m_Members[1]->m_bySex, 1);
    EXPECT_EQ(Party().m_Members[1]->m_byLevel, 20);
    // A player coming into view again is not asked twice.
    RequestMemberHpOnce(9);
    // Id 9 was asked when the list came, and 13 is neither a player in view nor a member, so
    // nothing is sent for either.
    RequestMemberHpOnce(13);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PartyMessagesTest, ARefusedInvitationHasTheLineOfItsReason)
{
    struct Case {
        int reason;
        std::string line;
    };
    // Reason 2 has a line without the name. Reason 7 lies outside 0 to 3 and still adds one entry
    // to the log.
    const Case cases[] = {{0, Line(343, "Eve")}, {1, Line(344, "Eve")}, {2, Line(345)}, {3, Line(346, "Eve")}, {7, ""}};
    for (const Case& c : cases) {
        m_Root.m_SysChat.m_log.clear();
        Receive(Payload(10015, 0, Body().Text("Eve", 20).U32(0).U8(uint32_t(c.reason))));
        EXPECT_EQ(LogTexts(), std::vector<std::string>{c.line}) << c.reason;
    }
}

// With no party yet, the first join makes the own character the leader and the first row, and only
// then adds the newcomer.
TEST_F(PartyMessagesTest, AJoinOutsideAPartyFoundsItWithTheOwnCharacterFirst)
{
    AddPlayer(20, "Kim");
    Receive(Join(PartyRecord("Kim", 20, 25, 1, 1, 0)));
    EXPECT_EQ(RosterIds(), (std::vector<uint32_t>{OWN_ID, 20}));
    EXPECT_EQ(Party().m_bInParty, 1);
    EXPECT_EQ(Party().m_bLeader, 1);
    EXPECT_EQ(Party().m_Members[0]->m_bOwn, 1);
    EXPECT_EQ(Party().m_Members[0]->m_bLeader, 1);
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Payload(1369, 0, Body().U32(20))});
    EXPECT_EQ(m_Root.m_SysChat.m_log.back().dwColor, 0xFCFA79u);
    // A name filling its 20 bytes is kept whole and terminated.
    Receive(Join(PartyRecord("ABCDEFGHIJKLMNOPQRST", 21, 25, 0, 0, 0)));
    EXPECT_STREQ(Party().FindMember(21), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(PartyMessagesTest, ShortOrOversizedListsChangeNothingAndASixthMemberIsDropped)
{
    Party().m_nPendingInviterId = 5;
    // Fifteen records are claimed and two bytes follow, so the list is refused before anything
    // changes. The pending inviter shows it: an accepted list would have reset the 5 to 0.
    Receive(Info(15, {Bytes{1, 2}}));
    Receive(Payload(10014, 0, Body().U32(0).Text("Cut", 20)));  // a join without its whole record
    EXPECT_TRUE(Party().m_Members.empty());
    EXPECT_EQ(Party().m_nPendingInviterId, 5);
    EXPECT_TRUE(LogTexts().empty());

    std::vector<Bytes> six;
    for (uint32_t id = 1; id <= 6; ++id) six.push_back(PartyRecord("P" + std::to_string(id), id, 1, 0, 0, 0));
    // This list is complete, only too long for the roster, so it is accepted and its first five
    // records are kept.
    Receive(Info(6, six));
    EXPECT_EQ(RosterIds(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));  // no slot left for the own record either
    EXPECT_EQ(Party().m_bInParty, 1);
}

TEST_F(PartyMessagesTest, KicksRemoveKnownMembersOnlyAndTheOwnKickEmptiesTheRoster)
{
    Found({2, 3, 4});
    // The leader's own kick took member 3 off already: the server's kick says nothing more.
    Party().m_nSelectedRow = 2;
    // The test sets the pressed state itself because only the button-up handler is called. Row 2
    // is member 3, as the own character takes row 0.
    Party().m_aActionButtons[2].m_nPressed = 1;
    Party().OnLButtonUp(&Party().m_aActionButtons[2], 0, 0);
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Payload(1371, 0, Body().U32(3))});
    Receive(Payload(1371, 0, Body().U32(3)));
    EXPECT_EQ(RosterIds(), (std::vector<uint32_t>{OWN_ID, 2, 4}));
    EXPECT_TRUE(LogTexts().empty());

    // Member 4 is still on the roster when this kick comes, so it is logged, unlike the echo for
    // member 3.
    Receive(Payload(1371, 0, Body().U32(4)));
    EXPECT_EQ(LogTexts(), std::vector<std::string>{Line(351, "M4")});
    EXPECT_EQ(RosterIds(), (std::vector<uint32_t>{OWN_ID, 2}));

    // A kick naming the own id ends the party here: the roster is emptied and the in-party flag
    // falls.
    Receive(Payload(1371, 0, Body().U32(OWN_ID)));
    EXPECT_TRUE(Party().m_Members.empty());
    EXPECT_EQ(Party().m_bInParty, 0);
    EXPECT_EQ(LogTexts().back(), Line(350));
}

TEST_F(PartyMessagesTest, LeaversDownToTheOwnCharacterDissolveThePartyAndDisbandClearsIt)
{
    Found({2, 3});
    Receive(Payload(10023, 0, Body().U32(9)));  // not a member
    EXPECT_TRUE(LogTexts().empty());
    Receive(Payload(10023, 0, Body().U32(2)));
    EXPECT_EQ(LogTexts(), std::vector<std::string>{Line(348, "M2")});
    // After member 2 left, the own character and member 3 remain. When 3 goes the own character is
    // alone, so the leaver's line is followed by the one for the dissolved party.
    Receive(Payload(10023, 0, Body().U32(3)));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{Line(348, "M2"), Line(348, "M3"), Line(349)}));
    EXPECT_TRUE(Party().m_Members.empty());
    EXPECT_EQ(Party().m_bInParty, 0);

    Found({2});
    // A disband also drops an invitation still waiting for its list, so the inviter id set here
    // must be 0 afterwards.
    Party().m_nPendingInviterId = 4;
    Receive(Payload(10024, 0));
    EXPECT_TRUE(Party().m_Members.empty());
    EXPECT_EQ(Party().m_nPendingInviterId, 0);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{Line(352)});
}

TEST_F(PartyMessagesTest, PartyChatBecomesTheSpeakersBalloonWithinItsCount)
{
    CPlayer* pSpeaker = AddPlayer(30, "Lee");
    const std::string text = "[Lee] hello";
    // The speaker's id travels in the payload header. The count includes the terminator: 11
    // characters give 12.
    Receive(Payload(10025, 30, Cat({Body().U8(uint32_t(text.size() + 1)), Body().Text(text, text.size() + 1)})));
    // The balloon gets what follows the bracketed name, with its leading space, while the chat log
    // keeps the whole text.
    EXPECT_STREQ(pSpeaker->m_szSpeech, " hello");
    ASSERT_EQ(m_Root.m_SysChat.m_log.size(), 1u);
    EXPECT_EQ(m_Root.m_SysChat.m_log[0].text, text);
    EXPECT_EQ(m_Root.m_SysChat.m_log[0].dwColor, 0xF0FFu);
    ASSERT_FALSE(m_Root.m_SysChat.ShownSystemMessages().empty());
    EXPECT_EQ(std::string(m_Root.m_SysChat.ShownSystemMessages().back()->szText), Line(353));
    // A count beyond the payload: nothing; a text without its terminator ends at the count.
    Receive(Payload(10025, 30, Cat({Body().U8(200), Body().Text("[Lee] x", 7)})));
    Receive(Payload(10025, 31, Cat({Body().U8(4), Body().Text("abcdefgh", 8)})));
    // The message claiming 200 bytes added no entry, so the second one is the text cut at its
    // count of 4. Speaker 31 was not added as a player, yet the text is still logged.
    ASSERT_EQ(m_Root.m_SysChat.m_log.size(), 2u);
    EXPECT_EQ(m_Root.m_SysChat.m_log[1].text, "abcd");
}

TEST_F(PartyMessagesTest, MemberHitPointsGoOnlyToAnOtherPlayerInView)
{
    CPlayer* pMember = AddPlayer(40, "Max");
    Receive(Payload(1370, 0, Body().U32(40).U16(120).U16(300)));
    Receive(Payload(1370, 0, Body().U32(OWN_ID).U16(1).U16(2)));
    Receive(Payload(1370, 0, Body().U32(41).U16(1).U16(2)));
    Receive(Payload(1370, 0, Body().U32(40).U16(5)));  // short
    // The values of the first message must survive the other three. Had the short one been read,
    // the hit points would now be 5.
    EXPECT_EQ(pMember->m_sPartyHp, 120);
    EXPECT_EQ(pMember->m_sPartyHpMax, 300);
}

TEST_F(PartyMessagesTest, RequestsAreBuiltByteForByteAtTheCataloguesSizes)
{
    // Four different bytes in the id make a wrong byte order show up in the comparison.
    SendPartyInviteAcceptMsg(0x01020304);
    SendPartyInviteRefuseMsg(0x0A0B0C0D, 3);
    SendMemberHpRequestMsg(77);
    SendPartyKickMsg(78);
    SendPartyLeaveMsg(2, OWN_ID);
    SendPartyDisbandMsg();
    const std::vector<Bytes> expected = {
        Payload(1342, 0, Body().U32(0x01020304)), Payload(1343, 0, Body().U32(0x0A0B0C0D).U8(3)),
        Payload(1369, 0, Body().U32(77)),         Payload(1371, 0, Body().U32(78)),
        Payload(10018, 0, Body().U32(2).U32(OWN_ID)), Payload(10024, 0),
    };
    const std::vector<Bytes> sent = TakeSent();
    EXPECT_EQ(sent, expected);
    // Compares each size with the request catalogue too, so a builder and its entry cannot drift
    // apart unnoticed.
    for (const Bytes& b : sent) EXPECT_EQ(int(b.size()), FindClientRequest(CodeOf(b))->nSize) << CodeOf(b);
    EXPECT_EQ(sent[1][12], 3) << "the refusal's answer is byte 12";
}

}  // namespace
