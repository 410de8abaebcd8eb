// The chat requests byte for byte, and the handlers of whispers, notices, system lines, taunts,
// the user-mob events, the kill bonus and the monster-form effect against the windows they feed.

#include "fx/skill/MonsterEffectList.h"
#include "net/chatmessages.h"
#include "net/msgcatalogue.h"
#include "net/socialrequests.h"
#include "platform/cp949.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/UserMob.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

// The four bytes differ, so a wrong byte order shows in the expected requests, where the id
// appears as 4, 3, 2, 1. The host, the request headers and g_pMyPlayer all use this id.
constexpr uint32_t OWN_ID = 0x01020304;
constexpr uint32_t FORM_ID = 0x0A0B0C0D;
constexpr int FORM_KIND = 2;

// Filled by the sink that SetUp installs. A request arrives there complete, header included, and
// is copied, so tests compare whole messages after the send has returned. It is a global because
// the sink is a plain function with no object to write to.
std::vector<Bytes> g_sent;
void Record(const BYTE* p, int n) { g_sent.push_back(Bytes(p, p + n)); }

// Without bNul the text has no terminator, for layouts that end a text by a length byte and for
// frames whose text runs to the very end.
Bytes TextBytes(const std::string& s, bool bNul = true)
{
    Bytes b(s.begin(), s.end());
    if (bNul) b.push_back(0);
    return b;
}

// A fixed-width text field, zero to its end: Field("Pal", 20) is 3 letters and 17 zeros. A text as
// long as the field or longer loses its rest and has no NUL.
Bytes Field(const std::string& s, size_t width)
{
    Bytes b(width, 0);
    for (size_t i = 0; i < s.size() && i < width; ++i) b[i] = uint8_t(s[i]);
    return b;
}

// Starts no effect and records the request instead, so a test can see which effect a handler asked
// for, on which object and with which ids. The five unnamed arguments are not kept.
class CRecordingEffects : public CMonsterEffectList {
public:
    struct Call {
        uint16_t wCode;
        CGameObject* pCaster;
        uint32_t dwCasterId, dwTargetId;
    };
    void Add(uint16_t wCode, CGameObject* pCaster, uint32_t dwCasterId, uint32_t dwTargetId, uint16_t, uint16_t,
             uint16_t, int, int) override
    {
        m_calls.push_back({wCode, pCaster, dwCasterId, dwTargetId});
    }
    std::vector<Call> m_calls;
};

// Gives the handlers an own player with OWN_ID and keeps each notice as its text and decoration
// flag. The text is copied into a string because psz belongs to the caller.
class CNoticeHost : public CTestNetHost {
public:
    void ShowNotice(const char* psz, int bDecorated) override { m_notices.push_back({psz, bDecorated}); }
    DWORD GetOwnPlayerId() override { return OWN_ID; }
    BOOL OwnPlayerExists() override { return 1; }
    std::vector<std::pair<std::string, int>> m_notices;
};

// The windows, players and effects are members, and the globals the handlers work through point at
// them from SetUp to TearDown. A test gets a fixture of its own and so starts with an empty log,
// journal and friend list.
class ChatMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sent.clear();
        SetChatRequestSink(&Record);
        // The real table (the host's own is not the program's to delete).
        m_pHostTable = g_pMessageTable;
        g_pMessageTable = nullptr;
        ASSERT_TRUE(InitMessageTable());
        g_pUIWndMng = &m_Root;
        g_pObjectManager = &m_Objects;
        g_pMonsterEffectList = &m_Effects;
        MonsterInfo info{};
        std::snprintf(info.szName[0], sizeof info.szName[0], "%s", Cp949("포자괴물").c_str());
        m_Host.Config().m_monsterKinds.assign(FORM_KIND + 1, MonsterInfo{});
        m_Host.Config().m_monsterKinds[FORM_KIND] = info;
        g_pMyPlayer = new CMyPlayer(OWN_ID, 0, 0, 0, "Hero");
    }
    void TearDown() override
    {
        // The form and its owner point at each other. The owner lets go first, so clearing the
        // players finds no pointer to a form already deleted. In a test without a form both lines
        // do nothing.
        if (m_pOwner) m_pOwner->m_pUserMob = nullptr;
        delete m_pForm;
        m_Objects.ClearPlayers();
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pMonsterEffectList = nullptr;
        g_pObjectManager = nullptr;
        g_pUIWndMng = nullptr;
        // This comes before the host's table is put back, or the release would hit that table
        // instead of the one made in SetUp.
        ReleaseMessageTable();
        g_pMessageTable = m_pHostTable;
        SetChatRequestSink(nullptr);
    }
    // Another player in monster form, in view under its id.
    CUserMob& Form()
    {
        // Owner and form share one id, so a lookup of FORM_ID can reach either. Call this at most
        // once in a test, since TearDown frees the one form held in m_pForm.
        m_pOwner = static_cast<CPlayer*>(m_Objects.CreatePlayer(int32_t(FORM_ID), 0, 0, 0, "Infected"));
        m_pForm = new CUserMob(FORM_ID, 0, 0, FORM_KIND, "", m_pOwner);
        m_pOwner->m_pUserMob = m_pForm;
        m_Objects.RegisterUserMob(int32_t(FORM_ID), m_pForm);
        return *m_pForm;
    }
    template <class F> void Feed(F handler, const Bytes& payload) { handler(payload.data(), int(payload.size())); }
    const std::vector<UIChatLine>& Log() const { return m_Root.m_SysChat.m_log; }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const SystemMessage* p : m_Root.m_SysChat.ShownSystemMessages()) out.push_back(Utf8(p->szText));
        return out;
    }

    CNoticeHost m_Host;
    CMessageTable* m_pHostTable = nullptr;
    CUIWndMng m_Root;
    CObjectManager m_Objects;
    CRecordingEffects m_Effects;
    CPlayer* m_pOwner = nullptr;
    CUserMob* m_pForm = nullptr;
};

}  // namespace

TEST_F(ChatMessagesTest, RequestsMatchTheirLayoutsByteForByte)
{
    const std::string hangul = Cp949("안녕");  // 4 bytes
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing; that is why the
        // Hangul text sits in a static string.
        int (*send)();
        Bytes expected;
    };
    static std::string s_hangul;
    s_hangul = hangul;
    // Length bytes count the NUL where the text is sent with one: "hello" gives 6, "[Hero] hi"
    // gives 10 and the 4 Hangul bytes give 5. The taunt goes without it, so "grr" gives 3.
    // SendChatBytesMsg sends the length it is handed. Player names fill 20 bytes, guild names 21.
    const Case cases[] = {
        {"chat of 5 characters", [] { return SendChatMsg("hello"); },
         Payload(TSMSG_CHAT, OWN_ID, Cat({{6}, TextBytes("hello")}))},
        {"chat bytes as given", [] { return SendChatBytesMsg(3, "ab\0"); },
         Payload(TSMSG_CHAT, OWN_ID, Cat({{3}, {'a', 'b', 0}}))},
        {"whisper", [] { return SendWhisperMsg("Echo", s_hangul.c_str()); },
         Payload(TSMSG_WHISPER, OWN_ID, Cat({Field("Echo", 20), {5}, TextBytes(s_hangul)}))},
        {"whisper target of 25 bytes keeps 19", [] { return SendWhisperMsg("abcdefghijklmnopqrstuvwxy", ""); },
         Payload(TSMSG_WHISPER, OWN_ID, Cat({Field("abcdefghijklmnopqrs", 20), {1}, {0}}))},
        {"provocation without NUL", [] { return SendProvocationMsg("grr"); },
         Payload(TSMSG_PROVOCATION, OWN_ID, Cat({{4, 3, 2, 1}, {3}, TextBytes("grr", false)}))},
        {"friend check", [] { return SendFriendOnlineCheckMsg("Pal"); },
         Payload(TSMSG_FRIEND_ONLINE_CHECK, OWN_ID, Cat({Field("Pal", 20)}))},
        {"user-mob timer", [] { return SendUserMobTimerMsg(); }, Payload(TSMSG_USER_MOB_TIMER, OWN_ID, Cat({{0, 0}}))},
        {"party invite", [] { return SendPartyInviteMsg("Pal"); },
         Payload(TSMSG_REQUEST_PARTY_INVITE, OWN_ID, Cat({Field("Pal", 20)}))},
        {"party chat", [] { return SendPartyChatMsg("[Hero] hi"); },
         Payload(TSMSG_PARTY_CHAT, OWN_ID, Cat({{10}, TextBytes("[Hero] hi")}))},
        {"trade request", [] { return SendTradeRequestMsg(0x11223344); },
         Payload(TSMSG_REQUEST_TRADE, OWN_ID, Cat({{0x44, 0x33, 0x22, 0x11}}))},
        {"guild chat", [] { return SendGuildChatMsg("Lions", "[Hero] x"); },
         Payload(TSMSG_GUILD_CHAT, OWN_ID, Cat({Field("Lions", 21), {9}, TextBytes("[Hero] x")}))},
        {"guild dissolve", [] { return SendGuildDissolveMsg("Lions"); },
         Payload(TSMSG_GUILD_DISSOLVE, OWN_ID, Cat({Field("Lions", 21), {0}}))},
    };
    for (const Case& c : cases) {
        g_sent.clear();
        EXPECT_EQ(c.send(), 1) << c.name;
        ASSERT_EQ(g_sent.size(), 1u) << c.name;
        EXPECT_EQ(g_sent[0], c.expected) << c.name;
        // Every request is one the catalogue knows, at least its layout's size.
        const MsgCatalogueEntry* pEntry = FindClientRequest(int16_t(c.expected[2] | c.expected[3] << 8));
        ASSERT_NE(pEntry, nullptr) << c.name;
        if (pEntry->bVariable) {
            EXPECT_GE(int(g_sent[0].size()), pEntry->nSize) << c.name;
        } else {
            EXPECT_EQ(int(g_sent[0].size()), pEntry->nSize) << c.name;
        }
    }
}

TEST_F(ChatMessagesTest, LongTextsAreCutAtACharacterBoundaryToFitTheirLength)
{
    // 127 Hangul characters and one more Latin letter: 255 bytes.
    std::string text;
    for (int i = 0; i < 127; ++i) text += Cp949("가");
    text += "x";
    SendChatMsg(text.c_str());
    ASSERT_EQ(g_sent.size(), 1u);
    // The length byte holds at most 255 and counts the NUL, so 254 bytes of text fit and the final
    // x is dropped. It stands at 8, right after the header.
    EXPECT_EQ(g_sent[0][8], 255);  // 254 bytes and the NUL
    EXPECT_EQ(g_sent[0].size(), 9u + 255u);
    EXPECT_EQ(g_sent[0].back(), 0);
    EXPECT_EQ(Bytes(g_sent[0].begin() + 9, g_sent[0].end() - 1), Bytes(text.begin(), text.begin() + 254));

    // A taunt of 128 Hangul characters (256 bytes) keeps 127 of them: no half character.
    g_sent.clear();
    SendProvocationMsg((text.substr(0, 254) + Cp949("가")).c_str());
    ASSERT_EQ(g_sent.size(), 1u);
    // Byte 12 is the taunt's length, after the header and the 4-byte id. A 255th byte would be the
    // first half of character 128.
    EXPECT_EQ(g_sent[0][12], 254);
}

TEST_F(ChatMessagesTest, MoneyToFieldLowersTheOwnGoldFirstAndNeedsEnough)
{
    g_pMyPlayer->m_Values.dwGold = 100;
    // One more than the player has: nothing is sent and the gold is not touched, as the 40 left by
    // the next request shows (100 - 60).
    EXPECT_EQ(SendMoneyToFieldMsg(101, 3, 4), 0);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(SendMoneyToFieldMsg(60, 3, 4), 1);
    EXPECT_EQ(g_pMyPlayer->m_Values.dwGold, 40u);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], Payload(TSMSG_REQUEST_MONEY_TO_FIELD, OWN_ID, Cat({{60, 0, 0, 0}, {3, 4}})));
}

TEST_F(ChatMessagesTest, WhisperShowsItsSenderAndSetsTheReplyNameOnlyWhenWellFormed)
{
    // The name field is left blank, so the sender can come just from the brackets in the text. The
    // length byte leaves out the NUL that follows.
    auto whisper = [&](const std::string& text) {
        Feed(Receive_TS_Whisper, Payload(TSMSG_WHISPER, 0, Cat({Field("", 20), {uint8_t(text.size())}, TextBytes(text)})));
    };
    whisper(Cp949("[Echo] 안녕"));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Utf8(Log().back().text), "[FROM: Echo] 안녕");
    EXPECT_EQ(Log().back().dwColor, 0x00FF06u);
    EXPECT_EQ(Shown(), std::vector<std::string>{"[FROM: Echo] 안녕"});
    EXPECT_STREQ(m_Root.m_SysChat.m_szReplyName, "Echo");

    // Texts whose brackets yield no name are shown whole after an empty sender, and the reply name
    // stays the last good one, Echo. The third has 21 letters between its brackets, too long for a
    // name.
    const struct {
        const char* text;
        const char* shown;
    } unnamed[] = {
        {"no brackets", "[FROM: ] no brackets"},
        {"[never closed", "[FROM: ] [never closed"},
        {"[abcdefghijklmnopqrstu] hi", "[FROM: ] [abcdefghijklmnopqrstu] hi"},
        {"[] empty", "[FROM: ] [] empty"},
    };
    for (const auto& c : unnamed) {
        whisper(c.text);
        EXPECT_EQ(Log().back().text, c.shown);
        EXPECT_STREQ(m_Root.m_SysChat.m_szReplyName, "Echo") << c.text;
    }
    // A text running to the frame's end without its NUL is read only inside the frame.
    Bytes open = Payload(TSMSG_WHISPER, 0, Cat({Field("", 20), {9}, TextBytes("[Pal] yo!", false)}));
    Feed(Receive_TS_Whisper, open);
    EXPECT_EQ(Log().back().text, "[FROM: Pal] yo!");
    // A frame that ends before the text shows an empty whisper and keeps the reply name.
    Feed(Receive_TS_Whisper, Payload(TSMSG_WHISPER, 0, Field("", 10)));
    EXPECT_EQ(Log().back().text, "[FROM: ] ");
    EXPECT_STREQ(m_Root.m_SysChat.m_szReplyName, "Pal");
}

TEST_F(ChatMessagesTest, NoticeWithTheGraveAccentIsPlainAndDecoratedElseFormatted)
{
    // The byte ahead of the text is 0 in both notices, so the length does not come from it: the
    // first text ends at its NUL, the second at the end of the frame.
    Feed(Receive_TS_Notice, Payload(TSMSG_NOTICE, 0, Cat({{0}, TextBytes(Cp949("`서버 점검"))})));
    Feed(Receive_TS_Notice, Payload(TSMSG_NOTICE, 0, Cat({{0}, TextBytes(Cp949("서버 점검"), false)})));
    ASSERT_EQ(m_Host.m_notices.size(), 2u);
    // The accent is a switch and is not shown itself: it leaves out the bracketed prefix and sets
    // the decoration flag.
    EXPECT_EQ(Utf8(m_Host.m_notices[0].first), "서버 점검");
    EXPECT_EQ(m_Host.m_notices[0].second, 1);
    EXPECT_EQ(Utf8(m_Host.m_notices[1].first), "[공지] 서버 점검");
    EXPECT_EQ(m_Host.m_notices[1].second, 0);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Utf8(Log()[1].text), "[공지] 서버 점검");
    EXPECT_EQ(Log()[1].dwColor, 0x00FFFFu);
    // A notice is no system message.
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ChatMessagesTest, SystemMessageGoesToTheLogInOrange)
{
    Feed(Receive_TS_SystemMessage, Payload(TSMSG_SYSTEM_MESSAGE, 0, Cat({{0}, TextBytes("Server restarts")})));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, "Server restarts");
    // Red is the lowest byte: FF red, BA green and no blue make the orange.
    EXPECT_EQ(Log()[0].dwColor, 0x00BAFFu);
}

TEST_F(ChatMessagesTest, ProvocationSpeaksOverAMonsterFormAndIsLoggedWhole)
{
    CUserMob& form = Form();
    const std::string text = Cp949("[유저몹:괴물님의 도발] 덤벼라");
    auto taunt = [&](uint32_t id, const Bytes& body) {
        Feed(Receive_TS_Provocation, Payload(TSMSG_PROVOCATION, 0, Cat({Body().U32(id), body})));
    };
    taunt(FORM_ID, Cat({{uint8_t(text.size())}, TextBytes(text, false)}));
    // The balloon gets what follows the closing bracket, its space included, while the log keeps
    // the whole line.
    EXPECT_EQ(Utf8(form.m_pOwner->m_szSpeech), " 덤벼라");
    EXPECT_EQ(form.m_pOwner->m_dwSpeechColor, 0x0000FFu);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, text);
    EXPECT_EQ(Log()[0].dwColor, 0x0101FFu);
    EXPECT_EQ(Shown().size(), 1u);

    // A plain player speaks no balloon; a text longer than its frame is dropped.
    m_pOwner->m_szSpeech[0] = 0;
    // OWN_ID names no monster form, so the text goes to the log and the balloon of the form's
    // owner stays empty.
    taunt(OWN_ID, Cat({{3}, TextBytes("hey", false)}));
    EXPECT_EQ(Log().back().text, "hey");
    taunt(FORM_ID, Cat({{40}, TextBytes("short", false)}));
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_EQ(m_pOwner->m_szSpeech[0], 0);
    Feed(Receive_TS_Provocation, Payload(TSMSG_PROVOCATION, 0, Body().U32(FORM_ID)));
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(ChatMessagesTest, UserMobEventsReachTheJournalWithTheirFields)
{
    CUserMob& form = Form();
    CUIJournal& journal = m_Root.m_Journal;
    // What a handler writes equals what the journal writes for the event record it should build.
    auto expectEvent = [&](void (*handler)(const BYTE*, int), const Bytes& payload, const JournalEvent& e, int nType) {
        // The log is emptied before both runs so that they compare line by line. The handler goes
        // first; AddEvent then writes the expected lines from the record.
        m_Root.m_SysChat.m_log.clear();
        Feed(handler, payload);
        const std::vector<UIChatLine> fed = Log();
        m_Root.m_SysChat.m_log.clear();
        journal.AddEvent(e, nType);
        // Two empty logs would match, so the handler must have written something.
        ASSERT_FALSE(fed.empty()) << nType;
        ASSERT_EQ(fed.size(), Log().size()) << nType;
        for (size_t i = 0; i < fed.size(); ++i) EXPECT_EQ(fed[i].text, Log()[i].text) << nType;
    };
    // World 0 and area 1 are fixed here and match the U8(0).U8(1) in the payloads below. Fields
    // that a message does not carry are passed as 0 or empty.
    auto event = [](const char* zone, uint32_t bounty, int kills, const char* name, int bFreed) {
        JournalEvent e;
        e.wKind = FORM_KIND;
        e.byWorld = 0;
        e.byArea = 1;
        std::snprintf(e.szZone, sizeof e.szZone, "%s", zone);
        e.dwBounty = bounty;
        e.nKillCount = kills;
        std::snprintf(e.szName, sizeof e.szName, "%s", name);
        e.bFreedByKills = bFreed;
        return e;
    };
    const Bytes zone4 = Field("Z1", 4), zone8 = Field("Swamp", 8);
    // The last argument is the journal's event type: 0 created, 1 bounty raised, 2 killed, 3
    // released, 4 kill count.
    expectEvent(Receive_TS_UserMobCreated,
                Payload(TSMSG_USER_MOB_CREATED, 0, Cat({zone4, Body().U32(500).U16(FORM_KIND).U8(0).U8(1)})),
                event("Z1", 500, 0, "", 0), 0);
    expectEvent(Receive_TS_UserMobBountyRaised,
                Payload(TSMSG_USER_MOB_BOUNTY_RAISED, 0,
                        Cat({zone4, Body().U32(FORM_ID).U32(900).U16(12).U16(FORM_KIND).U8(0).U8(1)})),
                event("Z1", 900, 12, "", 0), 1);
    // The news also updates the form in view, found by the id in the message.
    EXPECT_EQ(form.m_wKillCount, 12);
    // This layout has an 8-byte zone where the others here have 4; "Swamp" would not fit the short
    // field.
    expectEvent(Receive_TS_UserMobKilled,
                Payload(TSMSG_USER_MOB_KILLED, 0, Cat({Field("Slayer", 20), zone8, Body().U16(FORM_KIND).U8(0).U8(1)})),
                event("Swamp", 0, 0, "Slayer", 0), 2);
    expectEvent(Receive_TS_UserMobKillCount,
                Payload(TSMSG_USER_MOB_KILL_COUNT, 0,
                        Cat({Field("Victim", 20), zone4, Body().U32(FORM_ID).U16(13).U16(FORM_KIND).U8(0).U8(1)})),
                event("Z1", 0, 13, "Victim", 0), 4);
    EXPECT_EQ(form.m_wKillCount, 13);

    // The server's entry, stamped with the frame time; released by 50 kills it goes and the form
    // in view counts 50; vanished (flag 0) the kill count stays.
    g_dwFrameTime = 4242;
    Feed(Receive_TS_UserMobJournalEntry,
         Payload(TSMSG_USER_MOB_JOURNAL_ENTRY, 0,
                 Cat({zone4, Body().U32(FORM_ID).U32(1200).U16(9).U16(FORM_KIND).U8(0).U8(1).U8(3).U16(0xFFFE).U16(5)})));
    const JournalEntry* pEntry = journal.FindEntry(FORM_ID);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->dwBounty, 1200u);
    EXPECT_EQ(pEntry->wKillCount, 9);
    EXPECT_EQ(pEntry->wKind, FORM_KIND);
    EXPECT_EQ(pEntry->byArea, 1);
    EXPECT_EQ(pEntry->byGrade, 3);
    EXPECT_EQ(pEntry->sValue1, -2);
    EXPECT_EQ(pEntry->sValue2, 5);
    EXPECT_EQ(pEntry->dwTime, 4242u);
    EXPECT_STREQ(pEntry->szZone, "Z1");
    // The kind stands before the id here, unlike in the other layouts that carry both.
    expectEvent(Receive_TS_UserMobReleased,
                Payload(TSMSG_USER_MOB_RELEASED, 0, Cat({zone4, Body().U16(FORM_KIND).U32(FORM_ID).U8(0).U8(1).U8(1)})),
                event("Z1", 0, 0, "", 1), 3);
    EXPECT_EQ(journal.FindEntry(FORM_ID), nullptr);
    EXPECT_EQ(form.m_wKillCount, 50);
    form.m_wKillCount = 3;
    expectEvent(Receive_TS_UserMobReleased,
                Payload(TSMSG_USER_MOB_RELEASED, 0, Cat({zone4, Body().U16(FORM_KIND).U32(FORM_ID).U8(0).U8(1).U8(0)})),
                event("Z1", 0, 0, "", 0), 3);
    EXPECT_EQ(form.m_wKillCount, 3);
    g_dwFrameTime = 0;
}

TEST_F(ChatMessagesTest, ShortUserMobFramesAreDroppedWhole)
{
    const struct {
        void (*handler)(const BYTE*, int);
        int16_t code;
        // The layout sizes are the sums of the fields: a creation is 4 + 4 + 2 + 1 + 1 = 12 and is
        // fed 11, a journal entry is 23 and is fed 22.
        size_t body;  // one byte short of the layout
    } cases[] = {
        {Receive_TS_UserMobCreated, TSMSG_USER_MOB_CREATED, 11},
        {Receive_TS_UserMobBountyRaised, TSMSG_USER_MOB_BOUNTY_RAISED, 17},
        {Receive_TS_UserMobKilled, TSMSG_USER_MOB_KILLED, 31},
        {Receive_TS_UserMobReleased, TSMSG_USER_MOB_RELEASED, 12},
        {Receive_TS_UserMobKillCount, TSMSG_USER_MOB_KILL_COUNT, 33},
        {Receive_TS_UserMobJournalEntry, TSMSG_USER_MOB_JOURNAL_ENTRY, 22},
        {Receive_TS_UserKillBonus, TSMSG_USER_KILL_BONUS, 15},
        {Receive_TS_UserMobEffect, TSMSG_USER_MOB_EFFECT, 7},
        {Receive_TS_FriendOnlineResult, TSMSG_FRIEND_ONLINE_RESULT, 3},
    };
    Form();
    std::strcpy(m_Root.m_Friend.m_szPending, "Pal");  // a friend check waits for its answer
    // The bodies are ones, not zeros, so a handler that read a short frame anyway would find
    // nonzero values to store.
    for (const auto& c : cases) Feed(c.handler, Payload(c.code, 0, Bytes(c.body, 1)));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(m_Root.m_Journal.GetEntries().empty());
    EXPECT_EQ(m_Root.m_PkBonus.m_dwKillCount, 0u);
    EXPECT_TRUE(m_Effects.m_calls.empty());
    // A short answer must not use up the waiting name, which a whole answer would still need.
    EXPECT_STREQ(m_Root.m_Friend.m_szPending, "Pal");
}

TEST_F(ChatMessagesTest, KillBonusFriendStateAndFormEffect)
{
    Feed(Receive_TS_UserKillBonus, Payload(TSMSG_USER_KILL_BONUS, 0, Body().U32(100).U32(200).U32(300).U32(4)));
    EXPECT_EQ(m_Root.m_PkBonus.m_dwKillCount, 4u);
    EXPECT_EQ(m_Root.m_PkBonus.m_dwBonusGold, 100u);
    EXPECT_EQ(m_Root.m_PkBonus.m_dwBonusExp, 200u);
    EXPECT_EQ(m_Root.m_PkBonus.m_dwPenalty, 300u);
    m_Root.m_Friend.AddFriend("Pal");
    // The answer has a state and no name, so the name waiting in m_szPending says which friend it
    // is for; that friend has to be in the list to be marked.
    std::strcpy(m_Root.m_Friend.m_szPending, "Pal");
    Feed(Receive_TS_FriendOnlineResult, Payload(TSMSG_FRIEND_ONLINE_RESULT, 0, Body().U32(1)));
    EXPECT_EQ(m_Root.m_Friend.m_List.m_Entries[0].m_bOnline, 1);

    // Only a monster form gets the effect: the parameter in the caster-id place, the id as target.
    Feed(Receive_TS_UserMobEffect, Payload(TSMSG_USER_MOB_EFFECT, 0, Body().U32(FORM_ID).U32(77)));
    EXPECT_TRUE(m_Effects.m_calls.empty());
    CUserMob& form = Form();
    Feed(Receive_TS_UserMobEffect, Payload(TSMSG_USER_MOB_EFFECT, 0, Body().U32(FORM_ID).U32(77)));
    ASSERT_EQ(m_Effects.m_calls.size(), 1u);
    EXPECT_EQ(m_Effects.m_calls[0].wCode, 10009);
    EXPECT_EQ(m_Effects.m_calls[0].pCaster, &form);
    EXPECT_EQ(m_Effects.m_calls[0].dwCasterId, 77u);
    EXPECT_EQ(m_Effects.m_calls[0].dwTargetId, FORM_ID);
}
