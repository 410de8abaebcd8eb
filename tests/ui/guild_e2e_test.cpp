// The guild end to end: Beta (level 50, twenty million gold) invites the four peers into a party,
// founds a guild at the guild manager, sees the information and member tabs, kicks a peer and
// invites it back with the pick in the world, writes a guild notice that the server sends back,
// lets the guild expire by a whisper and joins the test server's guild "Sample" on its
// invitation. The screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/support/screenprojection.h"
#include "tests/support/worldsession.h"
#include "ui/NameMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The character-select scene's camera; Beta's preview stands in slot 1.
POINT CharSelectPoint(D3DVECTOR at)
{
    return ScreenPointOf({{-160.4f, 684.743f, -875.0f}, {66.425f, 423.698f, 627.324f}, 31.0f, 30000.0f}, at);
}

// The world camera while the own character stands on its start cell (3, 4); a point above a cell.
POINT FieldPoint(int nX, int nY, float fHeight)
{
    const float fX = 3 * 120.0f + 64.0f, fZ = -(4 * 120.0f + 94.0f);
    return ScreenPointOf({{fX, 660.0f, fZ - 590.0f}, {fX, 0.0f, fZ}, 45.0f, 3000.0f},
                         {float(nX) * 120.0f + 60.0f, fHeight, -(float(nY) * 120.0f + 60.0f)});
}

// Where a window stands: a point inside it on the screen.
struct Place {
    int left, top;
    int X(int x) const { return left + x; }
    int Y(int y) const { return top + y; }
};
// Windows the root centres on the 1024 x 768 screen, by their sample skins' sizes.
constexpr Place Centred(int w, int h) { return {(1024 - w) / 2, (768 - h) / 2}; }
constexpr Place NPC_DIALOG = Centred(234, 380), FOUNDATION = Centred(240, 405), CONFIRM = Centred(172, 130);

// The row of a member in the member list: the list walks the member map in its key order.
int MemberRow(const std::vector<std::string>& members, const std::string& name)
{
    CGuildMemberMap map("", 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0);
    for (const std::string& m : members) map.AddMember(m.c_str(), 0, 1, 0, 4);
    const std::vector<GuildMember*> rows = map.ListMembers();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const GuildMember* p) { return p->m_szName == name; });
    return it == rows.end() ? -1 : int(it - rows.begin());
}

constexpr int VK_G = 'G';

// The NPC dialog's first menu button (the sample skin's cyan) covers its place: the dialog is open.
bool MenuButtonShows(const SCREEN& screen)
{
    int nCyan = 0, nAll = 0;
    for (int y = NPC_DIALOG.Y(175); y < NPC_DIALOG.Y(200); ++y)
        for (int x = NPC_DIALOG.X(50); x < NPC_DIALOG.X(180); ++x, ++nAll) {
            const size_t at = screen.nOffset + size_t(screen.nHeight - 1 - y) * screen.nStride + size_t(x) * 3;
            nCyan += screen.data[at] > 150 && screen.data[at + 1] > 150 && screen.data[at + 2] < 120;
        }
    return nAll && nCyan * 10 > nAll * 8;
}

// A world object clicked after the pointer rested on it (the pick follows the pointer a frame late).
void ClickInWorld(CClientSession& s, POINT at)
{
    s.Move(at.x, at.y);
    s.Pause(800);
    s.Click(at.x, at.y);
    s.Pause(800);
}

void ClickYes(CClientSession& s) { s.Click(CONFIRM.X(4 + 41), CONFIRM.Y(92 + 17)); }

}  // namespace

TEST(GuildEndToEnd, BetaFoundsAGuildKicksAndInvitesAPeerAndSendsANotice)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.LogIn());
    s.Pause(1500);
    const POINT beta = CharSelectPoint({-107.94f, 409.428f + 50, 49.051f});
    s.Move(int(beta.x), int(beta.y));
    s.Pause(500);
    s.Click(int(beta.x), int(beta.y));
    s.Click(825 + 69, 455 + 17);
    ASSERT_TRUE(s.WaitLine("WORLD placed 5002", 20000)) << "Beta did not enter the world";
    ASSERT_TRUE(s.WaitForField("guild_field.bmp", true));

    // A party of five led by Beta.
    for (const char* pszPeer : {"Ara", "Bora", "Cho", "Dana"}) {
        s.Say(std::string("/파티초대 ") + pszPeer);
        ASSERT_TRUE(s.WaitLine(std::string("SOCIAL ") + pszPeer + " joined", 10000)) << pszPeer;
    }

    // The guild manager's first choice opens the foundation dialog; the name typed, then 신청.
    // The manager stands under the minimap, which M steps through its three views and hides.
    for (int i = 0; i < 3; ++i) s.Key('M');
    // A walker passing in front of the manager, or a late frame on a loaded machine, can take the
    // click; a player clicks again, and so does the test, until the dialog shows.
    bool bDialog = false;
    for (int nTry = 0; nTry < 3 && !bDialog; ++nTry) {
        ClickInWorld(s, FieldPoint(6, 2, 60.0f));
        ASSERT_TRUE(s.Shot("guild_npc_dialog.bmp"));
        bDialog = MenuButtonShows(s.Screen());
    }
    ASSERT_TRUE(bDialog) << "the guild manager's dialog did not open";
    s.Click(NPC_DIALOG.X(44 + 72), NPC_DIALOG.Y(169 + 18));
    s.Pause(800);
    s.Click(FOUNDATION.X(57 + 50), FOUNDATION.Y(56 + 9));
    s.Type("Lions");
    s.Pause(300);
    ASSERT_TRUE(s.Shot("guild_foundation.bmp"));
    s.Click(FOUNDATION.X(11 + 54), FOUNDATION.Y(363 + 17));
    ASSERT_TRUE(s.WaitLine("GUILD created Lions", 10000)) << "no foundation";
    s.Pause(1000);
    // The dialog stays until its 닫기.
    s.Click(FOUNDATION.X(120 + 54), FOUNDATION.Y(363 + 17));

    // G opens the information tab (its request answered), then the member tab by its button.
    Place tab = Centred(350, 365);
    s.Key(VK_G);
    EXPECT_TRUE(s.WaitLine("RECV game TSMSG_REQUEST_GUILD_INFO ok", 5000)) << "no information request";
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("guild_info_tab.bmp"));
    EXPECT_GT(s.Screen().LitShare(tab.X(0), tab.Y(0), tab.X(350), tab.Y(365)), 0.9) << "the tab";
    EXPECT_GT(s.Screen().LitShare(tab.X(28), tab.Y(103), tab.X(28 + 82), tab.Y(103 + 82)), 0.3)
        << "the emblem";
    const int nInfoRequests = s.CountLines("RECV game TSMSG_REQUEST_GUILD_INFO ok");
    s.Click(tab.X(18 + 40 + 20), tab.Y(28 + 18));
    EXPECT_TRUE(s.WaitCount("RECV game TSMSG_REQUEST_GUILD_INFO ok", nInfoRequests + 1, 5000)) << "no member request";
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("guild_member_tab.bmp"));
    // Five rows of names: white text pixels in the name column.
    const auto rowLit = [&](int nRow) {
        const int y0 = tab.Y(95 + 17 * nRow + 3), x0 = tab.X(17);
        int nWhite = 0;
        for (int y = y0; y < y0 + 11; ++y)
            for (int x = x0; x < x0 + 100; ++x) nWhite += s.Screen().Brightness(x, y) > 650;
        return nWhite / 1100.0;
    };
    for (int i = 0; i < 5; ++i) EXPECT_GT(rowLit(i), 0.02) << "row " << i;
    EXPECT_LT(rowLit(5), 0.02) << "a sixth row";

    // Kick Bora: its row, 추방, Yes.
    const std::vector<std::string> founders = {"Beta", "Ara", "Bora", "Cho", "Dana"};
    const int nRow = MemberRow(founders, "Bora");
    ASSERT_GE(nRow, 0);
    s.Click(tab.X(40), tab.Y(95 + 17 * nRow + 8));
    s.Click(tab.X(12 + 54), tab.Y(281 + 17));
    s.Pause(500);
    ASSERT_TRUE(s.Shot("guild_kick_question.bmp"));
    ClickYes(s);
    ASSERT_TRUE(s.WaitLine("GUILD kicked Bora", 10000)) << "no kick (row " << nRow << ")";

    // Invite it back: the window dragged by its title to the left edge, so Bora (a cell east of
    // Beta) shows beside it; 가입, Bora picked in the world while the window stays open, Yes.
    s.Move(tab.X(100), tab.Y(8));
    s.Press(tab.X(100), tab.Y(8));
    s.Move(100, tab.Y(8));
    s.Release(100, tab.Y(8));
    tab.left = 0;
    s.Click(tab.X(121 + 54), tab.Y(245 + 17));
    ClickInWorld(s, FieldPoint(4, 4, 50.0f));
    ASSERT_TRUE(s.Shot("guild_invite_question.bmp"));
    ClickYes(s);
    ASSERT_TRUE(s.WaitLine("GUILD joined Bora", 10000)) << "no invitation";

    // A guild notice written on the notice tab goes out when the window closes and comes back.
    s.Click(tab.X(18 + 120 + 20), tab.Y(28 + 18));
    s.Click(tab.X(22 + 100), tab.Y(100 + 20));
    s.Type("Hunt at nine");
    s.Pause(300);
    s.Click(tab.X(121 + 54), tab.Y(322 + 17));
    ASSERT_TRUE(s.WaitLine("GUILD notice 0", 10000)) << "no notice";
    s.Pause(1000);
    s.Key(VK_G);
    s.Pause(800);
    ASSERT_TRUE(s.Shot("guild_notice_tab.bmp"));
    s.Key(VK_ESCAPE);

    // The test server's whispers: support money for the master, the guild of five expires, and
    // the guild "Sample" invites Beta, who accepts and then sees it on the information tab.
    s.Whisper("Ara", "support");
    EXPECT_TRUE(s.WaitLine("GUILD whisper support", 10000)) << "no support";
    s.Whisper("Ara", "expire");
    EXPECT_TRUE(s.WaitLine("GUILD dissolved Lions (too few members)", 10000)) << "no expiry";
    s.Pause(500);
    s.Whisper("Ara", "guild");
    EXPECT_TRUE(s.WaitLine("GUILD whisper guild", 10000)) << "no invitation from Sample";
    s.Pause(800);
    ASSERT_TRUE(s.Shot("guild_sample_invitation.bmp"));
    ClickYes(s);
    EXPECT_TRUE(s.WaitLine("GUILD applied to Sample", 10000)) << "no apply";
    s.Pause(800);
    s.Key(VK_G);
    s.Pause(800);
    s.Click(tab.X(18 + 20), tab.Y(28 + 18));
    s.Pause(1000);
    ASSERT_TRUE(s.Shot("guild_sample_info_tab.bmp"));

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
