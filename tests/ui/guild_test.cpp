// The guild: its requests byte for byte, the server's guild messages against the own player and the
// guild window, the member list, the member commands' permissions, the foundation checks, the
// donation dialogs and the rank-up button.

#include "net/guildmessages.h"
#include "net/msgcatalogue.h"
#include "platform/cp949.h"
#include "shell/gfx/Mouse.h"
#include "tests/ui/itemwindow_fixture.h"
#include "ui/GuildInfo.h"
#include "ui/UIGuild.h"
#include "ui/UIGuildDlgs.h"
#include "ui/UINpcDlg.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OtherPlayer.h"

#include <gtest/gtest.h>

#include <cstring>

// Feeds hand-built server messages straight to the guild handlers declared here, calls the send
// functions and dialogs directly, and compares the packets sent, the chat lines, the own player's
// values and the window's state. The handlers are declared outside the unnamed namespace because
// inside it they would become separate functions without a definition. A test usually puts the own
// player into a guild with JoinGuild, then goes through Receive or a dialog's method. The player,
// the UI root, the chat log and the list of sent packets are shared by all steps of a test, so the
// order of steps matters: a chat line or packet left from one step is seen by the next check
// unless the log is cleared or the packets are taken.
void Receive_TS_GuildDissolve(const BYTE*, int);
void Receive_TS_TempGuildCreated(const BYTE*, int);
void Receive_TS_GuildJoinRequest(const BYTE*, int);
void Receive_TS_GuildLeave(const BYTE*, int);
void Receive_TS_GuildMemberEvent(const BYTE*, int);
void Receive_TS_GuildKick(const BYTE*, int);
void Receive_TS_GuildStatus(const BYTE*, int);
void Receive_TS_GuildMemberList(const BYTE*, int);
void Receive_TS_GuildNotice(const BYTE*, int);
void Receive_TS_GuildNoticeArrived(const BYTE*, int);
void Receive_TS_GuildDonation(const BYTE*, int);
void Receive_TS_GuildSupportMoney(const BYTE*, int);
void Receive_TS_GuildChat(const BYTE*, int);

namespace {

const std::string GUILD = "Lions";

// Fixture with an own player and the guild UI. Tests that address the own player use the name Hero
// and the id 500 set here, so changing either breaks the expected packets and events.
class GuildTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the steps below work on the root window and the
        // player it provides.
        ItemWindowTest::SetUp();
        Make(m_Root.m_CommDlg, "commdlg.inf");
        m_Root.m_CommDlg.CreateButtons();
        m_Root.m_CommDlg.Show(false);
        // The list's type is spelled out because the addresses are of different dialog classes and
        // a plain braced list would not deduce one. All five dialogs are built from the same
        // layout, so the tests cover their logic and visibility, not their individual layouts.
        for (CUIWnd* p : std::initializer_list<CUIWnd*>{&m_Root.m_GuildCreate, &m_Root.m_GuildRole, &m_Root.m_GuildExp,
                                                        &m_Root.m_GuildGold, &m_Root.m_GuildRankUp})
            Make(*p, "guild_role.inf");
        m_Root.m_Guild.OnCreate();
        m_Me.m_dwObjectId = 500;
        std::strcpy(m_Me.m_szName, "Hero");
    }
    // Writes the guild block straight into the player's values, without a message. The whole block
    // is replaced, so a later call also discards a home town or rank set before. Role 0 is the
    // master; rank 0 is a temporary guild and rank 4 the last one, as the NPC dialog and rank-up
    // tests show.
    void JoinGuild(int nRole, int nRank = 1)
    {
        GuildBlock g;
        std::strcpy(g.szName, GUILD.c_str());
        g.byRole = uint8_t(nRole);
        g.byRank = uint8_t(nRank);
        m_Me.m_Values.Guild = g;
    }
    // Builds the payload and hands it to the handler synchronously. The handler and the message
    // code are separate arguments and nothing here checks that they belong together. The buffer is
    // gone when the call returns.
    static void Receive(void (*pfn)(const BYTE*, int), int16_t nCode, const Bytes& body, uint32_t dwId = 0)
    {
        const Bytes p = Payload(nCode, dwId, body);
        pfn(p.data(), int(p.size()));
    }
    // A member list of these names (level, class, role 10+i, 1, 3).
    void ReceiveMembers(std::initializer_list<const char*> names)
    {
        // A record is 23 bytes: the name in 20, then the same 10, 1 and 3 for every member, so the
        // names are the sole difference. The count in front is a single byte, which limits a list
        // to 255 names.
        Body b;
        b.U8(uint32_t(names.size()));
        for (const char* n : names) b.Text(n, 20).U8(10).U8(1).U8(3);
        Receive(Receive_TS_GuildMemberList, TSMSG_GUILD_MEMBER_LIST, b);
    }
    // An empty log gives an empty string, so a missing line fails the comparison instead of
    // reading the back of an empty vector.
    std::string LastLine() const
    {
        const std::vector<std::string> lines = ChatLines();
        return lines.empty() ? "" : lines.back();
    }
    CUIGuildMemberTab& Members() { return m_Root.m_Guild.m_MemberTab; }
};

// ---- requests --------------------------------------------------------------------------------------

TEST_F(GuildTest, RequestsAreLaidOutByteForByte)
{
    // The own request id goes into the payload's header and, in several messages, into the body as
    // well; where it stands beside the other player's id, the order of the two differs from
    // message to message.
    const DWORD id = GetRequestId();
    const std::string twenty(20, 'N');
    // Three founders and a 0 for the unused place; all four places are sent.
    const DWORD others[GUILD_OTHER_FOUNDERS] = {11, 12, 13, 0};
    struct Case {
        const char* what;
        int (*send)();
        Bytes expected;
    };
    // The senders are plain function pointers, so their lambdas cannot capture a local array. A
    // static one can be named without a capture.
    static DWORD s_others[GUILD_OTHER_FOUNDERS];
    std::copy(std::begin(others), std::end(others), s_others);
    // The number given to Text is the field's width, so a wrong width shifts everything behind it
    // and fails the comparison. Experience and gold donations share one message code and differ in
    // the last byte, 0 for experience and 1 for gold.
    const Case cases[] = {
        {"create", [] { return SendGuildCreateMsg("Lions", 0, 7, 0x41, 0x23, 500, s_others, "hi"); },
         Payload(TSMSG_GUILD_CREATE, id, Body().Text("Lions", 21).U8(0).U8(7).U8(0x41).U8(0x23).U32(500).U32(11).U32(12).U32(13).U32(0).Text("hi", 101))},
        {"join request", [] { return SendGuildJoinRequestMsg(77, "Peer", "Lions"); },
         Payload(TSMSG_GUILD_JOIN_REQUEST, id, Body().U32(id).U32(77).Text("Peer", 21).Text("Lions", 21))},
        {"apply", [] { return SendGuildApplyMsg(77, "Sample", "Hero"); },
         Payload(TSMSG_GUILD_APPLY, id, Body().U32(77).U32(id).Text("Hero", 21).Text("Sample", 21))},
        {"answer", [] { return SendGuildJoinAnswerMsg(77, 1, "Hero"); },
         Payload(TSMSG_GUILD_JOIN_ANSWER, id, Body().U32(77).U8(1).Text("Hero", 21))},
        {"leave", [] { return SendGuildLeaveMsg("Lions", "Hero"); },
         Payload(TSMSG_GUILD_LEAVE, id, Body().U32(id).Text("Hero", 21).Text("Lions", 21))},
        {"kick", [] { return SendGuildKickMsg(500, "Lions", "Peer"); },
         Payload(TSMSG_GUILD_KICK, id, Body().U32(500).U32(0).Text("Peer", 21).Text("Lions", 21))},
        {"info", [] { return SendGuildInfoRequestMsg("Lions", 2); },
         Payload(TSMSG_REQUEST_GUILD_INFO, id, Body().Text("Lions", 21).U8(2))},
        {"notice", [] { return SendGuildNoticeMsg("Lions", "meet", 1); },
         Payload(TSMSG_GUILD_NOTICE, id, Body().Text("Lions", 21).Text("meet", 101).U8(1))},
        {"slogan", [] { return SendGuildSloganMsg("Lions", "onward"); },
         Payload(TSMSG_GUILD_SLOGAN, id, Body().Text("Lions", 21).Text("onward", 61))},
        {"exp", [] { return SendGuildExpDonationMsg("Lions", 3); },
         Payload(TSMSG_GUILD_DONATION, id, Body().Text("Lions", 21).U32(3).U8(0))},
        {"gold", [] { return SendGuildGoldDonationMsg("Lions", 900); },
         Payload(TSMSG_GUILD_DONATION, id, Body().Text("Lions", 21).U32(900).U8(1))},
        // Twenty-byte fields take a twenty-byte name whole.
        {"rank", [] { return SendGuildChangeRankMsg("Lions", std::string(20, 'N').c_str(), 2); },
         Payload(TSMSG_GUILD_CHANGE_RANK, id, Body().U32(id).Text(std::string(20, 'N'), 20).Text("Lions", 21).U8(2))},
        {"rank up", [] { return SendGuildRankUpMsg(std::string(20, 'G').c_str(), "Hero"); },
         Payload(TSMSG_GUILD_RANK_UP, id, Body().Text("Hero", 20).Text(std::string(20, 'G'), 20).Text("", 9).U32(id))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.send(), 1) << c.what;
        // Take empties the list, so the next case finds just its own packet.
        const std::vector<Bytes> sent = m_Sent.Take();
        // Must stop the test, since the next line reads the first element.
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0], c.expected) << c.what;
    }
    (void)twenty;
}

// ---- messages ---------------------------------------------------------------------------------------

TEST_F(GuildTest, MemberEventsNameTheOwnCharacterAndUpdateTheList)
{
    JoinGuild(0);
    ReceiveMembers({"Hero", "Peer", "Third"});
    ASSERT_EQ(Members().m_nCount, 3);
    // Event 0 is a join, 1 a departure, 3 a change of role and 4 a change of the guild's rank. The
    // last byte carries the new role or rank for 3 and 4.
    auto event = [&](const char* pszName, uint32_t dwId, int nEvent, int nValue) {
        Receive(Receive_TS_GuildMemberEvent, TSMSG_GUILD_MEMBER_EVENT,
                Body().Text(pszName, 21).Text(GUILD, 21).U32(dwId).U8(uint32_t(nEvent)).U8(uint32_t(nValue)));
    };
    event("Hero", 500, 0, 0);
    EXPECT_EQ(LastLine(), Cp949("Lions 길드에 가입했습니다."));
    event("Peer", 600, 0, 0);
    EXPECT_EQ(LastLine(), Cp949("Peer님이 Lions 길드에 가입했습니다."));
    event("Third", 700, 3, 2);
    EXPECT_EQ(Members().m_Members.FindMember("Third")->m_byRank, 2);
    EXPECT_EQ(LastLine(), Cp949("Third님의 길드계급이 오피서로 변경되었습니다."));
    event("Hero", 500, 3, 1);
    EXPECT_EQ(m_Me.m_Values.Guild.byRole, 1);
    // Index 2 is the last of three members and would lie past the end once Peer is gone, which is
    // why the removal has to move the selection.
    Members().m_nSelected = 2;
    event("Peer", 600, 1, 0);
    // The joins of Hero and Peer above named members already listed and must not have added a
    // second record: 3 members less 1 leaves 2.
    EXPECT_EQ(Members().m_nCount, 2);
    EXPECT_EQ(Members().m_Members.FindMember("Peer"), nullptr);
    EXPECT_EQ(Members().m_nSelected, 0) << "the list is rewound";
    // For a rank change the name field holds the guild's name, not a member's.
    event("Lions", 500, 4, 2);
    EXPECT_EQ(m_Me.m_Values.Guild.byRank, 2);
    event("Odd", 1, 3, 9);  // a role outside 0-4 has no name
    // Odd is not in the member list either, so the line must come out without a record to update;
    // the unknown role leaves a gap before the particle.
    EXPECT_EQ(LastLine(), Cp949("Odd님의 길드계급이 로 변경되었습니다."));
}

TEST_F(GuildTest, MemberListIsCheckedAgainstThePayloadAndShownInKeyOrder)
{
    JoinGuild(0);
    // Nine names are one more than the eight rows, which leaves exactly one scroll step.
    ReceiveMembers({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    EXPECT_EQ(Members().m_nVisibleRows, 8);
    const std::vector<GuildMember*> order = Members().m_Members.ListMembers();
    ASSERT_EQ(order.size(), 9u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Members().RowMember(i), order[size_t(i)]);
    EXPECT_LT(HashName(order[0]->m_szName), HashName(order[8]->m_szName)) << "key order, not arrival";
    Members().Scroll(1);
    // With the first row at 1, row 7 shows member 1 + 7 = 8, the last one.
    EXPECT_EQ(Members().RowMember(7), order[8]);
    Members().Scroll(1);
    EXPECT_EQ(Members().m_nFirst, 1) << "one step only";
    Members().Scroll(-1);
    EXPECT_EQ(Members().m_nFirst, 0);

    // These names are a subset of the first list, so the count of 8 checked below also shows that
    // a new list replaces the old one; merging would leave 9.
    ReceiveMembers({"a", "b", "c", "d", "e", "f", "g", "h"});
    Members().Scroll(1);
    EXPECT_EQ(Members().m_nFirst, 0) << "eight members do not scroll";

    // A count larger than the records: nothing is read, the list stays.
    Receive(Receive_TS_GuildMemberList, TSMSG_GUILD_MEMBER_LIST, Body().U8(5).Text("x", 20).U8(1).U8(1).U8(1));
    // Five records need 5 x 23 = 115 bytes behind the count and only 23 are there. A handler that
    // stored the count before checking the length would show 5 here.
    EXPECT_EQ(Members().m_nCount, 8);
}

TEST_F(GuildTest, NoticesReachOnlyTheRolesTheyAreFor)
{
    // The closing byte 1 marks an officers' notice. Roles 3 and 2 are the two sides of the limit:
    // the first is kept out, the second sees it.
    JoinGuild(3);
    Receive(Receive_TS_GuildNotice, TSMSG_GUILD_NOTICE, Body().Text(GUILD, 21).Text("officers", 101).U8(1));
    EXPECT_TRUE(ChatLines().empty()) << "a plain member does not see the officers' notice";
    JoinGuild(2);
    Receive(Receive_TS_GuildNotice, TSMSG_GUILD_NOTICE, Body().Text(GUILD, 21).Text("officers", 101).U8(1));
    EXPECT_EQ(LastLine(), Cp949("[길드간부공지] officers"));
    EXPECT_STREQ(m_Root.m_Guild.m_NoticeTab.m_szSentOfficer, "officers");

    const struct {
        const char *notice, *officer, *slogan;
        // A filled notice and a filled officers' notice give one line each, an empty one gives
        // none. The slogan adds no line, so the last case expects 2 and not 3. The role is still 2
        // here, which lets the officers' text through.
        size_t lines;
    } cases[] = {{"", "", "", 0}, {"all", "", "", 1}, {"", "off", "", 1}, {"all", "off", "go", 2}};
    for (const auto& c : cases) {
        m_Root.m_SysChat.m_log.clear();
        Receive(Receive_TS_GuildNoticeArrived, TSMSG_GUILD_NOTICE_ARRIVED,
                Body().Text(GUILD, 21).Text(c.notice, 101).Text(c.officer, 101).Text(c.slogan, 61));
        EXPECT_EQ(ChatLines().size(), c.lines) << c.notice << "/" << c.officer;
    }
    // The slogan is also put into the chat macro at index 7. The last case alone carries one, so
    // checking after the loop is enough.
    EXPECT_STREQ(m_Root.m_ChatMacro.m_aszTexts[7], "go");
    EXPECT_STREQ(m_Root.m_Guild.m_NoticeTab.m_szSlogan, "go");
}

TEST_F(GuildTest, DonationsAndSupportMoneyNeverWrap)
{
    JoinGuild(0);
    // A donated point costs 10000 experience, so 3 points would take 30000, more than the player
    // has.
    m_Me.m_Values.dwExp = 25000;
    Receive(Receive_TS_GuildDonation, TSMSG_GUILD_DONATION, Body().Text(GUILD, 21).U32(3).U8(0));
    EXPECT_EQ(m_Me.m_Values.dwExp, 0u) << "30000 of 25000 stops at 0";
    m_Me.m_Values.dwGold = 100;
    Receive(Receive_TS_GuildDonation, TSMSG_GUILD_DONATION, Body().Text(GUILD, 21).U32(500).U8(1));
    EXPECT_EQ(m_Me.m_Values.dwGold, 0u);
    const std::vector<Bytes> sent = m_Sent.Take();
    // Each of the two donations is followed by one request to the server.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], Payload(TSMSG_REQUEST_GUILD_INFO, GetRequestId(), Body().Text(GUILD, 21).U8(2)));
    // 400000 points cost 4,000,000,000, exactly the experience given, so the result is 0. The
    // product is beyond the range of a signed 32-bit integer.
    EXPECT_EQ(ExpAfterGuildDonation(4000000000u, 400000), 0u) << "the cost is computed in 64 bits";

    m_Root.m_SysChat.m_log.clear();
    m_Me.m_Values.dwGold = 700;
    // The message carries the new total, not the amount paid. The line's amount is the difference
    // from the own gold: 1000 - 700 = 300 in the second message, and 0 here.
    Receive(Receive_TS_GuildSupportMoney, TSMSG_GUILD_SUPPORT_MONEY, Body().U32(700));
    EXPECT_TRUE(ChatLines().empty()) << "the same gold says nothing";
    Receive(Receive_TS_GuildSupportMoney, TSMSG_GUILD_SUPPORT_MONEY, Body().U32(1000));
    EXPECT_EQ(m_Me.m_Values.dwGold, 1000u);
    EXPECT_EQ(LastLine(), Cp949("길드지원금 300골드가 지급되었습니다."));
}

TEST_F(GuildTest, TheFounderOfATemporaryGuildPaysAndLeavesTheParty)
{
    // Founding costs 10,000,000, which leaves 2,000,000. The client takes the cost itself when the
    // message arrives, as the message holds no gold value.
    m_Me.m_Values.dwGold = 12000000;
    m_Root.m_Party.AddSelf(1);
    // Opened beforehand so that its closing can be seen.
    m_Root.m_NpcDlg.Show(true);
    Receive(Receive_TS_TempGuildCreated, TSMSG_TEMP_GUILD_CREATED,
            Body().Text(GUILD, 21).U8(0).U8(7).U8(0x41).U8(0x23).U8(0).U8(0));
    EXPECT_EQ(m_Me.m_Values.dwGold, 2000000u);
    EXPECT_STREQ(m_Me.m_Values.Guild.szName, "Lions");
    // The two bytes behind the guild's name are the home town pair, 0 and 7 here.
    EXPECT_EQ(m_Me.m_Values.Guild.abyHomeTown[1], 7);
    EXPECT_FALSE(m_Root.m_NpcDlg.IsVisible());
    EXPECT_EQ(m_Root.m_nGuildState, 5);
    EXPECT_EQ(LastLine(), Cp949("7일 이내에 길드원이 10명을 넘지 못하면 길드 창설이 취소됩니다."));
}

TEST_F(GuildTest, LeavingClosesTheWindowAndClearsTheBlock)
{
    const struct {
        void (*pfn)(const BYTE*, int);
        int16_t code;
        // In the leave and kick messages the guild's name follows other fields, left blank here:
        // 25 bytes are an id and a 21-byte name, 29 bytes two ids and a name, as in the requests
        // of the same codes. In a dissolve message the last byte is the reason; 0 and 1 end the
        // guild and 2 changes nothing.
        Bytes body;
        const char* line;  // empty: no line and the guild stays
    } cases[] = {
        {Receive_TS_GuildDissolve, TSMSG_GUILD_DISSOLVE, Body().Text(GUILD, 21).U8(0), "길드마스터에의해 Lions 길드가 해체되었습니다."},
        {Receive_TS_GuildDissolve, TSMSG_GUILD_DISSOLVE, Body().Text(GUILD, 21).U8(1),
         "7일 이내에 길드원이 10명을 넘지 못하여 Lions 길드가 해체되었습니다."},
        {Receive_TS_GuildDissolve, TSMSG_GUILD_DISSOLVE, Body().Text(GUILD, 21).U8(2), ""},
        {Receive_TS_GuildLeave, TSMSG_GUILD_LEAVE, Body().Text("", 25).Text(GUILD, 21), "Lions 길드를 탈퇴했습니다."},
        {Receive_TS_GuildKick, TSMSG_GUILD_KICK, Body().Text("", 29).Text(GUILD, 21), "Lions 길드에서 추방되었습니다."},
    };
    for (const auto& c : cases) {
        // Guild, window and notices are set up again for each case, because a case that ends the
        // guild clears all three.
        JoinGuild(1);
        m_Root.m_Guild.Open();
        CUIGuildNoticeTab& notices = m_Root.m_Guild.m_NoticeTab;
        notices.SetNotice(GUILD_NOTICE_ALL, "hunt");
        notices.SetNotice(GUILD_NOTICE_OFFICERS, "meet");
        // The handler has to close the window with no mouse object present.
        g_pMouse = nullptr;
        m_Root.m_SysChat.m_log.clear();
        Receive(c.pfn, c.code, c.body);
        if (!*c.line) {
            EXPECT_TRUE(ChatLines().empty());
            EXPECT_EQ(m_Root.m_Guild.IsOpen(), 1);
            EXPECT_STREQ(notices.m_szSentNotice, "hunt");
            continue;
        }
        EXPECT_EQ(LastLine(), Cp949(c.line));
        EXPECT_EQ(m_Root.m_Guild.IsOpen(), 0);
        EXPECT_FALSE(IsInGuild());
        // The next guild's notice tab starts empty.
        EXPECT_STREQ(notices.m_szSentNotice, "");
        EXPECT_STREQ(notices.m_szSentOfficer, "");
    }
}

TEST_F(GuildTest, AnInvitationWhileBusyIsAnsweredAtOnce)
{
    m_Root.m_NpcDlg.Show(true);  // the UI is not idle
    Receive(Receive_TS_GuildJoinRequest, TSMSG_GUILD_JOIN_REQUEST, Body().U32(77).U32(0).Text("Sample", 21).Text("Sample", 21));
    std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    // The 0 behind the inviter's id is the refusal; it goes out without asking the player.
    EXPECT_EQ(sent[0], Payload(TSMSG_GUILD_JOIN_ANSWER, GetRequestId(), Body().U32(77).U8(0).Text("Hero", 21)));
    // The same message now finds the UI idle and opens the question instead.
    m_Root.m_NpcDlg.Show(false);
    Receive(Receive_TS_GuildJoinRequest, TSMSG_GUILD_JOIN_REQUEST, Body().U32(77).U32(0).Text("Sample", 21).Text("Sample", 21));
    EXPECT_TRUE(m_Root.m_CommDlg.IsVisible());
    EXPECT_EQ(m_Root.m_pModal, &m_Root.m_CommDlg);
    // Calls the dialog's OK action directly in place of a click. Accepting sends an application
    // rather than a join answer, and the single packet found afterwards shows that opening the
    // question sent nothing.
    g_pfnCommDlgOk();
    sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Payload(TSMSG_GUILD_APPLY, GetRequestId(), Body().U32(77).U32(GetRequestId()).Text("Hero", 21).Text("Sample", 21)));
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());
}

// ---- the member tab's commands ------------------------------------------------------------------------

TEST_F(GuildTest, MemberCommandsFollowTheRolePermissions)
{
    const std::string notAllowed = Cp949("현재 길드계급으로 사용할 수 없는 기능입니다.");
    const std::string notYet = Cp949("아직 이용할 수 없는 기능입니다.");
    // What a command visibly does: BOX opens the common question dialog, PICK puts the mouse into
    // picking mode, DIALOG opens the role dialog, and the other three write a chat line.
    enum Outcome { BOX, PICK, DIALOG, REFUSED, NOT_YET, MASTER_STAYS };
    const struct {
        int role;
        // Indexed by the command number given to RunCommand. For the last two commands the master
        // is told they are not available yet while role 1 is refused, so the role is checked
        // before the availability.
        Outcome outcomes[GUILD_COMMAND_COUNT];
    } cases[] = {
        {0, {MASTER_STAYS, PICK, DIALOG, BOX, NOT_YET, NOT_YET}},
        {1, {BOX, PICK, DIALOG, BOX, REFUSED, REFUSED}},
        {2, {BOX, PICK, REFUSED, REFUSED, REFUSED, REFUSED}},
        {3, {BOX, REFUSED, REFUSED, REFUSED, REFUSED, REFUSED}},
        {4, {BOX, REFUSED, REFUSED, REFUSED, REFUSED, REFUSED}},
    };
    CMouse mouse;
    g_pMouse = &mouse;
    for (const auto& c : cases) {
        JoinGuild(c.role);
        // Neither is the own character, whose kick has its own refusal and is checked at the end.
        ReceiveMembers({"Peer", "Other"});
        for (int i = 0; i < GUILD_COMMAND_COUNT; ++i) {
            // Everything an outcome is judged by is reset before each command; otherwise a dialog
            // or line left by the previous command could pass for this one's.
            m_Root.m_SysChat.m_log.clear();
            m_Root.m_CommDlg.Show(false);
            m_Root.m_GuildRole.Show(false);
            m_Root.ResetPointers();
            mouse.m_nActionMode = 0;
            Members().RunCommand(i);
            switch (c.outcomes[i]) {
            case BOX: EXPECT_TRUE(m_Root.m_CommDlg.IsVisible()) << c.role << "/" << i; break;
            case PICK: EXPECT_EQ(mouse.m_nActionMode, GUILD_PICK_MODE) << c.role; break;
            case DIALOG: EXPECT_TRUE(m_Root.m_GuildRole.IsVisible()) << c.role; break;
            case REFUSED: EXPECT_EQ(LastLine(), notAllowed) << c.role << "/" << i; break;
            case NOT_YET: EXPECT_EQ(LastLine(), notYet) << c.role << "/" << i; break;
            case MASTER_STAYS: EXPECT_EQ(LastLine(), Cp949("길드마스터는 탈퇴가 불가능합니다.")); break;
            }
        }
    }
    // The kick of the own character is refused.
    JoinGuild(0);
    // With Hero as the sole entry, the kick can have no other target.
    ReceiveMembers({"Hero"});
    m_Root.m_SysChat.m_log.clear();
    Members().RunCommand(GUILD_CMD_KICK);
    EXPECT_EQ(LastLine(), Cp949("자기 자신은 추방할 수 없습니다."));
    // The mouse is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    g_pMouse = nullptr;
}

// ---- foundation -------------------------------------------------------------------------------------

TEST_F(GuildTest, FoundationNamesAreChecked)
{
    const std::string special = Cp949("이름중에 특수문자가 존재합니다.");
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"[A]", false},
        {"a b", false},
        {"", false},
        {Cp949("한별"), true},
        {"Lions", true},
        {std::string("\xB0\x41"), false},   // a lead byte of the block with a trail below 0xA1
        {std::string("\xC8\xFE"), true},   // the last syllable of the block
        {std::string("\xC9\xA1"), false},   // past the block
        {Cp949("Ａ"), false},               // full-width Latin
    };
    // An empty text means the name is accepted.
    for (const auto& c : cases) EXPECT_EQ(CheckGuildName(c.name.c_str()).text.empty(), c.ok) << c.name;
    EXPECT_EQ(CheckGuildName("[A]").text, special);
    EXPECT_EQ(CheckGuildName("a b").text, Cp949("이름중에 공백문자가 존재합니다."));

    // The arguments are party size, leadership, level and gold. Each refused call misses one
    // condition and meets the rest, so it tests that condition alone. The accepted call sits
    // exactly on the limits 5, 45 and 10,000,000, which are therefore inclusive.
    EXPECT_NE(CheckGuildFounder(4, true, 50, 20000000), "");
    EXPECT_NE(CheckGuildFounder(5, false, 50, 20000000), "");
    EXPECT_NE(CheckGuildFounder(5, true, 44, 20000000), "");
    EXPECT_EQ(CheckGuildFounder(5, true, 45, 10000000), "");
    EXPECT_EQ(CheckGuildFounder(5, true, 45, 9999999), Cp949("길드 창설을 위해서는 10,000,000골드가 필요합니다."));
}

TEST_F(GuildTest, EmblemValuesStopAtTheirMaxima)
{
    CUIGuildCreate& dlg = m_Root.m_GuildCreate;
    // Forty steps exceed the largest maximum, 31, so every value reaches its end and has to stay
    // there rather than start again at 0.
    for (int i = 0; i < 40; ++i) {
        dlg.StepValue(EMBLEM_COLOR1, true);
        dlg.StepValue(EMBLEM_COLOR2, true);
        dlg.StepValue(EMBLEM_TOWN, true);
    }
    EXPECT_EQ(dlg.m_anValues[EMBLEM_COLOR1], 31);
    EXPECT_EQ(dlg.m_anValues[EMBLEM_COLOR2], 7);
    EXPECT_EQ(dlg.m_anValues[EMBLEM_TOWN], 2);
    dlg.StepValue(EMBLEM_OUTER, false);
    EXPECT_EQ(dlg.m_anValues[EMBLEM_OUTER], 0);
    // The first byte is 32 x first + second, so 32 x 7 + 31 = 255 and 32 x 1 + 2 = 34. The second
    // is 8 x first + second, so 8 x 31 + 7 = 255 and 8 x 2 + 3 = 19. The maxima above fill a byte
    // exactly; a larger value would spill into its neighbour.
    EXPECT_EQ(GuildEmblemA(7, 31), 255);
    EXPECT_EQ(GuildEmblemB(31, 7), 255);
    EXPECT_EQ(GuildEmblemA(1, 2), 34);
    EXPECT_EQ(GuildEmblemB(2, 3), 19);
}

// ---- donations and rank-up -----------------------------------------------------------------------------

TEST_F(GuildTest, DonationDialogsStayWithinTheirLimits)
{
    JoinGuild(0, 1);
    m_Me.m_Values.dwExp = 25000;
    CUIGuildExp& exp = m_Root.m_GuildExp;
    // 25000 experience pays for two points of 10000, so the last three steps have no effect.
    for (int i = 0; i < 5; ++i) exp.StepPoints(true);
    EXPECT_EQ(exp.m_dwPoints, 2u);

    const struct {
        const char* text;
        // Signed and 64 bits wide, so that -1 for unusable input stays distinct from 4294967295,
        // the value to which larger amounts are cut. The twenty-digit text does not fit even 64
        // bits and is cut the same way.
        int64_t amount;
    } parses[] = {{"abc", -1}, {"0", -1}, {"", -1}, {"4294967296", 4294967295}, {"99999999999999999999", 4294967295}, {"12", 12}};
    for (const auto& p : parses) EXPECT_EQ(CUIGuildGold::ParseAmount(p.text), p.amount) << p.text;

    CUIGuildGold& gold = m_Root.m_GuildGold;
    // More than the limit of 50,000,000 for this rank, so the first refusal comes from the limit
    // and not from a lack of gold.
    m_Me.m_Values.dwGold = 60000000;
    EXPECT_EQ(gold.Donate(50000001), 0);
    EXPECT_EQ(LastLine(), Cp949("다음 랭크 길드기부금 한도를 초과하였습니다."));
    EXPECT_EQ(gold.Donate(50000000), 1);
    m_Me.m_Values.dwGold = 10;
    EXPECT_EQ(gold.Donate(11), 0) << "more than the own gold";
    // One packet for three attempts: the refused donations sent nothing.
    EXPECT_EQ(m_Sent.Take().size(), 1u);
}

TEST_F(GuildTest, TheRankUpButtonShowsForAMasterWhoMayRankUp)
{
    CUIGuildRankUp& dlg = m_Root.m_GuildRankUp;
    // Rank 2 needs at least 30000 points and 150,000,000 gold, and one short of either is refused.
    // Rank 0 needs neither, rank 4 has no next rank, and a role other than master is refused even
    // where nothing is required.
    const struct {
        int role, rank;
        uint32_t points, gold;
        bool shown;
    } cases[] = {
        {0, 0, 0, 0, true},
        {0, 2, 30000, 150000000, true},
        {0, 2, 29999, 150000000, false},
        {0, 2, 30000, 149999999, false},
        {0, 4, 999999, 999999999, false},
        {1, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        JoinGuild(c.role, c.rank);
        dlg.m_dwPoints = c.points;
        dlg.m_dwGold = c.gold;
        EXPECT_EQ(dlg.MayRankUp(), c.shown) << c.role << " " << c.rank;
    }
}

TEST_F(GuildTest, TheNpcDialogsGuildCodesCheckInOrder)
{
    const NpcTableEntry e = [] {
        NpcTableEntry entry;
        // RunMenu takes the position in this list: 0 runs code 7 for founding, 1 runs 14 for
        // dissolving and 2 runs 15 for ranking up.
        entry.MenuCodes = {7, 14, 15};
        return entry;
    }();
    CUINpcDlg& npc = m_Root.m_NpcDlg;
    Make(npc, "tradesel.inf");
    // The dialog is given the entry's address, so the entry is kept in a local that lasts for the
    // whole test.
    npc.SetNpcEntry(1, 0, &e);
    JoinGuild(3);
    npc.RunMenu(0);
    EXPECT_EQ(LastLine(), Cp949("이미 길드에 가입되어있습니다."));
    npc.RunMenu(1);
    EXPECT_EQ(LastLine(), Cp949("길드마스터만이 길드를 해체할 수 있습니다."));
    // A master passes the role check that stopped role 3, so the next one, for a temporary guild,
    // now answers.
    JoinGuild(0, 0);
    npc.RunMenu(1);
    EXPECT_EQ(LastLine(), Cp949("임시길드는 7일이내에 삭제할 수 없습니다."));
    JoinGuild(0, 4);
    npc.RunMenu(2);
    EXPECT_EQ(LastLine(), Cp949("도미니언길드는 랭크업할 수 없습니다."));
    JoinGuild(0, 2);
    // Drops whatever was sent so far, so that the dissolve request is the single packet below.
    m_Sent.Take();
    npc.RunMenu(1);
    std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Payload(TSMSG_GUILD_DISSOLVE, GetRequestId(), Body().Text(GUILD, 21).U8(0)));
    npc.RunMenu(2);
    EXPECT_TRUE(m_Root.m_GuildRankUp.IsVisible());

    // Without a guild, and with level and gold above what founding needs, the missing party is the
    // one condition left to refuse, and the create dialog must stay closed.
    m_Me.m_Values.Guild = GuildBlock{};
    m_Me.m_Values.byLevel = 50;
    m_Me.m_Values.dwGold = 20000000;
    npc.RunMenu(0);
    EXPECT_EQ(LastLine(), Cp949("길드 창설 신청은 파티원이 5명일 때 파티의 리더만이 가능합니다."));
    EXPECT_FALSE(m_Root.m_GuildCreate.IsVisible());
}

}  // namespace
