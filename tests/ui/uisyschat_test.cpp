// The chat window on the real device with the sample skins: creation and input-only mode, typing
// and sending in each mode against a recording request sink, flood control, the command table,
// system messages frame by frame, resizing, help tips, and a screenshot of the window.

#include "net/chatmessages.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/random.h"
#include "platform/winmsg.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "tests/net/netbytes.h"
#include "tests/support/messagepump.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/chat_writer.h"
#include "tools/writers/skin_writer.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/UserMob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In a request header this id appears low byte first, as 02 01 00 00 in bytes 4 to 7.
constexpr uint32_t OWN_ID = 0x00000102;
// Also an index into m_monsterKinds, so that table needs FORM_KIND + 1 entries; entry 0 stays
// blank.
constexpr int FORM_KIND = 1;

// Kept global because the sink is a plain function pointer with no object to carry state. SetUp
// empties it, and tests empty it again wherever they count requests from zero.
std::vector<Bytes> g_sent;
void Record(const BYTE* p, int n) { g_sent.push_back(Bytes(p, p + n)); }

// Bytes 0 and 1 hold the request's size and bytes 2 and 3 its code, low byte first: 02 05 reads as
// 0x0502.
int16_t CodeOf(const Bytes& b) { return int16_t(b[2] | b[3] << 8); }

// The text of a counted-text request at its offset (without the NUL).
std::string CountedText(const Bytes& b, size_t nAt)
{
    // The count byte at nAt includes the NUL, so the text is one byte shorter. With a count of 11,
    // the ten bytes after it are taken and the NUL is left out. The count must be at least 1.
    return Utf8(std::string(b.begin() + long(nAt) + 1, b.begin() + long(nAt) + 1 + b[nAt] - 1));
}

// The own player's id for the request headers.
class COwnIdHost : public INetHost {
public:
    // Answers 1 whatever g_pMyPlayer holds, so the host and the player global are independent of
    // each other.
    BOOL OwnPlayerExists() override { return 1; }
    DWORD GetOwnPlayerId() override { return OWN_ID; }
};

// Gives each test a fresh root, player, monster table and clock, with outgoing requests caught in
// g_sent. Tests drive the chat window through its own handlers, or through m_Root where routing
// matters, and read results back as UTF-8 although the window holds CP949.
class SysChatTest : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        ASSERT_TRUE(chatfile::WriteSampleChatFiles("."));
        FlushPathCache();
        ASSERT_TRUE(InitMessageTable());
        // The clock starts at a fixed tick and the tests move it on with AdvanceTestClock, so
        // flood windows and timers run without real waiting. It is set before g_dwFrameTime is
        // read, which keeps both on the same time.
        SetTestClock(100000);
        g_dwFrameTime = GetTickCount();
        g_sent.clear();
        SetChatRequestSink(&Record);
        SetNetHost(&m_Host);
        m_Config.m_monsterKinds.assign(FORM_KIND + 1, MonsterInfo{});
        std::snprintf(m_Config.m_monsterKinds[FORM_KIND].szName[0], 22, "%s", Cp949("포자괴물").c_str());
        // The global config is swapped for the fixture's own, which dies with the fixture, so the
        // old pointer is kept for TearDown to put back.
        m_pSavedConfig = g_pConfig;
        g_pConfig = &m_Config;
        g_pMyPlayer = new CMyPlayer(OWN_ID, 0, 0, 0, "Hero");
        // Level 5 lies in the beginner range of the help tips.
        g_pMyPlayer->m_Values.byLevel = 5;
        m_Root.Init();
        m_Root.GetImeContext();
    }
    void TearDown() override
    {
        // The monster form is freed apart from the player and its pointer cleared before the
        // player goes. The check is needed because the tip test deletes the player itself.
        if (g_pMyPlayer) {
            delete g_pMyPlayer->m_pUserMob;
            g_pMyPlayer->m_pUserMob = nullptr;
        }
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pConfig = m_pSavedConfig;
        // The sink and the host are globals that outlive the test. The host pointer leads into
        // this fixture, so it has to be withdrawn before the fixture is destroyed.
        SetChatRequestSink(nullptr);
        SetNetHost(nullptr);
        ClearTestClock();
        g_dwFrameTime = 0;
        // A test that stops between the two debug phrases would leave this flag on for the next
        // one.
        g_bShowDebugInfo = 0;
        ReleaseMessageTable();
        UIDeviceFixture::TearDown();
    }
    CUISysChat& Chat() { return m_Root.m_SysChat; }
    // Enter, the text (UTF-8), Enter.
    void Say(const std::string& utf8)
    {
        // The null sender stands for a key that reached the main window; the second Enter names
        // the input line as its sender, as when the edit has the keyboard. The text goes in
        // between the two, because typing starts with an empty line.
        Chat().OnKeyDown(nullptr, VK_RETURN);
        Chat().m_InputLine.SetText(Cp949(utf8).c_str());
        Chat().OnKeyDown(&Chat().m_InputLine, VK_RETURN);
    }
    std::string Input() const
    {
        char sz[260];
        m_Root.m_SysChat.m_InputLine.GetText(sz, sizeof sz);
        return Utf8(sz);
    }
    // Gives an empty string when nothing has been logged, since back() on an empty log is
    // undefined.
    std::string LastLog() const { return Chat0().m_log.empty() ? "" : Utf8(Chat0().m_log.back().text); }
    const CUISysChat& Chat0() const { return m_Root.m_SysChat; }
    // Copies the texts, oldest first, so a result stays valid while later frames drop or replace
    // messages.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const SystemMessage* p : Chat0().ShownSystemMessages()) out.push_back(Utf8(p->szText));
        return out;
    }
    // The player counts as being in monster form once m_pUserMob is set. The mob belongs to the
    // test until TearDown deletes it, so call this once per test.
    void BecomeMonsterForm(int bDead = 0)
    {
        g_pMyPlayer->m_pUserMob = new CUserMob(OWN_ID, 0, 0, FORM_KIND, "", g_pMyPlayer);
        if (bDead) g_pMyPlayer->m_pUserMob->m_wState |= GOSTATE_DEAD;
    }

    CConfig m_Config;
    CConfig* m_pSavedConfig = nullptr;
    COwnIdHost m_Host;
};

}  // namespace

// Checks the layout in both states. Control positions are compared relative to the window's
// corner, except for the input line in input-only mode, which has its own place on the screen.
TEST_F(SysChatTest, CreationBuildsTheControlsAndStartsInputOnlyWhenHidden)
{
    CUISysChat& chat = Chat();
    EXPECT_EQ(chat.Width(), 540);
    EXPECT_EQ(chat.Height(), 274);
    EXPECT_FALSE(chat.IsVisible());
    EXPECT_EQ(chat.m_bInputOnly, 1);
    EXPECT_EQ(chat.m_InputLine.m_rcAbsolute, (RECT{6, 742, 406, 767}));
    // The native edit window is measured apart from m_rcAbsolute, as the control's rectangle could
    // be right while the real edit kept an old size.
    RECT rcEdit{};
    GetClientRect(chat.m_InputLine.GetEditWindow(), &rcEdit);
    EXPECT_EQ(rcEdit.right - rcEdit.left, 400);
    EXPECT_EQ(rcEdit.bottom - rcEdit.top, 25);
    const int x = chat.m_rcAbsolute.left, y = chat.m_rcAbsolute.top;
    EXPECT_EQ(chat.m_Log.m_rcAbsolute, (RECT{x + 6, y + 20, x + 534, y + 254}));
    EXPECT_EQ(chat.m_Log.m_nLineLimit, 300);
    EXPECT_EQ(chat.m_ResizeButton.m_rcAbsolute, (RECT{x + 524, y + 1, x + 538, y + 14}));
    // The tabs are placed from the right edge, 22 px apart and 20 px wide: 473, 495 and 517 in a
    // window 540 wide.
    const int tabX[] = {540 - 67, 540 - 45, 540 - 23};
    for (int i = 0; i < CHAT_MODE_COUNT; ++i) {
        EXPECT_EQ(chat.m_aModeTabs[i].m_rcAbsolute, (RECT{x + tabX[i], y + 256, x + tabX[i] + 20, y + 271})) << i;
        EXPECT_EQ(chat.m_aModeTabs[i].m_nPressed, i == 0 ? 1 : 0);
    }
    EXPECT_EQ(chat.m_RoomButton.m_rcAbsolute, (RECT{x + 445, y + 256, x + 461, y + 271}));

    // The C hotkey shows the window: the input line goes back inside it.
    m_Root.OnKeyDown('C');
    EXPECT_TRUE(chat.IsVisible());
    // Inside the window the line is 425 px wide, which is the width of 540 less 115, and starts
    // 253 px below the top.
    EXPECT_EQ(chat.m_InputLine.m_rcAbsolute, (RECT{x + 6, y + 253, x + 431, y + 278}));
    GetClientRect(chat.m_InputLine.GetEditWindow(), &rcEdit);
    EXPECT_EQ(rcEdit.right, 425);
    // A drag of the window takes the input line along.
    chat.MoveTo(100, 300, 0);
    chat.OnMoved(&chat, 100, 300);
    // The offsets of 6 and 253 px inside the window survive the move: 100 + 6 and 300 + 253.
    EXPECT_EQ(chat.m_InputLine.m_rcAbsolute.left, 106);
    EXPECT_EQ(chat.m_InputLine.m_rcAbsolute.top, 300 + 253);
    EXPECT_EQ(chat.m_Log.m_rcAbsolute.left, 106);
}

// Walks through normal, party and guild mode in turn. Each Say leaves the line empty, which is
// what lets the arrow keys between them change the mode.
TEST_F(SysChatTest, EnterSendsEachModeWithSpeechLogAndSound)
{
    Say("안녕하세요");
    ASSERT_EQ(g_sent.size(), 1u);
    // The size 20 comes first: 8 header bytes, 1 count byte and 11 text bytes. Five Hangul letters
    // take ten bytes in CP949 and the NUL makes eleven.
    EXPECT_EQ(Bytes(g_sent[0].begin(), g_sent[0].begin() + 8), Bytes({20, 0, 0x02, 0x05, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(CodeOf(g_sent[0]), TSMSG_CHAT);
    EXPECT_EQ(g_sent[0].size(), 9u + 11u);
    EXPECT_EQ(g_sent[0][8], 11);
    EXPECT_EQ(CountedText(g_sent[0], 8), "안녕하세요");
    EXPECT_EQ(Utf8(g_pMyPlayer->m_szSpeech), "안녕하세요");
    EXPECT_EQ(g_pMyPlayer->m_dwSpeechColor, 0xFFFFFFu);
    EXPECT_EQ(LastLog(), "[Hero] 안녕하세요");
    EXPECT_EQ(Chat().IsTyping(), 0);
    EXPECT_EQ(Input(), "");

    // Party: the line with the own name goes out and into the log in yellow.
    Chat().OnKeyDown(nullptr, VK_RIGHT);
    Say("hi");
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(CodeOf(g_sent[1]), TSMSG_PARTY_CHAT);
    EXPECT_EQ(CountedText(g_sent[1], 8), "[Hero] hi");
    // Colours are COLORREF values with red in the lowest byte, so 0x00FFFF is yellow.
    EXPECT_EQ(Chat().m_log.back().dwColor, 0x00FFFFu);

    // Guild: nothing without a guild; with one the line goes out unlogged.
    Chat().OnKeyDown(nullptr, VK_RIGHT);
    // Taken before both guild lines, so the last check covers the refused line as well as the sent
    // one.
    const size_t nLines = Chat().m_log.size();
    Say("g1");
    EXPECT_EQ(g_sent.size(), 2u);
    std::snprintf(g_pMyPlayer->m_szGuildName, sizeof g_pMyPlayer->m_szGuildName, "Lions");
    Say("g2");
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(CodeOf(g_sent[2]), TSMSG_GUILD_CHAT);
    // The guild name field starts at byte 8 and is 21 bytes long, which puts the count byte of the
    // text at 29.
    EXPECT_EQ(std::string(g_sent[2].begin() + 8, g_sent[2].begin() + 13), "Lions");
    EXPECT_EQ(CountedText(g_sent[2], 29), "[Hero] g2");
    EXPECT_EQ(Chat().m_log.size(), nLines);

    // In monster form normal chat is logged under the monster kind's name.
    Chat().OnKeyDown(nullptr, VK_LEFT);
    Chat().OnKeyDown(nullptr, VK_LEFT);
    BecomeMonsterForm();
    // Several lines have already been said at the same clock tick, so the count is cleared to keep
    // the flood rule out of this check.
    Chat().m_nFloodCount = 0;
    Say("grr");
    EXPECT_EQ(LastLog(), "[포자괴물] grr");
}

// The first argument of OnKeyDown decides much here: null means the key came from the main window
// and may start typing, while the input line as sender means typing is under way.
TEST_F(SysChatTest, TypingKeysStartEndAndSwitchModes)
{
    CUISysChat& chat = Chat();
    chat.OnKeyDown(nullptr, 'R');
    EXPECT_EQ(chat.IsTyping(), 1);
    EXPECT_EQ(Input(), "/@  ") << "an empty reply name leaves two spaces";
    DWORD dwStart = 0, dwEnd = 0;
    SendMessage(chat.m_InputLine.GetEditWindow(), EM_GETSEL, WPARAM(&dwStart), LPARAM(&dwEnd));
    // The caret stands behind the fourth character, so what is typed next follows the prepared
    // prefix.
    EXPECT_EQ(dwStart, 4u);
    chat.OnKeyDown(&chat.m_InputLine, VK_ESCAPE);
    EXPECT_EQ(chat.IsTyping(), 0);
    EXPECT_EQ(Input(), "");
    EXPECT_EQ(GetFocus(), m_Gfx.m_hWnd);

    chat.SetReplyName("Echo");
    chat.OnKeyDown(nullptr, 'R');
    EXPECT_EQ(Input(), "/@ Echo ");
    chat.OnKeyDown(&chat.m_InputLine, 'R');  // typed while typing: the line is the edit's own
    EXPECT_EQ(Input(), "/@ Echo ");
    chat.OnKeyDown(&chat.m_InputLine, VK_ESCAPE);
    chat.OnKeyDown(nullptr, VK_OEM_2);
    EXPECT_EQ(Input(), "/");
    EXPECT_EQ(GetFocus(), chat.m_InputLine.GetEditWindow());

    // Left and Right move the mode only with an empty line, within 0-2.
    chat.OnKeyDown(&chat.m_InputLine, VK_RIGHT);
    // The line still holds "/", so Right belongs to the text and the mode stays 0.
    EXPECT_EQ(chat.m_nChatMode, 0);
    chat.OnKeyDown(&chat.m_InputLine, VK_ESCAPE);
    // Each pair is a key and the mode expected after it. The first Left and the third Right push
    // against the ends and change nothing.
    const int steps[][2] = {{VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_LEFT, 1}};
    for (const auto& s : steps) {
        chat.OnKeyDown(nullptr, s[0]);
        EXPECT_EQ(chat.m_nChatMode, s[1]);
        for (int i = 0; i < CHAT_MODE_COUNT; ++i) EXPECT_EQ(chat.m_aModeTabs[i].m_nPressed, i == s[1] ? 1 : 0);
    }

    // F1-F8 while typing use the quick slots.
    chat.OnKeyDown(nullptr, VK_RETURN);
    // Slots count from 0, so F4 uses slot 3, and the line stays open for typing afterwards.
    chat.OnKeyDown(&chat.m_InputLine, VK_F1 + 3);
    EXPECT_EQ(m_Root.m_QuickSlot.m_nLastUsedSlot, 3);
    EXPECT_EQ(chat.IsTyping(), 1);
}

// Follows one Hangul letter from another control into the chat line: composition starts there,
// Enter moves the focus, and the finished letter must land in the input line.
TEST_F(SysChatTest, EnterCarriesTheMainWindowsCompositionIntoTheInputLine)
{
    // A letter being composed (the desktop composes only for a control, so a plain one holds it).
    const HWND hOther = CreateWindowEx(0, "edit", "", WS_CHILD, -800, -800, 100, 20, m_Gfx.m_hWnd, 0, nullptr);
    SetFocus(hOther);
    InjectTextEditing("ㅎ", 1);
    PumpMessages();
    // The rest proves nothing unless a composition is really open, so the test stops here if there
    // is none.
    ASSERT_GT(ImmGetCompositionString(m_Root.m_hImc, GCS_COMPSTR, nullptr, 0), 0);
    Chat().OnKeyDown(nullptr, VK_RETURN);
    PumpMessages();
    EXPECT_EQ(GetFocus(), Chat().m_InputLine.GetEditWindow());
    char sz[16] = {};
    const LONG n = ImmGetCompositionString(m_Root.m_hImc, GCS_COMPSTR, sz, 15);
    // ImmGetCompositionString returns a negative value on an error; it is clamped to 0 so that it
    // gives an empty string and not a huge size.
    EXPECT_EQ(Utf8(std::string(sz, size_t(std::max<LONG>(n, 0)))), "ㅎ") << "the letter is still being composed";
    InjectText("하");
    PumpMessages();
    EXPECT_EQ(Input(), "하") << "and ends in the input line";
    DestroyWindow(hOther);
}

// The window is measured from the first line to the fifth, so four gaps count: 4 x 1250 = 5000 ms
// still mutes, 4 x 1500 = 6000 ms does not.
TEST_F(SysChatTest, FloodOfFiveLinesWithinFiveSecondsMutesForAMinute)
{
    const struct {
        DWORD dwStep;
        bool bMuted;
    } cases[] = {{1250, true}, {1500, false}};  // five lines over 5000 ms, over 6000 ms
    for (const auto& c : cases) {
        Chat().m_bMuted = 0;
        Chat().m_nFloodCount = 0;
        g_sent.clear();
        for (int i = 0; i < 5; ++i) {
            if (i) AdvanceTestClock(c.dwStep);
            Say("line");
        }
        // The fifth line itself still goes out; a mute takes effect from the line after it.
        EXPECT_EQ(g_sent.size(), 5u);
        EXPECT_EQ(Chat().m_bMuted, c.bMuted ? 1 : 0) << c.dwStep;
        EXPECT_EQ(Chat().m_nFloodCount, 0) << "the count starts again after the fifth";
    }
    // Both cases ran without a frame being rendered, so one message in the list means that the
    // muted case alone announced itself.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], Utf8(MessageLine(1017)));
    EXPECT_EQ(Chat().ShownSystemMessages().front()->crColor, 0x00BAFFu);

    // Fresh flood: muted lines are dropped, commands still go out, the timer clears the mute.
    Chat().m_bMuted = 0;
    // The clock stands still here, so all five lines fall on one tick.
    for (int i = 0; i < 5; ++i) Say("x");
    ASSERT_EQ(Chat().m_bMuted, 1);
    g_sent.clear();
    Say("dropped");
    EXPECT_TRUE(g_sent.empty());
    Say("/@ Echo still here");
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(CodeOf(g_sent[0]), TSMSG_WHISPER);
    // Moving the clock only makes the timer due; the message pump has to run for its callback to
    // clear the mute.
    AdvanceTestClock(CHAT_MUTE_PERIOD);
    PumpMessages();
    EXPECT_EQ(Chat().m_bMuted, 0);

    // The sixth line of a slow run opens a new window: 4 more quick ones then mute.
    Chat().m_nFloodCount = 0;
    for (int i = 0; i < 5; ++i) {
        Say("slow");
        AdvanceTestClock(1500);
    }
    EXPECT_EQ(Chat().m_bMuted, 0);
    for (int i = 0; i < 5; ++i) Say("quick");
    EXPECT_EQ(Chat().m_bMuted, 1);
}

// Checks the table's names and argument counts first, then sends whole lines through the window to
// see which request each produces.
TEST_F(SysChatTest, CommandTableMatchesEveryRowByItsName)
{
    ASSERT_EQ(sizeof g_ChatCmdTable / sizeof g_ChatCmdTable[0], 31u);
    const int argCounts[31] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 2, 3, 4, 6, 3, 2, 1, 3, 4, 0};
    for (int i = 0; i < 31; ++i) {
        EXPECT_STREQ(g_ChatCmdTable[i].pszName, MessageLine(984 + i)) << i;
        EXPECT_EQ(g_ChatCmdTable[i].nArgs, argCounts[i]) << i;
    }
    g_pMyPlayer->m_Values.dwGold = 1000;
    // The member at is the offset of the text's count byte: 8 right after the header, or 28 when a
    // 20-byte name comes between. An empty text skips the text check and compares the code alone.
    const struct {
        std::string line;
        int16_t code;  // 0: nothing sent
        std::string text;
        size_t at;
    } cases[] = {
        {"/로컬 hello there", TSMSG_CHAT, "hello there", 8},
        {"   /  로컬 spaced", TSMSG_CHAT, "spaced", 8},
        {"/@ Echo 두 단어", TSMSG_WHISPER, "[Hero] 두 단어", 28},
        {"/개인 Echo hi", TSMSG_WHISPER, "[Hero] hi", 28},
        {"/@ 12345 digits", 0, "", 0},
        {"/@ abcdefghijklmnopq seventeen", 0, "", 0},
        {"/@ abcdefghijklmnop sixteen", TSMSG_WHISPER, "[Hero] sixteen", 28},
        {"/파티 together", TSMSG_PARTY_CHAT, "[Hero] together", 8},
        {"/# together", TSMSG_PARTY_CHAT, "[Hero] together", 8},
        {"/파티초대 Pal", TSMSG_REQUEST_PARTY_INVITE, "", 0},
        {"/거래 4660", TSMSG_REQUEST_TRADE, "", 0},
        {"/거래 123456789012", 0, "", 0},
        {"/골드 100", TSMSG_REQUEST_MONEY_TO_FIELD, "", 0},
        {"/치트 one", 0, "", 0},
        {"/전체 anything", 0, "", 0},
        {"/없는명령 x", 0, "", 0},
        {"/", 0, "", 0},
    };
    for (const auto& c : cases) {
        g_sent.clear();
        Say(c.line);
        // Nothing was sent in these cases, so the checks on g_sent[0] below must be skipped.
        if (!c.code) {
            EXPECT_TRUE(g_sent.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(g_sent.size(), 1u) << c.line;
        EXPECT_EQ(CodeOf(g_sent[0]), c.code) << c.line;
        if (!c.text.empty()) {
            EXPECT_EQ(CountedText(g_sent[0], c.at), c.text) << c.line;
        }
    }
    // The sink merely records, so no answer from a server is involved: the gold command takes its
    // 100 from the 1000 as it sends.
    EXPECT_EQ(g_pMyPlayer->m_Values.dwGold, 900u);
}

TEST_F(SysChatTest, WhisperCommandSendsTheExactRequestAndEchoesInGreen)
{
    Say("/@ Echo 안녕 친구");
    ASSERT_EQ(g_sent.size(), 1u);
    const std::string line = Cp949("[Hero] 안녕 친구");
    // The name field has a fixed 20 bytes padded with zeros. Comparing the whole request also
    // covers that padding, which CountedText would not see.
    Bytes name(20, 0);
    std::copy_n("Echo", 4, name.begin());
    Bytes text(line.begin(), line.end());
    text.push_back(0);
    // The text is 16 bytes in CP949 and its NUL makes the count 17, so the request is 8 + 20 + 1 +
    // 17 = 46 bytes long.
    EXPECT_EQ(g_sent[0], Cat({Payload(TSMSG_WHISPER, OWN_ID, Cat({name, {uint8_t(text.size())}, text}))}));
    // The sender sees the receiver's name in front, while the request carries the sender's own
    // name.
    EXPECT_EQ(LastLog(), "[TO: Echo] 안녕 친구");
    EXPECT_EQ(Chat().m_log.back().dwColor, 0x00FF06u);
    EXPECT_EQ(Shown().back(), "[TO: Echo] 안녕 친구");
}

TEST_F(SysChatTest, MissingArgumentsTauntRoomAndGuildBreak)
{
    Say("/파티초대");
    EXPECT_TRUE(g_sent.empty());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "잘못된 채팅 명령 인자");
    EXPECT_EQ(Chat().ShownSystemMessages().back()->crColor, 0xFFFFFFu);

    // Taunts: refused outside monster form and with the form dead, sent with it alive.
    Say("/도발 come");
    EXPECT_EQ(Chat().m_log.back().dwColor, 0x0101FFu);
    // Both sides are CP949 here, so they are compared without conversion.
    EXPECT_EQ(Chat().m_log.back().text, MessageLine(927));
    BecomeMonsterForm(1);
    Say("/도발 come");
    EXPECT_EQ(Chat().m_log.back().text, MessageLine(928));
    EXPECT_TRUE(g_sent.empty());
    // Clears the dead state on the same mob, so the form's state is all that differs from the
    // refused attempt.
    g_pMyPlayer->m_pUserMob->m_wState = 0;
    Say("/도발 come");
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(CodeOf(g_sent[0]), TSMSG_PROVOCATION);
    // A taunt has four more bytes between the header and the count, so its count is at byte 12 and
    // the text starts at 13. The count must equal the number of bytes that follow it.
    const std::string taunt = Utf8(std::string(g_sent[0].begin() + 13, g_sent[0].end()));
    EXPECT_EQ(taunt, "[유저몹:포자괴물님의 도발] come");
    EXPECT_EQ(g_sent[0][12], g_sent[0].size() - 13);

    // The room command opens the room window and leaves the keyboard where that window puts it.
    SetFocus(m_Gfx.m_hWnd);
    // The steps of Say are written out so that the edit's window handle is at hand for the focus
    // checks.
    Chat().OnKeyDown(nullptr, VK_RETURN);
    const HWND hEdit = Chat().m_InputLine.GetEditWindow();
    Chat().m_InputLine.SetText(Cp949("/방개설").c_str());
    Chat().OnKeyDown(&Chat().m_InputLine, VK_RETURN);
    EXPECT_TRUE(m_Root.m_CreateRoom.IsVisible());
    EXPECT_EQ(Chat().IsTyping(), 0);
    EXPECT_NE(GetFocus(), hEdit);
    EXPECT_EQ(GetFocus(), m_Root.m_CreateRoom.m_TitleEdit.GetEditWindow());
    m_Root.m_CreateRoom.Close();

    // Guild break: only the master (member role 0) of a guild.
    g_sent.clear();
    std::snprintf(g_pMyPlayer->m_szGuildName, sizeof g_pMyPlayer->m_szGuildName, "Lions");
    // The two grades are set against each other: guild grade 0 with member grade 1 is refused, and
    // guild grade 3 with member grade 0 is accepted. This shows that the member grade decides.
    g_pMyPlayer->m_bMemberGrade = 1;
    g_pMyPlayer->m_bGuildGrade = 0;
    Say("/길드파괴");
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(LastLog(), "길드마스터만이 길드를 해체할 수 있습니다.");
    g_pMyPlayer->m_bMemberGrade = 0;
    g_pMyPlayer->m_bGuildGrade = 3;
    Say("/길드파괴");
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(CodeOf(g_sent[0]), TSMSG_GUILD_DISSOLVE);
}

TEST_F(SysChatTest, PressesOnTheTabsRoomButtonAndInputLineGoThroughTheRoot)
{
    CUISysChat& chat = Chat();
    m_Root.OnKeyDown('C');
    // Presses 2 px inside the control's corner, with a mouse move first so that the root has the
    // control under the mouse when the button goes down.
    auto click = [&](CUIWnd& wnd) {
        const int x = wnd.m_rcAbsolute.left + 2, y = wnd.m_rcAbsolute.top + 2;
        m_Root.OnMouseMove(x, y);
        m_Root.OnLButtonDown(x, y);
        m_Root.OnLButtonUp(x, y);
    };
    // A held item goes back at any press on the window.
    g_HeldItem.m_bHolding = 1;
    // One click does both jobs: it gives the held item back and still switches the mode.
    click(chat.m_aModeTabs[CHAT_MODE_GUILD]);
    EXPECT_EQ(g_HeldItem.m_bHolding, 0);
    EXPECT_EQ(chat.m_nChatMode, CHAT_MODE_GUILD);
    for (int i = 0; i < CHAT_MODE_COUNT; ++i) EXPECT_EQ(chat.m_aModeTabs[i].m_nPressed, i == CHAT_MODE_GUILD ? 1 : 0);
    click(chat.m_aModeTabs[CHAT_MODE_PARTY]);
    EXPECT_EQ(chat.m_nChatMode, CHAT_MODE_PARTY);
    EXPECT_EQ(chat.m_aModeTabs[CHAT_MODE_GUILD].m_nPressed, 0);

    // The input line starts typing with an empty line; the room button ends it and opens the room.
    chat.m_InputLine.SetText("old");
    click(chat.m_InputLine);
    EXPECT_EQ(chat.IsTyping(), 1);
    EXPECT_EQ(Input(), "");
    EXPECT_EQ(GetFocus(), chat.m_InputLine.GetEditWindow());
    click(chat.m_RoomButton);
    EXPECT_EQ(chat.IsTyping(), 0);
    EXPECT_TRUE(m_Root.m_CreateRoom.IsVisible());
    EXPECT_EQ(GetFocus(), m_Root.m_CreateRoom.m_TitleEdit.GetEditWindow());
    m_Root.m_CreateRoom.Close();

    // The wheel over the log scrolls it, not the world.
    for (int i = 0; i < 40; ++i) chat.AddLine("line", CHAT_DEFAULT_COLOR);
    const int nTop = chat.m_Log.m_nTopLine;
    m_Root.OnMouseMove(chat.m_Log.m_rcAbsolute.left + 50, chat.m_Log.m_rcAbsolute.top + 50);
    EXPECT_EQ(m_Root.HoveredScrollsWithWheel(), 1);
    // A wheel step of 120 is one notch and moves the log by one line.
    m_Root.OnMouseWheel(120);
    EXPECT_EQ(chat.m_Log.m_nTopLine, nTop - 1);
    m_Root.OnMouseWheel(-120);
    EXPECT_EQ(chat.m_Log.m_nTopLine, nTop);
}

// Each line is said twice because it flips a flag and does not set it. The help command works in
// either case, and none of these lines reaches the sink.
TEST_F(SysChatTest, DebugPhraseAndHelpFlagFlip)
{
    Say("/별 찾아도 볼 길 모르는 나침");
    EXPECT_EQ(g_bShowDebugInfo, 1);
    Say("/별 찾아도 볼 길 모르는 나침");
    EXPECT_EQ(g_bShowDebugInfo, 0);
    Say("/h");
    EXPECT_EQ(m_Root.m_SysMenu.m_bHelpShown, 1);
    Say("/H");
    EXPECT_EQ(m_Root.m_SysMenu.m_bHelpShown, 0);
    EXPECT_TRUE(g_sent.empty());
}

// At most three messages are listed and only the oldest one ages, by 1 a frame from 300. A message
// at 0 is still listed until the next frame drops it.
TEST_F(SysChatTest, SystemMessagesAgeOneAfterAnotherAndNeverShowTwice)
{
    CUISysChat& chat = Chat();
    chat.AddSystemMessage("a", 1);
    chat.AddSystemMessage("b", 2);
    chat.AddSystemMessage("c", 3);
    chat.AddSystemMessage("d", 4);  // a fourth replaces the oldest
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "c", "d"}));

    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) chat.RenderSystemMessages();
    };
    frames(300);
    EXPECT_EQ(Shown().size(), 3u) << "the oldest reached 0 and is still listed";
    EXPECT_EQ(chat.ShownSystemMessages().front()->nLifetime, 0);
    // Added now, the new message must not take the listed slot whose lifetime is 0.
    chat.AddSystemMessage("e", 5);
    // "b" is the oldest and gives way to "e", just as "a" gave way to "d", although its lifetime
    // has already run out.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"c", "d", "e"}));
    chat.AddSystemMessage("f", 6);
    frames(1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"d", "e", "f"}));
    frames(299);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"d", "e", "f"}));
    frames(1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"e", "f"}));
    // The frame that dropped "d" also aged "e" to 299. So 299 of these frames bring "e" to 0 and
    // the last one drops it, which makes each later message last 300 frames after the one before.
    frames(300);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"f"}));
    frames(300);
    EXPECT_TRUE(Shown().empty());
    // A message added right after the oldest reached 0 shows once.
    chat.AddSystemMessage("g", 7);
    frames(300);
    chat.AddSystemMessage("h", 8);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"g", "h"}));
    frames(1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"h"}));
}

TEST_F(SysChatTest, SystemMessagesAreDrawnOnlyInInputOnlyMode)
{
    CUISysChat& chat = Chat();
    chat.AddSystemMessage("first", 0x00FF06);
    chat.AddSystemMessage("second", 0x0101FF);
    // Counts lit pixels, not rows, in the part of the screen where the message text starts.
    auto litRows = [&](const std::vector<WORD>& px, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 6; x < 200; ++x) n += At(px, x, y) != 0;
        return n;
    };
    std::vector<WORD> px = Frame([&] { chat.RenderSystemMessages(); }, 0, "syschat-messages");
    EXPECT_GT(litRows(px, 668, 693), 0);
    EXPECT_GT(litRows(px, 693, 718), 0);
    // Messages fill their 25 px places from the top, so with two of them the third place, just
    // above the input line, stays blank.
    EXPECT_EQ(litRows(px, 718, 742), 0);
    m_Root.OnKeyDown('C');  // the window shows: messages age but are not drawn
    const int nBefore = chat.ShownSystemMessages().front()->nLifetime;
    px = Frame([&] { chat.RenderSystemMessages(); });
    EXPECT_EQ(litRows(px, 668, 718), 0);
    // The lifetime was read after the window opened, so the drop by 1 comes from this single
    // undrawn frame.
    EXPECT_EQ(chat.ShownSystemMessages().front()->nLifetime, nBefore - 1);
}

// Sizes change by how far the mouse moved since its last position, not by where it stands. Each
// expected value below therefore depends on the moves before it, and the steps cannot be
// reordered.
TEST_F(SysChatTest, ResizeDragsStretchTheSkinWithinTheirLimits)
{
    CUISysChat& chat = Chat();
    m_Root.OnKeyDown('C');
    const RECT rc0 = chat.m_rcAbsolute;  // (0, 494)-(540, 768)
    CUIButton& grip = chat.m_ResizeButton;
    // The handler is called directly, so the button's pressed state has to be set by hand.
    auto press = [&](int x, int y) {
        grip.m_nPressed = 1;
        chat.OnLButtonDown(&grip, x, y);
    };
    // Up by 100: the top moves, the bottom stays; the log and the side pieces grow.
    press(530, rc0.top + 5);
    chat.OnMouseMove(&grip, 530, rc0.top - 95);
    // The mouse went from top + 5 to top - 95, a move of -100, while x stayed at 530 and left the
    // width alone.
    EXPECT_EQ(chat.m_rcAbsolute, (RECT{0, rc0.top - 100, 540, 768}));
    EXPECT_EQ(chat.m_Log.m_rcAbsolute, (RECT{6, rc0.top - 80, 534, 768 - 20}));
    EXPECT_EQ(grip.m_rcAbsolute.top, rc0.top - 99);
    EXPECT_EQ(chat.m_aModeTabs[0].m_rcAbsolute.top, 768 - 18) << "the tabs follow the bottom";
    EXPECT_EQ(chat.m_InputLine.m_rcAbsolute.top, 768 - 21);
    // Moving up while the mouse is lower than the top + 10 waits; from there it moves.
    const int nTop = chat.m_rcAbsolute.top;
    press(530, nTop + 13);
    chat.OnMouseMove(&grip, 530, nTop + 11);
    EXPECT_EQ(chat.m_rcAbsolute.top, nTop);
    chat.OnMouseMove(&grip, 530, nTop + 5);
    // The waiting move still counted as the last mouse position: from 11 to 5 is -6, not the -8
    // measured from the press at 13.
    EXPECT_EQ(chat.m_rcAbsolute.top, nTop - 6);
    // Down again follows the mouse at once.
    chat.OnMouseMove(&grip, 530, nTop + 40);
    // From 5 to 40 is +35, and -6 + 35 = 29.
    EXPECT_EQ(chat.m_rcAbsolute.top, nTop + 29);
    // Wider by 50 with the mouse at the right edge, narrower at once; growth waits while the mouse
    // is more than 10 px left of the edge.
    chat.OnMouseMove(&grip, 580, nTop + 40);
    // The mouse moved from 530 to 580, so the right edge goes from 540 to 590.
    EXPECT_EQ(chat.m_rcAbsolute.right, 590);
    chat.OnMouseMove(&grip, 560, nTop + 40);
    EXPECT_EQ(chat.m_rcAbsolute.right, 570);
    press(556, nTop + 40);
    chat.OnMouseMove(&grip, 558, nTop + 40);
    EXPECT_EQ(chat.m_rcAbsolute.right, 570) << "x < right - 10: no growth";
    chat.OnMouseMove(&grip, 565, nTop + 40);
    // 565 is past 570 - 10, so growth resumes from the last position: 565 - 558 = 7, and 570 + 7 =
    // 577.
    EXPECT_EQ(chat.m_rcAbsolute.right, 577);
    // The shapes by role: top-right and right side moved, bars stretched, bottom bar moved down.
    const int w = chat.Width(), h = chat.Height();
    const UIShape* s = chat.m_Mesh.m_Shapes.data();
    // Vertices are relative to the window and y falls going down, hence the minus signs. The
    // corner and edge pieces start 20 px in from the far sides.
    EXPECT_EQ(s[CHATSKIN_TOP_RIGHT].m_Vertices[0].x, float(w - 20));
    EXPECT_EQ(s[CHATSKIN_TOP_BAR].m_Vertices[1].x, float(w - 20));
    EXPECT_EQ(s[CHATSKIN_BOTTOM].m_Vertices[0].y, -float(h - 20));
    EXPECT_EQ(s[CHATSKIN_RIGHT].m_Vertices[2].y, -float(h - 20));
    EXPECT_EQ(chat.m_InputLine.Width(), w - 115);
    // The window's left edge is at 0 here, so the absolute position equals the offset inside the
    // window.
    EXPECT_EQ(chat.m_RoomButton.m_rcAbsolute.left, w - 95);

    // Limits: the top never reaches the input line; the width keeps 100 px after the first shape.
    chat.OnMouseMove(&grip, 570, 900);
    EXPECT_LT(chat.m_rcAbsolute.top, chat.m_InputLine.m_rcAbsolute.top);
    chat.OnMouseMove(&grip, 0, chat.m_rcAbsolute.top);
    EXPECT_GT(chat.Width() - 20, 20 + 100);
    EXPECT_EQ(chat.m_rcAbsolute.left, 0);

    // Resize to a saved size keeps the top-left corner.
    chat.MoveTo(10, 400, 0);
    chat.Resize(600, 300);
    EXPECT_EQ(chat.m_rcAbsolute, (RECT{10, 400, 610, 700}));
    EXPECT_EQ(chat.m_Log.m_rcAbsolute, (RECT{16, 420, 604, 680}));
    EXPECT_EQ(chat.m_ResizeButton.m_rcAbsolute.left, 10 + 584);
}

TEST_F(SysChatTest, TipsFollowTheLevelWithTheirPeriods)
{
    // The root was made before the sample files were written.
    ASSERT_EQ(LoadHelpTips(HELP_TIP_PATH), 1);
    ASSERT_EQ(g_aBeginnerTips.size(), 3u);
    EXPECT_EQ(Utf8(g_aBeginnerTips[0]), "Enter를 누르면 채팅을 시작합니다.") << "no CR kept";
    ASSERT_EQ(g_aExpertTips.size(), 2u);
    // A fixed seed makes the choice of tips repeatable. The check below still accepts any tip of
    // the right list, so it does not depend on the order.
    SRand(7);
    const HWND hMain = m_Gfx.m_hWnd;
    const struct {
        int nLevel;
        // Used here only to pick the list to search: 1018 for beginners, 1019 for experts. Levels
        // 10, 11, 20 and 21 stand on both sides of the two limits.
        int nTipLine;  // 0: no tip, the timer killed
    } cases[] = {{10, 1018}, {11, 1019}, {20, 1019}, {21, 0}};
    for (const auto& c : cases) {
        g_pMyPlayer->m_Values.byLevel = uint8_t(c.nLevel);
        const size_t nBefore = Chat().m_log.size();
        // The timer callback is called directly, so no time has to pass for each level.
        CUISysChat::OnTipTimer(hMain, 0, CHAT_TIP_TIMER_ID, 0);
        if (!c.nTipLine) {
            EXPECT_EQ(Chat().m_log.size(), nBefore) << c.nLevel;
            continue;
        }
        ASSERT_EQ(Chat().m_log.size(), nBefore + 1) << c.nLevel;
        const std::string tip = Chat().m_log.back().text;
        // A search that may match only at position 0, which makes it a test for the prefix.
        EXPECT_EQ(tip.rfind(Cp949("▶▶TIP◀◀ "), 0), 0u) << c.nLevel;
        const std::vector<std::string>& list = c.nTipLine == 1018 ? g_aBeginnerTips : g_aExpertTips;
        EXPECT_NE(std::find(list.begin(), list.end(), tip.substr(Cp949("▶▶TIP◀◀ ").size())), list.end());
        EXPECT_EQ(Chat().m_log.back().dwColor, 0x3B87F8u);
    }
    // The re-armed period: a beginner's timer fires again after 60000 ms.
    g_pMyPlayer->m_Values.byLevel = 5;
    // This call at level 5 starts the period measured below: 59000 ms is too early, and the next
    // 1000 ms reach 60000.
    CUISysChat::OnTipTimer(hMain, 0, CHAT_TIP_TIMER_ID, 0);
    const size_t nLines = Chat().m_log.size();
    AdvanceTestClock(59000);
    PumpMessages();
    EXPECT_EQ(Chat().m_log.size(), nLines);
    AdvanceTestClock(1000);
    PumpMessages();
    EXPECT_EQ(Chat().m_log.size(), nLines + 1);
    // Stops the timer so that the checks below see only the direct call.
    KillTimer(hMain, CHAT_TIP_TIMER_ID);

    // Without the own player nothing happens; a missing file gives no tips.
    delete g_pMyPlayer;
    // The pointer is cleared at once, since both the callback and TearDown look at it.
    g_pMyPlayer = nullptr;
    CUISysChat::OnTipTimer(hMain, 0, CHAT_TIP_TIMER_ID, 0);
    EXPECT_EQ(Chat().m_log.size(), nLines + 1);
    EXPECT_EQ(LoadHelpTips("./UI/none.dat"), 0);
    // The failed load also empties the beginner tips read earlier, so old tips do not linger.
    EXPECT_TRUE(g_aBeginnerTips.empty());
}

// Fills the log with lines in several colours and leaves a text half typed, then renders the whole
// root so that the picture shows the window as a player would see it.
TEST_F(SysChatTest, ScreenshotOfTheWindowWithItsLog)
{
    CUISysChat& chat = Chat();
    m_Root.OnKeyDown('C');
    chat.AddLine(Cp949("[Hero] 안녕하세요").c_str(), CHAT_DEFAULT_COLOR);
    chat.AddLine(Cp949("[FROM: Echo] 반가워요").c_str(), CHAT_WHISPER_COLOR);
    chat.AddNotice(Cp949("[공지] 서버 점검 안내").c_str());
    chat.AddLine("Server restarts", 0x00BAFF);
    chat.OnKeyDown(nullptr, VK_RETURN);
    chat.m_InputLine.SetText(Cp949("입력 중").c_str());
    const std::vector<WORD> px = Frame([&] { m_Root.Render(); }, 0, "syschat-window");
    const RECT& rc = chat.m_rcAbsolute;
    // Counts pixels that are not black in the top 100 rows of the log, where the first lines
    // stand.
    int nLit = 0;
    for (int y = rc.top + 20; y < rc.top + 120; ++y)
        for (int x = rc.left + 6; x < rc.left + 300; ++x) nLit += At(px, x, y) != 0;
    EXPECT_GT(nLit, 100) << "the log's lines are drawn";
}
