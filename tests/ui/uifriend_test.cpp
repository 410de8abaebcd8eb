// The friends window and its list file: the masked file and its name, the lines it refuses, the list's
// limits, pages and deletion, the online check's pacing and answers, and the world's pick.

#include "platform/cp949.h"
#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "tests/net/social_fixture.h"
#include "ui/UIParty.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Adds to the shared social fixture the helpers for the friends list: raw file access, the masking
// the expected texts are built with, and Names(), which flattens the list so that order and
// content compare in one step.
class FriendsTest : public SocialFixture {
protected:
    CUIFriend& Friends() { return m_Root.m_Friend; }
    static std::string ReadFile(const std::string& name)
    {
        std::vector<uint8_t> data;
        EXPECT_TRUE(ReadWholeFile(name, data)) << name;
        return std::string(data.begin(), data.end());
    }
    static void WriteFile(const std::string& name, const std::string& text)
    {
        // ASSERT_TRUE needs a function that returns void, so ReadFile, which returns the text, has
        // to use EXPECT_TRUE. A failure here leaves this helper but not the calling test.
        ASSERT_TRUE(WriteWholeFile(name, text.data(), text.size()));
    }
    static std::string Mask(std::string s)
    {
        // XOR undoes itself, so the same helper would also unmask. The cast keeps bytes from 0x80
        // up, as in the Korean names, from being sign-extended first.
        for (char& c : s) c = char(uint8_t(c) ^ FRIEND_FILE_MASK);
        return s;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const FriendEntry& e : Friends().m_List.m_Entries) names.push_back(e.m_szName);
        return names;
    }
    void Load(const char* pszOwn, const char* pszServer)
    {
        // The tests create and rewrite files between loads, so cached path lookups are dropped
        // before the list reads again.
        FlushPathCache();
        Friends().m_List.Load(&Friends(), pszOwn, pszServer);
    }
};

TEST_F(FriendsTest, TheFileRoundTripsMaskedAndNamedAfterItsCharacter)
{
    const std::string own = Cp949("한별"), server = Cp949("초원");
    // Save() takes both names from these fields, while Load() gets them as arguments.
    Friends().m_List.m_strOwnName = own;
    Friends().m_List.m_strServerName = server;
    for (const char* psz : {"가람", "Bob", "나래"}) Friends().AddFriend(Cp949(psz).c_str());
    Friends().m_List.Save();
    const std::string name = "FriendsList_" + own + "(" + server + ").txt";
    const std::string text = ReadFile(name);
    // The newlines stay unmasked, so the file can be split into lines before any name is decoded.
    // The first line is the file's own name, masked like the rest.
    EXPECT_EQ(text, Mask(name) + "\n" + Mask(Cp949("가람")) + "\n" + Mask("Bob") + "\n" + Mask(Cp949("나래")) + "\n");
    Friends().m_List.m_Entries.clear();
    Load(own.c_str(), server.c_str());
    EXPECT_EQ(Names(), (std::vector<std::string>{Cp949("가람"), "Bob", Cp949("나래")}));
    // Another character's file under this name is ignored.
    WriteFile("FriendsList_Other(" + server + ").txt", text);
    // The text still begins with the masked name of the first character's file, which differs from
    // the name it is now stored under, so no entry is taken.
    Load("Other", server.c_str());
    EXPECT_TRUE(Names().empty());
}

TEST_F(FriendsTest, ForbiddenBytesBecomeXInTheFileNameAndItsFirstLine)
{
    EXPECT_EQ(MakeFriendsFileName("a?b:c", "s/v"), "FriendsList_aXbXc(sXv).txt");
    EXPECT_EQ(MakeFriendsFileName("\\*\"<>|", ""), "FriendsList_XXXXXX().txt");
    Friends().m_List.m_strOwnName = "a?b";
    Friends().m_List.m_strServerName = "S";
    Friends().m_List.Save();
    // An empty list still writes its heading, and that heading holds the cleaned name, not the
    // "a?b" that was set.
    EXPECT_EQ(ReadFile("FriendsList_aXb(S).txt"), Mask("FriendsList_aXb(S).txt") + "\n");
}

TEST_F(FriendsTest, LinesAreTakenWholeOrNotAtAll)
{
    const std::string name = MakeFriendsFileName("Own", "S");
    // An empty line, a name of 20 bytes (too long for the list) and a last line without a newline.
    WriteFile(name, Mask(name) + "\n" + Mask("Amy") + "\n\n" + Mask("ABCDEFGHIJKLMNOPQRST") + "\n" + Mask("Zed"));
    // The 20-byte name is dropped whole, not cut to 19 bytes, and reading goes on to "Zed" after
    // it.
    Load("Own", "S");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Amy", "Zed"}));
    // A file whose first line is not its name leaves the list empty.
    WriteFile(name, Mask("FriendsList_x(S).txt") + "\n" + Mask("Amy") + "\n");
    Load("Own", "S");
    EXPECT_TRUE(Names().empty());
}

TEST_F(FriendsTest, NoNameByteMasksIntoALineBreakOrNul)
{
    Friends().m_List.m_strOwnName = "Own";
    Friends().m_List.m_strServerName = "S";
    std::string all;
    for (int b = 0x20; b <= 0xFE; ++b) all += char(b);
    std::vector<std::string> names;
    // The 223 byte values from 0x20 to 0xFE fill eleven names of 19 bytes and a last one of 14,
    // twelve in all.
    for (size_t i = 0; i < all.size(); i += 19) names.push_back(all.substr(i, 19));
    for (const std::string& n : names) {
        FriendEntry e;
        // No terminator is copied, so the end of the name relies on the entry starting out zeroed.
        std::memcpy(e.m_szName, n.data(), n.size());
        Friends().m_List.m_Entries.push_back(e);
    }
    Friends().m_List.Save();
    const std::string text = ReadFile(MakeFriendsFileName("Own", "S"));
    // Twelve names and the heading give 13 newlines; one more would mean that a masked byte had
    // turned into a line break.
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), names.size() + 1);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    Friends().m_List.m_Entries.clear();
    Load("Own", "S");
    EXPECT_EQ(Names(), names);
}

TEST_F(FriendsTest, SixtyOneNamesFitTheSixtySecondIsRefusedAndDuplicatesToo)
{
    // AddFriend returns the new number of entries on success and a negative code on refusal.
    for (int i = 1; i <= 61; ++i) EXPECT_EQ(Friends().AddFriend(("F" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(Friends().AddFriend("F62"), -1);
    // With 60 entries left there is room again, so the -2 below comes from the duplicate and not
    // from a full list.
    Friends().m_List.m_Entries.pop_back();
    EXPECT_EQ(Friends().AddFriend("F3"), -2);
    EXPECT_STREQ(Friends().FindFriend("F3"), "F3");
    EXPECT_EQ(Friends().FindFriend("F99"), nullptr);
}

TEST_F(FriendsTest, DeletingTheLastNameOfAPageStepsBackAPage)
{
    for (int i = 0; i < 16; ++i) Friends().AddFriend(("F" + std::to_string(i)).c_str());
    Friends().m_nPage = 1;
    // The selection counts through the whole list, not within the page: index 15 is F15, the one
    // name on page 1. Deleting it empties that page.
    Friends().SetSelection(15);
    Friends().m_DeleteButton.m_nPressed = 1;
    Friends().OnLButtonUp(&Friends().m_DeleteButton, 0, 0);
    EXPECT_EQ(Friends().m_List.m_Entries.size(), 15u);
    EXPECT_EQ(Friends().m_nPage, 0);
    EXPECT_EQ(Friends().m_nSelected, -1);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"F15" + std::string(MessageLine(1092))});
    // Without a selection nothing goes.
    Friends().OnLButtonUp(&Friends().m_DeleteButton, 0, 0);
    EXPECT_EQ(Friends().m_List.m_Entries.size(), 15u);
}

TEST_F(FriendsTest, OnlineChecksWaitFiveSecondsAfterTheLastAnswer)
{
    Friends().AddFriend("Pal");
    Friends().AddFriend("Kay");
    auto check = [&] {
        // The pressed state is set by hand so that the release counts as a click.
        Friends().m_CheckButton.m_nPressed = 1;
        Friends().OnLButtonUp(&Friends().m_CheckButton, 0, 0);
    };
    // Nothing is selected yet, so the press ends in a message.
    check();
    EXPECT_EQ(LogTexts().back(), Line(1094));
    // An answer nobody asked for changes nothing.
    g_dwFrameTime = 100000;
    // If this stray answer set m_dwLastAnswer to 100000, the first real check below would have to
    // wait.
    Friends().ShowOnlineState(1);
    EXPECT_EQ(Friends().m_dwLastAnswer, 0u);

    Friends().SetSelection(0);
    check();
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Payload(87, 0, Body().Text("Pal", 20))});
    EXPECT_EQ(LogTexts().back(), Line(1096, "Pal"));
    check();
    EXPECT_EQ(LogTexts().back(), Line(1093));
    // The answer carries just the state; the friend it belongs to is the one held in m_szPending,
    // which is emptied afterwards.
    Friends().ShowOnlineState(1);
    EXPECT_EQ(LogTexts().back(), Line(1088, "Pal"));
    EXPECT_EQ(Friends().m_List.m_Entries[0].m_bOnline, 1);
    EXPECT_EQ(Friends().m_szPending[0], 0);

    Friends().SetSelection(1);
    // Three of the five seconds since the answer at 100000 have passed, so the message gives 2.0
    // seconds to wait.
    g_dwFrameTime = 103000;
    check();
    char szWait[300];
    std::snprintf(szWait, sizeof szWait, MessageLine(1095), 2.0);
    EXPECT_EQ(LogTexts().back(), szWait);
    EXPECT_EQ(std::string(szWait).substr(0, 4), "2.0 ");
    // This also covers the second press made while Pal's request was pending: neither press sent
    // anything.
    EXPECT_TRUE(TakeSent().empty());
    // Exactly 5000 ms after the answer is already enough.
    g_dwFrameTime = 105000;
    check();
    EXPECT_EQ(TakeSent().size(), 1u);
    Friends().ShowOnlineState(0);
    EXPECT_EQ(LogTexts().back(), Line(1089, "Kay"));
    // The frame time is a global, so it is put back for the tests that follow.
    g_dwFrameTime = 0;
}

TEST_F(FriendsTest, AWorldPickAddsTheFriendWithItsLine)
{
    EXPECT_EQ(SocialPickAction(PICK_ADD_FRIEND, 5, "Amy"), SOCIAL_PICK_DONE);
    EXPECT_EQ(SocialPickAction(PICK_ADD_FRIEND, 5, "Amy"), SOCIAL_PICK_DONE);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{Line(78, "Amy"), Line(77, "Amy")}));
    // Amy and these 60 make 61, the limit, so the next pick gets the line for a full list.
    for (int i = 0; i < 60; ++i) Friends().AddFriend(("F" + std::to_string(i)).c_str());
    SocialPickAction(PICK_ADD_FRIEND, 6, "Late");
    EXPECT_EQ(LogTexts().back(), Line(76));
    EXPECT_EQ(SocialPickAction(0, 6, "Late"), SOCIAL_PICK_NONE);
}

TEST_F(FriendsTest, APartyPickInvitesOnlyAsLeaderOfFewerThanFiveWhileIdle)
{
    CUIParty& party = m_Root.m_Party;
    // Without a party the invitation goes out; the leader check matters once m_bInParty is set.
    EXPECT_EQ(SocialPickAction(PICK_PARTY_INVITE, 5, "Amy"), SOCIAL_PICK_DONE);
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{Payload(1341, 0, Body().Text("Amy", 20))});
    EXPECT_EQ(LogTexts().back(), Line(81, "Amy"));
    party.m_bInParty = 1;
    SocialPickAction(PICK_PARTY_INVITE, 5, "Amy");
    EXPECT_EQ(LogTexts().back(), Line(79));
    party.m_bLeader = 1;
    party.AddSelf(1);
    // The own entry and these four make five, so even the leader is refused.
    for (uint32_t id = 1; id <= 4; ++id) {
        const Bytes r = PartyRecord("M", id, 1, 0, 0, 0);
        party.AddMember(r.data());
    }
    SocialPickAction(PICK_PARTY_INVITE, 5, "Amy");
    EXPECT_EQ(LogTexts().back(), Line(80));
    EXPECT_TRUE(TakeSent().empty());
    // An open bank window means the player is not idle, and the pick is then handed back as an
    // attack instead of being handled here.
    m_Root.m_Bank.Show(true);
    EXPECT_EQ(SocialPickAction(PICK_PARTY_INVITE, 5, "Amy"), SOCIAL_PICK_ATTACK);
}

}  // namespace
