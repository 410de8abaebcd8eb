#pragma once
// The guild window: four tab windows (information, members, quest, notices), each a top-level
// window of its own standing at one shared place; the guild window switches between them, moves
// them together and shows the own guild that the guild messages fill in.

#include "ui/GuildInfo.h"
#include "ui/NameMap.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIWnd.h"

constexpr int GUILD_TAB_COUNT = 4;
constexpr int GUILD_VISIBLE_ROWS = 8;
constexpr int GUILD_ROW_HEIGHT = 17;
constexpr int GUILD_COMMAND_COUNT = 6;

enum GuildTabIndex { GUILD_TAB_INFO, GUILD_TAB_MEMBERS, GUILD_TAB_QUEST, GUILD_TAB_NOTICES };
enum GuildCommand { GUILD_CMD_LEAVE, GUILD_CMD_INVITE, GUILD_CMD_RANK, GUILD_CMD_KICK, GUILD_CMD_ALLY, GUILD_CMD_OPPOSE };

class CUIGuild;

// What the four tabs share: the four tab buttons and the close button; every event goes on to the
// guild window.
class CUIGuildTab : public CUIWnd {
public:
    void CreateTab(int nIndex);
    virtual void CreateControls() {}
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    int m_nIndex = 0;
    CUIButton m_aTabButtons[GUILD_TAB_COUNT];
    CUIButton m_CloseButton;
};

class CUIGuildInfoTab : public CUIGuildTab {
public:
    void Render() override;

    uint32_t m_dwPoints = 0;
    int32_t m_nMembers = 0;
    char m_szTown[GUILD_TEXT_SIZE] = {};
};

class CUIGuildMemberTab : public CUIGuildTab {
public:
    CUIGuildMemberTab();
    void CreateControls() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDblClk(CUIWnd* pSender, int x, int y) override;

    // Up to eight rows from the map's first member, the first selected.
    void ResetList();
    // One row up (-1) or down (+1), only with more members than rows.
    void Scroll(int nStep);
    // The member of a visible row (0 .. visible rows - 1); null outside.
    GuildMember* RowMember(int nRow);
    GuildMember* SelectedMember() { return RowMember(m_nSelected); }
    // A member command as its button does it.
    void RunCommand(int nCommand);

    CUIButton m_ScrollUp, m_ScrollDown;
    CUIButton m_aCommands[GUILD_COMMAND_COUNT];
    CGuildMemberMap m_Members;
    int32_t m_nCount = 0;
    int32_t m_nVisibleRows = 0;
    int32_t m_nFirst = 0;
    int32_t m_nLast = -1;
    int32_t m_nSelected = 0;

private:
    int RowAt(int y) const;
};

class CUIGuildQuestTab : public CUIGuildTab {};

class CUIGuildNoticeTab : public CUIGuildTab {
public:
    void CreateControls() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;

    // Both boxes drawn and answering.
    void ActivateBoxes();
    // A notice received: its box and its last sent text (kind 0 the guild's, 1 the officers').
    void SetNotice(int nKind, const char* pszText);
    // The boxes whose text changed since they were last sent go out: officers' first.
    void SendChangedNotices();
    // Leaving a guild: its notices and slogan are no longer shown.
    void Clear();

    CUIMultiEdit m_NoticeEdit, m_OfficerEdit;
    char m_szSentNotice[GUILD_TEXT_SIZE] = {};
    char m_szSentOfficer[GUILD_TEXT_SIZE] = {};
    char m_szSlogan[GUILD_TEXT_SIZE] = {};
};

class CUIGuild : public CUIWnd {
public:
    // Creates the four tab windows, centred and hidden.
    void OnCreate() override;

    int IsOpen() const { return m_bOpen; }
    // Shows the current tab alone, sets the open flag and rewinds the member list.
    void Open();
    // The G key and the main panel's guild button: the boxes activated, the tab's data asked for,
    // the window opened in front with the button pressed.
    void OpenFromKey();
    void ShowTab(int nTab);
    // Hides every tab and clears the open flag.
    void Close();
    // Closing by its button (after the notices went out) or Esc: focus and button released.
    void CloseByUser(bool bSendNotices);
    // The values that the next status shows again: points, members, home town, the member list.
    void Reset();
    CUIGuildTab& Tab(int nTab);
    CUIGuildTab& CurrentTab() { return Tab(m_nTab); }

    // The tabs' events.
    void OnTabMoved(CUIGuildTab& tab);
    void OnTabButtonDown(CUIWnd* pSender);
    void OnTabButtonUp(CUIWnd* pSender);
    void OnTabKey(int nVirtualKey);

    int m_bOpen = 0;
    int m_nTab = GUILD_TAB_INFO;
    CUIGuildInfoTab m_InfoTab;
    CUIGuildMemberTab m_MemberTab;
    CUIGuildQuestTab m_QuestTab;
    CUIGuildNoticeTab m_NoticeTab;
};

// Shared by the guild windows: a button from the root's shapes, an edit box with the frame image.
void MakeGuildButton(CUIButton& button, CUIWnd& owner, const char* pszTitle, int nShape, DWORD dwStyle, int x, int y,
                     int w, int h);
void MakeGuildEdit(CUIEdit& edit, CUIWnd& owner, int x, int y, int w, int h, DWORD dwEditStyle, int nLimit);
// The root's confirm dialog asking: centred, in front, modal.
void AskGuildQuestion(const char* pszTitle, const char* pszText, void (*pfnYes)(), void (*pfnNo)());
// The root's focus dropped, the window hidden, UI sound 7, the keyboard to the main window.
void CloseGuildWindow(CUIWnd& wnd);
bool IsButtonRelease(const CUIWnd* pSender, const CUIWnd& button);
