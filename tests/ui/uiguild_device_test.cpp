// The guild windows on the real device with the sample skins and emblem sheets: the four tabs of a
// filled guild (information with its emblem, nine members with the selection frame, the quest page,
// the notices), the foundation dialog, the rank change, the rank-up dialog with both donation
// dialogs, and the chat macro window. Each is saved as an artifact for a person to look at.

#include "net/guildmessages.h"
#include "platform/cp949.h"
#include "shell/config/messagetable.h"
#include "tests/support/sentrequests.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/objectmanager_images.h"
#include "tools/writers/skin_writer.h"
#include "ui/GuildInfo.h"
#include "ui/UIChatMacro.h"
#include "ui/UIGuild.h"
#include "ui/UIGuildDlgs.h"
#include "ui/UINameTables.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The sample sheets' colour of a cell (see tools/writers/objectmanager_images.cpp), 5-5-5.
uint16_t SheetColour(bool bInner, int nColumn, int nRow)
{
    const int r = 8 + (nColumn * 7) % 24, g = 8 + (nRow * 5) % 24, b = bInner ? 28 : 4 + (nColumn + nRow) % 20;
    return uint16_t(r << 10 | g << 5 | b);
}

class GuildDeviceTest : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        ASSERT_TRUE(WriteObjectManagerImages("."));
        FlushPathCache();
        ASSERT_TRUE(InitMessageTable());
        FillUINameTables();
        m_pObjects = std::make_unique<CObjectManager>();
        g_pObjectManager = m_pObjects.get();
        std::strcpy(m_Me.m_szName, "Beta");
        m_Me.m_dwObjectId = 5002;
        m_Me.m_Values.byLevel = 50;
        m_Me.m_Values.dwGold = 20000000;
        m_Me.m_Values.dwExp = 500000;
        g_pMyPlayer = &m_Me;
        m_Root.Init();
    }
    void TearDown() override
    {
        g_pMyPlayer = nullptr;
        g_pObjectManager = nullptr;
        m_pObjects.reset();
        ReleaseMessageTable();
        UIDeviceFixture::TearDown();
    }

    // A small guild whose master is the own character, with nine members and both notices.
    void FillGuild()
    {
        GuildBlock& g = m_Me.m_Values.Guild;
        std::snprintf(g.szName, sizeof g.szName, "%s", Cp949("사자왕").c_str());
        g.abyHomeTown[0] = 0;
        g.abyHomeTown[1] = 7;  // 벨룸 요새
        g.byEmblemA = GuildEmblemA(OUTER, COLOUR1);
        g.byEmblemB = GuildEmblemB(INNER, COLOUR2);
        g.byRole = GUILD_ROLE_MASTER;
        g.byRank = 1;
        CUIGuild& guild = m_Root.m_Guild;
        guild.Reset();
        guild.m_InfoTab.m_dwPoints = 12345;
        guild.m_InfoTab.m_nMembers = 9;
        const struct {
            const char* pszUtf8;
            uint8_t byLevel, byClass, byRole;
        } members[] = {{"Beta", 50, 0, 0},  {"Ara", 28, 0, 1},    {"Bora", 35, 1, 2}, {"Cho", 12, 2, 3}, {"Dana", 60, 1, 3},
                       {"가람", 41, 0, 3}, {"나래", 33, 2, 4}, {"다온", 19, 1, 4}, {"Zed", 7, 2, 4}};
        CUIGuildMemberTab& tab = guild.m_MemberTab;
        for (const auto& m : members) tab.m_Members.AddMember(Cp949(m.pszUtf8).c_str(), 0, m.byLevel, m.byClass, m.byRole);
        tab.m_nCount = int32_t(std::size(members));
        tab.ResetList();
        guild.m_NoticeTab.SetNotice(GUILD_NOTICE_ALL, Cp949("토요일 저녁 9시에 길드 사냥이 있습니다.").c_str());
        guild.m_NoticeTab.SetNotice(GUILD_NOTICE_OFFICERS, Cp949("간부 회의는 일요일입니다.").c_str());
        guild.m_NoticeTab.ActivateBoxes();
    }
    // The guild window opened on a tab, dragged to a place of its own.
    void OpenTab(int nTab)
    {
        CUIGuild& guild = m_Root.m_Guild;
        guild.m_nTab = nTab;
        guild.Open();
        guild.CurrentTab().MoveTo(TAB_X, TAB_Y, 0);
        guild.OnTabMoved(guild.CurrentTab());
        m_Root.BringToFront(&guild.CurrentTab());
    }
    std::vector<WORD> Shot(const char* pszName) { return Frame([&] { m_Root.Render(); }, 0, pszName); }

    static int CountLit(const std::vector<WORD>& px, const RECT& rc)
    {
        int n = 0;
        for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, 768); ++y)
            for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, 1024); ++x) n += At(px, x, y) != 0;
        return n;
    }
    static void ExpectDrawn(const std::vector<WORD>& px, const CUIWnd& wnd)
    {
        const RECT& rc = wnd.m_rcAbsolute;
        EXPECT_GT(CountLit(px, rc), (rc.right - rc.left) * (rc.bottom - rc.top) / 2) << wnd.m_szTitle;
    }
    // Pixels of a 5-5-5 colour inside a rectangle of the window (relative coordinates).
    static int CountColour(const std::vector<WORD>& px, const CUIWnd& wnd, RECT rc, uint16_t c555)
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += Matches(At(px, wnd.m_rcAbsolute.left + x, wnd.m_rcAbsolute.top + y), c555);
        return n;
    }
    // The large emblem at (x, y) of a window shows the outer ring of the chosen outer emblem and
    // colour 1, and the inner mark of the chosen inner emblem and colour 2.
    void ExpectEmblem(const std::vector<WORD>& px, const CUIWnd& wnd, int x, int y)
    {
        const RECT rc = {x, y, x + GUILD_MARK_LARGE, y + GUILD_MARK_LARGE};
        EXPECT_GT(CountColour(px, wnd, rc, SheetColour(false, COLOUR1, OUTER)), 200) << "outer ring of " << wnd.m_szTitle;
        EXPECT_GT(CountColour(px, wnd, rc, SheetColour(true, COLOUR2, INNER)), 200) << "inner mark of " << wnd.m_szTitle;
    }

    static constexpr int OUTER = 5, INNER = 17, COLOUR1 = 9, COLOUR2 = 3;
    static constexpr int TAB_X = 300, TAB_Y = 150;
    CSentRequests m_Sent;
    std::unique_ptr<CObjectManager> m_pObjects;
    CMyPlayer m_Me;
};

TEST_F(GuildDeviceTest, TheFourTabsOfAFilledGuild)
{
    FillGuild();
    static const char* const kShots[GUILD_TAB_COUNT] = {"guild-info-tab", "guild-member-tab", "guild-quest-tab",
                                                         "guild-notice-tab"};
    std::vector<WORD> shots[GUILD_TAB_COUNT];
    for (int i = 0; i < GUILD_TAB_COUNT; ++i) {
        OpenTab(i);
        shots[i] = Shot(kShots[i]);
        for (int k = 0; k < GUILD_TAB_COUNT; ++k) EXPECT_EQ(m_Root.m_Guild.Tab(k).IsVisible(), k == i) << kShots[i];
        ExpectDrawn(shots[i], m_Root.m_Guild.Tab(i));
        EXPECT_EQ(m_Root.m_Guild.Tab(i).m_rcAbsolute.left, TAB_X);
    }
    ExpectEmblem(shots[GUILD_TAB_INFO], m_Root.m_Guild.m_InfoTab, 28, 103);
    // The guild's name in the small guild's colour (COLORREF 0xFFFF: yellow).
    EXPECT_GT(CountColour(shots[GUILD_TAB_INFO], m_Root.m_Guild.m_InfoTab, RECT{87, 74, 253, 95}, 0x7FE0), 20);

    // Eight of the nine rows, the red frame around the first; a step down shows the ninth.
    const CUIGuildMemberTab& members = m_Root.m_Guild.m_MemberTab;
    EXPECT_EQ(members.m_nVisibleRows, 8);
    const auto red = [&](const std::vector<WORD>& px, int nRow) {
        return CountColour(px, members, RECT{15, 95 + 17 * nRow, 322, 96 + 17 * nRow}, 0x7C00);
    };
    EXPECT_GT(red(shots[GUILD_TAB_MEMBERS], 0), 250);
    EXPECT_LT(red(shots[GUILD_TAB_MEMBERS], 2), 10);
    OpenTab(GUILD_TAB_MEMBERS);
    m_Root.m_Guild.m_MemberTab.Scroll(1);
    m_Root.m_Guild.m_MemberTab.m_nSelected = 7;
    const std::vector<WORD> scrolled = Shot("guild-member-tab-scrolled");
    EXPECT_GT(red(scrolled, 7), 250);
    EXPECT_LT(red(scrolled, 0), 10);
}

TEST_F(GuildDeviceTest, TheFoundationDialog)
{
    CUIGuildCreate& dlg = m_Root.m_GuildCreate;
    dlg.OpenEmpty();
    for (int i = 0; i < OUTER; ++i) dlg.StepValue(EMBLEM_OUTER, true);
    for (int i = 0; i < INNER; ++i) dlg.StepValue(EMBLEM_INNER, true);
    for (int i = 0; i < COLOUR1; ++i) dlg.StepValue(EMBLEM_COLOR1, true);
    for (int i = 0; i < COLOUR2; ++i) dlg.StepValue(EMBLEM_COLOR2, true);
    dlg.StepValue(EMBLEM_TOWN, true);
    dlg.m_anValues[EMBLEM_A] = GuildEmblemA(OUTER, COLOUR1);
    dlg.m_anValues[EMBLEM_B] = GuildEmblemB(INNER, COLOUR2);
    dlg.m_NameEdit.SetText(Cp949("사자왕").c_str());
    dlg.m_GreetingEdit.SetText(Cp949("함께 모험을 떠날 분들을 환영합니다.").c_str());
    EXPECT_EQ(dlg.Apply(), 0);  // no party: the refusal becomes the status text
    EXPECT_NE(dlg.m_szStatus[0], 0);
    const std::vector<WORD> px = Shot("guild-foundation");
    ExpectDrawn(px, dlg);
    ExpectEmblem(px, dlg, 14, 106);
}

TEST_F(GuildDeviceTest, TheRankChangeOnTheMemberTab)
{
    FillGuild();
    OpenTab(GUILD_TAB_MEMBERS);
    m_Root.m_Guild.m_MemberTab.m_nSelected = 2;
    m_Root.m_GuildRole.OpenFor(m_Root.m_Guild.m_MemberTab);
    m_Root.m_GuildRole.m_nSelectedRow = 3;
    m_Root.m_GuildRole.m_nSelectedRole = 3;
    const std::vector<WORD> px = Shot("guild-rank-change");
    ExpectDrawn(px, m_Root.m_GuildRole);
    // Centred on the member tab.
    const RECT& tab = m_Root.m_Guild.m_MemberTab.m_rcAbsolute;
    const RECT& dlg = m_Root.m_GuildRole.m_rcAbsolute;
    EXPECT_NEAR((dlg.left + dlg.right) / 2, (tab.left + tab.right) / 2, 1);
    EXPECT_NEAR((dlg.top + dlg.bottom) / 2, (tab.top + tab.bottom) / 2, 1);
}

TEST_F(GuildDeviceTest, TheRankUpDialogWithBothDonations)
{
    FillGuild();
    CUIGuildRankUp& rankUp = m_Root.m_GuildRankUp;
    rankUp.OpenEmpty();
    rankUp.MoveTo(330, 200, 0);
    rankUp.m_dwPoints = 12345;
    rankUp.m_dwGold = 60000000;
    std::vector<WORD> px = Shot("guild-rank-up");
    ExpectDrawn(px, rankUp);
    ExpectEmblem(px, rankUp, 13, 34);
    EXPECT_TRUE(rankUp.m_RankUpButton.IsVisible()) << "a master whose guild reached both requirements";

    // Each donation dialog comes up by its button, centred on the rank-up dialog.
    const auto press = [&](CUIButton& button) {
        button.m_nPressed = 1;
        rankUp.OnLButtonUp(&button, 0, 0);
    };
    CUIGuildExp& exp = m_Root.m_GuildExp;
    press(rankUp.m_ExpButton);
    ASSERT_TRUE(exp.IsVisible());
    exp.StepPoints(true);
    exp.StepPoints(true);
    px = Shot("guild-exp-donation");
    ExpectDrawn(px, exp);
    CloseGuildWindow(exp);

    CUIGuildGold& gold = m_Root.m_GuildGold;
    press(rankUp.m_GoldButton);
    ASSERT_TRUE(gold.IsVisible());
    gold.m_AmountEdit.SetText("1500000");
    px = Shot("guild-gold-donation");
    ExpectDrawn(px, gold);
    // The typed amount shows in its box (white digits on the frame).
    const RECT& box = gold.m_AmountEdit.m_rcAbsolute;
    int nBright = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) nBright += At(px, x, y) > 0xC000;
    EXPECT_GT(nBright, 20);
}

TEST_F(GuildDeviceTest, TheChatMacroWindow)
{
    FillGuild();
    m_Root.m_ChatMacro.SetSlogan(Cp949("사자처럼 용맹하게!").c_str());
    m_Root.m_ChatMacro.Open(CHAT_MACRO_SLOGAN);
    const std::vector<WORD> px = Shot("guild-chat-macro");
    ExpectDrawn(px, m_Root.m_ChatMacro);
}

}  // namespace
