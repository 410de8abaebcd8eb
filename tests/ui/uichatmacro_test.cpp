// The chat shortcuts: their file (defaults, a round trip, long and unterminated lines), the save
// question when switching, the guild slogan in the eighth shortcut and saying a shortcut.

#include "net/msgcatalogue.h"
#include "platform/cp949.h"
#include "tests/support/tempdir.h"
#include "tests/ui/itemwindow_fixture.h"
#include "ui/UIChatMacro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The shortcuts live in the root's own window, so the tests write its texts and flags directly and
// call the same methods as its buttons. The common dialog is created hidden: it becomes visible
// only when a save question is asked.
class ChatMacroTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        Make(m_Root.m_CommDlg, "commdlg.inf");
        m_Root.m_CommDlg.CreateButtons();
        m_Root.m_CommDlg.Show(false);
        Make(Macro(), "chatmacro.inf");
    }
    CUIChatMacro& Macro() { return m_Root.m_ChatMacro; }
    static void WriteText(const std::string& path, const std::string& text)
    {
        // Binary mode keeps the line ends as given. The stream is a temporary and closes at the
        // end of the statement, before the cache is flushed.
        std::ofstream(path, std::ios::binary) << text;
        FlushPathCache();
    }
    void JoinGuild(int nRole)
    {
        std::strcpy(m_Me.m_Values.Guild.szName, "Lions");
        m_Me.m_Values.Guild.byRole = uint8_t(nRole);
    }
};

TEST_F(ChatMacroTest, TheFileNameHoldsNoCharacterAFileNameCannot)
{
    // Both the slash and the colon become an X, in the character's name as well as in the
    // server's.
    EXPECT_EQ(CUIChatMacro::FileName("a/b", "S:1"), "ChatMacro_aXb(SX1).txt");
    EXPECT_EQ(CUIChatMacro::FileName("Hero", "Blue"), "ChatMacro_Hero(Blue).txt");
}

// The file is the character's: a window made without one keeps the defaults and leaves no file.
TEST(ChatMacroFile, OnlyACharacterHasAShortcutFile)
{
    // The constructor reads the shortcuts and the destructor writes them, so each block below is
    // one stay in the game and its closing brace is the save. The temporary folder keeps these
    // files apart and lets them be counted.
    CTempDir dir(true);
    CMyPlayer* const pPrevious = g_pMyPlayer;
    const auto files = [] {
        FlushPathCache();
        return std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    };
    g_pMyPlayer = nullptr;
    {
        CUIChatMacro macro;
        EXPECT_STREQ(macro.m_aszTexts[0], Cp949("안녕하세요").c_str());
    }
    EXPECT_EQ(files(), 0) << "no file without a character";

    CMyPlayer me;
    std::strcpy(me.m_szName, "Hero");
    g_pMyPlayer = &me;
    {
        CUIChatMacro macro;
        std::strcpy(macro.m_aszTexts[0], "kept");
    }
    EXPECT_TRUE(std::filesystem::exists(CUIChatMacro::FileName("Hero", "")));
    {
        CUIChatMacro macro;
        EXPECT_STREQ(macro.m_aszTexts[0], "kept") << "read back on the next entry";
    }
    // The local player ends with this test, so the global goes back to its former value.
    g_pMyPlayer = pPrevious;
}

TEST_F(ChatMacroTest, LinesRoundTripAndLongOrUnterminatedLinesKeepTheirCharacters)
{
    // Without a file the seven default lines and an empty eighth.
    EXPECT_EQ(Macro().ReadFile("missing.txt"), 0);
    EXPECT_STREQ(Macro().m_aszTexts[0], Cp949("안녕하세요").c_str());
    EXPECT_STREQ(Macro().m_aszTexts[7], "");

    for (int i = 0; i < CHAT_MACRO_COUNT; ++i)
        std::snprintf(Macro().m_aszTexts[i], sizeof Macro().m_aszTexts[i], "%s%d", Cp949("한별").c_str(), i);
    ASSERT_EQ(Macro().WriteFile("round.txt"), 1);
    CUIChatMacro& other = Macro();
    // The name other refers to the same window, so the texts are emptied first; otherwise the old
    // ones would pass for what was read.
    for (auto& t : other.m_aszTexts) t[0] = 0;
    ASSERT_EQ(other.ReadFile("round.txt"), 1);
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) EXPECT_EQ(other.m_aszTexts[i], Cp949("한별") + std::to_string(i));

    // A line of exactly 60 characters keeps its last one and the next line stays the next
    // shortcut; a last line without a newline keeps its last character too.
    const std::string sixty(60, 'x');
    // A shortcut holds 60 characters. The ten surplus ones of the third line must be skipped and
    // not spill into the next shortcut, and shortcuts beyond the last line end up empty.
    WriteText("long.txt", sixty + "\nsecond\n" + std::string(70, 'y') + "\nlast");
    ASSERT_EQ(Macro().ReadFile("long.txt"), 1);
    EXPECT_EQ(Macro().m_aszTexts[0], sixty);
    EXPECT_STREQ(Macro().m_aszTexts[1], "second");
    EXPECT_EQ(Macro().m_aszTexts[2], std::string(60, 'y'));
    EXPECT_STREQ(Macro().m_aszTexts[3], "last");
    EXPECT_STREQ(Macro().m_aszTexts[4], "");

    // A double-byte character is never cut in half at the limit.
    WriteText("cut.txt", std::string(59, 'z') + Cp949("한") + "\n");
    ASSERT_EQ(Macro().ReadFile("cut.txt"), 1);
    EXPECT_EQ(Macro().m_aszTexts[0], std::string(59, 'z'));
}

TEST_F(ChatMacroTest, SwitchingAChangedShortcutAsksFirst)
{
    // Valid shortcuts are 0 to 7; anything else is refused and reported with 0.
    EXPECT_EQ(Macro().Select(8), 0);
    EXPECT_EQ(Macro().Select(-1), 0);
    ASSERT_EQ(Macro().Select(1), 1);
    std::strcpy(Macro().m_aszTexts[2], "kept");
    Macro().m_bModified = 1;
    Macro().SwitchTo(2);
    EXPECT_TRUE(m_Root.m_CommDlg.IsVisible()) << "the save question";
    // While the question is open, the wanted shortcut is only remembered and the current one stays
    // selected.
    EXPECT_EQ(Macro().m_nPending, 2);
    EXPECT_EQ(Macro().m_nCurrent, 1);
    // Called directly, as if No had been pressed. It also drops the changed state, which is why
    // the next switch goes through without a question.
    MacroSaveNoCallback();
    EXPECT_EQ(Macro().m_nCurrent, 2) << "No switches";
    EXPECT_STREQ(Macro().m_aszTexts[2], "kept") << "without saving";
    EXPECT_FALSE(m_Root.m_CommDlg.IsVisible());

    Macro().SwitchTo(3);
    EXPECT_EQ(Macro().m_nCurrent, 3) << "an unchanged shortcut switches at once";
    Macro().Show(true);
    Macro().Cancel();
    EXPECT_FALSE(Macro().IsVisible()) << "cancel without a change closes";
}

TEST_F(ChatMacroTest, OnlyTheMasterSavesTheSlogan)
{
    // Role 0 is the guild's master, 3 another member, and -1 is used here for having no guild at
    // all.
    for (int nRole : {0, 3, -1}) {
        if (nRole >= 0) JoinGuild(nRole);
        else m_Me.m_Values.Guild = GuildBlock{};
        std::strcpy(Macro().m_aszTexts[CHAT_MACRO_SLOGAN], "old");
        Macro().Select(CHAT_MACRO_SLOGAN);
        Macro().SaveCurrent();
        const std::vector<Bytes> sent = m_Sent.Take();
        EXPECT_EQ(sent.size(), nRole == 0 ? 1u : 0u) << nRole;
        // The message number sits in bytes 2 and 3, low byte first.
        if (nRole == 0) EXPECT_EQ(int16_t(sent[0][2] | sent[0][3] << 8), TSMSG_GUILD_SLOGAN);
        else EXPECT_STREQ(Macro().m_aszTexts[CHAT_MACRO_SLOGAN], "old") << nRole;
    }
    // A slogan from outside is cut to the same 60 characters as a typed shortcut.
    Macro().SetSlogan(std::string(80, 's').c_str());
    EXPECT_EQ(Macro().m_aszTexts[CHAT_MACRO_SLOGAN], std::string(60, 's'));
}

TEST_F(ChatMacroTest, SayingAShortcutSpeaksSendsAndLogs)
{
    std::strcpy(m_Me.m_szName, "Hero");
    std::strcpy(Macro().m_aszTexts[0], "hello");
    Macro().m_aszTexts[1][0] = 0;
    Macro().SendMacro(1);
    EXPECT_TRUE(m_Sent.Take().empty()) << "an empty shortcut says nothing";
    Macro().SendMacro(0);
    EXPECT_STREQ(m_Me.m_szSpeech, "hello");
    const std::vector<Bytes> sent = m_Sent.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(int16_t(sent[0][2] | sent[0][3] << 8), TSMSG_CHAT);
    ASSERT_FALSE(ChatLines().empty());
    // Only the presence of the text is checked, since the log line may hold more than the words
    // spoken.
    EXPECT_NE(ChatLines().back().find("hello"), std::string::npos);
}

}  // namespace
