/*
 * Runs the guild window, which is really four separate top-level windows, one per tab, of which
 * ShowTab leaves one visible. The tabs pass mouse, key and move events to the CUIGuild held by the
 * UI manager, which keeps the current tab number and the open state, switches tabs and moves them
 * together. Tab and close buttons are recognised by their title text. The member tab adds a
 * scrolling list and the guild commands, and the notice tab sends its edited texts when the user
 * closes the window with the close button.
 */
#include "ui/UIGuild.h"

#include "net/guildmessages.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIGuildDlgs.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OwnCharacterValues.h"

#include <cstdio>
#include <cstring>

namespace {

// The title does three jobs: it names the tab's window, it names the button leading there, and it
// is the key by which CUIGuild finds which tab button was used. No two tabs may share one.
struct GuildTabSkin {
    const char* pszSkin;
    const char* pszTitle;
};

// Indexed by tab number, so the order must stay in step with the cases in CUIGuild::Tab.
const GuildTabSkin s_aTabs[GUILD_TAB_COUNT] = {
    {"guild_info.inf", "\xB1\xE6\xB5\xE5\xC1\xA4\xBA\xB8"},  // 길드정보
    {"guild_member.inf", "\xB1\xE6\xB5\xE5\xBF\xF8"},  // 길드원
    {"guild_quest.inf", "\xC4\xF9\xBD\xBA\xC6\xAE"},  // 퀘스트
    {"guild_notice.inf", "\xB1\xE6\xB5\xE5\xB0\xF8\xC1\xF6"},  // 길드공지
};

constexpr const char* TEXT_CLOSE = "\xB4\xDD\xB1\xE2";  // 닫기
constexpr DWORD TAB_BUTTON_STYLE = UIS_VISIBLE | UIS_KEEP_PRESSED | UIS_TOOLTIP;
constexpr DWORD COMMAND_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
// Tab i uses shape 39 + i, so the four buttons take shapes 39 to 42.
constexpr int TAB_BUTTON_FIRST_SHAPE = 39;
constexpr int SCROLL_UP_SHAPE = 29, SCROLL_DOWN_SHAPE = 28, CLOSE_SHAPE = 0;
constexpr int VK_ESCAPE_KEY = 27, VK_END_KEY = 35;
constexpr int CLASS_NAME_LINE = 411;  // + class: 411-413

struct CommandButton {
    const char* pszTitle;
    int x, y;
};
// The index is the command number handed to RunCommand, so reordering the entries changes what the
// buttons do.
const CommandButton s_aCommands[GUILD_COMMAND_COUNT] = {
    {"\xC5\xBB\xC5\xF0", 12, 245}, {"\xB0\xA1\xC0\xD4", 121, 245}, {"\xB0\xE8\xB1\xDE\xBA\xAF\xB0\xE6", 229, 245},  // 탈퇴 / 가입 / 계급변경
    {"\xC3\xDF\xB9\xE6", 12, 281}, {"\xB5\xBF\xB8\xCD", 121, 281}, {"\xC0\xFB\xB4\xEB", 229, 281},  // 추방 / 동맹 / 적대
};

constexpr const char* TEXT_NOT_ALLOWED = "\xC7\xF6\xC0\xE7 \xB1\xE6\xB5\xE5\xB0\xE8\xB1\xDE\xC0\xB8\xB7\xCE \xBB\xE7\xBF\xEB\xC7\xD2 \xBC\xF6 \xBE\xF8\xB4\xC2 \xB1\xE2\xB4\xC9\xC0\xD4\xB4\xCF\xB4\xD9.";  // 현재 길드계급으로 사용할 수 없는 기능입니다.

CUIGuild* Guild() { return g_pUIWndMng ? &g_pUIWndMng->m_Guild : nullptr; }
const char* OwnGuildName() { return IsInGuild() ? OwnGuild()->szName : ""; }
// Like OwnRole, gives -1 outside a guild, so that case cannot be confused with rank or role 0.
int OwnRank() { return IsInGuild() ? OwnGuild()->byRank : -1; }
int OwnRole() { return IsInGuild() ? OwnGuild()->byRole : -1; }

// The notice boxes type through hidden windows that can hold the keyboard focus. Closing must hand
// it back, or keys would keep going to a box that is no longer visible.
void FocusMain()
{
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
}

}  // namespace

// ---- shared helpers ------------------------------------------------------------------------------

void MakeGuildButton(CUIButton& button, CUIWnd& owner, const char* pszTitle, int nShape, DWORD dwStyle, int x, int y,
                     int w, int h)
{
    const RECT rc = {x, y, w, h};
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    button.CreateFromShape(pszTitle, pShapes, nShape, dwStyle, &rc, &owner);
}

void MakeGuildEdit(CUIEdit& edit, CUIWnd& owner, int x, int y, int w, int h, DWORD dwEditStyle, int nLimit)
{
    const RECT rc = {x, y, w, h};
    edit.Create("", "ct_bg.dat", UIS_VISIBLE, &rc, &owner, dwEditStyle);
    // Sent after Create because the box sets a limit of its own while making its window; this one
    // replaces it. Without a window there is nothing to limit.
    if (edit.GetEditWindow()) SendMessage(edit.GetEditWindow(), EM_LIMITTEXT, WPARAM(nLimit), 0);
}

// There is one shared dialog, so a new question replaces the title, text and callbacks of the one
// before. The callbacks take no arguments and must find what they act on, such as the selected
// member, when the answer comes.
void AskGuildQuestion(const char* pszTitle, const char* pszText, void (*pfnYes)(), void (*pfnNo)())
{
    if (!g_pUIWndMng) return;
    CUICommDlg& dlg = g_pUIWndMng->m_CommDlg;
    dlg.SetTitle(pszTitle);
    dlg.SetText(pszText);
    dlg.SetCallbacks(pfnYes, pfnNo);
    dlg.Center();
    dlg.Show(true);
    g_pUIWndMng->BringToFront(&dlg);
    g_pUIWndMng->SetModal(&dlg);
}

void CloseGuildWindow(CUIWnd& wnd)
{
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    wnd.Show(false);
    // The manager's pointers are reset only when this window is the modal one, so closing it does
    // not release another window's modal state.
    if (g_pUIWndMng && g_pUIWndMng->m_pModal == &wnd) g_pUIWndMng->ResetPointers();
    PlayUISound(UI_SOUND_OPEN);
    FocusMain();
}

// Both conditions matter: the event must come from this very button, and the button must still be
// in pressed state 1.
bool IsButtonRelease(const CUIWnd* pSender, const CUIWnd& button) { return pSender == &button && button.m_nPressed == 1; }

// ---- the tabs ------------------------------------------------------------------------------------

void CUIGuildTab::CreateTab(int nIndex)
{
    m_nIndex = nIndex;
    const RECT rc = {0, 0, 0, 0};
    // Has no parent and no UIS_VISIBLE: the tab is a window of its own that stays hidden until
    // ShowTab picks it. The missing parent also sets it apart from the buttons that carry the same
    // title.
    Create(s_aTabs[nIndex].pszTitle, s_aTabs[nIndex].pszSkin, UIS_TITLE | UIS_DRAGGABLE, &rc, nullptr);
    // Every tab carries a full row of tab buttons, at x = 18, 58, 98 and 138, so the row looks the
    // same whichever tab is showing.
    for (int i = 0; i < GUILD_TAB_COUNT; ++i)
        MakeGuildButton(m_aTabButtons[i], *this, s_aTabs[i].pszTitle, TAB_BUTTON_FIRST_SHAPE + i, TAB_BUTTON_STYLE,
                        18 + 40 * i, 28, 40, 36);
    MakeGuildButton(m_CloseButton, *this, TEXT_CLOSE, CLOSE_SHAPE, COMMAND_STYLE, 121, 322, 108, 35);
    // The derived tab adds its own controls here, after the common buttons.
    CreateControls();
    Center();
}

// This and the next three handlers only forward to the shared guild window and do nothing without
// a UI manager. Derived tabs that override them call them at the end, otherwise the tab and close
// buttons would stop working there.
void CUIGuildTab::OnMoved(CUIWnd*, int, int)
{
    if (CUIGuild* p = Guild()) p->OnTabMoved(*this);
}

void CUIGuildTab::OnLButtonDown(CUIWnd* pSender, int, int)
{
    if (CUIGuild* p = Guild()) p->OnTabButtonDown(pSender);
}

void CUIGuildTab::OnLButtonUp(CUIWnd* pSender, int, int)
{
    if (CUIGuild* p = Guild()) p->OnTabButtonUp(pSender);
}

void CUIGuildTab::OnKeyDown(CUIWnd*, int nVirtualKey)
{
    if (CUIGuild* p = Guild()) p->OnTabKey(nVirtualKey);
}

void CUIGuildInfoTab::Render()
{
    CUIGuildTab::Render();
    const GuildBlock* pOwn = OwnGuild();
    // Outside a guild only the window itself is drawn.
    if (!pOwn || !g_pGraphics) return;
    const int nRank = pOwn->byRank;
    // The mark is placed from the window's absolute corner, while the texts below are given as
    // offsets within the window.
    if (g_pObjectManager) g_pObjectManager->DrawGuildMarkLarge(m_rcAbsolute.left + 28, m_rcAbsolute.top + 103, pOwn->byEmblemB, pOwn->byEmblemA);
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    SetTextColor(dc.Get(), GetGuildRankColor(nRank));
    DrawTextXY(dc.Get(), 87, 74, 166, 21, centred, "%s", pOwn->szName);
    // The rank colour is meant for the guild name alone, so white is restored before the rows.
    SetTextColor(dc.Get(), UI_TEXT_WHITE);
    const GuildRank* pRank = GetGuildRank(nRank);
    char szMembers[UI_TEXT_SIZE];
    // A rank without an entry shows a maximum of 0, for example "12 / 0".
    std::snprintf(szMembers, sizeof szMembers, "%d / %d", m_nMembers, pRank ? pRank->nMaxMembers : 0);
    char szPoints[UI_TEXT_SIZE];
    std::snprintf(szPoints, sizeof szPoints, "%u", m_dwPoints);
    // The rows hold only pointers, so the two formatted buffers above must live until the loop has
    // drawn them. The loop places the five rows 17 pixels apart, at y = 105, 122, 139, 156 and
    // 173.
    const struct {
        const char* pszLabel;
        const char* pszValue;
    } rows[] = {
        {"\xB1\xE6\xB5\xE5\xB7\xA9\xC5\xA9", GetGuildRankName(nRank)},  // 길드랭크
        {"\xB1\xE6\xB5\xE5\xB3\xBB\xB0\xE8\xB1\xDE", GetGuildRoleName(nRank, pOwn->byRole)},  // 길드내계급
        {"\xB1\xE6\xB5\xE5\xC6\xF7\xC0\xCE\xC6\xAE", szPoints},  // 길드포인트
        {"\xB1\xE6\xB5\xE5\xC0\xCE\xBF\xF8", szMembers},  // 길드인원
        {"\xB0\xC5\xC1\xA1\xB8\xB6\xC0\xBB", m_szTown},  // 거점마을
    };
    int y = 105;
    for (const auto& row : rows) {
        DrawTextXY(dc.Get(), 128, y, 60, 15, DT_LEFT | DT_SINGLELINE, "%s", row.pszLabel);
        DrawTextXY(dc.Get(), 218, y, 100, 15, DT_LEFT | DT_SINGLELINE, "%s", row.pszValue);
        y += 17;
    }
    DrawTextXY(dc.Get(), 26, 199, 139, 21, centred, "%s", "\xB5\xBF\xB8\xCD\xB1\xE6\xB5\xE5");  // 동맹길드
    DrawTextXY(dc.Get(), 185, 199, 139, 21, centred, "%s", "\xC0\xFB\xB4\xEB\xB1\xE6\xB5\xE5");  // 적대길드
}

// The list is reached through a GuildMember built from empty texts and zeros; the rows shown come
// from its ListMembers.
CUIGuildMemberTab::CUIGuildMemberTab() : m_Members("", 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0) {}

void CUIGuildMemberTab::CreateControls()
{
    MakeGuildButton(m_ScrollUp, *this, "", SCROLL_UP_SHAPE, UIS_VISIBLE, 323, 74, 9, 11);
    MakeGuildButton(m_ScrollDown, *this, "", SCROLL_DOWN_SHAPE, UIS_VISIBLE, 322, 220, 9, 11);
    for (int i = 0; i < GUILD_COMMAND_COUNT; ++i)
        MakeGuildButton(m_aCommands[i], *this, s_aCommands[i].pszTitle, CLOSE_SHAPE, COMMAND_STYLE, s_aCommands[i].x,
                        s_aCommands[i].y, 108, 35);
}

// m_nCount must be set before the call. The last row is inclusive, so an empty list gives 0
// visible rows and a last index of -1; the selection of 0 then lies outside the visible rows and
// no frame is drawn.
void CUIGuildMemberTab::ResetList()
{
    m_nVisibleRows = std::min(m_nCount, GUILD_VISIBLE_ROWS);
    m_nFirst = 0;
    m_nLast = m_nVisibleRows - 1;
    m_nSelected = 0;
}

// Moves one row per call, whatever the size of the step, and shifts both ends together so the
// number of rows shown stays the same. The selection is a row on screen, not a member, so the
// frame stays in place while the names move under it.
void CUIGuildMemberTab::Scroll(int nStep)
{
    if (m_nCount <= GUILD_VISIBLE_ROWS) return;
    if (nStep < 0 && m_nFirst > 0) {
        --m_nFirst;
        --m_nLast;
    } else if (nStep > 0 && m_nLast < m_nCount - 1) {
        ++m_nFirst;
        ++m_nLast;
    }
}

GuildMember* CUIGuildMemberTab::RowMember(int nRow)
{
    if (nRow < 0 || nRow >= m_nVisibleRows) return nullptr;
    // The list is fetched anew on each call, so no old member pointers are kept here. With
    // m_nFirst at 3, row 2 is member 5; null comes back when the list holds fewer members than
    // m_nCount announced.
    const std::vector<GuildMember*> members = m_Members.ListMembers();
    const size_t n = size_t(m_nFirst + nRow);
    return n < members.size() ? members[n] : nullptr;
}

int CUIGuildMemberTab::RowAt(int y) const
{
    const int nRow = (y - m_rcAbsolute.top - 95) / GUILD_ROW_HEIGHT;
    // The separate test of y is needed because integer division rounds towards zero: a point one
    // pixel above the list would otherwise give row 0.
    return y >= m_rcAbsolute.top + 95 && nRow < m_nVisibleRows ? nRow : -1;
}

void CUIGuildMemberTab::Render()
{
    CUIGuildTab::Render();
    if (!g_pGraphics) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    DrawTextXY(dc.Get(), 15, 76, 114, 17, centred, "%s", "\xC4\xB3\xB8\xAF\xC5\xCD\xB8\xED");  // 캐릭터명
    DrawTextXY(dc.Get(), 130, 76, 30, 17, centred, "%s", "\xB7\xB9\xBA\xA7");  // 레벨
    DrawTextXY(dc.Get(), 161, 76, 55, 17, centred, "%s", "\xC5\xAC\xB7\xA1\xBD\xBA");  // 클래스
    DrawTextXY(dc.Get(), 217, 76, 105, 17, centred, "%s", "\xB1\xE6\xB5\xE5\xB0\xE8\xB1\xDE");  // 길드계급
    // The name of a member's role depends on the guild's rank as well, so the rank is read once
    // for all rows.
    const int nRank = OwnRank();
    for (int i = 0; i < m_nVisibleRows; ++i) {
        const GuildMember* p = RowMember(i);
        if (!p) break;
        const int y = 95 + GUILD_ROW_HEIGHT * i;
        DrawTextXY(dc.Get(), 17, y, 114, GUILD_ROW_HEIGHT, DT_LEFT | DT_VCENTER | DT_SINGLELINE, "%s", p->m_szName);
        DrawTextXY(dc.Get(), 130, y, 30, GUILD_ROW_HEIGHT, DT_LEFT | DT_VCENTER | DT_SINGLELINE, "%d", p->m_byA);
        // Values of 3 and above show nothing, which keeps the lookup within the three class lines.
        DrawTextXY(dc.Get(), 161, y, 55, GUILD_ROW_HEIGHT, DT_LEFT | DT_VCENTER | DT_SINGLELINE, "%s",
                   p->m_byB < 3 ? MessageLine(CLASS_NAME_LINE + p->m_byB) : "");
        DrawTextXY(dc.Get(), 217, y, 105, GUILD_ROW_HEIGHT, DT_LEFT | DT_VCENTER | DT_SINGLELINE, "%s",
                   GetGuildRoleName(nRank, p->m_byRank));
    }
    // Also skips the frame when the list is empty, since row 0 is then not visible.
    if (m_nSelected >= 0 && m_nSelected < m_nVisibleRows) {
        const int nTop = m_rcAbsolute.top + 95 + GUILD_ROW_HEIGHT * m_nSelected;
        DrawGuildFrame(dc.Get(), RECT{m_rcAbsolute.left + 15, nTop, m_rcAbsolute.left + 322, nTop + 17});
    }
}

void CUIGuildMemberTab::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    // Only clicks on the tab's own surface select a row; clicks on its buttons arrive with another
    // sender. A click below the last row leaves the selection as it was.
    if (pSender == this && x >= m_rcAbsolute.left + 15 && x < m_rcAbsolute.left + 322)
        if (const int nRow = RowAt(y); nRow >= 0) m_nSelected = nRow;
    CUIGuildTab::OnLButtonDown(pSender, x, y);
}

void CUIGuildMemberTab::OnLButtonDblClk(CUIWnd* pSender, int, int y)
{
    const int nRow = RowAt(y);
    if (pSender != this || nRow < 0) return;
    m_nSelected = nRow;
    const GuildMember* p = SelectedMember();
    // Nothing happens for the player's own row, because the line prepared below addresses somebody
    // else.
    if (!p || !g_pMyPlayer || !std::strcmp(p->m_szName, g_pMyPlayer->m_szName) || !g_pUIWndMng) return;
    CUISysChat& chat = g_pUIWndMng->m_SysChat;
    // A line the player is already typing is left alone.
    if (chat.IsTyping()) return;
    char szLine[UI_TEXT_SIZE];
    // The trailing space lets the message be typed straight after the name: "/@ Name ".
    std::snprintf(szLine, sizeof szLine, "/@ %s ", p->m_szName);
    OpenChatInputWith(szLine);
}

// Two ways out of the switch: return when the command was dealt with, break when the role does not
// permit it, which leads to the common refusal at the end.
void CUIGuildMemberTab::RunCommand(int nCommand)
{
    const int nRole = OwnRole();
    switch (nCommand) {
    case GUILD_CMD_LEAVE:
        if (nRole == GUILD_ROLE_MASTER)
            GuildRefusal("\xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD\xB4\xC2 \xC5\xBB\xC5\xF0\xB0\xA1 \xBA\xD2\xB0\xA1\xB4\xC9\xC7\xD5\xB4\xCF\xB4\xD9.");  // 길드마스터는 탈퇴가 불가능합니다.
        else
            AskGuildQuestion("\xB1\xE6\xB5\xE5\xC5\xBB\xC5\xF0", "\xC1\xA4\xB8\xBB\xB7\xCE \xC5\xBB\xC5\xF0\xC7\xCF\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", GuildLeaveCallback, GuildBoxCloseCallback);  // 길드탈퇴 / 정말로 탈퇴하겠습니까?
        return;
    case GUILD_CMD_INVITE:
        if (!GuildRoleMay(nRole, GUILD_MAY_INVITE)) break;
        if (g_pMouse) {
            g_pMouse->m_dwHeldId = 0;
            // The button works as a switch: a second click leaves the picking mode again. Any
            // other mouse mode is replaced by picking.
            g_pMouse->m_nActionMode = g_pMouse->m_nActionMode == GUILD_PICK_MODE ? 0 : GUILD_PICK_MODE;
        }
        return;
    case GUILD_CMD_RANK:
        if (!GuildRoleMay(nRole, GUILD_MAY_CHANGE_RANK) || !g_pUIWndMng) break;
        g_pUIWndMng->m_GuildRole.OpenFor(*this);
        return;
    case GUILD_CMD_KICK: {
        if (!GuildRoleMay(nRole, GUILD_MAY_KICK)) break;
        const GuildMember* p = SelectedMember();
        // Without a selected member, as in an empty list, the command ends silently rather than
        // with the refusal.
        if (!p) return;
        if (g_pMyPlayer && !std::strcmp(p->m_szName, g_pMyPlayer->m_szName)) {
            GuildRefusal("\xC0\xDA\xB1\xE2 \xC0\xDA\xBD\xC5\xC0\xBA \xC3\xDF\xB9\xE6\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");  // 자기 자신은 추방할 수 없습니다.
            return;
        }
        char szText[UI_TEXT_SIZE];
        std::snprintf(szText, sizeof szText, "%s\xB4\xD4\xC0\xBB \xC3\xDF\xB9\xE6\xC7\xCF\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", p->m_szName);  // %s님을 추방하겠습니까?
        // Nothing is removed yet; the kick is left to the callback for a yes.
        AskGuildQuestion("\xB1\xE6\xB5\xE5\xC3\xDF\xB9\xE6", szText, GuildKickCallback, GuildBoxCloseCallback);  // 길드추방
        return;
    }
    case GUILD_CMD_ALLY:
    case GUILD_CMD_OPPOSE:
        if (!GuildRoleMay(nRole, nCommand == GUILD_CMD_ALLY ? GUILD_MAY_ALLY : GUILD_MAY_OPPOSE)) break;
        GuildRefusal("\xBE\xC6\xC1\xF7 \xC0\xCC\xBF\xEB\xC7\xD2 \xBC\xF6 \xBE\xF8\xB4\xC2 \xB1\xE2\xB4\xC9\xC0\xD4\xB4\xCF\xB4\xD9.");  // 아직 이용할 수 없는 기능입니다.
        return;
    default: return;
    }
    GuildRefusal(TEXT_NOT_ALLOWED);
}

void CUIGuildMemberTab::OnLButtonUp(CUIWnd* pSender, int x, int y)
{
    // The event still goes on to the base handler, which compares titles. A command button must
    // therefore never be given the title of a tab or of the close button, or one click would do
    // both.
    for (int i = 0; i < GUILD_COMMAND_COUNT; ++i)
        if (IsButtonRelease(pSender, m_aCommands[i])) RunCommand(i);
    if (IsButtonRelease(pSender, m_ScrollUp)) Scroll(-1);
    if (IsButtonRelease(pSender, m_ScrollDown)) Scroll(1);
    CUIGuildTab::OnLButtonUp(pSender, x, y);
}

void CUIGuildNoticeTab::CreateControls()
{
    MakeGuildEdit(m_NoticeEdit, *this, 22, 100, 303, 88, ES_MULTILINE, GUILD_NOTICE_LIMIT);
    MakeGuildEdit(m_OfficerEdit, *this, 22, 220, 303, 88, ES_MULTILINE, GUILD_NOTICE_LIMIT);
    m_NoticeEdit.m_crText = GUILD_COLOR_NOTICE;
    m_OfficerEdit.m_crText = GUILD_COLOR_OFFICER_NOTICE;
}

void CUIGuildNoticeTab::Render()
{
    CUIGuildTab::Render();
    if (!g_pGraphics) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    DrawTextXY(dc.Get(), 22, 80, 303, 17, DT_LEFT | DT_SINGLELINE, "%s", "\xB1\xE6\xB5\xE5 \xB0\xF8\xC1\xF6 (\xC7\xD1\xB1\xDB\xB7\xCE 50\xB1\xDB\xC0\xDA)");  // 길드 공지 (한글로 50글자)
    DrawTextXY(dc.Get(), 22, 200, 303, 17, DT_LEFT | DT_SINGLELINE, "%s", "\xB1\xE6\xB5\xE5 \xB0\xA3\xBA\xCE \xB0\xF8\xC1\xF6 (\xC7\xD1\xB1\xDB\xB7\xCE 50\xB1\xDB\xC0\xDA)");  // 길드 간부 공지 (한글로 50글자)
}

// The drawing flags start at 0, so the boxes need this call first; it comes when the window is
// opened by key and when a box is clicked.
void CUIGuildNoticeTab::ActivateBoxes() { m_NoticeEdit.m_bDraw = m_OfficerEdit.m_bDraw = 1; }

void CUIGuildNoticeTab::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (pSender == &m_NoticeEdit || pSender == &m_OfficerEdit) {
        ActivateBoxes();
        // Everyone can click the boxes, but only the guild master gets the keyboard in them. The
        // cast is valid because the sender was just compared with the two boxes.
        if (IsGuildMaster()) static_cast<CUIEdit*>(pSender)->Activate();
    }
    CUIGuildTab::OnLButtonDown(pSender, x, y);
}

// Fills the box and the copy of the last known text together. As both then agree, closing the
// window does not send the same notice back.
void CUIGuildNoticeTab::SetNotice(int nKind, const char* pszText)
{
    const bool bOfficer = nKind == GUILD_NOTICE_OFFICERS;
    (bOfficer ? m_OfficerEdit : m_NoticeEdit).SetText(pszText);
    // Passing the text through "%s" keeps percent signs in a notice from being read as format
    // codes.
    std::snprintf(bOfficer ? m_szSentOfficer : m_szSentNotice, GUILD_TEXT_SIZE, "%s", pszText);
}

// Goes through SetNotice so that the copies are emptied too; clearing just the boxes would look
// like an edit and send empty notices on closing.
void CUIGuildNoticeTab::Clear()
{
    SetNotice(GUILD_NOTICE_ALL, "");
    SetNotice(GUILD_NOTICE_OFFICERS, "");
    m_szSlogan[0] = 0;
}

void CUIGuildNoticeTab::SendChangedNotices()
{
    const struct {
        CUIEdit& edit;
        char* pszSent;
        int nKind;
    } boxes[] = {{m_OfficerEdit, m_szSentOfficer, GUILD_NOTICE_OFFICERS}, {m_NoticeEdit, m_szSentNotice, GUILD_NOTICE_ALL}};
    for (const auto& box : boxes) {
        char szText[UI_TEXT_SIZE] = {};
        box.edit.GetText(szText, sizeof szText);
        // Unchanged text is not sent. A box the user emptied does differ from its copy, so it goes
        // out as an empty notice.
        if (!std::strcmp(szText, box.pszSent)) continue;
        SendGuildNoticeMsg(OwnGuildName(), szText, box.nKind);
        // The copy follows what was sent, so closing again without a new edit sends nothing.
        std::snprintf(box.pszSent, GUILD_TEXT_SIZE, "%s", szText);
    }
}

// ---- the guild window -----------------------------------------------------------------------------

void CUIGuild::OnCreate()
{
    for (int i = 0; i < GUILD_TAB_COUNT; ++i) Tab(i).CreateTab(i);
    Close();
}

// Any number without a case of its own gives the info tab, so the result is always a valid tab.
CUIGuildTab& CUIGuild::Tab(int nTab)
{
    switch (nTab) {
    case GUILD_TAB_MEMBERS: return m_MemberTab;
    case GUILD_TAB_QUEST: return m_QuestTab;
    case GUILD_TAB_NOTICES: return m_NoticeTab;
    default: return m_InfoTab;
    }
}

void CUIGuild::ShowTab(int nTab)
{
    // A number out of range leaves the current tab as it is.
    if (nTab < 0 || nTab >= GUILD_TAB_COUNT) return;
    m_nTab = nTab;
    for (int i = 0; i < GUILD_TAB_COUNT; ++i) {
        CUIGuildTab& tab = Tab(i);
        tab.Show(i == nTab);
        // Each tab has its own set of tab buttons, so the pressed state is set in all of them;
        // otherwise a newly shown tab could highlight the wrong button.
        for (int k = 0; k < GUILD_TAB_COUNT; ++k) tab.m_aTabButtons[k].m_nPressed = k == nTab ? 1 : 0;
    }
}

// Shows the tab used last, since closing does not change m_nTab. The member list returns to its
// top on each opening.
void CUIGuild::Open()
{
    ShowTab(m_nTab);
    m_bOpen = 1;
    m_MemberTab.ResetList();
}

void CUIGuild::OpenFromKey()
{
    if (!g_pUIWndMng) return;
    m_NoticeTab.ActivateBoxes();
    // Only the info and member tabs ask for fresh data here, as they do when their button is
    // clicked.
    if (m_nTab == GUILD_TAB_INFO || m_nTab == GUILD_TAB_MEMBERS) SendGuildInfoRequestMsg(OwnGuildName(), m_nTab);
    g_pUIWndMng->m_pFocused = &CurrentTab();
    // The current tab must be visible before it is brought to the front in the next step.
    Open();
    g_pUIWndMng->BringToFront(&CurrentTab());
    g_pUIWndMng->SetPanelButton(PANEL_GUILD, 1);
    PlayUISound(UI_SOUND_OPEN);
    // CloseByUser takes this back with 0, as it does the panel button set above.
    SetMouseUIPress(1);
    if (g_pMouse) g_pMouse->SetShape(0);
}

// The quiet way to close: no notices, sound or change of focus. OnCreate uses it to start with
// every tab hidden.
void CUIGuild::Close()
{
    for (int i = 0; i < GUILD_TAB_COUNT; ++i) Tab(i).Show(false);
    m_bOpen = 0;
}

void CUIGuild::CloseByUser(bool bSendNotices)
{
    // Done first, while the edited texts are still in the boxes and the window is still open.
    if (bSendNotices) m_NoticeTab.SendChangedNotices();
    if (g_pUIWndMng) {
        g_pUIWndMng->m_pFocused = nullptr;
        g_pUIWndMng->SetPanelButton(PANEL_GUILD, 0);
    }
    Close();
    PlayUISound(UI_SOUND_OPEN);
    FocusMain();
    SetMouseUIPress(0);
}

// Drops the points, member count, target and member list, but takes the town name from the current
// guild block, or leaves it empty outside a guild. The notices are not touched;
// CUIGuildNoticeTab::Clear does that.
void CUIGuild::Reset()
{
    m_InfoTab.m_dwPoints = 0;
    m_InfoTab.m_nMembers = 0;
    const GuildBlock* pOwn = OwnGuild();
    std::snprintf(m_InfoTab.m_szTown, sizeof m_InfoTab.m_szTown, "%s",
                  pOwn ? FindGuildTownName(pOwn->abyHomeTown[0], pOwn->abyHomeTown[1]) : "");
    ClearGuildTarget();
    m_MemberTab.m_Members.DeleteAll();
    // Must be 0 before ResetList, which derives the visible rows from it.
    m_MemberTab.m_nCount = 0;
    m_MemberTab.ResetList();
}

// The hidden tabs follow the dragged one, so switching tabs does not make the window jump.
void CUIGuild::OnTabMoved(CUIGuildTab& moved)
{
    for (int i = 0; i < GUILD_TAB_COUNT; ++i)
        if (&Tab(i) != &moved) Tab(i).MoveTo(moved.m_rcAbsolute.left, moved.m_rcAbsolute.top, 0);
}

void CUIGuild::OnTabButtonDown(CUIWnd* pSender)
{
    if (!pSender || !g_pUIWndMng) return;
    // A tab's window has the same title as its button but no parent, so the parent test keeps a
    // click on the window itself from counting as a tab button.
    for (int i = 0; i < GUILD_TAB_COUNT; ++i)
        if (!std::strcmp(pSender->m_szTitle, s_aTabs[i].pszTitle) && pSender->m_pParent) {
            // The others are raised first and the chosen tab last, which leaves it on top of all
            // four.
            for (int k = 0; k < GUILD_TAB_COUNT; ++k)
                if (k != i) g_pUIWndMng->BringToFront(&Tab(k));
            g_pUIWndMng->BringToFront(&Tab(i));
            return;
        }
}

void CUIGuild::OnTabButtonUp(CUIWnd* pSender)
{
    if (!pSender || pSender->m_nPressed != 1 || !pSender->m_pParent) return;
    for (int i = 0; i < GUILD_TAB_COUNT; ++i) {
        if (std::strcmp(pSender->m_szTitle, s_aTabs[i].pszTitle)) continue;
        // The request goes out before the tab is shown, so the tab first appears with the data
        // already held.
        if (i == GUILD_TAB_INFO || i == GUILD_TAB_MEMBERS) SendGuildInfoRequestMsg(OwnGuildName(), i);
        ShowTab(i);
        if (g_pUIWndMng) g_pUIWndMng->m_pFocused = &Tab(i);
        return;
    }
    // Reached only when no tab title matched. The close button is the way out that sends changed
    // notices.
    if (!std::strcmp(pSender->m_szTitle, TEXT_CLOSE)) CloseByUser(true);
}

void CUIGuild::OnTabKey(int nVirtualKey)
{
    // Escape closes without sending. The edited text stays in the boxes, so unless a notice is set
    // meanwhile, a later close by the button sends it.
    if (nVirtualKey == VK_ESCAPE_KEY) CloseByUser(false);
}
